/*
 * Runs the character through a level: steering, forward motion, gun roll and the outcome of each
 * contact. Update turns finger motion into a new x and a roll target, then sets the forward
 * velocity and eases the gun towards that roll. Trigger contacts are sorted by tag and change the
 * gun, the gold, the speed or the game phase. Two sequences undo timed effects: the gate lock and
 * the knock-back. The flag isFinish, set at the finish and cleared when a run starts, decides
 * whether a platform throws the character back or ends the run.
 */
#include "runner/PlayerController.h"

#include <algorithm>

#include "flow/CurrencyManager.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/PlayerProgress.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "platform/Input.h"
#include "platform/Tween.h"
#include "runner/Gate.h"
#include "runner/Money.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

namespace {
// A drag of 0.001 of the screen width in one frame asks for -10 degrees; 0.002 already reaches the
// 20 degree limit.
constexpr float kRollPerScreenWidth = -10000.0f;  // roll target per screen width of drag
constexpr float kMaxRoll = 20.0f;           // degrees
// From 0 towards 20 degrees, the first frame adds 0.4 and the second 0.392.
constexpr float kRollSmoothing = 0.02f;     // fraction of the remaining roll per frame
constexpr float kGateLockSeconds = 1.5f;
constexpr float kKnockBackFactor = -2.0f;
constexpr float kKnockBackSeconds = 0.25f;

bool InGame() { return GameManager::I->currentGamePhase == GamePhase::Game; }
}  // namespace

void PlayerController::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
}

void PlayerController::OnOnGamePhaseChange(GamePhase phase) {
    if (phase == GamePhase::Game) {
        // Copied once as the run begins; CollectMoney pays this amount per pickup.
        income = LevelManager::I->income;
        gun->isTriple = false;
        isFinish = false;
    } else if (phase == GamePhase::Merge) {
        transform().SetPosition(pf::Vec3(0.0f));
        // Outside the Game phase nothing here sets the velocity again, so the body would keep its
        // running speed.
        rb->SetVelocity(pf::Vec3(0.0f));
    }
}

void PlayerController::Update() {
    if (!InGame()) return;
    TouchInput();
    PlayerMovement();
    GunMovementRotate();
}

void PlayerController::FixedUpdate() {
    if (InGame()) PlayerMovement();
}

// Relative steering: each frame moves x by that frame's finger motion as a fraction of the
// screen width, times sensitivity.
void PlayerController::TouchInput() {
    const pf::InputState& in = input();
    const float width = static_cast<float>(in.screenWidth);
    if (in.pointerDown) {
        isTouch = true;
        // Starting from the touch point makes the first delta zero, so a finger put down elsewhere
        // does not make the character jump.
        firstMousePos = pf::Vec3(in.pointerPosition, 0.0f);
    }
    if (in.pointerHeld) {
        lastMousePos = pf::Vec3(in.pointerPosition.x, in.pointerPosition.y, 0.0f);
        // 54 pixels on a 1080 pixel wide screen give 0.05; with sensitivity 10 that moves x by
        // 0.5.
        deltaMousePos = (lastMousePos - firstMousePos) / width;
        const pf::Vec3 pos = transform().position();
        xDeltaPos = std::clamp(pos.x + deltaMousePos.x * sensitivity, -kTrackHalfWidth, kTrackHalfWidth);
        transform().SetPosition(pf::Vec3(xDeltaPos, pos.y, pos.z));
        targetGunAngle = deltaMousePos.x * kRollPerScreenWidth;
        // The next frame measures from here, so each stretch of motion counts once and a resting
        // finger gives a roll target of zero.
        firstMousePos = lastMousePos;
    }
    if (in.pointerUp) {
        isTouch = false;
        targetGunAngle = 0.0f;
    }
}

// Sideways velocity stays zero because steering writes x directly. Being set again in each frame
// and physics step, the velocity picks up a knock-back's change of speed without further calls.
void PlayerController::PlayerMovement() { rb->SetVelocity(pf::Vec3(0.0f, 0.0f, speed)); }

void PlayerController::GunMovementRotate() {
    targetGunAngle = std::clamp(targetGunAngle, -kMaxRoll, kMaxRoll);
    currentGunAngle += (targetGunAngle - currentGunAngle) * kRollSmoothing;
    gunHolderParent->SetEulerAngles(pf::Vec3(0.0f, 0.0f, currentGunAngle));
}

