/*
 * Lets the player browse guns by borrowing the current gun's own object for the showcase instead
 * of making a copy. GunManager holds which gun is current; the arrow buttons change that, then
 * SeatCurrentGun moves the object and Refresh redraws texts and buttons. HideUi puts the gun back
 * under the parent it came from. Update turns the showcase and reseats when the current gun was
 * switched elsewhere.
 */
#include "screens/Ui_Inventory.h"

#include "armory/GunManager.h"
#include "flow/GameManager.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "gun/Gun.h"
#include "gun/GunCanvas.h"
#include "platform/Scene.h"
#include "screens/GunLevelMarks.h"

Ui_Inventory* Ui_Inventory::I = nullptr;

void Ui_Inventory::Awake() { I = this; }

void Ui_Inventory::OnDestroy() {
    if (I == this) I = nullptr;
}

// The scale doubles as the visibility flag, so ShowUi and HideUi must keep setting it to exactly
// one or zero.
bool Ui_Inventory::shown() const { return transform().localScale().x != 0.0f; }

void Ui_Inventory::ShowUi() {
    transform().SetLocalScale(pf::Vec3(1.0f));
    mergeTable->SetActive(false);
    caseOpenPlatform->SetActive(false);
    gunStand->SetActive(false);
    // Recorded before any browsing: BackButtonClick steps back to this index and Refresh compares
    // against it to switch the equip button.
    equippedGunIndex_ = GunManager::I->gunIndex;
    SeatCurrentGun();
    Refresh();
}

void Ui_Inventory::HideUi() {
    transform().SetLocalScale(pf::Vec3(0.0f));
    mergeTable->SetActive(true);
    caseOpenPlatform->SetActive(true);
    gunStand->SetActive(true);
    // Hiding also happens on phase changes where this screen was not up; no gun is held then and
    // the call does nothing.
    ReturnShownGun();
    equippedGunIndex_ = -1;
}

void Ui_Inventory::NextGunButtonClick() {
    GunManager::I->SetNextGunOnInventory();
    SeatCurrentGun();
    Refresh();
}

void Ui_Inventory::PreviousGunButtonClick() {
    GunManager::I->SetPreviousGunOnInventory();
    SeatCurrentGun();
    Refresh();
}

void Ui_Inventory::EquipGunButtonClick() { GameManager::I->ChangeGameState(GamePhase::Merge); }

void Ui_Inventory::BackButtonClick() {
    // Browse back over the same owned guns to the one the player came in with.
    GunManager& guns = *GunManager::I;
    // Each step moves towards the starting index, for example from 2 through 1 to 0. The cap of
    // kGunCount steps ends the loop even if a step leaves the index where it was, and a starting
    // index of -1 skips it.
    for (int step = 0; step < kGunCount && equippedGunIndex_ >= 0 && guns.gunIndex != equippedGunIndex_; ++step) {
        if (guns.gunIndex > equippedGunIndex_) guns.SetPreviousGunOnInventory();
        else guns.SetNextGunOnInventory();
    }
    GameManager::I->ChangeGameState(GamePhase::Merge);
}

void Ui_Inventory::SetGunLevelInventoryUIObjects(std::int32_t sightCount, std::int32_t magazineCount,
                                                 std::int32_t supressorCount, std::int32_t gripCount) {
    GunLevelMarks::Show(sightLevelUIObjects, magazineLevelUIObjects, supressorLevelUIObjects, gripLevelUIObjects,
                        *gunLevelText, sightCount, magazineCount, supressorCount, gripCount);
}

void Ui_Inventory::Update() {
    if (!shown() || !showcase) return;
    // The gun may change under the screen (a purchase cannot, but keep the showcase true).
    if (GunManager::I->currentGun != shownGun_) {
        SeatCurrentGun();
        Refresh();
    }
    // With 8 seconds per turn, a frame of 0.02 s adds 0.9 degrees. A turn time of zero or less
    // stops the rotation and avoids the division.
    const float degrees = showcaseTurnSeconds > 0.0f ? 360.0f * scene().deltaTime() / showcaseTurnSeconds : 0.0f;
    showcase->SetLocalRotation(showcase->localRotation() * pf::QuatFromEuler(pf::Vec3(0.0f, degrees, 0.0f)));
}

