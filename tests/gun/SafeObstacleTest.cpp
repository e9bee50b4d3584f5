/*
 * Shoots at one SafeObstacle in an obstacles::World and compares its count, dial, pulse, door and
 * money with what the hits should have done. Place builds the level and stores the pointer that
 * the fixture's readers dereference, so it has to run first. Hit, Shoot or Fire then sends a
 * bullet, and Wait or Frames lets the animations advance before the values are read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gun/ObstacleWorld.h"

namespace {

using obstacles::World;
using pf::Vec3;

constexpr float kSafeZ = 10.0f;

// Adding two turns first keeps small negative angles out of fmod's negative results: -90 becomes
// 630 and then 270. It holds for angles down to -720.
float Degrees(float a) { return std::fmod(a + 720.0f, 360.0f); }

// Rotations compared as rotations, whatever Euler angles describe them.
::testing::AssertionResult Turned(const pf::Quat& actual, const Vec3& euler) {
    // A quaternion and its negative describe the same rotation, hence the absolute value. The dot
    // is the cosine of half the angle between the two, so 0.99999 lets about half a degree pass.
    if (std::abs(glm::dot(actual, pf::QuatFromEuler(euler))) > 0.99999f) return ::testing::AssertionSuccess();
    const Vec3 e = pf::EulerFromQuat(actual);
    return ::testing::AssertionFailure() << "turned (" << e.x << ", " << e.y << ", " << e.z << "), not (" << euler.x
                                         << ", " << euler.y << ", " << euler.z << ")";
}

class SafeObstacleTest : public ::testing::Test {
protected:
    void Place(int count, int money = 2) {
        // The pointer is set from inside the level builder, so a later Run with another builder
        // leaves it pointing at the old level's safe.
        w.Run([=, this](pf::Transform& level) { safe = &obstacles::AddSafe(level, Vec3(0.0f, 0.0f, kSafeZ), count, money); });
    }
    float dial() const { return Degrees(safe->circlePart->eulerAngles().z); }
    int pulses() const { return safe->hitEffectParticle->playCount(); }
    bool Open() const { return !safe->canvas->activeSelf(); }

    World w;
    SafeObstacle* safe = nullptr;
};

TEST_F(SafeObstacleTest, ASurvivingHitTurnsTheDialAQuarterAndPulsesTheSafe) {
    Place(5);
    EXPECT_EQ(safe->countText->text, "5");
    Bullet& bullet = w.Hit(kSafeZ, 1.0f);
    EXPECT_FALSE(bullet.gameObject().activeSelf());
    EXPECT_EQ(safe->count, 4);
    EXPECT_EQ(safe->countText->text, "4");
    EXPECT_EQ(pulses(), 1);
    EXPECT_GT(dial(), 1.0f);
    EXPECT_LT(dial(), 89.0f);  // still turning: it takes 0.8 s
    w.Wait(0.1f);
    // The pulse is over and the scale back at 1 while the dial still turns, so the two animations
    // end independently.
    EXPECT_NEAR(safe->transform().localScale().x, 1.0f, 1e-5f);
    EXPECT_FALSE(safe->isActive);
    w.Wait(0.8f);
    EXPECT_NEAR(dial(), 90.0f, 1e-2f);
    EXPECT_EQ(safe->gameObject().tag(), "Obstacle");
}

TEST_F(SafeObstacleTest, AHitOfHalfADamageStillTurnsTheDial) {
    Place(5);
    w.Hit(kSafeZ, 0.5f);
    w.Wait(1.0f);
    // The count stays at 5, so turn and pulse depend on being hit and not on the count changing.
    EXPECT_EQ(safe->count, 5);
    EXPECT_NEAR(dial(), 90.0f, 1e-2f);
    EXPECT_EQ(pulses(), 1);
}

TEST_F(SafeObstacleTest, HitsDuringAPulseAddNoTurnButALaterHitTurnsOnFromWhereTheDialIs) {
    Place(10);
    w.Shoot(kSafeZ, 1.0f);
    w.Frames(3);
    w.Shoot(kSafeZ, 1.0f);  // arrives while the first pulse runs
    w.Wait(0.3f);
    EXPECT_EQ(safe->count, 8);
    // Both shots lower the count, 10 to 8, but only the first one pulses.
    EXPECT_EQ(pulses(), 1);
    EXPECT_NEAR(safe->transform().localScale().x, 1.0f, 1e-5f);

    // The new turn starts from the dial's angle at the hit, somewhere within that frame.
    w.Shoot(kSafeZ, 1.0f);
    // The angle is read before each frame and again once the second pulse is counted, so the new
    // turn began between the two readings. With 40 before and 43 after, the dial must rest between
    // 130 and 133. Adding to the first turn's target instead would give 180.
    float before = dial();
    while (pulses() < 2) {
        before = dial();
        w.Frames(1);
    }
    const float after = dial();
    EXPECT_GT(before, 1.0f);
    EXPECT_LT(after, 89.0f);  // the first turn is not over
    w.Wait(1.0f);
    EXPECT_GE(dial(), before + 90.0f - 1e-3f);
    EXPECT_LE(dial(), after + 90.0f + 1e-3f);
    EXPECT_LT(dial(), 179.0f) << "not a second quarter added to the first";
}

TEST_F(SafeObstacleTest, ASafeOfOneOpensAtOnceWithoutAPulseOrATurn) {
    Place(1, 3);
    // The positions are copied before the shot because opening takes the money out of the safe and
    // sets it moving.
    const std::vector<Vec3> inside = {safe->caseMoneyList[0]->transform().position(),
                                      safe->caseMoneyList[1]->transform().position(),
                                      safe->caseMoneyList[2]->transform().position()};
    const pf::Quat door = safe->gate->transform().localRotation();
    w.Shoot(kSafeZ, 1.0f);
    while (!Open()) w.Frames(1);

    EXPECT_EQ(safe->gameObject().tag(), "Untagged");  // the runner passes it untouched
    EXPECT_EQ(pulses(), 0);
    EXPECT_EQ(safe->count, 0);
    EXPECT_TRUE(safe->collider->enabled());  // the safe stays hittable
    for (std::size_t i = 0; i < safe->caseMoneyList.size(); ++i) {
        pf::Rigidbody* money = safe->caseMoneyList[i];
        EXPECT_TRUE(money->gameObject().activeInHierarchy());
        EXPECT_FALSE(money->transform().IsChildOf(safe->transform())) << "off the safe's body, which tips over";
        EXPECT_EQ(money->transform().parent(), &w.level()->transform());
        EXPECT_LT(glm::length(money->transform().position() - inside[i]), 0.05f);  // where it lay inside
        EXPECT_EQ(money->velocity(), Vec3(0.0f, 1.0f, -2.0f));  // up and back towards the runner
    }

    w.Wait(0.6f);
    // The door is compared with its own recorded angles plus 160 degrees, so its closed pose need
    // not be the identity.
    EXPECT_TRUE(Turned(safe->gate->transform().localRotation(), pf::EulerFromQuat(door) + Vec3(0.0f, 160.0f, 0.0f)));
    EXPECT_TRUE(Turned(safe->transform().rotation(), Vec3(90.0f, 0.0f, 0.0f)));
    // The dial only went over with the safe: its own turn is untouched.
    EXPECT_TRUE(Turned(safe->circlePart->localRotation(), Vec3(0.0f)));
}

TEST_F(SafeObstacleTest, FreedMoneyGoesWithTheLevelCopyWhenTheNextRunReplacesIt) {
    Place(1);
    w.Hit(kSafeZ, 2.0f);
    // A Ref turns null when its object is destroyed, which a raw pointer cannot show. It is
    // asserted non-null first, so the null after Run comes from the level being replaced.
    pf::Ref<pf::GameObject> money(safe->caseMoneyList[0]->gameObject());
    ASSERT_TRUE(money);
    w.Run({});
    EXPECT_FALSE(money) << "money left behind would lie on the next run's track";
}

TEST_F(SafeObstacleTest, LaterHitsOnAnOpenSafeRepeatTheDestruction) {
    Place(1);
    const pf::Quat door = safe->gate->transform().localRotation();
    w.Hit(kSafeZ, 1.0f);
    w.Wait(0.6f);
    // The tipped safe's collider still lies in the line of fire, lower down.
    Bullet& again = w.Fire(Vec3(0.0f, 0.5f, kSafeZ - 3.0f), 1.0f);
    w.Wait(0.3f);
    EXPECT_FALSE(again.gameObject().activeSelf());
    // The count is not clamped at zero: 1, then 0, then -1.
    EXPECT_EQ(safe->count, -1);
    EXPECT_EQ(safe->countText->text, "-1");
    EXPECT_EQ(pulses(), 0);
    // The second push adds to the first, (0, 1, -2) twice.
    EXPECT_EQ(safe->caseMoneyList[0]->velocity(), Vec3(0.0f, 2.0f, -4.0f));  // pushed again
    w.Wait(0.6f);
    // The door turns on from where it stood open: 160 + 160 = 320 degrees.
    EXPECT_TRUE(Turned(safe->gate->transform().localRotation(), pf::EulerFromQuat(door) + Vec3(0.0f, 320.0f, 0.0f)));
}

TEST_F(SafeObstacleTest, WithNoLevelCopyFreedMoneyGoesToTheRootOfTheScene) {
    Place(1);
    // Without a current level there is no parent to hand the money to, and a null parent means the
    // scene root.
    w.levels->currentLevel = nullptr;
    w.Hit(kSafeZ, 1.0f);
    EXPECT_EQ(safe->caseMoneyList[0]->transform().parent(), nullptr);
    EXPECT_TRUE(safe->caseMoneyList[0]->gameObject().activeInHierarchy());
}

}  // namespace
