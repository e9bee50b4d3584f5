#include "screens/Ui_Game.h"

#include <climits>

#include <gtest/gtest.h>

#include "flow/FlowTestScene.h"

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
            game->levelText->text = "as laid out";
            label.SetActive(false);
        });
        world.ui->Uis[3] = game;
    }

    Services services;
    FlowScene world{services};
    Ui_Game* game = nullptr;
};

TEST_F(Ui_GameTest, EnteringGameShowsTheLevelNumberPlusOne) {
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {0, "Level 1"}, {0, "Level 1"}, {4, "Level 5"}, {41, "Level 42"}, {INT_MAX, "Level 2147483648"}};
    for (const auto& [level, text] : cases) {
        world.record().curentLevel = level;
        world.gameManager->ChangeGameState(GamePhase::Game);
        EXPECT_EQ(game->levelText->text, text);
        EXPECT_TRUE(game->levelText->gameObject().activeSelf());
    }
}

TEST_F(Ui_GameTest, OtherPhasesLeaveTheLabelAndTheScreenAlone) {
    for (GamePhase phase : {GamePhase::Merge, GamePhase::Inventory, GamePhase::End}) {
        world.gameManager->ChangeGameState(phase);
        EXPECT_EQ(game->levelText->text, "as laid out");
        EXPECT_FALSE(game->levelText->gameObject().activeSelf());
        EXPECT_EQ(game->transform().localScale(), pf::Vec3(1.0f)) << "the runner screen is never scaled";
    }
    world.gameManager->ChangeGameState(GamePhase::Game);
    world.record().curentLevel = 9;
    world.gameManager->ChangeGameState(GamePhase::End);
    EXPECT_EQ(game->levelText->text, "Level 1");
}

}  // namespace
