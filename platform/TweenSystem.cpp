/*
 * Keeps the tweens of a scene and moves them forward each frame. Add stores a record by id,
 * indexes it by target and appends it to the running list, which Advance steps through: delay,
 * start value, plays, eased value, completion. Ending a tween just marks it Done; Sweep frees it
 * outside the outermost pass, so completion actions may add or kill tweens while the list is being
 * walked. Endless tweens whose transform is out of sight move to a dormant list, and WakeDormant
 * brings them back with the time they missed.
 */
#include "platform/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/TweenSystemImpl.h"
#include "platform/Ui.h"

namespace pf {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Slack when comparing accumulated frame times with a duration, so that five frames of
// 0.02 s finish a 0.1 s tween.
constexpr float kTimeSlack = 1e-5f;

// A quaternion and its negative are the same rotation, so a negative dot product means that
// flipping one gives the shorter arc.
Quat Slerp(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;  // the shortest way
    return glm::normalize(glm::slerp(a, b, t));
}

// At t = 1 rounding can leave this slightly off b, which is why end values are written by ApplyEnd
// instead.
Vec4 Mix(const Vec4& a, const Vec4& b, float t) { return a + (b - a) * t; }

// The end value after all remaining plays (an incremental tween adds its change per play).
Vec4 FinalTo(const TweenData& d) {
    // With three plays from 0 to 2, completing during the first leaves two more: 2 + 2 * 2 = 6. On
    // the last play nothing remains and the result is the current end. An endless tween has no
    // last play and gives its current end.
    if (d.loopType != LoopType::Incremental || d.loops <= 1) return d.to;
    const float remaining = static_cast<float>(d.loops - 1 - d.loopIndex);
    return d.to + (d.to - d.from) * remaining;
}

// Writes a plain value (everything but rotation, jump and shake).
void Write(TweenData& d, const Vec4& v) {
    switch (d.kind) {
        case TweenData::Kind::Move: d.transform->SetPosition(Vec3(v)); break;
        case TweenData::Kind::MoveLocal: d.transform->SetLocalPosition(Vec3(v)); break;
        case TweenData::Kind::MoveAxis: {
            // Reads the position afresh and replaces one component, so tweens on the other axes
            // can run at the same time.
            Vec3 p = d.transform->position();
            p[d.axis] = v.x;
            d.transform->SetPosition(p);
            break;
        }
        case TweenData::Kind::Jump: d.transform->SetPosition(Vec3(v)); break;
        case TweenData::Kind::Scale:
        case TweenData::Kind::Shake: d.transform->SetLocalScale(Vec3(v)); break;
        case TweenData::Kind::Color: d.renderer->material().color = v; break;
        case TweenData::Kind::Fade: d.image->color.a = v.x; break;
        case TweenData::Kind::Rotate: d.transform->SetRotation(QuatFromEuler(Vec3(v))); break;
        case TweenData::Kind::RotateLocal: d.transform->SetLocalRotation(QuatFromEuler(Vec3(v))); break;
    }
}

}  // namespace

// ================================================================ Impl

Tween TweenSystem::Impl::Add(TweenSystem& system, std::unique_ptr<TweenData> data) {
    // Ids rise with creation; Advance relies on this to tell new tweens from old, and sorting by
    // id gives creation order.
    const std::uint64_t id = ++nextId;
    TweenData& d = *data;
    d.id = id;
    d.sightCheckIn = static_cast<int>(id % Scene::kSightCheckFrames);  // spread over the frames
    tweens.emplace(id, std::move(data));
    // The list holds plain pointers. They stay good because the record is on the heap, owned by
    // the table, and does not move with it.
    running.push_back(&d);
    if (const void* target = d.Target()) byTarget.emplace(target, id);
    // Done without reachedEnd: such a tween never runs a completion, and the next sweep drops it.
    if (!Alive(d)) {
        d.state = TweenData::State::Done;
    } else if (d.duration <= 0.0f) {
        // No delay can have been set yet: a zero-duration tween ends right here.
        Begin(d);
        d.instant = true;
        // No action can be attached yet, so completionRan stays false and an OnComplete or
        // SetDelay chained onto the returned handle can still take effect.
        Complete(d);
    }
    return Tween(&system, id);
}

TweenData* TweenSystem::Impl::Find(std::uint64_t id) {
    auto it = tweens.find(id);
    return it == tweens.end() ? nullptr : it->second.get();
}

// Both checks are needed: an object marked destroyed may still be held by someone.
bool TweenSystem::Impl::Alive(const TweenData& d) {
    auto o = d.owner.lock();
    return o && !o->destroyed();
}

