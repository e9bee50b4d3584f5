// The merge screen in the real game scene: price labels and covers, the four buttons and the
// new-item panel, pressed through the pointer as a player presses them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "armory/GunManager.h"
#include "armory/MergeManager.h"
#include "flow/CurrencyManager.h"
#include "flow/LevelManager.h"
#include "gun/Gun.h"
#include "screens/Ui_Merge.h"
#include "GameSceneFixture.h"

namespace {

// A record past every tutorial, so that only the screen itself is at work.
PlayerProgress Veteran(int gold) {
    PlayerProgress p = FirstRunProgress();
    p.gold = gold;
    p.isTutorialDone = p.buyTutorialDone = p.openCaseTutorialDone = p.mergeTutorialDone = true;
    p.battleTutorialDone = p.equipTutorialDone = true;
    return p;
}

class Ui_MergeTest : public screens_test::GameSceneTest {
protected:
    void EnterMerge() {
        TapTitle();
        ASSERT_EQ(phase(), GamePhase::Merge);
    }
    // The screen shown again, as on the way back from the inventory.
    void ShowAgain() { GameManager::I->ChangeGameState(GamePhase::Merge); }
};

TEST_F(Ui_MergeTest, AFirstRunBuysItsFirstCaseForFiftyAndTheNextCostsFiftyFive) {
    Launch();
    EXPECT_FALSE(Visible("Ui_Merge")) << "hidden until the title tap";
    EnterMerge();
    EXPECT_TRUE(Visible("Ui_Merge"));
    EXPECT_EQ(Text("CostText"), "$50");
    EXPECT_EQ(Text("BuyGunCostText"), "$400");
    EXPECT_FALSE(Active("BuyCaseCover"));
    EXPECT_TRUE(Active("BuyGunCover"));

    Click("BuyCaseButton");
    EXPECT_EQ(record().gold, 0);
    EXPECT_EQ(Text("CostText"), "$55");
    EXPECT_TRUE(Active("BuyCaseCover"));
}

TEST_F(Ui_MergeTest, EachCoverIsRefreshedOnlyWhenShownAndAfterItsOwnPurchase) {
    StoreProgress(Veteran(0));
    Launch();
    EnterMerge();
    EXPECT_TRUE(Active("BuyCaseCover"));
    EXPECT_TRUE(Active("BuyGunCover"));

    // Gold earned while the screen is up leaves both covers as they were.
    CurrencyManager::GainGold(455);
    Frames(2);
    EXPECT_TRUE(Active("BuyCaseCover"));
    EXPECT_TRUE(Active("BuyGunCover"));

    // A case purchase refreshes the case cover only: 405 gold would afford the gun.
    Click("BuyCaseButton");
    ASSERT_EQ(record().gold, 405);
    EXPECT_FALSE(Active("BuyCaseCover"));
    EXPECT_TRUE(Active("BuyGunCover"));

    ShowAgain();
    EXPECT_FALSE(Active("BuyGunCover"));

    // A gun purchase refreshes the gun cover only: 5 gold no longer affords a case.
    Click("BuyGunButton");
    ASSERT_EQ(record().gold, 5);
    EXPECT_EQ(Text("BuyGunCostText"), "$2000");
    EXPECT_TRUE(Active("BuyGunCover"));
    EXPECT_FALSE(Active("BuyCaseCover"));

    ShowAgain();
    EXPECT_TRUE(Active("BuyCaseCover"));
    EXPECT_EQ(Text("CostText"), "$55");
}

TEST_F(Ui_MergeTest, PriceCoversLetThePressReachTheirButtons) {
    StoreProgress(Veteran(0));
    Launch();
    EnterMerge();
    for (const char* button : {"BuyCaseButton", "BuyGunButton"}) {
        EXPECT_EQ(scene().UiHitTest(CentreOf(button)), &Object(button)) << button;
    }
    // The press reaches the button, whose purchase then refuses.
    Click("BuyCaseButton");
    EXPECT_EQ(record().gold, 0);
    EXPECT_EQ(Text("CostText"), "$50");
}

TEST_F(Ui_MergeTest, BattleStartsTheRunAndSavesOnlyWhenItEndsTheBattleTutorial) {
    StoreProgress(Veteran(50));
    Launch();
    EnterMerge();
    const int flushes = store_.flushCount();
    Click("BattleButton");
    EXPECT_EQ(phase(), GamePhase::Game);
    EXPECT_NE(LevelManager::I->currentLevel, nullptr);
    EXPECT_FALSE(Visible("Ui_Merge"));
    EXPECT_EQ(store_.flushCount(), flushes) << "no tutorial step, no save";
}

TEST_F(Ui_MergeTest, BattleEndsAPendingBattleTutorialAndSaves) {
    PlayerProgress p = Veteran(50);
    p.isTutorialDone = p.mergeTutorialDone = p.battleTutorialDone = false;
    StoreProgress(p);
    Launch();
    EnterMerge();
    const int flushes = store_.flushCount();
    Click("BattleButton");
    EXPECT_EQ(phase(), GamePhase::Game);
    EXPECT_GT(store_.flushCount(), flushes);
    EXPECT_TRUE(StoredProgress().battleTutorialDone);
}

TEST_F(Ui_MergeTest, InventoryButtonEntersTheInventory) {
    PlayerProgress p = Veteran(0);
    p.isGunBoughtList[1] = true;
    StoreProgress(p);
    Launch();
    EnterMerge();
    Click("InventoryButton");
    EXPECT_EQ(phase(), GamePhase::Inventory);
    EXPECT_TRUE(Visible("Ui_Inventory"));
    EXPECT_FALSE(Visible("Ui_Merge"));
}

TEST_F(Ui_MergeTest, TheNewItemPanelTakesTheBarsPlaceAndGivesItBackAsItWas) {
    StoreProgress(Veteran(0));  // one gun owned: the Inventory button is hidden
    Launch();
    EnterMerge();
    ASSERT_FALSE(ActiveSelf("InventoryButton"));
    Ui_Merge::I->OpenNewItemPanel();
    EXPECT_TRUE(Visible("NewItemPanel"));
    for (const char* hidden : {"BuyCaseButton", "BuyGunButton", "BattleButton"}) EXPECT_FALSE(Visible(hidden)) << hidden;

    Ui_Merge::I->CloseNewItemPanel();
    EXPECT_FALSE(Active("NewItemPanel"));
    for (const char* shown : {"BuyCaseButton", "BuyGunButton", "BattleButton"}) EXPECT_TRUE(Visible(shown)) << shown;
    EXPECT_FALSE(ActiveSelf("InventoryButton")) << "closing the panel does not bring back a hidden Inventory button";
}


// The stats on the level card are those the next run starts with: checked against the
// working stats the gun actually has once Battle is pressed, and refreshed as soon as a
// part is won (before it is fitted) and when another gun is bought.
TEST_F(Ui_MergeTest, TheLevelCardShowsTheStatsTheNextRunStartsWith) {
    StoreProgress(Veteran(1000));
    Launch();
    EnterMerge();
    ASSERT_TRUE(Visible("RunFireRateText"));
    ASSERT_TRUE(Visible("RunFireRangeText"));
    const std::string bareRate = Text("RunFireRateText"), bareRange = Text("RunFireRangeText");

    Click("BuyCaseButton");
    DragWorld("Case0", "OpenPlatform");
    Wait(1.2f);
    ASSERT_TRUE(Visible("NewItemPanel"));
    EXPECT_EQ(Text("NewPartFireRateText"), "+2 FIRE RATE");
    EXPECT_NE(Text("RunFireRateText"), bareRate) << "the new part's gains show at once";
    EXPECT_NE(Text("RunFireRangeText"), bareRange);
    Click("EquipPartButton");
    const std::string rate = Text("RunFireRateText"), range = Text("RunFireRangeText");

    Click("BattleButton");
    ASSERT_EQ(phase(), GamePhase::Game);
    const Gun& gun = *GunManager::I->currentGun;
    const float speed = Ui_Merge::I->bulletSpeed;
    ASSERT_GT(speed, 0.0f);
    char perSecond[32];
    std::snprintf(perSecond, sizeof perSecond, "%.1f/s", 1.0 / gun.currentFireRate);
    EXPECT_EQ(rate, perSecond);
    EXPECT_EQ(range, std::to_string(std::lround(gun.currentFireRange * speed)) + " m");

    // Back in the armory a bought gun brings its own stats.
    Wait(10.0f);
    ASSERT_EQ(phase(), GamePhase::End);
    Click("NextLevelButton");
    ASSERT_EQ(phase(), GamePhase::Merge);
    EXPECT_EQ(Text("RunFireRateText"), rate);
    Click("BuyGunButton");
    ASSERT_EQ(GunManager::I->gunIndex, 1);
    const Gun& next = *GunManager::I->currentGun;
    std::snprintf(perSecond, sizeof perSecond, "%.1f/s", 1.0 / next.fireRate);
    EXPECT_EQ(Text("RunFireRateText"), perSecond);
    EXPECT_EQ(Text("RunFireRangeText"), std::to_string(std::lround(next.fireRange * speed)) + " m");
}

}  // namespace
