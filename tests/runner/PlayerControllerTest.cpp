/*
 * Drives the running character through pointer input, phase changes, contacts, gates and
 * platforms, and checks its public state after whole frames. Every test works in its own
 * RunnerWorld, whose constructor has already run one frame so that components are started and
 * subscribed. Contacts come either from probes and gates that overlap the character, which need
 * frames to be noticed, or from direct calls to the handler or InteractWithGate, whose results can
 * be read at once. Order matters in the setup: StartStandingRun zeroes the speed and entering the
 * Game phase copies the income and clears some flags, so values a test depends on are set after
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RunnerWorld.h"
#include "flow/SaveLoad.h"
#include "runner/Gate.h"

namespace {

using pf::Vec3;

// Roll angle of the gun holder parent about z, in -180..180.
float Roll(const PlayerController& pc) {
    float z = pc.gunHolderParent->eulerAngles().z;
    // Angles above 180 are turned into negative ones, so a small roll to the negative side, such
    // as 359.6, reads as -0.4 and can be compared with the signed gun angles.
    return z > 180.0f ? z - 360.0f : z;
}

// ---------------------------------------------------------------------------- steering

struct SteerCase {
    const char* name;
    float startX;
    // World units of x for a drag across the whole screen width: at 10, 54 of 540 pixels move the
    // character 54 / 540 * 10 = 1 unit.
    float sensitivity;
    std::vector<float> pointerX;  // pixels, one frame each; the first frame presses
    float expectX;
    float expectTarget;  // roll target after the last frame
};

class Steering : public ::testing::TestWithParam<SteerCase> {};

// The screen is 540 pixels wide: 54 pixels are a tenth of it.
TEST_P(Steering, MovesByTheFrameDragTimesSensitivityWithinTheTrack) {
    const SteerCase& c = GetParam();
    RunnerWorld w;
    // Standing still leaves the drag as the only thing that moves the character, so the final x
    // depends on steering alone.
    w.StartStandingRun(c.startX);
    w.player->sensitivity = c.sensitivity;
    // The press frame only sets the point from which the next frame's motion is measured, so the
    // loop below starts at index 1.
    w.Press(c.pointerX.front());
    w.Frame();
    for (std::size_t i = 1; i < c.pointerX.size(); ++i) {
        w.MoveTo(c.pointerX[i]);
        w.Frame();
    }
    EXPECT_NEAR(w.player->transform().position().x, c.expectX, 1e-4f);
    // The target reflects the last frame's motion only, while x adds up the motion of all frames.
    EXPECT_NEAR(w.player->targetGunAngle, c.expectTarget, 1e-3f);
    EXPECT_TRUE(w.player->isTouch);
}

// The roll target goes against the drag and is clamped to 20 either way: 0.54 pixels give -10, so
// 54 pixels would give -1000 and are cut to -20. In OnlyEachFramesMotionCounts two drags of 27
// pixels add 0.5 each, and the motionless last frame returns the target to 0. In
// LeavesTheEdgeAtOnce x goes from 2.5 to 3.5, is held at 3, then drops by 0.5 to 2.5; if the
// overshoot were remembered, it would end at 3.
INSTANTIATE_TEST_SUITE_P(
    Drags, Steering,
    ::testing::Values(
        SteerCase{"PressAloneMovesNothing", 1.0f, 10.0f, {200.0f}, 1.0f, 0.0f},
        SteerCase{"TenthOfTheScreenRight", 0.0f, 10.0f, {200.0f, 254.0f}, 1.0f, -20.0f},
        SteerCase{"TenthOfTheScreenLeft", 0.0f, 10.0f, {254.0f, 200.0f}, -1.0f, 20.0f},
        SteerCase{"SensitivityScales", 0.0f, 5.0f, {200.0f, 254.0f}, 0.5f, -20.0f},
        SteerCase{"OnlyEachFramesMotionCounts", 0.0f, 10.0f, {100.0f, 127.0f, 154.0f, 154.0f}, 1.0f, 0.0f},
        SteerCase{"SmallDragRollsWithinTheClamp", 0.0f, 10.0f, {200.0f, 200.54f}, 0.01f, -10.0f},
        SteerCase{"StopsAtTheRightEdge", 2.5f, 10.0f, {100.0f, 154.0f}, 3.0f, -20.0f},
        SteerCase{"StopsAtTheLeftEdge", -2.5f, 10.0f, {154.0f, 100.0f}, -3.0f, 20.0f},
        SteerCase{"LeavesTheEdgeAtOnce", 2.5f, 10.0f, {100.0f, 154.0f, 127.0f}, 2.5f, 20.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerSteering, ReleaseClearsTheTargetAndTheRollDriftsBackTwoPercentPerFrame) {
    RunnerWorld w;
    w.StartStandingRun();
    w.Press(200.0f);
    w.Frame();
    w.MoveTo(254.0f);
    w.Frame();  // target -20; the roll moved 2 % of the way
    EXPECT_FLOAT_EQ(w.player->targetGunAngle, -20.0f);
    // Two percent of the way from 0 to -20 is -0.4. The step is taken once per frame.
    EXPECT_NEAR(w.player->currentGunAngle, -0.4f, 1e-5f);
    EXPECT_NEAR(Roll(*w.player), -0.4f, 1e-3f);

    // A larger angle set by hand makes the drift easy to measure: 10 * 0.98 = 9.8 after one frame
    // and 9.8 * 0.98 = 9.604 after two.
    w.player->currentGunAngle = 10.0f;
    w.Release();
    w.Frame();
    EXPECT_FALSE(w.player->isTouch);
    EXPECT_FLOAT_EQ(w.player->targetGunAngle, 0.0f);
    EXPECT_NEAR(w.player->currentGunAngle, 9.8f, 1e-5f);
    w.Frame();
    EXPECT_NEAR(w.player->currentGunAngle, 9.604f, 1e-5f);
    EXPECT_NEAR(Roll(*w.player), 9.604f, 1e-3f);
}

TEST(PlayerSteering, RollTargetIsClampedAndStoredBack) {
    RunnerWorld w;
    w.StartStandingRun();
    // No pointer is down, so no drag overwrites this value; the frame cuts 50 to 20 and then rolls
    // 2 % of the way, to 0.4.
    w.player->targetGunAngle = 50.0f;
    w.Frame();
    EXPECT_FLOAT_EQ(w.player->targetGunAngle, 20.0f);
    EXPECT_NEAR(w.player->currentGunAngle, 0.4f, 1e-5f);
}

TEST(PlayerSteering, AStillFingerSetsTheTargetBackToZero) {
    RunnerWorld w;
    w.StartStandingRun();
    w.Press(200.0f);
    w.Frame();
    w.MoveTo(260.0f);
    w.Frame();
    ASSERT_FLOAT_EQ(w.player->targetGunAngle, -20.0f);
    w.Frame();  // held, not moved
    EXPECT_FLOAT_EQ(w.player->targetGunAngle, 0.0f);
}

TEST(PlayerSteering, NoSteeringOrDrivingOutsideTheRun) {
    RunnerWorld w;
    w.Phase(GamePhase::Merge);
    // A nonzero speed and a real drag are both supplied, so only the Merge phase can be what keeps
    // the character still.
    w.player->speed = 8.0f;
    w.Press(100.0f);
    w.Frame();
    w.MoveTo(300.0f);
    w.Frames(3);
    EXPECT_FLOAT_EQ(w.player->transform().position().x, 0.0f);
    EXPECT_FALSE(w.player->isTouch);
    EXPECT_NEAR(w.player->rb->velocity().z, 0.0f, 1e-5f);
}

// ---------------------------------------------------------------------------- driving and phases

TEST(PlayerRun, DrivesForwardAtSpeedWithNoSidewaysVelocity) {
    RunnerWorld w;
    w.Phase(GamePhase::Game);
    w.player->speed = 6.0f;
    // Sideways and upward velocity are given on purpose: driving has to replace the whole vector,
    // not just its z part.
    w.player->rb->SetVelocity(Vec3(4.0f, 2.0f, 0.0f));
    w.Wait(1.0f);
    const Vec3 v = w.player->rb->velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, 6.0f, 1e-4f);
    // One frame at speed 6 covers 0.1 units, so the tolerance allows for a frame or two of
    // difference at the start and end of the wait.
    EXPECT_NEAR(w.player->transform().position().z, 6.0f, 0.25f);
}

TEST(PlayerRun, GameStartCopiesIncomeAndClearsFinishAndTripleOnly) {
    RunnerWorld w;
    // Leftovers of an earlier run are set before the phase change, to tell apart what the start of
    // a run resets and what it carries over: the gate lock, the speed and the roll stay as they
    // were.
    w.flow->levelManager.income = 7;
    w.player->isFinish = true;
    w.player->isGate = true;
    w.player->speed = 3.0f;
    w.player->currentGunAngle = 5.0f;
    w.gun->isTriple = true;
    w.Phase(GamePhase::Game);
    EXPECT_EQ(w.player->income, 7);
    EXPECT_FALSE(w.player->isFinish);
    EXPECT_FALSE(w.gun->isTriple);
    EXPECT_TRUE(w.player->isGate);
    EXPECT_FLOAT_EQ(w.player->speed, 3.0f);
    EXPECT_FLOAT_EQ(w.player->currentGunAngle, 5.0f);
}

TEST(PlayerRun, MergePutsTheCharacterAtTheOriginAtRest) {
    RunnerWorld w;
    w.Phase(GamePhase::Game);
    w.player->speed = 9.0f;
    w.Wait(0.5f);
    w.player->transform().SetPosition(Vec3(2.0f, 0.5f, 40.0f));
    w.Phase(GamePhase::Merge);
    // Read before any frame runs, so the reset has to happen inside the phase change itself. The
    // frames afterwards show that nothing moves the character away again.
    EXPECT_EQ(w.player->transform().position(), Vec3(0.0f));
    EXPECT_EQ(w.player->rb->velocity(), Vec3(0.0f));
    w.Frames(3);
    EXPECT_NEAR(glm::length(w.player->transform().position()), 0.0f, 1e-4f);
}

// ---------------------------------------------------------------------------- contacts through the physics world

// Each tag the character reacts to, met through a trigger placed where the character is.
TEST(PlayerContacts, EachTagActsThroughTheTriggerOfTheCharacter) {
    // The character stands at the origin, where Tagged puts its probes by default, so each probe
    // overlaps it from the start, and two frames let the contact arrive. The End probe comes last
    // because it leaves the Game phase, which the earlier checks rely on.
    RunnerWorld w;
    w.flow->levelManager.income = 4;
    w.StartStandingRun();
    const int gold = w.flow->saveLoad.playerProgress.gold;

    pf::Collider& finish = w.Tagged("Finish");
    w.Frames(2);
    EXPECT_TRUE(w.player->isFinish);

    pf::Collider& bonus = w.Tagged("Bonus");
    w.Frames(2);
    EXPECT_TRUE(w.gun->isTriple);
    EXPECT_FALSE(bonus.gameObject().activeSelf());

    const auto thrown = w.pool->moneyList.size();
    const int medium = w.player->MediumHapticFeedback->playCount();
    w.Tagged("Obstacle");
    w.Frames(2);
    EXPECT_EQ(w.pool->moneyList.size(), thrown + 1);
    EXPECT_EQ(w.player->MediumHapticFeedback->playCount(), medium + 1);
    EXPECT_EQ(w.flow->saveLoad.playerProgress.gold, gold);  // a thrown pickup is not collected yet

    w.Tagged("Untagged");
    w.Tagged("Enemy");
    w.Frames(2);
    EXPECT_EQ(w.flow->gameManager.currentGamePhase, GamePhase::Game);

    w.Tagged("End");
    w.Frames(2);
    EXPECT_EQ(w.flow->gameManager.currentGamePhase, GamePhase::End);
    EXPECT_TRUE(finish.gameObject().activeSelf());  // the finish line stays
}

TEST(PlayerContacts, EndStopsSteeringAndDrivingAtOnce) {
    RunnerWorld w;
    w.StartStandingRun();
    w.player->speed = 5.0f;
    w.Frames(2);
    // The character has driven for two frames, so the probe is placed at its current z to be sure
    // of an overlap.
    w.Tagged("End", Vec3(0.0f, 1.0f, w.player->transform().position().z));
    w.Frames(2);
    ASSERT_EQ(w.flow->gameManager.currentGamePhase, GamePhase::End);
    // If driving went on, the velocity would follow this new speed to 50; the limit of 10 below
    // lies well between that and the old speed of 5.
    w.player->speed = 50.0f;
    const float x = w.player->transform().position().x;
    w.Press(100.0f);
    w.Frames(2);
    w.MoveTo(300.0f);
    w.Frames(3);
    EXPECT_FLOAT_EQ(w.player->transform().position().x, x);
    EXPECT_LT(w.player->rb->velocity().z, 10.0f);
}

TEST(PlayerContacts, AThrownPickupIsCountedOnceWithTheRunsIncome) {
    RunnerWorld w;
    w.flow->levelManager.income = 6;
    w.StartStandingRun();
    w.flow->levelManager.income = 100;  // changed mid-run: the run keeps the income it started with
    const int gold = w.flow->saveLoad.playerProgress.gold;
    const int runGold = w.flow->gameManager.goldCollectedThisLevel;

    // The thrown pickup has a solid and a trigger sphere: both overlap the character.
    pf::GameObject* money = nullptr;
    w.scene.Build([&] {
        money = &w.scene.Instantiate(w.pool->moneyPrefab, &w.level->transform());
        money->transform().SetPosition(Vec3(0.0f, 1.0f, 0.0f));
        // Without gravity the pickup stays at the character's height instead of falling while the
        // frames run.
        money->GetComponent<pf::Rigidbody>()->useGravity = false;
    });
    w.Frames(4);
    // Six, not twelve: two overlapping spheres still count as one pickup. Six, not a hundred: the
    // income was copied when the run started.
    EXPECT_EQ(w.flow->saveLoad.playerProgress.gold, gold + 6);
    EXPECT_EQ(w.flow->gameManager.goldCollectedThisLevel, runGold + 6);
    EXPECT_EQ(w.player->dollarCollectParticle->playCount(), 1);
    EXPECT_NEAR(glm::distance(w.player->dollarCollectParticle->transform().position(), Vec3(0.0f, 1.0f, 0.0f)), 0.0f,
                0.2f);

    // Touching it again (the character passes it again) finds its colliders off.
    w.PutPlayer(Vec3(0.0f, 0.0f, 5.0f));
    // The character is moved away and back so that a fresh overlap would begin if the colliders
    // were still on.
    w.Frames(2);
    w.PutPlayer(Vec3(0.0f));
    w.Frames(2);
    EXPECT_EQ(w.flow->saveLoad.playerProgress.gold, gold + 6);
    EXPECT_EQ(w.flow->gameManager.goldCollectedThisLevel, runGold + 6);
}

TEST(PlayerContacts, BonusLastsUntilTheNextRun) {
    RunnerWorld w;
    w.StartStandingRun();
    w.Tagged("Bonus");
    w.Frames(2);
    ASSERT_TRUE(w.gun->isTriple);
    // The triple shot survives both End and Merge; only the next start of the Game phase clears
    // it.
    w.Phase(GamePhase::End);
    w.Phase(GamePhase::Merge);
    EXPECT_TRUE(w.gun->isTriple);
    w.Phase(GamePhase::Game);
    EXPECT_FALSE(w.gun->isTriple);
}

// ---------------------------------------------------------------------------- gates

TEST(PlayerGates, RunningThroughAGateAppliesItOnceAndRemovesIt) {
    RunnerWorld w;
    w.Phase(GamePhase::Game);
    w.gun->currentFirePower = 5.0f;
    w.player->speed = 9.0f;
    pf::GameObject& gate = w.Place({{"kind", "Gate"}, {"position", {0, 0, 4}}, {"type", 2}, {"value", 10}});
    // At 9 units per second the gate at z 4 is reached in under half a second, so after this wait
    // the lock is still on, and a second later it has run out.
    w.Wait(1.0f);
    EXPECT_FLOAT_EQ(w.gun->currentFirePower, 15.0f);
    EXPECT_FALSE(gate.activeSelf());
    EXPECT_TRUE(w.player->isGate);
    EXPECT_EQ(w.player->greenGateParticle->playCount(), 1);
    w.Wait(1.0f);
    EXPECT_FALSE(w.player->isGate);
}

TEST(PlayerGates, OfTwoGatesSideBySideOnlyTheFirstCountsEvenAfterTheLock) {
    RunnerWorld w;
    w.Phase(GamePhase::Game);
    w.gun->currentFireRate = 0.5f;
    w.gun->currentFirePower = 5.0f;
    w.player->speed = 9.0f;
    pf::GameObject& left = w.Place({{"kind", "Gate"}, {"position", {-1.5, 0, 4}}, {"type", 0}, {"value", 10}});
    pf::GameObject& right = w.Place({{"kind", "Gate"}, {"position", {1.5, 0, 4}}, {"type", 2}, {"value", 10}});
    w.Wait(1.0f);
    // Which gate is met first is left open, so the test finds out which one was switched off and
    // expects the change that belongs to it.
    const bool leftTaken = !left.activeSelf();
    const bool rightTaken = !right.activeSelf();
    EXPECT_NE(leftTaken, rightTaken);  // exactly one
    const float rateChange = w.gun->currentFireRate - 0.5f;
    const float powerChange = w.gun->currentFirePower - 5.0f;
    if (leftTaken) {
        EXPECT_NEAR(rateChange, -0.1f, 1e-5f);
        EXPECT_FLOAT_EQ(powerChange, 0.0f);
    } else {
        EXPECT_FLOAT_EQ(rateChange, 0.0f);
        EXPECT_FLOAT_EQ(powerChange, 10.0f);
    }
    w.Wait(2.0f);  // past the lock: the other gate, already passed, is never applied
    EXPECT_FALSE(w.player->isGate);
    EXPECT_NEAR(w.gun->currentFireRate - 0.5f, rateChange, 1e-6f);
    EXPECT_FLOAT_EQ(w.gun->currentFirePower - 5.0f, powerChange);
    EXPECT_TRUE(left.activeSelf() || right.activeSelf());
}

TEST(PlayerGates, AGateTouchedDuringTheLockIsIgnoredEntirely) {
    RunnerWorld w;
    w.StartStandingRun();
    w.gun->currentFirePower = 5.0f;
    pf::GameObject& first = w.Place({{"kind", "Gate"}, {"position", {0, 0, 0}}, {"type", 2}, {"value", 10}});
    w.Frames(2);
    ASSERT_FALSE(first.activeSelf());
    // Still inside the lock set by the first gate, so the second one has to stay active, change
    // nothing and play no effect.
    w.Wait(1.0f);
    pf::GameObject& second = w.Place({{"kind", "Gate"}, {"position", {0, 0, 0}}, {"type", 2}, {"value", 10}});
    w.Frames(2);
    EXPECT_TRUE(second.activeSelf());
    EXPECT_FLOAT_EQ(w.gun->currentFirePower, 15.0f);
    EXPECT_EQ(w.player->greenGateParticle->playCount(), 1);
}

// Type 0 changes the fire rate by -value / 100, type 1 the range by value / 50 and type 2 the
// power by the value itself. With -20, type 0 gives +0.2. Other types, such as 7 and -1, change no
// stat but still play a colour. Green needs a value above zero, so zero plays red.
struct GateEffect {
    int type;
    float value;
    float rate, range, power;  // expected changes
    bool green;
};

class GateEffects : public ::testing::TestWithParam<GateEffect> {};

TEST_P(GateEffects, ChangeOneStatAndPlayTheColourOfTheValue) {
    const GateEffect& c = GetParam();
    RunnerWorld w;
    w.StartStandingRun();
    w.gun->currentFireRate = 0.5f;
    w.gun->currentFireRange = 1.0f;
    w.gun->currentFirePower = 5.0f;
    // Placed 30 units ahead of a standing character, so the gate is applied only by the direct
    // call below and not a second time by contact.
    pf::GameObject& gate = w.Place({{"kind", "Gate"}, {"position", {0, 0, 30}}, {"type", c.type}, {"value", c.value}});
    w.player->InteractWithGate(*gate.GetComponent<Gate>());
    EXPECT_NEAR(w.gun->currentFireRate, 0.5f + c.rate, 1e-5f);
    EXPECT_NEAR(w.gun->currentFireRange, 1.0f + c.range, 1e-5f);
    EXPECT_NEAR(w.gun->currentFirePower, 5.0f + c.power, 1e-5f);
    EXPECT_EQ(w.player->greenGateParticle->playCount(), c.green ? 1 : 0);
    EXPECT_EQ(w.player->redGateParticle->playCount(), c.green ? 0 : 1);

    // Every gate spins the gun holder almost a full turn and sets it straight at the end.
    w.Wait(0.2f);
    // The dot product with the identity rotation is the cosine of half the angle, so below 0.9
    // means turned by more than about 52 degrees. The absolute value is needed because a
    // quaternion and its negative are the same rotation.
    EXPECT_LT(std::abs(glm::dot(w.player->gunHolder->localRotation(), pf::Quat(1, 0, 0, 0))), 0.9f);
    w.Wait(0.3f);
    EXPECT_NEAR(std::abs(glm::dot(w.player->gunHolder->localRotation(), pf::Quat(1, 0, 0, 0))), 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Gates, GateEffects,
                         ::testing::Values(GateEffect{0, 10.0f, -0.1f, 0.0f, 0.0f, true},
                                           GateEffect{0, -20.0f, 0.2f, 0.0f, 0.0f, false},
                                           GateEffect{1, 10.0f, 0.0f, 0.2f, 0.0f, true},
                                           GateEffect{1, -5.0f, 0.0f, -0.1f, 0.0f, false},
                                           GateEffect{2, 10.0f, 0.0f, 0.0f, 10.0f, true},
                                           GateEffect{2, 0.0f, 0.0f, 0.0f, 0.0f, false},
                                           GateEffect{7, 10.0f, 0.0f, 0.0f, 0.0f, true},
                                           GateEffect{-1, -3.0f, 0.0f, 0.0f, 0.0f, false}));

TEST(PlayerGates, NoBoundIsAppliedToTheResult) {
    RunnerWorld w;
    w.StartStandingRun();
    w.gun->currentFireRate = 0.1f;
    pf::GameObject& gate = w.Place({{"kind", "Gate"}, {"position", {0, 0, 30}}, {"type", 0}, {"value", 50}});
    w.player->InteractWithGate(*gate.GetComponent<Gate>());
    // 0.1 - 50 / 100 = -0.4: the rate is allowed to go below zero.
    EXPECT_NEAR(w.gun->currentFireRate, -0.4f, 1e-5f);
}

// ---------------------------------------------------------------------------- platforms

class PlatformKnock : public ::testing::Test {
protected:
    void SetUp() override {
        w.StartStandingRun();
        w.player->speed = kSpeed;
        platform = &w.Tagged("Platform", Vec3(0.0f, 0.0f, 500.0f));  // far away: touched by hand
    }
    void Touch() { ContactAccess::Enter(*w.player, *platform); }
    // The speed `seconds` after the moment of the first contact.
    float SpeedAt(float seconds) {
        // Time already passed since `start` is subtracted, so successive calls name moments on one
        // clock and frame rounding does not add up. A moment already past runs no frame.
        w.Wait(seconds - (w.scene.time() - start));
        return w.player->speed;
    }

    static constexpr float kSpeed = 5.0f;
    RunnerWorld w;
    pf::Collider* platform = nullptr;
    // Tests set this just before the first Touch, because SpeedAt measures from it.
    float start = 0.0f;
};

TEST_F(PlatformKnock, BeforeTheFinishThrowsBackForAQuarterSecond) {
    const auto thrown = w.pool->moneyList.size();
    start = w.scene.time();
    Touch();
    // The handler is called directly, so the speed is already changed from 5 to -10 without a
    // frame.
    EXPECT_FLOAT_EQ(w.player->speed, -2.0f * kSpeed);
    EXPECT_EQ(w.pool->moneyList.size(), thrown + 1);
    EXPECT_EQ(w.player->LightHapticFeedback->playCount(), 1);
    EXPECT_FLOAT_EQ(SpeedAt(0.2f), -2.0f * kSpeed);
    EXPECT_NEAR(w.player->rb->velocity().z, -2.0f * kSpeed, 1e-4f);
    EXPECT_FLOAT_EQ(SpeedAt(0.3f), kSpeed);
    EXPECT_EQ(w.flow->gameManager.currentGamePhase, GamePhase::Game);
}

TEST_F(PlatformKnock, TwoContactsATenthApartEndOnTheStartingSpeed) {
    start = w.scene.time();
    Touch();
    EXPECT_FLOAT_EQ(SpeedAt(0.05f), -2.0f * kSpeed);
    w.Wait(0.1f - (w.scene.time() - start));
    Touch();
    EXPECT_FLOAT_EQ(w.player->speed, 4.0f * kSpeed);
    EXPECT_FLOAT_EQ(SpeedAt(0.2f), 4.0f * kSpeed);
    EXPECT_FLOAT_EQ(SpeedAt(0.3f), -2.0f * kSpeed);
    EXPECT_FLOAT_EQ(SpeedAt(0.4f), kSpeed);
    EXPECT_EQ(w.player->LightHapticFeedback->playCount(), 2);
}

TEST_F(PlatformKnock, AfterTheFinishEndsTheLevelWithoutKnockBackOrPickup) {
    w.player->isFinish = true;
    const auto thrown = w.pool->moneyList.size();
    start = w.scene.time();
    Touch();
    EXPECT_EQ(w.flow->gameManager.currentGamePhase, GamePhase::End);
    EXPECT_FLOAT_EQ(w.player->speed, kSpeed);
    EXPECT_EQ(w.pool->moneyList.size(), thrown);
    // Half a second is past the moment when a knock back would be undone, so this also shows that
    // no delayed speed change was left waiting.
    EXPECT_FLOAT_EQ(SpeedAt(0.5f), kSpeed);
}

TEST(PlayerObstacle, KnocksTheGunHolderAsideAndBack) {
    RunnerWorld w;
    w.StartStandingRun();
    // Far out of reach, so the handler runs exactly once, through the direct call, and the swing
    // has a known starting moment.
    pf::Collider& obstacle = w.Tagged("Obstacle", Vec3(0.0f, 0.0f, 500.0f));
    ContactAccess::Enter(*w.player, obstacle);
    w.Wait(0.15f);
    EXPECT_NEAR(w.player->gunHolder->eulerAngles().y, 60.0f, 1.0f);
    w.Wait(0.2f);
    EXPECT_NEAR(std::abs(glm::dot(w.player->gunHolder->localRotation(), pf::Quat(1, 0, 0, 0))), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(w.player->speed, 0.0f);  // an obstacle does not throw the character back
}

}  // namespace
