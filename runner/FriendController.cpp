#include "runner/FriendController.h"

#include "flow/GameManager.h"

void FriendController::Start() {
    // Owned by this component: the event drops the handler once the friend's object is
    // destroyed (friends go away with their level copy).
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
}

void FriendController::OnOnGamePhaseChange(GamePhase phase) {
    if (phase == GamePhase::Game) _anmtr->SetBool("isRun", true);
}