// Runs when the delay is over, so a delayed tween sets out from wherever its target is by then.
// Rotations are kept as Euler angles, which FullTurn needs to count whole turns.
void TweenSystem::Impl::Begin(TweenData& d) {
    switch (d.kind) {
        case TweenData::Kind::Move:
        case TweenData::Kind::Jump: d.from = Vec4(d.transform->position(), 0.0f); break;
        case TweenData::Kind::MoveLocal: d.from = Vec4(d.transform->localPosition(), 0.0f); break;
        case TweenData::Kind::MoveAxis: d.from = Vec4(d.transform->position()[d.axis], 0.0f, 0.0f, 0.0f); break;
        case TweenData::Kind::Rotate: d.from = Vec4(d.transform->eulerAngles(), 0.0f); break;
        case TweenData::Kind::RotateLocal: d.from = Vec4(d.transform->localEulerAngles(), 0.0f); break;
        case TweenData::Kind::Scale:
        case TweenData::Kind::Shake: d.from = Vec4(d.transform->localScale(), 0.0f); break;
        case TweenData::Kind::Color: d.from = d.renderer->material().color; break;
        case TweenData::Kind::Fade: d.from = Vec4(d.image->color.a, 0.0f, 0.0f, 0.0f); break;
    }
    d.to = d.relative ? d.from + d.target : d.target;
    if (d.kind == TweenData::Kind::Shake) d.to = d.from;
    d.state = TweenData::State::Running;
    d.elapsed = 0.0f;
}

void TweenSystem::Impl::Apply(TweenData& d, float e) {
    switch (d.kind) {
        case TweenData::Kind::Rotate:
        case TweenData::Kind::RotateLocal: {
            const Vec3 a(d.from), b(d.to);
            // From 0 to -359 degrees about one axis, halfway is -179.5 for FullTurn, while
            // Shortest has turned half a degree the other way.
            const Quat q = d.mode == RotateMode::Shortest ? Slerp(QuatFromEuler(a), QuatFromEuler(b), e)
                                                          : QuatFromEuler(a + (b - a) * e);
            if (d.kind == TweenData::Kind::Rotate) d.transform->SetRotation(q);
            else d.transform->SetLocalRotation(q);
            break;
        }
        case TweenData::Kind::Jump: {
            Vec3 p = Vec3(Mix(d.from, d.to, e));
            const float hops = e * static_cast<float>(std::max(1, d.jumps));
            const float f = hops - std::floor(hops);
            // The parabola 4f(1 - f) is 0 at both ends of a hop and 1 in its middle. With two
            // jumps, e = 0.25 gives f = 0.5 and the full power; e = 0.5 gives f = 0, the landing
            // between them.
            p.y += d.power * 4.0f * f * (1.0f - f);
            d.transform->SetPosition(p);
            break;
        }
        case TweenData::Kind::Shake: {
            const float p = glm::clamp(e, 0.0f, 1.0f);
            // Vibrato 10 over 0.5 s makes 5 half swings. The cosine starts at 1, so the shake
            // begins at full strength; at p = 0.2 it is -1, and with fading the offset is -0.8
            // times strength and weights.
            const float halfSwings = std::max(1.0f, static_cast<float>(d.vibrato) * d.duration);
            const float amp = d.strength * (d.fadeOut ? 1.0f - p : 1.0f);
            const float swing = std::cos(kPi * halfSwings * p);
            d.transform->SetLocalScale(Vec3(d.from) + d.shakeWeights * (amp * swing));
            break;
        }
        default: Write(d, Mix(d.from, d.to, e)); break;
    }
}

void TweenSystem::Impl::ApplyEnd(TweenData& d) {
    if (d.kind == TweenData::Kind::Shake) Write(d, d.from);
    else Write(d, FinalTo(d));
}

void TweenSystem::Impl::ApplyStart(TweenData& d) {
    if (d.kind == TweenData::Kind::Rotate || d.kind == TweenData::Kind::RotateLocal) Apply(d, 0.0f);
    else Write(d, d.from);
}

// The value and the state are set before the action runs, so the action sees the target at its
// end, and a Kill of this same tween from inside it does nothing.
void TweenSystem::Impl::Complete(TweenData& d) {
    ApplyEnd(d);
    d.state = TweenData::State::Done;
    d.reachedEnd = true;
    if (d.onComplete) {
        d.completionRan = true;
        std::function<void()> action = d.onComplete;  // the action may touch its own tween
        action();
    }
}

