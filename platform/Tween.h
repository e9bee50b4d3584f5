#pragma once
// Tweens: values that move from their current state to a target over time.
//
//   pf::tween::MoveX(transform(), 3.0f, 0.5f).SetEase(pf::Ease::InOutSine).OnComplete([this] { ... });
//
// A tween captures its start value when it starts (after its delay), advances once per
// frame in the tween stage of the frame, and on its last step lands exactly on its end
// value, then runs its completion action. A tween of zero duration (and no delay) completes
// inside the call that created it; settings chained onto it afterwards still count (an
// OnComplete runs at once, SetRelative moves it to the relative end, SetDelay puts the value
// back and waits). Every tween is bound to the object it moves: once that
// object is destroyed the tween is dropped without completing. Tween handles are ids; a
// handle to a finished tween is harmless.

#include <cstdint>
#include <functional>

#include "platform/Math.h"

namespace pf {

class Transform;
class MeshRenderer;
class UiImage;
class TweenSystem;
class Scene;

enum class Ease { Default, Linear, InOutSine, InBounce, OutBounce, OutQuad, InOutQuad };

// Eased progress for t in [0, 1]; every easing maps 0 to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Incremental };

// Shortest: spherical interpolation the shortest way. FullTurn: the Euler angles are
// interpolated component by component, so (0,0,0) -> (0,0,-359) turns almost a full circle.
enum class RotateMode { Shortest, FullTurn };

class Tween {
public:
    Tween() = default;
    Tween(TweenSystem* system, std::uint64_t id) : system_(system), id_(id) {}

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // loops: number of plays, -1 for endless. Incremental loops add the change again on each
    // play (an endless relative turn keeps turning).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The end value is taken relative to the start value (start + end).
    Tween& SetRelative(bool relative = true);
    Tween& OnComplete(std::function<void()> action);

    // True while the tween is waiting or running (not completed, killed or dropped).
    bool active() const;
    // Stops the tween; with complete = true it first jumps to its end value and runs its
    // completion action (endless tweens are just stopped).
    void Kill(bool complete = false);

    std::uint64_t id() const { return id_; }

private:
    TweenSystem* system_ = nullptr;
    std::uint64_t id_ = 0;
};

namespace tween {

// Position.
Tween Move(Transform& t, const Vec3& worldTarget, float duration);
Tween MoveLocal(Transform& t, const Vec3& localTarget, float duration);
Tween MoveX(Transform& t, float worldX, float duration);
Tween MoveY(Transform& t, float worldY, float duration);
Tween MoveZ(Transform& t, float worldZ, float duration);
// A jump: the horizontal path goes straight to the target while the height rises by
// `power` and falls back `jumps` times.
Tween Jump(Transform& t, const Vec3& worldTarget, float power, int jumps, float duration);

// Rotation, targets as Euler angles in degrees.
Tween Rotate(Transform& t, const Vec3& worldEuler, float duration, RotateMode mode = RotateMode::Shortest);
Tween RotateLocal(Transform& t, const Vec3& localEuler, float duration, RotateMode mode = RotateMode::Shortest);

// Scale (local).
Tween Scale(Transform& t, const Vec3& target, float duration);
Tween Scale(Transform& t, float uniformTarget, float duration);
// Shakes the local scale around its start value; ends exactly on the start value.
Tween ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut);

// Colours. ColorTo animates the renderer's own material (copied for it on first use).
Tween ColorTo(MeshRenderer& r, const pf::Color& target, float duration);
Tween Fade(UiImage& image, float alpha, float duration);

// Kills every tween whose target is this transform / renderer / image (they stay where
// they are; no completion runs). Returns the number killed.
int Kill(Transform& t, bool complete = false);
int Kill(MeshRenderer& r, bool complete = false);
int Kill(UiImage& image, bool complete = false);

// Stops every tween of the scene; with complete = true finite tweens first
// jump to their end values and run their completions (endless ones are just stopped).
void KillAll(Scene& scene, bool complete);

}  // namespace tween

}  // namespace pf
