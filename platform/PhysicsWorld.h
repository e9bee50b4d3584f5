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

#include <memory>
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

    // Nearest hit of enabled colliders on active objects whose layer is in `mask`,
    // triggers included. maxDistance <= 0 means unlimited. A collider that contains the
    // ray's origin is not hit. Placements and sizes written by code since the last step count.
    bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit) const;

    int colliderCount() const;
    int bodyCount() const;

    // The mass used for a body: at least a tiny positive value, so no impulse divides by 0.
    static float EffectiveMass(float mass);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
