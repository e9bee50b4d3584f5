#pragma once
// One fired projectile: flies straight at a constant speed along -forward, carries the
// damage of the volley that fired it and goes back to its pool when its lifetime ends.
// Targets only deactivate a bullet; the lifetime sequence alone releases it.

#include "platform/Component.h"
#include "platform/ObjectPool.h"
#include "platform/Physics.h"
#include "platform/Sequence.h"

class Bullet : public pf::Component {
public:
    using Pool = pf::ObjectPool<Bullet*>;

    Pool* pool = nullptr;  // set by the pool every time the bullet is taken
    float speed = 0.0f;
    float damage = 0.0f;
    pf::Rigidbody* rb = nullptr;

    // Velocity = -speed * forward.
    void BulletMovement();
    // Waits `time` seconds, then releases the bullet to `pool`. Runs on BulletPool (see
    // BulletPool::StartBulletLifetime), so deactivating the bullet or the gun cannot stop it.
    pf::Sequence BulletDisable(float time);
    void SetPool(Pool* newPool);

protected:
    void Update() override;
};
