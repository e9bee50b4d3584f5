/*
 * Hands the merge screen's button presses to the managers that carry them out, and turns prices
 * and gun stats into text. Buying a case, starting a battle and closing the new-item panel can
 * each also finish a tutorial step: the flag is set in both TutorialManager and the stored
 * progress, the hints are hidden and the progress is saved.
 */
#include "screens/Ui_Merge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "armory/GunManager.h"
#include "armory/MergeManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "screens/GunLevelMarks.h"
#include "screens/TutorialManager.h"

Ui_Merge* Ui_Merge::I = nullptr;

void Ui_Merge::Awake() { I = this; }

void Ui_Merge::OnDestroy() {
    if (I == this) I = nullptr;
}

void Ui_Merge::ShowUi() {
    // Runs before mergeItemCost is read, so any change it makes to the price already shows in the
    // label and the cover.
    MergeManager::I->CheckBuyCost();
    SetBuyButton(MergeManager::I->mergeItemCost);
    SetBuyGunButton(GunManager::I->buyGunCost);
    transform().SetLocalScale(pf::Vec3(1.0f));
}

void Ui_Merge::HideUi() { transform().SetLocalScale(pf::Vec3(0.0f)); }

void Ui_Merge::SetBuyButton(std::int32_t cost) {
    // Gold equal to the price leaves the button open: at a price of 50, the cover is off with 50
    // gold and on with 49.
    buyButtonCloseImage->SetActive(SaveLoad::I->playerProgress.gold < MergeManager::I->mergeItemCost);
    costText->text = "$" + std::to_string(cost);
}

void Ui_Merge::SetBuyGunButton(std::int32_t cost) {
    buyGunCloseImage->SetActive(SaveLoad::I->playerProgress.gold < GunManager::I->buyGunCost);
    buyGunCostText->text = "$" + std::to_string(cost);
}

void Ui_Merge::SetRunStats(float fireRate, float fireRange) {
    // The gun fires at most one volley a frame, so a shorter interval shows as that.
    constexpr float kShortestInterval = 1.0f / 60.0f;
    // An interval of 0.25 s shows as 4.0/s. The lower bound also keeps zero or negative intervals
    // out of the division; they show as 60.0/s.
    const float perSecond = 1.0f / std::max(fireRate, kShortestInterval);
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f/s", static_cast<double>(perSecond));
    runFireRateText->text = rate;
    // Lifetime times speed, with a negative lifetime counted as zero: 1.53 s at 20 metres per
    // second is 30.6, shown as 31 m.
    const float metres = std::max(0.0f, fireRange) * bulletSpeed;
    runFireRangeText->text = std::to_string(static_cast<long>(std::lround(metres))) + " m";
}

void Ui_Merge::SetGunLevelUIObjects(std::int32_t sightCount, std::int32_t magazineCount, std::int32_t supressorCount,
                                    std::int32_t gripCount) {
    GunLevelMarks::Show(sightLevelUIObjects, magazineLevelUIObjects, supressorLevelUIObjects, gripLevelUIObjects,
                        *gunLevelText, sightCount, magazineCount, supressorCount, gripCount);
}

void Ui_Merge::BuyCaseButtonClick() {
    MergeManager::I->BuyMergeItem();
    // The first press finishes the buy tutorial even when the purchase was refused, and
    // whether or not the tutorial manager is still running.
    TutorialManager& tutorial = *TutorialManager::I;
    if (!tutorial.buyTutorialDone) {
        tutorial.buyTutorialDone = true;
        SaveLoad::I->playerProgress.buyTutorialDone = true;
        tutorial.tutorialObjects[0]->SetActive(false);
        tutorial.tutorialTextObjects[0]->SetActive(false);
        tutorial.tutorialPanel->SetActive(false);
        tutorial.SetOpenCaseTutorial();
        // Saved after SetOpenCaseTutorial, so anything that call records in the progress goes into
        // the same write.
        SaveLoad::I->SaveToJson();
    }
}

void Ui_Merge::BuyGunButtonClick() { GunManager::I->BuyNewGun(); }

void Ui_Merge::InventoryButtonClick() { GameManager::I->ChangeGameState(GamePhase::Inventory); }

void Ui_Merge::BattleButtonClick() {
    TutorialManager& tutorial = *TutorialManager::I;
    // Unlike the buy step, this one is finished only while the tutorial object is active.
    // Otherwise its flags stay as they are and the level starts all the same.
    if (tutorial.gameObject().activeInHierarchy() && !tutorial.battleTutorialDone) {
        tutorial.battleTutorialDone = true;
        tutorial.tutorialPanel->SetActive(false);
        tutorial.tutorialObjects[2]->SetActive(false);
        tutorial.tutorialTextObjects[2]->SetActive(false);
        SaveLoad::I->playerProgress.battleTutorialDone = true;
        SaveLoad::I->SaveToJson();
    }
    LevelManager::I->StartRunnerLevel();
}

void Ui_Merge::OpenNewItemPanel() {
    newItemPanel->SetActive(true);
    for (pf::GameObject* object : closedObjects) object->SetActive(false);
}

void Ui_Merge::CloseNewItemPanel() {
    newItemPanel->SetActive(false);
    // Everything in the list is switched on, whatever its state was before the panel opened, so it
    // should hold only objects that belong on the open board.
    for (pf::GameObject* object : closedObjects) object->SetActive(true);
    TutorialManager& tutorial = *TutorialManager::I;
    // The equip step ends when the panel is closed, not when it opens, and the flag keeps later
    // closings from saving again.
    if (!tutorial.equipTutorialDone) {
        tutorial.tutorialObjects[4]->SetActive(false);
        tutorial.equipTutorialDone = true;
        tutorial.tutorialPanel->SetActive(false);
        SaveLoad::I->playerProgress.equipTutorialDone = true;
        SaveLoad::I->SaveToJson();
    }
}
