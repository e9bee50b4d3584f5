/*
 * Checks a bridge that bullets count down without being stopped by it, and that opens at zero or
 * below if it has enemies listed. Place builds the bridge, its listed enemies and one unlisted
 * enemy behind, and the tests then fire at it or call it directly. The opening is a timed
 * sequence: the sign falls, the two halves swing down, hold and swing back, while the listed
 * enemies jump and sink. Its checks are timed from the frame in which the bridge's collider goes
 * off.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gun/ObstacleWorld.h"

namespace {

using obstacles::World;
using pf::Vec3;

constexpr float kBridgeZ = 10.0f;

// Angles compared as rotations, so 360 and 0 are the same.
::testing::AssertionResult SameAngles(const Vec3& actual, const Vec3& expected) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The limit of 0.99999 lets the two differ by about half a degree, since the angle
    // between them is twice the arc cosine of the dot product.
    const float dot = std::abs(glm::dot(pf::QuatFromEuler(actual), pf::QuatFromEuler(expected)));
    if (dot > 0.99999f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class BridgeObstacleTest : public ::testing::Test {
protected:
    // A bridge with `enemyCount` enemies standing on it, 2 behind its collider and aside
    // from the line of fire, plus one in the line behind the bridge.
    void Place(int count, int enemyCount) {
        w.Run([=, this](pf::Transform& level) {
            bridge = &obstacles::AddBridge(level, Vec3(0.0f, 0.0f, kBridgeZ), count);
            // Two enemies stand at x = 1.5 and x = 3, while bullets fly along x = 0. Only those
            // pushed into the bridge's list react to its opening.
            for (int i = 0; i < enemyCount; ++i)
                bridge->enemies.push_back(&obstacles::AddEnemy(level, Vec3(1.5f * (i + 1), 0.0f, kBridgeZ + 2.0f)));
            behind = &obstacles::AddEnemy(level, Vec3(0.0f, 0.0f, kBridgeZ + 3.0f), "Behind");
        });
    }

    World w;
    BridgeObstacle* bridge = nullptr;
    EnemyController* behind = nullptr;
};

TEST_F(BridgeObstacleTest, BulletsCountItDownAndFlyOnToWhatStandsBehind) {
    Place(5, 1);
    EXPECT_EQ(bridge->countText->text, "5");
    // Damage 1.5 rounds to 2, so the count goes from 5 to 3.
    Bullet& bullet = w.Shoot(kBridgeZ, 1.5f);
    w.Wait(0.1f);
    EXPECT_EQ(bridge->count, 3);
    EXPECT_EQ(bridge->countText->text, "3");
    EXPECT_TRUE(bullet.gameObject().activeSelf());
    EXPECT_FALSE(behind->isDead);
    w.Wait(0.2f);
    EXPECT_TRUE(behind->isDead);
    EXPECT_FALSE(bullet.gameObject().activeSelf());  // spent on the enemy, not the bridge
}

TEST_F(BridgeObstacleTest, WithEnemiesItOpensDropsThemAndClosesAgainAfterASecondAndAHalf) {
    Place(1, 2);
    const Vec3 enemyStart = bridge->enemies[0]->transform().position();
    w.Shoot(kBridgeZ, 1.0f);
    while (bridge->collider->enabled()) w.Frames(1);
    const float openedAt = w.scene.time();
    // Each wait below is worked out from the time already passed since the opening, so whole-frame
    // rounding in one wait does not add up over the sequence.
    auto since = [&] { return w.scene.time() - openedAt; };

    EXPECT_EQ(bridge->count, 0);
    EXPECT_FALSE(bridge->canvas->activeSelf());
    for (EnemyController* e : bridge->enemies) EXPECT_EQ(e->anmtr->lastTrigger(), "Jump");
    EXPECT_TRUE(behind->anmtr->lastTrigger().empty());  // not listed for the bridge

    // The sign is down after 0.2 s, when the halves are still moving; those need 0.5 s.
    w.Wait(0.2f - since() + 1e-3f);
    EXPECT_TRUE(SameAngles(bridge->signObject->eulerAngles(), Vec3(90.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(SameAngles(bridge->bridgeLeft->eulerAngles(), Vec3(90.0f, 0.0f, 0.0f)));

    w.Wait(0.5f - since() + 1e-3f);
    EXPECT_TRUE(SameAngles(bridge->bridgeLeft->eulerAngles(), Vec3(90.0f, 0.0f, 0.0f)));
    // The right half is built turned by 180 degrees about y, and keeps that turn both open and
    // closed.
    EXPECT_TRUE(SameAngles(bridge->bridgeRight->eulerAngles(), Vec3(90.0f, 180.0f, 0.0f)));

    w.Wait(1.0f - since() - 0.02f);  // still down just before the second
    EXPECT_TRUE(SameAngles(bridge->bridgeLeft->eulerAngles(), Vec3(90.0f, 0.0f, 0.0f)));

    w.Wait(1.25f - since());  // on the way back up
    EXPECT_FALSE(SameAngles(bridge->bridgeLeft->eulerAngles(), Vec3(90.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(SameAngles(bridge->bridgeLeft->eulerAngles(), Vec3(0.0f)));

    w.Wait(1.5f - since() + obstacles::kFrame);
    EXPECT_TRUE(SameAngles(bridge->bridgeLeft->eulerAngles(), Vec3(0.0f)));
    EXPECT_TRUE(SameAngles(bridge->bridgeRight->eulerAngles(), Vec3(0.0f, 180.0f, 0.0f)));
    EXPECT_TRUE(SameAngles(bridge->signObject->eulerAngles(), Vec3(90.0f, 0.0f, 0.0f)));  // the sign stays down
    // The enemies are still on their way down; they end 10 lower after 2 s.
    EXPECT_GT(bridge->enemies[0]->transform().position().y, enemyStart.y - 10.0f + 0.01f);
    w.Wait(2.0f - since() + obstacles::kFrame);
    EXPECT_NEAR(bridge->enemies[0]->transform().position().y, enemyStart.y - 10.0f, 1e-4f);
    EXPECT_NEAR(bridge->enemies[1]->transform().position().y, enemyStart.y - 10.0f, 1e-4f);

    // Closing brings back only the two halves. The collider and the label stay off, so later
    // bullets do not meet the bridge again.
    EXPECT_FALSE(bridge->collider->enabled());
    EXPECT_FALSE(bridge->canvas->activeSelf());
}

TEST_F(BridgeObstacleTest, WithNoEnemiesItCountsBelowZeroAndNeverOpens) {
    Place(1, 0);
    // Three hits take the count from 1 through 0 and -1 to -2. With an empty enemy list, reaching
    // zero changes nothing but the number.
    for (int i = 0; i < 3; ++i) {
        w.Hit(kBridgeZ, 1.0f);
        w.Wait(0.4f);  // the bullet before has flown on
    }
    EXPECT_EQ(bridge->count, -2);
    EXPECT_EQ(bridge->countText->text, "-2");
    EXPECT_TRUE(bridge->canvas->activeSelf());
    EXPECT_TRUE(bridge->collider->enabled());
    EXPECT_TRUE(SameAngles(bridge->bridgeLeft->eulerAngles(), Vec3(0.0f)));
    EXPECT_TRUE(SameAngles(bridge->bridgeRight->eulerAngles(), Vec3(0.0f, 180.0f, 0.0f)));
    EXPECT_TRUE(SameAngles(bridge->signObject->eulerAngles(), Vec3(0.0f)));
}

TEST_F(BridgeObstacleTest, EveryHitAtZeroOrBelowStartsTheOpeningAgain) {
    Place(1, 1);
    // Called directly because opening switches the collider off, so a later shot would not reach
    // the bridge. The count goes 1, 0, -1, and both calls find it at zero or below, hence two jump
    // triggers.
    bridge->InteractWithBullet(1.0f);
    w.Wait(0.2f);
    bridge->InteractWithBullet(1.0f);  // as a second bullet of the same volley would
    EXPECT_EQ(bridge->count, -1);
    EXPECT_EQ(bridge->enemies[0]->anmtr->triggerCount(), 2);
}

}  // namespace
