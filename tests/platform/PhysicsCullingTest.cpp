// What takes part in the physics step: the reach around a focus, bodies falling asleep and
// waking, the overlap pass over resting pairs, and the tag rules that keep pairs from forming.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"

namespace {

using pf::ColliderShape;
using pf::Vec3;

class EnterCounter : public pf::Component {
public:
    std::vector<std::string> enters;
    int Count(const std::string& other) const {
        int n = 0;
        for (const auto& e : enters) n += e == other ? 1 : 0;
        return n;
    }

protected:
    void OnTriggerEnter(pf::Collider& other) override { enters.push_back(other.gameObject().name()); }
};

struct Piece {
    pf::GameObject* object;
    pf::Collider* collider;
    pf::Rigidbody* body;
    EnterCounter* counter;
};

class CullingTest : public ::testing::Test {
protected:
    CullingTest() { log.SetEchoToStderr(false); }

    // A unit collider (box 1, sphere radius 0.5) on a new root; `dynamic` adds a body that
    // falls under gravity.
    Piece Make(const std::string& name, const Vec3& at, ColliderShape shape, bool trigger, bool dynamic = false,
               const std::string& tag = "Untagged") {
        pf::GameObject& o = scene.CreateObject(name);
        o.SetTag(tag);
        o.transform().SetPosition(at);
        Piece p{&o, nullptr, nullptr, nullptr};
        if (dynamic) p.body = &o.AddComponent<pf::Rigidbody>();
        p.collider = &o.AddComponent<pf::Collider>();
        p.collider->shape = shape;
        p.collider->isTrigger = trigger;
        p.counter = &o.AddComponent<EnterCounter>();
        return p;
    }

    // A wide static floor whose top is at y = 0.
    Piece Floor(const std::string& tag = "Untagged") {
        Piece f = Make("Floor", Vec3(0.0f, -0.5f, 0.0f), ColliderShape::Box, false, false, tag);
        f.object->transform().SetLocalScale(Vec3(40.0f, 1.0f, 400.0f));
        return f;
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(pf::Scene::kFixedDeltaTime);
    }

    pf::PhysicsWorld& physics() { return scene.physics(); }

    pf::Log log;
    pf::Scene scene{pf::Services{nullptr, nullptr, &log}};
};

// ---------------------------------------------------------------------------- reach

TEST_F(CullingTest, OutOfReachABodyAtRestWaitsAsItWasAndGoesOnWhenTheReachComes) {
    Piece floor = Floor();
    Piece ball = Make("Ball", Vec3(0.0f, 0.5f, 100.0f), ColliderShape::Sphere, false, true);
    Steps(200);  // at rest, asleep
    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 10.0f, 50.0f);
    Steps(2);
    EXPECT_EQ(physics().bodiesInReach(), 0);
    EXPECT_EQ(physics().collidersInReach(), 1);  // the long floor reaches back to the focus
    ball.body->SetVelocity(Vec3(0.0f, 0.0f, 2.0f));  // out of reach: kept, not acted on
    Steps(50);
    EXPECT_NEAR(ball.object->transform().position().z, 100.0f, 1e-4f);
    EXPECT_FLOAT_EQ(ball.body->velocity().z, 2.0f);

    physics().SetReach(Vec3(0.0f, 0.0f, 80.0f), Vec3(0.0f, 0.0f, 1.0f), 10.0f, 50.0f);
    Steps(25);
    EXPECT_GT(ball.object->transform().position().z, 100.5f);
    EXPECT_EQ(physics().bodiesInReach(), 1);
    (void)floor;
}

// A body on its way behind the focus finishes it: out of reach, it goes on until it rests.
TEST_F(CullingTest, AMovingBodyLeftBehindGoesOnUntilItRests) {
    Piece floor = Floor();
    Piece ball = Make("Ball", Vec3(0.0f, 3.0f, -100.0f), ColliderShape::Sphere, false, true);
    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 10.0f, 50.0f);
    Steps(100);
    EXPECT_NEAR(ball.object->transform().position().y, 0.5f, 0.05f);  // it landed
    Steps(200);
    EXPECT_EQ(physics().bodiesInReach(), 0);  // and, at rest, waits
    physics().ClearReach();
    Steps(2);
    EXPECT_EQ(physics().bodiesInReach(), 1);
    (void)floor;
}

