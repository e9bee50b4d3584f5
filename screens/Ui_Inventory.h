#pragma once
// The inventory screen: steps through the owned guns, shows the shown gun's level marks and
// returns to the merge board. While it is up, the table and the opening platform are hidden.

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "screens/UiBase.h"

class Ui_Inventory : public UiBase {
public:
    static Ui_Inventory* I;

    std::vector<pf::GameObject*> sightLevelUIObjects;
    std::vector<pf::GameObject*> magazineLevelUIObjects;
    std::vector<pf::GameObject*> supressorLevelUIObjects;
    std::vector<pf::GameObject*> gripLevelUIObjects;
    pf::UiText* gunLevelText = nullptr;
    pf::GameObject* mergeTable = nullptr;
    pf::GameObject* caseOpenPlatform = nullptr;

    void ShowUi() override;
    void HideUi() override;

    void NextGunButtonClick();
    void PreviousGunButtonClick();
    void EquipGunButtonClick();
    void SetGunLevelInventoryUIObjects(std::int32_t sightCount, std::int32_t magazineCount,
                                       std::int32_t supressorCount, std::int32_t gripCount);

protected:
    void Awake() override;
    void OnDestroy() override;
};
