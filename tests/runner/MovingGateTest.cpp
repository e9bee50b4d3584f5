#include <gtest/gtest.h>

#include "RunnerWorld.h"
#include "runner/MovingGate.h"

namespace {

pf::GameObject& PlaceMovingGate(RunnerWorld& w) {
    return w.Place({{"kind", "MovingGate"}, {"position", {0, 0, 30}}, {"type", 0}, {"value", 10},
                    {"minValue", -2}, {"maxValue", 2}, {"time", 1}});
}

struct Touch {
    const char* name;
    float at;      // seconds after the gate was enabled
    float lowX;    // the gate stops strictly between these
    float highX;
};

class MovingGateTouch : public ::testing::TestWithParam<Touch> {};

TEST_P(MovingGateTouch, StopsForGoodWhereThePlayerTouchedIt) {
    RunnerWorld w;
    pf::GameObject& gate = PlaceMovingGate(w);
    auto* mover = gate.GetComponent<MovingGate>();
    w.Wait(GetParam().at);
    w.Tagged("Player", gate.transform().position() + pf::Vec3(0.0f, 1.0f, 0.0f));
    while (mover->canMove && w.scene.time() < 10.0f) w.Frame();
    ASSERT_FALSE(mover->canMove);
    const float stopped = gate.transform().position().x;
    EXPECT_GT(stopped, GetParam().lowX);
    EXPECT_LT(stopped, GetParam().highX);
    EXPECT_EQ(w.scene.log().Count("player"), 1);

    w.Wait(2.5f);
    EXPECT_FLOAT_EQ(gate.transform().position().x, stopped);
    // Enabled again, it stays where it stopped.
    gate.SetActive(false);
    gate.SetActive(true);
    w.Wait(1.0f);
    EXPECT_FLOAT_EQ(gate.transform().position().x, stopped);
    EXPECT_FALSE(mover->canMove);
}

INSTANTIATE_TEST_SUITE_P(Legs, MovingGateTouch,
                         ::testing::Values(Touch{"DuringTheFirstLeg", 0.5f, -2.0f, 0.0f},
                                           Touch{"DuringTheSecondLeg", 1.5f, -2.0f, 2.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MovingGate, KeepsMovingWhenTouchedByAnythingElse) {
    RunnerWorld w;
    pf::GameObject& gate = PlaceMovingGate(w);
    w.Wait(0.5f);
    w.Tagged("Bullet", gate.transform().position() + pf::Vec3(0.0f, 1.0f, 0.0f));
    w.Tagged("Untagged", gate.transform().position() + pf::Vec3(0.0f, 1.0f, 0.0f));
    w.Frames(3);
    const float x = gate.transform().position().x;
    w.Wait(0.3f);
    EXPECT_TRUE(gate.GetComponent<MovingGate>()->canMove);
    EXPECT_LT(gate.transform().position().x, x);  // still on its way to minValue
    w.Wait(1.5f);
    EXPECT_GT(gate.transform().position().x, x);  // and on to maxValue
    EXPECT_EQ(w.scene.log().Count("player"), 0);
}

// The character as the game builds it runs into a moving gate as a level builds it: the
// character applies the gate and switches it off, and the gate still hears the touch, so it
// stops where it was instead of sliding on unseen.
TEST(MovingGate, StopsWhenTheRunningCharacterPassesThroughAndSwitchesItOff) {
    RunnerWorld w;
    // A slide narrow enough that the gate always covers the middle lane.
    pf::GameObject& gate = w.Place({{"kind", "MovingGate"}, {"position", {0, 0, 12}}, {"type", 2}, {"value", 5},
                                    {"minValue", -1}, {"maxValue", 1}, {"time", 1}});
    auto* mover = gate.GetComponent<MovingGate>();
    w.Phase(GamePhase::Game);
    w.gun->SetGunValuesOnRunner();
    w.PutPlayer(pf::Vec3(0.0f));
    while (gate.activeSelf() && w.scene.time() < 5.0f) w.Frame();
    ASSERT_FALSE(gate.activeSelf()) << "the character never reached the gate";
    EXPECT_FLOAT_EQ(w.gun->currentFirePower, 5.0f + 5.0f);  // applied by the character
    EXPECT_FALSE(mover->canMove);
    EXPECT_EQ(w.scene.log().Count("player"), 1);
    const float stopped = gate.transform().position().x;
    w.Wait(2.5f);
    EXPECT_FLOAT_EQ(gate.transform().position().x, stopped);
}

}  // namespace