TEST_F(CullingTest, AnOverlapThatWentOnOutOfReachDoesNotBeginAgain) {
    Piece zone = Make("Zone", Vec3(0.0f, 0.0f, 30.0f), ColliderShape::Box, true);
    Make("Crate", Vec3(0.0f, 0.0f, 30.2f), ColliderShape::Box, false);
    Steps(2);
    ASSERT_EQ(zone.counter->Count("Crate"), 1);
    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 5.0f, 10.0f);
    Steps(5);
    EXPECT_EQ(physics().collidersInReach(), 0);
    physics().ClearReach();
    Steps(5);
    EXPECT_EQ(zone.counter->Count("Crate"), 1);

    // One that begins while both are out is delivered once they are back.
    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 5.0f, 10.0f);
    Make("Late", Vec3(0.0f, 0.0f, 29.8f), ColliderShape::Sphere, false);
    Steps(5);
    EXPECT_EQ(zone.counter->Count("Late"), 0);
    physics().ClearReach();
    Steps(2);
    EXPECT_EQ(zone.counter->Count("Late"), 1);
    EXPECT_EQ(zone.counter->Count("Crate"), 1);
}

TEST_F(CullingTest, RaysMissWhatIsOutOfReach) {
    Piece target = Make("Target", Vec3(0.0f, 0.0f, 40.0f), ColliderShape::Box, false);
    const pf::Ray ray{Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f)};
    pf::RaycastHit hit;
    Steps(1);
    EXPECT_TRUE(scene.Raycast(ray, 0.0f, ~pf::LayerMask{0}, hit));
    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 5.0f, 20.0f);
    Steps(1);
    EXPECT_FALSE(scene.Raycast(ray, 0.0f, ~pf::LayerMask{0}, hit));
    (void)target;
}

// Out of reach a body and the solid under it leave the dynamics world (the step no longer
// walks them), and the body comes back as it left: its place, its velocity, its sleep.
struct ReturnCase {
    const char* name;
    bool flying;          // no gravity, moving sideways; else at rest, asleep on the floor
    bool pushedWhileOut;  // its velocity set while it is out
};
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class ReturnTest : public CullingTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnTest, ABodyOutOfReachLeavesTheWorldAndComesBackAsItWas) {
    const ReturnCase& c = GetParam();
    Piece floor = Make("Floor", Vec3(0.0f, -0.5f, 100.0f), ColliderShape::Box, false);
    floor.object->transform().SetLocalScale(Vec3(4.0f, 1.0f, 4.0f));
    Piece ball = Make("Ball", Vec3(0.0f, c.flying ? 3.0f : 0.5f, 100.0f), ColliderShape::Sphere, false, true);
    if (c.flying) {
        ball.body->useGravity = false;
        ball.body->SetVelocity(Vec3(1.0f, 0.0f, 0.0f));
    }
    Steps(200);
    ASSERT_EQ(physics().bodiesAwake(), c.flying ? 1 : 0);
    ASSERT_EQ(physics().dynamicsObjectCount(), 2);

    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 10.0f, 20.0f);
    Steps(2);
    EXPECT_EQ(physics().dynamicsObjectCount(), 0);
    EXPECT_EQ(physics().bodiesInReach(), 0);
    const Vec3 left = ball.object->transform().position();
    if (c.pushedWhileOut) ball.body->SetVelocity(Vec3(0.0f, 5.0f, 0.0f));
    Steps(20);
    EXPECT_EQ(ball.object->transform().position(), left);

    physics().SetReach(Vec3(0.0f, 0.0f, 95.0f), Vec3(0.0f, 0.0f, 1.0f), 10.0f, 20.0f);
    Steps(1);
    EXPECT_EQ(physics().dynamicsObjectCount(), 2);
    if (c.pushedWhileOut) {
        Steps(10);
        EXPECT_GT(ball.object->transform().position().y, left.y + 0.5f);
    } else if (c.flying) {
        EXPECT_FLOAT_EQ(ball.body->velocity().x, 1.0f);
        Steps(10);
        EXPECT_NEAR(ball.object->transform().position().x, left.x + 11 * 0.02f, 1e-3f);
    } else {
        EXPECT_EQ(physics().bodiesAwake(), 0);  // back asleep: not a jitter
        Steps(20);
        EXPECT_EQ(ball.object->transform().position(), left);
    }
}

