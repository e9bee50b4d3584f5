/*
 * Drives phase changes, gold changes and the end-screen buttons through a FlowScene and checks
 * what UiManager shows: which of five screens is up, what the gold counter reads and how the
 * background fades. Animated values move with scene time, so a test steps it with Frame or Wait
 * before reading them. Gold written straight into the record leaves the counter alone until a
 * gain, a spend or StartGoldAnim sets it moving. The services log saves and level events in order.
 */
#include "screens/UiManager.h"

#include <cmath>

#include <gtest/gtest.h>

#include "flow/CurrencyManager.h"
#include "flow/FlowTestScene.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;

class UiManagerTest : public testing::Test {
protected:
    void SetUp() override { world.Build(); }
    const std::string& shown() const { return world.ui->goldText->text; }

    Services services;
    FlowScene world{services};
};

TEST_F(UiManagerTest, ShowsTheSavedGoldAtStart) { EXPECT_EQ(shown(), "50"); }

TEST_F(UiManagerTest, EveryPhaseChangeShowsOneScreenAndHidesTheOthers) {
    const GamePhase order[] = {GamePhase::Merge, GamePhase::Inventory, GamePhase::Merge, GamePhase::Game,
                               GamePhase::End, GamePhase::End};
    // Running totals by phase number, which is also the screen's index. A repeated phase counts
    // again: the second End means 2 shows for its screen and one more hide for the others.
    std::vector<int> shows(5, 0), hides(5, 0);
    for (GamePhase phase : order) {
        world.gameManager->ChangeGameState(phase);
        const int index = static_cast<int>(phase);
        ++shows[index];
        for (int i = 0; i < 5; ++i)
            if (i != index) ++hides[i];
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(world.probes[i]->shows, shows[i]) << "screen " << i << " after " << GamePhaseName(phase);
            EXPECT_EQ(world.probes[i]->hides, hides[i]) << "screen " << i << " after " << GamePhaseName(phase);
        }
    }
}

TEST_F(UiManagerTest, TheFirstTapInMenuStartsTheLevel) {
    EXPECT_EQ(world.probes[0]->hides, 0);
    world.Tap();
    EXPECT_EQ(world.gameManager->currentGamePhase, GamePhase::Merge);
    EXPECT_EQ(world.probes[1]->shows, 1);
    EXPECT_EQ(services.events, (std::vector<std::string>{"save", "started 0"}));
}

TEST_F(UiManagerTest, TheChangeLabelIsSwitchedOffAndSigned) {
    const std::vector<std::pair<std::int32_t, std::string>> cases = {
        {10, "+10"}, {1, "+1"}, {0, "0"}, {-50, "-50"}, {-1, "-1"}};
    for (const auto& [change, text] : cases) {
        // Switched on before each case, so finding it off afterwards proves StartGoldAnim did it.
        world.ui->plusGold->gameObject().SetActive(true);
        world.ui->StartGoldAnim(change);
        EXPECT_EQ(world.ui->plusGold->text, text);
        EXPECT_FALSE(world.ui->plusGold->gameObject().activeSelf());
    }
}

TEST_F(UiManagerTest, TheCounterClimbsInWholeStepsRoundedUpThenSnaps) {
    CurrencyManager::GainGold(10);  // 50 -> 60
    EXPECT_EQ(shown(), "50") << "the first step comes with the next frame";
    std::vector<std::string> firstFrames;
    for (int i = 0; i < 4; ++i) {
        world.Frame();
        firstFrames.push_back(shown());
    }
    // 50 + 10 * 0.1 = 51, then 51.9, 52.71, 53.439, each shown rounded up.
    EXPECT_EQ(firstFrames, (std::vector<std::string>{"51", "52", "53", "54"}));
    world.Wait(1.05f);
    EXPECT_EQ(shown(), "60");
}