void TweenSystem::Impl::Stop(TweenData& d, bool complete) {
    if (d.state == TweenData::State::Done) return;
    // With the owner gone the raw target pointer must not be touched, so the tween is dropped
    // without an end value or completion.
    if (!Alive(d)) {
        d.state = TweenData::State::Done;
        return;
    }
    if (complete && d.loops >= 0) {
        // A waiting tween has no start or end value yet; Begin reads them so that Complete has
        // something to write.
        if (d.state == TweenData::State::Waiting) Begin(d);
        Complete(d);
        return;
    }
    d.state = TweenData::State::Done;
}

namespace {

// An endless tween may wait while its target is out of sight: only its time runs on.
bool MayWait(const TweenData& d) {
    // Endless tweens qualify because no completion can come late. Without a transform there is no
    // position to test for sight.
    return d.loops < 0 && d.state == TweenData::State::Running && d.transform != nullptr;
}

}  // namespace

// The caller must take the pointer out of the running or dormant list itself, and may not use d
// afterwards.
void TweenSystem::Impl::Forget(TweenData& d) {
    const std::uint64_t id = d.id;
    if (const void* target = d.Target()) {
        auto [first, last] = byTarget.equal_range(target);
        for (auto it = first; it != last; ++it)
            if (it->second == id) {
                byTarget.erase(it);
                break;
            }
    }
    tweens.erase(id);  // frees d
}

// A share of the waiting tweens is looked at each frame; those back in sight take up their
// place among the running ones with the time that passed, the ones gone are dropped.
void TweenSystem::Impl::WakeDormant() {
    // With 10 waiting, all 10 are looked at; with 40, at least 16. The cursor is kept between
    // frames, so each gets its turn.
    std::size_t n = std::min(dormant.size(), std::max<std::size_t>(16, dormant.size() / Scene::kSightCheckFrames));
    if (lookAgain) n = dormant.size();
    lookAgain = false;
    bool woke = false;
    for (; n > 0 && !dormant.empty(); --n) {
        if (dormantCursor >= dormant.size()) dormantCursor = 0;
        TweenData* d = dormant[dormantCursor];
        // Not expired means alive (one thread): no need to lock the owner for a look.
        const bool gone =
            d->state == TweenData::State::Done || d->owner.expired() || d->transform->gameObject().destroyed();
        // Without a sight test nothing counts as hidden, so every waiting tween looked at is
        // woken.
        if (!gone && outOfSight && outOfSight(d->transform->position(), Scene::kSightMargin)) {
            ++dormantCursor;
            continue;
        }
        // The last entry fills the gap and the cursor stays put, so the moved tween is looked at
        // next rather than skipped.
        dormant[dormantCursor] = dormant.back();
        dormant.pop_back();
        d->dormant = false;
        if (gone) {
            // A dormant tween is not in the running list, so Sweep would not find it; one killed
            // while waiting is freed here.
            Forget(*d);
            continue;
        }
        // Asleep since 10.02 and woken at clock 10.52, it gains 0.5 s. This frame's own step is
        // added later in the same Advance.
        d->elapsed += static_cast<float>(clock - d->dormantSince);
        d->sightCheckIn = Scene::kSightCheckFrames;
        running.push_back(d);
        woke = true;
    }
    // Running tweens act in creation order, so of two that write the same value the newer one
    // wins; woken ones were appended at the end and must be sorted in.
    if (woke)
        std::sort(running.begin(), running.end(), [](const TweenData* a, const TweenData* b) { return a->id < b->id; });
}

