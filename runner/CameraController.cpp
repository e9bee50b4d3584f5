/*
 * Places the camera rig. The phase handler hands the camera to the merge or run anchor, and
 * LateUpdate moves the rig towards the character and lays the shake on top. Shake only stores its
 * settings, which LateUpdate plays out over the next frames.
 */
#include "runner/CameraController.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

void CameraController::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
}

void CameraController::OnOnGamePhaseChange(GamePhase phase) {
    if (phase == GamePhase::Merge) {
        // The rig is put at the origin here, so an offset left over would be subtracted from a
        // position that no longer contains it.
        shakeOffset_ = pf::Vec3(0.0f);
        shakeSeconds_ = 0.0f;
        transform().SetPosition(pf::Vec3(0.0f));
        camera->SetParent(mergePos, true);
        camera->SetLocalPosition(pf::Vec3(0.0f));
        camera->SetLocalEulerAngles(pf::Vec3(0.0f));
    } else if (phase == GamePhase::Game) {
        camera->SetParent(gamePos, true);
        pf::tween::MoveLocal(*camera, pf::Vec3(0.0f), 0.5f);
        pf::tween::RotateLocal(*camera, pf::Vec3(0.0f), 0.5f, pf::RotateMode::Shortest);
    }
}

// After every per-frame update, so the rig sees the character where this frame's steering
// put it. Per frame on purpose: no time scaling.
void CameraController::LateUpdate() {
    if (GameManager::I->currentGamePhase != GamePhase::Game) return;
    const float t = std::clamp(lerpValue, 0.0f, 1.0f);
    // Last frame's jolt comes off first, so the follow starts from the unshaken position and jolts
    // do not add up.
    const pf::Vec3 rig = transform().position() - shakeOffset_;
    shakeOffset_ = pf::Vec3(0.0f);
    // Zero seconds never gets past this test, which also keeps the division below from dividing by
    // zero.
    if (shakeAge_ < shakeSeconds_) {
        shakeAge_ += scene().deltaTime();
        const float left = std::max(0.0f, 1.0f - shakeAge_ / shakeSeconds_);
        const float phase = 2.0f * 3.14159265f * shakeFrequency_ * shakeAge_;
        // The swing fades linearly: amplitude 0.4 halfway through a shake reaches at most 0.2
        // sideways and 0.14 upwards.
        shakeOffset_ = pf::Vec3(std::sin(phase), std::sin(phase * 1.37f + 1.7f) * 0.7f, 0.0f) * (shakeAmplitude_ * left);
    }
    transform().SetPosition(rig + (player->position() - rig) * t + shakeOffset_);
}

void CameraController::Shake(float seconds, float amplitude, float frequency) {
    shakeAge_ = 0.0f;
    shakeSeconds_ = seconds;
    shakeAmplitude_ = amplitude;
    shakeFrequency_ = frequency;
}
