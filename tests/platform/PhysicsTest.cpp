// Colliders, rigid bodies, trigger enters and rays, through a real scene and its frames.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/PhysicsWorld.h"
#include "platform/Render.h"
#include "platform/Scene.h"

namespace {

using pf::ColliderShape;
using pf::Vec3;

// Counts the trigger enters its object receives, by the other object's name.
class EnterRecorder : public pf::Component {
public:
    // Holds one entry per delivery, in order and with repeats, so its size is the total number of
    // enters. The strings are copies and stay readable after the other object is gone.
    std::vector<std::string> enters;
    // Optional hook, skipped while empty. It runs inside the scene's delivery, so a test can
    // change the scene from there.
    std::function<void(pf::Collider&)> onEnter;
    int Count(const std::string& other) const {
        int n = 0;
        for (const auto& e : enters) n += e == other ? 1 : 0;
        return n;
    }

protected:
    // The name is stored before the hook runs, because the hook may destroy or deactivate the
    // other object.
    void OnTriggerEnter(pf::Collider& other) override {
        enters.push_back(other.gameObject().name());
        if (onEnter) onEnter(other);
    }
};

// None adds no Rigidbody at all; the other two both add one and differ only in isKinematic.
enum class Body { None, Kinematic, Dynamic };

// Plain pointers into the scene, which owns everything. body is null for Body::None, and all of
// them dangle once the object has been destroyed and removed.
struct Thing {
    pf::GameObject* object;
    pf::Collider* collider;
    pf::Rigidbody* body;
    EnterRecorder* recorder;
};

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() { log.SetEchoToStderr(false); }

    // A collider of unit size (box 1, sphere radius 0.5, capsule radius 0.5 height 2) on a
    // new root object. Dynamic bodies float (no gravity) unless the test says otherwise.
    Thing Make(const std::string& name, const Vec3& position, ColliderShape shape, bool trigger,
               Body body = Body::None) {
        // The body, if there is one, is added before the collider, and the recorder comes last.
        // The object's transform is already in place when they arrive.
        pf::GameObject& o = scene.CreateObject(name);
        o.transform().SetPosition(position);
        Thing t{&o, nullptr, nullptr, nullptr};
        if (body != Body::None) {
            t.body = &o.AddComponent<pf::Rigidbody>();
            t.body->isKinematic = body == Body::Kinematic;
            t.body->useGravity = false;
        }
        t.collider = &o.AddComponent<pf::Collider>();
        t.collider->shape = shape;
        t.collider->isTrigger = trigger;
        t.recorder = &o.AddComponent<EnterRecorder>();
        return t;
    }

    // Each frame is given exactly one fixed step of time, so n frames advance the physics n times.
    // A step is 0.02 s, so 50 of them make one second.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(pf::Scene::kFixedDeltaTime);
    }

    // Must stay declared before scene: the scene is handed its address, and members are destroyed
    // in reverse order, so the log outlives the scene that uses it.
    pf::Log log;
    pf::Scene scene{pf::Services{nullptr, nullptr, &log}};
};

// The other tests count time in steps and rely on this one-to-one relation. It compares a
// difference, so steps taken before the test would not matter.
TEST_F(PhysicsTest, OneFrameIsOnePhysicsStep) {
    const auto before = scene.physicsStepCount();
    Steps(10);
    EXPECT_EQ(scene.physicsStepCount() - before, 10);
}

// ---------------------------------------------------------------------------- trigger enters

