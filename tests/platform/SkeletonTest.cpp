// The skeleton: which state the animator's parameters select, how it blends into it, how
// the pose lands on the joints and how the skin's colour reaches every part.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "Probe.h"
#include "platform/Render.h"
#include "platform/Skeleton.h"
#include "platform/Tween.h"

namespace {

constexpr float kDt = 0.025f;  // a multiple of the blend time below, so blends land on frames

// Two joints (a hip with a leg below it) and four states: a final fall, a timed hop, a run
// and an idle fallback. The fall pitches the hip by -90 over 0.5 s; the hop lifts it by
// 0.4; the run turns the leg by 30 degrees of yaw; idle is the rest.
struct SkeletonFixture {
    probe::QuietScene q;
    pf::GameObject& root = q.scene.CreateObject("Figure");
    pf::GameObject& hip = q.scene.CreateObject("Hip", &root.transform());
    pf::GameObject& leg = q.scene.CreateObject("Leg", &hip.transform());
    pf::Animator& animator = root.AddComponent<pf::Animator>();
    pf::Skeleton* skeleton = nullptr;
    pf::MeshRenderer* body = nullptr;
    pf::MeshRenderer* foot = nullptr;

    SkeletonFixture() {
        hip.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        leg.transform().SetLocalPosition({0.2f, -0.1f, 0.0f});
        leg.transform().SetLocalEulerAngles({0.0f, 0.0f, 10.0f});  // a rest rotation of its own
        auto map = std::make_shared<pf::AnimationMap>();
        map->blendSeconds = 0.1f;
        pf::AnimationState fall{"Fall", pf::AnimationState::When::Trigger, "Death", 0.0f, true,
                                [](float t, const pf::Animator&, pf::Pose& p) {
                                    p[0].rotation = pf::QuatFromEuler({-90.0f * std::min(t / 0.5f, 1.0f), 0, 0});
                                }};
        pf::AnimationState hop{"Hop", pf::AnimationState::When::Trigger, "Jump", 0.5f, false,
                               [](float, const pf::Animator&, pf::Pose& p) { p[0].offset = {0.0f, 0.4f, 0.0f}; }};
        pf::AnimationState run{"Run", pf::AnimationState::When::Bool, "isRun", 0.0f, false,
                               [](float, const pf::Animator&, pf::Pose& p) {
                                   p[1].rotation = pf::QuatFromEuler({0.0f, 30.0f, 0.0f});
                               }};
        pf::AnimationState idle{"Idle", pf::AnimationState::When::Always, "", 0.0f, false, {}};
        map->states = {fall, hop, run, idle};
        body = &hip.AddComponent<pf::MeshRenderer>();
        body->sharedMaterial = pf::MakeMaterial(pf::Color(0.8f, 0.2f, 0.2f, 1.0f));
        foot = &leg.AddComponent<pf::MeshRenderer>();
        foot->sharedMaterial = pf::MakeMaterial(pf::Color(1.0f));
        skeleton = &root.AddComponent<pf::Skeleton>();
        skeleton->joints = {&hip.transform(), &leg.transform()};
        skeleton->map = map;
        skeleton->animator = &animator;
        skeleton->skin = body;
        skeleton->skinParts = {{foot, pf::Vec3(0.5f, 1.0f, 0.25f)}};
    }
    void Wait(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) q.scene.Frame(kDt);
    }
    float LegYaw() const { return pf::EulerFromQuat(skeleton->pose()[1].rotation).y; }
    float HipPitch() const {
        const float p = pf::EulerFromQuat(skeleton->pose()[0].rotation).x;
        return p > 180.0f ? p - 360.0f : p;
    }
};

