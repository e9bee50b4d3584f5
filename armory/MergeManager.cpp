/*
 * Runs the merge board: buys cases into free slots, drags them with the pointer and, on release,
 * opens, merges, places or returns the held one. Update drives the dragging through DragAndMove,
 * where a press leads to SelectMergeItem and a release to OpenChest, which falls back to CheckGrid
 * and CheckMerge. These steps share dragObject, tempGrid, tempPos and isSelected, which hold good
 * only during a drag. A slot is taken when it has a child, and a held case has no parent.
 * currentMergeItem names the case that GunManager closes once its part is fitted.
 */
#include "armory/MergeManager.h"

#include <algorithm>

#include "armory/GunManager.h"
#include "armory/MergeItem.h"
#include "flow/CurrencyManager.h"
#include "flow/SaveLoad.h"
#include "gun/Gun.h"
#include "platform/Scene.h"
#include "screens/TutorialManager.h"
#include "screens/Ui_Merge.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"

MergeManager* MergeManager::I = nullptr;

namespace {

PlayerProgress& Progress() { return SaveLoad::I->playerProgress; }

constexpr int kPriceStep = 5;
// The held case floats this far above the table while it is dragged.
constexpr float kDragLift = 0.5f;
// An opened case rests this far above the platform's origin.
constexpr float kOpenLift = 0.1f;

}  // namespace

void MergeManager::Awake() { I = this; }

void MergeManager::OnDestroy() {
    if (I == this) I = nullptr;
}

void MergeManager::Start() {
    LoadMergeItems();
    mergeItemCost = Progress().mergeItemCost;
}

void MergeManager::Update() { DragAndMove(); }

// Searches in gridsList order and gives null when the board is full.
pf::Transform* MergeManager::FirstFreeSlot() const {
    for (pf::Transform* slot : gridsList)
        if (slot->childCount() == 0) return slot;
    return nullptr;
}

// True only when the hit carries a game object, so callers may use hit.gameObject without a test
// of their own.
bool MergeManager::CastFromPointer(pf::LayerMask mask, pf::RaycastHit& hit) const {
    const pf::Ray ray = scene().ScreenPointToRay(input().pointerPosition);
    return scene().Raycast(ray, 0.0f, mask, hit) && hit.gameObject != nullptr;
}

// Null when nothing is held; CheckItemLevel and CheckMerge use the result directly and so belong
// inside a drag.
MergeItem* MergeManager::HeldItem() const {
    return dragObject ? dragObject->gameObject().GetComponent<MergeItem>() : nullptr;
}

// Becomes true once a case has been dropped on the platform and released, and false when CloseCase
// deactivates it. The dragObject test keeps a case still in the hand from blocking its own
// opening.
bool MergeManager::OpenedCaseWaiting() const {
    // Only an opened case is active, in no slot and not held.
    return currentMergeItem != nullptr && currentMergeItem->gameObject().activeSelf() &&
           currentMergeItem->transform().parent() == nullptr && &currentMergeItem->transform() != dragObject;
}

void MergeManager::ReturnHeld() {
    dragObject->SetPosition(tempPos);
    dragObject->SetParent(tempGrid, true);
}

void MergeManager::LoadMergeItems() {
    const PlayerProgress& progress = Progress();
    // Every level first, so each case shows its own model as it is enabled.
    for (std::size_t i = 0; i < mergeItemList.size(); ++i) mergeItemList[i]->mergeIndex = progress.mergeItemLevels[i];
    for (MergeItem* item : mergeItemList) {
        if (!progress.mergeItemActiveList[item->indexOfThis]) continue;
        // Searched anew for each case, since the one before has just filled a slot. Slots are not
        // recorded: on an empty board, cases saved from slots 2 and 7 come back in slots 0 and 1.
        pf::Transform* slot = FirstFreeSlot();
        MergeItem* placed = mergeItemList[item->indexOfThis];
        placed->gameObject().SetActive(true);
        placed->transform().SetParent(slot, true);
        placed->transform().SetLocalPosition(pf::Vec3(0.0f));
        placed->transform().SetLocalEulerAngles(pf::Vec3(0.0f));
    }
}

