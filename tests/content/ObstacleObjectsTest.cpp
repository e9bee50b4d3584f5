/*
 * Checks the obstacle kinds that a level file can ask for: what the kind table holds, which JSON
 * it refuses, and how the built objects look and behave. Most tests hand a JSON list to the
 * fixture's Build, which checks and builds the objects in list order and then runs the deferred
 * steps that join objects by name. The tests reach the results through the returned name map, step
 * the world by frames or seconds, and read the components. The refusal tests need no world and
 * call a kind's check directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gun/Barrel.h"
#include "gun/BridgeObstacle.h"
#include "gun/Platform.h"
#include "gun/SafeObstacle.h"
#include "runner/EnemyController.h"
#include "runner/Money.h"
#include "runner/RunnerWorld.h"

namespace {

using nlohmann::json;
using pf::Vec3;

// The game's tuning and the runner's world, with the obstacle kinds added.
class ObstacleKinds : public ::testing::Test {
protected:
    // The world's table already has kinds such as Ground, Enemy and Gate, which the tests below
    // place beside the obstacles.
    ObstacleKinds() { AddObstacleKinds(w.kinds); }

    // Checks and builds a level's objects under the level stand-in, as a level copy is
    // built (references resolved once all are built); returns the named ones.
    std::map<std::string, pf::GameObject*> Build(const json& objects) {
        levelJson_.push_back(objects);
        const json& list = levelJson_.back();
        // Names are gathered before anything is checked, so an object may refer to one that stands
        // later in the list, as a bridge listed before its enemies does.
        std::vector<std::string> names;
        for (const json& o : list)
            if (o.contains("name")) names.push_back(o["name"].get<std::string>());
        std::map<std::string, pf::GameObject*> named;
        w.scene.Build([&] {
            std::vector<std::function<void()>> afterBuild;
            LevelBuildContext ctx{w.scene, &w.level->transform(), w.tuning, named, afterBuild};
            for (const json& o : list) {
                DataReader reader(o, "test level: " + o["kind"].get<std::string>());
                // An unknown kind throws here, where operator[] would have added an empty entry.
                const LevelKind& kind = w.kinds.at(o["kind"].get<std::string>());
                // The check runs before the build, so a malformed object is refused before its own
                // build starts.
                kind.check(reader, names);
                pf::GameObject& made = kind.build(reader, ctx);
                if (o.contains("name")) named[o["name"].get<std::string>()] = &made;
            }
            // Runs only after the whole list is built, when the name map is complete. Inside the
            // loop, a bridge listed first would not find its enemies yet.
            for (auto& fn : afterBuild) fn();
        });
        return named;
    }
    // Builds a single object. It takes the JSON by value because it sets the name itself,
    // replacing one already there, to find the result in the map.
    pf::GameObject& One(json object) {
        object["name"] = "Made";
        return *Build(json::array({object})).at("Made");
    }

    RunnerWorld w;

private:
    // Callers pass temporaries, so a copy of each list is kept beyond the Build call. A reference
    // into the JSON taken while building then does not dangle when the call returns.
    std::vector<json> levelJson_;
};

// Comparing whole sets catches a missing kind as well as an extra one.
TEST(ObstacleKindTable, HoldsExactlyTheFourObstacles) {
    LevelKindTable table;
    AddObstacleKinds(table);
    std::set<std::string> names;
    for (const auto& [name, kind] : table) {
        names.insert(name);
        EXPECT_TRUE(kind.check && kind.build) << name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"Barrel", "Bridge", "Platform", "Safe"}));
}

// The field is written without quotes; the test adds them before searching the message.
struct BadObject {
    const char* object;  // JSON
    const char* field;   // named in the message
};

class ObstacleKindRejects : public ::testing::TestWithParam<BadObject> {};

// The check gets three known names, so "Guard" is accepted in a bridge's list and "Nobody" is not.
// The message must hold the quoted field and the place given to the reader, so that an author can
// find the object in the level file. An exception of another type is not caught here and fails the
// test.
TEST_P(ObstacleKindRejects, NamingTheField) {
    LevelKindTable table;
    AddObstacleKinds(table);
    const json object = json::parse(GetParam().object);
    DataReader reader(object, "levels/test.json: object 2");
    try {
        table.at(object.at("kind").get<std::string>()).check(reader, {"Guard", "Sentry", "Gate1"});
        FAIL() << "accepted " << GetParam().object;
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("'") + GetParam().field + "'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("levels/test.json: object 2"), std::string::npos) << e.what();
    }
}

// Each row spoils one field and leaves the rest valid, so the message has just one field to blame.
// Between them the rows cover missing, mistyped, fractional, negative, too large, unknown and
// repeated values.
INSTANTIATE_TEST_SUITE_P(
    Fields, ObstacleKindRejects,
    ::testing::Values(BadObject{R"({"kind":"Barrel","position":[0,0,5]})", "count"},
                      BadObject{R"({"kind":"Barrel","position":[0,0,5],"count":"two"})", "count"},
                      BadObject{R"({"kind":"Barrel","position":[0,0,5],"count":2.5})", "count"},
                      BadObject{R"({"kind":"Platform","position":[0,0,5],"count":3})", "money"},
                      BadObject{R"({"kind":"Platform","position":[0,0,5],"count":3,"money":-1})", "money"},
                      BadObject{R"({"kind":"Platform","position":[0,0,5],"count":3,"money":13})", "money"},
                      BadObject{R"({"kind":"Safe","position":[0,0,5],"money":2})", "count"},
                      BadObject{R"({"kind":"Safe","position":[0,0,5],"count":4000000,"money":2})", "count"},
                      BadObject{R"({"kind":"Bridge","position":[0,0,5],"enemies":["Guard"]})", "count"},
                      BadObject{R"({"kind":"Bridge","position":[0,0,5],"count":3,"enemies":["Guard","Nobody"]})", "enemies"},
                      BadObject{R"({"kind":"Bridge","position":[0,0,5],"count":3,"enemies":["Guard","Guard"]})", "enemies"},
                      BadObject{R"({"kind":"Bridge","position":[0,0,5],"count":3,"enemies":"Guard"})", "enemies"}));

// The bridge lists Sentry before Guard, the reverse of their order in the file, so the result
// shows that the bridge's own order is kept. The enemy named Other must stay out of it.
TEST_F(ObstacleKinds, ABridgeFindsItsEnemiesByNameWhereverTheyStandInTheFile) {
    auto named = Build(json::parse(R"([
        {"kind":"Bridge","name":"B","position":[0,0,40],"count":3,"enemies":["Sentry","Guard"]},
        {"kind":"Enemy","name":"Guard","position":[0,0.1,41]},
        {"kind":"Enemy","name":"Sentry","position":[1,0.1,42]},
        {"kind":"Enemy","name":"Other","position":[-1,0.1,42]}])"));
    auto* bridge = named["B"]->GetComponent<BridgeObstacle>();
    ASSERT_EQ(bridge->enemies.size(), 2u);
    EXPECT_EQ(bridge->enemies[0], named["Sentry"]->GetComponent<EnemyController>());
    EXPECT_EQ(bridge->enemies[1], named["Guard"]->GetComponent<EnemyController>());
}

// The check sees names without their kinds, so "Gate1" passes it. The refusal can only come once
// the object behind the name is looked up, and it must name both the field and the object.
TEST_F(ObstacleKinds, ABridgeListingSomethingOtherThanAnEnemyIsRefusedWhenBuilt) {
    try {
        Build(json::parse(R"([
            {"kind":"Bridge","position":[0,0,40],"count":3,"enemies":["Gate1"]},
            {"kind":"Gate","name":"Gate1","position":[0,0,30],"type":0,"value":5}])"));
        FAIL() << "a gate was taken for an enemy";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("'enemies'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Gate1"), std::string::npos) << e.what();
    }
}

struct Built {
    const char* object;
    const char* tag;
    const char* count;
};

// Uses WithParamInterface because the fixture already derives from Test, and TestWithParam would
// bring in a second Test base.
class ObstacleKindBuilds : public ObstacleKinds, public ::testing::WithParamInterface<Built> {};

TEST_P(ObstacleKindBuilds, ATaggedObstacleAtItsPositionShowingItsCount) {
    pf::GameObject& made = One(json::parse(GetParam().object));
    // Lets the new components run for two frames before the label is read.
    w.Frames(2);
    EXPECT_EQ(made.tag(), GetParam().tag);
    EXPECT_EQ(made.transform().parent(), &w.level->transform());
    EXPECT_EQ(made.transform().position(), Vec3(1.0f, 0.0f, 40.0f));
    auto labels = made.GetComponentsInChildren<pf::TextLabel>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text, GetParam().count);
    // The contacts that matter reach the obstacle's component on its root.
    bool rootTrigger = false;
    // Only components on the root itself are examined, and a trigger that is switched off does not
    // count.
    for (const auto& c : made.components())
        if (auto* collider = dynamic_cast<pf::Collider*>(c.get())) rootTrigger = rootTrigger || (collider->isTrigger && collider->enabled());
    EXPECT_TRUE(rootTrigger);
}

// The counts include 0 and -3, which must be shown as given, neither clamped nor hidden.
INSTANTIATE_TEST_SUITE_P(Kinds, ObstacleKindBuilds,
                         ::testing::Values(Built{R"({"kind":"Barrel","position":[1,0,40],"count":7})", "Obstacle", "7"},
                                           Built{R"({"kind":"Bridge","position":[1,0,40],"count":0})", "Obstacle", "0"},
                                           Built{R"({"kind":"Platform","position":[1,0,40],"count":12,"money":4})", "Platform", "12"},
                                           Built{R"({"kind":"Safe","position":[1,0,40],"count":-3,"money":2})", "Obstacle", "-3"}));

TEST_F(ObstacleKinds, APlatformsMoneyRestsOnItsTopUntilItIsDemolishedThenLandsOnTheTrack) {
    // The ground is there for the bills to land on once the platform is gone.
    auto named = Build(json::parse(R"([
        {"kind":"Ground","position":[0,0,0],"length":60},
        {"kind":"Platform","name":"P","position":[0,0,30],"count":5,"money":3}])"));
    auto* platform = named["P"]->GetComponent<Platform>();
    ASSERT_EQ(platform->moneyList.size(), 3u);
    // The platform stands at y = 0, so its tuned height is also the level of its top.
    const float top = w.tuning.Object("Platform").Float("height");
    w.Wait(1.0f);
    for (pf::Rigidbody* money : platform->moneyList) {
        EXPECT_TRUE(money->gameObject().CompareTag("Money"));
        EXPECT_NE(money->gameObject().GetComponent<Money>(), nullptr);
        EXPECT_GT(money->transform().position().y, top) << "it lies on the hexagon";
        EXPECT_LT(money->transform().position().y, top + 0.6f);
    }
    EXPECT_FALSE(platform->explodedHexagon->activeSelf());

    platform->PlatformDemolish();
    w.Wait(1.0f);
    for (pf::Rigidbody* money : platform->moneyList) {
        EXPECT_GT(money->transform().position().y, 0.0f) << "on the track, not through it";
        EXPECT_LT(money->transform().position().y, 0.5f);
        EXPECT_TRUE(money->gameObject().GetComponent<Money>()->_onGround);
    }
    EXPECT_TRUE(platform->explodedHexagon->activeSelf());
    // At least one piece is required, or the size comparison below would also hold for an empty
    // list and no children.
    EXPECT_GE(platform->explodedHexagon->transform().childCount(), 1);
    EXPECT_EQ(platform->explodedHexagonRigidbodies.size(),
              static_cast<std::size_t>(platform->explodedHexagon->transform().childCount()));
}

// Under steady fire the bills on a platform hop, but a hit sets the hop instead of adding to
// one under way: however fast the hits come, no bill rises higher above where it lies than
// one hop from rest takes it (the hop's impulse on the bill's mass).
class PlatformUnderFire : public ObstacleKinds, public ::testing::WithParamInterface<float> {};

TEST_P(PlatformUnderFire, BillsHopNoHigherThanOneHopFromRest) {
    // The count is far above the forty hits to come, so the platform stays up throughout.
    auto named = Build(json::parse(R"([
        {"kind":"Ground","position":[0,0,0],"length":60},
        {"kind":"Platform","name":"P","position":[0,0,30],"count":100000,"money":3}])"));
    auto* platform = named["P"]->GetComponent<Platform>();
    w.Wait(0.5f);  // settled on the top
    std::vector<float> rest;
    for (pf::Rigidbody* money : platform->moneyList) rest.push_back(money->transform().position().y);
    const float mass = platform->moneyList.front()->mass;
    // An impulse divided by the mass gives the starting speed, and speed squared over twice the
    // gravity gives the height. Gravity's y is negative, hence the minus sign. With a mass of 1
    // and a gravity of -9.81, a speed of 3 would rise 9 / 19.62, about 0.46.
    const float hop = 3.0f / mass;
    const float hopHeight = hop * hop / (2.0f * -w.scene.physics().gravity.y);

    float highest = 0.0f;
    const float interval = GetParam();
    for (int hit = 0; hit < 40; ++hit) {
        platform->PlatformAnim(1);
        const float until = w.scene.time() + interval;
        // The interval is measured in scene time, and the height is sampled after each frame so
        // that a peak between two hits is not missed.
        while (w.scene.time() < until) {
            w.Frame();
            for (std::size_t i = 0; i < rest.size(); ++i)
                highest = std::max(highest, platform->moneyList[i]->transform().position().y - rest[i]);
        }
    }
    // The lower bound shows that the bills move at all; bills lying still would satisfy the upper
    // bound alone.
    EXPECT_GT(highest, 0.5f * hopHeight) << "the bills hop";
    EXPECT_LE(highest, hopHeight + 0.05f);
    EXPECT_TRUE(platform->platformCanvas->activeSelf()) << "still standing";
}

// The shorter the interval, the more hits catch a bill in the air. In the example of mass 1 above,
// a hop would last about 0.6 seconds, longer than each of these intervals.
INSTANTIATE_TEST_SUITE_P(HitEverySeconds, PlatformUnderFire, ::testing::Values(0.32f, 0.12f, 0.05f));

TEST_F(ObstacleKinds, ObstaclesStartClosedWithTheirMoneyHiddenAndTheBlastOff) {
    auto named = Build(json::parse(R"([
        {"kind":"Barrel","name":"Ba","position":[0,0,10],"count":2},
        {"kind":"Bridge","name":"Br","position":[0,0,20],"count":2},
        {"kind":"Safe","name":"S","position":[0,0,30],"count":2,"money":3}])"));
    w.Frames(2);
    auto* barrel = named["Ba"]->GetComponent<Barrel>();
    EXPECT_FALSE(barrel->explosionCollider->enabled());
    EXPECT_TRUE(barrel->collider->enabled());
    EXPECT_TRUE(barrel->canvas->activeSelf());

    auto* bridge = named["Br"]->GetComponent<BridgeObstacle>();
    // The bridge in this list has no enemies field, so the field is optional and leaving it out
    // gives an empty list.
    EXPECT_TRUE(bridge->enemies.empty());
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1. The threshold of 0.9999 allows a difference of about 1.6 degrees.
    EXPECT_GT(std::abs(glm::dot(bridge->bridgeLeft->rotation(), pf::QuatFromEuler(Vec3(0.0f)))), 0.9999f);
    EXPECT_GT(std::abs(glm::dot(bridge->bridgeRight->rotation(), pf::QuatFromEuler(Vec3(0.0f, 180.0f, 0.0f)))), 0.9999f);

    auto* safe = named["S"]->GetComponent<SafeObstacle>();
    ASSERT_EQ(safe->caseMoneyList.size(), 3u);
    // The bills exist from the start but are inactive, and they hang under the safe.
    for (pf::Rigidbody* money : safe->caseMoneyList) {
        EXPECT_FALSE(money->gameObject().activeSelf());
        EXPECT_TRUE(money->transform().IsChildOf(safe->transform()));
    }
    // As a descendant of the gate, the circle part moves along with it.
    EXPECT_TRUE(safe->circlePart->IsChildOf(safe->gate->transform()));
}

}  // namespace
