#include "screens/Ui_Inventory.h"

#include "armory/GunManager.h"
#include "flow/GameManager.h"
#include "screens/GunLevelMarks.h"

Ui_Inventory* Ui_Inventory::I = nullptr;

void Ui_Inventory::Awake() { I = this; }

void Ui_Inventory::OnDestroy() {
    if (I == this) I = nullptr;
}

void Ui_Inventory::ShowUi() {
    transform().SetLocalScale(pf::Vec3(1.0f));
    mergeTable->SetActive(false);
    caseOpenPlatform->SetActive(false);
}

void Ui_Inventory::HideUi() {
    transform().SetLocalScale(pf::Vec3(0.0f));
    mergeTable->SetActive(true);
    caseOpenPlatform->SetActive(true);
}

void Ui_Inventory::NextGunButtonClick() { GunManager::I->SetNextGunOnInventory(); }

void Ui_Inventory::PreviousGunButtonClick() { GunManager::I->SetPreviousGunOnInventory(); }

void Ui_Inventory::EquipGunButtonClick() { GameManager::I->ChangeGameState(GamePhase::Merge); }

void Ui_Inventory::SetGunLevelInventoryUIObjects(std::int32_t sightCount, std::int32_t magazineCount,
                                                 std::int32_t supressorCount, std::int32_t gripCount) {
    GunLevelMarks::Show(sightLevelUIObjects, magazineLevelUIObjects, supressorLevelUIObjects, gripLevelUIObjects,
                        *gunLevelText, sightCount, magazineCount, supressorCount, gripCount);
}
