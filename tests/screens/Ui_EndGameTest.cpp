/*
 * Checks the end screen's two upgrades, its reward label and how it shows and hides. SetUp builds
 * a level manager, a gun and the screen with known prices, then puts the screen into UiManager's
 * slot for the End phase, so that phase changes reach it. The upgrade tests call its button
 * methods directly: gold leaves the record, the gun or the level manager takes the gain, and the
 * price goes up. The save events and the stored text show whether a press was kept.
 */
#include "screens/Ui_EndGame.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "flow/FlowTestScene.h"
#include "flow/LevelManager.h"
#include "gun/Gun.h"
#include "runner/PlayerController.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;

class Ui_EndGameTest : public testing::Test {
protected:
    void SetUp() override {
        world.Build([&](pf::Scene& scene) {
            lm = &scene.CreateObject("LevelManager").AddComponent<LevelManager>();
            lm->income = 5;
            // The runner and its gun only carry data here: their objects stay inactive.
            pf::GameObject& runner = scene.CreateObject("Player");
            runner.SetActive(false);
            lm->playerController = &runner.AddComponent<PlayerController>();
            pf::GameObject& gunObject = scene.CreateObject("Gun0");
            gunObject.SetActive(false);
            gun = &gunObject.AddComponent<Gun>();
            gun->fireRate = 0.3f;
            lm->playerController->gun = gun;

            pf::GameObject& screen = scene.CreateObject("Ui_EndGame");
            end = &screen.AddComponent<Ui_EndGame>();
            end->incomeCurrency = 100;
            end->rateCurrency = 150;
            auto text = [&](const std::string& name, const std::string& initial) {
                auto& t = scene.CreateObject(name, &screen.transform()).AddComponent<pf::UiText>();
                t.text = initial;
                return &t;
            };
            end->incomeCurrencyText = text("IncomeCostText", "100");
            end->rateCurrencyText = text("RateCostText", "150");
            end->levelRewardText = text("LevelRewardText", "$0");
            end->incomeButtonBlockObject = &scene.CreateObject("IncomeCover", &screen.transform());
            end->rateButtonBlockObject = &scene.CreateObject("RateCover", &screen.transform());
        });
        // Slot 4 belongs to GamePhase::End and is filled once Build has run. The log is emptied
        // last, so saves() counts only what a test does.
        world.ui->Uis[4] = end;
        services.events.clear();
    }
    // The log also holds level events such as "started 0", so only entries equal to "save" count.
    int saves() const { return static_cast<int>(std::count(services.events.begin(), services.events.end(), "save")); }
    bool incomeCover() const { return end->incomeButtonBlockObject->activeSelf(); }
    bool rateCover() const { return end->rateButtonBlockObject->activeSelf(); }

    Services services;
    FlowScene world{services};
    LevelManager* lm = nullptr;
    Gun* gun = nullptr;
    Ui_EndGame* end = nullptr;
};

// One press of one button: the gold held before it and whether it should go through. The name
// becomes the test's suffix, so it may hold only letters, digits and underscores.
struct UpgradeCase {
    std::string name;
    bool income;           // which button
    std::int32_t gold;     // against prices 100 (income) and 150 (rate)
    bool bought;
};

class UpgradeTest : public Ui_EndGameTest, public testing::WithParamInterface<UpgradeCase> {};

TEST_P(UpgradeTest, BuysOnlyWhatTheGoldCovers) {
    const UpgradeCase& c = GetParam();
    world.record().gold = c.gold;
    // Covers start off so that a refresh would show: with 99 or 149 gold the rate costs more than
    // is held, and refreshing would switch its cover on.
    end->incomeButtonBlockObject->SetActive(false);
    end->rateButtonBlockObject->SetActive(false);
    const std::string storedBefore = world.stored();
    // Read before the press, because a purchase raises the price.
    const std::int32_t price = c.income ? end->incomeCurrency : end->rateCurrency;

    if (c.income) end->SetIncomeLevel();
    else end->SetFireRate();

    if (!c.bought) {
        EXPECT_EQ(world.record().gold, c.gold);
        EXPECT_EQ(end->incomeCurrency, 100);
        EXPECT_EQ(end->rateCurrency, 150);
        EXPECT_EQ(end->incomeCurrencyText->text, "100");
        EXPECT_EQ(end->rateCurrencyText->text, "150");
        EXPECT_EQ(lm->income, 5);
        EXPECT_FLOAT_EQ(gun->fireRate, 0.3f);
        EXPECT_EQ(saves(), 0);
        EXPECT_EQ(world.stored(), storedBefore);
        EXPECT_FALSE(incomeCover() || rateCover()) << "a refused press does not even refresh the covers";
        return;
    }
    const std::int32_t left = c.gold - price;
    EXPECT_EQ(world.record().gold, left);
    // The closing comma ends the number, so 300 left cannot match a stored 3000.
    EXPECT_NE(world.stored().find("\"gold\":" + std::to_string(left) + ","), std::string::npos);
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(world.ui->plusGold->text, std::to_string(-price));
    if (c.income) {
        EXPECT_EQ(end->incomeCurrency, 200);
        EXPECT_EQ(end->incomeCurrencyText->text, "200");
        EXPECT_EQ(lm->income, 8);
        EXPECT_FLOAT_EQ(gun->fireRate, 0.3f);
        EXPECT_EQ(end->rateCurrencyText->text, "150");
    } else {
        EXPECT_EQ(end->rateCurrency, 250);
        EXPECT_EQ(end->rateCurrencyText->text, "250");
        EXPECT_FLOAT_EQ(gun->fireRate, 0.298f);
        EXPECT_EQ(lm->income, 5);
        EXPECT_EQ(end->incomeCurrencyText->text, "100");
    }
    // Covers go by the raised price, and gold equal to a price leaves its cover off. Paying 100
    // out of 100 leaves 0, so both are on; paying 100 out of 400 leaves 300, enough for 200 and
    // for 150, so both are off.
    EXPECT_EQ(incomeCover(), left < end->incomeCurrency);
    EXPECT_EQ(rateCover(), left < end->rateCurrency);
}

