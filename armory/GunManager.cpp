/*
 * Keeps one gun current and carries that choice between the saved record, the armory stands and
 * the runner. Start copies the index, part counter and price out of the record, and later changes
 * are written to both. Browsing and buying move gunIndex, then switch the stands off and the
 * chosen one on, while a phase change hangs the gun on its stand or on the runner's holder. A part
 * won from a case passes through SetPartList, SetNewGunPart, PartMove and EquipButton, with
 * currentGunPart carrying it along.
 */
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
#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

GunManager* GunManager::I = nullptr;

namespace {

PlayerProgress& Record() { return SaveLoad::I->playerProgress; }

}  // namespace

void GunManager::Awake() { I = this; }

void GunManager::OnDestroy() {
    // Cleared only while it still points here, so a manager that woke later keeps its
    // registration.
    if (I == this) I = nullptr;
}

void GunManager::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
    PlayerProgress& record = Record();
    gunIndex = record.activeGunIndex;
    gunPartCount = record.gunPartCount;
    activeGunList = &record.isGunBoughtList;
    buyGunCost = record.buyGunCost;
    // With one gun or none owned there is nothing to browse to; BuyNewGun brings the button back.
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

// Valid only after Start has filled stands_, and for an index inside gunsList; the index is not
// checked.
pf::Transform* GunManager::StandOf(int index) const { return stands_[static_cast<std::size_t>(index)]; }

void GunManager::DeactivateStands() {
    for (std::size_t i = 0; i < gunsList.size(); ++i) StandOf(static_cast<int>(i))->gameObject().SetActive(false);
}

// Takes the stand from gunIndex but the gun from currentGun, so callers must set both to the same
// gun first.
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

void GunManager::MakeBrowsedGunCurrent() {
    DeactivateStands();
    currentGun = gunsList[static_cast<std::size_t>(gunIndex)];
    currentGun->SetLevelTexts();
    ShowCurrentOnStand();
    currentGun->SetLevelTexts();
    Record().activeGunIndex = gunIndex;
    SaveLoad::I->SaveToJson();
}

// Moves one step at most, with no wrapping or skipping: at gun 1 with gun 2 not bought, gun 1
// stays current. The range test comes first so the list is not read past its end.
void GunManager::SetNextGunOnInventory() {
    activeGunList = &Record().isGunBoughtList;
    const int next = gunIndex + 1;
    if (next > kGunCount - 1 || !(*activeGunList)[static_cast<std::size_t>(next)]) return;
    gunIndex = next;
    MakeBrowsedGunCurrent();
}

void GunManager::SetPreviousGunOnInventory() {
    activeGunList = &Record().isGunBoughtList;
    const int previous = gunIndex - 1;
    if (previous < 0 || !(*activeGunList)[static_cast<std::size_t>(previous)]) return;
    gunIndex = previous;
    MakeBrowsedGunCurrent();
}

void GunManager::BuyNewGun() {
    PlayerProgress& record = Record();
    if (record.gold < buyGunCost) { scene().audio().Play(sound::Locked); return; }
    // Counted from the current gun, owned or not; past the last gun the gold is taken and
    // the last gun stays current.
    gunIndex += 1;
    CurrencyManager::SpendGold(buyGunCost);
    scene().audio().Play(sound::GunBought);
    DeactivateStands();
    // The index is pulled back before it is used on a list, and no ownership flag is set in this
    // case.
    if (gunIndex == kGunCount) {
        gunIndex = kGunCount - 1;
        currentGun = gunsList[static_cast<std::size_t>(gunIndex)];
    } else {
        currentGun = gunsList[static_cast<std::size_t>(gunIndex)];
        record.isGunBoughtList[static_cast<std::size_t>(gunIndex)] = true;
        SaveLoad::I->SaveToJson();
    }
    currentGun->SetLevelTexts();
    Ui_Merge::I->inventoryButton->SetActive(true);
    ShowCurrentOnStand();
    record.activeGunIndex = gunIndex;
    // The price keeps growing with every purchase; it stops at the 32-bit limit.
    buyGunCost = SaturatingMul(buyGunCost, 5);
    // Start reads the price from here, so both copies must agree: 100 becomes 500, then 2500.
    record.buyGunCost = buyGunCost;
    Ui_Merge::I->SetBuyGunButton(buyGunCost);
    // The save in the branch above ran before the active index and the new price were recorded, so
    // this one is needed to keep them.
    SaveLoad::I->SaveToJson();
}

// Reads the index from the record, not from gunIndex, so it does not depend on Start having run.
void GunManager::SetGunsOnStart() {
    gunsList[static_cast<std::size_t>(Record().activeGunIndex)]->gameObject().SetActive(true);
}

void GunManager::SetGunMergePosition() {
    pf::Transform& t = currentGun->transform();
    t.SetParent(mergePos, true);
    // Zero-length tweens snap the gun onto the stand's origin, unturned and at full size.
    pf::tween::MoveLocal(t, pf::Vec3(0.0f), 0.0f);
    pf::tween::RotateLocal(t, pf::Vec3(0.0f), 0.0f);
    pf::tween::Scale(t, pf::Vec3(1.0f), 0.0f);
}

