/*
 * Start builds the pool from four callbacks that create, take, release and destroy a bullet. A
 * taken bullet is switched on and told its pool, and its lifetime sequence hands it back.
 * SpawnMoney works apart from the pool.
 */
#include "gun/BulletPool.h"

#include "flow/LevelManager.h"
#include "platform/Physics.h"

BulletPool* BulletPool::I = nullptr;

void BulletPool::Awake() { I = this; }

void BulletPool::OnDestroy() {
    // A pool enabled later may have taken over I, and its registration must survive this one's
    // destruction.
    if (I == this) I = nullptr;
}

void BulletPool::Start() {
    pool = std::make_unique<Bullet::Pool>(
        [this] { return scene().Instantiate(bulletPrefab, nullptr).GetComponent<Bullet>(); },
        [this](Bullet* bullet) { OnTakeBulletFromPool(bullet); },
        [this](Bullet* bullet) { OnReleaseBulletToPool(bullet); },
        [this](Bullet* bullet) { scene().Destroy(bullet->gameObject()); }, defaultCapacity, maxCapacity);
}

void BulletPool::OnTakeBulletFromPool(Bullet* bullet) {
    bullet->gameObject().SetActive(true);
    // BulletDisable releases through this pointer, so it is set before a lifetime can start.
    bullet->pool = pool.get();
}

void BulletPool::OnReleaseBulletToPool(Bullet* bullet) { bullet->gameObject().SetActive(false); }

void BulletPool::StartBulletLifetime(Bullet& bullet, float time) { StartSequence(bullet.BulletDisable(time)); }

// Before Start has made the pool, both counts read 0.
int BulletPool::activeCount() const { return pool ? pool->countActive() : 0; }
int BulletPool::idleCount() const { return pool ? pool->countInactive() : 0; }

void BulletPool::SpawnMoney(pf::Transform& spawnPos) {
    pf::GameObject& money = scene().Instantiate(moneyPrefab, nullptr);
    moneyList.emplace_back(money);
    money.transform().SetPosition(spawnPos.position() + pf::Vec3(0.0f, 3.0f, 2.0f));
    money.SetActive(true);
    if (pf::GameObject* level = LevelManager::I->currentLevel) money.transform().SetParent(&level->transform(), true);
    // The sideways push is thus -6, -3, 0 or 3, leaning to negative x.
    const int r = scene().random().Range(-2, 2);  // -2..1
    money.GetComponent<pf::Rigidbody>()->AddImpulse(pf::Vec3(3.0f * static_cast<float>(r), 3.0f, 18.0f));
}
