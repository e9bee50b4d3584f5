#pragma once
// The built-in player's steering on the track: where along x the runner should be. Every
// live object in the next stretch of track weighs on the lanes it would touch (gates,
// pickups, the bonus, obstacles that throw the runner back) or that the gun's bullets would
// reach (numbered obstacles it can bring down before the runner gets there), nearer objects
// more; the best lane wins.
//
// What an object is comes from its level kind (TrackFacts), so a new kind of gate, pickup
// or obstacle is weighed without changes here. The weights are tastes of this player, not
// rules of the game: the rules it needs (the gate lock, the gun's stats, the objects'
// counts and colliders) are read from the components that own them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "content/LevelKinds.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Math.h"

class PlayerController;

// What each thing on the track is worth to the steering, and how it looks ahead.
struct SteeringWeights {
    // The stretch of track weighed: from `behind` metres behind the runner to `lookAhead`.
    float lookAhead = 42.0f;
    float behind = -3.0f;
    // Gates, by sign and type (2 fire power, 1 fire range, else fire rate).
    float greenPowerGate = 20.0f;
    float greenGate = 12.0f;
    float redPowerGate = -30.0f;
    float redRangeGate = -16.0f;
    float redGate = -12.0f;
    float gateBehind = -0.5f;  // a gate this far behind still counts (the runner is long)
    // Pickups.
    float money = 3.0f;
    float moneyBehind = -0.3f;
    float bonus = 14.0f;
    float bonusWithTriple = 1.0f;  // the triple gun has what the bonus gives
    // Numbered obstacles: worth per money they hold, plus a base for shooting them down:
    // one that throws the runner back (a platform), one that gives way in a blast (a
    // barrel), any other (a safe).
    float moneyInside = 3.0f;
    float obstacleBase = 2.0f;
    float blockerBase = 3.0f;
    // An obstacle that throws the runner back and that the gun cannot break in time: before
    // the finish it does; after it, touching one ends the run, which only costs the money
    // ahead.
    float blockerTouch = -40.0f;
    float blockerTouchAfterFinish = -8.0f;
    // A blast: a base, and what it takes with it.
    float blastBase = 1.0f;
    float blastPerBlocker = 4.0f;  // on top of the blocker's money
    float blastPerEnemy = 1.0f;
    float blastDepthMargin = 1.0f;  // metres along z beyond the blast radius a blocker counts
    // Shots needed beyond the count's own (a margin for bullets that miss).
    float spareShots = 1.0f;
    // The lanes tried (every `laneStep` across the track), and what moving costs: a cost per
    // metre, a bonus for holding the last target (within `holdBand`), so the runner does not
    // wobble between equals.
    float laneStep = 0.25f;
    float moveCost = 0.15f;
    float holdBonus = 0.5f;
    float holdBand = 0.3f;
    // Nearer things weigh more: 1 / (1 + distance * decay).
    float decayPerMetre = 0.06f;
    // A lane is reachable when the finger gets there before the object arrives, give or
    // take this margin (metres).
    float reachMargin = 0.3f;
    // The finger: at most this share of the screen width per frame; no move under the dead
    // zone (metres); lifted and put down in the middle outside the edge band.
    float fingerStep = 0.02f;
    float deadZone = 0.03f;
    float fingerEdge = 0.05f;
    // Until a bullet has been seen: its speed and radius.
    float bulletSpeed = 30.0f;
    float bulletRadius = 0.2f;
    float tripleSpread = 0.5f;  // the outer barrels widen the volley's lane by this much
};

class Steering {
public:
    explicit Steering(const SteeringWeights& weights = {}) : w_(weights), bulletRadius_(weights.bulletRadius) {}

    const SteeringWeights& weights() const { return w_; }

    // A new run: forget the targets and judgements of the last, start from `x`.
    void StartRun(float x);
    // Learns the bullets' speed and radius from the first flying bullet among the scene's
    // roots (once; later calls cost nothing).
    void LearnBullets(const pf::Scene& scene);
    // The x to steer for through `level` (the last target without a level or a gun);
    // `gateLockLeft` is the seconds the gate lock still holds while the player's isGate is
    // set.
    float Target(const PlayerController& player, pf::GameObject* level, float gateLockLeft);

private:
    // What an object adds to the lanes: `touch` to those within `touchBand` of its x (the
    // runner's half width and its own), `shoot` to those within `shootBand` (a bullet's),
    // both times `decay` (nearer weighs more); what is to be won only in lanes within
    // `reach` of the runner's x, which the finger gets to before the object arrives.
    struct Weight {
        float x, touch, shoot, reach, decay, touchBand, shootBand;
    };
    void Add(std::vector<Weight>& weights, float x, float dz, float half, float touch, float shoot) const;
    // An obstacle weighed after the walk: one that throws the runner back, or gives way in a blast.
    struct Obstacle {
        const pf::GameObject* object;
        pf::Vec3 pos;
        float dz, half, halfDepth;
        TrackFacts facts;
    };
    // Per object of `cast_`: its components when gathered, its colliders in `colliders_`,
    // and its position as of a transform version (0: not read yet).
    struct CastInfo {
        std::size_t componentCount, firstCollider, colliderCount;
        std::uint64_t version;
        pf::Vec3 pos;
    };
    std::span<pf::Collider* const> CollidersAt(std::size_t i) const;
    // The level copy's objects of a kind (GatherBuilt, taking children from the last: the
    // order the weighing adds them up in). Gathered again only when the children of the copy
    // or of an object holding others change; `seen_` holds those children as they were,
    // parent by parent (the copy first, then each holder in `cast_` order).
    void RefreshCast(pf::GameObject& level);

    SteeringWeights w_;
    float lastTarget_ = 0.0f;
    float bulletSpeed_ = 0.0f;  // 0 until learnt
    float bulletRadius_;
    std::set<const pf::GameObject*> givenUp_;  // blockers this run will not shoot down in time
    std::weak_ptr<pf::GameObject> castLevel_;
    std::vector<BuiltEntry> cast_;
    std::vector<std::size_t> seenCounts_;
    std::vector<std::pair<const pf::Transform*, std::weak_ptr<pf::GameObject>>> seen_;
    std::vector<CastInfo> info_;
    std::vector<pf::Collider*> colliders_;
    // This frame's runner: half width, pace along the track, the finger's pace across it,
    // and how much wider a volley is than a bullet.
    float runnerHalf_ = 0.0f, forward_ = 1.0f, sideways_ = 0.0f, laneExtra_ = 0.0f;
    // Working lists, kept between frames so that weighing allocates nothing once warm.
    std::vector<char> live_;
    std::vector<Weight> weighed_;
    std::vector<Obstacle> blockers_;
    std::vector<Obstacle> blasters_;
    std::vector<pf::Vec3> enemies_;
    // The runner's colliders, found again when its object or its number of components changes.
    const pf::GameObject* ownObject_ = nullptr;
    std::weak_ptr<pf::GameObject> ownAlive_;
    std::size_t ownComponents_ = 0;
    std::vector<pf::Collider*> ownColliders_;
};