void GunManager::SetGunRunnerPosition() {
    pf::Transform& t = currentGun->transform();
    t.SetParent(runnerPos, true);
    // The targets are local to the runner's holder, so the half-second glide stays right while the
    // runner moves. mergePos is left alone for the way back.
    pf::tween::MoveLocal(t, pf::Vec3(0.0f, currentGun->runnerYPos, 0.0f), 0.5f);
    pf::tween::RotateLocal(t, pf::Vec3(0.0f), 0.5f);
    pf::tween::Scale(t, pf::Vec3(1.0f), 0.5f);
}

// ---- Parts from cases

void GunManager::SetPartList(int level) {
    // In C++ -1 % 4 is -1, so 4 is added before the second modulo: -1 gives 3 (grip) and 5 gives 1
    // (magazine). The level is stored as level + 1, so after a level 2 case the part stands at 3,
    // and for that part CheckItemLevel in MergeManager asks for a level 3 case.
    Gun& gun = *currentGun;
    // The counter picks the kind: sight, magazine, suppressor, grip, in turn.
    switch (((gun.gunPartCount % 4) + 4) % 4) {
        case 0: SetNewGunPart(gun.gunSightParts, level); gun.sightLevel = level + 1; break;
        case 1: SetNewGunPart(gun.gunMagazineParts, level); gun.magzineLevel = level + 1; break;
        case 2: SetNewGunPart(gun.gunSupressorParts, level); gun.supressorLevel = level + 1; break;
        default: SetNewGunPart(gun.gunGripParts, level); gun.gripLevel = level + 1; break;
    }
    Record().gunLevelsList[static_cast<std::size_t>(gun.gunIndex)] =
        pf::Vec4(static_cast<float>(gun.sightLevel), static_cast<float>(gun.magzineLevel),
                 static_cast<float>(gun.supressorLevel), static_cast<float>(gun.gripLevel));
    SaveLoad::I->SaveToJson();
    gun.SetLevelTexts();
}

void GunManager::SetNewGunPart(std::vector<pf::GameObject*>& list, int index) {
    for (pf::GameObject* model : list) model->SetActive(false);
    pf::GameObject& part = *list[static_cast<std::size_t>(index)];
    currentGunPart = part.GetComponent<GunPart>();
    part.transform().SetPosition(caseOpenPosition->position());
    part.SetActive(true);
    // currentGunPart must be set by now, because PartMove takes its part from there.
    StartSequence(PartMove());
    pf::Transform& t = part.transform();
    // The jump takes 0.75 s but PartMove opens the panel after 0.5 s, so EquipButton can come in
    // mid-flight. The turn loops without end and stops only when killed.
    pf::tween::Jump(t, gunPartOpenPosition->position(), 1.0f, 1, 0.75f).OnComplete([&t] {
        // A steady turn on display: 30 degrees more every half second.
        pf::tween::Rotate(t, pf::Vec3(0.0f, 30.0f, 0.0f), 0.5f, pf::RotateMode::FullTurn)
            .SetRelative()
            .SetEase(pf::Ease::Linear)
            .SetLoops(-1, pf::LoopType::Incremental);
    });
}

pf::Sequence GunManager::PartMove() {
    // The part this opening shows; another opening cannot swap it under the announcement.
    GunPart* part = currentGunPart;
    co_await pf::WaitSeconds{0.5f};
    newPartCanvas->SetActive(true);
    Ui_Merge::I->newPartFireRange->text = "+" + std::to_string(part->fireRange) + " FIRE RANGE";
    Ui_Merge::I->newPartFireRate->text = "+" + std::to_string(part->fireRate) + " FIRE RATE";
    // The gains count from the announcement on; EquipButton only moves the part and advances the
    // counter.
    currentGun->SetGunGunValuesAfterGunPart(static_cast<float>(part->fireRate), static_cast<float>(part->fireRange));
    Ui_Merge::I->OpenNewItemPanel();
    scene().audio().Play(sound::PartWon);
}

void GunManager::EquipButton() {
    pf::tween::KillAll(scene(), true);
    GunPart* part = currentGunPart;
    pf::Transform& t = part->transform();
    // Completing the jump (when the player confirms before it lands) starts the endless
    // turn again from its completion; stop that too, or the part would spin on the gun.
    pf::tween::Kill(t);
    // Another case may open within this half second, so the pointer is cleared only if it still
    // names this part.
    pf::tween::MoveLocal(t, part->endPosition, 0.5f).OnComplete([this, part] {
        if (currentGunPart == part) currentGunPart = nullptr;
    });
    pf::tween::RotateLocal(t, pf::Vec3(0.0f), 0.5f);
    gunPartCount = NextPartCount(gunPartCount);
    Record().gunPartCount = gunPartCount;
    // SetPartList picks the next kind from the gun's own counter, so it has to advance along with
    // the manager's.
    currentGun->gunPartCount = gunPartCount;
    Ui_Merge::I->CloseNewItemPanel();
    newPartCanvas->SetActive(false);
    // Deactivating the case makes OpenedCaseWaiting false in MergeManager, which frees the
    // platform for the next one.
    MergeManager::I->currentMergeItem->CloseCase();
    SaveLoad::I->SaveToJson();
    if (TutorialManager::I->gameObject().activeInHierarchy() && !TutorialManager::I->battleTutorialDone)
        TutorialManager::I->SetBattleTutorial();
}
