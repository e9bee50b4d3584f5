#pragma once
// Colliders, rigid bodies and ray queries. The simulation itself lives behind PhysicsWorld
// (backends/, on Bullet); the game sees only these components.
//
// Contacts: a trigger enter is delivered once when an overlap begins between two enabled
// colliders on active objects, at least one of them a trigger, whether or not either has a
// rigid body; it goes to every component of both objects (OnTriggerEnter with the other
// collider). Enabling a collider (or activating its object) over something already inside
// delivers an enter at the next physics step. Overlaps are gathered after the physics step
// and delivered afterwards, so a handler may deactivate or destroy anything.
//
// Solid (non-trigger) colliders collide physically with each other when at least one has a
// non-kinematic rigid body; triggers never push anything.

#include <cstdint>

#include "platform/Component.h"
#include "platform/Math.h"

namespace pf {

class PhysicsWorld;
class Rigidbody;

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
public:
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0.0f};      // local offset
    Vec3 size{1.0f};        // box: full extents (local, scaled by the object's scale)
    float radius = 0.5f;    // sphere and capsule
    float height = 2.0f;    // capsule: total height along local y
    bool isTrigger = false;

    // The rigid body that carries this collider: the nearest one on its object or an
    // ancestor, or null. The collider moves with it while that body is enabled.
    Rigidbody* attachedRigidbody() const;

    // Backend handle; -1 while not in the world.
    int physicsId = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;  // moved by its transform only
    bool freezeRotation = false;
    float drag = 0.0f;

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    // Instant change of momentum (velocity += impulse / mass).
    void AddImpulse(const Vec3& impulse);
    // Kinematic bodies keep and report their velocity, but only their transform moves them.
    // A body out of the world (disabled) keeps its velocities and resumes with them.

    // Backend handle; -1 while not in the world.
    int physicsId = -1;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
};

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
};

// Bit mask of layers: bit n selects layer n.
using LayerMask = std::uint32_t;
constexpr LayerMask LayerBit(int layer) { return LayerMask{1} << layer; }

}  // namespace pf
