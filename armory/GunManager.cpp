#include "armory/GunManager.h"

#include <algorithm>
#include <string>

#include "armory/GunPart.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "flow/CurrencyManager.h"
#include "flow/GameManager.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "gun/Gun.h"
#include "platform/Tween.h"
#include "runner/PlayerController.h"
#include "screens/TutorialManager.h"
#include "screens/Ui_Merge.h"

GunManager* GunManager::I = nullptr;

namespace {

PlayerProgress& Record() { return SaveLoad::I->playerProgress; }

}  // namespace

void GunManager::Awake() { I = this; }

void GunManager::OnDestroy() {
    if (I == this) I = nullptr;
}

void GunManager::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
    PlayerProgress& record = Record();
    gunIndex = record.activeGunIndex;
    gunPartCount = record.gunPartCount;
    activeGunList = &record.isGunBoughtList;
    buyGunCost = record.buyGunCost;
    if (activeGunList && std::count(activeGunList->begin(), activeGunList->end(), true) <= 1)
        Ui_Merge::I->inventoryButton->SetActive(false);
    // Each gun's stand is its parent as the scene built it. Remembered here because during
    // a run the current gun's parent is the runner's gun holder, which must never be taken
    // for a stand and switched off.
    stands_.clear();
    for (Gun* gun : gunsList) stands_.push_back(gun->transform().parent());
    SetGun();
}

void GunManager::OnOnGamePhaseChange(GamePhase phase) {
    if (phase == GamePhase::Merge) SetGunMergePosition();
    else if (phase == GamePhase::Game) SetGunRunnerPosition();
}

pf::Transform* GunManager::StandOf(int index) const { return stands_[static_cast<std::size_t>(index)]; }

void GunManager::DeactivateStands() {
    for (std::size_t i = 0; i < gunsList.size(); ++i) StandOf(static_cast<int>(i))->gameObject().SetActive(false);
}

void GunManager::ShowCurrentOnStand() {
    mergePos = StandOf(gunIndex);
    playerController->gun = currentGun;
    mergePos->gameObject().SetActive(true);
}

void GunManager::SetGun() {
    DeactivateStands();
    currentGun = gunsList[static_cast<std::size_t>(gunIndex)];
    ShowCurrentOnStand();
}

void GunManager::Browse(int step) {
    DeactivateStands();
    currentGun = gunsList[static_cast<std::size_t>(gunIndex)];
    currentGun->SetLevelTexts();
    ShowCurrentOnStand();
    currentGun->SetLevelTexts();
    Record().activeGunIndex = gunIndex;
    SaveLoad::I->SaveToJson();
    (void)step;
}

void GunManager::SetGunMergePosition() {
    pf::Transform& t = currentGun->transform();
    t.SetParent(mergePos, true);
    pf::tween::MoveLocal(t, pf::Vec3(0.0f), 0.0f);
    pf::tween::RotateLocal(t, pf::Vec3(0.0f), 0.0f);
    pf::tween::Scale(t, pf::Vec3(1.0f), 0.0f);
}

void GunManager::SetGunRunnerPosition() {
    pf::Transform& t = currentGun->transform();
    t.SetParent(runnerPos, true);
    pf::tween::MoveLocal(t, pf::Vec3(0.0f, currentGun->runnerYPos, 0.0f), 0.5f);
    pf::tween::RotateLocal(t, pf::Vec3(0.0f), 0.5f);
    pf::tween::Scale(t, pf::Vec3(1.0f), 0.5f);
}
