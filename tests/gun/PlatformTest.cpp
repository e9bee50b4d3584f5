/*
 * Fires pooled bullets through the physics world at one hand-built platform and checks what each
 * hit does to its count, money, hexagon and particles. Each test first calls Place, which rebuilds
 * the level with the platform on it, then fires with Shoot or Hit and reads the platform's state
 * between frames. The early tests cover hits the platform survives, the later ones the hit that
 * brings the count to 0 and what follows. Timing matters throughout, since pulses merge when hits
 * come close together and the pieces go through timed stages.
 */
#include <gtest/gtest.h>

#include "gun/ObstacleWorld.h"

namespace {

using obstacles::World;
using pf::Vec3;

// The 2-deep trigger spans z 9 to 11, so a bullet from Shoot starts at 8.4, 0.6 short of the near
// face.
constexpr float kPlatformZ = 10.0f;

class PlatformTest : public ::testing::Test {
protected:
    // Must come first in a test, as platform is null until the level is built. The counts are
    // captured by value because World keeps the builder after this call returns.
    void Place(int count, int money = 2, int pieces = 4) {
        w.Run([=, this](pf::Transform& level) {
            platform = &obstacles::AddPlatform(level, Vec3(0.0f, 0.0f, kPlatformZ), count, money, pieces);
        });
    }
    float MoneyUp(int i) const { return platform->moneyList[static_cast<std::size_t>(i)]->velocity().y; }
    int pulses() const { return platform->crackParticle->playCount(); }
    // Reads the hidden canvas, since the platform's own object stays active after demolition.
    bool Demolished() const { return !platform->platformCanvas->activeSelf(); }

