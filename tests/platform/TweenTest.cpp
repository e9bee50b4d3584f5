// Tweens: every kind lands on its end value, rotation modes, relative targets, delays,
// easings, loops, killing, zero duration, and tweens whose target goes away.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Probe.h"
#include "platform/Render.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace {

using pf::Vec3;
using pf::Vec4;

// Durations in these tests are picked against this step: a 0.45 s tween is still running after
// four frames and is past its end in the fifth.
constexpr float kDt = 0.1f;

// The members are initialised from top to bottom, and each leans on one above it: q holds the
// scene, the scene makes the object, and the components hang on the object. Reordering them would
// use a reference before it is bound.
struct TweenFixture {
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    pf::GameObject& object = s.CreateObject("o");
    pf::Transform& t = object.transform();
    pf::MeshRenderer& renderer = object.AddComponent<pf::MeshRenderer>();
    pf::UiImage& image = object.AddComponent<pf::UiImage>();

    // Expected values further down count from this start. With position (1, 2, 3), MoveX must
    // leave y at 2 and z at 3, and a relative move by 3 along x must end at 4.
    TweenFixture() {
        t.SetLocalPosition({1.0f, 2.0f, 3.0f});
        // White is the start colour for the ColorTo tests, and the material is one that a second
        // renderer can be made to share.
        renderer.sharedMaterial = pf::MakeMaterial(pf::Color(1.0f));
    }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) s.Frame(dt);
    }
};

// Lays a quaternion out as w, x, y, z so that rotations fit the same Vec4 readers and comparisons
// as positions. A quaternion and its negation are the same rotation but differ here, so cases that
// compare through this also pin the sign.
Vec4 Q(const pf::Quat& q) { return {q.w, q.x, q.y, q.z}; }

// ---------------------------------------------------------------- every kind

struct KindCase {
    const char* name;
    std::function<pf::Tween(TweenFixture&)> make;  // duration 0.45 s: the 5th frame of 0.1 s overshoots
    // Returns a Vec4 whatever the kind, so that one test body can compare them all. Kinds with
    // three components put 0 in the last place, and their expected value does the same.
    std::function<Vec4(TweenFixture&)> read;
    Vec4 expected;
    float tolerance = 0.0f;  // 0: exactly
};

Vec4 Position(TweenFixture& f) { return Vec4(f.t.position(), 0.0f); }
Vec4 LocalScale(TweenFixture& f) { return Vec4(f.t.localScale(), 0.0f); }

class TweenKind : public testing::TestWithParam<KindCase> {};

// Runs to 0.1 s, where the value must not yet be the end value, then to 0.5 s, which is past the
// 0.45 s duration. The default comparison is exact, so a tween that stops at its last interpolated
// value, merely close to the target, fails.
TEST_P(TweenKind, MovesAndLandsExactlyOnItsEndValueThenCompletes) {
    TweenFixture f;
    const KindCase& c = GetParam();
    int completions = 0;
    // OnComplete hands the tween back, so tw still refers to the tween that make started and can
    // be asked whether it is active.
    pf::Tween tw = c.make(f).OnComplete([&] { ++completions; });
    EXPECT_TRUE(tw.active());
    f.Frames(1);
    // For the shake, whose start and end scale are both 1.5, this is the check that shows it moves
    // at all.
    EXPECT_NE(c.read(f), c.expected) << "still on its way after one frame";
    f.Frames(4);
    const Vec4 got = c.read(f);
    for (int i = 0; i < 4; ++i) {
        if (c.tolerance == 0.0f) EXPECT_EQ(got[i], c.expected[i]) << "component " << i;
        else EXPECT_NEAR(got[i], c.expected[i], c.tolerance) << "component " << i;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tw.active());
    // Frames after the end must not run the completion a second time.
    f.Frames(2);
    EXPECT_EQ(completions, 1);
}

