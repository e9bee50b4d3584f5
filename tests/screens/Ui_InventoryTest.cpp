// The inventory screen in the real game scene: browsing the owned guns with their marks,
// the table and platform hidden only while it is up, and the way back to Merge.

#include <gtest/gtest.h>

#include <string>

#include "armory/GunManager.h"
#include "gun/Gun.h"
#include "flow/GameManager.h"
#include "screens/Ui_Inventory.h"
#include "GameSceneFixture.h"

namespace {

PlayerProgress Owning(std::initializer_list<int> guns) {
    PlayerProgress p = FirstRunProgress();
    p.isTutorialDone = p.buyTutorialDone = p.openCaseTutorialDone = p.mergeTutorialDone = true;
    p.battleTutorialDone = p.equipTutorialDone = true;
    for (int g : guns) p.isGunBoughtList[g] = true;
    p.gunLevelsList[0] = pf::Vec4(1, 1, 1, 0);
    p.gunLevelsList[1] = pf::Vec4(2, 0, 5, 1);
    p.gunLevelsList[2] = pf::Vec4(4, 4, 4, 4);
    return p;
}

class Ui_InventoryTest : public screens_test::GameSceneTest {
protected:
    void EnterInventory() {
        TapTitle();
        ASSERT_EQ(phase(), GamePhase::Merge);
        GameManager::I->ChangeGameState(GamePhase::Inventory);
        Frames(1);
        ASSERT_TRUE(Visible("Ui_Inventory"));
    }
    // The marks of each inventory row that are on, as "sight magazine suppressor grip".
    std::string Marks() {
        std::string out;
        for (const char* kind : {"Sight", "Magazine", "Suppressor", "Grip"}) {
            int n = 0;
            for (int i = 0; i < 5; ++i) n += ActiveSelf(std::string("Inventory") + kind + "Mark" + std::to_string(i));
            out += (out.empty() ? "" : " ") + std::to_string(n);
        }
        return out;
    }
};

TEST_F(Ui_InventoryTest, NextAndPreviousStepOverTheOwnedGunsAndTheMarksFollow) {
    StoreProgress(Owning({0, 1}));
    Launch();
    EnterInventory();
    EXPECT_EQ(Text("InventoryGunLevelText"), "Lv.3");
    EXPECT_EQ(Marks(), "1 1 1 0");

    struct Step {
        const char* button;
        int gun;
        const char* label;
        const char* marks;
    };
    const Step steps[] = {
        {"NextGunButton", 1, "Lv.8", "2 0 5 1"},
        {"NextGunButton", 1, "Lv.8", "2 0 5 1"},  // gun 2 is not owned
        {"PreviousGunButton", 0, "Lv.3", "1 1 1 0"},
        {"PreviousGunButton", 0, "Lv.3", "1 1 1 0"},  // no gun before the first
        {"NextGunButton", 1, "Lv.8", "2 0 5 1"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to gun " + std::to_string(s.gun));
        Click(s.button);
        EXPECT_EQ(GunManager::I->gunIndex, s.gun);
        EXPECT_EQ(Text("InventoryGunLevelText"), s.label);
        EXPECT_EQ(Marks(), s.marks);
    }
    // The gun on display is current at once, saved without pressing equip.
    EXPECT_EQ(StoredProgress().activeGunIndex, 1);
    Launch();
    EXPECT_EQ(GunManager::I->gunIndex, 1);
    EXPECT_EQ(Text("InventoryGunLevelText"), "Lv.8");
}

TEST_F(Ui_InventoryTest, WithOneGunOwnedBrowsingChangesNothing) {
    StoreProgress(Owning({0}));
    Launch();
    EnterInventory();
    for (const char* button : {"NextGunButton", "PreviousGunButton"}) {
        Click(button);
        EXPECT_EQ(GunManager::I->gunIndex, 0) << button;
        EXPECT_EQ(Text("InventoryGunLevelText"), "Lv.3") << button;
        EXPECT_EQ(Marks(), "1 1 1 0") << button;
    }
}

TEST_F(Ui_InventoryTest, EquipReturnsToMerge) {
    StoreProgress(Owning({0, 1}));
    Launch();
    EnterInventory();
    Click("NextGunButton");
    Click("EquipGunButton");
    EXPECT_EQ(phase(), GamePhase::Merge);
    EXPECT_TRUE(Visible("Ui_Merge"));
    EXPECT_FALSE(Visible("Ui_Inventory"));
    EXPECT_EQ(GunManager::I->gunIndex, 1);
}

TEST_F(Ui_InventoryTest, TheTableAndPlatformAreHiddenOnlyWhileTheInventoryIsUp) {
    StoreProgress(Owning({0, 1}));
    Launch();
    TapTitle();
    for (GamePhase p : {GamePhase::Merge, GamePhase::Inventory, GamePhase::Merge, GamePhase::Inventory, GamePhase::Game,
                        GamePhase::End, GamePhase::Inventory, GamePhase::End, GamePhase::Merge}) {
        GameManager::I->ChangeGameState(p);
        const bool shown = p == GamePhase::Inventory;
        SCOPED_TRACE(GamePhaseName(p));
        EXPECT_EQ(Visible("Ui_Inventory"), shown);
        EXPECT_EQ(ActiveSelf("MergeTable"), !shown);
        EXPECT_EQ(ActiveSelf("OpenPlatform"), !shown);
    }
}

// The arrows are off where browsing would do nothing, EQUIP is off on the gun the player
// came in with (it reads EQUIPPED), and the name and "n / 3" follow the shown gun.
TEST_F(Ui_InventoryTest, ArrowsAndEquipAreOffWhereTheyWouldDoNothing) {
    struct Step {
        const char* press;  // null: as the screen comes up
        const char* name;
        const char* place;
        bool previous, next, equip;
    };
    struct Case {
        std::initializer_list<int> owned;
        int current;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {{0}, 0, {{nullptr, "SCOUT", "1 / 3", false, false, false}}},
        {{0, 1, 2},
         0,
         {{nullptr, "SCOUT", "1 / 3", false, true, false},
          {"NextGunButton", "RANGER", "2 / 3", true, true, true},
          {"NextGunButton", "TITAN", "3 / 3", true, false, true},
          {"NextGunButton", "TITAN", "3 / 3", true, false, true},  // off: the press does nothing
          {"PreviousGunButton", "RANGER", "2 / 3", true, true, true},
          {"PreviousGunButton", "SCOUT", "1 / 3", false, true, false}}},
        {{0, 1, 2}, 1, {{nullptr, "RANGER", "2 / 3", true, true, false}, {"PreviousGunButton", "SCOUT", "1 / 3", false, true, true}}},
        {{0, 1}, 1, {{nullptr, "RANGER", "2 / 3", true, false, false}}},  // gun 2 not owned
    };
    for (const Case& c : cases) {
        PlayerProgress p = Owning(c.owned);
        p.activeGunIndex = c.current;
        StoreProgress(p);
        Launch();
        EnterInventory();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string("owning ") + std::to_string(c.owned.size()) + ", " + (step.press ? step.press : "up"));
            if (step.press) Click(step.press);
            EXPECT_EQ(Text("InventoryGunNameText"), step.name);
            EXPECT_EQ(Text("InventoryGunPlaceText"), step.place);
            EXPECT_EQ(Object("PreviousGunButton").GetComponent<pf::UiButton>()->interactable, step.previous);
            EXPECT_EQ(Object("NextGunButton").GetComponent<pf::UiButton>()->interactable, step.next);
            EXPECT_EQ(Object("EquipGunButton").GetComponent<pf::UiButton>()->interactable, step.equip);
            EXPECT_EQ(Text("EquipGunLabel"), step.equip ? "EQUIP" : "EQUIPPED");
            const float alpha = Object("EquipGunButton").GetComponent<pf::UiImage>()->color.a;
            EXPECT_EQ(alpha < 0.99f, !step.equip) << "an EQUIP that is off looks it";
        }
        Click("EquipGunButton");  // off on the gun the player came with: stays
        EXPECT_EQ(phase(), c.steps.back().equip ? GamePhase::Merge : GamePhase::Inventory);
    }
}