TEST(Skeleton, TheParametersPickTheStateAndEachChangeBlendsOverTheBlendTime) {
    SkeletonFixture f;
    f.Wait(kDt);
    EXPECT_EQ(f.skeleton->stateName(), "Idle");

    f.animator.SetBool("isRun", true);
    f.Wait(kDt);
    EXPECT_EQ(f.skeleton->stateName(), "Run");
    EXPECT_NEAR(f.LegYaw(), 0.0f, 1e-3f) << "the first frame of a state starts from the pose before";
    f.Wait(0.05f);
    EXPECT_NEAR(f.LegYaw(), 15.0f, 0.5f) << "half way through the blend";
    f.Wait(0.05f);
    EXPECT_NEAR(f.LegYaw(), 30.0f, 1e-3f);

    // A timed trigger plays for its duration and gives way to what the bools select.
    f.animator.SetTrigger("Jump");
    f.Wait(kDt);
    EXPECT_EQ(f.skeleton->stateName(), "Hop");
    f.Wait(0.3f);
    f.animator.SetTrigger("Jump");  // again: the hop starts over
    f.Wait(kDt);
    EXPECT_EQ(f.skeleton->stateName(), "Hop");
    EXPECT_NEAR(f.skeleton->stateTime(), 0.0f, 1e-4f);
    f.Wait(0.45f);
    EXPECT_EQ(f.skeleton->stateName(), "Hop");
    f.Wait(0.1f);
    EXPECT_EQ(f.skeleton->stateName(), "Run");

    // A trigger no state names leaves the bools in charge.
    f.animator.SetTrigger("Wave");
    f.Wait(kDt);
    EXPECT_EQ(f.skeleton->stateName(), "Run");
    f.animator.SetBool("isRun", false);
    f.Wait(0.2f);
    EXPECT_EQ(f.skeleton->stateName(), "Idle");
    EXPECT_NEAR(f.LegYaw(), 0.0f, 1e-3f);
}

// "Death" names the fall by its prefix ("Death00", "DeathByBarrel"); once down, a figure
// stays down: neither a later "Jump" nor a second death starts anything over.
TEST(Skeleton, AFinalStateIsNeverLeft) {
    for (const char* trigger : {"Death", "Death00", "DeathByBarrel"}) {
        SCOPED_TRACE(trigger);
        SkeletonFixture f;
        f.animator.SetBool("isRun", true);
        f.Wait(0.2f);
        f.animator.SetTrigger(trigger);
        f.Wait(1.0f);
        EXPECT_EQ(f.skeleton->stateName(), "Fall");
        EXPECT_NEAR(f.HipPitch(), -90.0f, 0.5f);
        const float time = f.skeleton->stateTime();
        f.animator.SetTrigger("Jump");
        f.Wait(0.1f);
        f.animator.SetTrigger(trigger);
        f.animator.SetBool("isRun", false);
        f.Wait(0.1f);
        EXPECT_EQ(f.skeleton->stateName(), "Fall");
        EXPECT_NEAR(f.skeleton->stateTime(), time + 0.2f, 1e-3f);
        EXPECT_NEAR(f.HipPitch(), -90.0f, 0.5f);
    }
}

// The pose is added to each joint's rest placement, the rest rotation included.
TEST(Skeleton, JointsTakeThePoseOnTopOfTheirRest) {
    SkeletonFixture f;
    f.animator.SetBool("isRun", true);
    f.animator.SetTrigger("Jump");
    f.Wait(0.2f);
    EXPECT_NEAR(glm::length(f.hip.transform().localPosition() - pf::Vec3(0.0f, 1.4f, 0.0f)), 0.0f, 1e-4f);
    const pf::Vec3 legEuler = f.leg.transform().localEulerAngles();
    EXPECT_NEAR(legEuler.z, 10.0f, 0.01f);
    EXPECT_NEAR(f.leg.transform().localPosition().x, 0.2f, 1e-5f);
    f.Wait(0.5f);  // back to the run: the leg turned by the run's yaw, the hip down again
    EXPECT_NEAR(f.hip.transform().localPosition().y, 1.0f, 1e-4f);
    const pf::Quat expected = pf::QuatFromEuler({0, 0, 10}) * pf::QuatFromEuler({0, 30, 0});
    EXPECT_NEAR(std::abs(glm::dot(f.leg.transform().localRotation(), expected)), 1.0f, 1e-4f);
}

