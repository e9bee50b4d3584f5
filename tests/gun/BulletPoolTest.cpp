/*
 * Checks the life of a pooled bullet, from being taken through its flight to its return, and the
 * money pickups that the same pool component throws. Hiding a bullet and returning it are separate
 * steps: a target only deactivates it, and the lifetime timer started by StartBulletLifetime is
 * what releases it. The tests therefore compare the active and idle counts with the bullet's own
 * active flag at chosen moments. Later tests enter game phases to get real gunfire or a level copy
 * for the money to live under.
 */
#include <gtest/gtest.h>

#include <set>

#include "gun/GunWorld.h"

using gunworld::World;

namespace {

// Spends every bullet that enters it, as enemies, barrels, platforms and safes do.
class SpendingTarget : public pf::Component {
public:
    int hits = 0;

protected:
    // Deactivates the bullet without releasing it, so the pool goes on counting it as active.
    // Releasing it here as well would hand it back twice once its lifetime ended.
    void OnTriggerEnter(pf::Collider& other) override {
        if (!other.gameObject().CompareTag("Bullet")) return;
        ++hits;
        other.gameObject().SetActive(false);
    }
};

class BulletPoolTest : public ::testing::Test {
protected:
    World w;
    // The inner pool hands out the bullet without starting its lifetime or its movement; a test
    // that needs those starts them itself.
    Bullet* Take() { return w.pool->pool->Take(); }
};

TEST_F(BulletPoolTest, TakeReusesTheLastReleasedBulletAndCreatesOnlyWhenEmpty) {
    const int objects = w.scene.objectCount();
    Bullet* first = Take();
    EXPECT_EQ(w.scene.objectCount(), objects + 1);
    EXPECT_TRUE(first->gameObject().activeSelf());
    EXPECT_EQ(first->pool, w.pool->pool.get());
    EXPECT_EQ(first->transform().parent(), nullptr);  // at the root, not under a level copy
    Bullet* second = Take();
    EXPECT_NE(first, second);
    w.pool->pool->Release(first);
    w.pool->pool->Release(second);
    EXPECT_FALSE(second->gameObject().activeSelf());
    EXPECT_EQ(w.pool->idleCount(), 2);
    // The last one released comes out first, and neither of these two calls adds an object to the
    // scene.
    EXPECT_EQ(Take(), second);
    EXPECT_EQ(Take(), first);
    EXPECT_EQ(w.scene.objectCount(), objects + 2);
    EXPECT_EQ(w.pool->activeCount(), 2);
    EXPECT_EQ(w.pool->idleCount(), 0);
}

TEST_F(BulletPoolTest, AReleaseBeyondTheIdleLimitDestroysTheBullet) {
    std::vector<Bullet*> taken;
    // The loop runs up to and including maxCapacity, so it takes one bullet more than may lie
    // idle. They are released in the same order, so the last one finds the pool full and is
    // destroyed.
    for (int i = 0; i <= w.pool->maxCapacity; ++i) taken.push_back(Take());
    for (Bullet* b : taken) w.pool->pool->Release(b);
    EXPECT_EQ(w.pool->idleCount(), w.pool->maxCapacity);
    EXPECT_TRUE(taken.back()->gameObject().destroyed());
    EXPECT_FALSE(taken.front()->gameObject().destroyed());
}

// For 0.5 s the bullet must still be out after 28 frames and back by frame 31. Lifetimes of zero
// or less are not released inside the starting call: the bullet still counts as active right after
// it, and is back within three frames.
struct Lifetime {
    float seconds;
    int framesStillOut;  // frames after which the bullet is still taken
};

class BulletLifetimeTest : public BulletPoolTest, public ::testing::WithParamInterface<Lifetime> {};

TEST_P(BulletLifetimeTest, ReturnsToThePoolWhenItsLifetimeEnds) {
    Bullet* b = Take();
    w.pool->StartBulletLifetime(*b, GetParam().seconds);
    w.Frames(GetParam().framesStillOut);
    EXPECT_EQ(w.pool->activeCount(), 1);
    w.Frames(3);
    EXPECT_EQ(w.pool->activeCount(), 0);
    EXPECT_EQ(w.pool->idleCount(), 1);
    EXPECT_FALSE(b->gameObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, BulletLifetimeTest,
                         ::testing::Values(Lifetime{0.5f, 28}, Lifetime{0.0f, 0}, Lifetime{-1.0f, 0}));

TEST_F(BulletPoolTest, ABulletKeepsItsSpeedAndHeading) {
    Bullet* b = Take();
    b->transform().SetPosition(pf::Vec3(0.0f, 5.0f, 0.0f));
    b->transform().SetEulerAngles(pf::Vec3(0.0f, 270.0f, 0.0f));  // forward is -x, so it flies along +x
    b->BulletMovement();
    w.Wait(0.5f);
    EXPECT_NEAR(b->transform().position().x, 0.5f * gunworld::BulletSpeed(), 0.5f);
    EXPECT_NEAR(b->transform().position().y, 5.0f, 1e-3f);
    EXPECT_NEAR(b->transform().position().z, 0.0f, 1e-3f);
}

// A spent bullet vanishes at once but is back in the pool only when its lifetime ends, once.
TEST_F(BulletPoolTest, ABulletSpentOnATargetReturnsWhenItsLifetimeEnds) {
    w.scene.Build([&] {
        pf::GameObject& target = w.scene.CreateObject("Target");
        target.transform().SetPosition(pf::Vec3(0.0f, 50.0f, 4.0f));
        auto& box = target.AddComponent<pf::Collider>();
        // Centred at z = 4 and 1 deep, the box has its near face at z = 3.5, straight ahead of a
        // bullet that starts at z = 0.
        box.size = pf::Vec3(4.0f, 4.0f, 1.0f);
        box.isTrigger = true;
        target.AddComponent<SpendingTarget>();
    });
    auto* target = w.scene.Find("Target")->GetComponent<SpendingTarget>();
    Bullet* b = Take();
    b->transform().SetPosition(pf::Vec3(0.0f, 50.0f, 0.0f));
    b->transform().SetEulerAngles(pf::Vec3(0.0f, 180.0f, 0.0f));  // flies along +z
    b->BulletMovement();
    w.pool->StartBulletLifetime(*b, 1.0f);
    w.Wait(0.4f);
    EXPECT_EQ(target->hits, 1);
    EXPECT_FALSE(b->gameObject().activeSelf());
    EXPECT_EQ(w.pool->activeCount(), 1);
    EXPECT_EQ(w.pool->idleCount(), 0);
    w.Wait(0.7f);
    EXPECT_EQ(w.pool->activeCount(), 0);
    EXPECT_EQ(w.pool->idleCount(), 1);
    // Well past the lifetime, a second release would show here as an idle count of 2.
    w.Wait(1.0f);
    EXPECT_EQ(w.pool->idleCount(), 1);
    EXPECT_EQ(Take(), b);
}

// The gun's stand goes off when the player browses or buys a gun right after a run; the
// bullets still in the air must come back all the same.
TEST_F(BulletPoolTest, BulletsInFlightReturnWhenTheGunIsSwitchedOff) {
    w.record().gold = 10000;
    w.Enter(GamePhase::Merge);
    w.Enter(GamePhase::Game);
    w.Wait(1.5f);
    w.Enter(GamePhase::End);
    w.Enter(GamePhase::Merge);
    // Without bullets still in the air here, the checks below would pass without testing anything.
    ASSERT_GT(w.pool->activeCount(), 0);
    w.manager->BuyNewGun();  // gun 0's stand goes off
    ASSERT_FALSE(w.stands[0]->activeSelf());
    // A bullet's lifetime is the gun's fire range in seconds, so even one fired just before the
    // run ended is due by now.
    w.Wait(gunworld::kStats[0].fireRange + 0.1f);
    EXPECT_EQ(w.pool->activeCount(), 0);
    // Idle equals all bullets ever kept by the pool, so none was lost with the stand.
    EXPECT_EQ(w.pool->idleCount(), w.pool->pool->countAll());
}

// ---- Money

TEST_F(BulletPoolTest, SpawnMoneyThrowsOnePickupAheadUnderTheLevelCopy) {
    w.Enter(GamePhase::Merge);
    w.flow->levelManager.StartRunnerLevel();
    pf::GameObject* level = w.flow->levelManager.currentLevel;
    ASSERT_NE(level, nullptr);
    pf::GameObject& runner = w.scene.CreateObject("Runner");
    runner.transform().SetPosition(pf::Vec3(1.0f, 0.5f, 30.0f));

    std::set<int> sideways;
    for (int i = 0; i < 40; ++i) {
        // The new pickup is the last child, so the old child count is its index. It appears 3
        // above and 2 ahead of the runner: y 0.5 + 3 = 3.5, z 30 + 2 = 32.
        const int before = level->transform().childCount();
        w.pool->SpawnMoney(runner.transform());
        ASSERT_EQ(level->transform().childCount(), before + 1);
        pf::GameObject& money = level->transform().GetChild(before).gameObject();
        EXPECT_TRUE(money.activeInHierarchy());
        EXPECT_NE(money.GetComponent<Money>(), nullptr);
        const pf::Vec3 p = money.transform().position();
        EXPECT_NEAR(p.x, 1.0f, 1e-4f);
        EXPECT_NEAR(p.y, 3.5f, 1e-4f);
        EXPECT_NEAR(p.z, 32.0f, 1e-4f);
        // The impulse of the throw: the velocity it gave the game's pickup, times its mass.
        const pf::Rigidbody& body = *money.GetComponent<pf::Rigidbody>();
        const pf::Vec3 v = body.velocity() * body.mass;
        EXPECT_NEAR(v.y, 3.0f, 1e-4f);
        EXPECT_NEAR(v.z, 18.0f, 1e-4f);
        sideways.insert(static_cast<int>(std::lround(v.x)));
    }
    // The sideways push is a multiple of 3 from -6 to 3, with +6 left out. If the four values are
    // equally likely, 40 throws miss one of them only about 4 times in 100,000.
    EXPECT_EQ(sideways, (std::set<int>{-6, -3, 0, 3}));
    EXPECT_EQ(w.pool->moneyList.size(), 40u);
}

}  // namespace
