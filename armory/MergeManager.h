#pragma once
// The merge board: nine slots on the armory table holding the cases bought with gold. The
// pointer picks a case up, slides it over the table and lets it go: over a free slot it is
// placed there, over a case of its own level the two merge, over the opening platform it
// opens (when the current gun can still gain from it), anywhere else it goes back. The
// board also sells cases at a price rising by 5 per purchase and rebuilds itself from the
// saved progress at start (saved cases fill the first free slots in case order).

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Feedback.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Physics.h"
#include "platform/Render.h"

class MergeItem;

class MergeManager : public pf::Component {
public:
    static MergeManager* I;

    bool isSelected = false;  // a case is held by the pointer
    bool canMerge = false;    // last slot test: put the held case into the slot under the pointer
    bool canOpen = false;     // last opening test
    pf::LayerMask dragMask = 0;   // table surface the held case slides over
    pf::LayerMask mergeMask = 0;  // cases (pick-up ray)
    pf::LayerMask gridMask = 0;   // slots (drop ray)
    pf::LayerMask openMask = 0;   // opening platform
    // The case picked up last; stays set after it is let go (the opened case is closed
    // through it when its part is fitted).
    MergeItem* currentMergeItem = nullptr;
    std::vector<MergeItem*> mergeItemList;   // the nine cases, by indexOfThis
    std::vector<pf::Transform*> gridsList;   // the nine slots, in free-slot search order
    pf::Vec3 tempPos{0.0f};                  // world position of the held case at pick-up
    pf::Transform* dragObject = nullptr;     // the held case, null while nothing is held
    pf::Transform* freeGrid = nullptr;       // the slot under the pointer at the last drop
    pf::Transform* tempGrid = nullptr;       // the slot the held case came from
    pf::Transform* mergeItemHolder = nullptr;
    int mergeLevel = 0;
    std::int32_t mergeItemCost = 0;
    pf::ParticleEffect* caseOpenParticle = nullptr;  // played where a bought case lands
    pf::HapticFeedback* LightHapticFeedback = nullptr;

    void LoadMergeItems();
    // Buys one case onto the first free slot; silently refused without a free slot, a
    // spare case or enough gold.
    void BuyMergeItem();
    void SetBuyCost();
    // The buy-case cover of the merge screen is shown exactly when gold < price.
    void CheckBuyCost();
    void OpenChest();
    void CheckItemLevel();
    void DragAndMove();
    void SelectMergeItem();
    void CheckGrid();
    void CheckMerge();

    // Two cases on the board that a drag of one onto the other would merge (same level,
    // below the top), the first in slot order first; the case in hand counts as standing
    // in the slot it came from. Both null when there is no such pair: the merge lesson
    // has nothing to teach then.
    std::pair<MergeItem*, MergeItem*> PairToMerge() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    pf::Transform* FirstFreeSlot() const;
    // A ray from the main camera through the pointer against `mask`.
    bool CastFromPointer(pf::LayerMask mask, pf::RaycastHit& hit) const;
    MergeItem* HeldItem() const;
    // The case last opened still lies on the platform, waiting for its part to be fitted.
    bool OpenedCaseWaiting() const;
    // The held case back to its former position and slot.
    void ReturnHeld();
};
