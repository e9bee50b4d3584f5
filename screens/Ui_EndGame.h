#pragma once
// The end-of-level screen: the run's gold and the income and fire-rate upgrades, each
// costing 100 more than the one before. Prices, income and fire rates live in memory only.

#include <cstdint>

#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "screens/UiBase.h"

class Ui_EndGame : public UiBase {
private:
    bool isHidden = false;  // hidden since last shown; guards the fade and scaling

public:
    // Set by the scene (start prices, labels, covers).
    std::int32_t rateCurrency = 0;
    std::int32_t incomeCurrency = 0;
    pf::UiText* rateCurrencyText = nullptr;
    pf::UiText* incomeCurrencyText = nullptr;
    pf::UiText* levelRewardText = nullptr;
    pf::GameObject* rateButtonBlockObject = nullptr;
    pf::GameObject* incomeButtonBlockObject = nullptr;

    void SetIncomeLevel();
    void SetFireRate();
    void SetLevelRewardMoneyText();
    void CheckButtonCurrency();
    void ShowUi() override;
    void HideUi() override;
};
