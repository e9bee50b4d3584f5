#include "player/Steering.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "app/GameHost.h"
#include "gun/Bullet.h"
#include "gun/Gun.h"
#include "platform/Physics.h"
#include "runner/PlayerController.h"

namespace {

constexpr float kFrame = 1.0f / kFramesPerSecond;

// Half the width along x that `colliders` (those enabled) cover on `o`, or 0.
float HalfWidth(const pf::GameObject& o, std::span<pf::Collider* const> colliders) {
    float half = 0.0f;
    const float scale = std::fabs(o.transform().lossyScale().x);
    for (const pf::Collider* col : colliders)
        if (col->enabled()) {
            const float h = col->shape == pf::ColliderShape::Box ? col->size.x * 0.5f : col->radius;
            half = std::max(half, h * scale);
        }
    return half;
}

// Half the depth along z of the enabled box colliders among `colliders` (spheres: the radius).
float HalfDepth(std::span<pf::Collider* const> colliders) {
    float half = 0.0f;
    for (const pf::Collider* col : colliders)
        if (col->enabled()) half = std::max(half, col->shape == pf::ColliderShape::Box ? col->size.z * 0.5f : col->radius);
    return half;
}

// The object's colliders, appended to `out`.
void CollidersOf(const pf::GameObject& o, std::vector<pf::Collider*>& out) {
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<pf::Collider*>(c.get())) out.push_back(col);
}

}  // namespace

void Steering::StartRun(float x) {
    lastTarget_ = x;
    givenUp_.clear();
}

void Steering::LearnBullets(const pf::Scene& scene) {
    if (bulletSpeed_ > 0.0f) return;
    for (pf::GameObject* root : scene.roots())
        if (auto* b = root->GetComponent<Bullet>(); b && root->activeSelf() && b->speed > 0.0f) {
            bulletSpeed_ = b->speed;
            if (auto* c = root->GetComponent<pf::Collider>()) bulletRadius_ = c->radius;
            return;
        }
}

void Steering::RefreshCast(pf::GameObject& level) {
    const auto same = [this](const pf::Transform& parent, std::size_t p, std::size_t& k) {
        const auto& children = parent.children();
        if (children.size() != seenCounts_[p]) return false;
        for (const pf::Transform* c : children) {
            if (seen_[k].first != c || seen_[k].second.expired()) return false;
            ++k;
        }
        return true;
    };
    if (!castLevel_.expired() && castLevel_.lock().get() == &level && !seenCounts_.empty()) {
        // The copy first: while its children are the same, so are the holders among them.
        std::size_t k = 0;
        bool unchanged = same(level.transform(), 0, k);
        std::size_t p = 1;
        for (std::size_t i = 0; unchanged && i < cast_.size(); ++i) {
            if (cast_[i].as->kind->holds) unchanged = same(cast_[i].object->transform(), p++, k);
            // Components are only ever added: the same count, the same colliders.
            unchanged = unchanged && cast_[i].object->components().size() == info_[i].componentCount;
        }
        if (unchanged) return;
    }
    castLevel_ = level.weak();
    GatherBuilt(level, true, cast_);
    seenCounts_.clear();
    seen_.clear();
    const auto see = [this](pf::Transform& parent) {
        seenCounts_.push_back(parent.children().size());
        for (pf::Transform* c : parent.children()) seen_.emplace_back(c, c->gameObject().weak());
    };
    see(level.transform());
    for (const BuiltEntry& e : cast_)
        if (e.as->kind->holds) see(e.object->transform());
    info_.clear();
    colliders_.clear();
    for (const BuiltEntry& e : cast_) {
        const std::size_t first = colliders_.size();
        CollidersOf(*e.object, colliders_);
        info_.push_back({e.object->components().size(), first, colliders_.size() - first, 0, pf::Vec3(0.0f)});
    }
}

std::span<pf::Collider* const> Steering::CollidersAt(std::size_t i) const {
    return {colliders_.data() + info_[i].firstCollider, info_[i].colliderCount};
}

