#pragma once
// Procedural skeletal animation: a skeleton of joints posed from an animator's parameters.
//
// A joint is a scene object of the figure (hips, torso, an upper arm...); its meshes hang
// off it and are drawn by the normal mesh path, so the renderer knows nothing of
// animation. Every frame, after the updates, the skeleton asks its animation map which
// state the animator's parameters select, lets that state fill a pose (one rotation and
// one offset per joint, relative to the joint's rest placement), blends from the pose it
// showed when the state changed, and writes the result into the joints' local
// transforms.
//
// The map is neutral: states name an animator bool or trigger and carry a pose function
// that the content supplies. The first state whose condition holds plays:
//   - Trigger: the last trigger's name starts with `parameter`, and either the state holds
//     (`duration` 0) or fewer than `duration` seconds have passed since it was set;
//   - Bool: the bool `parameter` is true;
//   - Always: a fallback (idle).
// A trigger set again restarts a timed state; a holding one plays on. A final state (a fall
// that ends lying down) is never left once entered.
//
// Out of sight (Scene::OutOfSight: past the fog's end, where nothing is drawn, or behind
// the camera) a figure is not posed: its time runs on, and the first frame it is in sight
// again poses it for all the time that passed, picking its state afresh (a trigger's state
// entered meanwhile runs from its trigger), so a far crowd costs nothing per frame but a
// glance every few frames.
//
// The skin: the body's colour is the colour of one renderer (`skin`); every other part
// takes that colour times its own shade each frame, so a colour tween on the skin (a death
// fade) shows on the whole figure.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pf {

class Animator;
class MeshRenderer;
class Transform;

struct JointPose {
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // on top of the rest rotation
    Vec3 offset{0.0f};                      // on top of the rest position (joint's parent space)
};

// One entry per joint of the skeleton, in the skeleton's joint order.
using Pose = std::vector<JointPose>;

// Pose a + (b - a) * t, joint by joint (rotations the shortest way). Sizes must match.
void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out);

struct AnimationState {
    enum class When { Trigger, Bool, Always };
    std::string name;       // shown in the state dump and used by tests
    When when = When::Always;
    std::string parameter;  // the trigger's name (a prefix) or the bool's name
    float duration = 0.0f;  // Trigger: seconds the state plays; 0 holds until another trigger
    bool final = false;     // once entered, never left
    // Fills `pose` (already sized and reset to rest) for `time` seconds into the state.
    std::function<void(float time, const Animator& animator, Pose& pose)> pose;
};

struct AnimationMap {
    std::vector<AnimationState> states;
    float blendSeconds = 0.15f;
};

class Skeleton : public Component {
public:
    std::vector<Transform*> joints;  // rest placement taken from their transforms at the first Apply
    std::shared_ptr<const AnimationMap> map;
    Animator* animator = nullptr;

    struct SkinPart {
        MeshRenderer* renderer = nullptr;
        Vec3 shade{1.0f};  // multiplies the skin's colour
    };
    MeshRenderer* skin = nullptr;
    std::vector<SkinPart> skinParts;

    // The state playing, and the seconds since it began ("" before the first frame).
    const std::string& stateName() const { return stateName_; }
    float stateTime() const { return stateTime_; }
    // The pose written into the joints by the last Apply.
    const Pose& pose() const { return pose_; }
    // Picks the state, advances it by dt, blends and writes the joints.
    void Apply(float dt);

protected:
    void LateUpdate() override;

private:
    int PickState() const;
    void CaptureRest();
    // True when the figure is out of sight this frame (looked at every few frames).
    bool Unseen();

    std::vector<Vec3> restPosition_;
    std::vector<Quat> restRotation_;
    int state_ = -1;
    int triggerCount_ = -1;  // the animator's trigger count the state started on
    std::string stateName_;
    float stateTime_ = 0.0f;
    Pose from_;    // the pose shown when the state changed
    Pose target_;  // the state's own pose this frame
    Pose pose_;
    bool unseen_ = false;
    bool waking_ = false;      // posing the first frame back in sight
    float unseenTime_ = 0.0f;  // seconds not posed
    int sightCheckIn_ = 0;     // frames until the next look
    std::uint64_t sightEpoch_ = 0;  // the scene's sight epoch at the last look
};

}  // namespace pf