void PlayerController::OnTriggerEnter(pf::Collider& other) {
    pf::GameObject& touched = other.gameObject();
    if (touched.CompareTag("Gate")) {
        // While the lock holds, a second gate is neither applied nor switched off, so of two gates
        // side by side only the first touched counts.
        if (!isGate) {
            isGate = true;
            InteractWithGate(*touched.GetComponent<Gate>());
            StartSequence(ResetGateInteraction());
            // Comes after the gate's values are read; switching it off also sets off the flash in
            // Gate::OnDisable.
            touched.SetActive(false);
        }
    }
    if (touched.CompareTag("Obstacle")) {
        ObstacleInteractAnim();
        MediumHapticFeedback->Play();
    }
    if (touched.CompareTag("Platform")) {
        StartSequence(InteractWithObstacle());
        LightHapticFeedback->Play();
    }
    // A pickup overlaps with each of its colliders; once collected they are all off, and a
    // contact already gathered through one of them must not count it again.
    if (touched.CompareTag("Money") && other.enabled()) {
        touched.GetComponent<Money>()->CollectEffect();
        dollarCollectParticle->transform().SetPosition(touched.transform().position());
        dollarCollectParticle->Play();
        CollectMoney();
    }
    if (touched.CompareTag("Bonus")) {
        gun->isTriple = true;
        touched.SetActive(false);
    }
    if (touched.CompareTag("Finish")) {
        // The flag is still false at the first contact, so the sound plays once per run.
        if (!isFinish) scene().audio().Play(sound::Finish);
        isFinish = true;
    }
    if (touched.CompareTag("End")) GameManager::I->ChangeGameState(GamePhase::End);
}

void PlayerController::InteractWithGate(const Gate& gate) {
    const float v = gate.gateValue;
    switch (gate.gateType) {
        // The sign is reversed for this one: a +10 gate lowers currentFireRate by 0.1 and a -10
        // gate raises it by 0.1. The same +10 adds 0.2 to the range, or 10 to the power.
        case 0: gun->currentFireRate += v / -100.0f; break;
        case 1: gun->currentFireRange += v / 50.0f; break;
        case 2: gun->currentFirePower += v; break;
        default: break;
    }
    GateInteractAnim(v);
}

void PlayerController::GateInteractAnim(float value) {
    (value > 0.0f ? greenGateParticle : redGateParticle)->Play();
    scene().audio().Play(value > 0.0f ? sound::GateGood : sound::GateBad);
    // The completion callback runs after this method has returned, so it captures a copy of the
    // pointer instead of a reference to the local.
    pf::Transform* holder = gunHolder;
    // The turn stops at -359 degrees, and the zero-length tween on completion closes the last
    // degree.
    pf::tween::Rotate(*holder, pf::Vec3(0.0f, 0.0f, -359.0f), 0.4f, pf::RotateMode::FullTurn)
        .OnComplete([holder] { pf::tween::RotateLocal(*holder, pf::Vec3(0.0f), 0.0f); });
}

void PlayerController::ObstacleInteractAnim() {
    BulletPool::I->SpawnMoney(transform());
    scene().audio().Play(sound::Bump);
    pf::Transform* holder = gunHolder;
    pf::tween::Rotate(*holder, pf::Vec3(0.0f, 60.0f, 0.0f), 0.15f)
        .OnComplete([holder] { pf::tween::RotateLocal(*holder, pf::Vec3(0.0f), 0.15f); });
}

pf::Sequence PlayerController::InteractWithObstacle() {
    // After the finish a platform ends the run, with no bump, money or knock-back.
    if (isFinish) {
        GameManager::I->ChangeGameState(GamePhase::End);
        co_await pf::WaitPhysicsStep{};
        co_return;
    }
    ObstacleInteractAnim();
    speed *= kKnockBackFactor;
    co_await pf::WaitSeconds{kKnockBackSeconds};
    // Multiplies by the inverse factor instead of restoring a saved speed: 5 becomes -10 for a
    // quarter of a second, then 5 again.
    speed *= 1.0f / kKnockBackFactor;
}

pf::Sequence PlayerController::ResetGateInteraction() {
    co_await pf::WaitSeconds{kGateLockSeconds};
    isGate = false;
}

void PlayerController::CollectMoney() {
    scene().audio().Play(sound::Coin);
    CurrencyManager::GainGold(income);
    GameManager::I->goldCollectedThisLevel = SaturatingAdd(GameManager::I->goldCollectedThisLevel, income);
}
