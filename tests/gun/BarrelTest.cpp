/*
 * Checks how a barrel loses count to bullets, when it explodes, and what its blast or its body
 * does to enemies and platforms nearby. Each test calls Place first, because that builds the level
 * and sets the barrel pointer that the later checks read. The tests then shoot, move objects or
 * call the barrel directly, and step the world's clock so that collisions and the blast's timer
 * can run before the results are read.
 */
#include <gtest/gtest.h>

#include "gun/ObstacleWorld.h"

namespace {

using obstacles::World;
using pf::Vec3;

constexpr float kBarrelZ = 10.0f;

class BarrelTest : public ::testing::Test {
protected:
    // Puts the barrel straight in the line of fire at kBarrelZ. The optional callback runs in the
    // same build step, after the barrel exists, so a test can add enemies or platforms around it
    // before any time passes.
    void Place(int count, std::function<void(pf::Transform&)> more = {}) {
        w.Run([this, count, more](pf::Transform& level) {
            barrel = &obstacles::AddBarrel(level, Vec3(0.0f, 0.0f, kBarrelZ), count);
            if (more) more(level);
        });
    }
    // Reads the explosion from the count label's canvas, which goes off with it. It stays true
    // from then on, so a second explosion has to be seen through the particle's play count
    // instead.
    bool Exploded() const { return !barrel->canvas->activeSelf(); }

