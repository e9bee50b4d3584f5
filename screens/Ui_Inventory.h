#pragma once
// The inventory screen: steps through the owned guns, shows the shown gun's level marks and
// returns to the merge board. While it is up, the table, the opening platform and the gun's
// post are hidden and the gun turns slowly on a showcase in front of the camera, large and
// centred, under its name and its place in the collection ("2 / 3").
//
// Browsing makes the shown gun current at once (the gun collection saves it). EQUIP keeps
// it and returns to the board; it is off while the shown gun is the one the player came in
// with, since there is nothing to change. BACK returns to the board with that gun current
// again. The arrows are off where browsing would do nothing: no owned gun before the first
// or after the last.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Ui.h"
#include "screens/UiBase.h"

class Gun;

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

    // The showcase, set by the scene.
    pf::GameObject* gunStand = nullptr;      // the armory's gun post, hidden with the table
    pf::Transform* showcase = nullptr;       // where the shown gun turns, in front of the camera
    float showcaseScale = 1.0f;
    float showcaseTurnSeconds = 8.0f;        // seconds per turn
    pf::UiText* gunNameText = nullptr;
    pf::UiText* gunPlaceText = nullptr;      // "n / 3"
    std::vector<std::string> gunNames;       // by gun number
    pf::UiButton* previousGunButton = nullptr;
    pf::UiButton* nextGunButton = nullptr;
    pf::UiButton* equipGunButton = nullptr;
    pf::UiText* equipGunLabel = nullptr;
    std::string equipText;                   // on the live EQUIP button
    std::string equippedText;                // on the EQUIP button while it is off
    float disabledAlpha = 0.35f;             // a button that is off is drawn this much as opaque

    void ShowUi() override;
    void HideUi() override;

    void NextGunButtonClick();
    void PreviousGunButtonClick();
    void EquipGunButtonClick();
    void BackButtonClick();
    void SetGunLevelInventoryUIObjects(std::int32_t sightCount, std::int32_t magazineCount,
                                       std::int32_t supressorCount, std::int32_t gripCount);

    // The gun current when the screen came up (-1 while it is hidden).
    int equippedGunIndex() const { return equippedGunIndex_; }
    // The gun turning on the showcase, or null.
    Gun* shownGun() const { return shownGun_; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    bool shown() const;
    void Refresh();
    void SeatCurrentGun();
    void ReturnShownGun();
    void SetButton(pf::UiButton& button, bool on);

    int equippedGunIndex_ = -1;
    Gun* shownGun_ = nullptr;
    pf::Transform* shownGunStand_ = nullptr;  // where the shown gun goes back to
    std::map<const void*, float> baseAlpha_;   // of each image and text on a button, as built
};
