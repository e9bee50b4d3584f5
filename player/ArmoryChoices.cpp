/*
 * Picks the next sensible move in the armory: which case to open, which two to merge, which
 * upgrade to buy. The case choices read the MergeManager and GunManager singletons, which must
 * exist by then, and start from the active cases in grid slots. MergeManager::CanOpen decides
 * whether a case is still of use to the current gun. The upgrade choice works from its arguments
 * alone.
 */
#include "player/ArmoryChoices.h"

#include <algorithm>
#include <limits>

#include "armory/GunManager.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "gun/Gun.h"

namespace armory_choices {

namespace {
bool InSlot(const MergeItem& item) {
    pf::Transform* parent = item.transform().parent();
    return parent && parent->gameObject().CompareTag("Grid");
}
}  // namespace

std::vector<MergeItem*> CasesInSlots() {
    std::vector<MergeItem*> placed;
    for (MergeItem* item : MergeManager::I->mergeItemList)
        if (item->gameObject().activeSelf() && InSlot(*item)) placed.push_back(item);
    return placed;
}

bool CaseLyingOpen() {
    for (MergeItem* item : MergeManager::I->mergeItemList)
        if (item->gameObject().activeSelf() && !InSlot(*item) && MergeManager::I->dragObject != &item->transform())
            return true;
    return false;
}

bool GunFinished(const Gun& gun) { return !MergeManager::CanOpen(gun, MergeItem::kTopLevel); }

// A case counts as level mergeIndex + 1, so index 2 over a part at level 1 gains 2. One that
// cannot be opened gets the lowest int and so ranks last.
int PartLevelGained(const MergeItem& item) {
    const Gun* gun = GunManager::I->currentGun;
    if (!gun || !MergeManager::CanOpen(*gun, item.mergeIndex)) return std::numeric_limits<int>::min();
    return item.mergeIndex + 1 - gun->PartLevel(GunManager::PartKind(gun->gunPartCount));
}

// Ties keep the earlier case. When no placed case can be opened the first is still returned; null
// means the slots hold none.
MergeItem* BestCaseToOpen() {
    MergeItem* best = nullptr;
    for (MergeItem* item : CasesInSlots())
        if (!best || PartLevelGained(*item) > PartLevelGained(*best)) best = item;
    return best;
}

std::pair<MergeItem*, MergeItem*> PairToMerge(bool anyLevel) {
    std::vector<MergeItem*> placed = CasesInSlots();
    // Sorting puts equal cases side by side, so comparing neighbours finds the lowest pair first.
    std::sort(placed.begin(), placed.end(),
              [](const MergeItem* a, const MergeItem* b) { return a->mergeIndex < b->mergeIndex; });
    for (std::size_t i = 0; i + 1 < placed.size(); ++i) {
        MergeItem* a = placed[i];
        MergeItem* b = placed[i + 1];
        if (a->mergeIndex != b->mergeIndex || a->mergeIndex >= MergeItem::kTopLevel) continue;
        // A pair is worth merging while its merged case can still raise some part.
        const Gun* gun = GunManager::I->currentGun;
        if (!anyLevel && gun && GunFinished(*gun)) continue;
        return {a, b};
    }
    return {nullptr, nullptr};
}

Upgrade NextUpgrade(std::int64_t gold, std::int64_t income, std::int64_t rate, std::int64_t keep,
                    std::int64_t gunSaving, bool gunToBuy) {
    if (gold >= income + keep && (income * 2 <= gunSaving || !gunToBuy || gold >= income + gunSaving))
        return Upgrade::Income;
    // The purchase must leave its price once more on top of both reserves: rate 50, keep 20 and
    // gunSaving 150 need 270 gold.
    if (gold >= 2 * rate + keep + gunSaving) return Upgrade::FireRate;
    return Upgrade::None;
}

}  // namespace armory_choices
