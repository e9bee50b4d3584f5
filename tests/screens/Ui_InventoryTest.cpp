// The inventory screen in the real game scene: browsing the owned guns with their marks,
// the table and platform hidden only while it is up, and the way back to Merge.

#include <gtest/gtest.h>

#include <string>

#include "armory/GunManager.h"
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

}  // namespace
