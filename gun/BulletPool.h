#pragma once
// The single pool of bullets the gun fires from, and the money that flies out ahead of the
// runner when it hits an obstacle.
//
// Bullet lifetimes run here, on the pool's own always-active object, not on the gun: the
// gun's stand is switched off when the player browses or buys a gun right after a run, and
// a lifetime stopped with it would leave its bullet out of the pool for good.

#include <cstdint>
#include <memory>
#include <vector>

#include "gun/Bullet.h"
#include "platform/Component.h"
#include "platform/ObjectPool.h"
#include "platform/Ref.h"
#include "platform/Scene.h"

class BulletPool : public pf::Component {
public:
    static BulletPool* I;

    pf::Prefab bulletPrefab;  // builds an object carrying a Bullet
    int defaultCapacity = 0;
    int maxCapacity = 0;
    std::unique_ptr<Bullet::Pool> pool;  // made at start
    pf::Prefab moneyPrefab;              // builds a pickup with a rigid body and a Money
    std::vector<pf::Ref<pf::GameObject>> moneyList;

    void OnTakeBulletFromPool(Bullet* bullet);
    void OnReleaseBulletToPool(Bullet* bullet);
    // One money object 3 up and 2 ahead of spawnPos, under the current runner level copy,
    // thrown with an impulse of (3r, 3, 18), r in -2..1.
    void SpawnMoney(pf::Transform& spawnPos);

    // Starts bullet.BulletDisable(time) on this component.
    void StartBulletLifetime(Bullet& bullet, float time);

    // Bullets taken and not yet released (flying or spent on a target), and idle ones.
    int activeCount() const;
    int idleCount() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
