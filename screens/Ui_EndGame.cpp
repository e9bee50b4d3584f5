/*
 * Sells the income and fire-rate upgrades and shows the gold collected in the level. Both
 * purchases take the same path: compare the stored gold with the price, spend, raise the price,
 * apply the gain, then refresh the label and both covers.
 */
#include "screens/Ui_EndGame.h"

#include <string>

#include "flow/CurrencyManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "gun/Gun.h"
#include "platform/Tween.h"
#include "runner/PlayerController.h"
#include "screens/UiManager.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

namespace {
constexpr std::int32_t kPriceStep = 100;
constexpr std::int32_t kIncomeStep = 3;
constexpr float kFireRateStep = 0.002f;

std::int32_t Gold() { return SaveLoad::I->playerProgress.gold; }
}  // namespace

void Ui_EndGame::SetIncomeLevel() {
    if (Gold() < incomeCurrency) { scene().audio().Play(sound::Locked); return; }
    // Spending comes before the price is raised, so the player pays the amount that was on the
    // button.
    CurrencyManager::SpendGold(incomeCurrency);
    scene().audio().Play(sound::Upgrade);
    incomeCurrency = SaturatingAdd(incomeCurrency, kPriceStep);
    LevelManager::I->income = SaturatingAdd(LevelManager::I->income, kIncomeStep);
    incomeCurrencyText->text = std::to_string(incomeCurrency);
    CheckButtonCurrency();
}

void Ui_EndGame::SetFireRate() {
    if (Gold() < rateCurrency) { scene().audio().Play(sound::Locked); return; }
    CurrencyManager::SpendGold(rateCurrency);
    scene().audio().Play(sound::Upgrade);
    rateCurrency = SaturatingAdd(rateCurrency, kPriceStep);
    // This is the time between volleys, so subtracting makes the gun fire faster: 0.5 becomes
    // 0.498.
    LevelManager::I->playerController->gun->fireRate -= kFireRateStep;
    rateCurrencyText->text = std::to_string(rateCurrency);
    CheckButtonCurrency();
}

void Ui_EndGame::CheckButtonCurrency() {
    // Both covers are updated after either purchase, because the two upgrades draw on the same
    // gold. Gold equal to the price still buys.
    incomeButtonBlockObject->SetActive(Gold() < incomeCurrency);
    rateButtonBlockObject->SetActive(Gold() < rateCurrency);
}

void Ui_EndGame::SetLevelRewardMoneyText() {
    levelRewardText->text = "$" + std::to_string(GameManager::I->goldCollectedThisLevel);
}

void Ui_EndGame::ShowUi() {
    isHidden = false;
    SetLevelRewardMoneyText();
    CheckButtonCurrency();
    pf::tween::Scale(transform(), 1.0f, 0.0f);
}

void Ui_EndGame::HideUi() {
    // UiManager hides this screen on each change to another phase; without the guard every one
    // would restart the background fade.
    if (isHidden) return;
    isHidden = true;
    pf::tween::Fade(*UiManager::I->bg, 0.0f, 0.5f);
    pf::tween::Scale(transform(), 0.0f, 0.0f);
}