struct PairCase {
    // Also used as the suffix of the generated test's name, so it must be unique within the suite
    // and made of characters GoogleTest accepts there.
    const char* name;
    ColliderShape shapeA;
    bool triggerA;
    Body bodyA;
    ColliderShape shapeB;
    bool triggerB;
    Body bodyB;
    // Whether the overlap should be reported at all; when true, both sides must hear of it.
    bool enters;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case name in failures
// instead of a dump of the struct's bytes.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }


class TriggerPairTest : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// A is moved by code into B, kept there, moved out and back in: one enter per beginning.
TEST_P(TriggerPairTest, EnterOncePerBeginningOverlap) {
    const PairCase& p = GetParam();
    Thing b = Make("B", Vec3(0.0f), p.shapeB, p.triggerB, p.bodyB);
    // Five units apart, while two unit shapes reach each other along x only below a distance of 1,
    // so the pair starts separated.
    Thing a = Make("A", Vec3(5.0f, 0.0f, 0.0f), p.shapeA, p.triggerA, p.bodyA);
    Steps(3);
    EXPECT_TRUE(a.recorder->enters.empty());

    // At 0.6 along x the half widths of 0.5 each overlap by about 0.4, whichever two shapes the
    // case picks.
    a.object->transform().SetPosition(Vec3(0.6f, 0.1f, 0.0f));
    Steps(1);
    // Turns the flag into a count, so the same checks serve both kinds of case: 1 then 2 enters,
    // or 0 then 0.
    const int expected = p.enters ? 1 : 0;
    EXPECT_EQ(a.recorder->Count("B"), expected);
    EXPECT_EQ(b.recorder->Count("A"), expected);
    Steps(5);
    EXPECT_EQ(a.recorder->Count("B"), expected) << "a lasting overlap fires once";

    // Three units is clear of B again, which ends the overlap. Without this gap the return below
    // would be the same lasting overlap and add no enter.
    a.object->transform().SetPosition(Vec3(3.0f, 0.0f, 0.0f));
    Steps(3);
    // Comes back on the opposite side, so the second enter does not depend on the direction of
    // approach.
    a.object->transform().SetPosition(Vec3(-0.6f, -0.1f, 0.0f));
    Steps(3);
    EXPECT_EQ(a.recorder->Count("B"), 2 * expected);
    EXPECT_EQ(b.recorder->Count("A"), 2 * expected);
    // Count only looks at one name; comparing the whole list also rules out enters from any other
    // source.
    EXPECT_EQ(a.recorder->enters.size(), static_cast<std::size_t>(2 * expected)) << "nothing else was met";
}

// The first six cases have a trigger on at least one side and expect enters, with or without
// bodies. The last two have solids only and expect none, even where a dynamic body is pushed into
// a static one.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPairTest,
    ::testing::Values(
        PairCase{"StaticTriggerOverStaticSolid", ColliderShape::Box, true, Body::None, ColliderShape::Box, false,
                 Body::None, true},
        PairCase{"StaticSolidIntoStaticTrigger", ColliderShape::Sphere, false, Body::None, ColliderShape::Box, true,
                 Body::None, true},
        PairCase{"TriggerAgainstTrigger", ColliderShape::Capsule, true, Body::None, ColliderShape::Sphere, true,
                 Body::None, true},
        PairCase{"KinematicTriggerIntoStaticSolid", ColliderShape::Capsule, true, Body::Kinematic,
                 ColliderShape::Box, false, Body::None, true},
        PairCase{"DynamicSolidIntoStaticTrigger", ColliderShape::Sphere, false, Body::Dynamic, ColliderShape::Box,
                 true, Body::None, true},
        PairCase{"DynamicTriggerIntoDynamicSolid", ColliderShape::Box, true, Body::Dynamic, ColliderShape::Sphere,
                 false, Body::Dynamic, true},
        PairCase{"SolidsAloneNeverEnter", ColliderShape::Box, false, Body::None, ColliderShape::Box, false,
                 Body::None, false},
        PairCase{"DynamicSolidIntoStaticSolidNeverEnters", ColliderShape::Sphere, false, Body::Dynamic,
                 ColliderShape::Box, false, Body::None, false}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// Covers an overlap that begins without movement: neither object changes position, and only the
// enabled or active state decides when the pair exists.
TEST_F(PhysicsTest, EnablingOverAnObjectAlreadyInsideDeliversAtTheNextStep) {
    Thing enemy = Make("Enemy", Vec3(0.0f), ColliderShape::Capsule, false);
    Thing blast = Make("Blast", Vec3(0.5f, 0.0f, 0.0f), ColliderShape::Sphere, true);
    blast.collider->radius = 3.0f;  // holds the enemy whole
    // Switched off before the first step, so no step sees the overlap until the test enables it.
    blast.collider->SetEnabled(false);
    Steps(3);
    EXPECT_TRUE(enemy.recorder->enters.empty()) << "a disabled collider delivers nothing";

    blast.collider->SetEnabled(true);
    EXPECT_TRUE(enemy.recorder->enters.empty()) << "delivered by the step, not by enabling";
    Steps(1);
    EXPECT_EQ(enemy.recorder->Count("Blast"), 1);
    EXPECT_EQ(blast.recorder->Count("Enemy"), 1);
    Steps(3);
    EXPECT_EQ(enemy.recorder->Count("Blast"), 1);

    // Leaving the world forgets the pair: coming back is a new beginning.
    blast.collider->SetEnabled(false);
    // No step runs between off and on, yet a second enter is expected. The pair must therefore be
    // dropped when the collider leaves, not when a later step finds the shapes apart.
    blast.collider->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(enemy.recorder->Count("Blast"), 2);

    // Deactivating the object takes its collider out in the same way. The two steps without it add
    // nothing, and the return brings both counts from 2 to 3.
    enemy.object->SetActive(false);
    Steps(2);
    enemy.object->SetActive(true);
    Steps(1);
    EXPECT_EQ(blast.recorder->Count("Enemy"), 3);
    EXPECT_EQ(enemy.recorder->Count("Blast"), 3);
}

// Both arrangements put a trigger right over a solid, which would fire between separate objects.
// Only the shared object, or the shared body, keeps them silent.
TEST_F(PhysicsTest, CollidersOfOneObjectOrOneBodyNeverPair) {
    Thing a = Make("A", Vec3(0.0f), ColliderShape::Box, true);
    auto& second = a.object->AddComponent<pf::Collider>();  // a solid one, same place
    second.shape = ColliderShape::Sphere;

    Thing b = Make("B", Vec3(10.0f, 0.0f, 0.0f), ColliderShape::Box, false, Body::Dynamic);
    // The child has no Rigidbody and no offset, so its trigger coincides with B's box and belongs
    // to B's body through the parent.
    pf::GameObject& child = scene.CreateObject("BChild", &b.object->transform());
    auto& childTrigger = child.AddComponent<pf::Collider>();
    childTrigger.isTrigger = true;
    auto& childRecorder = child.AddComponent<EnterRecorder>();
    Steps(3);
    EXPECT_TRUE(a.recorder->enters.empty());
    EXPECT_TRUE(b.recorder->enters.empty());
    EXPECT_TRUE(childRecorder.enters.empty());
}

TEST_F(PhysicsTest, ChildCollidersFollowTheirParents) {
    Thing gate = Make("Gate", Vec3(0.0f), ColliderShape::Box, true);
    pf::GameObject& runner = scene.CreateObject("Runner");
    runner.transform().SetPosition(Vec3(0.0f, 0.0f, -5.0f));
    pf::GameObject& feet = scene.CreateObject("Feet", &runner.transform());
    // The world position is -5 + 1 = -4 along z, so the sphere reaches z = -3.5 at most, well
    // short of the gate's face at -0.5.
    feet.transform().SetLocalPosition(Vec3(0.0f, 0.0f, 1.0f));
    feet.AddComponent<pf::Collider>().shape = ColliderShape::Sphere;
    Steps(2);
    EXPECT_TRUE(gate.recorder->enters.empty());

    // The feet end up at -1.2 + 1 = -0.2, inside the gate. This only works if the child's collider
    // pose is taken from the parent chain at the step.
    runner.transform().SetPosition(Vec3(0.0f, 0.0f, -1.2f));  // only the parent is written
    Steps(1);
    EXPECT_EQ(gate.recorder->Count("Feet"), 1);
}

struct HandlerCase {
    const char* name;
    bool destroy;  // else deactivate
};
void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }


class TriggerHandlerTest : public PhysicsTest, public ::testing::WithParamInterface<HandlerCase> {};

// A blast meets two enemies in one step and removes the first one it hears about while the
// scene is still delivering that step's enters.
TEST_P(TriggerHandlerTest, HandlerMayRemoveTheOtherObjectMidDelivery) {
    const bool destroy = GetParam().destroy;
    Thing blast = Make("Blast", Vec3(0.0f), ColliderShape::Sphere, true);
    // Radius 2 covers both enemies, which stand half a unit to either side of the centre.
    blast.collider->radius = 2.0f;
    Thing first = Make("First", Vec3(0.5f, 0.0f, 0.0f), ColliderShape::Box, false);
    Thing second = Make("Second", Vec3(-0.5f, 0.0f, 0.0f), ColliderShape::Capsule, false, Body::Dynamic);
    // Off during the first step, so that enabling it later makes both overlaps begin in one and
    // the same step.
    blast.collider->SetEnabled(false);
    Steps(1);

    pf::GameObject* victim = nullptr;  // dangling once a destroyed victim is removed
    std::string victimName;
    // Acts on the first enter only: a non-null victim doubles as the "already done" flag. The name
    // is copied here because a destroyed victim can no longer be asked for it.
    blast.recorder->onEnter = [&](pf::Collider& other) {
        if (victim) return;
        victim = &other.gameObject();
        victimName = victim->name();
        if (destroy) scene.Destroy(*victim);
        else victim->SetActive(false);
    };
    blast.collider->SetEnabled(true);
    Steps(1);

    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(blast.recorder->enters.size(), 2u) << "the blast still hears both";
    // The test does not assume which enemy is reported first. The comparison uses only the
    // pointer's value, so it also works when the victim has been destroyed.
    Thing& survivor = victim == first.object ? second : first;
    EXPECT_EQ(survivor.recorder->Count("Blast"), 1);
    // Three colliders were made, blast, first and second; one victim gone leaves two.
    EXPECT_EQ(scene.physics().colliderCount(), 2) << "the victim's collider left the world";
    if (destroy) {
        EXPECT_EQ(scene.Find(victimName), nullptr);
    } else {
        // Only a deactivated victim may still be dereferenced. Its count is read rather than
        // assumed, since it may or may not have heard the blast before it was switched off.
        auto* rec = victim->GetComponent<EnterRecorder>();
        const int before = rec->Count("Blast");
        Steps(2);
        // The hook is still installed but returns at once because victim is set, so the object
        // stays active this time and the blast's total goes from 2 to 3.
        victim->SetActive(true);
        Steps(1);
        EXPECT_EQ(rec->Count("Blast"), before + 1) << "back in the world, inside the blast: a new beginning";
        EXPECT_EQ(blast.recorder->enters.size(), 3u);
    }
    Steps(5);  // the removed object leaves no dangling pair behind
    EXPECT_EQ(survivor.recorder->Count("Blast"), 1);
}

INSTANTIATE_TEST_SUITE_P(Actions, TriggerHandlerTest,
                         ::testing::Values(HandlerCase{"Destroy", true}, HandlerCase{"Deactivate", false}),
                         [](const ::testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DestroyedObjectGetsNoEnterFromItsLastStep) {
    // The handler on the first object of the pair destroys the second before its turn.
    Thing mine = Make("Mine", Vec3(0.0f), ColliderShape::Sphere, true);
    Thing walker = Make("Walker", Vec3(5.0f, 0.0f, 0.0f), ColliderShape::Box, false);
    mine.recorder->onEnter = [&](pf::Collider& other) { scene.Destroy(other.gameObject()); };
    // A local flag instead of the walker's recorder, because that recorder is gone with its object
    // by the time the result is checked.
    bool walkerHeard = false;
    walker.recorder->onEnter = [&](pf::Collider&) { walkerHeard = true; };
    Steps(1);
    // Moves the box from 5 units away to 0.2, well inside the mine's radius of 0.5, so the overlap
    // begins in the next step.
    walker.object->transform().SetPosition(Vec3(0.2f, 0.0f, 0.0f));
    Steps(1);
    EXPECT_EQ(mine.recorder->Count("Walker"), 1);
    EXPECT_FALSE(walkerHeard);
    EXPECT_EQ(scene.Find("Walker"), nullptr);
    Steps(3);
    EXPECT_EQ(mine.recorder->enters.size(), 1u);
}

// ---------------------------------------------------------------------------- bodies

struct FallCase {
    const char* name;
    Body body;
    bool useGravity;
    // Height of the sphere's centre, not of its lowest point: resting on y = 0 with radius 0.5
    // gives 0.5.
    float expectedY;
};
void PrintTo(const FallCase& c, std::ostream* os) { *os << c.name; }


class FallTest : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

// A sphere of radius 0.5 starts at y = 3 over a static box whose top is at y = 0.
TEST_P(FallTest, SphereOverStaticBox) {
    const FallCase& p = GetParam();
    Thing ground = Make("Ground", Vec3(0.0f, -0.5f, 0.0f), ColliderShape::Box, false);
    // The unit box becomes a 10 by 1 by 10 slab; centred at y = -0.5 it has its top at exactly 0.
    ground.object->transform().SetLocalScale(Vec3(10.0f, 1.0f, 10.0f));
    Thing ball = Make("Ball", Vec3(0.0f, 3.0f, 0.0f), ColliderShape::Sphere, false, p.body);
    // Overrides the gravity-off default of Make. The kinematic case leaves gravity on, to show
    // that such a body ignores it.
    ball.body->useGravity = p.useGravity;
    // Three seconds, enough for the dynamic ball to drop 2.5 units and settle before its position
    // and speed are checked.
    Steps(150);
    const Vec3 at = ball.object->transform().position();
    EXPECT_NEAR(at.y, p.expectedY, 0.03f);
    EXPECT_NEAR(at.x, 0.0f, 1e-3f);
    EXPECT_NEAR(at.z, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(ball.body->velocity()), 0.05f);
    // A push after resting (it may have fallen asleep) moves it at once.
    ball.body->SetVelocity(Vec3(0.0f, 0.0f, 1.0f));
    Steps(1);
    // At speed 1 a step covers about 0.02, so the bound of 0.01 leaves room for friction. The
    // kinematic case is left out, because a velocity does not move such a body.
    if (p.body == Body::Dynamic) {
        EXPECT_GT(ball.object->transform().position().z, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, FallTest,
                         ::testing::Values(FallCase{"DynamicRestsOnTheBox", Body::Dynamic, true, 0.5f},
                                           FallCase{"GravityOffStays", Body::Dynamic, false, 3.0f},
                                           FallCase{"KinematicStays", Body::Kinematic, true, 3.0f}),
                         [](const ::testing::TestParamInfo<FallCase>& info) { return std::string(info.param.name); });

// The falling object has the body but no collider; its only shape sits on a child. The landing
// shows that the child's shape carries the parent's body.
TEST_F(PhysicsTest, ChildColliderOfAFallingBodyLandsWithIt) {
    Thing ground = Make("Ground", Vec3(0.0f, -0.5f, 0.0f), ColliderShape::Box, false);
    ground.object->transform().SetLocalScale(Vec3(10.0f, 1.0f, 10.0f));
    pf::GameObject& crate = scene.CreateObject("Crate");
    crate.transform().SetPosition(Vec3(0.0f, 4.0f, 0.0f));
    // Built without Make, so gravity keeps the component's default, and the fall depends on that
    // default being on.
    auto& body = crate.AddComponent<pf::Rigidbody>();
    // Keeps the foot straight below the crate. If the body could tip over, the two heights below
    // would no longer be one unit apart.
    body.freezeRotation = true;
    pf::GameObject& foot = scene.CreateObject("Foot", &crate.transform());
    foot.transform().SetLocalPosition(Vec3(0.0f, -1.0f, 0.0f));
    foot.AddComponent<pf::Collider>().shape = ColliderShape::Sphere;
    Steps(150);
    EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.03f);
    // The sphere rests with its centre at 0.5 and hangs one unit under the crate, so the crate
    // stops at 1.5.
    EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.03f);
}

// The same slab as a solid ground would be, but as a trigger: the ball must pass its underside at
// y = -1 and go on, while the whole passage counts as one enter.
TEST_F(PhysicsTest, TriggersNeverPush) {
    Thing pad = Make("Pad", Vec3(0.0f, -0.5f, 0.0f), ColliderShape::Box, true);
    pad.object->transform().SetLocalScale(Vec3(10.0f, 1.0f, 10.0f));
    Thing ball = Make("Ball", Vec3(0.0f, 2.0f, 0.0f), ColliderShape::Sphere, false, Body::Dynamic);
    ball.body->useGravity = true;
    Steps(100);
    EXPECT_LT(ball.object->transform().position().y, -3.0f) << "fell through the trigger";
    EXPECT_EQ(ball.recorder->Count("Pad"), 1);
}

TEST_F(PhysicsTest, GravityOffKeepsAConstantVelocity) {
    Thing ball = Make("Ball", Vec3(1.0f, 2.0f, 3.0f), ColliderShape::Sphere, false, Body::Dynamic);
    // The mass has to be set before the impulse, which is divided by it: 2 / 2 adds 1 to the x
    // velocity of 1, giving 2 before any step has run.
    ball.body->mass = 2.0f;
    ball.body->SetVelocity(Vec3(1.0f, -2.0f, 0.5f));
    ball.body->AddImpulse(Vec3(2.0f, 0.0f, 0.0f));  // += impulse / mass
    EXPECT_NEAR(ball.body->velocity().x, 2.0f, 1e-5f);
    Steps(50);  // one second
    const Vec3 at = ball.object->transform().position();
    // Start plus velocity times one second: 1 + 2 = 3, 2 - 2 = 0 and 3 + 0.5 = 3.5. The tight
    // tolerances also rule out any noticeable damping.
    EXPECT_NEAR(at.x, 3.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    EXPECT_NEAR(at.z, 3.5f, 1e-3f);
    const Vec3 v = ball.body->velocity();
    EXPECT_NEAR(v.x, 2.0f, 1e-5f);
    EXPECT_NEAR(v.y, -2.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.5f, 1e-5f);
}

TEST_F(PhysicsTest, CodeWrittenPositionWinsOverTheSimulation) {
    Thing ball = Make("Ball", Vec3(0.0f), ColliderShape::Sphere, false, Body::Dynamic);
    ball.body->SetVelocity(Vec3(0.0f, 0.0f, 10.0f));
    Steps(5);
    // Five steps at speed 10 have carried the ball to z = 1. If the simulation's own position won,
    // the next step would end at 1.2 instead of 0.2.
    ball.object->transform().SetPosition(Vec3(-4.0f, 1.0f, 0.0f));
    Steps(1);
    const Vec3 at = ball.object->transform().position();
    EXPECT_NEAR(at.x, -4.0f, 1e-4f);
    EXPECT_NEAR(at.z, 0.2f, 1e-4f) << "teleported, then one step at the same velocity";
}

TEST_F(PhysicsTest, KinematicBodyKeepsItsVelocityButOnlyItsTransformMovesIt) {
    Thing piece = Make("Piece", Vec3(0.0f, 3.0f, 0.0f), ColliderShape::Box, false, Body::Kinematic);
    piece.body->mass = 0.5f;
    piece.body->SetVelocity(Vec3(0.0f, 0.0f, 4.0f));
    // Adds 1 / 0.5 = 2 to the x velocity. A kinematic body stores this, as the checks below show,
    // but does not travel with it.
    piece.body->AddImpulse(Vec3(1.0f, 0.0f, 0.0f));
    Steps(10);
    EXPECT_NEAR(piece.object->transform().position().z, 0.0f, 1e-6f);
    EXPECT_NEAR(piece.body->velocity().z, 4.0f, 1e-6f);
    EXPECT_NEAR(piece.body->velocity().x, 2.0f, 1e-6f);

    // Set free: it flies with what it was given, under gravity.
    piece.body->isKinematic = false;
    piece.body->useGravity = true;
    // 5 / 0.5 = 10 upwards. In the 0.2 s that follow, the piece would climb 2 units from y = 3
    // without gravity and move 4 * 0.2 = 0.8 along z, so the loose bounds leave room for gravity.
    piece.body->AddImpulse(Vec3(0.0f, 5.0f, 0.0f));
    EXPECT_NEAR(piece.body->velocity().y, 10.0f, 1e-4f);
    Steps(10);
    const Vec3 at = piece.object->transform().position();
    EXPECT_GT(at.y, 4.0f);
    EXPECT_GT(at.z, 0.5f);
}

TEST_F(PhysicsTest, VelocitySetBeforeTheBodyJoinsIsKept) {
    Thing ball{};
    // The velocity is set inside the build callback, before the body has joined the simulation.
    // Ten steps at speed 5 give z = 1; a velocity lost on joining would leave the ball at 0.
    scene.Build([&] {
        ball = Make("Ball", Vec3(0.0f), ColliderShape::Sphere, false, Body::Dynamic);
        ball.body->SetVelocity(Vec3(0.0f, 0.0f, 5.0f));
    });
    Steps(10);
    EXPECT_NEAR(ball.object->transform().position().z, 1.0f, 1e-3f);
}

// ---------------------------------------------------------------------------- rays

class RaycastTest : public PhysicsTest {
protected:
    // The camera looks along +z from z = -10; the screen centre sees the z axis.
    RaycastTest() {
        pf::GameObject& cam = scene.CreateObject("Camera");
        cam.transform().SetPosition(Vec3(0.0f, 0.0f, -10.0f));
        camera = &cam.AddComponent<pf::Camera>();
        scene.SetMainCamera(camera);

        // Three objects stand on the view axis with front surfaces at z = -5.5, -0.5 and 4.5, each
        // on its own layer, so the mask alone decides which one a centre ray reports.
        Thing near = Make("NearTrigger", Vec3(0.0f, 0.0f, -5.0f), ColliderShape::Sphere, true);
        near.object->SetLayer(7);
        Thing a = Make("A", Vec3(0.0f), ColliderShape::Box, false);
        a.object->SetLayer(3);
        Thing b = Make("B", Vec3(0.0f, 0.0f, 5.0f), ColliderShape::Box, false);
        b.object->SetLayer(5);
        // Shares layer 5 with B but lies more than 2 units from the axis with a radius of 0.5, so
        // a ray through the screen centre misses it.
        Thing off = Make("Off", Vec3(2.0f, 1.0f, 0.0f), ColliderShape::Sphere, false);
        off.object->SetLayer(5);
        Steps(1);
    }

    // Taken from the scene's current input, so the tests do not depend on a particular screen
    // size.
    pf::Vec2 Centre() const {
        return pf::Vec2(scene.input().screenWidth * 0.5f, scene.input().screenHeight * 0.5f);
    }

    pf::Camera* camera = nullptr;
};

struct MaskCase {
    const char* name;
    pf::LayerMask mask;
    // Measured from the ray's origin; 0 means no limit, as the cases that pass 0 and still hit
    // show.
    float maxDistance;
    const char* hit;  // null: nothing
    float surfaceZ;   // where the ray meets it
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }


class RaycastMaskTest : public RaycastTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RaycastMaskTest, ThroughTheScreenCentre) {
    const MaskCase& p = GetParam();
    const pf::Ray ray = scene.ScreenPointToRay(Centre());
    pf::RaycastHit hit;
    const bool any = scene.Raycast(ray, p.maxDistance, p.mask, hit);
    // In a miss case the test ends here, because the hit's pointers are only meaningful after a
    // successful cast.
    if (!p.hit) {
        EXPECT_FALSE(any) << (hit.gameObject ? hit.gameObject->name() : "");
        return;
    }
    ASSERT_TRUE(any);
    EXPECT_EQ(hit.gameObject->name(), p.hit);
    EXPECT_EQ(&hit.collider->gameObject(), hit.gameObject);
    // For A this is -0.5 + 9.9 = 9.4; measured from the camera's own position it would be 9.5.
    EXPECT_NEAR(hit.distance, p.surfaceZ - ray.origin.z, 1e-3f) << "measured from the ray's origin";
    EXPECT_NEAR(hit.point.z, p.surfaceZ, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
}

// B's face is 4.5 + 9.9 = 14.4 from the ray's origin, so a reach of 14.5 finds it and 14.3 does
// not. The first case also shows that rays report triggers.
INSTANTIATE_TEST_SUITE_P(
    Masks, RaycastMaskTest,
    // The ray starts on the camera's near plane, z = -9.9.
    ::testing::Values(MaskCase{"EverythingFindsTheNearTrigger", ~pf::LayerMask{0}, 0.0f, "NearTrigger", -5.5f},
                      MaskCase{"LayersThreeAndFive", pf::LayerBit(3) | pf::LayerBit(5), 0.0f, "A", -0.5f},
                      MaskCase{"OnlyFive", pf::LayerBit(5), 0.0f, "B", 4.5f},
                      MaskCase{"OnlyFiveWithinReach", pf::LayerBit(5), 14.5f, "B", 4.5f},
                      MaskCase{"OnlyFiveOutOfReach", pf::LayerBit(5), 14.3f, nullptr, 0.0f},
                      MaskCase{"NoLayerOfTheScene", pf::LayerBit(9), 0.0f, nullptr, 0.0f},
                      MaskCase{"EmptyMask", 0u, 0.0f, nullptr, 0.0f}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// A round trip: a world point is projected to the screen and turned back into a ray, which must
// then pass through that same point.
TEST_F(RaycastTest, ScreenPointOfAnObjectHitsIt) {
    const auto& in = scene.input();
    const Vec3 screen = camera->WorldToScreenPoint(Vec3(2.0f, 1.0f, 0.0f), in.screenWidth, in.screenHeight);
    pf::RaycastHit hit;
    ASSERT_TRUE(scene.Raycast(scene.ScreenPointToRay(pf::Vec2(screen.x, screen.y)), 0.0f, pf::LayerBit(5), hit));
    EXPECT_EQ(hit.gameObject->name(), "Off");
    // The ray aims at the sphere's centre, so wherever it enters, the hit point lies exactly one
    // radius from that centre.
    EXPECT_NEAR(glm::length(hit.point - Vec3(2.0f, 1.0f, 0.0f)), 0.5f, 1e-3f) << "on the sphere's surface";
    EXPECT_GT(glm::dot(hit.normal, Vec3(0.0f, 0.0f, -1.0f)), 0.5f);
}

// No step runs in this test body, so each cast must see the change made just before it rather than
// the state of the last step.
TEST_F(RaycastTest, DisabledMovedAndInactiveColliders) {
    const pf::Ray ray = scene.ScreenPointToRay(Centre());
    pf::RaycastHit hit;
    pf::GameObject& a = *scene.Find("A");
    a.GetComponent<pf::Collider>()->SetEnabled(false);
    ASSERT_TRUE(scene.Raycast(ray, 0.0f, pf::LayerBit(3) | pf::LayerBit(5), hit));
    EXPECT_EQ(hit.gameObject->name(), "B");

    a.GetComponent<pf::Collider>()->SetEnabled(true);
    a.transform().SetPosition(Vec3(0.0f, 0.0f, 2.0f));  // moved this frame, before any step
    ASSERT_TRUE(scene.Raycast(ray, 0.0f, pf::LayerBit(3) | pf::LayerBit(5), hit));
    EXPECT_EQ(hit.gameObject->name(), "A");
    // A's centre is now at z = 2 and its half depth is 0.5, so the front face stands at 1.5.
    EXPECT_NEAR(hit.distance, 1.5f - ray.origin.z, 1e-3f);

    a.transform().SetLocalScale(Vec3(1.0f, 1.0f, 3.0f));  // grown, also before any step
    ASSERT_TRUE(scene.Raycast(ray, 0.0f, pf::LayerBit(3), hit));
    // Scaled by 3 the half depth becomes 1.5, which puts the face at 2 - 1.5 = 0.5.
    EXPECT_NEAR(hit.point.z, 0.5f, 1e-3f);
    // Size and scale multiply: 2 * 3 = 6 deep, half of it 3, so the face moves to 2 - 3 = -1.
    a.GetComponent<pf::Collider>()->size = Vec3(1.0f, 1.0f, 2.0f);
    ASSERT_TRUE(scene.Raycast(ray, 0.0f, pf::LayerBit(3), hit));
    EXPECT_NEAR(hit.point.z, -1.0f, 1e-3f);

    a.SetActive(false);
    scene.Find("B")->SetActive(false);
    EXPECT_FALSE(scene.Raycast(ray, 0.0f, pf::LayerBit(3) | pf::LayerBit(5), hit));
}

struct ShapeRayCase {
    const char* name;
    ColliderShape shape;
    Vec3 scale;
    // Local Euler angles in degrees, as the 90 degree cases show.
    Vec3 euler;
    Vec3 rayOrigin;  // the ray goes straight down (-y)
    float topY;      // where it meets the shape
    Vec3 normal;
};
void PrintTo(const ShapeRayCase& c, std::ostream* os) { *os << c.name; }


class ShapeRayTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeRayCase> {};

TEST_P(ShapeRayTest, MeetsTheScaledAndTurnedShape) {
    const ShapeRayCase& p = GetParam();
    Thing t = Make("Shape", Vec3(0.0f), p.shape, false);
    t.object->transform().SetLocalScale(p.scale);
    t.object->transform().SetLocalEulerAngles(p.euler);
    // For BoxScaled the offset becomes 0.25 * 2 = 0.5, and with half height 1 the top is at 1.5.
    // For CapsuleLying the turn swings the offset onto the x axis, so the centre stays at y = 0.
    t.collider->center = Vec3(0.0f, 0.25f, 0.0f);  // scaled and turned with the object
    Steps(1);
    pf::RaycastHit hit;
    ASSERT_TRUE(scene.Raycast(pf::Ray{p.rayOrigin, Vec3(0.0f, -1.0f, 0.0f)}, 0.0f, ~pf::LayerMask{0}, hit));
    EXPECT_NEAR(hit.point.y, p.topY, 1e-3f);
    // The ray is vertical with a unit direction, so the distance is simply the difference in
    // height.
    EXPECT_NEAR(hit.distance, p.rayOrigin.y - p.topY, 1e-3f);
    EXPECT_NEAR(hit.normal.x, p.normal.x, 1e-3f);
    EXPECT_NEAR(hit.normal.y, p.normal.y, 1e-3f);
    EXPECT_NEAR(hit.normal.z, p.normal.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeRayTest,
    ::testing::Values(
        // centre at y = 0.5; box half height 1
        ShapeRayCase{"BoxScaled", ColliderShape::Box, Vec3(1.0f, 2.0f, 1.0f), Vec3(0.0f), Vec3(0.2f, 10.0f, 0.3f),
                     1.5f, Vec3(0.0f, 1.0f, 0.0f)},
        // centre at y = 0.25, radius 1 (the largest scale)
        ShapeRayCase{"SphereScaled", ColliderShape::Sphere, Vec3(2.0f, 1.0f, 1.0f), Vec3(0.0f),
                     Vec3(0.0f, 10.0f, 0.0f), 1.25f, Vec3(0.0f, 1.0f, 0.0f)},
        // centre at y = 0.25, top cap at 1 above it
        ShapeRayCase{"CapsuleUpright", ColliderShape::Capsule, Vec3(1.0f), Vec3(0.0f), Vec3(0.0f, 10.0f, 0.0f), 1.25f,
                     Vec3(0.0f, 1.0f, 0.0f)},
        // turned onto its side (axis along x): centre at y = 0, radius 0.5
        ShapeRayCase{"CapsuleLying", ColliderShape::Capsule, Vec3(1.0f), Vec3(0.0f, 0.0f, 90.0f),
                     Vec3(0.0f, 10.0f, 0.0f), 0.5f, Vec3(0.0f, 1.0f, 0.0f)},
        // a box turned 90 degrees about z: its 2-unit height now lies along x
        ShapeRayCase{"BoxTurned", ColliderShape::Box, Vec3(1.0f, 4.0f, 1.0f), Vec3(0.0f, 0.0f, 90.0f),
                     Vec3(0.0f, 10.0f, 0.0f), 0.5f, Vec3(0.0f, 1.0f, 0.0f)}),
    [](const ::testing::TestParamInfo<ShapeRayCase>& info) { return std::string(info.param.name); });

// The ray starts at the centre of a box reaching 2 units each way. Counting its exit face would
// give 2; the expected 4.5 is the top of the sphere centred at y = -5.
TEST_F(PhysicsTest, RayStartingInsideAColliderPassesThroughIt) {
    Thing big = Make("Big", Vec3(0.0f), ColliderShape::Box, true);
    big.object->transform().SetLocalScale(Vec3(4.0f));
    Thing far = Make("Far", Vec3(0.0f, -5.0f, 0.0f), ColliderShape::Sphere, false);
    pf::RaycastHit hit;
    ASSERT_TRUE(scene.Raycast(pf::Ray{Vec3(0.0f), Vec3(0.0f, -1.0f, 0.0f)}, 0.0f, ~pf::LayerMask{0}, hit));
    EXPECT_EQ(hit.gameObject, far.object);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

}  // namespace
