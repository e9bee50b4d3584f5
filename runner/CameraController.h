#pragma once
// The camera rig. At Merge the camera snaps onto the merge anchor and the rig parks at the
// origin; at Game the camera glides onto the run anchor (a child of the rig) in 0.5 s, and
// during the run the rig follows the character by a per-frame fraction of the distance,
// after every other per-frame update. A shake (a barrel's blast) jolts the rig on top of the
// follow and dies away; the follow itself never sees it.

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/GameObject.h"

class CameraController : public pf::Component {
public:
    pf::Transform* gamePos = nullptr;   // run anchor; moves with the rig
    pf::Transform* mergePos = nullptr;  // merge anchor
    pf::Transform* player = nullptr;    // the running character
    float lerpValue = 0.0f;             // per-frame follow fraction, clamped to 0..1
    pf::Transform* camera = nullptr;

    void OnOnGamePhaseChange(GamePhase phase);
    // Jolts the camera for `seconds`, up to `amplitude` units at first, `frequency` swings a
    // second. A new shake replaces one still running.
    void Shake(float seconds, float amplitude, float frequency);
    pf::Vec3 shakeOffset() const { return shakeOffset_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    pf::Vec3 shakeOffset_{0.0f};
    float shakeAge_ = 0.0f;
    float shakeSeconds_ = 0.0f;
    float shakeAmplitude_ = 0.0f;
    float shakeFrequency_ = 0.0f;
};
