/*
 * Checks where the camera rig and its camera stand as the game phase changes and the character
 * moves. Merge puts the rig back at the origin and the camera on the merge anchor at once, Game
 * hands the camera to the run anchor and lets it glide there, and during a run the rig closes a
 * clamped fraction of its distance to the character each frame.
 */
#include <gtest/gtest.h>

#include "RunnerWorld.h"
#include "runner/CameraController.h"

namespace {

void ExpectSamePlace(const pf::Transform& a, const pf::Transform& b) {
    EXPECT_NEAR(glm::distance(a.position(), b.position()), 0.0f, 1e-3f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(a.rotation(), b.rotation())), 1.0f, 1e-4f);
}

TEST(Camera, MergeSnapsOntoTheMergeAnchorInTheSameFrame) {
    RunnerWorld w;
    w.Phase(GamePhase::Game);
    w.player->speed = 9.0f;
    w.Wait(1.0f);
    // The rig must have left the origin first, or finding it there after the change would prove
    // nothing.
    ASSERT_GT(w.rig->transform().position().z, 1.0f);
    w.Phase(GamePhase::Merge);
    EXPECT_EQ(w.rig->transform().position(), pf::Vec3(0.0f));
    EXPECT_EQ(w.rig->camera->parent(), w.rig->mergePos);
    ExpectSamePlace(*w.rig->camera, *w.rig->mergePos);
}

TEST(Camera, GameGlidesOntoTheRunAnchorInHalfASecond) {
    RunnerWorld w;
    w.Phase(GamePhase::Merge);
    const pf::Vec3 from = w.rig->camera->position();
    w.StartStandingRun();
    EXPECT_EQ(w.rig->camera->parent(), w.rig->gamePos);
    EXPECT_NEAR(glm::distance(w.rig->camera->position(), from), 0.0f, 1e-3f);  // kept its place
    w.Wait(0.25f);
    const pf::Vec3 mid = w.rig->camera->position();
    EXPECT_GT(glm::distance(mid, from), 0.5f);
    EXPECT_GT(glm::distance(mid, w.rig->gamePos->position()), 0.5f);
    // 0.25 s and 0.3 s make 0.55 s, just past the half second the glide takes.
    w.Wait(0.3f);
    ExpectSamePlace(*w.rig->camera, *w.rig->gamePos);
}

struct Follow {
    float lerpValue;
    float expectZ;  // of the rig after one frame, the character 10 ahead
};

class CameraFollow : public ::testing::TestWithParam<Follow> {};

TEST_P(CameraFollow, CoversTheClampedFractionOfTheDistanceEachFrame) {
    RunnerWorld w;
    w.StartStandingRun();
    w.rig->lerpValue = GetParam().lerpValue;
    w.PutPlayer(pf::Vec3(0.0f, 0.0f, 10.0f));
    w.Frame();
    EXPECT_NEAR(w.rig->transform().position().z, GetParam().expectZ, 1e-4f);
}

// With the rig at 0 and the character at 10, a factor of 0.1 gives 1; 1.5 is clamped to 1 and
// gives 10, and -0.5 is clamped to 0 and leaves the rig standing.
INSTANTIATE_TEST_SUITE_P(Factors, CameraFollow,
                         ::testing::Values(Follow{0.1f, 1.0f}, Follow{0.5f, 5.0f}, Follow{1.0f, 10.0f},
                                           Follow{1.5f, 10.0f}, Follow{-0.5f, 0.0f}));

// Moves the character in its own per-frame update; made after the rig, it runs after it.
struct LateMover : pf::Component {
    pf::Transform* target = nullptr;
    void Update() override { target->SetPosition(target->position() + pf::Vec3(0.5f, 0.0f, 0.0f)); }
};

TEST(Camera, FollowsAfterEveryPerFrameUpdate) {
    RunnerWorld w;
    w.StartStandingRun();
    // A factor of 1 puts the rig right on the character, so following too early in the frame shows
    // up as a gap in x.
    w.rig->lerpValue = 1.0f;
    w.Press(100.0f);
    w.Frame();
    w.MoveTo(154.0f);  // this frame's steering moves the character first
    w.Frame();
    ASSERT_GT(w.player->transform().position().x, 0.5f);
    EXPECT_FLOAT_EQ(w.rig->transform().position().x, w.player->transform().position().x);

    w.Release();
    // A rig that followed in its own per-frame update would trail this mover by the 0.5 it adds
    // afterwards.
    w.scene.Build([&] { w.scene.CreateObject("Mover").AddComponent<LateMover>().target = &w.player->transform(); });
    w.Frames(2);
    EXPECT_FLOAT_EQ(w.rig->transform().position().x, w.player->transform().position().x);
}

TEST(Camera, StopsFollowingAtTheEnd) {
    RunnerWorld w;
    w.StartStandingRun();
    w.rig->lerpValue = 0.5f;
    w.Phase(GamePhase::End);
    // Were it still following, a factor of 0.5 would take the rig to z 5 in the first frame.
    w.PutPlayer(pf::Vec3(0.0f, 0.0f, 10.0f));
    w.Frames(3);
    EXPECT_EQ(w.rig->transform().position(), pf::Vec3(0.0f));
}

}  // namespace
