/*
 * Shapes the progress of tweens, carries out the settings chained onto a handle, and builds the
 * record behind each new tween. A factory fills a TweenData completely and hands it to the scene's
 * TweenSystem, because a zero-duration tween begins and ends inside that call. The handle it gets
 * back holds just the system and an id, so each setting looks the record up again and does nothing
 * once it is gone. Finished records stay findable until the system's next sweep, which lets
 * SetDelay, SetRelative and OnComplete still act on a tween that ended at once.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/TweenSystemImpl.h"
#include "platform/Ui.h"

namespace pf {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        // OutBounce turned around in time and value: t = 0.5 gives 1 - 0.7656 = 0.2344.
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        // Two parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::Default:
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    }
    return t;
}

// ================================================================ the handle

namespace {

// Null for a default handle or a swept id. Use the pointer at once and don't keep it: a sweep
// frees the record.
TweenData* Data(TweenSystem* system, std::uint64_t id) {
    return system ? system->impl().Find(id) : nullptr;
}

}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (TweenData* d = Data(system_, id_)) d->ease = ease;
    return *this;
}

// Counts while the tween waits, or reopens one that ended at once. A running tween ignores it, and
// so does one whose completion has run, since that cannot be taken back.
Tween& Tween::SetDelay(float seconds) {
    TweenData* d = Data(system_, id_);
    if (!d) return *this;
    if (d->state == TweenData::State::Waiting) {
        d->delayLeft = seconds;
    } else if (d->instant && d->reachedEnd && !d->completionRan && seconds > 0.0f &&
               TweenSystem::Impl::Alive(*d)) {
        // A zero-duration tween that ended at once: put the value back and wait after all.
        system_->impl().ApplyStart(*d);
        // The record is still in the running list, so the state alone brings it back: Advance
        // counts the delay down and calls Begin again, which reads a fresh start value.
        d->state = TweenData::State::Waiting;
        d->instant = false;
        d->reachedEnd = false;
        d->delayLeft = seconds;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenData* d = Data(system_, id_)) {
        // Zero becomes one play and anything below -1 becomes -1, so later code can take every
        // negative count as endless.
        d->loops = loops == 0 ? 1 : std::max(-1, loops);
        d->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    TweenData* d = Data(system_, id_);
    if (!d || d->relative == relative) return *this;
    d->relative = relative;
    // A waiting tween gets its end value in Begin, and a shake ends on its start value whatever
    // this flag says.
    if (d->state == TweenData::State::Waiting || d->kind == TweenData::Kind::Shake) return *this;
    // Worked out from the untouched target, not from the old end, so switching back and forth does
    // not add up: start 2 and target 3 give 5 when relative and 3 again when not.
    d->to = relative ? d->from + d->target : d->target;
    if (d->state == TweenData::State::Done && d->instant && d->reachedEnd && TweenSystem::Impl::Alive(*d))
        system_->impl().ApplyEnd(*d);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> action) {
    TweenData* d = Data(system_, id_);
    if (!d) return *this;
    if (d->state == TweenData::State::Done) {
        // Already at its end (a zero-duration tween): the action runs now. A killed or
        // dropped tween never completes.
        if (d->reachedEnd && action) {
            // Set before the action runs, so a SetDelay from inside it or chained after it cannot
            // restart the tween.
            d->completionRan = true;
            action();
        }
        return *this;
    }
    // One action per tween: a second call replaces the first.
    d->onComplete = std::move(action);
    return *this;
}

bool Tween::active() const {
    const TweenData* d = Data(system_, id_);
    return d && d->state != TweenData::State::Done && TweenSystem::Impl::Alive(*d);
}

void Tween::Kill(bool complete) {
    if (TweenData* d = Data(system_, id_)) system_->impl().Stop(*d, complete);
}

// ================================================================ factories

namespace tween {

namespace {

// The weak owner tells the system whether the raw transform pointer may still be used. The start
// value is not read here but in Begin.
std::unique_ptr<TweenData> ForTransform(Transform& t, TweenData::Kind kind, const Vec4& target, float duration) {
    auto d = std::make_unique<TweenData>();
    d->kind = kind;
    d->owner = t.gameObject().weak();
    d->transform = &t;
    d->target = target;
    d->duration = duration;
    return d;
}

Tween Add(Transform& t, std::unique_ptr<TweenData> d) {
    TweenSystem& system = t.gameObject().scene().tweens();
    return system.impl().Add(system, std::move(d));
}

// The value sits in x whatever the axis: MoveY to 4 stores (4, 0, 0, 0) with axis 1. The axis must
// be set before Add, which may already write the position.
Tween MoveAxis(Transform& t, int axis, float value, float duration) {
    auto d = ForTransform(t, TweenData::Kind::MoveAxis, Vec4(value, 0.0f, 0.0f, 0.0f), duration);
    d->axis = axis;
    return Add(t, std::move(d));
}

Tween RotateKind(Transform& t, TweenData::Kind kind, const Vec3& euler, float duration, RotateMode mode) {
    auto d = ForTransform(t, kind, Vec4(euler, 0.0f), duration);
    d->mode = mode;
    return Add(t, std::move(d));
}

// Small deterministic spread of the shake over the axes (no draw from the game's random
// source, so adding a shake does not change the game's random numbers).
Vec3 ShakeWeights(std::uint64_t seed, float randomness) {
    // Randomness 90 gives k = 0.25 and weights from 0.75 to 1; from 180 upwards k stays at 0.5, so
    // no axis falls below half strength.
    const float k = std::clamp(randomness / 180.0f, 0.0f, 1.0f) * 0.5f;
    Vec3 w;
    for (int i = 0; i < 3; ++i) {
        // A linear congruential step; the unsigned product wraps by design. The next line takes
        // the top 24 bits, as the low bits of such a generator repeat quickly.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const float u = static_cast<float>((seed >> 40) & 0xffffff) / static_cast<float>(0xffffff);
        w[i] = 1.0f - k * u;
    }
    return w;
}

}  // namespace

Tween Move(Transform& t, const Vec3& worldTarget, float duration) {
    return Add(t, ForTransform(t, TweenData::Kind::Move, Vec4(worldTarget, 0.0f), duration));
}

Tween MoveLocal(Transform& t, const Vec3& localTarget, float duration) {
    return Add(t, ForTransform(t, TweenData::Kind::MoveLocal, Vec4(localTarget, 0.0f), duration));
}

Tween MoveX(Transform& t, float worldX, float duration) { return MoveAxis(t, 0, worldX, duration); }
Tween MoveY(Transform& t, float worldY, float duration) { return MoveAxis(t, 1, worldY, duration); }
Tween MoveZ(Transform& t, float worldZ, float duration) { return MoveAxis(t, 2, worldZ, duration); }

Tween Jump(Transform& t, const Vec3& worldTarget, float power, int jumps, float duration) {
    auto d = ForTransform(t, TweenData::Kind::Jump, Vec4(worldTarget, 0.0f), duration);
    d->power = power;
    d->jumps = std::max(1, jumps);
    return Add(t, std::move(d));
}

Tween Rotate(Transform& t, const Vec3& worldEuler, float duration, RotateMode mode) {
    return RotateKind(t, TweenData::Kind::Rotate, worldEuler, duration, mode);
}

Tween RotateLocal(Transform& t, const Vec3& localEuler, float duration, RotateMode mode) {
    return RotateKind(t, TweenData::Kind::RotateLocal, localEuler, duration, mode);
}

Tween Scale(Transform& t, const Vec3& target, float duration) {
    return Add(t, ForTransform(t, TweenData::Kind::Scale, Vec4(target, 0.0f), duration));
}

Tween Scale(Transform& t, float uniformTarget, float duration) { return Scale(t, Vec3(uniformTarget), duration); }

Tween ShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    auto d = ForTransform(t, TweenData::Kind::Shake, Vec4(0.0f), duration);
    d->strength = strength;
    d->vibrato = std::max(1, vibrato);
    d->randomness = randomness;
    d->fadeOut = fadeOut;
    TweenSystem& system = t.gameObject().scene().tweens();
    // Add numbers the tween with ++nextId, so this seed is the id it is about to get, and two
    // shakes in a row get different weights.
    d->shakeWeights = ShakeWeights(system.impl().nextId + 1, randomness);
    return system.impl().Add(system, std::move(d));
}

Tween ColorTo(MeshRenderer& r, const pf::Color& target, float duration) {
    auto d = std::make_unique<TweenData>();
    d->kind = TweenData::Kind::Color;
    d->owner = r.gameObject().weak();
    d->renderer = &r;
    d->target = target;
    d->duration = duration;
    TweenSystem& system = r.scene().tweens();
    return system.impl().Add(system, std::move(d));
}

// The alpha travels in x, and just the image's alpha is written, so its other colour channels can
// change meanwhile.
Tween Fade(UiImage& image, float alpha, float duration) {
    auto d = std::make_unique<TweenData>();
    d->kind = TweenData::Kind::Fade;
    d->owner = image.gameObject().weak();
    d->image = &image;
    d->target = Vec4(alpha, 0.0f, 0.0f, 0.0f);
    d->duration = duration;
    TweenSystem& system = image.scene().tweens();
    return system.impl().Add(system, std::move(d));
}

// Tweens are found by the address of the component they move, so killing a transform's tweens
// leaves a colour tween on the same object running.
int Kill(Transform& t, bool complete) { return t.gameObject().scene().tweens().impl().KillTarget(&t, complete); }

int Kill(MeshRenderer& r, bool complete) { return r.scene().tweens().impl().KillTarget(&r, complete); }

int Kill(UiImage& image, bool complete) { return image.scene().tweens().impl().KillTarget(&image, complete); }

void KillAll(Scene& scene, bool complete) { scene.tweens().KillAll(complete); }

}  // namespace tween

}  // namespace pf