void MergeManager::BuyMergeItem() {
    PlayerProgress& progress = Progress();
    pf::Transform* slot = FirstFreeSlot();
    auto spare = std::find_if(mergeItemList.begin(), mergeItemList.end(),
                              [](MergeItem* item) { return !item->gameObject().activeSelf(); });
    // Slot, gold and spare case are all checked before anything is spent, so a refusal changes
    // nothing.
    if (slot == nullptr || progress.gold < mergeItemCost || spare == mergeItemList.end()) {
        scene().audio().Play(sound::Locked);
        return;
    }

    SetBuyCost();
    scene().audio().Play(sound::CaseBought);

    MergeItem* item = *spare;
    item->transform().SetParent(slot, true);
    item->transform().SetLocalPosition(pf::Vec3(0.0f));
    // Placed after the case has moved into its slot, because the effect takes the case's world
    // position.
    caseOpenParticle->transform().SetPosition(item->transform().position() + pf::Vec3(0.0f, 0.4f, 0.0f));
    caseOpenParticle->Play();
    item->gameObject().SetActive(true);
    progress.mergeItemActiveList[item->indexOfThis] = true;
    // CheckMerge and MergeItem::UpgradeReset zero the level of a case leaving the board, so a
    // reused spare starts at level 0.
    progress.mergeItemLevels[item->indexOfThis] = item->mergeIndex;
    SaveLoad::I->SaveToJson();

    CheckBuyCost();

    const auto active = std::count_if(mergeItemList.begin(), mergeItemList.end(),
                                      [](MergeItem* c) { return c->gameObject().activeSelf(); });
    // Tested for exactly two, the purchase that first gives the board a possible pair.
    if (active == 2 && TutorialManager::I != nullptr && TutorialManager::I->gameObject().activeInHierarchy())
        TutorialManager::I->SetMergeTutorial();
}

// Spends the old price before raising it: at 20, 20 is taken and the next case costs 25. The sum
// stops at its limit instead of wrapping.
void MergeManager::SetBuyCost() {
    CurrencyManager::SpendGold(mergeItemCost);
    mergeItemCost = SaturatingAdd(mergeItemCost, kPriceStep);
    Ui_Merge::I->SetBuyButton(mergeItemCost);
    Progress().mergeItemCost = mergeItemCost;
    SaveLoad::I->SaveToJson();
}

// Gold equal to the price is enough, matching the test in BuyMergeItem.
void MergeManager::CheckBuyCost() { Ui_Merge::I->buyButtonCloseImage->SetActive(Progress().gold < mergeItemCost); }

void MergeManager::DragAndMove() {
    const pf::InputState& in = input();
    if (in.pointerDown) SelectMergeItem();
    // Press, hold and release are handled in this order, so a quick tap within one frame still
    // runs through. When the ray misses the drag surface, the case stays where it last was.
    if (in.pointerHeld && isSelected) {
        pf::RaycastHit hit;
        if (CastFromPointer(dragMask, hit)) dragObject->SetPosition(hit.point + pf::Vec3(0.0f, kDragLift, 0.0f));
    }
    if (in.pointerUp && isSelected) {
        // The drag state is cleared only afterwards, because OpenChest and the checks it calls
        // still read dragObject.
        OpenChest();
        isSelected = false;
        dragObject = nullptr;
    }
}

void MergeManager::SelectMergeItem() {
    pf::RaycastHit hit;
    if (!CastFromPointer(mergeMask, hit) || !hit.gameObject->CompareTag("MergeObject")) return;
    pf::Transform& picked = hit.gameObject->transform();
    // A case lying open on the platform stands in no slot and stays where it is.
    pf::Transform* slot = picked.parent();
    if (slot == nullptr || std::find(gridsList.begin(), gridsList.end(), slot) == gridsList.end()) return;

    dragObject = &picked;
    // While an opened case waits for its part to be fitted, it stays the one that fitting
    // closes; another case picked up meanwhile must not take its place.
    if (!OpenedCaseWaiting()) currentMergeItem = hit.gameObject->GetComponent<MergeItem>();
    tempGrid = slot;
    // Unhooked from its slot so the slot reads as empty. Otherwise a case dropped back on its own
    // slot would be found there by CheckMerge as its own partner.
    picked.SetParent(nullptr, true);
    isSelected = true;
    tempPos = picked.position();
    LightHapticFeedback->Play();
}

