#include "runner/Barrier.h"

#include <algorithm>
#include <cmath>

#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "platform/GameObject.h"
#include "runner/PlayerController.h"

void Barrier::LateUpdate() {
    PlayerController* runner = LevelManager::I ? LevelManager::I->playerController : nullptr;
    if (!runner) return;
    pf::Transform& body = runner->transform();
    const pf::Vec3 p = body.position();
    const float advance = p.z - lastZ_;  // the run since the last frame
    lastZ_ = p.z;
    if (GameManager::I->currentGamePhase != GamePhase::Game || !solid || !solid->isActiveAndEnabled()) {
        side_ = 0;
        return;
    }
    if (!runnerCollider_) runnerCollider_ = runner->gameObject().GetComponent<pf::Collider>();
    const float r = runnerCollider_ ? runnerCollider_->radius : 0.0f;

    // The box's footprint on the track, as it lies now.
    const pf::Transform& t = solid->transform();
    float x0 = INFINITY, x1 = -INFINITY, z0 = INFINITY, z1 = -INFINITY;
    for (int corner = 0; corner < 8; ++corner) {
        const pf::Vec3 s((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
        const pf::Vec3 p = t.TransformPoint(solid->center + s * solid->size);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z);
        z1 = std::max(z1, p.z);
    }
    // Where the character's centre may not be, and where it begins to step aside.
    const float left = x0 - r, right = x1 + r, nearFace = z0 - r, farFace = z1 + r;

    if (p.z > farFace || p.z < nearFace - lead) {
        side_ = 0;
        return;
    }
    const bool alongside = p.z >= nearFace;
    if (!alongside) side_ = 0;
    const bool inside = p.x > left && p.x < right;
    if (!inside) {
        if (alongside && side_ == 0) side_ = p.x <= left ? -1 : 1;
        return;
    }
    int side = side_;
    if (side == 0) {
        // The nearer side, unless the track's edge leaves no room there.
        const float limit = PlayerController::kTrackHalfWidth;
        side = p.x - left <= right - p.x ? -1 : 1;
        if (side < 0 && left < -limit && right <= limit) side = 1;
        if (side > 0 && right > limit && left >= -limit) side = -1;
        if (alongside) side_ = side;
    }
    const float target = side < 0 ? left : right;
    float x = target;
    if (!alongside) {
        // Evenly with the run: reach the side just as the box's near face is reached. Standing
        // still or thrown back, the character does not move aside.
        const float before = nearFace - (p.z - advance);
        x = advance > 0.0f && before > 0.0f ? p.x + (target - p.x) * std::min(1.0f, advance / before) : p.x;
    }
    x = std::clamp(x, -PlayerController::kTrackHalfWidth, PlayerController::kTrackHalfWidth);
    body.SetPosition(pf::Vec3(x, p.y, p.z));
}