INSTANTIATE_TEST_SUITE_P(Returns, ReturnTest,
                         ::testing::Values(ReturnCase{"Asleep", false, false}, ReturnCase{"Flying", true, false},
                                           ReturnCase{"PushedWhileOut", false, true}),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// The reach moving along as the runner's does: a trigger with a solid already inside it
// delivers one enter when the reach comes to them, none when it passes on and none when it
// comes back to them.
TEST_F(CullingTest, AReachThatComesToAnOverlapDeliversItOnce) {
    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 5.0f, 10.0f);
    Piece zone = Make("Zone", Vec3(0.0f, 0.0f, 60.0f), ColliderShape::Box, true);
    Make("Crate", Vec3(0.0f, 0.0f, 60.2f), ColliderShape::Box, false);
    auto runTo = [&](float from, float to) {
        const float step = to > from ? 0.2f : -0.2f;
        for (float z = from; step > 0 ? z <= to : z >= to; z += step) {
            physics().SetReach(Vec3(0.0f, 0.0f, z), Vec3(0.0f, 0.0f, 1.0f), 5.0f, 10.0f);
            Steps(1);
        }
    };
    runTo(0.0f, 45.0f);
    EXPECT_EQ(zone.counter->Count("Crate"), 0);
    runTo(45.0f, 55.0f);
    EXPECT_EQ(zone.counter->Count("Crate"), 1);
    runTo(55.0f, 90.0f);
    EXPECT_EQ(physics().collidersInReach(), 0);
    runTo(90.0f, 60.0f);
    EXPECT_GT(physics().collidersInReach(), 0);
    EXPECT_EQ(zone.counter->Count("Crate"), 1);
}

// Code that moves something out of reach into it: it takes part again within a few steps.
TEST_F(CullingTest, AnObjectMovedIntoTheReachByCodeTakesPartAgain) {
    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 5.0f, 10.0f);
    Piece zone = Make("Zone", Vec3(0.0f), ColliderShape::Box, true);
    Piece crate = Make("Crate", Vec3(0.0f, 0.0f, 80.0f), ColliderShape::Box, false);
    for (int i = 0; i < 40; ++i) Make("Far", Vec3(3.0f, 0.0f, 200.0f + i), ColliderShape::Box, false);
    Steps(3);
    crate.object->transform().SetPosition(Vec3(0.0f, 0.0f, 0.3f));
    Steps(10);
    EXPECT_EQ(zone.counter->Count("Crate"), 1);
}

