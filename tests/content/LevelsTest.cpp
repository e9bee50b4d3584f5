// The shipped runner levels (data/levels): they load and build, together they hold every
// kind of thing the runner meets, each one can be run to its end without steering, and they
// grow longer in play order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/GameContent.h"

namespace {

using nlohmann::json;

const GameContent& Shipped() {
    static const GameContent content = LoadGameContent(DefaultContentDir());
    return content;
}

std::vector<json> ObjectsOf(const json& level, const std::string& kind = {}) {
    std::vector<json> out;
    for (const json& o : level["objects"])
        if (kind.empty() || o["kind"] == kind) out.push_back(o);
    return out;
}

float X(const json& o) { return o["position"][0].get<float>(); }
float Z(const json& o) { return o["position"][2].get<float>(); }

float Tuned(const char* object, const char* field) { return Shipped().tuning[object][field].get<float>(); }

float FinishZ(const json& level) {
    auto finish = ObjectsOf(level, "Finish");
    return finish.empty() ? INFINITY : Z(finish.front());
}

bool IsGateKind(const json& o) { return o["kind"] == "Gate" || o["kind"] == "SingleGate" || o["kind"] == "MovingGate"; }

TEST(ShippedLevels, LoadAndBuild) {
    ASSERT_NO_THROW(Shipped());
    EXPECT_GE(Shipped().levels.size(), 6u);
    EXPECT_NO_THROW(CheckGameContent(Shipped()));
}

TEST(ShippedLevels, GrowLongerInPlayOrder) {
    const auto& levels = Shipped().levels;
    for (std::size_t i = 1; i < levels.size(); ++i) {
        EXPECT_GT(levels[i].json["length"].get<float>(), levels[i - 1].json["length"].get<float>())
            << levels[i].id << " after " << levels[i - 1].id;
        EXPECT_GT(Z(ObjectsOf(levels[i].json, "End").front()), Z(ObjectsOf(levels[i - 1].json, "End").front()))
            << levels[i].id;
        EXPECT_GE(levels[i].json["objects"].size(), levels[i - 1].json["objects"].size()) << levels[i].id;
    }
}

// Each level is a track from the start to its end trigger, with the finish line before it
// and everything on the deck.
TEST(ShippedLevels, EachIsOneTrackFromStartToEnd) {
    const float halfWidth = Tuned("GroundSpawner", "width") * 0.5f;
    for (const auto& level : Shipped().levels) {
        SCOPED_TRACE(level.id);
        const float length = level.json["length"].get<float>();
        auto grounds = ObjectsOf(level.json, "Ground");
        ASSERT_FALSE(grounds.empty());
        // The deck pieces join up from z = 0 to the level's length.
        std::sort(grounds.begin(), grounds.end(), [](const json& a, const json& b) { return Z(a) < Z(b); });
        float reach = 0.0f;
        for (const json& g : grounds) {
            EXPECT_LE(Z(g), reach) << "a gap in the ground before z " << Z(g);
            reach = std::max(reach, Z(g) + g["length"].get<float>());
        }
        EXPECT_GE(reach, length);

        auto ends = ObjectsOf(level.json, "End");
        ASSERT_EQ(ends.size(), 1u);
        ASSERT_EQ(ObjectsOf(level.json, "Finish").size(), 1u);
        EXPECT_LT(FinishZ(level.json), Z(ends.front()));
        for (const json& o : ObjectsOf(level.json)) {
            EXPECT_GE(Z(o), 0.0f) << o.dump();
            EXPECT_LE(Z(o), length) << o.dump();
            if (o["kind"] != "Friend") {
                EXPECT_LE(std::fabs(X(o)), halfWidth) << o.dump();
            }
            if (o["kind"] != "End" && o["kind"] != "Ground") {
                EXPECT_LT(Z(o), Z(ends.front())) << o.dump();
            }
        }
    }
}

// A runner that never steers keeps to x = 0. Before the finish a standing platform throws
// it back, and one it cannot shoot down (after a red fire-power gate) would throw it back
// for ever, so no platform may reach into the middle lane there; after the finish a
// platform only ends the run.
TEST(ShippedLevels, NoPlatformBarsTheMiddleLaneBeforeTheFinish) {
    const float platformHalf = Tuned("Platform", "diameter") * 0.5f * 0.8660254f;  // the trigger box, across the flats
    const float runnerHalf = Tuned("PlayerController", "colliderRadius");
    for (const auto& level : Shipped().levels)
        for (const json& p : ObjectsOf(level.json, "Platform")) {
            if (Z(p) < FinishZ(level.json)) {
                EXPECT_GE(std::fabs(X(p)), platformHalf + runnerHalf) << level.id << ": " << p.dump();
            }
        }
}

// The enemies a bridge drops stand on its deck.
TEST(ShippedLevels, BridgeEnemiesStandOnTheirBridge) {
    const float halfWidth = Tuned("BridgeObstacle", "width") * 0.5f;
    const float halfLength = Tuned("BridgeObstacle", "length") * 0.5f;
    for (const auto& level : Shipped().levels)
        for (const json& bridge : ObjectsOf(level.json, "Bridge")) {
            ASSERT_TRUE(bridge.contains("enemies")) << level.id << ": " << bridge.dump();
            for (const json& name : bridge["enemies"]) {
                auto objects = ObjectsOf(level.json, "Enemy");
                auto it = std::find_if(objects.begin(), objects.end(), [&](const json& e) { return e["name"] == name; });
                ASSERT_NE(it, objects.end()) << level.id << ": " << name;
                EXPECT_LE(std::fabs(X(*it) - X(bridge)), halfWidth) << level.id << ": " << name;
                EXPECT_LE(std::fabs(Z(*it) - Z(bridge)), halfLength) << level.id << ": " << name;
            }
        }
}

struct Ingredient {
    const char* what;
    std::function<bool(const json& level)> inLevel;
};
void PrintTo(const Ingredient& i, std::ostream* os) { *os << i.what; }

// Some object of `kind` satisfying `test`.
std::function<bool(const json&)> Has(const std::string& kind, std::function<bool(const json&)> test = nullptr) {
    return [kind, test](const json& level) {
        for (const json& o : ObjectsOf(level, kind))
            if (!test || test(o)) return true;
        return false;
    };
}

// Some gate of any of the three kinds with this type and sign.
std::function<bool(const json&)> GateOf(int type, bool green) {
    return [type, green](const json& level) {
        for (const json& o : ObjectsOf(level))
            if (IsGateKind(o) && o["type"] == type && (o["value"].get<float>() > 0.0f) == green) return true;
        return false;
    };
}

// Some gate of this kind and sign, of any type.
std::function<bool(const json&)> GateOf(const std::string& kind, bool green) {
    return Has(kind, [green](const json& o) { return (o["value"].get<float>() > 0.0f) == green; });
}

// A barrel with an object of `kind` inside its blast.
std::function<bool(const json&)> BarrelNear(const std::string& kind) {
    return [kind](const json& level) {
        const float blast = Tuned("Barrel", "blastRadius");
        for (const json& b : ObjectsOf(level, "Barrel"))
            for (const json& o : ObjectsOf(level, kind))
                if (std::hypot(X(o) - X(b), Z(o) - Z(b)) < blast) return true;
        return false;
    };
}

// Two standing gates side by side that a runner between them touches both of, so the gate
// lock decides which one counts.
bool GatePairForTheLock(const json& level) {
    const float reach = Tuned("Gate", "width") + 2.0f * Tuned("PlayerController", "colliderRadius");
    auto gates = ObjectsOf(level, "Gate");
    for (std::size_t i = 0; i < gates.size(); ++i)
        for (std::size_t j = i + 1; j < gates.size(); ++j)
            if (std::fabs(Z(gates[i]) - Z(gates[j])) < 0.01f && std::fabs(X(gates[i]) - X(gates[j])) < reach) return true;
    return false;
}

class ShippedIngredients : public ::testing::TestWithParam<Ingredient> {};

TEST_P(ShippedIngredients, AppearInSomeLevel) {
    const auto& levels = Shipped().levels;
    EXPECT_TRUE(std::any_of(levels.begin(), levels.end(), [](const LevelTemplate& l) { return GetParam().inLevel(l.json); }))
        << "no level has " << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShippedIngredients,
    ::testing::Values(
        Ingredient{"a green fire-rate gate", GateOf(0, true)}, Ingredient{"a red fire-rate gate", GateOf(0, false)},
        Ingredient{"a green fire-range gate", GateOf(1, true)}, Ingredient{"a red fire-range gate", GateOf(1, false)},
        Ingredient{"a green fire-power gate", GateOf(2, true)}, Ingredient{"a red fire-power gate", GateOf(2, false)},
        Ingredient{"a green sliding gate", GateOf("SingleGate", true)},
        Ingredient{"a red sliding gate", GateOf("SingleGate", false)},
        Ingredient{"a green moving gate", GateOf("MovingGate", true)},
        Ingredient{"a red moving gate", GateOf("MovingGate", false)},
        Ingredient{"a gate pair the lock decides", GatePairForTheLock},
        Ingredient{"a barrel beside enemies", BarrelNear("Enemy")},
        Ingredient{"a barrel beside a platform", BarrelNear("Platform")},
        Ingredient{"a bridge with enemies on it",
                   Has("Bridge", [](const json& b) { return b.contains("enemies") && !b["enemies"].empty(); })},
        Ingredient{"a platform with money", Has("Platform", [](const json& p) { return p["money"].get<int>() > 0; })},
        Ingredient{"a safe with money", Has("Safe", [](const json& s) { return s["money"].get<int>() > 0; })},
        Ingredient{"a platform after the finish",
                   [](const json& level) {
                       for (const json& p : ObjectsOf(level, "Platform"))
                           if (Z(p) > FinishZ(level)) return true;
                       return false;
                   }},
        Ingredient{"a friend", Has("Friend")}, Ingredient{"money on the track", Has("Money")},
        Ingredient{"the bonus", Has("Bonus")}, Ingredient{"an enemy that runs", Has("Enemy", [](const json& e) {
                                                                return e.value("canMove", false);
                                                            })}),
    [](const ::testing::TestParamInfo<Ingredient>& info) {
        // "a red fire-rate gate" -> ARedFireRateGate
        std::string name;
        bool upper = true;
        for (const char* c = info.param.what; *c; ++c) {
            if (!std::isalnum(static_cast<unsigned char>(*c))) {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        }
        return name;
    });

// Every level has its own share of the runner's staples.
TEST(ShippedLevels, EachHasGatesMoneyAndAPrizeAfterTheFinish) {
    for (const auto& level : Shipped().levels) {
        SCOPED_TRACE(level.id);
        const auto objects = ObjectsOf(level.json);
        EXPECT_GE(std::count_if(objects.begin(), objects.end(), IsGateKind), 2);
        EXPECT_GE(ObjectsOf(level.json, "Money").size(), 5u);
        EXPECT_EQ(ObjectsOf(level.json, "Bonus").size(), 1u);
        EXPECT_TRUE(std::any_of(objects.begin(), objects.end(), [&](const json& o) {
            return o["kind"] == "Platform" && Z(o) > FinishZ(level.json);
        }));
    }
}

}  // namespace
