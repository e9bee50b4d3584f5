// Bridges span real gaps in the road. A Ground's "gaps" leave the road out over a bridge's
// length, with a pit under it down to the trench floor; the level check wants every gap
// spanned by one bridge, every bridge over a gap and its enemies over the pit; and in the
// shipped levels, what an opening bridge drops falls into that pit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameContent.h"
#include "gun/BridgeObstacle.h"
#include "runner/EnemyController.h"
#include "runner/RunnerWorld.h"

namespace {

using nlohmann::json;

// The first collider straight below `from` (triggers included), or nullptr.
const pf::RaycastHit* Below(pf::Scene& scene, const pf::Vec3& from, pf::RaycastHit& hit) {
    // The ray looks 100 units down and its mask has every bit set, so no layer is skipped. The
    // pointer returned is the caller's own `hit`, good only as long as that variable lives.
    return scene.Raycast(pf::Ray{from, pf::Vec3(0.0f, -1.0f, 0.0f)}, 100.0f, ~pf::LayerMask{0}, hit) ? &hit : nullptr;
}

// Tuning holds the depth as a positive number and the road's top is at y 0, so the floor's height
// is the depth negated.
float PitFloor(const DataReader& tuning) { return -tuning.Object("GroundSpawner").Float("pitDepth"); }

// The road starts at z 10 and ends at 70. Gaps are given as centres in level z, not as distances
// from the road's start: the entry 25 opens the road around z 25, not around z 35.
TEST(RoadGaps, AGroundLaysNoRoadOverItsGapsOnlyThePitBelow) {
    RunnerWorld w;
    AddObstacleKinds(w.kinds);
    // A gap is as long as a bridge, so it reaches half that length to either side of its centre.
    const float half = 0.5f * w.tuning.Object("BridgeObstacle").Float("length");
    w.Place({{"kind", "Ground"}, {"position", {0, 0, 10}}, {"length", 60}, {"gaps", {25, 50}}});
    w.Frames(2);
    struct Probe {
        float z;
        bool road;
    };
    // Both edges of the first gap are probed 0.05 outside and 0.05 inside, which pins its length
    // to within 0.1. The probes at 40 and 69 show that the road resumes between the gaps and after
    // the last one.
    const std::vector<Probe> probes = {{11.0f, true},        {25.0f - half - 0.05f, true}, {25.0f - half + 0.05f, false},
                                       {25.0f, false},       {25.0f + half - 0.05f, false}, {25.0f + half + 0.05f, true},
                                       {40.0f, true},        {50.0f, false},                {69.0f, true}};
    for (const Probe& p : probes) {
        SCOPED_TRACE("z " + std::to_string(p.z));
        pf::RaycastHit hit;
        ASSERT_NE(Below(w.scene, pf::Vec3(1.0f, 2.0f, p.z), hit), nullptr);
        EXPECT_EQ(hit.gameObject->tag(), "Ground");
        if (p.road) EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << "on the road";
        else EXPECT_NEAR(hit.point.y, PitFloor(w.tuning), 1e-3f) << "down the pit";
    }
}

// Three ways not to fit a road from z 10 to 70: 8 lies before its start, 68 is on it but half a
// bridge length more runs past 70, and 30 and 33 are closer together than one gap is long, so they
// would overlap.
TEST(RoadGaps, AGapThatDoesNotLieWithinItsRoadIsRefusedWhenBuilt) {
    for (const json& gaps : {json::array({8}), json::array({68}), json::array({30, 33})}) {
        SCOPED_TRACE(gaps.dump());
        RunnerWorld w;
        AddObstacleKinds(w.kinds);
        try {
            w.Place({{"kind", "Ground"}, {"position", {0, 0, 10}}, {"length", 60}, {"gaps", gaps}});
            FAIL() << "built";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find("'gaps'"), std::string::npos) << e.what();
        }
    }
}

struct BadRoad {
    const char* what;
    const char* objects;  // JSON array
    const char* object;   // named in the message
    const char* field;
};
// GoogleTest finds this overload by the argument's type, so it must stay in the namespace of
// BadRoad. A failing case is then shown by its description instead of its raw bytes.
void PrintTo(const BadRoad& b, std::ostream* os) { *os << b.what; }

class RoadGapsRefused : public ::testing::TestWithParam<BadRoad> {};

// Gaps, bridges and enemies are separate objects, so the check takes the whole level at once. Its
// error must name the level file, the object at fault and the quoted field, or whoever edits the
// level could not find the entry.
TEST_P(RoadGapsRefused, NamingTheObjectAndTheField) {
    const json level = {{"version", 1}, {"name", "test"}, {"length", 100}, {"objects", json::parse(GetParam().objects)}};
    // The real tuning is used, so the positions in the cases below depend on its bridge length.
    const json tuning = DataReader::LoadFile(ARMORY_SOURCE_DIR "/data/tuning.json");
    try {
        CheckRoadGaps(DataReader(level, "levels/test.json"), DataReader(tuning, "tuning.json"));
        FAIL() << "accepted";
    } catch (const DataError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("levels/test.json"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().object), std::string::npos) << message;
        EXPECT_NE(message.find(std::string("'") + GetParam().field + "'"), std::string::npos) << message;
    }
}

