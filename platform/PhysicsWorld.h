#pragma once
// The physics world of one scene: Bullet behind a pimpl, so no Bullet header leaks out.
// Colliders and rigid bodies register themselves when enabled and leave when disabled.
//
// Step(dt), called by the scene once per fixed step:
//   1. bodies and colliders whose transform was written by code since the last step (see
//      Transform::version) are moved there; kinematic bodies and static colliders always
//      follow their transforms;
//   2. the world advances by dt;
//   3. simulated (non-kinematic) bodies write their placement back into their transforms;
//   4. overlaps that began in this step (including ones that exist because a collider was
//      just enabled) are returned as pairs, to be delivered by the scene after the step.
//
// What takes part in a step (the cost of a step follows what is near, not the whole level):
//  - Reach: while one is set, bodies and colliders farther than `behind` back or `ahead` in
//    front of the focus (measured along `forward`) are out of the world: not simulated, no
//    overlaps, not hit by rays, not visited by the step at all, each kept as it was (a body
//    keeps its place, its velocities and its sleep); a simulated body behind the focus still
//    moving (awake) stays in until it comes to rest, or for at most 5 s. They come back as
//    the focus reaches them; one that code moves while it is out is judged again within a
//    few steps. An overlap that went on while one side was out does not begin again. Out of
//    reach, a body or solid stays as a support while a simulated body is near it. The game
//    sets the reach each step around what matters (the runner).
//  - Sleep: a simulated body at rest for a while sleeps until something touches it, code
//    moves it or sets its velocity, or the solid it rests on moves or goes away.
//  - The overlap pass tests only pairs in which something moved (or joined) since the last
//    step; a pair of resting colliders keeps what it had.
//  - Tag rules: the game may say which tags can ever overlap (SetTriggerTagPairs) and which
//    solids pass through each other (SetSolidTagPairsApart). Pairs ruled out are never
//    formed at all, so a heap of pickups in one spot costs no more than a row of them.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Physics.h"
#include "platform/Ref.h"

namespace pf {

struct ContactPair {
    Ref<Collider> a;
    Ref<Collider> b;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity{0.0f, -9.81f, 0.0f};

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);

    Vec3 Velocity(const Rigidbody& b) const;
    void SetVelocity(Rigidbody& b, const Vec3& v);
    Vec3 AngularVelocity(const Rigidbody& b) const;
    void SetAngularVelocity(Rigidbody& b, const Vec3& w);
    void AddImpulse(Rigidbody& b, const Vec3& impulse);

    std::vector<ContactPair> Step(float dt);

    // Reach around a focus (see above). `forward` need not be unit length; zero clears it.
    void SetReach(const Vec3& focus, const Vec3& forward, float behind, float ahead);
    void ClearReach();
    bool hasReach() const;

    // Pairs of tags (either order; a tag may pair with itself). Empty (the default): every
    // pair of tags may overlap. Otherwise an overlap with a trigger forms only between
    // colliders whose objects' tags are listed together.
    using TagPairs = std::vector<std::pair<std::string, std::string>>;
    void SetTriggerTagPairs(const TagPairs& pairs);
    // Solids whose objects carry these tags together never collide physically.
    void SetSolidTagPairsApart(const TagPairs& pairs);

    // Nearest hit of enabled colliders on active objects whose layer is in `mask`,
    // triggers included. maxDistance <= 0 means unlimited. A collider that contains the
    // ray's origin is not hit. Placements and sizes written by code since the last step count.
    bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit) const;

    int colliderCount() const;
    int bodyCount() const;
    // Of those: the ones taking part in the step (within reach) and the bodies awake.
    int collidersInReach() const;
    int bodiesInReach() const;
    int bodiesAwake() const;
    // Overlapping pairs the overlap pass holds (touching or near), and in the dynamics world.
    int overlapPairCount() const;
    int contactPairCount() const;
    // Objects the dynamics step walks: bodies and fixed solids in its world.
    int dynamicsObjectCount() const;

    // The mass used for a body: at least a tiny positive value, so no impulse divides by 0.
    static float EffectiveMass(float mass);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
