/*
 * Runs a looping sequence of two sideways tweens, which the character's touch ends.
 */
#include "runner/MovingGate.h"

#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

void MovingGate::OnEnable() { movement_ = StartSequence(GateMovement()); }

pf::Sequence MovingGate::GateMovement() {
    while (canMove) {
        co_await pf::WaitTween{pf::tween::MoveX(transform(), minValue, time)};
        co_await pf::WaitTween{pf::tween::MoveX(transform(), maxValue, time)};
        co_await pf::WaitPhysicsStep{};
    }
}

void MovingGate::OnTriggerEnter(pf::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    scene().log().Diagnostic("player");
    // Nothing here sets this back to true, so enabling the gate again starts a sequence that ends
    // at once without moving it.
    canMove = false;
    // Stop where it stands: the leg under way is dropped, not finished.
    StopSequence(movement_);
    // The sequence only waits on the tween, so the tween has to be ended separately.
    pf::tween::Kill(transform());
}
