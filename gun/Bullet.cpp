#include "gun/Bullet.h"

#include "platform/GameObject.h"
#include "platform/Ref.h"

void Bullet::Update() { BulletMovement(); }

void Bullet::BulletMovement() { rb->SetVelocity(-speed * transform().forward()); }

pf::Sequence Bullet::BulletDisable(float time) {
    // The sequence runs on the pool, not on this bullet; reach the bullet through a Ref so a
    // bullet removed meanwhile is skipped rather than followed.
    pf::Ref<Bullet> self(this);
    co_await pf::WaitSeconds{time};
    if (Bullet* bullet = self.get()) bullet->pool->Release(bullet);
}

void Bullet::SetPool(Pool* newPool) { pool = newPool; }
