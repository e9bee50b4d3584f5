#pragma once
// The guns: which exist and are owned, which is current, buying and browsing, moving the
// current gun between its armory stand and the runner's gun holder, and the flow of a part
// won from a case up to its fitting onto the current gun.

#include <cstdint>
#include <vector>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Sequence.h"

class Gun;
class GunPart;
class PlayerController;

class GunManager : public pf::Component {
public:
    static GunManager* I;

    PlayerController* playerController = nullptr;
    std::vector<Gun*> gunsList;                  // by gun number
    std::vector<bool>* activeGunList = nullptr;  // the record's isGunBoughtList itself
    int gunIndex = 0;
    Gun* currentGun = nullptr;
    int gunPartCount = 0;
    pf::Transform* mergePos = nullptr;  // the current gun's stand
    pf::Transform* runnerPos = nullptr;
    pf::Transform* gunPartOpenPosition = nullptr;
    pf::Transform* caseOpenPosition = nullptr;
    pf::GameObject* newPartCanvas = nullptr;
    GunPart* currentGunPart = nullptr;
    std::int32_t buyGunCost = 0;

    void OnOnGamePhaseChange(GamePhase phase);
    void SetGun();
    void SetGunMergePosition();
    void SetGunRunnerPosition();
    void SetNextGunOnInventory();
    void SetPreviousGunOnInventory();
    void BuyNewGun();
    void SetGunsOnStart();

    // Parts from cases. The kind of part an opening yields follows the part counter:
    // 0 sight, 1 magazine, 2 suppressor, 3 grip, in turn (a negative counter, as a
    // damaged record may hold, counts on the same way).
    static int PartKind(int partCount);
    void SetPartList(int level);
    void SetNewGunPart(std::vector<pf::GameObject*>& list, int index);
    pf::Sequence PartMove();
    void EquipButton();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    pf::Transform* StandOf(int index) const;
    void DeactivateStands();
    // mergePos, the character's gun and the stand follow currentGun.
    void ShowCurrentOnStand();
    void MakeBrowsedGunCurrent();

    std::vector<pf::Transform*> stands_;  // by gun number
};
