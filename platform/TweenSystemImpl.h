#pragma once
// Engine-internal: the running tweens behind TweenSystem. Only the engine layer's own
// sources include this header.
//
// Tweens are kept by id in creation order. An ended tween (completed, killed, dropped)
// stays in the table, marked done, until the next Advance sweeps it; until then a late
// OnComplete on a tween that already reached its end (a zero-duration one) still runs, and
// a late SetRelative / SetDelay on a zero-duration tween still takes effect.
//
// Advance walks `running` (in id order), not the table: an endless tween whose target is
// out of sight (Scene::OutOfSight) waits in `dormant`, looked at every few frames, and
// when it is back in sight it is advanced by all the time that passed, so nobody sees the
// difference. Tweens are also filed by target, so killing the tweens of one target does
// not walk them all.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/TweenSystem.h"

namespace pf {

struct TweenData {
    enum class Kind { Move, MoveLocal, MoveAxis, Jump, Rotate, RotateLocal, Scale, Shake, Color, Fade };
    enum class State { Waiting, Running, Done };

    Kind kind = Kind::Move;
    State state = State::Waiting;

    // The target: the object it is bound to and the thing it writes.
    std::weak_ptr<GameObject> owner;
    Transform* transform = nullptr;
    MeshRenderer* renderer = nullptr;
    UiImage* image = nullptr;
    int axis = 0;  // MoveAxis

    Vec4 target{0.0f};  // as given (relative to the start when `relative`)
    Vec4 from{0.0f};    // captured when the tween starts
    Vec4 to{0.0f};

    float duration = 0.0f;
    float delayLeft = 0.0f;
    float elapsed = 0.0f;  // within the current play
    Ease ease = Ease::Default;
    int loops = 1;  // -1: endless
    int loopIndex = 0;
    LoopType loopType = LoopType::Restart;
    bool relative = false;

    RotateMode mode = RotateMode::Shortest;
    float power = 0.0f;  // Jump
    int jumps = 1;
    float strength = 0.0f;  // Shake
    int vibrato = 10;
    float randomness = 0.0f;
    bool fadeOut = true;
    Vec3 shakeWeights{1.0f};

    std::function<void()> onComplete;
    bool reachedEnd = false;  // completed (not killed or dropped)
    bool instant = false;     // completed inside the call that created it
    bool completionRan = false;

    std::uint64_t id = 0;
    bool dormant = false;       // waiting out of sight
    double dormantSince = 0.0;  // the system's clock when it began to wait
    int sightCheckIn = 0;       // frames until its target is looked at

    // What it writes, for filing it by target.
    const void* Target() const {
        if (transform) return transform;
        if (renderer) return renderer;
        return image;
    }
};

struct TweenSystem::Impl {
    std::map<std::uint64_t, std::unique_ptr<TweenData>> tweens;
    std::vector<TweenData*> running;  // every tween of the table not dormant, by id
    std::vector<TweenData*> dormant;
    std::unordered_multimap<const void*, std::uint64_t> byTarget;
    std::uint64_t nextId = 0;
    int advanceDepth = 0;
    double clock = 0.0;  // seconds advanced so far
    std::size_t dormantCursor = 0;
    bool lookAgain = false;  // look at every waiting tween in the next Advance
    SightTest outOfSight;

    Tween Add(TweenSystem& system, std::unique_ptr<TweenData> data);
    TweenData* Find(std::uint64_t id);
    static bool Alive(const TweenData& d);

    void Begin(TweenData& d);
    void Apply(TweenData& d, float eased);
    void ApplyEnd(TweenData& d);
    void ApplyStart(TweenData& d);
    void Complete(TweenData& d);  // lands on the end value, then runs the completion
    // Ends the tween; with `complete` a finite one first jumps to its end.
    void Stop(TweenData& d, bool complete);
    void Advance(float dt);
    void WakeDormant();
    void Forget(TweenData& d);  // out of the table and the files
    void Sweep();
    int KillMatching(const std::function<bool(const TweenData&)>& match, bool complete);
    int KillTarget(const void* target, bool complete);
    int KillIds(std::vector<std::uint64_t>& ids, bool complete);
};

}  // namespace pf
