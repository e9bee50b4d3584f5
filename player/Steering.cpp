#include "player/Steering.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/GameHost.h"
#include "gun/Barrel.h"
#include "gun/Bullet.h"
#include "gun/Gun.h"
#include "gun/Platform.h"
#include "gun/SafeObstacle.h"
#include "platform/Physics.h"
#include "runner/EnemyController.h"
#include "runner/Gate.h"
#include "runner/Money.h"
#include "runner/PlayerController.h"

namespace {

constexpr float kFrame = 1.0f / kFramesPerSecond;

// Half the width along x that the object's enabled colliders cover, or 0.
float HalfWidth(const pf::GameObject& o) {
    float half = 0.0f;
    const float scale = std::fabs(o.transform().lossyScale().x);
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<pf::Collider*>(c.get()); col && col->enabled()) {
            const float h = col->shape == pf::ColliderShape::Box ? col->size.x * 0.5f : col->radius;
            half = std::max(half, h * scale);
        }
    return half;
}

// Half the depth along z of the object's enabled box colliders (spheres: the radius).
float HalfDepth(const pf::GameObject& o) {
    float half = 0.0f;
    for (const auto& c : o.components())
        if (auto* col = dynamic_cast<pf::Collider*>(c.get()); col && col->enabled())
            half = std::max(half, col->shape == pf::ColliderShape::Box ? col->size.z * 0.5f : col->radius);
    return half;
}

bool AnyEnabled(const std::vector<pf::Collider*>& colliders) {
    return std::any_of(colliders.begin(), colliders.end(), [](pf::Collider* c) { return c && c->enabled(); });
}

}  // namespace

void Steering::StartRun(float x) {
    lastTarget_ = x;
    givenUp_.clear();
}

void Steering::LearnBullets(const std::vector<pf::GameObject*>& roots) {
    if (bulletSpeed_ > 0.0f) return;
    for (pf::GameObject* root : roots)
        if (auto* b = root->GetComponent<Bullet>(); b && root->activeSelf() && b->speed > 0.0f) {
            bulletSpeed_ = b->speed;
            if (auto* c = root->GetComponent<pf::Collider>()) bulletRadius_ = c->radius;
            return;
        }
}

// Comparing type_info objects compares their names; the answer for each class is kept by
// the address of its type_info, which is one per class in the program.
Steering::Kind Steering::KindOf(const std::type_info& type) {
    for (const auto& [known, kind] : kinds_)
        if (known == &type) return kind;
    Kind kind = Kind::Other;
    if (type == typeid(Gate)) kind = Kind::Gate;
    else if (type == typeid(Money)) kind = Kind::Money;
    else if (type == typeid(Platform)) kind = Kind::Platform;
    else if (type == typeid(SafeObstacle)) kind = Kind::Safe;
    else if (type == typeid(Barrel)) kind = Kind::Barrel;
    else if (type == typeid(EnemyController)) kind = Kind::Enemy;
    kinds_.emplace_back(&type, kind);
    return kind;
}

