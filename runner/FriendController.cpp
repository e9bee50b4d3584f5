#include "runner/FriendController.h"

#include "flow/GameManager.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

void FriendController::Start() {
    // Owned by this component: the event drops the handler once the friend's object is
    // destroyed (friends go away with their level copy).
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
    // Friends belong to the level copy, which is built just after the run has begun: one
    // that first wakes during a run has missed that change and starts running now.
    if (GameManager::I->currentGamePhase == GamePhase::Game) OnOnGamePhaseChange(GamePhase::Game);
}

void FriendController::OnOnGamePhaseChange(GamePhase phase) {
    if (phase != GamePhase::Game) return;
    _anmtr->SetBool("isRun", true);
    scene().audio().Play(sound::FriendJoin);
}