INSTANTIATE_TEST_SUITE_P(Prices, UpgradeTest,
                         testing::Values(UpgradeCase{"IncomeWithExactGold", true, 100, true},
                                         UpgradeCase{"IncomeOneShort", true, 99, false},
                                         UpgradeCase{"RateWithExactGold", false, 150, true},
                                         UpgradeCase{"RateOneShort", false, 149, false},
                                         UpgradeCase{"IncomeLeavingEnoughForRate", true, 400, true},
                                         UpgradeCase{"RateLeavingEnoughForBoth", false, 500, true}),
                         [](const auto& info) { return info.param.name; });

// Each press charges the price of that moment: 150, then 250, leaving 600, which covers the 350 of
// the third press. Repeated subtraction gathers float error, hence EXPECT_NEAR.
TEST_F(Ui_EndGameTest, TwoFireRateUpgradesCostTwoHundredMoreAndStayWithTheGun) {
    world.record().gold = 1000;
    end->SetFireRate();
    end->SetFireRate();
    EXPECT_NEAR(gun->fireRate, 0.296f, 1e-6f);
    EXPECT_EQ(end->rateCurrency, 350);
    EXPECT_EQ(world.record().gold, 1000 - 150 - 250);
    // Another gun in hand takes the next upgrade; the first keeps its own rate.
    pf::GameObject& other = world.scene.CreateObject("Gun1");
    other.SetActive(false);
    Gun& second = other.AddComponent<Gun>();
    second.fireRate = 0.5f;
    // The upgrade goes to the gun the player controller holds when the button is pressed, so
    // changing this pointer is enough to redirect it.
    lm->playerController->gun = &second;
    end->SetFireRate();
    EXPECT_NEAR(second.fireRate, 0.498f, 1e-6f);
    EXPECT_NEAR(gun->fireRate, 0.296f, 1e-6f);
}

TEST_F(Ui_EndGameTest, ShowsTheGoldOfThisRunOnly) {
    world.Tap();
    world.gameManager->ChangeGameState(GamePhase::End);
    EXPECT_EQ(end->levelRewardText->text, "$0");
    world.ui->OnClickNextLevel();
    world.gameManager->goldCollectedThisLevel = 35;
    world.gameManager->ChangeGameState(GamePhase::End);
    EXPECT_EQ(end->levelRewardText->text, "$35");
    world.ui->OnClickRestart();
    // 12 after 35 has to read $12 and not $47: each End replaces the label's amount and adds
    // nothing to it.
    world.gameManager->goldCollectedThisLevel = 12;
    world.gameManager->ChangeGameState(GamePhase::End);
    EXPECT_EQ(end->levelRewardText->text, "$12");
}

TEST_F(Ui_EndGameTest, ShowingRefreshesTheCoversButNotThePrices) {
    // A marker no price could equal: if showing the screen rewrote the text, it would be gone.
    end->incomeCurrencyText->text = "as laid out";
    world.record().gold = 120;  // income 100 affordable, rate 150 not
    world.gameManager->ChangeGameState(GamePhase::End);
    EXPECT_FALSE(incomeCover());
    EXPECT_TRUE(rateCover());
    EXPECT_EQ(end->incomeCurrencyText->text, "as laid out");
    EXPECT_EQ(end->transform().localScale(), pf::Vec3(1.0f));
}

TEST_F(Ui_EndGameTest, HidingFadesAndScalesOncePerStay) {
    pf::UiImage& bg = *world.ui->bg;
    world.Tap();  // the first change of the game hides the end screen once
    EXPECT_EQ(end->transform().localScale(), pf::Vec3(0.0f));
    world.Wait(0.55f);
    EXPECT_FLOAT_EQ(bg.color.a, 0.0f);

    // Later changes outside End find it hidden and do nothing.
    bg.color.a = 0.8f;
    end->transform().SetLocalScale(pf::Vec3(1.0f));
    world.gameManager->ChangeGameState(GamePhase::Inventory);
    world.gameManager->ChangeGameState(GamePhase::Merge);
    world.Wait(0.55f);
    EXPECT_FLOAT_EQ(bg.color.a, 0.8f);
    EXPECT_EQ(end->transform().localScale(), pf::Vec3(1.0f));

    // After a stay in End the next change hides it again, once.
    world.gameManager->ChangeGameState(GamePhase::End);
    EXPECT_EQ(end->transform().localScale(), pf::Vec3(1.0f));
    world.ui->OnClickNextLevel();
    // The scale drops to 0 at once while the background takes its half second, so 0.25 s later the
    // alpha is still between 0 and 0.8.
    EXPECT_EQ(end->transform().localScale(), pf::Vec3(0.0f));
    world.Wait(0.25f);
    EXPECT_GT(bg.color.a, 0.0f) << "fading over half a second";
    EXPECT_LT(bg.color.a, 0.8f);
    world.Wait(0.3f);
    EXPECT_FLOAT_EQ(bg.color.a, 0.0f);
}

}  // namespace
