// The characters' figures in the real game scene: the runner holding its gun where the gun
// holder is, its limbs swinging in opposition through a run, and an enemy knocked onto its
// back and greyed by its death; and the figures' data checked like the rest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "content/Figures.h"
#include "content/GameContent.h"
#include "content/LevelKinds.h"
#include "flow/LevelManager.h"
#include "platform/Skeleton.h"
#include "runner/EnemyController.h"
#include "screens/GameSceneFixture.h"

namespace {

using pf::Vec3;

class FiguresTest : public screens_test::GameSceneTest {
protected:
    void SetUp() override { Launch(); }

    DataReader Tuning() const { return DataReader(screens_test::Content().tuning, "tuning.json"); }

    // The hand cube of a lower arm, in the world.
    Vec3 Hand(const std::string& lowerArm) {
        pf::GameObject& arm = *Object("Player").FindChild(lowerArm);
        for (auto* r : arm.GetComponentsInChildren<pf::MeshRenderer>())
            if (&r->gameObject() == &arm && r->mesh == pf::Mesh::Box) return arm.transform().TransformPoint(r->meshOffset);
        ADD_FAILURE() << "no hand on " << lowerArm;
        return Vec3(0.0f);
    }
    // The pitch of a joint of the runner (degrees, -180..180).
    float Pitch(const std::string& joint) {
        const float p = Object("Player").FindChild(joint)->transform().localEulerAngles().x;
        return p > 180.0f ? p - 360.0f : p;
    }
    pf::GameObject& BuildEnemy() {
        LevelKindTable kinds;
        AddRunnerKinds(kinds);
        const nlohmann::json object = nlohmann::json::parse(R"({"kind":"Enemy","position":[1,0,20]})");
        std::map<std::string, pf::GameObject*> named;
        std::vector<std::function<void()>> after;
        const DataReader tuning = Tuning();
        pf::GameObject& level = scene().CreateObject("Level");
        LevelBuildContext ctx{scene(), &level.transform(), tuning, named, after};
        return kinds.at("Enemy").build(DataReader(object, "test enemy"), ctx);
    }
};

// Both hands grip the gun at the gun holder, at chest height, standing and running.
TEST_F(FiguresTest, TheRunnerHoldsTheGunInBothHandsAtTheGunHolder) {
    const DataReader t = Tuning();
    const Vec3 hold = t.Object("PlayerController").Vec3("gunHolderPosition");
    const DataReader hands = t.Object("figures").Object("runner").Object("hands");
    const float height = t.Object("figures").Object("runner").Float("height");
    EXPECT_GT(hold.y, 0.55f * height) << "above the waist";
    EXPECT_LT(hold.y, 0.8f * height) << "below the shoulders";
    TapTitle();
    for (const char* phase : {"merge", "run"}) {
        SCOPED_TRACE(phase);
        if (std::string(phase) == "run") LevelManager::I->StartRunnerLevel();
        Wait(0.5f);
        const Vec3 at = Object("Player").transform().position();
        // Within a hand's size of the grip points: the run's lean and bounce move the torso.
        const float slack = std::string(phase) == "run" ? 0.16f : 0.05f;
        EXPECT_LT(glm::length(Hand("LowerArmR") - (at + hold + hands.Vec3("right"))), slack);
        EXPECT_LT(glm::length(Hand("LowerArmL") - (at + hold + hands.Vec3("left"))), slack);
        EXPECT_EQ(Object("Player").GetComponent<pf::Skeleton>()->stateName(), std::string(phase) == "run" ? "Run" : "Idle");
    }
}

// Through a run the thighs swing forward and back in turn, in opposition, and the knees
// bend; back in the armory the figure stands again.
TEST_F(FiguresTest, TheRunnersLegsSwingInOppositionThroughTheRun) {
    TapTitle();
    LevelManager::I->StartRunnerLevel();
    Wait(0.3f);
    float minL = 1e9f, maxL = -1e9f, maxKnee = 0.0f;
    int opposed = 0, samples = 0;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        const float l = Pitch("UpperLegL"), r = Pitch("UpperLegR");
        minL = std::min(minL, l);
        maxL = std::max(maxL, l);
        maxKnee = std::max(maxKnee, Pitch("LowerLegL"));
        if (std::abs(l) > 5.0f) {
            ++samples;
            opposed += (l > 0.0f) != (r > 0.0f);
        }
    }
    EXPECT_GT(maxL - minL, 50.0f) << "the stride";
    EXPECT_GT(maxKnee, 40.0f);
    EXPECT_GT(samples, 10);
    EXPECT_EQ(opposed, samples);
    GameManager::I->ChangeGameState(GamePhase::End);
    Wait(0.5f);
    EXPECT_EQ(Object("Player").GetComponent<pf::Skeleton>()->stateName(), "Idle");
    EXPECT_NEAR(Pitch("UpperLegL"), 0.0f, 1.0f);
}

