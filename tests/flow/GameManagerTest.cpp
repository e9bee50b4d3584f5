/*
 * Runs a GameManager inside a small scene and checks what it sets off and in which order: phase
 * handlers, saves and SDK reports. Two probes subscribe to the phase change and write into the
 * same event list that the services use, so one comparison covers the order across all of them.
 * The fixture empties that list after start-up, so a test sees just the events of its own steps.
 * The button cases silence the probes first and compare saves and reports alone.
 */
#include "flow/GameManager.h"

#include <gtest/gtest.h>

#include "flow/FlowTestScene.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;
using Events = std::vector<std::string>;

// Notes every phase it is told about, with the run's gold at that moment.
class PhaseProbe : public pf::Component {
public:
    std::string label;
    Events* out = nullptr;
    std::vector<GamePhase> seen;

protected:
    void Start() override {
        // The handler reads label and out through this on each call, so the fixture can fill them
        // in after registration and a test can redirect or silence a probe later.
        GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase p) {
            seen.push_back(p);
            if (out)
                out->push_back(label + " " + GamePhaseName(p) + " gold " +
                               std::to_string(GameManager::I->goldCollectedThisLevel));
        });
    }
};

class GameManagerTest : public testing::Test {
protected:
    // Start-up itself records events, such as the first-run save of the progress record, so the
    // list is cleared last. Without that, the exact comparisons in the tests would carry those
    // extra entries.
    void SetUp() override {
        world.Build([&](pf::Scene& scene) {
            first = &scene.CreateObject("ProbeA").AddComponent<PhaseProbe>();
            second = &scene.CreateObject("ProbeB").AddComponent<PhaseProbe>();
        });
        first->label = "A";
        second->label = "B";
        first->out = second->out = &services.events;
        services.events.clear();
    }
    GameManager& gm() { return *world.gameManager; }

    Services services;
    // Built from services, so it has to be declared after it. Members are destroyed in reverse
    // order, which also takes the scene down while the services still exist.
    FlowScene world{services};
    PhaseProbe* first = nullptr;
    PhaseProbe* second = nullptr;
};

TEST_F(GameManagerTest, StartsInMenuAndTheFirstTapStartsLevelZero) {
    EXPECT_EQ(gm().currentGamePhase, GamePhase::Menu);
    EXPECT_TRUE(first->seen.empty()) << "no handler runs before the first change";
    world.Tap();
    EXPECT_EQ(gm().currentGamePhase, GamePhase::Merge);
    // Both handlers have finished before the level start is reported; a report sent ahead of the
    // phase change would break this order.
    EXPECT_EQ(services.events, (Events{"A Merge gold 0", "B Merge gold 0", "started 0"}));
}

TEST_F(GameManagerTest, HandlersRunInRegistrationOrderEveryTimeEvenForTheSamePhase) {
    gm().ChangeGameState(GamePhase::Inventory);
    gm().ChangeGameState(GamePhase::Inventory);
    // Asking for the current phase again is not skipped: two calls with two handlers give four
    // entries.
    EXPECT_EQ(services.events, (Events{"A Inventory gold 0", "B Inventory gold 0", "A Inventory gold 0",
                                       "B Inventory gold 0"}));
    EXPECT_EQ(gm().currentGamePhase, GamePhase::Inventory);
}

TEST_F(GameManagerTest, StartLevelClearsTheRunsGoldBeforeTheHandlersRun) {
    gm().goldCollectedThisLevel = 85;
    gm().StartLevel();
    // The probe text holds the gold at call time. Had the reset come after the handlers, this
    // entry would end in 85 while the check below still passed.
    EXPECT_EQ(services.events.front(), "A Merge gold 0");
    EXPECT_EQ(gm().goldCollectedThisLevel, 0);
}

struct FlowCase {
    std::string name;
    std::int32_t storedLevel;
    // A pointer to member lets one test body press either button.
    void (GameManager::*press)();
    std::int32_t levelAfter;
    Events events;  // saves and SDK reports, in order
};

