// The built-in player's lane choice on a real runner, with real gates from the level kinds:
// it runs for what helps, away from what hurts, and passes through what the gate lock
// would make it pass through anyway.

#include <gtest/gtest.h>

#include <cmath>

#include "player/Steering.h"
#include "runner/PlayerController.h"
#include "runner/RunnerWorld.h"

namespace {

struct GateCase {
    const char* what;
    float leftValue;   // gate at x -2.5 (0: none)
    float rightValue;  // gate at x +2.5 (0: none)
    float lockLeft;    // seconds the gate lock still holds (the player's isGate set when > 0)
    float expectSign;  // -1 into the left lane, +1 the right (a gate touches from 0.55 on), 0 stays
};

class SteeringGates : public ::testing::TestWithParam<GateCase> {};

TEST_P(SteeringGates, PicksTheLaneTheGatesAskFor) {
    const GateCase& c = GetParam();
    RunnerWorld w;
    w.StartStandingRun(0.0f);
    if (c.leftValue != 0.0f) w.Place({{"kind", "Gate"}, {"position", {-2.5, 0, 10}}, {"type", 0}, {"value", c.leftValue}});
    if (c.rightValue != 0.0f) w.Place({{"kind", "Gate"}, {"position", {2.5, 0, 10}}, {"type", 0}, {"value", c.rightValue}});
    w.player->isGate = c.lockLeft > 0.0f;

    Steering steering;
    steering.StartRun(0.0f);
    const float x = steering.Target(*w.player, w.level, c.lockLeft);
    if (c.expectSign < 0.0f) EXPECT_LT(x, -0.5f) << c.what;
    else if (c.expectSign > 0.0f) EXPECT_GT(x, 0.5f) << c.what;
    else EXPECT_NEAR(x, 0.0f, 0.3f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SteeringGates,
    ::testing::Values(GateCase{"green left, red right", 5.0f, -5.0f, 0.0f, -1.0f},
                      GateCase{"red left, green right", -5.0f, 5.0f, 0.0f, 1.0f},
                      GateCase{"one green gate", 0.0f, 5.0f, 0.0f, 1.0f},
                      // Standing still, the gate 10 ahead is reached within the lock: it
                      // would be passed through, so it is worth nothing.
                      GateCase{"green gate behind the lock", 0.0f, 5.0f, PlayerController::kGateLockSeconds * 20.0f, 0.0f},
                      GateCase{"green gate after the lock", 0.0f, 5.0f, 0.01f, 1.0f}));

// The steering keeps the level's objects between looks: money that leaves the copy stops
// pulling and money that joins it pulls from the next look on (the runner would otherwise
// hold its lane, which it prefers by a little).
TEST(Steering, FollowsMoneyThatJoinsAndLeavesTheLevelCopy) {
    RunnerWorld w;
    w.StartStandingRun(0.0f);
    Steering steering;
    steering.StartRun(0.0f);
    EXPECT_NEAR(steering.Target(*w.player, w.level, 0.0f), 0.0f, 0.3f) << "nothing to go for";
    pf::GameObject& right = w.Place({{"kind", "Money"}, {"position", {2.5, 0, 8}}});
    EXPECT_GT(steering.Target(*w.player, w.level, 0.0f), 0.5f);

    w.scene.Destroy(right);
    w.Frame();  // gone from the copy
    w.Place({{"kind", "Money"}, {"position", {-2.5, 0, 8}}});
    EXPECT_LT(steering.Target(*w.player, w.level, 0.0f), -0.5f);
    w.level->transform().children().back()->gameObject().SetActive(false);  // collected
    w.Place({{"kind", "Money"}, {"position", {2.5, 0, 8}}});
    EXPECT_GT(steering.Target(*w.player, w.level, 0.0f), 0.5f);
}

// What an object is on the track comes from its kind: a pickup of a kind of its own pulls
// like money.
TEST(Steering, GoesForAPickupOfAKindItHasNeverHeardOf) {
    RunnerWorld w;
    w.kinds["Gem"] = {[](const DataReader&, const std::vector<std::string>&) {},
                      [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                          pf::GameObject& gem = ctx.scene.CreateObject("Gem", ctx.parent);
                          gem.transform().SetLocalPosition(o.Vec3("position"));
                          auto& trigger = gem.AddComponent<pf::Collider>();
                          trigger.shape = pf::ColliderShape::Sphere;
                          trigger.radius = 0.3f;
                          trigger.isTrigger = true;
                          return gem;
                      },
                      nullptr, nullptr, [](const pf::GameObject&) {
                          TrackFacts f;
                          f.role = TrackFacts::Role::Pickup;
                          f.live = true;
                          return f;
                      }};
    w.StartStandingRun(0.0f);
    w.Place({{"kind", "Gem"}, {"position", {-2.5, 0, 8}}});
    Steering steering;
    steering.StartRun(0.0f);
    EXPECT_LT(steering.Target(*w.player, w.level, 0.0f), -0.5f);
}

// Without a level copy the target stays where it was.
TEST(Steering, WithoutALevelHoldsTheLastTarget) {
    RunnerWorld w;
    w.StartStandingRun(0.0f);
    Steering steering;
    steering.StartRun(1.25f);
    EXPECT_FLOAT_EQ(steering.Target(*w.player, nullptr, 0.0f), 1.25f);
}

}  // namespace
