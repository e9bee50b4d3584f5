/*
 * Limits physics to a window around this object's position while the phase is Game, renewing it
 * every physics step because the character moves, and lifts the limit otherwise.
 */
#include "runner/RunnerReach.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "gun/Gun.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "runner/PlayerController.h"

namespace {
// The character runs along +z (PlayerController::PlayerMovement).
const pf::Vec3 kTrackDirection{0.0f, 0.0f, 1.0f};
}  // namespace

// Negative range or speed counts as zero, so bullets never shorten the reach. With ahead 30, range
// 0.5 and speed 20 it is 40.
float RunnerReach::Ahead() const {
    const Gun* gun = player ? player->gun : nullptr;
    // A bullet lives currentFireRange seconds.
    const float flight = gun ? std::max(0.0f, gun->currentFireRange) * std::max(0.0f, bulletSpeed) : 0.0f;
    return ahead + flight;
}

void RunnerReach::FixedUpdate() {
    pf::PhysicsWorld& physics = scene().physics();
    if (GameManager::I && GameManager::I->currentGamePhase == GamePhase::Game)
        physics.SetReach(transform().position(), kTrackDirection, behind, Ahead());
    else if (physics.hasReach())
        physics.ClearReach();
}

void RunnerReach::OnDisable() { scene().physics().ClearReach(); }