void MergeManager::OpenChest() {
    pf::RaycastHit hit;
    // One case opens at a time: the platform holds the opened case until its part is fitted.
    if (!OpenedCaseWaiting() && CastFromPointer(openMask, hit)) {
        CheckItemLevel();
        if (canOpen) {
            MergeItem* held = HeldItem();
            // The case is left without a parent on purpose: that is how OpenedCaseWaiting
            // recognises it.
            dragObject->SetPosition(hit.gameObject->transform().position() + pf::Vec3(0.0f, kOpenLift, 0.0f));
            StartSequence(held->CaseOpenAnim(held->mergeIndex));
            LightHapticFeedback->Play();
            return;
        }
    }
    // Also reached when the platform is busy or the case is too low to open; a drop that finds no
    // slot then sends it home.
    CheckGrid();
}

// One part is enough: with part levels 3, 3, 2 and 2, a level 2 case opens and a level 1 case does
// not.
void MergeManager::CheckItemLevel() {
    const Gun& gun = *GunManager::I->currentGun;
    const int level = HeldItem()->mergeIndex;
    // Open when the gun can still gain: the level is not below its lowest part level.
    canOpen = level >= gun.sightLevel || level >= gun.magzineLevel || level >= gun.supressorLevel ||
              level >= gun.gripLevel;
}

void MergeManager::CheckGrid() {
    canMerge = true;
    pf::RaycastHit hit;
    if (CastFromPointer(gridMask, hit) && hit.gameObject->CompareTag("Grid")) {
        // Despite its name the slot may be occupied; CheckMerge decides whether the held case can
        // have it.
        freeGrid = &hit.gameObject->transform();
        CheckMerge();
        // After a merge the slot has just been emptied, so the held case moves in as it would into
        // a free one. When refused, CheckMerge has already sent it back.
        if (canMerge) {
            scene().log().Diagnostic("place");
            dragObject->SetPosition(freeGrid->position());
            dragObject->SetParent(freeGrid, true);
        }
        return;
    }
    ReturnHeld();
}

void MergeManager::CheckMerge() {
    scene().log().Diagnostic("merge");
    if (freeGrid->childCount() == 0) return;

    MergeItem* target = freeGrid->GetChild(0).gameObject().GetComponent<MergeItem>();
    MergeItem* held = HeldItem();
    if (target->mergeIndex != held->mergeIndex || held->mergeIndex >= MergeItem::kTopLevel) {
        // Cases are never swapped: the held one goes back where it came from.
        canMerge = false;
        ReturnHeld();
        return;
    }

    canMerge = true;
    PlayerProgress& progress = Progress();
    // The held case survives and the standing one becomes a spare: two level 1 cases leave the
    // held one at level 2. Level and presence are cleared before the deactivation, because
    // MergeItem::OnDisable saves the record.
    target->transform().SetParent(nullptr, true);
    target->mergeIndex = 0;
    progress.mergeItemLevels[target->indexOfThis] = 0;
    progress.mergeItemActiveList[target->indexOfThis] = false;
    target->gameObject().SetActive(false);
    held->Merge();
    SaveLoad::I->SaveToJson();
}

// Finds the first equal pair in slot order, below the top level: levels 0, 2, 1, 2, 1 give the
// cases in slots 1 and 3. A held case counts at its home slot, and an opened one on the platform
// is left out. Two nulls mean no pair.
std::pair<MergeItem*, MergeItem*> MergeManager::PairToMerge() const {
    std::vector<MergeItem*> standing;
    for (pf::Transform* slot : gridsList) {
        if (isSelected && slot == tempGrid && dragObject) standing.push_back(HeldItem());
        for (int i = 0; i < slot->childCount(); ++i)
            if (auto* item = slot->GetChild(i).gameObject().GetComponent<MergeItem>())
                if (item->gameObject().activeSelf()) standing.push_back(item);
    }
    for (std::size_t a = 0; a < standing.size(); ++a)
        for (std::size_t b = a + 1; b < standing.size(); ++b)
            if (standing[a] && standing[b] && standing[a]->mergeIndex == standing[b]->mergeIndex &&
                standing[a]->mergeIndex < MergeItem::kTopLevel)
                return {standing[a], standing[b]};
    return {nullptr, nullptr};
}
