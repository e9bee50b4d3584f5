/*
 * Ties collider and rigidbody components to the scene's physics world. A negative physicsId is
 * treated as being outside it: enabling then adds the component, while disabling or destroying
 * removes one whose id is not negative. Velocity reads and writes follow the same test, going to
 * the world or to the component's own fields.
 */
#include "platform/Physics.h"

#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"

namespace pf {

// ---------------------------------------------------------------------------- Collider

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object, so the nearest body upwards wins, whether or
    // not it is enabled.
    for (const Transform* t = &transform(); t != nullptr; t = t->parent())
        if (auto* body = t->gameObject().GetComponent<Rigidbody>()) return body;
    return nullptr;
}

void Collider::OnEnable() {
    if (physicsId < 0) scene().physics().AddCollider(*this);
}

void Collider::OnDisable() {
    if (physicsId >= 0) scene().physics().RemoveCollider(*this);
}

void Collider::OnDestroy() {
    // The id test makes this do nothing when the collider has already left the world.
    if (physicsId >= 0) scene().physics().RemoveCollider(*this);
}

// ---------------------------------------------------------------------------- Rigidbody
// While the body is out of the world (not yet enabled, or disabled) its velocities live in
// the component and are handed to the world when it joins.

Vec3 Rigidbody::velocity() const {
    return physicsId >= 0 ? scene().physics().Velocity(*this) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    if (physicsId >= 0) scene().physics().SetVelocity(*this, v);
    else velocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const {
    return physicsId >= 0 ? scene().physics().AngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (physicsId >= 0) scene().physics().SetAngularVelocity(*this, w);
    else angularVelocity_ = w;
}

void Rigidbody::AddImpulse(const Vec3& impulse) {
    // Outside the world the impulse is turned into a velocity change at once, added to the stored
    // velocity.
    if (physicsId >= 0) scene().physics().AddImpulse(*this, impulse);
    else velocity_ += impulse / PhysicsWorld::EffectiveMass(mass);
}

void Rigidbody::OnEnable() {
    if (physicsId < 0) scene().physics().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (physicsId >= 0) scene().physics().RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
    if (physicsId >= 0) scene().physics().RemoveBody(*this);
}

}  // namespace pf