    World w;
    Barrel* barrel = nullptr;
};

TEST_F(BarrelTest, ShowsItsCountWhenEnabledAndStandsUntilHitEvenAtZero) {
    Place(0);
    w.Wait(0.5f);
    EXPECT_EQ(barrel->countText->text, "0");
    EXPECT_FALSE(Exploded());
    EXPECT_TRUE(barrel->collider->enabled());
    EXPECT_EQ(barrel->explosionParticle->playCount(), 0);

    w.Hit(kBarrelZ, 0.4f);  // takes nothing off, but the count is already at 0
    EXPECT_TRUE(Exploded());
    EXPECT_EQ(barrel->countText->text, "0");
}

// One bullet against a fresh barrel. The expected counts follow from rounding the damage to a
// whole number first, with halves going to the even one: 0.5 takes 0 (3 stays 3), 1.5 and 2.5 both
// take 2 (3 becomes 1). Negative damage adds to the count, and an overshoot is not clamped: 1 - 4
// = -3.
struct Shot {
    int count;
    float damage;
    int after;
    bool explodes;
};

class BarrelShotTest : public BarrelTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(BarrelShotTest, ABulletCountsItDownAndIsSpent) {
    const Shot& s = GetParam();
    Place(s.count);
    Bullet& bullet = w.Hit(kBarrelZ, s.damage);
    EXPECT_EQ(barrel->barrelCount, s.after);
    EXPECT_EQ(barrel->countText->text, std::to_string(s.after));
    EXPECT_EQ(Exploded(), s.explodes);
    // Spent at once, but back in the pool only when its lifetime ends.
    EXPECT_FALSE(bullet.gameObject().activeSelf());
    EXPECT_EQ(w.pool->activeCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Shots, BarrelShotTest,
                         ::testing::Values(Shot{3, 1.0f, 2, false}, Shot{3, 0.5f, 3, false}, Shot{3, 2.5f, 1, false},
                                           Shot{3, 1.5f, 1, false}, Shot{3, -1.0f, 4, false}, Shot{2, 2.0f, 0, true},
                                           Shot{1, 4.0f, -3, true}));

TEST_F(BarrelTest, ExplodingHidesItAndArmsTheBlastForATenthOfASecond) {
    Place(1);
    // Shooting and then stepping single frames until the bullet is spent fixes the explosion time
    // to within a frame, which the blast timing below depends on.
    Bullet& bullet = w.Shoot(kBarrelZ, 1.0f);
    while (bullet.gameObject().activeSelf()) w.Frames(1);
    const float explodedAt = w.scene.time();

    EXPECT_FALSE(barrel->canvas->activeSelf());
    EXPECT_FALSE(barrel->collider->enabled());
    EXPECT_FALSE(barrel->renderer->enabled());
    EXPECT_FALSE(barrel->trimRenderers[0]->enabled());
    EXPECT_TRUE(barrel->explosionCollider->enabled());
    EXPECT_EQ(barrel->explosionParticle->playCount(), 1);
    EXPECT_TRUE(barrel->gameObject().activeSelf());  // the barrel's object itself stays

    while (barrel->explosionCollider->enabled()) w.Frames(1);
    EXPECT_GE(w.scene.time() - explodedAt, 0.1f - 1e-4f);
    // Up to two frames of slack, since both the blast's end and this loop only advance in whole
    // frames.
    EXPECT_LT(w.scene.time() - explodedAt, 0.1f + 2.0f * obstacles::kFrame);
    w.Wait(1.0f);
    EXPECT_FALSE(barrel->explosionCollider->enabled());
}

TEST_F(BarrelTest, TheBlastKillsEnemiesAndDemolishesPlatformsAlreadyInsideItWhateverTheirCount) {
    EnemyController* near = nullptr;
    EnemyController* far = nullptr;
    Platform* platform = nullptr;
    Place(1, [&](pf::Transform& level) {
        near = &obstacles::AddEnemy(level, Vec3(2.0f, 0.0f, kBarrelZ + 1.0f), "Near");
        far = &obstacles::AddEnemy(level, Vec3(6.0f, 0.0f, kBarrelZ), "Far");
        platform = &obstacles::AddPlatform(level, Vec3(-3.0f, 0.0f, kBarrelZ), 50);
    });
    // Gives any contact with the barrel's body time to register, so that the death checked after
    // the shot can only come from the blast.
    w.Wait(0.5f);
    EXPECT_FALSE(near->isDead);  // beside the barrel, not touching its body

    w.Hit(kBarrelZ, 1.0f);
    EXPECT_TRUE(near->isDead);
    EXPECT_EQ(near->anmtr->lastTrigger(), "Death00");
    EXPECT_FALSE(far->isDead);
    EXPECT_EQ(w.scene.log().Count("enemy"), 1);

    EXPECT_FALSE(platform->colliders[0]->enabled());
    EXPECT_TRUE(platform->explodedHexagon->activeSelf());
    EXPECT_EQ(platform->platformCount, 50);  // nor its label
    EXPECT_EQ(platform->platformCountText->text, "50");
}

TEST_F(BarrelTest, AnythingEnteringAfterTheBlastIsOverIsLeftAlone) {
    EnemyController* late = nullptr;
    Place(1, [&](pf::Transform& level) { late = &obstacles::AddEnemy(level, Vec3(8.0f, 0.0f, kBarrelZ)); });
    w.Hit(kBarrelZ, 1.0f);
    // Twice the blast's tenth of a second. The enemy then moves to x = 2, about where the blast
    // kills one in the test above, so only the timing differs.
    w.Wait(0.2f);
    late->transform().SetPosition(Vec3(2.0f, 0.0f, kBarrelZ));
    w.Wait(0.2f);
    EXPECT_FALSE(late->isDead);
}

TEST_F(BarrelTest, EnemiesAndPlatformsTouchingItsBodyAreHitWithoutAnExplosion) {
    EnemyController* enemy = nullptr;
    Platform* platform = nullptr;
    Place(5, [&](pf::Transform& level) {
        enemy = &obstacles::AddEnemy(level, Vec3(6.0f, 0.0f, kBarrelZ));
        platform = &obstacles::AddPlatform(level, Vec3(-8.0f, 0.0f, kBarrelZ), 7);
    });
    // Both start well clear of the barrel, so the moves below are what bring them into contact
    // with it.
    w.Wait(0.2f);
    enemy->transform().SetPosition(Vec3(0.6f, 0.0f, kBarrelZ));
    platform->transform().SetPosition(Vec3(-1.2f, 0.0f, kBarrelZ));
    w.Wait(0.1f);
    EXPECT_TRUE(enemy->isDead);
    EXPECT_FALSE(platform->colliders[0]->enabled());
    EXPECT_EQ(barrel->barrelCount, 5);
    EXPECT_FALSE(Exploded());
    EXPECT_EQ(barrel->explosionParticle->playCount(), 0);
}

TEST_F(BarrelTest, AHitAfterTheExplosionExplodesItAgain) {
    Place(1);
    w.Hit(kBarrelZ, 1.0f);
    w.Wait(0.5f);
    ASSERT_FALSE(barrel->explosionCollider->enabled());
    // Called directly because the explosion has switched off the body's collider. The first hit
    // left the count at 0, so this one takes it to -1.
    barrel->InteractWithBullet(1.0f);  // as a bullet still inside the blast would
    EXPECT_EQ(barrel->barrelCount, -1);
    EXPECT_EQ(barrel->countText->text, "-1");
    EXPECT_EQ(barrel->explosionParticle->playCount(), 2);
    EXPECT_TRUE(barrel->explosionCollider->enabled());
    w.Wait(0.2f);
    EXPECT_FALSE(barrel->explosionCollider->enabled());
}

}  // namespace
