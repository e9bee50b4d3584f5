// The level copy's objects in the state dump: each under its name in the list its kind
// names, whatever the kind.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/StateDump.h"
#include "content/LevelKinds.h"
#include "runner/RunnerWorld.h"

namespace {

using nlohmann::json;

TEST(LevelObjectsDump, EveryObjectIsListedUnderItsNameAndRepeatedNamesAreNumbered) {
    RunnerWorld w;
    AddObstacleKinds(w.kinds);
    // Unnamed objects take their kind's name.
    w.Place({{"kind", "Barrel"}, {"position", {0, 0, 10}}, {"count", 3}});
    w.Place({{"kind", "Barrel"}, {"position", {1, 0, 20}}, {"count", 7}});
    w.Place({{"kind", "Platform"}, {"name", "Hex"}, {"position", {0, 0, 30}}, {"count", 4}, {"money", 2}});
    w.Place({{"kind", "Enemy"}, {"name", "Guard"}, {"position", {1, 0.1, 40}}});
    w.Place({{"kind", "MovingGate"}, {"name", "Sweep"}, {"position", {0, 0, 50}}, {"type", 0}, {"value", 5},
             {"time", 1}, {"minValue", -1}, {"maxValue", 1}});
    w.Place({{"kind", "Money"}, {"position", {0, 0, 60}}});

    json d;
    DumpLevelObjects(w.level, d);
    EXPECT_EQ(d["obstacles"]["Barrel"]["count"], 3) << d["obstacles"];
    EXPECT_EQ(d["obstacles"]["Barrel#2"]["count"], 7) << d["obstacles"];
    EXPECT_EQ(d["obstacles"]["Hex"]["kind"], "Platform");
    EXPECT_EQ(d["obstacles"].size(), 3u) << "the platform's money and the pickup are in no list";
    EXPECT_EQ(d["enemies"]["Guard"]["dead"], false);
    EXPECT_EQ(d["gates"]["Sweep"]["canMove"], true);
    EXPECT_TRUE(d["friends"].empty());
}

// A kind of its own names its list and writes its entries: the dump knows nothing of it.
TEST(LevelObjectsDump, AKindTheDumpHasNeverHeardOfAppearsInTheListItNames) {
    RunnerWorld w;
    w.kinds["Crate"] = {[](const DataReader&, const std::vector<std::string>&) {},
                        [](const DataReader& o, LevelBuildContext& ctx) -> pf::GameObject& {
                            pf::GameObject& crate = ctx.scene.CreateObject("Crate", ctx.parent);
                            crate.transform().SetLocalPosition(o.Vec3("position"));
                            return crate;
                        },
                        "crates", [](const pf::GameObject& o) -> json { return {{"height", o.transform().position().y}}; }};
    w.Place({{"kind", "Crate"}, {"position", {0, 2, 5}}});

    json d;
    DumpLevelObjects(w.level, d);
    EXPECT_EQ(d["crates"]["Crate"]["height"], 2.0);
    for (const char* list : {"obstacles", "enemies", "gates", "friends"}) EXPECT_TRUE(d[list].empty()) << list;
}

}  // namespace