float Steering::Target(const PlayerController& player, pf::GameObject* levelCopy, float gateLockLeft) {
    if (!levelCopy || !player.gun) return lastTarget_;
    pf::GameObject& level = *levelCopy;
    const PlayerController* p = &player;
    const Gun& gun = *p->gun;
    const pf::Vec3 me = p->transform().position();
    const float runnerHalf = HalfWidth(p->gameObject());
    const float forward = std::max(1.0f, std::fabs(p->speed));
    // The finger's steering pace, x per second.
    const float sideways = w_.fingerStep * p->sensitivity * static_cast<float>(kFramesPerSecond);
    const int damage = static_cast<int>(std::nearbyint(gun.currentFirePower));
    const float interval = std::max(gun.currentFireRate, kFrame);
    const float bulletSpeed = bulletSpeed_ > 0.0f ? bulletSpeed_ : w_.bulletSpeed;
    const float range = std::max(0.0f, gun.currentFireRange) * bulletSpeed;
    const float onTarget = gun.isTriple ? 2.0f : 1.0f;  // bullets of a volley that reach one target
    const float laneExtra = gun.isTriple ? w_.tripleSpread : 0.0f;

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
    std::vector<const Platform*>& platforms = platforms_;
    std::vector<const Barrel*>& barrels = barrels_;
    std::vector<pf::Vec3>& enemies = enemies_;
    weights.clear();
    platforms.clear();
    barrels.clear();
    enemies.clear();

    // The walk visits the level copy depth first. Objects are told apart by the exact class
    // of their components (no subclass of these exists), and the position, which costs the
    // most, is read only for the objects that the weighing looks at.
    stack_.clear();
    stack_.push_back(&level.transform());
    const bool rootActive = level.activeInHierarchy();
    while (!stack_.empty()) {
        pf::Transform* t = stack_.back();
        stack_.pop_back();
        pf::GameObject& o = t->gameObject();
        // Children are pushed only from active objects, so below the root being active in
        // the hierarchy is being active oneself.
        if (!(t == &level.transform() ? rootActive : o.activeSelf()) || o.destroyed()) continue;
        for (pf::Transform* c : t->children()) stack_.push_back(c);
        // The first component of each kind on the object.
        std::array<pf::Component*, kKinds> found{};
        for (const auto& comp : o.components()) {
            pf::Component& c = *comp;
            pf::Component*& first = found[static_cast<std::size_t>(KindOf(typeid(c)))];
            if (!first) first = &c;
        }
        auto* g = static_cast<Gate*>(found[static_cast<std::size_t>(Kind::Gate)]);
        auto* m = static_cast<Money*>(found[static_cast<std::size_t>(Kind::Money)]);
        auto* pl = static_cast<Platform*>(found[static_cast<std::size_t>(Kind::Platform)]);
        auto* s = static_cast<SafeObstacle*>(found[static_cast<std::size_t>(Kind::Safe)]);
        auto* b = static_cast<Barrel*>(found[static_cast<std::size_t>(Kind::Barrel)]);
        auto* e = static_cast<EnemyController*>(found[static_cast<std::size_t>(Kind::Enemy)]);
        const bool bonus = o.CompareTag("Bonus");
        if (!g && !m && !pl && !s && !b && !e && !bonus) continue;
        const pf::Vec3 pos = t->position();
        const float dz = pos.z - me.z;
        if (dz < w_.behind || dz > w_.lookAhead) continue;

        if (g && o.CompareTag("Gate") && dz > w_.gateBehind) {
            // A gate reached while the lock still holds is passed through.
            const bool locked = p->isGate && dz / forward < gateLockLeft;
            float v = 0.0f;
            if (g->gateType >= 0 && g->gateType <= 2 && !locked) {
                if (g->gateValue > 0.0f) v = g->gateType == 2 ? w_.greenPowerGate : w_.greenGate;
                else v = g->gateType == 2 ? w_.redPowerGate : g->gateType == 1 ? w_.redRangeGate : w_.redGate;
            }
            if (v != 0.0f) weights.push_back({pos.x, dz, HalfWidth(o), v, 0.0f});
        } else if (m && o.CompareTag("Money")) {
            if (AnyEnabled(m->collidersList) && dz > w_.moneyBehind) weights.push_back({pos.x, dz, HalfWidth(o), w_.money, 0.0f});
        } else if (bonus && dz > w_.moneyBehind) {
            weights.push_back({pos.x, dz, HalfWidth(o), gun.isTriple ? w_.bonusWithTriple : w_.bonus, 0.0f});
        } else if (pl) {
            if (AnyEnabled(pl->colliders)) platforms.push_back(pl);
        } else if (s) {
            if (o.CompareTag("Obstacle") && s->count > 0 && dz > 0.0f) {
                const float half = HalfWidth(o);
                if (destroyable(s->count, dz, HalfDepth(o)))
                    weights.push_back({pos.x, dz, half, 0.0f,
                                       w_.moneyInside * static_cast<float>(s->caseMoneyList.size()) + w_.safeBase});
            }
        } else if (b) {
            if (b->collider && b->collider->enabled() && dz > 0.0f) barrels.push_back(b);
        } else if (e) {
            if (!e->isDead) enemies.push_back(pos);
        }
    }

    for (const Platform* pl : platforms) {
        const pf::GameObject& o = pl->gameObject();
        const pf::Vec3 pos = o.transform().position();
        const float dz = pos.z - me.z;
        const float money = w_.moneyInside * static_cast<float>(pl->moneyList.size());
        // A platform judged out of reach once stays so: the judgement would otherwise flip
        // as the runner closes in and lure it into the platform at the last moment.
        const bool canBreak = !givenUp_.count(pl) && destroyable(pl->platformCount, dz, HalfDepth(o));
        if (!canBreak) givenUp_.insert(pl);
        const float touch = canBreak ? 0.0f : (p->isFinish ? w_.platformTouchAfterFinish : w_.platformTouch);
        weights.push_back({pos.x, dz, HalfWidth(o), touch, canBreak ? money + w_.platformBase : 0.0f});
    }
    for (const Barrel* b : barrels) {
        const pf::GameObject& o = b->gameObject();
        const pf::Vec3 pos = o.transform().position();
        const float dz = pos.z - me.z;
        if (!destroyable(b->barrelCount, dz, HalfDepth(o))) continue;
        const float blast = b->explosionCollider ? b->explosionCollider->radius : 0.0f;
        float value = w_.barrelBase;
        for (const Platform* pl : platforms) {
            const pf::Vec3 at = pl->gameObject().transform().position();
            if (std::fabs(at.x - pos.x) - HalfWidth(pl->gameObject()) < blast &&
                std::fabs(at.z - pos.z) < blast + w_.blastDepthMargin)
                value += w_.moneyInside * static_cast<float>(pl->moneyList.size()) + w_.barrelPerPlatform;
        }
        for (const pf::Vec3& e : enemies)
            if (glm::length(pf::Vec2(e.x - pos.x, e.z - pos.z)) < blast) value += w_.barrelPerEnemy;
        weights.push_back({pos.x, dz, HalfWidth(o), 0.0f, value});
    }

    float bestX = lastTarget_, bestScore = -1e30f;
    const float track = PlayerController::kTrackHalfWidth;
    for (float x = -track; x <= track + 0.001f; x += w_.laneStep) {
        float score = -w_.moveCost * std::fabs(x - me.x) + (std::fabs(x - lastTarget_) < w_.holdBand ? w_.holdBonus : 0.0f);
        for (const Weight& w : weights) {
            // What is to be won counts only in lanes the finger reaches before the object
            // arrives; what is to be avoided counts everywhere.
            const bool reachable = std::fabs(x - me.x) <= sideways * std::max(0.0f, w.dz) / forward + w_.reachMargin;
            const float decay = 1.0f / (1.0f + std::max(0.0f, w.dz) * w_.decayPerMetre);
            const float gap = std::fabs(x - w.x);
            if (w.touch != 0.0f && gap < w.half + runnerHalf && (reachable || w.touch < 0.0f)) score += w.touch * decay;
            if (w.shoot > 0.0f && reachable && gap < w.half + bulletRadius_ + laneExtra) score += w.shoot * decay;
        }
        if (score > bestScore) {
            bestScore = score;
            bestX = x;
        }
    }
    lastTarget_ = bestX;
    return bestX;
}
