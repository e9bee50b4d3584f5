/*
 * Copies the controller's state to the animator; the negative speed of a knock-back still counts
 * as running.
 */
#include "runner/PlayerAnimation.h"

#include "flow/GameManager.h"
#include "runner/PlayerController.h"

void PlayerAnimation::Update() {
    const bool run = GameManager::I->currentGamePhase == GamePhase::Game && player->speed != 0.0f;
    anmtr->SetBool("isRun", run);
    anmtr->SetFloat("speed", player->speed);
    anmtr->SetFloat("lean", player->currentGunAngle);
}
