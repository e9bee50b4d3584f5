/*
 * Checks how an enemy placed through its level kind answers contacts, Death() and BridgeDown(). A
 * bullet's touch leads to a single death, which switches the collider off, plays the animation and
 * particles and fades the enemy's own material. Contacts are found while frames are stepped, so
 * the tests put tagged colliders on the enemy and then run two frames.
 */
#include <gtest/gtest.h>

#include "RunnerWorld.h"
#include "runner/EnemyController.h"

namespace {

EnemyController& PlaceEnemy(RunnerWorld& w, pf::Vec3 at, bool canMove = false) {
    pf::GameObject& root =
        w.Place({{"kind", "Enemy"}, {"position", {at.x, at.y, at.z}}, {"canMove", canMove}});
    return *root.GetComponent<EnemyController>();
}

pf::Color DeathColor(const RunnerWorld& w) { return w.tuning.Object("EnemyController").Color("deathColor"); }

TEST(Enemy, OneBulletKillsItAndIsSpentASecondInTheSameStepIsNot) {
    RunnerWorld w;
    EnemyController& enemy = PlaceEnemy(w, pf::Vec3(0.0f, 0.0f, 30.0f));
    w.Frames(2);
    ASSERT_EQ(enemy.gameObject().tag(), "Enemy");
    // Both bullets are in place before the next frame, so their contacts arrive in the same step
    // and the second meets an enemy that has just died.
    pf::Collider& first = w.Tagged("Bullet", pf::Vec3(0.0f, 1.0f, 30.0f));
    pf::Collider& second = w.Tagged("Bullet", pf::Vec3(0.0f, 1.2f, 30.0f));
    w.Frames(2);
    EXPECT_TRUE(enemy.isDead);
    EXPECT_FALSE(enemy.coll->enabled());
    // The two flags add up to 1 when exactly one bullet was spent; which one depends on the order
    // of the contacts, so it is left open.
    EXPECT_EQ(first.gameObject().activeSelf() + second.gameObject().activeSelf(), 1);
    EXPECT_EQ(enemy.anmtr->triggerCount(), 1);
    EXPECT_EQ(enemy.anmtr->lastTrigger(), "Death00");
    EXPECT_EQ(enemy.deathParticle->playCount(), 1);

    pf::Collider& late = w.Tagged("Bullet", pf::Vec3(0.0f, 1.0f, 30.0f));
    w.Frames(2);
    EXPECT_TRUE(late.gameObject().activeSelf());  // a dead enemy spends no bullet
}

TEST(Enemy, OtherContactsDoNothing) {
    RunnerWorld w;
    EnemyController& enemy = PlaceEnemy(w, pf::Vec3(0.0f, 0.0f, 30.0f));
    pf::Collider& money = w.Tagged("Money", pf::Vec3(0.0f, 1.0f, 30.0f));
    // The character's tag is tried as well: touching the enemy does not kill it.
    w.Tagged("Player", pf::Vec3(0.0f, 1.0f, 30.0f));
    w.Frames(2);
    EXPECT_FALSE(enemy.isDead);
    EXPECT_TRUE(money.gameObject().activeSelf());
}

TEST(Enemy, DeathFadesItsOwnBodyToTheDeathColourInASecond) {
    RunnerWorld w;
    EnemyController& dying = PlaceEnemy(w, pf::Vec3(-1.0f, 0.0f, 30.0f));
    // A second enemy of the same kind shows that the fade stays with the one that dies.
    EnemyController& standing = PlaceEnemy(w, pf::Vec3(1.0f, 0.0f, 30.0f));
    const pf::Color live = standing.renderer->material().color;
    dying.Death();
    w.Wait(0.5f);
    EXPECT_NE(dying.renderer->material().color, DeathColor(w));
    // 1.1 s in all, just past the one-second fade, so the colour must have arrived.
    w.Wait(0.6f);
    const pf::Color faded = dying.renderer->material().color;
    const pf::Color target = DeathColor(w);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(faded[i], target[i], 1e-4f);
    EXPECT_EQ(standing.renderer->material().color, live);
    EXPECT_EQ(dying.liveMaterial->color, live);  // the shared material is not touched
    EXPECT_TRUE(dying.gameObject().activeSelf());
}

// Death() itself does not check isDead, so each call fires the trigger and the particles. That a
// shot enemy dies once is the doing of the contact side, and other callers must keep count
// themselves.
TEST(Enemy, DeathOnADeadEnemyPlaysTheEffectsAgain) {
    RunnerWorld w;
    EnemyController& enemy = PlaceEnemy(w, pf::Vec3(0.0f, 0.0f, 30.0f));
    enemy.Death();
    enemy.Death();
    EXPECT_EQ(enemy.deathParticle->playCount(), 2);
    EXPECT_EQ(enemy.anmtr->triggerCount(), 2);
}

class EnemyRun : public ::testing::TestWithParam<bool> {};

TEST_P(EnemyRun, RunsOnlyWhenItCanMove) {
    RunnerWorld w;
    EnemyController& enemy = PlaceEnemy(w, pf::Vec3(0.0f, 0.0f, 30.0f), GetParam());
    w.Frames(3);
    EXPECT_EQ(enemy.anmtr->GetBool("isRun"), GetParam());
    // canMove changes the animation only; the position has to match exactly after three frames.
    EXPECT_EQ(enemy.transform().position(), pf::Vec3(0.0f, 0.0f, 30.0f));  // nothing moves it
}

INSTANTIATE_TEST_SUITE_P(CanMove, EnemyRun, ::testing::Bool());

TEST(Enemy, DropsTenUnitsFromAnOpeningBridgeInTwoSeconds) {
    RunnerWorld w;
    EnemyController& enemy = PlaceEnemy(w, pf::Vec3(0.5f, 2.0f, 30.0f));
    // The drop is relative to where the enemy stands: from y 2 it ends at 2 - 10 = -8, with x
    // unchanged.
    enemy.BridgeDown();
    EXPECT_EQ(enemy.anmtr->lastTrigger(), "Jump");
    w.Wait(1.0f);
    const float midway = enemy.transform().position().y;
    // Halfway through, only a place strictly between start and end is asked for, so the easing of
    // the fall may change freely.
    EXPECT_LT(midway, 2.0f);
    EXPECT_GT(midway, -8.0f);
    w.Wait(1.05f);
    EXPECT_FLOAT_EQ(enemy.transform().position().y, -8.0f);
    EXPECT_FLOAT_EQ(enemy.transform().position().x, 0.5f);
    // Falling is not dying: the flag stays unset even at the bottom.
    EXPECT_FALSE(enemy.isDead);
}

}  // namespace