class LevelFlowTest : public GameManagerTest, public testing::WithParamInterface<FlowCase> {};

TEST_P(LevelFlowTest, ReportsAndSavesInOrder) {
    const FlowCase& c = GetParam();
    world.record().curentLevel = c.storedLevel;
    gm().ChangeGameState(GamePhase::End);
    gm().goldCollectedThisLevel = 40;
    // The phase change to End has to come before this clean-up, since it runs the probes. With out
    // null they still fill seen but add no text, so the list holds saves and reports alone.
    first->out = second->out = nullptr;
    services.events.clear();

    (gm().*c.press)();
    EXPECT_EQ(services.events, c.events);
    EXPECT_EQ(world.record().curentLevel, c.levelAfter);
    // The comma closes the number in the search, so level 1 is not found inside 10.
    EXPECT_NE(world.stored().find("\"curentLevel\":" + std::to_string(c.levelAfter) + ","), std::string::npos);
    EXPECT_EQ(gm().currentGamePhase, GamePhase::Merge);
    EXPECT_EQ(gm().goldCollectedThisLevel, 0);
}

// Going on raises and saves the level before reporting, so a stored 4 gives "completed 5" and then
// "started 5". Restarting reports the failure before the save and leaves the number at 4.
INSTANTIATE_TEST_SUITE_P(
    Buttons, LevelFlowTest,
    testing::Values(FlowCase{"NextLevelFrom4", 4, &GameManager::OnClickNextLevel, 5, {"save", "completed 5", "started 5"}},
                    FlowCase{"RestartOn4", 4, &GameManager::OnClickRestart, 4, {"failed 4", "save", "started 4"}},
                    FlowCase{"NextLevelFrom0", 0, &GameManager::OnClickNextLevel, 1, {"save", "completed 1", "started 1"}},
                    // The last level number stays put instead of overflowing.
                    FlowCase{"NextLevelAtTheLimit", INT32_MAX, &GameManager::OnClickNextLevel, INT32_MAX,
                             {"save", "completed 2147483647", "started 2147483647"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(GameManagerTest, ReturningFromInventoryReportsNothingAndKeepsTheRunsGold) {
    world.Tap();
    gm().goldCollectedThisLevel = 30;
    gm().ChangeGameState(GamePhase::Inventory);
    services.events.clear();
    // A plain phase change does not pass through StartLevel, so the 30 gold stays and no second
    // "started" follows.
    gm().ChangeGameState(GamePhase::Merge);
    EXPECT_EQ(services.events, (Events{"A Merge gold 30", "B Merge gold 30"}));
}

TEST_F(GameManagerTest, ATapOutsideMenuStartsNothing) {
    // Menu is left out because a tap there does start a level. The 12 gold would show a stray
    // StartLevel by turning into 0.
    for (GamePhase phase : {GamePhase::Merge, GamePhase::Inventory, GamePhase::Game, GamePhase::End}) {
        gm().ChangeGameState(phase);
        gm().goldCollectedThisLevel = 12;
        services.events.clear();
        world.Tap();
        EXPECT_TRUE(services.events.empty()) << GamePhaseName(phase);
        EXPECT_EQ(gm().currentGamePhase, phase);
        EXPECT_EQ(gm().goldCollectedThisLevel, 12);
    }
}

TEST(GamePhaseTest, ValuesAreTheScreenIndices) {
    const std::vector<std::pair<GamePhase, std::string>> phases = {
        {GamePhase::Menu, "Menu"}, {GamePhase::Merge, "Merge"}, {GamePhase::Inventory, "Inventory"},
        {GamePhase::Game, "Game"}, {GamePhase::End, "End"}};
    // The position in the list is the expected value, Menu being 0 and End 4, so reordering the
    // enum fails here.
    for (std::size_t i = 0; i < phases.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(phases[i].first), i);
        EXPECT_EQ(GamePhaseName(phases[i].first), phases[i].second);
    }
}

}  // namespace
