/*
 * Checks the run's screen: the level caption and the bar that follows the player to the finish.
 * SetUp puts a real Ui_Game into UiManager's slot for the Game phase, with its label and bar
 * switched off. Phase changes reach it through the game manager and write the caption at once,
 * while the bar's share is worked out as frames run. That share comes from the player's position
 * and the level manager's current copy, so a test sets both before calling Frame.
 */
#include "screens/Ui_Game.h"

#include <climits>

#include <gtest/gtest.h>

#include "flow/FlowTestScene.h"
#include "flow/LevelManager.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;

class Ui_GameTest : public testing::Test {
protected:
    void SetUp() override {
        world.Build([&](pf::Scene& scene) {
            pf::GameObject& screen = scene.CreateObject("Ui_Game");
            game = &screen.AddComponent<Ui_Game>();
            pf::GameObject& label = scene.CreateObject("LevelText", &screen.transform());
            game->levelText = &label.AddComponent<pf::UiText>();
            // The marker text and the inactive label let the tests see whether a phase wrote the
            // caption or switched it on.
            game->levelText->text = "as laid out";
            label.SetActive(false);
            pf::GameObject& bar = scene.CreateObject("ProgressBar", &screen.transform());
            game->progressBar = &bar;
            game->progressFill = &scene.CreateObject("ProgressFill", &bar.transform()).AddComponent<pf::UiRect>();
            bar.SetActive(false);
            game->player = &scene.CreateObject("Player").transform();
            levels = &scene.CreateObject("LevelManager").AddComponent<LevelManager>();
            levels->moneyDropParticlePrefab = [](pf::Scene& s, pf::Transform* parent) -> pf::GameObject& {
                return s.CreateObject("Drop", parent);
            };
        });
        world.ui->Uis[3] = game;
    }

    Services services;
    FlowScene world{services};
    Ui_Game* game = nullptr;
    LevelManager* levels = nullptr;

    // A level copy with finish lines at these z (tagged "Finish") and one other object.
    void CopyWithFinishAt(std::initializer_list<float> zs) {
        pf::GameObject& copy = world.scene.CreateObject("Copy");
        pf::GameObject& gate = world.scene.CreateObject("Gate", &copy.transform());
        // An untagged object in front of the finish lines: taken for one, it would fill the bar at
        // z 12.5, where a quarter is expected.
        gate.transform().SetLocalPosition(pf::Vec3(0.0f, 0.0f, 10.0f));
        for (float z : zs) {
            pf::GameObject& finish = world.scene.CreateObject("Finish", &copy.transform());
            finish.SetTag("Finish");
            finish.transform().SetLocalPosition(pf::Vec3(0.0f, 0.0f, z));
        }
        levels->currentLevel = &copy;
    }
};

TEST_F(Ui_GameTest, EnteringGameShowsTheLevelNumberPlusOne) {
    // Level 0 comes twice, so entering again with nothing changed must give the same caption. The
    // last case needs the addition done in more than 32 bits, since 2147483647 + 1 does not fit an
    // int32.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "Level 1"}, {0, "Level 1"}, {4, "Level 5"}, {41, "Level 42"}, {INT_MAX, "Level 2147483648"}};
    for (const auto& [level, text] : cases) {
        world.record().curentLevel = level;
        world.gameManager->ChangeGameState(GamePhase::Game);
        EXPECT_EQ(game->levelText->text, text);
        EXPECT_TRUE(game->levelText->gameObject().activeSelf());
    }
}

TEST_F(Ui_GameTest, OtherPhasesLeaveTheTextAndTheScreenAlone) {
    for (GamePhase phase : {GamePhase::Merge, GamePhase::Inventory, GamePhase::End}) {
        world.gameManager->ChangeGameState(phase);
        EXPECT_EQ(game->levelText->text, "as laid out");
        EXPECT_FALSE(game->levelText->gameObject().activeSelf());
        EXPECT_EQ(game->transform().localScale(), pf::Vec3(1.0f)) << "the runner screen is never scaled";
    }
    world.gameManager->ChangeGameState(GamePhase::Game);
    // The level changes in mid-run, yet the caption keeps "Level 1": it is written on entering
    // Game, not on leaving.
    world.record().curentLevel = 9;
    world.gameManager->ChangeGameState(GamePhase::End);
    EXPECT_EQ(game->levelText->text, "Level 1");
}

// The caption and the bar belong to the run: every other phase switches them off, so the
// caption never stands over the armory reading the level before Next Level.
TEST_F(Ui_GameTest, TheCaptionAndTheBarShowDuringTheRunOnly) {
    for (GamePhase phase : {GamePhase::Game, GamePhase::End, GamePhase::Merge, GamePhase::Inventory, GamePhase::Merge,
                            GamePhase::Game, GamePhase::Merge}) {
        SCOPED_TRACE(GamePhaseName(phase));
        world.gameManager->ChangeGameState(phase);
        const bool run = phase == GamePhase::Game;
        EXPECT_EQ(game->levelText->gameObject().activeSelf(), run);
        EXPECT_EQ(game->progressBar->activeSelf(), run);
    }
}

// The bar fills with the share of the way from the start line to the copy's (nearest)
// finish line, held to 0..1, and starts empty at every run.
TEST_F(Ui_GameTest, TheBarFollowsTheRunnerTowardsTheFinish) {
    world.gameManager->ChangeGameState(GamePhase::Game);
    // The nearer line is listed second, so taking the first one found would fail: 12.5 / 50 is
    // 0.25, but 12.5 / 80 is about 0.16.
    CopyWithFinishAt({80.0f, 50.0f});
    struct Case {
        float z;
        float share;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{12.5f, 0.25f}, Case{25.0f, 0.5f}, Case{50.0f, 1.0f},
                          Case{70.0f, 1.0f}, Case{-3.0f, 0.0f}}) {
        // x is off centre so that only the way along z may count. At z 70 the share is 70 / 50 =
        // 1.4, held to 1, and at -3 it is held to 0.
        game->player->SetPosition(pf::Vec3(1.0f, 0.0f, c.z));
        world.Frame();
        EXPECT_FLOAT_EQ(game->progress(), c.share) << "at z " << c.z;
        EXPECT_FLOAT_EQ(game->progressFill->anchorMax.x, c.share) << "at z " << c.z;
    }
    // The next run starts empty, on its own copy; a copy without a finish shows nothing.
    world.gameManager->ChangeGameState(GamePhase::Merge);
    world.gameManager->ChangeGameState(GamePhase::Game);
    EXPECT_FLOAT_EQ(game->progressFill->anchorMax.x, 0.0f);
    CopyWithFinishAt({});
    world.Frame();
    EXPECT_FLOAT_EQ(game->progress(), 0.0f);
    CopyWithFinishAt({100.0f});
    // Only the current copy may count: 70 / 100 is 0.7, while the first copy's line at 50, still
    // in the scene, would fill the bar.
    game->player->SetPosition(pf::Vec3(0.0f, 0.0f, 70.0f));
    world.Frame();
    EXPECT_FLOAT_EQ(game->progress(), 0.7f);
}

}  // namespace