void Ui_Inventory::SeatCurrentGun() {
    Gun* gun = GunManager::I->currentGun;
    if (gun == shownGun_) return;
    // There is room to remember just one gun and its parent, so the previous gun has to go back
    // before both are overwritten.
    ReturnShownGun();
    shownGun_ = gun;
    pf::Transform& t = gun->transform();
    // Read before SetParent; afterwards the parent would be the showcase and the way back would be
    // lost.
    shownGunStand_ = t.parent();
    t.SetParent(showcase, false);
    t.SetLocalPosition(pf::Vec3(0.0f));
    t.SetLocalRotation(pf::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(pf::Vec3(showcaseScale));
    // The part labels beside the gun would stand huge this close; the marks card says it.
    if (auto* labels = gun->gameObject().GetComponentInChildren<GunCanvas>()) labels->levelCanvas->SetActive(false);
}

void Ui_Inventory::ReturnShownGun() {
    if (!shownGun_) return;
    pf::Transform& t = shownGun_->transform();
    if (auto* labels = shownGun_->gameObject().GetComponentInChildren<GunCanvas>()) labels->levelCanvas->SetActive(true);
    // Only from the showcase: the gun collection may have placed it already.
    if (t.parent() == showcase) {
        // The local pose is reset along with the parent, or the gun would keep its showcase scale
        // on the stand. This relies on guns resting at their stand's origin, unrotated and at
        // scale one.
        t.SetParent(shownGunStand_, false);
        t.SetLocalPosition(pf::Vec3(0.0f));
        t.SetLocalRotation(pf::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        t.SetLocalScale(pf::Vec3(1.0f));
    }
    // Clearing the pointer makes a second return harmless and lets SeatCurrentGun seat the same
    // gun again the next time the screen opens.
    shownGun_ = nullptr;
    shownGunStand_ = nullptr;
}

void Ui_Inventory::SetButton(pf::UiButton& button, bool on) {
    button.interactable = on;
    // Everything drawn on the button fades; the alphas it was built with come back.
    auto fade = [&](pf::Color& color, const void* key) {
        // The alpha is stored on the first visit only, keyed by the component's address. Switching
        // off twice therefore does not fade twice: 0.8 at a disabledAlpha of 0.35 gives 0.28 both
        // times, not 0.098.
        auto [it, added] = baseAlpha_.try_emplace(key, color.a);
        color.a = on ? it->second : it->second * disabledAlpha;
    };
    for (pf::UiImage* image : button.gameObject().GetComponentsInChildren<pf::UiImage>()) fade(image->color, image);
    for (pf::UiText* text : button.gameObject().GetComponentsInChildren<pf::UiText>()) fade(text->color, text);
}

void Ui_Inventory::Refresh() {
    const GunManager& guns = *GunManager::I;
    const int index = guns.gunIndex;
    const std::vector<bool>& owned = SaveLoad::I->playerProgress.isGunBoughtList;
    // The range check comes first, so asking for the neighbour of the first or last gun gives
    // false instead of reading outside the list.
    auto isOwned = [&owned](int i) { return i >= 0 && i < kGunCount && owned[static_cast<std::size_t>(i)]; };
    gunNameText->text = index >= 0 && static_cast<std::size_t>(index) < gunNames.size()
                            ? gunNames[static_cast<std::size_t>(index)]
                            : std::string();
    gunPlaceText->text = std::to_string(index + 1) + " / " + std::to_string(kGunCount);
    SetButton(*previousGunButton, isOwned(index - 1));
    SetButton(*nextGunButton, isOwned(index + 1));
    const bool change = index != equippedGunIndex_;
    SetButton(*equipGunButton, change);
    equipGunLabel->text = change ? equipText : equippedText;
}