// A colour tween on the skin (a death fade) reaches every part through its shade.
TEST(Skeleton, EveryPartTakesTheSkinsColourTimesItsShade) {
    SkeletonFixture f;
    f.Wait(kDt);
    EXPECT_NEAR(glm::length(f.foot->sharedMaterial->color - pf::Color(0.4f, 0.2f, 0.05f, 1.0f)), 0.0f, 1e-5f);
    pf::tween::ColorTo(*f.body, pf::Color(0.2f, 0.2f, 0.4f, 1.0f), 0.5f);
    f.Wait(0.25f);
    const pf::Color mid = f.foot->sharedMaterial->color;
    EXPECT_GT(mid.r, 0.1f);
    EXPECT_LT(mid.r, 0.4f);
    f.Wait(0.5f);
    EXPECT_NEAR(glm::length(f.foot->sharedMaterial->color - pf::Color(0.1f, 0.2f, 0.1f, 1.0f)), 0.0f, 1e-5f);
}

}  // namespace

namespace {

// Out of sight (past the camera's fog) a figure is not posed; back in sight it shows the pose
// of a twin that was in sight all along. Each case changes both animators the same way
// while the far twin is unseen.
struct SightCase {
    const char* name;
    void (*change)(pf::Animator&);
    float wait;  // seconds after the change before the far twin comes into sight
    friend void PrintTo(const SightCase& c, std::ostream* os) { *os << c.name; }
};

class SkeletonSight : public ::testing::TestWithParam<SightCase> {};

TEST_P(SkeletonSight, AFigureOutOfSightWaitsAndThenShowsThePoseOfOneThatWasInSight) {
    const SightCase& c = GetParam();
    SkeletonFixture near, far;
    for (SkeletonFixture* f : {&near, &far}) {
        pf::GameObject& eye = f->q.scene.CreateObject("Camera");
        eye.transform().SetPosition({0.0f, 2.0f, -5.0f});
        eye.AddComponent<pf::Camera>();
    }
    far.root.transform().SetPosition({0.0f, 0.0f, 400.0f});
    for (SkeletonFixture* f : {&near, &far}) f->Wait(0.2f);
    for (SkeletonFixture* f : {&near, &far}) c.change(f->animator);
    for (SkeletonFixture* f : {&near, &far}) f->Wait(c.wait);
    EXPECT_EQ(far.hip.transform().localRotation(), pf::Quat(1.0f, 0.0f, 0.0f, 0.0f)) << "not posed out of sight";
    EXPECT_EQ(far.skeleton->stateName(), "");

    far.root.transform().SetPosition({0.0f, 0.0f, 0.0f});
    for (SkeletonFixture* f : {&near, &far}) f->Wait(0.4f);
    EXPECT_EQ(far.skeleton->stateName(), near.skeleton->stateName());
    EXPECT_NEAR(far.HipPitch(), near.HipPitch(), 0.05f);
    EXPECT_NEAR(far.LegYaw(), near.LegYaw(), 0.05f);
    EXPECT_NEAR(far.hip.transform().localPosition().y, near.hip.transform().localPosition().y, 1e-4f);
}

// A cut of the camera to a figure out of sight: it is posed in the next frame.
TEST(Skeleton, ACameraCutToAFigureOutOfSightPosesItAtOnce) {
    SkeletonFixture f;
    pf::GameObject& eye = f.q.scene.CreateObject("Camera");
    eye.AddComponent<pf::Camera>();
    f.root.transform().SetPosition({0.0f, 0.0f, 400.0f});
    f.animator.SetBool("isRun", true);
    f.Wait(42 * kDt);  // the next regular look would be 7 frames away
    ASSERT_EQ(f.skeleton->stateName(), "");
    eye.transform().SetPosition({0.0f, 2.0f, 395.0f});
    f.Wait(2 * kDt);
    EXPECT_EQ(f.skeleton->stateName(), "Run");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkeletonSight,
    ::testing::Values(SightCase{"FallRunsFromItsTrigger", [](pf::Animator& a) { a.SetTrigger("Death"); }, 0.0f},
                      SightCase{"FallTriggeredLongBefore", [](pf::Animator& a) { a.SetTrigger("Death"); }, 1.0f},
                      SightCase{"RunSetMeanwhile", [](pf::Animator& a) { a.SetBool("isRun", true); }, 0.5f},
                      SightCase{"HopOverMeanwhile", [](pf::Animator& a) { a.SetTrigger("Jump"); }, 0.6f}),
    [](const ::testing::TestParamInfo<SightCase>& info) { return std::string(info.param.name); });

}  // namespace