void TweenSystem::Impl::Advance(float dt) {
    // Just the outermost pass sweeps and wakes. An action may call Advance again while the outer
    // loop is indexing the list, which must not shrink or be reordered then.
    if (advanceDepth == 0) Sweep();
    ++advanceDepth;
    if (advanceDepth == 1) WakeDormant();
    const std::uint64_t last = nextId;  // tweens made during this pass start next frame
    bool slept = false;
    // An index and a fixed count, because an action may add tweens and make the vector reallocate;
    // d refers to the record, not to the list's slot.
    for (std::size_t i = 0, n = running.size(); i < n; ++i) {
        TweenData& d = *running[i];
        if (d.id > last || d.dormant) continue;
        if (d.state == TweenData::State::Done) continue;
        if (!Alive(d)) {
            d.state = TweenData::State::Done;
            continue;
        }
        float step = dt;
        if (d.state == TweenData::State::Waiting) {
            d.delayLeft -= step;
            if (d.delayLeft > kTimeSlack) continue;
            // With 0.03 s of delay left and a 0.05 s frame, the tween starts with 0.02 s already
            // played.
            step = std::max(0.0f, -d.delayLeft);  // what is left of this frame after the delay
            d.delayLeft = 0.0f;
            Begin(d);
            // Must end here: in the loop below an endless tween of zero duration would never get
            // out, and the progress would be divided by zero.
            if (d.duration <= 0.0f) {
                Complete(d);
                continue;
            }
        }
        d.elapsed += step;
        bool done = false;
        // One long frame can hold several plays: 0.25 s into an endless 0.1 s tween counts two
        // plays and leaves 0.05 s.
        while (d.elapsed + kTimeSlack >= d.duration) {
            const bool another = d.loops < 0 || d.loopIndex + 1 < d.loops;
            if (!another) {
                Complete(d);
                done = true;
                break;
            }
            // The slack can let a play end a hair early, which would make the rest negative.
            d.elapsed = std::max(0.0f, d.elapsed - d.duration);
            ++d.loopIndex;
            if (d.loopType == LoopType::Incremental) {
                // The next play starts where this one ended: 0 to 2 is followed by 2 to 4.
                const Vec4 change = d.to - d.from;
                d.from = d.to;
                d.to = d.from + change;
            }
        }
        if (!done && d.state == TweenData::State::Running) Apply(d, Evaluate(d.ease, d.elapsed / d.duration));
        if (outOfSight && MayWait(d) && --d.sightCheckIn <= 0) {
            d.sightCheckIn = Scene::kSightCheckFrames;
            if (outOfSight(d.transform->position(), Scene::kSightMargin)) {
                d.dormant = true;
                // The clock moves on at the end of the pass, and this tween has already had this
                // frame's step, so its sleep counts from the frame's end.
                d.dormantSince = clock + static_cast<double>(dt);
                dormant.push_back(&d);
                slept = true;
            }
        }
    }
    --advanceDepth;
    if (advanceDepth == 0) {
        clock += static_cast<double>(dt);
        // Taken out after the loop, as removing entries during it would shift the indices.
        if (slept) std::erase_if(running, [](const TweenData* d) { return d->dormant; });
        Sweep();
    }
}

// Call it outside a pass only. Forget frees the record, and returning true removes the pointer to
// it in the same go.
void TweenSystem::Impl::Sweep() {
    std::erase_if(running, [this](TweenData* d) {
        if (d->state != TweenData::State::Done) return false;
        Forget(*d);
        return true;
    });
}

int TweenSystem::Impl::KillTarget(const void* target, bool complete) {
    std::vector<std::uint64_t> ids;
    auto [first, last] = byTarget.equal_range(target);
    // The ids are copied first because completions run by the kill may add tweens and change this
    // index. Sorted, they complete in creation order.
    for (auto it = first; it != last; ++it) ids.push_back(it->second);
    std::sort(ids.begin(), ids.end());
    return KillIds(ids, complete);
}

// Searches the whole table, so dormant tweens are reached too. Tweens added by a completion are
// not in the list and live on.
int TweenSystem::Impl::KillMatching(const std::function<bool(const TweenData&)>& match, bool complete) {
    std::vector<std::uint64_t> ids;
    for (auto& [id, d] : tweens)
        if (d->state != TweenData::State::Done && match(*d)) ids.push_back(id);
    return KillIds(ids, complete);
}

int TweenSystem::Impl::KillIds(std::vector<std::uint64_t>& ids, bool complete) {
    int killed = 0;
    for (std::uint64_t id : ids) {
        TweenData* d = Find(id);
        if (!d || d->state == TweenData::State::Done) continue;  // ended by an earlier completion
        // Counted before Stop, and just for living owners; a tween whose object is gone is still
        // marked Done.
        if (Alive(*d)) ++killed;
        Stop(*d, complete);
    }
    return killed;
}

// ================================================================ TweenSystem

TweenSystem::TweenSystem() : impl_(std::make_unique<Impl>()) {}
TweenSystem::~TweenSystem() = default;

void TweenSystem::Advance(float dt) { impl_->Advance(dt); }
void TweenSystem::SetSightTest(SightTest test) { impl_->outOfSight = std::move(test); }
// Takes effect at the next outermost Advance, which then looks at all waiting tweens instead of a
// share.
void TweenSystem::LookAgain() { impl_->lookAgain = true; }

void TweenSystem::KillAll(bool complete) {
    impl_->KillMatching([](const TweenData&) { return true; }, complete);
}

// Waiting, running and dormant tweens count; finished records not yet swept do not.
int TweenSystem::activeCount() const {
    int n = 0;
    for (auto& [id, d] : impl_->tweens)
        if (d->state != TweenData::State::Done && Impl::Alive(*d)) ++n;
    return n;
}

}  // namespace pf