// A body on its way behind the reach lands on the ground there, though that ground is out
// of reach; one with nothing under it is left to wait after a while.
TEST_F(CullingTest, ABodyLeftBehindLandsOnGroundOutOfReachOrStopsFalling) {
    physics().SetReach(Vec3(0.0f), Vec3(0.0f, 0.0f, 1.0f), 2.0f, 20.0f);
    Piece tile = Make("Tile", Vec3(0.0f, -0.5f, -20.0f), ColliderShape::Box, false);
    tile.object->transform().SetLocalScale(Vec3(4.0f, 1.0f, 20.0f));
    Piece crate = Make("Crate", Vec3(0.0f, 3.0f, -1.0f), ColliderShape::Box, false, true);
    Piece stone = Make("Stone", Vec3(30.0f, 3.0f, -1.0f), ColliderShape::Sphere, false, true);
    crate.body->SetVelocity(Vec3(0.0f, 4.0f, -8.0f));
    stone.body->SetVelocity(Vec3(0.0f, 0.0f, -5.0f));
    Steps(3);
    EXPECT_EQ(physics().dynamicsObjectCount(), 2) << "the tile is out of the world until a body comes near";
    Steps(200);
    EXPECT_NEAR(crate.object->transform().position().y, 0.5f, 0.1f);
    EXPECT_LT(crate.object->transform().position().z, -10.0f);
    EXPECT_GT(crate.object->transform().position().z, -30.0f);
    Steps(300);
    EXPECT_EQ(physics().bodiesInReach(), 0);  // both wait: one at rest, one falling no more
    EXPECT_EQ(physics().dynamicsObjectCount(), 0);
    EXPECT_LT(stone.body->velocity().y, -20.0f);  // kept as it was
}

// ---------------------------------------------------------------------------- sleep

