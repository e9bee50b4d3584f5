#pragma once
// The built-in player's steering on the track: where along x the runner should be. Every
// live object in the next stretch of track weighs on the lanes it would touch (gates, money,
// the bonus, platforms) or that the gun's bullets would reach (numbered obstacles it can
// bring down before the runner gets there), nearer objects more; the best lane wins.
//
// The weights are tastes of this player, not rules of the game: the rules it needs (the
// gate lock, the gun's stats, the objects' counts and colliders) are read from the
// components that own them.

#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Math.h"

class Barrel;
class Platform;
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
    // Numbered obstacles: worth per money they hold, plus a base for shooting them down.
    float moneyInside = 3.0f;
    float safeBase = 2.0f;
    float platformBase = 3.0f;
    // A standing platform the gun cannot break in time: before the finish it throws the
    // runner back; after it, touching one ends the run, which only costs the money ahead.
    float platformTouch = -40.0f;
    float platformTouchAfterFinish = -8.0f;
    // Barrels: a base, and what the blast takes with it.
    float barrelBase = 1.0f;
    float barrelPerPlatform = 4.0f;  // on top of the platform's money
    float barrelPerEnemy = 1.0f;
    float blastDepthMargin = 1.0f;  // metres along z beyond the blast radius a platform counts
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
    // Learns the bullets' speed and radius from the first flying bullet among `roots`.
    void LearnBullets(const std::vector<pf::GameObject*>& roots);
    // The x to steer for through `level` (the last target without a level or a gun);
    // `gateLockLeft` is the seconds the gate lock still holds while the player's isGate is
    // set.
    float Target(const PlayerController& player, pf::GameObject* level, float gateLockLeft);

private:
    struct Weight {
        float x, dz, half, touch, shoot;
    };
    // The steering's kinds of component, by exact class.
    enum class Kind { Other, Gate, Money, Platform, Safe, Barrel, Enemy };
    static constexpr std::size_t kKinds = 7;
    Kind KindOf(const std::type_info& type);

    SteeringWeights w_;
    float lastTarget_ = 0.0f;
    float bulletSpeed_ = 0.0f;  // 0 until learnt
    float bulletRadius_;
    std::set<const void*> givenUp_;  // platforms this run will not shoot down in time
    // Working lists, kept between frames so that weighing allocates nothing once warm.
    std::vector<Weight> weighed_;
    std::vector<const Platform*> platforms_;
    std::vector<const Barrel*> barrels_;
    std::vector<pf::Vec3> enemies_;
    std::vector<pf::Transform*> stack_;
    std::vector<std::pair<const std::type_info*, Kind>> kinds_;
};