// Each level breaks one rule, and the object blamed matters. A gap without a bridge is charged to
// the Ground; a second bridge over a taken gap is charged to the later one, C. In the last case
// On, at z 41, is over the pit around 40, while Off, at 36, still has road under it, and the error
// goes to the bridge that lists it.
INSTANTIATE_TEST_SUITE_P(
    Levels, RoadGapsRefused,
    ::testing::Values(
        BadRoad{"a bridge on solid road",
                R"([{"kind":"Ground","position":[0,0,0],"length":100},
                    {"kind":"Bridge","name":"B","position":[0,0,40],"count":3}])",
                "Bridge 'B'", "position"},
        BadRoad{"a bridge beside its gap",
                R"([{"kind":"Ground","position":[0,0,0],"length":100,"gaps":[40]},
                    {"kind":"Bridge","name":"B","position":[0,0,43],"count":3}])",
                "Bridge 'B'", "position"},
        BadRoad{"a gap no bridge spans",
                R"([{"kind":"Ground","position":[0,0,0],"length":100,"gaps":[40,70]},
                    {"kind":"Bridge","name":"B","position":[0,0,40],"count":3}])",
                "Ground", "gaps"},
        BadRoad{"two bridges over one gap",
                R"([{"kind":"Ground","position":[0,0,0],"length":100,"gaps":[40]},
                    {"kind":"Bridge","name":"B","position":[0,0,40],"count":3},
                    {"kind":"Bridge","name":"C","position":[0,0,40],"count":5}])",
                "Bridge 'C'", "position"},
        BadRoad{"a bridge's enemy on the road before the gap",
                R"([{"kind":"Ground","position":[0,0,0],"length":100,"gaps":[40]},
                    {"kind":"Bridge","name":"B","position":[0,0,40],"count":3,"enemies":["On","Off"]},
                    {"kind":"Enemy","name":"On","position":[1,0.1,41]},
                    {"kind":"Enemy","name":"Off","position":[0,0,36]}])",
                "Bridge 'B'", "enemies"}));

// The accepted counterpart of the cases above. Bridges may come in another order than the gaps,
// may lack a name and may have no enemies; an enemy need not stand at the centre, as On does 2
// units past it and 2.5 to the side.
TEST(RoadGaps, ALevelWhoseBridgesSpanItsGapsPasses) {
    const json level = {{"version", 1},
                        {"name", "test"},
                        {"length", 100},
                        {"objects", json::parse(R"([
                            {"kind":"Ground","position":[0,0,0],"length":100,"gaps":[40,70]},
                            {"kind":"Bridge","position":[0,0,70],"count":3},
                            {"kind":"Bridge","name":"B","position":[0,0,40],"count":3,"enemies":["On"]},
                            {"kind":"Enemy","name":"On","position":[-2.5,0.1,42]}])")}};
    const json tuning = DataReader::LoadFile(ARMORY_SOURCE_DIR "/data/tuning.json");
    EXPECT_NO_THROW(CheckRoadGaps(DataReader(level, "levels/test.json"), DataReader(tuning, "tuning.json")));
}

// Every bridge of the shipped levels, built as the game builds a level copy, opened: below
// its deck there is no road, only the pit, and each enemy it drops ends on the pit's floor.
TEST(RoadGaps, ShippedBridgesDropTheirEnemiesIntoThePit) {
    const GameContent content = LoadGameContent(DefaultContentDir());
    RunnerWorld w;
    AddObstacleKinds(w.kinds);
    int bridges = 0;
    for (std::size_t i = 0; i < content.levels.size(); ++i) {
        SCOPED_TRACE(content.levels[i].id);
        pf::GameObject& copy = w.scene.Instantiate(MakeLevelPrefab(content, i), &w.level->transform());
        w.Frames(2);
        for (BridgeObstacle* bridge : copy.GetComponentsInChildren<BridgeObstacle>()) {
            ++bridges;
            SCOPED_TRACE(bridge->gameObject().name());
            // Without enemies both loops below would check nothing and still pass.
            ASSERT_FALSE(bridge->enemies.empty());
            std::vector<float> standing;
            for (EnemyController* enemy : bridge->enemies) {
                const pf::Vec3 at = enemy->transform().position();
                // Kept in the order of the bridge's enemies, because the loop after the fall pairs
                // the two lists by index.
                standing.push_back(at.y);
                // Just under the deck where the enemy stands: the pit, then its floor.
                pf::RaycastHit hit;
                ASSERT_NE(Below(w.scene, pf::Vec3(at.x, -0.3f, at.z), hit), nullptr) << enemy->gameObject().name();
                EXPECT_NEAR(hit.point.y, PitFloor(w.tuning), 1e-3f) << enemy->gameObject().name() << " stands over road";
            }
            // Setting the count directly spares shooting it down, so a single hit is enough.
            bridge->count = 0;
            bridge->InteractWithBullet(0.0f);  // at 0 it opens
            // The wait has to outlast the fall, since the heights below are those at rest.
            w.Wait(2.2f);
            for (std::size_t e = 0; e < bridge->enemies.size(); ++e) {
                EnemyController& enemy = *bridge->enemies[e];
                const pf::Vec3 at = enemy.transform().position();
                // The drop is a fixed 10 units, so it agrees with the pit only while the depth in
                // tuning matches it. An enemy standing at 0.1 ends at -9.9, which the next two
                // checks accept for depths from about 9.9 to just under 10.15.
                EXPECT_NEAR(at.y, standing[e] - 10.0f, 1e-3f);
                EXPECT_GE(at.y, PitFloor(w.tuning) - 1e-3f) << enemy.gameObject().name() << " sank through the floor";
                EXPECT_LT(at.y, PitFloor(w.tuning) + 0.25f) << enemy.gameObject().name() << " hangs in the air";
            }
        }
        // All levels are built in one scene, so this copy has to go before the next arrives;
        // otherwise its road could lie under the next level's bridges and stop the rays.
        w.scene.Destroy(copy);
        w.Frames(1);
    }
    // Guards against passing with no bridge, or hardly any, found in the shipped levels.
    EXPECT_GE(bridges, 3);
}

}  // namespace
