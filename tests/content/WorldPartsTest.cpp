// The world builders' building blocks: models described as pieces (in data or in code) and
// particle bursts read from their tuning objects, with the data checked like the rest; and
// the game scene's bursts taking their looks from the shipped tuning.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "content/WorldParts.h"
#include "platform/Log.h"
#include "runner/PlayerController.h"
#include "screens/GameSceneFixture.h"

namespace {

using nlohmann::json;
using pf::Vec3;

struct BareScene {
    pf::Log log;
    pf::Scene scene{pf::Services{nullptr, nullptr, &log}};
    BareScene() { log.SetEchoToStderr(false); }
};

void ExpectNear(const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "component " << i;
}

// A described model: each piece a child of its own in order, at its position, turned, sized;
// a colour given by name takes the model's colour of that name, the others their own.
TEST(WorldParts, ADescribedModelBuildsEachPieceAsAChildTurnedAndColoured) {
    const json owner = json::parse(R"({"pieces": [
        {"mesh": "Cylinder", "position": [0, 0.1, 0.4], "size": [0.06, 0.36, 0.06], "euler": [90, 0, 0], "color": "level"},
        {"mesh": "HexPrism", "position": [0.2, 0, 0], "size": [1, 2, 3], "color": "#ff0000"}]})");
    const pf::Color level(0.1f, 0.2f, 0.3f, 1.0f);
    BareScene s;
    pf::GameObject& model = s.scene.CreateObject("Model");
    const std::vector<pf::MeshRenderer*> built =
        BuildModel(s.scene, model, ReadModel(DataReader(owner, "test"), {{"level", level}}));

    ASSERT_EQ(built.size(), 2u);
    ASSERT_EQ(model.transform().childCount(), 2);
    EXPECT_EQ(model.GetComponent<pf::MeshRenderer>(), nullptr);
    const pf::GameObject& barrel = built[0]->gameObject();
    EXPECT_EQ(barrel.name(), "Piece0");
    EXPECT_EQ(&barrel.transform(), &model.transform().GetChild(0));
    ExpectNear(barrel.transform().localPosition(), Vec3(0.0f, 0.1f, 0.4f));
    // Turned 90 degrees about x, the cylinder lies along z.
    ExpectNear(barrel.transform().localRotation() * Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(built[0]->mesh, pf::Mesh::Cylinder);
    ExpectNear(built[0]->meshScale, Vec3(0.06f, 0.36f, 0.06f));
    EXPECT_EQ(built[0]->sharedMaterial->color, level);

    EXPECT_EQ(built[1]->gameObject().name(), "Piece1");
    EXPECT_EQ(built[1]->mesh, pf::Mesh::HexPrism);
    EXPECT_EQ(built[1]->sharedMaterial->color, pf::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NE(built[0]->sharedMaterial, built[1]->sharedMaterial);
}

// A piece without a name lies on the model's own object, its mesh at its offset; a named one
// has an object of its own.
TEST(WorldParts, AnUnnamedPieceLiesOnTheModelItself) {
    BareScene s;
    pf::GameObject& model = s.scene.CreateObject("Case");
    const std::vector<pf::MeshRenderer*> built = BuildModel(
        s.scene, model,
        {{.size = Vec3(1.0f, 0.5f, 0.8f), .material = pf::MakeMaterial(pf::Color(1.0f)), .offset = Vec3(0.0f, 0.25f, 0.0f)},
         {.name = "Lid", .position = Vec3(0.0f, 0.5f, -0.4f), .size = Vec3(1.0f, 0.1f, 0.8f),
          .material = pf::MakeMaterial(pf::Color(0.5f))}});
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(&built[0]->gameObject(), &model);
    ExpectNear(built[0]->meshOffset, Vec3(0.0f, 0.25f, 0.0f));
    ASSERT_EQ(model.transform().childCount(), 1);
    EXPECT_EQ(built[1]->gameObject().name(), "Lid");
    ExpectNear(built[1]->transform().localPosition(), Vec3(0.0f, 0.5f, -0.4f));
}

struct BadModel {
    const char* what;
    const char* piece;
    bool named;  // the model knows the colour "level"
    const char* message;
};

class WorldPartsBadModel : public ::testing::TestWithParam<BadModel> {};

// Each fault names the piece and the field, and nothing is built from a model that has one.
TEST_P(WorldPartsBadModel, IsRefusedNamingThePieceAndTheField) {
    const BadModel& bad = GetParam();
    const json owner = {{"pieces", {json::parse(R"({"mesh": "Box", "position": [0, 0, 0], "size": [1, 1, 1], "color": "#ffffff"})"),
                                    json::parse(bad.piece)}}};
    std::map<std::string, pf::Color> named;
    if (bad.named) named["level"] = pf::Color(1.0f);
    try {
        ReadModel(DataReader(owner, "Gun"), named);
        FAIL() << "accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("pieces[1]"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WorldPartsBadModel,
    ::testing::Values(
        BadModel{"unknown mesh", R"({"mesh": "Cone", "position": [0, 0, 0], "size": [1, 1, 1], "color": "#ffffff"})", false,
                 "field 'mesh': unknown mesh 'Cone' (Box, Cylinder, Sphere, Capsule or HexPrism)"},
        BadModel{"no colour", R"({"mesh": "Box", "position": [0, 0, 0], "size": [1, 1, 1]})", true, "field 'color': missing"},
        BadModel{"a named colour the model lacks", R"({"mesh": "Box", "position": [0, 0, 0], "size": [1, 1, 1], "color": "level"})",
                 false, "field 'color': \"level\" names no colour of this model"},
        BadModel{"a misspelt named colour", R"({"mesh": "Box", "position": [0, 0, 0], "size": [1, 1, 1], "color": "levle"})",
                 true, "\"levle\" names no colour of this model (only \"level\")"},
        BadModel{"a flat piece", R"({"mesh": "Box", "position": [0, 0, 0], "size": [1, 0, 1], "color": "#ffffff"})", false,
                 "field 'size': component 1 is 0"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// A burst reads every number from its tuning object; one that takes the colour of what it
// shows has none of its own, and a number out of range is refused.
TEST(WorldParts, ABurstReadsItsLookFromItsTuningObject) {
    const json fx = json::parse(
        R"({"color": "#00ff00", "burstCount": 30, "lifetime": 0.4, "speed": 5, "spread": 0.5, "size": 0.2, "gravity": -1})");
    BareScene s;
    pf::ParticleEffect& p = AddBurst(s.scene.CreateObject("fx"), DataReader(fx, "fx"));
    EXPECT_EQ(p.color, pf::Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(p.burstCount, 30);
    EXPECT_FLOAT_EQ(p.lifetime, 0.4f);
    EXPECT_FLOAT_EQ(p.speed, 5.0f);
    EXPECT_FLOAT_EQ(p.spread, 0.5f);
    EXPECT_FLOAT_EQ(p.size, 0.2f);
    EXPECT_FLOAT_EQ(p.gravity, -1.0f);

    json colourless = fx;
    colourless.erase("color");
    const pf::Color caseColour(0.2f, 0.4f, 0.6f, 1.0f);
    EXPECT_EQ(BurstLook::Read(DataReader(colourless, "fx"), caseColour).color, caseColour);
    EXPECT_THROW(BurstLook::Read(DataReader(fx, "fx"), caseColour), DataError) << "its own colour would go unseen";
    EXPECT_THROW(BurstLook::Read(DataReader(colourless, "fx")), DataError) << "no colour at all";
    json many = fx;
    many["burstCount"] = 501;
    EXPECT_THROW(BurstLook::Read(DataReader(many, "fx")), DataError);
}

// The scene's bursts take their looks from the shipped tuning: the runner's three, and the
// board's, a merge's in the colour of the case it makes.
class WorldPartsSceneTest : public screens_test::GameSceneTest {
protected:
    void SetUp() override { Launch(); }
};

TEST_F(WorldPartsSceneTest, TheScenesBurstsTakeTheirLooksFromTuning) {
    const DataReader tuning(screens_test::Content().tuning, "tuning.json");
    const DataReader player = tuning.Object("PlayerController");
    const DataReader cases = tuning.Object("MergeItem");
    const std::vector<DataReader> levels = cases.Objects("levels");
    const PlayerController& pc = *Object("Player").GetComponent<PlayerController>();
    const MergeItem& item = *Object("Case0").GetComponent<MergeItem>();

    struct Seen {
        const char* what;
        const pf::ParticleEffect* effect;
        BurstLook look;
    };
    std::vector<Seen> seen{
        {"collect", pc.dollarCollectParticle, BurstLook::Read(player.Object("collectParticle"))},
        {"green gate", pc.greenGateParticle, BurstLook::Read(player.Object("greenGateParticle"))},
        {"red gate", pc.redGateParticle, BurstLook::Read(player.Object("redGateParticle"))},
        {"buy", MergeManager::I->caseOpenParticle, BurstLook::Read(tuning.Object("MergeManager").Object("buyEffect"))},
        {"open", item.openingParticle, BurstLook::Read(cases.Object("openEffect"))}};
    ASSERT_EQ(item.mergeItemParticles.size(), levels.size());
    for (std::size_t level = 0; level < levels.size(); ++level)
        seen.push_back({"merge", item.mergeItemParticles[level],
                        BurstLook::Read(cases.Object("mergeEffect"), levels[level].Color("color"))});
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.what);
        ASSERT_NE(s.effect, nullptr);
        EXPECT_EQ(s.effect->color, s.look.color);
        EXPECT_EQ(s.effect->burstCount, s.look.burstCount);
        EXPECT_FLOAT_EQ(s.effect->lifetime, s.look.lifetime);
        EXPECT_FLOAT_EQ(s.effect->speed, s.look.speed);
        EXPECT_FLOAT_EQ(s.effect->spread, s.look.spread);
        EXPECT_FLOAT_EQ(s.effect->size, s.look.size);
        EXPECT_FLOAT_EQ(s.effect->gravity, s.look.gravity);
    }
    EXPECT_NE(item.mergeItemParticles[0]->color, item.mergeItemParticles[4]->color);
}

}  // namespace
