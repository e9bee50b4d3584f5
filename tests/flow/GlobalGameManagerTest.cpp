/*
 * Follows the start-up objects from the bootstrap scene into the game scene. Loading scene 0 sets
 * up the SDK at once, the first frame then loads scene 1, and the bootstrap root is kept across
 * that load. The tests also load the bootstrap a second time, call the SDK's ready callback after
 * the root is destroyed, and start directly in the game scene. All of them run on an event list
 * that records the SDK calls.
 */
#include "flow/GlobalGameManager.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "flow/DontDestroyOnLoad.h"
#include "flow/FlowTestScene.h"
#include "flow/KelvaneManager.h"

namespace {

using flowtest::Services;

// A bootstrap scene like the game's: one root with the three start-up components; the game
// scene holds a SaveLoad and a marker.
class BootstrapTest : public testing::Test {
protected:
    void SetUp() override {
        scene.RegisterScene(0, [](pf::Scene& s) {
            pf::GameObject& root = s.CreateObject("Bootstrap");
            root.AddComponent<DontDestroyOnLoad>();
            root.AddComponent<GlobalGameManager>();
            root.AddComponent<KelvaneManager>();
        });
        // SaveLoad exists in this scene alone, so the progress record can be reached only after
        // the hand-over.
        scene.RegisterScene(1, [](pf::Scene& s) {
            s.CreateObject("SaveLoad").AddComponent<SaveLoad>();
            s.CreateObject("GameMarker");
        });
    }

    Services services;
    pf::Scene scene{services.services()};
};

TEST_F(BootstrapTest, TheBootstrapHandsOverToTheGameSceneAndSurvives) {
    scene.LoadScene(0);
    // No frame has run yet, so both calls come from the load itself, and the listener is in place
    // before the SDK is initialised.
    EXPECT_EQ(services.events, (std::vector<std::string>{"listener", "initialize"}))
        << "the SDK is set up when the bootstrap object is created";
    EXPECT_EQ(scene.Find("GameMarker"), nullptr);
    scene.Frame(flowtest::kDt);  // first frame: the game scene is loaded at its end
    EXPECT_EQ(scene.activeSceneIndex(), 1);
    ASSERT_NE(scene.Find("GameMarker"), nullptr);
    ASSERT_NE(scene.Find("Bootstrap"), nullptr) << "kept across the load";
    ASSERT_NE(GlobalGameManager::I, nullptr);

    SaveLoad::I->playerProgress.curentLevel = 6;
    // The 6 was written straight into the record after the load, so currentLevel has to read the
    // live record, not a number remembered from start-up.
    EXPECT_EQ(GlobalGameManager::I->currentLevel(), 6);
    scene.Frame(flowtest::kDt);
    EXPECT_EQ(scene.activeSceneIndex(), 1) << "nothing loads again from the game scene";
    // Counted after the scene change and a further frame, so a repeated initialisation by the kept
    // root would show up as 2.
    EXPECT_EQ(std::count(services.events.begin(), services.events.end(), "initialize"), 1);
}

TEST_F(BootstrapTest, LoadingTheBootstrapAgainKeepsOnlyTheFirstSurvivor) {
    scene.LoadScene(0);
    scene.Frame(flowtest::kDt);
    pf::GameObject* survivor = scene.Find("Bootstrap");
    ASSERT_NE(survivor, nullptr);
    scene.LoadScene(0);  // a second copy arrives with the scene and removes itself
    scene.Frame(flowtest::kDt);
    scene.Frame(flowtest::kDt);
    int copies = 0;
    // Find returns a single object and could hide a duplicate, so the copies are counted over the
    // roots.
    for (pf::GameObject* root : scene.roots())
        if (root->name() == "Bootstrap") ++copies;
    EXPECT_EQ(copies, 1);
    // One copy alone would not be enough: it must be the original object, since a newcomer
    // replacing it would also give a count of 1.
    EXPECT_EQ(scene.Find("Bootstrap"), survivor);
    EXPECT_EQ(&DontDestroyOnLoad::I->gameObject(), survivor);
}

TEST_F(BootstrapTest, TheReadyCallbackIsHarmlessAfterTheManagerIsGone) {
    scene.LoadScene(0);
    ASSERT_TRUE(services.sdk.ready);
    services.sdk.ready();  // while it lives: does nothing visible
    // The frame after Destroy lets the removal finish before the callback is called again. The SDK
    // double still holds the callback, so it can outlive the manager that registered it.
    scene.Destroy(*scene.Find("Bootstrap"));
    scene.Frame(flowtest::kDt);
    services.sdk.ready();  // a call through a dangling manager would show under the sanitizers
}

TEST(GlobalGameManagerTest, InTheGameSceneItLoadsNothing) {
    Services services;
    pf::Scene scene(services.services());
    int loads = 0;
    scene.RegisterScene(1, [&](pf::Scene& s) {
        ++loads;
        s.CreateObject("SaveLoad").AddComponent<SaveLoad>();
        s.CreateObject("Globals").AddComponent<GlobalGameManager>();
    });
    scene.LoadScene(1);
    // Several frames run because the hand-over from the bootstrap happens during a frame, not at
    // the load. A manager that loaded scene 1 from within scene 1 would raise the count above 1.
    for (int i = 0; i < 3; ++i) scene.Frame(flowtest::kDt);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(GlobalGameManager::I->currentLevel(), 0);
}

}  // namespace
