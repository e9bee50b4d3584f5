#pragma once
// The merge screen: buy a case, buy a gun, open the inventory, start the battle; the case
// and gun prices with their covers, the current gun's level marks and the new-item panel.

#include <cstdint>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "screens/UiBase.h"

class Ui_Merge : public UiBase {
public:
    static Ui_Merge* I;

    pf::GameObject* buyButtonCloseImage = nullptr;  // covers buy-case while gold < case price
    pf::GameObject* buyGunCloseImage = nullptr;     // covers buy-gun while gold < gun price
    pf::UiText* costText = nullptr;
    pf::UiText* buyGunCostText = nullptr;
    pf::GameObject* newItemPanel = nullptr;
    pf::UiText* newPartFireRate = nullptr;
    pf::UiText* newPartFireRange = nullptr;
    std::vector<pf::GameObject*> closedObjects;  // hidden while the new-item panel is open
    std::vector<pf::GameObject*> sightLevelUIObjects;
    std::vector<pf::GameObject*> magazineLevelUIObjects;
    std::vector<pf::GameObject*> supressorLevelUIObjects;
    std::vector<pf::GameObject*> gripLevelUIObjects;
    pf::UiText* gunLevelText = nullptr;
    pf::GameObject* inventoryButton = nullptr;
    // Under the level card: the stats the next run starts with, the last part's gains
    // included, as volleys per second and the metres a bullet flies.
    pf::UiText* runFireRateText = nullptr;
    pf::UiText* runFireRangeText = nullptr;
    float bulletSpeed = 0.0f;  // metres per second: turns a bullet's lifetime into its range

    void ShowUi() override;
    void HideUi() override;

    // "$" + cost; the cover follows the board's own price, not the argument.
    void SetBuyButton(std::int32_t cost);
    void SetBuyGunButton(std::int32_t cost);
    // Shows the run-start stats of the current gun: `fireRate` seconds between volleys
    // (one volley a frame at most), bullets living `fireRange` seconds.
    void SetRunStats(float fireRate, float fireRange);
    void SetGunLevelUIObjects(std::int32_t sightCount, std::int32_t magazineCount, std::int32_t supressorCount,
                              std::int32_t gripCount);

    void BuyCaseButtonClick();
    void BuyGunButtonClick();
    void InventoryButtonClick();
    void BattleButtonClick();

    void OpenNewItemPanel();
    void CloseNewItemPanel();

protected:
    void Awake() override;
    void OnDestroy() override;
};