struct WakeCase {
    const char* name;
    std::function<void(Piece& ball, Piece& floor)> wake;
    float expectedY;  // where the ball is ten steps after the wake (semi-implicit steps of 1/50 s)
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class WakeTest : public CullingTest, public ::testing::WithParamInterface<WakeCase> {};

// A ball comes to rest on the floor and falls asleep; each way of waking it moves it again.
TEST_P(WakeTest, ARestingBodySleepsUntilSomethingConcernsIt) {
    Piece floor = Floor();
    Piece ball = Make("Ball", Vec3(0.0f, 0.5f, 0.0f), ColliderShape::Sphere, false, true);
    Steps(200);
    ASSERT_EQ(physics().bodiesAwake(), 0);
    const Vec3 rest = ball.object->transform().position();
    Steps(20);
    EXPECT_EQ(ball.object->transform().position(), rest);  // asleep: not even a jitter

    GetParam().wake(ball, floor);
    Steps(10);
    EXPECT_NEAR(ball.object->transform().position().y, GetParam().expectedY, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Wakes, WakeTest,
    ::testing::Values(
        WakeCase{"VelocitySet", [](Piece& b, Piece&) { b.body->SetVelocity(Vec3(0.0f, 5.0f, 0.0f)); }, 1.284f},
        WakeCase{"Impulse", [](Piece& b, Piece&) { b.body->AddImpulse(Vec3(0.0f, 5.0f, 0.0f)); }, 1.284f},
        WakeCase{"MovedByCode", [](Piece& b, Piece&) { b.object->transform().SetPosition(Vec3(0.0f, 3.0f, 0.0f)); },
                 2.784f},
        WakeCase{"FloorSwitchedOff", [](Piece&, Piece& f) { f.collider->SetEnabled(false); }, 0.284f},
        WakeCase{"FloorMovedAway",
                 [](Piece&, Piece& f) { f.object->transform().SetPosition(Vec3(0.0f, -0.5f, 1000.0f)); }, 0.284f},
        WakeCase{"GravityTurnedOff",
                 [](Piece& b, Piece&) {
                     b.body->useGravity = false;
                     b.body->SetVelocity(Vec3(0.0f, 1.0f, 0.0f));
                 },
                 0.7f}),
    [](const ::testing::TestParamInfo<WakeCase>& info) { return std::string(info.param.name); });

// A body on another body: taking the lower one away wakes the upper one.
TEST_F(CullingTest, RemovingTheBodyUnderneathWakesTheOneOnTop) {
    Piece floor = Floor();
    Piece lower = Make("Lower", Vec3(0.0f, 0.5f, 0.0f), ColliderShape::Box, false, true);
    Piece upper = Make("Upper", Vec3(0.0f, 1.5f, 0.0f), ColliderShape::Box, false, true);
    Steps(200);
    ASSERT_EQ(physics().bodiesAwake(), 0);
    lower.object->SetActive(false);
    Steps(50);
    EXPECT_NEAR(upper.object->transform().position().y, 0.5f, 0.1f);
    (void)floor;
}

// ---------------------------------------------------------------------------- overlap pass

// Only one side moves; the other rests (asleep in the overlap pass): leaving and coming back
// still ends and begins the overlap.
TEST_F(CullingTest, APairWithOneRestingSideStillEndsAndBeginsAgain) {
    Piece pad = Make("Pad", Vec3(0.0f), ColliderShape::Box, true);
    Piece walker = Make("Walker", Vec3(0.0f, 0.0f, 0.4f), ColliderShape::Sphere, false);
    Steps(30);
    EXPECT_EQ(pad.counter->Count("Walker"), 1);
    walker.object->transform().SetPosition(Vec3(0.0f, 0.0f, 5.0f));
    Steps(30);
    walker.object->transform().SetPosition(Vec3(0.0f, 0.0f, 0.3f));
    Steps(30);
    EXPECT_EQ(pad.counter->Count("Walker"), 2);
    // The pad moves now, the walker rests.
    pad.object->transform().SetPosition(Vec3(10.0f, 0.0f, 0.0f));
    Steps(30);
    pad.object->transform().SetPosition(Vec3(0.0f));
    Steps(5);
    EXPECT_EQ(pad.counter->Count("Walker"), 3);
}

// ---------------------------------------------------------------------------- tag rules

TEST_F(CullingTest, OnlyListedTagPairsOverlap) {
    physics().SetTriggerTagPairs({{"Player", "Money"}, {"Money", "Ground"}});
    Piece player = Make("Player", Vec3(0.0f), ColliderShape::Sphere, true, false, "Player");
    Piece coin = Make("Coin", Vec3(0.2f, 0.0f, 0.0f), ColliderShape::Sphere, true, false, "Money");
    Make("Other", Vec3(0.0f, 0.2f, 0.0f), ColliderShape::Sphere, true, false, "Money");
    Piece gate = Make("Gate", Vec3(0.0f, 0.0f, 0.2f), ColliderShape::Box, true, false, "Gate");
    Steps(2);
    EXPECT_EQ(player.counter->Count("Coin"), 1);
    EXPECT_EQ(player.counter->Count("Other"), 1);
    EXPECT_EQ(coin.counter->Count("Other"), 0);  // money with money: never a pair
    EXPECT_EQ(player.counter->Count("Gate"), 0);
    EXPECT_EQ(gate.counter->Count("Coin"), 0);

    // A change of tag forms the object's pairs again under the rules.
    gate.object->SetTag("Ground");
    Steps(2);
    EXPECT_EQ(gate.counter->Count("Coin"), 1);
    EXPECT_EQ(gate.counter->Count("Player"), 0);
}

TEST_F(CullingTest, AHeapOfOneKindInOneSpotFormsNoPairs) {
    physics().SetTriggerTagPairs({{"Player", "Money"}});
    for (int i = 0; i < 400; ++i) Make("Coin", Vec3(0.0f), ColliderShape::Sphere, true, false, "Money");
    Steps(2);
    EXPECT_EQ(physics().overlapPairCount(), 0);
    Piece player = Make("Player", Vec3(0.0f, 0.0f, 0.3f), ColliderShape::Sphere, true, false, "Player");
    Steps(2);
    EXPECT_EQ(static_cast<int>(player.counter->enters.size()), 400);
}

TEST_F(CullingTest, SolidsOfTagsKeptApartPassThroughEachOther) {
    physics().SetSolidTagPairsApart({{"Money", "Money"}});
    Piece floor = Floor("Money");
    Piece coin = Make("Coin", Vec3(0.0f, 2.0f, 0.0f), ColliderShape::Sphere, false, true, "Money");
    Piece ball = Make("Ball", Vec3(3.0f, 2.0f, 0.0f), ColliderShape::Sphere, false, true);
    Steps(100);
    EXPECT_LT(coin.object->transform().position().y, -2.0f);       // through the floor
    EXPECT_NEAR(ball.object->transform().position().y, 0.5f, 0.05f);  // on it
    (void)floor;
}

}  // namespace
