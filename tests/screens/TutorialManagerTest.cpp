// The first-run tutorials: the starting operations on a small scene of plain objects, then
// the course of a first game through the real game scene, pressed as a player presses.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "flow/CurrencyManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "platform/Scene.h"
#include "platform/Store.h"
#include "screens/TutorialManager.h"
#include "GameSceneFixture.h"

namespace {

using test_support::NoDiskFiles;

// What the tutorial objects show: the one pointer and text on (-1: none), the panel, and
// the Battle button's block and grey look (always switched together).
struct Shown {
    int pointer = -1;
    int text = -1;
    bool panel = false;
    bool battleLocked = false;
};

// ------------------------------------------------------------------------------------------
// The manager alone, with the game manager and the record it needs.

class TutorialManagerTest : public ::testing::Test {
protected:
    TutorialManagerTest() : store("/nonexistent-armory-tutorial-test/store.json", &log, NoDiskFiles()) {
        log.SetEchoToStderr(false);
    }

    void Launch(const std::optional<PlayerProgress>& stored = std::nullopt) {
        if (stored) store.Set("PlayerSave", ProgressToJson(*stored));
        scene = std::make_unique<pf::Scene>(pf::Services{&store, nullptr, &log});
        scene->Build([this] {
            gameManager = &scene->CreateObject("GameManager").AddComponent<GameManager>();
            scene->CreateObject("SaveLoad").AddComponent<SaveLoad>();
            pf::GameObject& object = scene->CreateObject("TutorialManager");
            tutorial = &object.AddComponent<TutorialManager>();
            for (int i = 0; i < 5; ++i)
                tutorial->tutorialObjects.push_back(&Plain("Pointer" + std::to_string(i)));
            for (int i = 0; i < 4; ++i)
                tutorial->tutorialTextObjects.push_back(&Plain("Text" + std::to_string(i)));
            tutorial->tutorialPanel = &Plain("Panel");
            tutorial->battleButtonBlock = &Plain("Block");
            tutorial->battleButtonGrey = &Plain("Grey");
        });
        scene->Frame(test_support::kFrame);
    }

    pf::GameObject& Plain(const std::string& name) {
        pf::GameObject& object = scene->CreateObject(name);
        object.SetActive(false);
        return object;
    }

    // Switches every tutorial object on or off, to see what an operation changes.
    void SetAll(bool active) {
        for (auto* o : tutorial->tutorialObjects) o->SetActive(active);
        for (auto* o : tutorial->tutorialTextObjects) o->SetActive(active);
        tutorial->tutorialPanel->SetActive(active);
        tutorial->battleButtonBlock->SetActive(active);
        tutorial->battleButtonGrey->SetActive(active);
    }

    void ExpectShown(const Shown& s) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(tutorial->tutorialObjects[i]->activeSelf(), i == s.pointer) << "pointer " << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(tutorial->tutorialTextObjects[i]->activeSelf(), i == s.text) << "text " << i;
        EXPECT_EQ(tutorial->tutorialPanel->activeSelf(), s.panel);
        EXPECT_EQ(tutorial->battleButtonBlock->activeSelf(), s.battleLocked);
        EXPECT_EQ(tutorial->battleButtonGrey->activeSelf(), s.battleLocked);
    }

    void ExpectAllOff() { ExpectShown({}); }

    pf::Log log;
    pf::KeyValueStore store;
    std::unique_ptr<pf::Scene> scene;
    GameManager* gameManager = nullptr;
    TutorialManager* tutorial = nullptr;
};

enum class Lock { Locked, Unlocked, Unchanged };

struct StartCase {
    const char* name;
    void (*start)(TutorialManager&);
    bool& (*done)(TutorialManager&);
    int pointer;
    int text;
    Lock lock;
};

const StartCase kStarts[] = {
    {"Buy", [](TutorialManager& t) { t.SetBuyTutorial(); }, [](TutorialManager& t) -> bool& { return t.buyTutorialDone; },
     0, 0, Lock::Locked},
    {"OpenCase", [](TutorialManager& t) { t.SetOpenCaseTutorial(); },
     [](TutorialManager& t) -> bool& { return t.openCaseTutorialDone; }, 1, 1, Lock::Locked},
    {"Battle", [](TutorialManager& t) { t.SetBattleTutorial(); },
     [](TutorialManager& t) -> bool& { return t.battleTutorialDone; }, 2, 2, Lock::Unlocked},
    {"Merge", [](TutorialManager& t) { t.SetMergeTutorial(); },
     [](TutorialManager& t) -> bool& { return t.mergeTutorialDone; }, 3, 3, Lock::Locked},
    {"Equip", [](TutorialManager& t) { t.SetEquipTutorial(); },
     [](TutorialManager& t) -> bool& { return t.equipTutorialDone; }, 4, -1, Lock::Unchanged},
};