// Each row needs a target that differs from the start value, or the check after the first frame
// fails; the shake is the exception, since it leaves its start and comes back. The rotation rows
// carry a tolerance because their end goes through quaternion arithmetic.
const KindCase kKinds[] = {
    {"Move", [](TweenFixture& f) { return pf::tween::Move(f.t, {4.0f, 5.0f, 6.0f}, 0.45f); }, Position,
     {4.0f, 5.0f, 6.0f, 0.0f}},
    {"MoveLocal", [](TweenFixture& f) { return pf::tween::MoveLocal(f.t, {-2.0f, 0.0f, 7.0f}, 0.45f); },
     [](TweenFixture& f) { return Vec4(f.t.localPosition(), 0.0f); }, {-2.0f, 0.0f, 7.0f, 0.0f}},
    {"MoveXLeavesTheOtherAxes", [](TweenFixture& f) { return pf::tween::MoveX(f.t, 9.0f, 0.45f); }, Position,
     {9.0f, 2.0f, 3.0f, 0.0f}},
    {"MoveY", [](TweenFixture& f) { return pf::tween::MoveY(f.t, -4.0f, 0.45f); }, Position, {1.0f, -4.0f, 3.0f, 0.0f}},
    {"MoveZ", [](TweenFixture& f) { return pf::tween::MoveZ(f.t, 30.0f, 0.45f); }, Position, {1.0f, 2.0f, 30.0f, 0.0f}},
    {"Jump", [](TweenFixture& f) { return pf::tween::Jump(f.t, {5.0f, 0.0f, 8.0f}, 2.0f, 3, 0.45f); }, Position,
     {5.0f, 0.0f, 8.0f, 0.0f}},
    {"Scale", [](TweenFixture& f) { return pf::tween::Scale(f.t, Vec3(2.0f, 3.0f, 4.0f), 0.45f); }, LocalScale,
     {2.0f, 3.0f, 4.0f, 0.0f}},
    {"ScaleUniformToZero", [](TweenFixture& f) { return pf::tween::Scale(f.t, 0.0f, 0.45f); }, LocalScale,
     {0.0f, 0.0f, 0.0f, 0.0f}},
    {"ShakeScaleEndsOnItsStartScale",
     [](TweenFixture& f) {
         // Set before the tween is made, because the shake has to return to the scale it found.
         // With 1.5 in place of the usual 1, a shake that ended on unit scale would fail.
         f.t.SetLocalScale(Vec3(1.5f));
         return pf::tween::ShakeScale(f.t, 0.45f, 0.5f, 10, 90.0f, true);
     },
     LocalScale, {1.5f, 1.5f, 1.5f, 0.0f}},
    {"ColorTo",
     [](TweenFixture& f) { return pf::tween::ColorTo(f.renderer, pf::Color(0.2f, 0.4f, 0.6f, 0.8f), 0.45f); },
     [](TweenFixture& f) { return f.renderer.material().color; }, {0.2f, 0.4f, 0.6f, 0.8f}},
    {"Fade", [](TweenFixture& f) { return pf::tween::Fade(f.image, 0.25f, 0.45f); },
     [](TweenFixture& f) { return f.image.color; }, {1.0f, 1.0f, 1.0f, 0.25f}},
    {"Rotate", [](TweenFixture& f) { return pf::tween::Rotate(f.t, {10.0f, 90.0f, 0.0f}, 0.45f); },
     [](TweenFixture& f) { return Q(f.t.rotation()); }, Q(pf::QuatFromEuler({10.0f, 90.0f, 0.0f})), 1e-6f},
    {"RotateLocalFullTurn",
     [](TweenFixture& f) { return pf::tween::RotateLocal(f.t, {0.0f, 0.0f, -359.0f}, 0.45f, pf::RotateMode::FullTurn); },
     [](TweenFixture& f) { return Q(f.t.localRotation()); }, Q(pf::QuatFromEuler({0.0f, 0.0f, -359.0f})), 1e-6f},
};

