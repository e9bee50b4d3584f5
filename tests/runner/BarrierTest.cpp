// A safe shot open lies tipped over on its back behind its foot, a solid the running
// character cannot enter: the character, as the game builds it, steps round it to the nearer
// side with room on the track and runs on, unsteered or steering into it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RunnerWorld.h"
#include "gun/SafeObstacle.h"

namespace {

struct Meeting {
    const char* name;
    float safeX;
    float runnerX;
    bool steerInto;  // once alongside, the finger drags towards the safe
    int passes;      // the side it passes on: -1 left, +1 right
};
void PrintTo(const Meeting& m, std::ostream* os) { *os << m.name; }

class TippedSafe : public ::testing::TestWithParam<Meeting> {};

TEST_P(TippedSafe, IsASolidTheRunnerStepsRound) {
    const Meeting& m = GetParam();
    RunnerWorld w;
    AddObstacleKinds(w.kinds);
    constexpr float kSafeZ = 20.0f;
    w.Place({{"kind", "Ground"}, {"position", {0, 0, 0}}, {"length", 60}});
    pf::GameObject& made = w.Place({{"kind", "Safe"}, {"position", {m.safeX, 0, kSafeZ}}, {"count", 1}, {"money", 2}});
    auto* safe = made.GetComponent<SafeObstacle>();
    safe->InteractWithBullet(1.0f);  // opens: it tips over backwards
    w.Wait(0.6f);
    ASSERT_EQ(made.tag(), "Untagged");

    // Lying on its back: as wide as it was, as long behind its foot as it was tall.
    const pf::Vec3 size = w.tuning.Object("SafeObstacle").Vec3("size");
    const float r = w.player->gameObject().GetComponent<pf::Collider>()->radius;
    const float left = m.safeX - size.x * 0.5f - r, right = m.safeX + size.x * 0.5f + r;
    const float nearFace = kSafeZ - r, farFace = kSafeZ + size.y + r;

    w.Phase(GamePhase::Game);
    w.PutPlayer(pf::Vec3(m.runnerX, 0.0f, 0.0f));
    float lastX = m.runnerX, lastZ = 0.0f, widest = 0.0f;
    bool pressed = false;
    while (w.player->transform().position().z < farFace + 2.0f && w.scene.time() < 10.0f) {
        const pf::Vec3 before = w.player->transform().position();
        if (m.steerInto && before.z > nearFace + 0.5f) {
            if (!pressed) w.Press(270.0f);
            else w.MoveTo(w.input.pointerPosition.x + (before.x < m.safeX ? 6.0f : -6.0f));
            pressed = true;
        }
        w.Frame();
        const pf::Vec3 p = w.player->transform().position();
        if (p.z > nearFace && p.z < farFace) {
            EXPECT_FALSE(p.x > left + 1e-3f && p.x < right - 1e-3f) << "inside the safe at z " << p.z << ", x " << p.x;
            EXPECT_GT((p.x - m.safeX) * static_cast<float>(m.passes), 0.0f) << "on the wrong side";
        }
        EXPECT_GE(p.z, lastZ) << "never thrown back";
        EXPECT_LE(std::fabs(p.x), 3.0f + 1e-4f);
        if (!m.steerInto) widest = std::max(widest, std::fabs(p.x - lastX));
        lastX = p.x;
        lastZ = p.z;
    }
    EXPECT_GT(w.player->transform().position().z, farFace) << "it got past";
    EXPECT_LT(widest, 0.3f) << "it stepped aside, it did not jump";
}

INSTANTIATE_TEST_SUITE_P(Meetings, TippedSafe,
                         ::testing::Values(Meeting{"HeadOnInTheMiddle", 0.0f, 0.0f, false, -1},
                                           Meeting{"OffItsMiddleGoesTheNearerWay", 0.0f, 0.4f, false, 1},
                                           Meeting{"NearTheEdgeGoesTheWayWithRoom", 2.4f, 2.8f, false, -1},
                                           Meeting{"SteeringIntoItsSide", 0.0f, -0.3f, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A safe still standing is passed through as before, with the obstacle's knock.
TEST(TippedSafe, AClosedSafeIsNoBarrier) {
    RunnerWorld w;
    AddObstacleKinds(w.kinds);
    w.Place({{"kind", "Ground"}, {"position", {0, 0, 0}}, {"length", 60}});
    w.Place({{"kind", "Safe"}, {"position", {0, 0, 20}}, {"count", 50}, {"money", 2}});
    w.Phase(GamePhase::Game);
    w.PutPlayer(pf::Vec3(0.0f));
    w.Wait(3.0f);
    EXPECT_FLOAT_EQ(w.player->transform().position().x, 0.0f);
    EXPECT_GT(w.player->transform().position().z, 25.0f);
}

}  // namespace