class StartingOperation : public TutorialManagerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartingOperation, ShowsOnlyItsOwnPointerAndTextWithThePanel) {
    const StartCase& c = GetParam();
    Launch();
    // From everything on and from everything off: the others go off, the Battle button's
    // look follows the table or stays as it was.
    for (bool before : {true, false}) {
        SetAll(before);
        c.start(*tutorial);
        const bool locked = c.lock == Lock::Unchanged ? before : c.lock == Lock::Locked;
        ExpectShown({c.pointer, c.text, true, locked});
    }
}

TEST_P(StartingOperation, DoesNothingOnceItsTutorialIsDone) {
    const StartCase& c = GetParam();
    Launch();
    c.done(*tutorial) = true;
    for (bool before : {true, false}) {
        SetAll(before);
        c.start(*tutorial);
        for (auto* o : tutorial->tutorialObjects) EXPECT_EQ(o->activeSelf(), before);
        for (auto* o : tutorial->tutorialTextObjects) EXPECT_EQ(o->activeSelf(), before);
        EXPECT_EQ(tutorial->tutorialPanel->activeSelf(), before);
        EXPECT_EQ(tutorial->battleButtonBlock->activeSelf(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Tutorials, StartingOperation, ::testing::ValuesIn(kStarts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TutorialManagerTest, CopiesTheRecordsFlagsAtItsFirstFrame) {
    PlayerProgress p = FirstRunProgress();
    p.buyTutorialDone = true;
    p.mergeTutorialDone = true;
    p.equipTutorialDone = true;
    Launch(p);
    EXPECT_TRUE(tutorial->buyTutorialDone);
    EXPECT_FALSE(tutorial->openCaseTutorialDone);
    EXPECT_TRUE(tutorial->mergeTutorialDone);
    EXPECT_FALSE(tutorial->battleTutorialDone);
    EXPECT_TRUE(tutorial->equipTutorialDone);
    EXPECT_TRUE(tutorial->gameObject().activeSelf());
}

TEST_F(TutorialManagerTest, OnceAllAreDoneTheManagerIsOffFromItsFirstFrameAndStartsNothing) {
    PlayerProgress p = FirstRunProgress();
    p.isTutorialDone = true;  // the step flags left false: the record's flag alone decides
    Launch(p);
    EXPECT_FALSE(tutorial->gameObject().activeSelf());
    gameManager->ChangeGameState(GamePhase::Merge);
    for (const StartCase& c : kStarts) c.start(*tutorial);
    ExpectAllOff();
}

TEST_F(TutorialManagerTest, TheBuyTutorialIsOfferedOnEveryEntryIntoMergeOnly) {
    Launch();
    for (GamePhase other : {GamePhase::Menu, GamePhase::Inventory, GamePhase::Game, GamePhase::End}) {
        gameManager->ChangeGameState(other);
        ExpectAllOff();
    }
    gameManager->ChangeGameState(GamePhase::Merge);
    ExpectShown({0, 0, true, true});

    // Another tutorial replaces it; the way to the inventory and back brings it back.
    tutorial->SetEquipTutorial();
    gameManager->ChangeGameState(GamePhase::Inventory);
    ExpectShown({4, -1, true, true});
    gameManager->ChangeGameState(GamePhase::Merge);
    ExpectShown({0, 0, true, true});

    tutorial->buyTutorialDone = true;
    SetAll(false);
    gameManager->ChangeGameState(GamePhase::Merge);
    ExpectAllOff();
}

// ------------------------------------------------------------------------------------------
// The real game scene.

class FirstGameTest : public screens_test::GameSceneTest {
protected:
    void ExpectShown(const Shown& s, const std::string& step) {
        SCOPED_TRACE(step);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ActiveSelf("TutorialPointer" + std::to_string(i)), i == s.pointer) << "pointer " << i;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ActiveSelf("TutorialText" + std::to_string(i)), i == s.text) << "text " << i;
        EXPECT_EQ(ActiveSelf("TutorialPanel"), s.panel) << "panel";
        EXPECT_EQ(ActiveSelf("BattleButtonBlock"), s.battleLocked) << "block";
        EXPECT_EQ(ActiveSelf("BattleButtonGrey"), s.battleLocked) << "grey";
    }
    // The name of the case standing in a slot, or "" when the slot is free.
    std::string CaseIn(const std::string& slot) {
        pf::Transform& t = Object(slot).transform();
        return t.childCount() ? t.GetChild(0).gameObject().name() : "";
    }
    int ActiveCases() {
        int n = 0;
        for (auto* item : MergeManager::I->mergeItemList) n += item->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    bool BattleBlocksPresses() {
        return scene().UiHitTest(CentreOf("BattleButton")) == &Object("BattleButtonBlock");
    }
};

TEST_F(FirstGameTest, TheCourseOfAFirstGame) {
    Launch();
    ExpectShown({}, "title");

    // 1. The title tap enters Merge: the buy tutorial, Battle blocked and grey.
    TapTitle();
    ASSERT_EQ(phase(), GamePhase::Merge);
    ExpectShown({0, 0, true, true}, "1. buy");
    EXPECT_TRUE(BattleBlocksPresses());
    Click("BattleButton");
    EXPECT_EQ(phase(), GamePhase::Merge) << "the block takes the press";

    // 2. Buying finishes it and starts the open-case tutorial; Battle stays blocked.
    Click("BuyCaseButton");
    ASSERT_EQ(ActiveCases(), 1);
    ExpectShown({1, 1, true, true}, "2. open case");
    EXPECT_TRUE(StoredProgress().buyTutorialDone);
    EXPECT_FALSE(StoredProgress().openCaseTutorialDone);

    // 3. Opening the case finishes the open-case tutorial at once (its text and the panel
    // stay); 0.5 s later the equip tutorial shows, Battle still blocked.
    const std::string opened = CaseIn("Slot0");
    ASSERT_FALSE(opened.empty());
    DragWorld(opened, "OpenPlatform");
    ExpectShown({-1, 1, true, true}, "3. case opening");
    EXPECT_TRUE(StoredProgress().openCaseTutorialDone);
    Wait(0.5f);
    ExpectShown({4, -1, true, true}, "3. equip");
    Wait(0.6f);
    ASSERT_TRUE(Visible("EquipPartButton")) << "the new-item panel is open";

    // 4. Fitting the part closes the panel (finishing equip) and starts the battle
    // tutorial, which lifts the block and the grey look.
    Click("EquipPartButton");
    EXPECT_FALSE(Active("NewItemPanel"));
    ExpectShown({2, 2, true, false}, "4. battle");
    EXPECT_TRUE(StoredProgress().equipTutorialDone);
    EXPECT_FALSE(BattleBlocksPresses());

    // 5. Battle finishes the battle tutorial and starts the runner.
    Click("BattleButton");
    EXPECT_EQ(phase(), GamePhase::Game);
    ExpectShown({}, "5. run");
    EXPECT_TRUE(StoredProgress().battleTutorialDone);
    EXPECT_FALSE(StoredProgress().isTutorialDone);

    // 6. Back in Merge (Next Level) nothing shows; one case on the board starts nothing,
    // the purchase that makes two starts the merge tutorial and blocks Battle again.
    GameManager::I->ChangeGameState(GamePhase::End);
    Wait(1.0f);
    Click("NextLevelButton");
    ASSERT_EQ(phase(), GamePhase::Merge);
    ExpectShown({}, "6. later Merge");
    CurrencyManager::GainGold(500);
    Click("BuyCaseButton");
    ASSERT_EQ(ActiveCases(), 1);
    ExpectShown({}, "6. one case");
    EXPECT_FALSE(BattleBlocksPresses()) << "Battle stays usable until the merge tutorial";
    Click("BuyCaseButton");
    ASSERT_EQ(ActiveCases(), 2);
    ExpectShown({3, 3, true, true}, "6. merge");
    EXPECT_TRUE(BattleBlocksPresses());

    // 7. Merging finishes it: Battle unblocked, every tutorial done (the panel is left as
    // it was).
    const std::string target = CaseIn("Slot0");
    const std::string held = CaseIn("Slot1");
    ASSERT_FALSE(target.empty());
    ASSERT_FALSE(held.empty());
    DragWorld(held, "Slot0");
    ASSERT_EQ(ActiveCases(), 1) << "the two cases merged";
    // With no lesson left to show, the dim panel goes too.
    ExpectShown({}, "7. merged");
    EXPECT_TRUE(StoredProgress().isTutorialDone);
    EXPECT_TRUE(StoredProgress().mergeTutorialDone);

    // From the next launch on the manager is off from its first frame and nothing starts.
    Launch();
    EXPECT_FALSE(ActiveSelf("TutorialManager"));
    ExpectShown({}, "next launch");
    TapTitle();
    ASSERT_EQ(phase(), GamePhase::Merge);
    ExpectShown({}, "next launch, Merge");
    Click("BuyCaseButton");
    ExpectShown({}, "next launch, two cases");
    EXPECT_FALSE(BattleBlocksPresses());
}

TEST_F(FirstGameTest, ARefusedPurchaseStillFinishesTheBuyTutorial) {
    PlayerProgress p = FirstRunProgress();
    p.gold = 10;
    StoreProgress(p);
    Launch();
    TapTitle();
    ExpectShown({0, 0, true, true}, "buy");
    Click("BuyCaseButton");
    EXPECT_EQ(ActiveCases(), 0);
    EXPECT_EQ(record().gold, 10);
    ExpectShown({1, 1, true, true}, "open case");
    EXPECT_TRUE(StoredProgress().buyTutorialDone);
}

TEST_F(FirstGameTest, ALaunchBetweenBuyAndOpenCaseShowsNoOpenCaseTutorialButOpeningStillFinishesIt) {
    PlayerProgress p = FirstRunProgress();
    p.buyTutorialDone = true;
    p.mergeItemActiveList[0] = true;  // the case bought before the game was closed
    StoreProgress(p);
    Launch();
    TapTitle();
    ExpectShown({}, "Merge");
    const std::string opened = CaseIn("Slot0");
    ASSERT_FALSE(opened.empty());
    DragWorld(opened, "OpenPlatform");
    EXPECT_TRUE(StoredProgress().openCaseTutorialDone);
    Wait(0.5f);
    ExpectShown({4, -1, true, false}, "equip");
}


// The merge lesson with two cases on the board, when the player opens one of them instead:
// with one case left it cannot be done, so it steps aside and leaves Battle free; it comes
// back when a purchase puts two cases on the board again, and merging them ends it.
TEST_F(FirstGameTest, TheMergeLessonStepsAsideWhileFewerThanTwoCasesStand) {
    LaunchBeforeTheMergeLesson();
    ASSERT_EQ(phase(), GamePhase::Merge);
    ExpectShown({}, "Merge");
    Click("BuyCaseButton");
    Click("BuyCaseButton");
    ASSERT_EQ(ActiveCases(), 2);
    ExpectShown({3, 3, true, true}, "merge lesson");
    EXPECT_TRUE(BattleBlocksPresses());

    // Holding one of the two on its way to the other is no reason to step aside.
    const std::string opened = CaseIn("Slot1");
    ASSERT_FALSE(opened.empty());
    Press(ScreenPointOf(Object(opened).transform().position()));
    Move(ScreenPointOf(Object("OpenPlatform").transform().position()));
    ExpectShown({3, 3, true, true}, "one case held");
    Release();
    // Let go over the platform: it opens, one case is left on the board.
    ExpectShown({}, "one case left");
    EXPECT_FALSE(BattleBlocksPresses());
    Wait(1.2f);
    Click("EquipPartButton");
    ASSERT_EQ(ActiveCases(), 1);
    ExpectShown({}, "part fitted");
    EXPECT_FALSE(BattleBlocksPresses());
    Click("BattleButton");
    ASSERT_EQ(phase(), GamePhase::Game) << "Battle is free while the lesson stands aside";
    EXPECT_FALSE(StoredProgress().mergeTutorialDone);

    Wait(10.0f);
    ASSERT_EQ(phase(), GamePhase::End);
    Click("NextLevelButton");
    ASSERT_EQ(phase(), GamePhase::Merge);
    ExpectShown({}, "next visit, one case");
    EXPECT_FALSE(BattleBlocksPresses());

    // Two cases again: the lesson is back and blocks Battle until the merge.
    Click("BuyCaseButton");
    ASSERT_EQ(ActiveCases(), 2);
    ExpectShown({3, 3, true, true}, "two cases again");
    EXPECT_TRUE(BattleBlocksPresses());
    DragWorld(CaseIn("Slot1"), "Slot0");
    ASSERT_EQ(ActiveCases(), 1) << "the two cases merged";
    ExpectShown({}, "merged");
    EXPECT_TRUE(StoredProgress().isTutorialDone);
    Click("BattleButton");
    EXPECT_EQ(phase(), GamePhase::Game);
}

}  // namespace
