/*
 * Checks that the component switches its object off a set delay after each activation, with a
 * fresh count every time and none running while the object is inactive. Time passes only through
 * Wait, which steps the scene in fixed frames.
 */
#include <gtest/gtest.h>

#include "platform/Scene.h"
#include "support/FrameDriver.h"
#include "runner/Disable.h"

namespace {

constexpr float kDt = test_support::kFrame;

void Wait(pf::Scene& scene, float seconds) {
    // The small margin keeps rounding in the summed frame times from costing an extra frame.
    const float until = scene.time() + seconds - 1e-4f;
    while (scene.time() < until) scene.Frame(kDt);
}

TEST(Disable, DeactivatesItsObjectTheDelayAfterEachActivation) {
    pf::Scene scene;
    pf::GameObject* fx = nullptr;
    scene.Build([&] {
        fx = &scene.CreateObject("Effect");
        fx->AddComponent<Disable>().delay = 2.0f;
    });
    Wait(scene, 1.9f);
    EXPECT_TRUE(fx->activeSelf());
    Wait(scene, 0.15f);
    EXPECT_FALSE(fx->activeSelf());

    fx->SetActive(true);
    Wait(scene, 1.9f);
    EXPECT_TRUE(fx->activeSelf());
    Wait(scene, 0.15f);
    EXPECT_FALSE(fx->activeSelf());

    // Switched off early and on again: the count starts again from the new activation.
    fx->SetActive(true);
    Wait(scene, 1.0f);
    fx->SetActive(false);
    fx->SetActive(true);
    // This is 2.5 s after the first activation but 1.5 s after the second, so a count left over
    // from the first would already have fired.
    Wait(scene, 1.5f);
    EXPECT_TRUE(fx->activeSelf());
    Wait(scene, 0.6f);
    EXPECT_FALSE(fx->activeSelf());
}

TEST(Disable, StaysAsleepOnAnInactiveObject) {
    pf::Scene scene;
    pf::GameObject* fx = nullptr;
    scene.Build([&] {
        fx = &scene.CreateObject("Effect");
        fx->AddComponent<Disable>().delay = 0.5f;
        fx->SetActive(false);
    });
    // Twice the delay passes while inactive; had it been counted, the object would go off too soon
    // once activated.
    Wait(scene, 1.0f);
    EXPECT_FALSE(fx->activeSelf());
    fx->SetActive(true);
    Wait(scene, 0.4f);
    EXPECT_TRUE(fx->activeSelf());
    Wait(scene, 0.15f);
    EXPECT_FALSE(fx->activeSelf());
}

}  // namespace
