#include "armory/MergeItem.h"

#include "armory/GunManager.h"
#include "flow/GameManager.h"
#include "flow/SaveLoad.h"
#include "platform/Tween.h"
#include "screens/TutorialManager.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

namespace {

// The lid swings open about its hinge by this turn, and closes by the same turn again.
const pf::Vec3 kLidTurn{-120.0f, 0.0f, 0.0f};

PlayerProgress& Progress() { return SaveLoad::I->playerProgress; }

bool TutorialRunning() {
    return TutorialManager::I != nullptr && TutorialManager::I->gameObject().activeInHierarchy();
}

// The rotation `turn` further on from the present one, about the lid's own axes. Computed
// here rather than added to Euler angles, which stop meaning the same turn once a lid has
// swung past the vertical.
pf::Vec3 TurnedFrom(const pf::Transform& lid, const pf::Vec3& turn) {
    return pf::EulerFromQuat(lid.localRotation() * pf::QuatFromEuler(turn));
}

}  // namespace

void MergeItem::Awake() {
    // A case is first activated when it first comes onto the board, still as built.
    for (pf::GameObject* model : caseList) closedLids_.push_back(model->transform().GetChild(1).localRotation());
}

void MergeItem::OnEnable() {
    for (std::size_t i = 0; i < caseList.size() && i < closedLids_.size(); ++i) {
        pf::Transform& lid = caseList[i]->transform().GetChild(1);
        pf::tween::Kill(lid);
        lid.SetLocalRotation(closedLids_[i]);
    }
    for (pf::GameObject* model : caseList) model->SetActive(false);
    pf::GameObject* shown = caseList[mergeIndex];
    shown->SetActive(true);
    shown->transform().SetLocalScale(pf::Vec3(1.0f));
    SetBoxLevelText();
}

void MergeItem::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
}

void MergeItem::OnDisable() {
    // Removal of the whole scene disables everything on the way out; there is nothing to
    // reset then, and the children may already be gone.
    if (gameObject().destroyed()) return;
    ResetItem();
    if (SaveLoad::I) SaveLoad::I->SaveToJson();
}

void MergeItem::OnOnGamePhaseChange(GamePhase phase) {
    if (phase == GamePhase::Merge) transform().SetLocalPosition(pf::Vec3(0.0f));
}

void MergeItem::Merge() {
    PlayerProgress& progress = Progress();
    for (pf::GameObject* model : caseList) model->SetActive(false);
    mergeIndex += 1;
    progress.mergeItemLevels[indexOfThis] = mergeIndex;

    pf::GameObject* model = caseList[mergeIndex];
    model->SetActive(true);
    // A model shrunk by an earlier reset starts from zero, so the new one pops up.
    pf::tween::Scale(model->transform(), pf::Vec3(1.0f), 0.25f).SetEase(pf::Ease::OutBounce);

    pf::ParticleEffect* effect = mergeItemParticles[mergeIndex];
    effect->transform().SetPosition(model->transform().position() + pf::Vec3(0.0f, 0.4f, 0.0f));
    effect->Play();

    SaveLoad::I->SaveToJson();
    SetBoxLevelText();
    MergeFeedback->Play();
    scene().audio().Play(sound::Merge);

    TutorialManager* tutorial = TutorialManager::I;
    if (TutorialRunning() && !tutorial->mergeTutorialDone) {
        // The merge is the last lesson: it ends the whole tutorial.
        tutorial->mergeTutorialDone = true;
        tutorial->tutorialObjects[3]->SetActive(false);
        tutorial->tutorialTextObjects[3]->SetActive(false);
        tutorial->battleButtonBlock->SetActive(false);
        tutorial->battleButtonGrey->SetActive(false);
        progress.isTutorialDone = true;
        progress.mergeTutorialDone = true;
        SaveLoad::I->SaveToJson();
    }
}

pf::Sequence MergeItem::CaseOpenAnim(int caseLevel) {
    TutorialManager* tutorial = TutorialManager::I;
    if (TutorialRunning() && !tutorial->openCaseTutorialDone) {
        tutorial->openCaseTutorialDone = true;
        Progress().openCaseTutorialDone = true;
        tutorial->tutorialObjects[1]->SetActive(false);
        SaveLoad::I->SaveToJson();
    }

    for (pf::GameObject* model : caseList) {
        if (!model->activeSelf()) continue;
        pf::tween::ShakeScale(model->transform(), 0.2f, 1.0f, 1, 10.0f, true);
        pf::Transform& lid = model->transform().GetChild(1);
        pf::tween::RotateLocal(lid, TurnedFrom(lid, kLidTurn), 0.25f)
            .SetEase(pf::Ease::OutBounce)
            .SetDelay(0.2f);
        break;
    }
    openingParticle->Play();
    scene().audio().Play(sound::CaseOpen);

    co_await pf::WaitSeconds{0.5f};

    GunManager::I->SetPartList(caseLevel);
    if (TutorialRunning()) TutorialManager::I->SetEquipTutorial();
    UpgradeReset();
}

void MergeItem::UpgradeReset() {
    PlayerProgress& progress = Progress();
    transform().SetParent(nullptr, true);
    progress.mergeItemActiveList[indexOfThis] = false;
    mergeIndex = 0;
    progress.mergeItemLevels[indexOfThis] = 0;
    SaveLoad::I->SaveToJson();
}

void MergeItem::CloseCase() {
    for (pf::GameObject* model : caseList) {
        if (!model->activeSelf()) continue;
        // On in the opening's sense, not back: the lid is not swung shut again.
        pf::Transform& lid = model->transform().GetChild(1);
        pf::tween::RotateLocal(lid, TurnedFrom(lid, kLidTurn), 0.0f);
        break;
    }
    gameObject().SetActive(false);
}

void MergeItem::SetBoxLevelText() {
    for (pf::GameObject* label : boxLevelTextList) label->SetActive(false);
    boxLevelTextList[mergeIndex]->SetActive(true);
}

void MergeItem::ResetItem() {
    for (pf::GameObject* model : caseList) model->transform().SetLocalScale(pf::Vec3(0.0f));
    for (pf::GameObject* model : caseList) model->SetActive(false);
    isStart = false;
}
