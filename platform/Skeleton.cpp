/*
 * Poses a figure's joints from its animator and tints its parts to match the skin. LateUpdate
 * first asks Unseen; while the figure is out of sight it only adds up time, and the first frame
 * back passes the whole sum to Apply. Apply picks a state, fills target_, blends from from_ into
 * pose_ and writes the joints relative to the rest placement that CaptureRest stored.
 */
#include "platform/Skeleton.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace pf {

void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out) {
    const std::size_t n = std::min(a.size(), b.size());
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i].rotation = glm::slerp(a[i].rotation, b[i].rotation, t);
        out[i].offset = a[i].offset + (b[i].offset - a[i].offset) * t;
    }
}

void Skeleton::CaptureRest() {
    restPosition_.clear();
    restRotation_.clear();
    for (Transform* j : joints) {
        // The joints must stand at rest now, because whatever they show becomes the base that
        // poses are added to. Apply calls this again only when the number of joints changes.
        restPosition_.push_back(j->localPosition());
        restRotation_.push_back(j->localRotation());
    }
    pose_.assign(joints.size(), JointPose{});
    from_ = target_ = pose_;
}

// A figure is looked at every few frames, so it is posed again before it can show.
bool Skeleton::Unseen() {
    if (sightEpoch_ != scene().sightEpoch()) {  // the view jumped: look now
        sightEpoch_ = scene().sightEpoch();
        sightCheckIn_ = 0;
    }
    // Counts down between looks: with a check interval of 4, three frames reuse the last answer
    // and the fourth looks again. Starting at 0 makes the very first call look.
    if (--sightCheckIn_ > 0) return unseen_;
    sightCheckIn_ = Scene::kSightCheckFrames;
    unseen_ = scene().OutOfSight(transform().position(), Scene::kSightMargin);
    return unseen_;
}

void Skeleton::LateUpdate() {
    const float dt = scene().deltaTime();
    if (Unseen()) {
        unseenTime_ += dt;
        return;
    }
    const float passed = unseenTime_ + dt;
    waking_ = unseenTime_ > 0.0f;
    unseenTime_ = 0.0f;
    Apply(passed);
    waking_ = false;
}

int Skeleton::PickState() const {
    if (!map) return -1;
    for (std::size_t i = 0; i < map->states.size(); ++i) {
        const AnimationState& s = map->states[i];
        switch (s.when) {
            case AnimationState::When::Always: return static_cast<int>(i);
            case AnimationState::When::Bool:
                if (animator && animator->GetBool(s.parameter)) return static_cast<int>(i);
                break;
            case AnimationState::When::Trigger:
                // Matches by prefix, so the parameter Die also accepts a trigger named DieBack.
                // Once a timed state runs out, the search goes on to later states, so the order in
                // the map is the priority.
                if (animator && animator->triggerCount() > 0 && animator->lastTrigger().rfind(s.parameter, 0) == 0 &&
                    (s.duration <= 0.0f || animator->timeSinceTrigger() < s.duration))
                    return static_cast<int>(i);
                break;
        }
    }
    return -1;
}

void Skeleton::Apply(float dt) {
    if (!map || !animator) return;
    if (restPosition_.size() != joints.size()) CaptureRest();
    const bool stay = state_ >= 0 && map->states[static_cast<std::size_t>(state_)].final;
    const int picked = stay ? state_ : PickState();
    const AnimationState* next = picked >= 0 ? &map->states[static_cast<std::size_t>(picked)] : nullptr;
    const bool retriggered = !stay && next && next->when == AnimationState::When::Trigger && next->duration > 0.0f &&
                             animator->triggerCount() != triggerCount_;
    if (picked != state_ || retriggered) {
        // Blending starts from the pose last shown, even one halfway through another blend, so a
        // change of state does not make the figure jump.
        from_ = pose_;
        state_ = picked;
        // On waking, a trigger's state starts at its real age, capped by the time passed: set 2
        // seconds ago with 3 passed gives 2, set 5 seconds ago gives 3.
        stateTime_ = 0.0f;
        // Entered while the figure was out of sight: a trigger's state has been playing
        // since its trigger (the blend from the old pose is long over by then).
        if (waking_ && next && next->when == AnimationState::When::Trigger)
            stateTime_ = std::min(animator->timeSinceTrigger(), dt);
        triggerCount_ = animator->triggerCount();
        stateName_ = next ? next->name : std::string();
    } else {
        stateTime_ += dt;
    }

    target_.assign(joints.size(), JointPose{});
    if (state_ >= 0) {
        const AnimationState& s = map->states[static_cast<std::size_t>(state_)];
        if (s.pose) s.pose(stateTime_, *animator, target_);
        // The pose function may have resized the vector, and the joint loop below indexes it by
        // joint.
        target_.resize(joints.size());
    }
    // With 0.15 seconds of blending, 0.05 seconds into the state gives a third of the way. A blend
    // time of 0 switches at once and avoids the division.
    const float blend = map->blendSeconds > 0.0f ? std::clamp(stateTime_ / map->blendSeconds, 0.0f, 1.0f) : 1.0f;
    if (blend >= 1.0f) pose_ = target_;
    else BlendPoses(from_, target_, blend, pose_);

    for (std::size_t i = 0; i < joints.size() && i < restPosition_.size(); ++i) {
        joints[i]->SetLocalPosition(restPosition_[i] + pose_[i].offset);
        // The pose rotation stands on the right, so it turns the joint within its own rest
        // orientation.
        joints[i]->SetLocalRotation(restRotation_[i] * pose_[i].rotation);
    }

    if (skin && skin->sharedMaterial) {
        const Color c = skin->sharedMaterial->color;
        for (const SkinPart& part : skinParts) {
            const Color shaded(Vec3(c) * part.shade, c.a);
            if (part.renderer->sharedMaterial && part.renderer->sharedMaterial->color == shaded) continue;
            part.renderer->material().color = shaded;
        }
    }
}

}  // namespace pf