void Steering::Add(std::vector<Weight>& weights, float x, float dz, float half, float touch, float shoot) const {
    const float ahead = std::max(0.0f, dz);
    weights.push_back({x, touch, shoot, sideways_ * ahead / forward_ + w_.reachMargin,
                       1.0f / (1.0f + ahead * w_.decayPerMetre), half + runnerHalf_, half + bulletRadius_ + laneExtra_});
}

float Steering::Target(const PlayerController& player, pf::GameObject* levelCopy, float gateLockLeft) {
    if (!levelCopy || !player.gun) return lastTarget_;
    pf::GameObject& level = *levelCopy;
    const PlayerController* p = &player;
    const Gun& gun = *p->gun;
    const pf::Vec3 me = p->transform().position();
    if (ownAlive_.expired() || ownObject_ != &p->gameObject() || ownComponents_ != p->gameObject().components().size()) {
        ownObject_ = &p->gameObject();
        ownAlive_ = p->gameObject().weak();
        ownComponents_ = ownObject_->components().size();
        ownColliders_.clear();
        CollidersOf(*ownObject_, ownColliders_);
    }
    const float runnerHalf = runnerHalf_ = HalfWidth(p->gameObject(), ownColliders_);
    const float forward = forward_ = std::max(1.0f, std::fabs(p->speed));
    // The finger's steering pace, x per second.
    sideways_ = w_.fingerStep * p->sensitivity * static_cast<float>(kFramesPerSecond);
    const int damage = static_cast<int>(std::nearbyint(gun.currentFirePower));
    const float interval = std::max(gun.currentFireRate, kFrame);
    const float bulletSpeed = bulletSpeed_ > 0.0f ? bulletSpeed_ : w_.bulletSpeed;
    const float range = std::max(0.0f, gun.currentFireRange) * bulletSpeed;
    const float onTarget = gun.isTriple ? 2.0f : 1.0f;  // bullets of a volley that reach one target
    laneExtra_ = gun.isTriple ? w_.tripleSpread : 0.0f;

    // Whether bullets from here bring a count of `count` down before the runner is at the
    // object `dz` ahead (depth `halfDepth`).
    auto destroyable = [&](int count, float dz, float halfDepth) {
        if (count <= 0) return true;
        if (damage <= 0) return false;
        const float contact = std::max(0.0f, dz - halfDepth - runnerHalf);
        const float inRange = std::max(0.0f, std::min(contact, range - halfDepth));
        const float shots = std::floor(inRange / forward / interval) * onTarget;
        return shots >= std::ceil(static_cast<float>(count) / static_cast<float>(damage)) + w_.spareShots;
    };

    std::vector<Weight>& weights = weighed_;
    weights.clear();
    blockers_.clear();
    blasters_.clear();
    enemies_.clear();

    // The objects in a level copy's order (see RefreshCast), each in play while it and
    // whatever holds it are active (the copy in the hierarchy, the rest themselves) and not
    // being destroyed. The position, which costs the most, is read only for those the
    // weighing looks at.
    RefreshCast(level);
    live_.resize(cast_.size());
    const bool rootActive = level.activeInHierarchy();
    for (std::size_t i = 0; i < cast_.size(); ++i) {
        const BuiltEntry& entry = cast_[i];
        pf::GameObject& o = *entry.object;
        live_[i] = (entry.holder < 0 ? rootActive : live_[static_cast<std::size_t>(entry.holder)] != 0) &&
                   o.activeSelf() && !o.destroyed();
        if (!live_[i] || !entry.as->kind->track) continue;
        // The same transform version means the same position.
        CastInfo& info = info_[i];
        if (const std::uint64_t version = o.transform().version(); version != info.version) {
            info.pos = o.transform().position();
            info.version = version;
        }
        const pf::Vec3 pos = info.pos;
        const float dz = pos.z - me.z;
        if (dz < w_.behind || dz > w_.lookAhead) continue;
        const TrackFacts f = entry.as->kind->track(o);
        if (!f.live) continue;
        const std::span<pf::Collider* const> colliders = CollidersAt(i);
        switch (f.role) {
            case TrackFacts::Role::Gate: {
                if (dz <= w_.gateBehind) break;
                // A gate reached while the lock still holds is passed through.
                const bool locked = p->isGate && dz / forward < gateLockLeft;
                float v = 0.0f;
                if (f.stat >= 0 && f.stat <= 2 && !locked) {
                    if (f.value > 0.0f) v = f.stat == 2 ? w_.greenPowerGate : w_.greenGate;
                    else v = f.stat == 2 ? w_.redPowerGate : f.stat == 1 ? w_.redRangeGate : w_.redGate;
                }
                if (v != 0.0f) Add(weights, pos.x, dz, HalfWidth(o, colliders), v, 0.0f);
                break;
            }
            case TrackFacts::Role::Pickup:
                if (dz > w_.moneyBehind) Add(weights, pos.x, dz, HalfWidth(o, colliders), w_.money, 0.0f);
                break;
            case TrackFacts::Role::Bonus:
                if (dz > w_.moneyBehind)
                    Add(weights, pos.x, dz, HalfWidth(o, colliders), gun.isTriple ? w_.bonusWithTriple : w_.bonus, 0.0f);
                break;
            case TrackFacts::Role::Obstacle:
                if (f.blocks) {
                    blockers_.push_back({&o, pos, dz, HalfWidth(o, colliders), HalfDepth(colliders), f});
                } else if (dz > 0.0f && f.blastRadius > 0.0f) {
                    blasters_.push_back({&o, pos, dz, HalfWidth(o, colliders), HalfDepth(colliders), f});
                } else if (dz > 0.0f && destroyable(f.count, dz, HalfDepth(colliders))) {
                    Add(weights, pos.x, dz, HalfWidth(o, colliders), 0.0f,
                        w_.moneyInside * static_cast<float>(f.money) + w_.obstacleBase);
                }
                break;
            case TrackFacts::Role::Enemy: enemies_.push_back(pos); break;
            case TrackFacts::Role::None: break;
        }
    }

    for (const Obstacle& bl : blockers_) {
        const float money = w_.moneyInside * static_cast<float>(bl.facts.money);
        // A blocker judged out of reach once stays so: the judgement would otherwise flip
        // as the runner closes in and lure it into the blocker at the last moment.
        const bool canBreak = !givenUp_.count(bl.object) && destroyable(bl.facts.count, bl.dz, bl.halfDepth);
        if (!canBreak) givenUp_.insert(bl.object);
        const float touch = canBreak ? 0.0f : (p->isFinish ? w_.blockerTouchAfterFinish : w_.blockerTouch);
        Add(weights, bl.pos.x, bl.dz, bl.half, touch, canBreak ? money + w_.blockerBase : 0.0f);
    }
    for (const Obstacle& b : blasters_) {
        if (!destroyable(b.facts.count, b.dz, b.halfDepth)) continue;
        const float blast = b.facts.blastRadius;
        float value = w_.blastBase;
        for (const Obstacle& bl : blockers_)
            if (std::fabs(bl.pos.x - b.pos.x) - bl.half < blast && std::fabs(bl.pos.z - b.pos.z) < blast + w_.blastDepthMargin)
                value += w_.moneyInside * static_cast<float>(bl.facts.money) + w_.blastPerBlocker;
        for (const pf::Vec3& e : enemies_)
            if (glm::length(pf::Vec2(e.x - b.pos.x, e.z - b.pos.z)) < blast) value += w_.blastPerEnemy;
        Add(weights, b.pos.x, b.dz, b.half, 0.0f, value);
    }

    float bestX = lastTarget_, bestScore = -1e30f;
    const float track = PlayerController::kTrackHalfWidth;
    for (float x = -track; x <= track + 0.001f; x += w_.laneStep) {
        const float move = std::fabs(x - me.x);
        float score = -w_.moveCost * move + (std::fabs(x - lastTarget_) < w_.holdBand ? w_.holdBonus : 0.0f);
        for (const Weight& w : weights) {
            // What is to be won counts only in lanes the finger reaches before the object
            // arrives; what is to be avoided counts everywhere.
            const bool reachable = move <= w.reach;
            const float gap = std::fabs(x - w.x);
            if (w.touch != 0.0f && gap < w.touchBand && (reachable || w.touch < 0.0f)) score += w.touch * w.decay;
            if (w.shoot > 0.0f && reachable && gap < w.shootBand) score += w.shoot * w.decay;
        }
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    lastTarget_ = bestX;
    return bestX;
}