    World w;
    Platform* platform = nullptr;
};

TEST_F(PlatformTest, EveryHitMakesTheMoneyHopEvenOneThatTakesNothingOff) {
    Place(10);
    EXPECT_EQ(platform->platformCountText->text, "10");
    // 0.5 rounds to 0, ties going to even, so the count stays at 10 while the bullet is still
    // spent.
    Bullet& bullet = w.Hit(kPlatformZ, 0.5f);
    EXPECT_FALSE(bullet.gameObject().activeSelf());  // spent on the platform
    EXPECT_EQ(platform->platformCount, 10);
    EXPECT_FLOAT_EQ(MoneyUp(0), 3.0f);
    EXPECT_FLOAT_EQ(MoneyUp(1), 3.0f);
    EXPECT_EQ(pulses(), 1);

    w.Wait(0.3f);
    // 2.5 rounds to 2, so 10 becomes 8. The wait before it lets the first pulse end, so this hit
    // starts a second.
    w.Hit(kPlatformZ, 2.5f);
    EXPECT_EQ(platform->platformCount, 8);
    EXPECT_EQ(platform->platformCountText->text, "8");
    EXPECT_FLOAT_EQ(MoneyUp(0), 3.0f);  // still rising from the first hop: the hit sets it, it does not add
    EXPECT_EQ(pulses(), 2);
}

TEST_F(PlatformTest, HitsWithinATenthOfASecondGiveOnePulseButEachCountsAndHops) {
    Place(10);
    const Vec3 scale = platform->hexagon->localScale();
    w.Shoot(kPlatformZ, 1.0f);
    w.Frames(3);  // 0.05 s later
    w.Shoot(kPlatformZ, 1.0f);
    w.Wait(0.15f);
    EXPECT_EQ(pulses(), 1);
    EXPECT_EQ(platform->platformCount, 8);
    EXPECT_FLOAT_EQ(MoneyUp(0), 3.0f);  // one hop, however many hits
    // The pulse went to x1.15 and back, once.
    EXPECT_NEAR(platform->hexagon->localScale().x, scale.x, 1e-5f);
    EXPECT_FALSE(platform->isActive);

    w.Hit(kPlatformZ, 1.0f);  // after the pulse: a new one
    EXPECT_EQ(pulses(), 2);
}

TEST_F(PlatformTest, ThePulseGrowsTheHexagonBy15Percent) {
    Place(10);
    w.Shoot(kPlatformZ, 1.0f);
    float largest = 0.0f;
    // Samples the scale after each frame because the peak is brief and may fall between two
    // frames, hence the tolerance.
    for (int i = 0; i < 12; ++i) {
        w.Frames(1);
        largest = std::max(largest, platform->hexagon->localScale().x);
    }
    EXPECT_NEAR(largest, 1.15f, 0.02f);
    EXPECT_GT(largest, 1.1f);
}

TEST_F(PlatformTest, ASurvivingHitEmitsFiveParticlesAndTheLastHitNone) {
    Place(3);
    w.Hit(kPlatformZ, 1.0f);
    // These are emitted without a play, so playCount stays 0. Particles live 10 s here, so the
    // totals add up over the hits: 5, 10, then 22.
    EXPECT_EQ(platform->demolishParticle->particles().size(), 5u);
    EXPECT_EQ(platform->demolishParticle->playCount(), 0);
    w.Wait(0.2f);
    w.Hit(kPlatformZ, 1.0f);
    EXPECT_EQ(platform->demolishParticle->particles().size(), 10u);

    w.Wait(0.2f);
    w.Hit(kPlatformZ, 1.0f);  // brings it to 0: the whole burst, without the five
    EXPECT_TRUE(Demolished());
    EXPECT_EQ(platform->demolishParticle->playCount(), 1);
    EXPECT_EQ(platform->demolishParticle->particles().size(), 10u + 12u);
}

TEST_F(PlatformTest, TheLastHitMakesTheMoneyHopAndDropInTheSameStep) {
    Place(1);
    w.Hit(kPlatformZ, 1.0f);
    EXPECT_TRUE(Demolished());
    EXPECT_EQ(platform->platformCountText->text, "0");
    // The hop sets 3, then the drop takes off 5, leaving -2. The reverse order would end at 3.
    EXPECT_FLOAT_EQ(MoneyUp(0), 3.0f - 5.0f);
    EXPECT_FLOAT_EQ(MoneyUp(1), 3.0f - 5.0f);
    EXPECT_EQ(pulses(), 1);  // the hit reaction runs before the count is tested
}

TEST_F(PlatformTest, DemolitionSendsThePiecesFlyingUnderTheLevelCopyThenShrinksThemAway) {
    // Twelve pieces instead of four give the left and right spread checks enough draws.
    Place(1, 2, 12);
    pf::Transform* level = &w.level()->transform();
    // Shoot with single frames, not Hit, so the state is read in the frame of the demolition,
    // before the pieces move on.
    w.Shoot(kPlatformZ, 1.0f);
    while (!Demolished()) w.Frames(1);
    const float demolishedAt = w.scene.time();

    EXPECT_FALSE(platform->colliders[0]->enabled());
    EXPECT_FALSE(platform->hexagonMeshRenderer->enabled());
    EXPECT_EQ(platform->demolishParticle->playCount(), 1);
    ASSERT_TRUE(platform->explodedHexagon->activeSelf());
    EXPECT_EQ(platform->explodedHexagon->transform().parent(), level);
    EXPECT_NEAR(platform->explodedHexagon->transform().position().z, kPlatformZ, 1e-4f);  // kept its place

    bool spreadLeft = false, spreadRight = false;
    for (pf::Rigidbody* piece : platform->explodedHexagonRigidbodies) {
        const Vec3 v = piece->velocity();
        EXPECT_GE(v.x, -8.0f);
        EXPECT_LE(v.x, 8.0f);
        EXPECT_GE(v.y, 3.0f);
        EXPECT_LE(v.y, 4.0f);
        EXPECT_GE(v.z, 3.0f);
        EXPECT_LE(v.z, 5.0f);
        spreadLeft = spreadLeft || v.x < -1.0f;
        spreadRight = spreadRight || v.x > 1.0f;
    }
    EXPECT_TRUE(spreadLeft && spreadRight) << "each piece draws its own velocity";

    // Flying for 1.5 s, then shrinking for 0.5 s.
    w.Wait(0.3f);
    EXPECT_TRUE(platform->crackParticle->particles().empty()) << "the crack was stopped, not left to its lifetime";
    // Subtracts the time already spent, landing at about 1.45 s, just before shrinking starts. The
    // next two waits reach about 1.75 s, mid-shrink, and 2.05 s, past its end.
    w.Wait(1.5f - (w.scene.time() - demolishedAt) - 0.05f);
    pf::Transform& piece = platform->explodedHexagon->transform().GetChild(0);
    EXPECT_FLOAT_EQ(piece.localScale().x, 1.0f);
    w.Wait(0.3f);
    EXPECT_LT(piece.localScale().x, 1.0f);
    EXPECT_GT(piece.localScale().x, 0.0f);
    EXPECT_TRUE(platform->explodedHexagon->activeSelf());
    w.Wait(0.3f);
    EXPECT_FLOAT_EQ(piece.localScale().x, 0.0f);
    EXPECT_FALSE(platform->explodedHexagon->activeSelf());
    EXPECT_FALSE(platform->hexagon->gameObject().activeSelf());
    EXPECT_TRUE(platform->gameObject().activeSelf());  // the money on it stays to be collected
}

TEST_F(PlatformTest, ADemolishedPlatformLetsBulletsThroughAndCanBeDemolishedAgain) {
    Place(1);
    w.Hit(kPlatformZ, 1.0f);
    Bullet& through = w.Hit(kPlatformZ, 1.0f);
    // Its lifetime is 2 s and only about 0.1 s has passed, so still being active means nothing
    // stopped it.
    EXPECT_TRUE(through.gameObject().activeSelf());
    EXPECT_EQ(platform->platformCount, 0);

    platform->PlatformDemolish();  // as a barrel's blast does
    EXPECT_EQ(platform->demolishParticle->playCount(), 2);
    // A direct call skips the hit reaction, so no hop resets the speed to 3 and the second drop
    // takes -2 to -7.
    EXPECT_FLOAT_EQ(MoneyUp(0), 3.0f - 5.0f - 5.0f);
}

}  // namespace