// BACK returns to the board with the gun the player came in with current (and saved) again.
TEST_F(Ui_InventoryTest, BackReturnsWithTheGunThePlayerCameWith) {
    PlayerProgress p = Owning({0, 1, 2});
    p.activeGunIndex = 1;
    StoreProgress(p);
    Launch();
    EnterInventory();
    Click("NextGunButton");
    ASSERT_EQ(GunManager::I->gunIndex, 2);
    Click("InventoryBackButton");
    EXPECT_EQ(phase(), GamePhase::Merge);
    EXPECT_EQ(GunManager::I->gunIndex, 1);
    EXPECT_EQ(StoredProgress().activeGunIndex, 1);
    EXPECT_TRUE(Visible("Ui_Merge"));
}

// The shown gun turns on the showcase, large, in front of the camera; the post is hidden,
// and every gun is back on its stand once the screen is gone.
TEST_F(Ui_InventoryTest, TheShownGunTurnsOnTheShowcaseAndGoesBackToItsStand) {
    StoreProgress(Owning({0, 1}));
    Launch();
    Gun& first = *GunManager::I->gunsList[0];
    Gun& second = *GunManager::I->gunsList[1];
    pf::Transform* firstStand = first.transform().parent();
    pf::Transform* secondStand = second.transform().parent();
    // How large the gun looks: its size over its distance from the camera.
    auto apparent = [&] {
        const pf::Transform& camera = scene().mainCamera()->transform();
        return first.transform().lossyScale().x / glm::length(first.transform().position() - camera.position());
    };
    TapTitle();
    const float onStand = apparent();
    EnterInventory();
    pf::Transform& showcase = Object("InventoryShowcase").transform();
    EXPECT_EQ(first.transform().parent(), &showcase);
    EXPECT_FALSE(ActiveSelf("GunStand"));
    EXPECT_FALSE(first.gameObject().FindChild("LevelLabels")->activeSelf()) << "the marks card shows the levels";
    EXPECT_GT(apparent(), 1.5f * onStand) << "larger than on its stand";
    const pf::Camera& camera = *scene().mainCamera();
    const pf::Vec2 onScreen = ScreenPointOf(first.transform().position());
    EXPECT_NEAR(onScreen.x / input_.screenWidth, 0.5f, 0.05f) << "centred";
    EXPECT_NEAR(onScreen.y / input_.screenHeight, 0.5f, 0.12f);
    EXPECT_GT(glm::dot(first.transform().position() - camera.transform().position(), camera.transform().forward()), 1.0f);
    const pf::Vec3 before = first.transform().forward();
    Wait(1.0f);
    EXPECT_GT(glm::length(first.transform().forward() - before), 0.2f) << "turning";

    Click("NextGunButton");
    EXPECT_EQ(second.transform().parent(), &showcase);
    EXPECT_EQ(first.transform().parent(), firstStand);
    Click("EquipGunButton");
    ASSERT_EQ(phase(), GamePhase::Merge);
    EXPECT_EQ(second.transform().parent(), secondStand);
    EXPECT_EQ(second.transform().localScale(), pf::Vec3(1.0f));
    EXPECT_TRUE(ActiveSelf("GunStand"));
    EXPECT_TRUE(second.gameObject().activeInHierarchy());
    EXPECT_FALSE(first.gameObject().activeInHierarchy());
    // The part labels, off on the showcase, are back beside the gun on its stand.
    EXPECT_TRUE(second.gameObject().FindChild("LevelLabels")->activeSelf());
}

}  // namespace
