#include "runner/CameraController.h"

#include <algorithm>

#include "flow/GameManager.h"
#include "platform/Tween.h"

void CameraController::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
}

void CameraController::OnOnGamePhaseChange(GamePhase phase) {
    if (phase == GamePhase::Merge) {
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
    const pf::Vec3 rig = transform().position();
    transform().SetPosition(rig + (player->position() - rig) * t);
}