TEST_F(UiManagerTest, ASpendShowsAboveTheTotalUntilTheSnapOneSecondLater) {
    world.record().gold = 60;
    // A gain of 0 still starts the animation, and it runs to the record's 60, not to the shown 50
    // plus 0.
    CurrencyManager::GainGold(0);  // the counter settles on 60
    world.Wait(1.1f);
    ASSERT_EQ(shown(), "60");

    const float start = world.scene.time();
    ASSERT_TRUE(CurrencyManager::SpendGold(50));
    int previous = 60;
    // Each step covers a tenth of what is left, so from 60 the value nears 10 from above and,
    // rounded up, reads at least 11. Stopping at 0.95 s keeps the loop ahead of the snap.
    while (world.scene.time() < start + 0.95f) {
        world.Frame();
        const int value = std::stoi(shown());
        EXPECT_GT(value, 10) << "rounded up, still above the new total at t=" << world.scene.time() - start;
        EXPECT_LE(value, previous);
        previous = value;
    }
    world.Wait(start + 1.05f - world.scene.time());
    EXPECT_EQ(shown(), "10");
}

TEST_F(UiManagerTest, ASecondChangeRestartsTheOneSecondWindow) {
    world.record().gold = 200;
    const float start = world.scene.time();
    CurrencyManager::SpendGold(50);  // 200 -> 150, animating from the shown 50
    world.Wait(0.5f);
    CurrencyManager::SpendGold(100);  // -> 50, half a second later
    const float second = world.scene.time();
    // This is past the first spend's snap time but only 0.7 s into the second animation. That one
    // comes down towards 50, so rounded up it cannot read 50 yet.
    world.Wait(start + 1.2f - world.scene.time());
    EXPECT_NE(shown(), "150") << "the first change's snap was cancelled";
    EXPECT_NE(shown(), "50") << "still animating towards the latest total";
    world.Wait(second + 1.05f - world.scene.time());
    EXPECT_EQ(shown(), "50");
    world.Wait(0.5f);
    EXPECT_EQ(shown(), "50");
}

TEST_F(UiManagerTest, TheNextAnimationStartsFromTheLastAnimatedValue) {
    world.record().gold = 40;
    world.ui->StartGoldAnim(-10);
    world.Wait(1.05f);
    ASSERT_EQ(shown(), "40");
    // The hidden value stopped just above 40; gaining 10 more starts from there.
    world.record().gold = 50;
    world.ui->StartGoldAnim(10);
    // A start from the label's 40 would give 40 + 10 * 0.1 = 41, so 42 shows that the snap left
    // the hidden value alone.
    world.Frame();
    EXPECT_EQ(shown(), "42") << "from about 40.02: 40.02 + 9.98 * 0.1 = 41.02, rounded up";
}

TEST_F(UiManagerTest, TheBackgroundFadesInAndOut) {
    world.ui->OpenCloseBgFade(false);
    world.Wait(0.55f);
    EXPECT_FLOAT_EQ(world.ui->bg->color.a, 0.0f);
    world.ui->OpenCloseBgFade(true);
    world.Wait(0.25f);
    EXPECT_GT(world.ui->bg->color.a, 0.0f);
    EXPECT_LT(world.ui->bg->color.a, 0.8f);
    world.Wait(0.3f);
    EXPECT_FLOAT_EQ(world.ui->bg->color.a, 0.8f);
}

TEST_F(UiManagerTest, TheEndScreenButtonsRunTheLevelFlow) {
    world.record().curentLevel = 2;
    world.gameManager->ChangeGameState(GamePhase::End);
    services.events.clear();
    world.ui->OnClickNextLevel();
    world.gameManager->ChangeGameState(GamePhase::End);
    world.ui->OnClickRestart();
    // Next Level raises the level from 2 to 3 before reporting, so the completion already says 3.
    // Restart stays on 3 and reports the failure before the save.
    EXPECT_EQ(services.events,
              (std::vector<std::string>{"save", "completed 3", "started 3", "failed 3", "save", "started 3"}));
}

}  // namespace