// Dragging leans the runner into the drag (the top of the body towards the finger's way).
TEST_F(FiguresTest, TheRunnerLeansIntoTheDrag) {
    TapTitle();
    LevelManager::I->StartRunnerLevel();
    Wait(0.3f);
    for (float way : {1.0f, -1.0f}) {
        SCOPED_TRACE(way > 0.0f ? "right" : "left");
        const pf::Vec2 from(input_.screenWidth * 0.5f, input_.screenHeight * 0.8f);
        Press(from);
        for (int i = 1; i <= 40; ++i) Move(from + pf::Vec2(way * 2.0f * static_cast<float>(i), 0.0f));
        const Vec3 up = Object("Player").FindChild("Hips")->transform().up();
        EXPECT_GT(way * up.x, 0.03f) << "leaning " << up.x;
        Release();
        Wait(3.0f);  // the roll drifts back
    }
}

// A dead enemy is thrown back onto the ground within the fall's time and stays there,
// the whole figure fading to the death colour.
TEST_F(FiguresTest, ADeadEnemyLiesOnItsBackInTheDeathColour) {
    pf::GameObject& enemy = BuildEnemy();
    Frames(2);
    pf::Transform& hips = enemy.FindChild("Hips")->transform();
    pf::Transform& head = enemy.FindChild("Head")->transform();
    const float standing = head.position().y;
    EXPECT_GT(standing, 1.4f);
    EXPECT_LT(enemy.FindChild("Figure")->transform().forward().z, -0.99f) << "it faces the runner";

    auto& controller = *enemy.GetComponent<EnemyController>();
    controller.Death();
    const float fall = Tuning().Object("figures").Object("animation").Object("death").Float("fallSeconds");
    Wait(fall * 0.5f);
    EXPECT_GT(head.position().y, 0.4f) << "still falling half way";
    Wait(fall * 0.5f + 0.1f);
    EXPECT_LT(head.position().y, 0.45f);
    EXPECT_LT(hips.position().y, 0.3f);
    EXPECT_GT(head.position().z, hips.position().z + 0.3f) << "on its back, away from the runner";
    EXPECT_LT(std::abs(glm::dot(hips.up(), Vec3(0.0f, 1.0f, 0.0f))), 0.2f) << "lying, not standing";

    controller.Death();  // a barrel's blast on the body: it stays down
    Wait(1.2f);
    EXPECT_LT(head.position().y, 0.45f);
    const pf::Color dead = Tuning().Object("EnemyController").Color("deathColor");
    for (auto* r : enemy.GetComponentsInChildren<pf::MeshRenderer>()) {
        const pf::Color c = r->sharedMaterial->color;
        EXPECT_LE(c.r, dead.r * 1.01f + 1e-3f) << r->gameObject().name();
        EXPECT_LT(std::abs(c.r - c.b) + std::abs(c.r - c.g), 0.12f) << r->gameObject().name() << ": grey";
    }
}

// A gun holder out of the runner's reach is refused when the scene is built, naming the
// hand that cannot reach, instead of a runner whose hands float beside its gun.
TEST(FiguresData, AGunOutOfReachNamesTheHand) {
    struct Case {
        nlohmann::json holder;
        const char* hand;
    };
    for (const Case& c : {Case{{0.45, 1.3, 0.35}, "left"}, Case{{0.0, 0.2, 0.35}, "right"}}) {
        SCOPED_TRACE(c.hand);
        nlohmann::json tuning = screens_test::Content().tuning;
        tuning["PlayerController"]["gunHolderPosition"] = c.holder;
        GameContent content = screens_test::Content();
        content.tuning = tuning;
        try {
            CheckGameContent(content);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + c.hand + "'"), std::string::npos) << e.what();
        }
    }
}

// The figures' data is checked like the rest: a bad value is one clear message naming it.
TEST(FiguresData, ABadValueNamesItsField) {
    struct Case {
        const char* pointer;  // into the figures section
        nlohmann::json value;
        const char* field;
    };
    const Case cases[] = {
        {"/build/upperLeg", 0.5, "upperLeg"},  // longer legs than the hips are high
        {"/build/foot", {0.1, 0.0, 0.2}, "foot"},
        {"/enemy/height", -1.0, "height"},
        {"/animation/run/maxCycles", 0.2, "maxCycles"},
        {"/animation/death/fallSeconds", "soon", "fallSeconds"},
        {"/runner/hands/left", {0, 1}, "left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        nlohmann::json tuning = screens_test::Content().tuning;
        tuning["figures"][nlohmann::json::json_pointer(c.pointer)] = c.value;
        try {
            CheckFigures(DataReader(tuning, "tuning.json"));
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + c.field + "'"), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(CheckFigures(DataReader(screens_test::Content().tuning, "tuning.json")));
}

}  // namespace
