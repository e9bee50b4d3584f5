#include "screens/TutorialManager.h"

#include <algorithm>

#include "armory/MergeManager.h"
#include "flow/GameManager.h"
#include "flow/SaveLoad.h"

TutorialManager* TutorialManager::I = nullptr;

namespace {
constexpr int kBuy = 0;
constexpr int kOpenCase = 1;
constexpr int kBattle = 2;
constexpr int kMerge = 3;
constexpr int kEquip = 4;
constexpr int kNoText = -1;
}  // namespace

void TutorialManager::Awake() { I = this; }

void TutorialManager::OnDestroy() {
    if (I == this) I = nullptr;
}

void TutorialManager::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
    LoadTutorials();
    // Once every tutorial is done the manager stays off; its phase handler stays registered
    // and finds nothing to start.
    if (SaveLoad::I->playerProgress.isTutorialDone) gameObject().SetActive(false);
}

void TutorialManager::LateUpdate() {
    // The merge lesson blocks Battle until a merge; with no pair left to merge (the player
    // opened one of the two cases instead) it would block it for good. It steps aside then
    // and comes back once two cases that can merge stand on the board.
    if (shown_ == kMerge && !mergeTutorialDone && MergeManager::I != nullptr) {
        const bool pair = MergeManager::I->PairToMerge().first != nullptr;
        if (!pair && !mergeAside_) {
            tutorialObjects[kMerge]->SetActive(false);
            tutorialTextObjects[kMerge]->SetActive(false);
            battleButtonBlock->SetActive(false);
            battleButtonGrey->SetActive(false);
            mergeAside_ = true;
        } else if (pair && mergeAside_) {
            SetMergeTutorial();
        }
    }
    // The dim panel belongs to a lesson on screen: it is up exactly while a pointer or a
    // text is. The finishing steps of some lessons leave it up on its own.
    const auto on = [](const pf::GameObject* o) { return o->activeSelf(); };
    const bool lesson = std::any_of(tutorialObjects.begin(), tutorialObjects.end(), on) ||
                        std::any_of(tutorialTextObjects.begin(), tutorialTextObjects.end(), on);
    if (tutorialPanel->activeSelf() != lesson) tutorialPanel->SetActive(lesson);
}

void TutorialManager::LoadTutorials() {
    const PlayerProgress& record = SaveLoad::I->playerProgress;
    buyTutorialDone = record.buyTutorialDone;
    openCaseTutorialDone = record.openCaseTutorialDone;
    mergeTutorialDone = record.mergeTutorialDone;
    battleTutorialDone = record.battleTutorialDone;
    equipTutorialDone = record.equipTutorialDone;
}

void TutorialManager::OnOnGamePhaseChange(GamePhase phase) {
    if (phase == GamePhase::Merge) SetBuyTutorial();
}

void TutorialManager::Show(bool done, int pointer, int text, BattleLock lock) {
    if (done || SaveLoad::I->playerProgress.isTutorialDone) return;
    shown_ = pointer;
    mergeAside_ = false;
    for (pf::GameObject* object : tutorialObjects) object->SetActive(false);
    for (pf::GameObject* object : tutorialTextObjects) object->SetActive(false);
    tutorialObjects[pointer]->SetActive(true);
    if (text != kNoText) tutorialTextObjects[text]->SetActive(true);
    tutorialPanel->SetActive(true);
    if (lock != BattleLock::Unchanged) {
        const bool locked = lock == BattleLock::Locked;
        battleButtonBlock->SetActive(locked);
        battleButtonGrey->SetActive(locked);
    }
}

void TutorialManager::SetBuyTutorial() { Show(buyTutorialDone, kBuy, kBuy, BattleLock::Locked); }

void TutorialManager::SetOpenCaseTutorial() { Show(openCaseTutorialDone, kOpenCase, kOpenCase, BattleLock::Locked); }

void TutorialManager::SetEquipTutorial() { Show(equipTutorialDone, kEquip, kNoText, BattleLock::Unchanged); }

void TutorialManager::SetBattleTutorial() { Show(battleTutorialDone, kBattle, kBattle, BattleLock::Unlocked); }

void TutorialManager::SetMergeTutorial() { Show(mergeTutorialDone, kMerge, kMerge, BattleLock::Locked); }
