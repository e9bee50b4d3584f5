// The scene: the scene list, finding objects, fixed physics steps, camera rays.

#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/Render.h"

namespace {

using probe::Calls;
using probe::Probe;

// Drives a scene through loads, searches, frames and camera queries, and compares what remains
// with what was expected. The fixture registers two builders: the first creates a probe whose
// Start requests the second, which makes a load in mid-frame easy to provoke. Probes append their
// lifecycle calls to a shared list, so the order of teardown and creation can be checked as one
// sequence. The other tests build their objects directly in a quiet scene.
struct SceneListFixture {
    Calls calls;  // outlives the scene, whose teardown still reports
    probe::QuietScene q;
    pf::Scene& s = q.scene;
    SceneListFixture() {
        s.RegisterScene(0, [this](pf::Scene& scene) {
            pf::GameObject& boot = scene.CreateObject("boot");
            boot.AddComponent<Probe>("boot", &calls).onStart = [](Probe& p) { p.scene().LoadScene(1); };
        });
        s.RegisterScene(1, [this](pf::Scene& scene) {
            pf::GameObject& game = scene.CreateObject("game");
            // Update calls are left out of the list, so it shows just the lifecycle of this probe.
            game.AddComponent<Probe>("game", &calls).recordUpdates = false;
        });
    }
};

TEST(SceneList, ALoadRequestedDuringAFrameRunsAtItsEndAndReplacesTheRoots) {
    SceneListFixture f;
    f.s.LoadScene(0);  // outside a frame: at once
    EXPECT_EQ(f.s.activeSceneIndex(), 0);
    ASSERT_NE(f.s.Find("boot"), nullptr);
    f.calls.clear();

    f.s.Frame(0.02f);  // boot's Start asks for scene 1
    EXPECT_EQ(f.s.activeSceneIndex(), 1);
    EXPECT_EQ(f.s.Find("boot"), nullptr);
    ASSERT_NE(f.s.Find("game"), nullptr);
    // Boot finishes its frame, LateUpdate included, and is torn down before game is built. Game
    // has no Start yet, because that waits for its first frame.
    EXPECT_EQ(f.calls, (Calls{"boot.Start", "boot.Update", "boot.LateUpdate", "boot.OnDisable", "boot.OnDestroy",
                              "game.Awake", "game.OnEnable"}));
    EXPECT_EQ(f.s.objectCount(), 1);
}

TEST(SceneList, DontDestroyOnLoadKeepsARootAndItsChildren) {
    SceneListFixture f;
    pf::GameObject& keeper = f.s.CreateObject("keeper");
    // The child is not named in DontDestroyOnLoad; it survives because its root does.
    f.s.CreateObject("kept child", &keeper.transform());
    f.s.DontDestroyOnLoad(keeper);
    f.s.CreateObject("loose");
    f.s.LoadScene(1);
    EXPECT_NE(f.s.Find("keeper"), nullptr);
    EXPECT_NE(f.s.Find("kept child"), nullptr);
    EXPECT_EQ(f.s.Find("loose"), nullptr);
    EXPECT_NE(f.s.Find("game"), nullptr);
    f.s.LoadScene(1);  // the same scene again: a fresh copy, the keeper still there
    // The three are the keeper, its child and one game object; the game from the first load has
    // been replaced.
    EXPECT_EQ(f.s.objectCount(), 3);
}

TEST(SceneList, ALoadRequestedFromAwakeDuringALoadFollowsIt) {
    probe::QuietScene q;
    q.scene.RegisterScene(0, [](pf::Scene& scene) {
        scene.CreateObject("boot").AddComponent<Probe>("boot", nullptr).onAwake = [](Probe& p) {
            p.scene().LoadScene(1);
        };
    });
    q.scene.RegisterScene(1, [](pf::Scene& scene) { scene.CreateObject("game"); });
    q.scene.LoadScene(0);
    // The request came while scene 0 was still loading, so a single outer LoadScene call ends with
    // scene 1 in place.
    EXPECT_EQ(q.scene.activeSceneIndex(), 1);
    EXPECT_EQ(q.scene.Find("boot"), nullptr);
    EXPECT_NE(q.scene.Find("game"), nullptr);
}

TEST(SceneList, AnUnknownIndexIsLoggedAndIgnored) {
    SceneListFixture f;
    f.s.LoadScene(0);
    f.s.LoadScene(7);
    EXPECT_EQ(f.s.activeSceneIndex(), 0);
    EXPECT_NE(f.s.Find("boot"), nullptr);
    EXPECT_EQ(f.q.log.recent().size(), 1u);
}

TEST(SceneFind, SearchesDepthFirstOverTheRootsIncludingInactiveObjects) {
    probe::QuietScene q;
    pf::GameObject& a = q.scene.CreateObject("a");
    pf::GameObject& hidden = q.scene.CreateObject("hidden", &a.transform());
    hidden.SetActive(false);
    pf::GameObject& deep = q.scene.CreateObject("x", &hidden.transform());
    q.scene.CreateObject("x");
    // Two objects share this name. The nested one wins over the later root, although its parent is
    // inactive.
    EXPECT_EQ(q.scene.Find("x"), &deep);
    EXPECT_EQ(a.FindChild("hidden"), &hidden);
    EXPECT_EQ(q.scene.Find("nothing"), nullptr);
}

struct StepCase {
    // Length in seconds of a frame, the same for the whole case.
    float dt;
    int frames;
    // Total of physics steps expected after the last frame.
    std::int64_t steps;
};

class FixedSteps : public testing::TestWithParam<StepCase> {};

TEST_P(FixedSteps, RunsFiftyStepsPerSecondAtMostFivePerFrame) {
    probe::QuietScene q;
    for (int i = 0; i < GetParam().frames; ++i) q.scene.Frame(GetParam().dt);
    EXPECT_EQ(q.scene.physicsStepCount(), GetParam().steps);
}

// Sixty frames of 1/60 s make one second, hence 50 steps. Three frames of 0.01 s make 0.03 s,
// which is one step with 0.01 s left over. A frame of 1 s would need 50 steps but is held to 5, so
// two of them give 10.
INSTANTIATE_TEST_SUITE_P(Rates, FixedSteps,
                         testing::Values(StepCase{1.0f / 60.0f, 60, 50}, StepCase{0.02f, 10, 10},
                                         StepCase{0.01f, 3, 1}, StepCase{1.0f, 2, 10}));

TEST(SceneCamera, RaysComeFromTheMainCameraOrTheFirstActiveOne) {
    probe::QuietScene q;
    pf::GameObject& a = q.scene.CreateObject("a");
    a.transform().SetPosition({0.0f, 5.0f, -10.0f});
    a.AddComponent<pf::Camera>();
    pf::GameObject& b = q.scene.CreateObject("b");
    b.transform().SetPosition({3.0f, 0.0f, 0.0f});
    pf::Camera& camB = b.AddComponent<pf::Camera>();
    pf::InputState in;
    in.screenWidth = 200;
    in.screenHeight = 400;
    q.scene.SetInput(in);

    // This is the centre of a 200 by 400 screen, so the ray follows the view direction, +z for an
    // unrotated camera. No main camera has been set yet, so the one on a is used.
    pf::Ray ray = q.scene.ScreenPointToRay({100.0f, 200.0f});
    EXPECT_NEAR(ray.origin.y, 5.0f, 1e-3f);
    EXPECT_NEAR(ray.direction.z, 1.0f, 1e-5f);
    q.scene.SetMainCamera(&camB);
    ray = q.scene.ScreenPointToRay({100.0f, 200.0f});
    EXPECT_NEAR(ray.origin.x, 3.0f, 1e-3f);
    q.scene.Destroy(b);
    // A frame passes after Destroy before the main camera is asked for again.
    q.scene.Frame(0.02f);
    EXPECT_EQ(q.scene.mainCamera(), a.GetComponent<pf::Camera>()) << "a removed main camera is forgotten";
}

}  // namespace