// The row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, TweenKind, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// The parent is turned by 45 degrees, so a world angle of 90 needs a local angle of 90 - 45 = 45.
// Writing the target straight into the local rotation would give a world angle of 135.
TEST(Tween, WorldRotationUnderATurnedParentEndsOnTheWorldTarget) {
    TweenFixture f;
    pf::GameObject& parent = f.s.CreateObject("parent");
    parent.transform().SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
    f.t.SetParent(&parent.transform());
    pf::tween::Rotate(f.t, {0.0f, 90.0f, 0.0f}, 0.3f);
    f.Frames(4);
    EXPECT_NEAR(f.t.eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_NEAR(f.t.localEulerAngles().y, 45.0f, 1e-3f);
}

TEST(Tween, ColorToChangesOnlyThisRenderersMaterial) {
    TweenFixture f;
    pf::MeshRenderer& other = f.s.CreateObject("other").AddComponent<pf::MeshRenderer>();
    // Both renderers now point at one material. If the tween wrote its colour there, the other
    // renderer would turn black as well; it has to write to a material belonging to its own
    // renderer.
    other.sharedMaterial = f.renderer.sharedMaterial;
    pf::tween::ColorTo(f.renderer, pf::Color(0.0f, 0.0f, 0.0f, 1.0f), 0.2f);
    f.Frames(3);
    EXPECT_EQ(f.renderer.material().color, pf::Color(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(other.sharedMaterial->color, pf::Color(1.0f));
}

// ---------------------------------------------------------------- rotation modes

struct TurnCase {
    pf::RotateMode mode;
    float halfwayZ;  // euler z, in [0, 360)
};

class TweenTurn : public testing::TestWithParam<TurnCase> {};

// The mode changes the path and not the end: -359 and 1 degree are the same angle, so both cases
// finish at z = 1. The difference shows halfway, which is why the test stops there first.
TEST_P(TweenTurn, FullTurnGoesAlmostAllTheWayRoundWhileShortestTakesTheShortWay) {
    TweenFixture f;
    // Linear makes half of the time half of the angle. The two steps of 0.5 s add up to exactly 1
    // s in floating point, so the second one reaches the end.
    pf::tween::RotateLocal(f.t, {0.0f, 0.0f, -359.0f}, 1.0f, GetParam().mode).SetEase(pf::Ease::Linear);
    f.Frames(1, 0.5f);
    EXPECT_NEAR(f.t.localEulerAngles().z, GetParam().halfwayZ, 1e-2f);
    f.Frames(1, 0.5f);
    EXPECT_NEAR(f.t.localEulerAngles().z, 1.0f, 1e-3f);
}

// FullTurn at half time is at -359 / 2 = -179.5, read back as 180.5. Shortest treats -359 as a
// turn of +1 and is at 0.5.
INSTANTIATE_TEST_SUITE_P(Modes, TweenTurn,
                         testing::Values(TurnCase{pf::RotateMode::FullTurn, 180.5f},
                                         TurnCase{pf::RotateMode::Shortest, 0.5f}));

// ---------------------------------------------------------------- relative, delay

struct RelativeCase {
    const char* name;
    std::function<pf::Tween(TweenFixture&)> make;
    std::function<Vec3(TweenFixture&)> read;
    Vec3 expected;
};

class TweenRelative : public testing::TestWithParam<RelativeCase> {};

// The tween is switched to relative after it was made but before any frame has run, so the target
// has to be read as an offset from the start value and not as a place.
TEST_P(TweenRelative, EndsAtTheStartPlusTheTarget) {
    TweenFixture f;
    GetParam().make(f).SetRelative();
    f.Frames(5);
    const Vec3 got = GetParam().read(f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], GetParam().expected[i], 1e-4f) << "component " << i;
}

// Worked from the fixture's start: Move gives (1, 2, 3) + (1, -1, 2) = (2, 1, 5). Scale starts at
// 1 on each axis, so adding (1, 0, -0.5) gives (2, 1, 0.5).
INSTANTIATE_TEST_SUITE_P(
    Kinds, TweenRelative,
    testing::Values(
        RelativeCase{"MoveX", [](TweenFixture& f) { return pf::tween::MoveX(f.t, 3.0f, 0.3f); },
                     [](TweenFixture& f) { return f.t.position(); }, {4.0f, 2.0f, 3.0f}},
        RelativeCase{"Move", [](TweenFixture& f) { return pf::tween::Move(f.t, {1.0f, -1.0f, 2.0f}, 0.3f); },
                     [](TweenFixture& f) { return f.t.position(); }, {2.0f, 1.0f, 5.0f}},
        RelativeCase{"RotateLocal",
                     [](TweenFixture& f) {
                         // A start other than zero is needed to tell a relative turn from an
                         // absolute one: 30 + 90 = 120, where an absolute turn would end at 90.
                         f.t.SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
                         return pf::tween::RotateLocal(f.t, {0.0f, 90.0f, 0.0f}, 0.3f, pf::RotateMode::FullTurn);
                     },
                     [](TweenFixture& f) { return f.t.localEulerAngles(); }, {0.0f, 120.0f, 0.0f}},
        RelativeCase{"Scale", [](TweenFixture& f) { return pf::tween::Scale(f.t, Vec3(1.0f, 0.0f, -0.5f), 0.3f); },
                     [](TweenFixture& f) { return f.t.localScale(); }, {2.0f, 1.0f, 0.5f}}),
    [](const auto& info) { return info.param.name; });

// Tells a start value taken when the delay ends from one taken when the tween is made, by moving
// the object in between.
TEST(Tween, ADelayedTweenTakesItsStartValueWhenTheDelayIsOver) {
    TweenFixture f;
    pf::tween::MoveX(f.t, 10.0f, 0.2f).SetEase(pf::Ease::Linear).SetDelay(0.3f);
    f.Frames(1);
    // Exact, because a tween that is still in its delay must not write to its target at all.
    EXPECT_EQ(f.t.position().x, 1.0f);
    f.t.SetPosition({5.0f, 2.0f, 3.0f});  // moved by other code during the delay
    f.Frames(2);                            // the delay ends at 0.3 s
    // The delay has just run out and no play time has passed, so x is still where the other code
    // put it.
    EXPECT_NEAR(f.t.position().x, 5.0f, 1e-4f);
    f.Frames(1);
    // Half of the 0.2 s has passed: 5 + (10 - 5) / 2 = 7.5. A start value kept from the creation
    // would give 1 + (10 - 1) / 2 = 5.5.
    EXPECT_NEAR(f.t.position().x, 7.5f, 1e-3f);
    f.Frames(1);
    EXPECT_EQ(f.t.position().x, 10.0f);
}

// ---------------------------------------------------------------- easings

struct EaseCase {
    pf::Ease ease;
    // One sample point strictly between 0 and 1, together with the curve's value there. The two
    // ends are the same for each curve and are checked in the test body.
    float at;
    float expected;
};

class Easing : public testing::TestWithParam<EaseCase> {};

// The ends are compared exactly, since a tween can land on its target without rounding error only
// if the curve gives exactly 1 there. Input outside 0 to 1 must be clamped, so overshooting the
// duration does not overshoot the target.
TEST_P(Easing, MapsZeroToZeroOneToOneAndHasItsShapeInBetween) {
    const EaseCase& c = GetParam();
    EXPECT_EQ(pf::Evaluate(c.ease, 0.0f), 0.0f);
    EXPECT_EQ(pf::Evaluate(c.ease, 1.0f), 1.0f);
    EXPECT_NEAR(pf::Evaluate(c.ease, c.at), c.expected, 1e-5f);
    EXPECT_EQ(pf::Evaluate(c.ease, -0.5f), 0.0f) << "clamped below";
    EXPECT_EQ(pf::Evaluate(c.ease, 1.5f), 1.0f) << "clamped above";
}

// Examples: OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and Default must give the same there.
// InOutSine at 0.25 is (1 - cos(45 degrees)) / 2 = 0.1464466. InBounce mirrors OutBounce, so at
// 0.5 the two add up to 1.
INSTANTIATE_TEST_SUITE_P(All, Easing,
                         testing::Values(EaseCase{pf::Ease::Linear, 0.3f, 0.3f},
                                         EaseCase{pf::Ease::InOutSine, 0.25f, 0.1464466f},
                                         EaseCase{pf::Ease::OutQuad, 0.5f, 0.75f},
                                         EaseCase{pf::Ease::Default, 0.5f, 0.75f},
                                         EaseCase{pf::Ease::InOutQuad, 0.25f, 0.125f},
                                         EaseCase{pf::Ease::OutBounce, 0.5f, 0.765625f},
                                         EaseCase{pf::Ease::InBounce, 0.5f, 0.234375f}));

// ---------------------------------------------------------------- loops

TEST(Tween, EndlessIncrementalLoopsKeepAdding) {
    // Two endless tweens run side by side, one on a position and one on a rotation, since adding
    // up plays has to work for both.
    TweenFixture f;
    int completions = 0;
    pf::Tween move = pf::tween::MoveX(f.t, 1.0f, 0.5f)
                         .SetEase(pf::Ease::Linear)
                         .SetRelative()
                         .SetLoops(-1, pf::LoopType::Incremental)
                         .OnComplete([&] { ++completions; });
    pf::GameObject& spinner = f.s.CreateObject("spinner");
    pf::tween::RotateLocal(spinner.transform(), {0.0f, 360.0f, 0.0f}, 1.0f, pf::RotateMode::FullTurn)
        .SetEase(pf::Ease::Linear)
        .SetRelative()
        .SetLoops(-1, pf::LoopType::Incremental);
    f.Frames(25);  // 2.5 s
    // Five plays of 0.5 s, each adding 1, on top of the start at 1. Time stands on the border
    // between two plays here, but incremental plays join without a jump, so a rounding error on
    // either side stays within the tolerance.
    EXPECT_NEAR(f.t.position().x, 1.0f + 5.0f, 1e-3f);
    // 2.5 turns are 900 degrees, which is 180 after taking off two full turns.
    EXPECT_NEAR(spinner.transform().localEulerAngles().y, 180.0f, 1e-2f) << "two and a half turns";
    EXPECT_TRUE(move.active());

    pf::tween::KillAll(f.s, true);  // endless ones are just stopped
    EXPECT_FALSE(move.active());
    // An endless tween has no end to jump to, so asking for completion must leave x where it was
    // and must not run the callback.
    EXPECT_NEAR(f.t.position().x, 6.0f, 1e-3f);
    EXPECT_EQ(completions, 0);
}

struct LoopCase {
    pf::LoopType type;
    float xAt07;  // 0.7 s into plays of 0.5 s
    // Where the third and last play ends. Restart goes from 0 to 1 each time and ends at 1;
    // Incremental begins each play where the one before ended and reaches 3.
    float endX;
};

class TweenLoops : public testing::TestWithParam<LoopCase> {};

TEST_P(TweenLoops, FiniteLoopsPlayAgainAndCompleteOnce) {
    TweenFixture f;
    // Starting at 0 makes each play exactly one unit long, so the expected values can be read as a
    // number of plays.
    f.t.SetPosition(Vec3(0.0f));
    int completions = 0;
    pf::Tween tw = pf::tween::MoveX(f.t, 1.0f, 0.5f)
                       .SetEase(pf::Ease::Linear)
                       .SetLoops(3, GetParam().type)
                       .OnComplete([&] { ++completions; });
    // 0.7 s is one whole play and 0.2 s of the next, which is 0.2 / 0.5 = 0.4 of it. That gives
    // 0.4 with Restart and 1 + 0.4 = 1.4 with Incremental.
    f.Frames(7);
    EXPECT_NEAR(f.t.position().x, GetParam().xAt07, 1e-4f);
    // The end of the first play has passed by now; a completion belongs to the whole tween and not
    // to a single play.
    EXPECT_EQ(completions, 0);
    tw.Kill(true);  // to the end of the last play
    EXPECT_EQ(f.t.position().x, GetParam().endX);
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Types, TweenLoops,
                         testing::Values(LoopCase{pf::LoopType::Restart, 0.4f, 1.0f},
                                         LoopCase{pf::LoopType::Incremental, 1.4f, 3.0f}));

// ---------------------------------------------------------------- killing

enum class TargetKind { Transform, Renderer, Image };

class TweenKillTarget : public testing::TestWithParam<TargetKind> {};

// Two tweens run on one target in f, and one of the same kind runs in a second scene. Killing by
// target must stop both in f, report 2, and leave the other scene's tween to finish.
TEST_P(TweenKillTarget, LeavesThatTargetWhereItIsWithoutCompletionAndSparesOthers) {
    TweenFixture f;
    TweenFixture other;
    int completions = 0;
    int otherCompletions = 0;
    // Starts the kind of tween under test on the given fixture. The handle tw is gone when the
    // lambda returns, yet the tween keeps running, because the scene keeps it and not the handle.
    auto make = [&](TweenFixture& on, int* counter) {
        pf::Tween tw;
        switch (GetParam()) {
            case TargetKind::Transform: tw = pf::tween::MoveX(on.t, 11.0f, 1.0f); break;
            case TargetKind::Renderer: tw = pf::tween::ColorTo(on.renderer, pf::Color(0.0f), 1.0f); break;
            case TargetKind::Image: tw = pf::tween::Fade(on.image, 0.0f, 1.0f); break;
        }
        // The pointer is captured by value, because the parameter itself is gone by the time the
        // completion runs.
        tw.SetEase(pf::Ease::Linear).OnComplete([counter] { ++*counter; });
    };
    auto read = [&](TweenFixture& on) {
        switch (GetParam()) {
            case TargetKind::Transform: return on.t.position().x;
            case TargetKind::Renderer: return on.renderer.material().color.r;
            case TargetKind::Image: return on.image.color.a;
        }
        // Every enumerator returns above; this gives the lambda a value on the path after the
        // switch, as a float to match the other returns.
        return 0.0f;
    };
    make(f, &completions);
    make(f, &completions);
    make(other, &otherCompletions);
    f.Frames(5);
    other.Frames(5);
    // Taken at 0.5 s of 1 s. For the transform that is 1 + (11 - 1) / 2 = 6, well away from both
    // ends, so a jump to either would show.
    const float halfway = read(f);

    int killed = 0;
    // Kill is called with the transform, the renderer or the image itself, so each case goes
    // through the same kind of target its tweens were made on.
    switch (GetParam()) {
        case TargetKind::Transform: killed = pf::tween::Kill(f.t); break;
        case TargetKind::Renderer: killed = pf::tween::Kill(f.renderer); break;
        case TargetKind::Image: killed = pf::tween::Kill(f.image); break;
    }
    EXPECT_EQ(killed, 2);
    f.Frames(10);
    other.Frames(10);
    // An exact comparison: after ten more frames not even a tiny write to the killed target is
    // allowed.
    EXPECT_EQ(read(f), halfway);
    EXPECT_EQ(completions, 0);
    // The other scene has run 15 frames, 1.5 s, so its tween of 1 s is over and has completed
    // once.
    EXPECT_EQ(otherCompletions, 1);
    EXPECT_EQ(f.s.tweens().activeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, TweenKillTarget,
                         testing::Values(TargetKind::Transform, TargetKind::Renderer, TargetKind::Image));

// Here both objects live in the same scene, so the tweens must be told apart by their target and
// not just by their kind.
TEST(Tween, KillingOneTargetLeavesTheSameKindOnAnotherObjectRunning) {
    TweenFixture f;
    pf::GameObject& b = f.s.CreateObject("b");
    pf::tween::MoveX(f.t, 5.0f, 0.5f);
    pf::Tween kept = pf::tween::MoveX(b.transform(), 5.0f, 0.5f);
    EXPECT_EQ(pf::tween::Kill(f.t), 1);
    EXPECT_TRUE(kept.active());
    f.Frames(6);
    EXPECT_EQ(b.transform().position().x, 5.0f);
}

TEST(Tween, KillAllWithCompletionSendsFiniteTweensToTheirEndAndRunsCompletions) {
    TweenFixture f;
    std::vector<std::string> done;
    pf::tween::MoveX(f.t, 7.0f, 2.0f).OnComplete([&] { done.push_back("move"); });
    // The delay is longer than the 0.2 s run before the kill, so this tween has not written
    // anything yet when it is sent to its end.
    pf::tween::Fade(f.image, 0.0f, 2.0f).SetDelay(5.0f).OnComplete([&] {
        done.push_back("fade");
        // This adds a tween while KillAll is still at work. It must neither be killed by the same
        // call nor upset the walk over the others.
        pf::tween::Scale(f.t, 3.0f, 1.0f);  // started by a completion: keeps running
    });
    pf::GameObject& spinner = f.s.CreateObject("spinner");
    pf::Tween endless = pf::tween::RotateLocal(spinner.transform(), {0.0f, 90.0f, 0.0f}, 1.0f)
                            .SetRelative()
                            .SetLoops(-1, pf::LoopType::Incremental)
                            .OnComplete([&] { done.push_back("endless"); });
    f.Frames(2);

    pf::tween::KillAll(f.s, true);
    EXPECT_EQ(f.t.position().x, 7.0f);
    EXPECT_EQ(f.image.color.a, 0.0f) << "a tween still in its delay jumps to its end too";
    // Completions run in the order in which the tweens were made. The endless tween is missing
    // because it has no end to complete at.
    EXPECT_EQ(done, (std::vector<std::string>{"move", "fade"}));
    EXPECT_FALSE(endless.active());
    // The one left is the scale tween started by the fade's completion.
    EXPECT_EQ(f.s.tweens().activeCount(), 1);
    f.Frames(11);
    EXPECT_EQ(f.t.localScale(), Vec3(3.0f));
}

// The counterpart without completion: after 0.5 s of 1 s, x is 1 + 10 / 2 = 6, and it must stay
// there and not go to 11.
TEST(Tween, KillAllWithoutCompletionLeavesEverythingWhereItIs) {
    TweenFixture f;
    bool completed = false;
    pf::tween::MoveX(f.t, 11.0f, 1.0f).SetEase(pf::Ease::Linear).OnComplete([&] { completed = true; });
    f.Frames(5);
    pf::tween::KillAll(f.s, false);
    f.Frames(10);
    EXPECT_NEAR(f.t.position().x, 6.0f, 1e-4f);
    EXPECT_FALSE(completed);
}

// ---------------------------------------------------------------- zero duration

TEST(Tween, ZeroDurationCompletesInsideTheCallThatMadeIt) {
    TweenFixture f;
    int completions = 0;
    // No frame has run when the next line reads x. The handle comes back already finished, and
    // calls chained on it must still work.
    pf::Tween tw = pf::tween::MoveX(f.t, 5.0f, 0.0f);
    EXPECT_EQ(f.t.position().x, 5.0f);
    EXPECT_FALSE(tw.active());
    tw.OnComplete([&] { ++completions; });
    EXPECT_EQ(completions, 1) << "a completion added after the end runs at once";
    f.Frames(2);
    EXPECT_EQ(completions, 1);
}

TEST(Tween, ZeroDurationHonoursRelativeAndDelaySetAfterwards) {
    TweenFixture f;
    // MoveX has already put x at 5 when SetRelative is called. The tween must go back to the start
    // value it first found, giving 1 + 5 = 6 and not 5 + 5 = 10.
    pf::tween::MoveX(f.t, 5.0f, 0.0f).SetRelative();
    EXPECT_EQ(f.t.position().x, 6.0f);

    int completions = 0;
    // The scale is already 0 when the delay is set, so SetDelay has to put the start value of 1
    // back and make the finished tween active again.
    pf::Tween delayed = pf::tween::Scale(f.t, 0.0f, 0.0f).SetDelay(0.25f).OnComplete([&] { ++completions; });
    EXPECT_EQ(f.t.localScale(), Vec3(1.0f)) << "back to waiting";
    EXPECT_TRUE(delayed.active());
    // Two frames make 0.2 s, short of the 0.25 s delay; the third passes it, and with no duration
    // the end is reached in that same frame.
    f.Frames(2);
    EXPECT_EQ(f.t.localScale(), Vec3(1.0f));
    f.Frames(1);
    EXPECT_EQ(f.t.localScale(), Vec3(0.0f));
    EXPECT_EQ(completions, 1);
}

// ---------------------------------------------------------------- the target goes away

TEST(Tween, ATweenOfADestroyedObjectIsDroppedWithoutCompletion) {
    TweenFixture f;
    pf::GameObject& doomed = f.s.CreateObject("doomed");
    pf::MeshRenderer& r = doomed.AddComponent<pf::MeshRenderer>();
    int completions = 0;
    pf::Tween move = pf::tween::MoveX(doomed.transform(), 5.0f, 0.3f).OnComplete([&] { ++completions; });
    pf::Tween colour = pf::tween::ColorTo(r, pf::Color(0.0f), 0.3f).OnComplete([&] { ++completions; });
    // Shares the counter with the doomed tweens, so a final count of 1 means that this one
    // completed and neither of the others did.
    pf::Tween kept = pf::tween::MoveX(f.t, 5.0f, 0.3f).OnComplete([&] { ++completions; });
    f.Frames(1);
    f.s.Destroy(doomed);
    // Checked before the next frame: the handles of the destroyed object's tweens, its component's
    // included, must be inactive as soon as Destroy returns.
    EXPECT_FALSE(move.active());
    EXPECT_FALSE(colour.active());
    EXPECT_TRUE(kept.active());
    pf::tween::KillAll(f.s, true);  // a dropped tween does not complete either
    EXPECT_EQ(completions, 1);
    f.Frames(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(f.s.tweens().activeCount(), 0);
}

}  // namespace

// ---------------------------------------------------------------- out of sight

// An endless tween whose target is out of the camera's sight (past its fog) waits without
// writing the target; back in sight, the target shows what a twin in sight all along shows.
// A finite tween runs on time wherever its target is, and killing a waiting one works.
struct SightCase {
    const char* name;
    std::function<pf::Tween(pf::Transform&)> make;
    std::function<Vec4(pf::Transform&)> read;
};
// GoogleTest finds this by argument lookup because it sits in the same namespace as SightCase.
// Failure output then shows the name and not the bytes of the struct.
void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }

class TweenSight : public ::testing::TestWithParam<SightCase> {};

TEST_P(TweenSight, AnEndlessTweenOutOfSightWaitsAndCatchesUp) {
    const SightCase& c = GetParam();
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    s.CreateObject("Camera").AddComponent<pf::Camera>();
    pf::Transform& near = s.CreateObject("Near").transform();
    pf::Transform& far = s.CreateObject("Far").transform();
    near.SetPosition({0.0f, 0.0f, 10.0f});
    far.SetPosition({0.0f, 0.0f, 500.0f});
    // Both tweens start before the same first frame, so the near one shows at any time what the
    // far one would look like had it not waited.
    c.make(near);
    c.make(far);
    for (int i = 0; i < pf::Scene::kSightCheckFrames; ++i) s.Frame(1.0f / 60.0f);  // found out of sight
    const Vec4 left = c.read(far);
    // 100 frames are about 1.67 s, more than a whole play of either case, so a tween that was
    // still running would have written its target many times.
    for (int i = 0; i < 100; ++i) s.Frame(1.0f / 60.0f);
    EXPECT_EQ(c.read(far), left) << "not written out of sight";
    EXPECT_NE(c.read(near), left);

    // The target moves and the camera stays. The frames that follow leave room for the sight check
    // to notice it.
    far.SetPosition(near.position());
    for (int i = 0; i < 2 * pf::Scene::kSightCheckFrames; ++i) s.Frame(1.0f / 60.0f);
    const Vec4 a = c.read(near), b = c.read(far);
    // The far tween must take up the phase it would have had and not go on from where it stopped,
    // or it would trail its twin by the time spent waiting.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], a[i], 1e-3f) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TweenSight,
    ::testing::Values(SightCase{"IncrementalSpin",
                                [](pf::Transform& t) {
                                    return pf::tween::RotateLocal(t, Vec3(0.0f, 360.0f, 0.0f), 0.7f,
                                                                  pf::RotateMode::FullTurn)
                                        .SetRelative()
                                        .SetEase(pf::Ease::Linear)
                                        .SetLoops(-1, pf::LoopType::Incremental);
                                },
                                [](pf::Transform& t) { return Q(t.localRotation()); }},
                      SightCase{"RestartingPulse",
                                [](pf::Transform& t) {
                                    return pf::tween::Scale(t, 1.5f, 0.9f)
                                        .SetEase(pf::Ease::InOutSine)
                                        .SetLoops(-1, pf::LoopType::Restart);
                                },
                                [](pf::Transform& t) { return Vec4(t.localScale(), 0.0f); }}),
    [](const ::testing::TestParamInfo<SightCase>& info) { return std::string(info.param.name); });

// Puts both sorts of tween on one target out of sight. The finite one must not wait, since its
// completion is due at a set time, while the endless one may.
TEST(Tween, OutOfSightAFiniteTweenRunsOnTimeAndAWaitingOneCanBeKilled) {
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    s.CreateObject("Camera").AddComponent<pf::Camera>();
    pf::Transform& far = s.CreateObject("Far").transform();
    far.SetPosition({0.0f, 0.0f, 500.0f});
    bool done = false;
    pf::tween::MoveLocal(far, Vec3(0.0f, 0.0f, 600.0f), 0.5f).OnComplete([&] { done = true; });
    pf::Tween spin = pf::tween::RotateLocal(far, Vec3(0.0f, 360.0f, 0.0f), 1.0f, pf::RotateMode::FullTurn)
                         .SetRelative()
                         .SetLoops(-1, pf::LoopType::Incremental);
    // 30 frames of 1/60 s are the 0.5 s of the move, so it has to finish without a frame to spare.
    for (int i = 0; i < 30; ++i) s.Frame(1.0f / 60.0f);
    EXPECT_TRUE(done);
    EXPECT_EQ(far.localPosition(), Vec3(0.0f, 0.0f, 600.0f));
    EXPECT_TRUE(spin.active());
    // The move has ended by itself, so the waiting spin is the one tween left to count.
    EXPECT_EQ(pf::tween::Kill(far), 1);
    EXPECT_FALSE(spin.active());
    // Runs over several sight checks, so that a killed tween coming back when its target is looked
    // at again would show in the count.
    for (int i = 0; i < 3 * pf::Scene::kSightCheckFrames; ++i) s.Frame(1.0f / 60.0f);
    EXPECT_EQ(s.tweens().activeCount(), 0);
}

// A cut of the camera to where waiting tweens' targets are: they all go on in the next
// frame, not over the next few frames.
TEST(Tween, ACameraCutToWaitingTweensWakesThemAtOnce) {
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    pf::Transform& eye = s.CreateObject("Camera").transform();
    eye.gameObject().AddComponent<pf::Camera>();
    std::vector<pf::Transform*> far;
    // The targets stand 0.1 apart, from x = 0 to 19.9. Having many of them matters: a wake-up
    // spread over several frames would leave part of them still when they are counted.
    for (int i = 0; i < 200; ++i) {
        pf::Transform& t = s.CreateObject("Far").transform();
        t.SetPosition({0.1f * static_cast<float>(i), 0.0f, 500.0f});
        pf::tween::RotateLocal(t, Vec3(0.0f, 360.0f, 0.0f), 1.0f, pf::RotateMode::FullTurn)
            .SetRelative()
            .SetEase(pf::Ease::Linear)
            .SetLoops(-1, pf::LoopType::Incremental);
        far.push_back(&t);
    }
    for (int i = 0; i < 3 * pf::Scene::kSightCheckFrames; ++i) s.Frame(1.0f / 60.0f);
    std::vector<pf::Quat> waiting;
    for (pf::Transform* t : far) waiting.push_back(t->localRotation());
    // Brings the targets from 500 units ahead to 10, without touching them or their tweens.
    eye.SetPosition({0.0f, 0.0f, 490.0f});
    s.Frame(1.0f / 60.0f);
    s.Frame(1.0f / 60.0f);
    int going = 0;
    // Counts the targets whose rotation differs from the one they waited with; all 200 must have
    // moved after just two frames.
    for (std::size_t i = 0; i < far.size(); ++i) going += far[i]->localRotation() != waiting[i] ? 1 : 0;
    EXPECT_EQ(going, 200);
}
