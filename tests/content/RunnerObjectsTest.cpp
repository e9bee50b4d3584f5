/*
 * Tests the runner's level objects from their JSON to a finished run. The first tests take the
 * kind table alone and check which kinds it holds and that bad fields are refused by name; the
 * next build single objects in a RunnerWorld and look at their tags, places and colliders, and at
 * how the scene's parts are wired together. The last two play whole fixture levels: Load checks a
 * level file and makes it the only level, then Run starts it and steps frames until the phase
 * changes, after which the tests read gun, gold and objects.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/GameContent.h"
#include "runner/EnemyController.h"
#include "runner/Gate.h"
#include "runner/Money.h"
#include "runner/MovingGate.h"
#include "runner/RunnerWorld.h"
#include "runner/SingleGate.h"

namespace {

using nlohmann::json;

// The table starts empty and the names are compared as a whole set, so a kind added or dropped in
// AddRunnerKinds must be changed here too. Both functions must be set, as a level object is
// checked through one and made through the other.
TEST(RunnerKinds, AreExactlyTheRunnersKinds) {
    LevelKindTable table;
    AddRunnerKinds(table);
    std::set<std::string> names;
    for (const auto& [name, kind] : table) {
        names.insert(name);
        EXPECT_TRUE(kind.check) << name;
        EXPECT_TRUE(kind.build) << name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"Gate", "SingleGate", "MovingGate", "Enemy", "Friend", "Money", "Bonus",
                                            "Ground", "Finish", "End"}));
}

struct BadObject {
    const char* object;  // JSON
    const char* field;   // named in the message
};

class RunnerKindRejects : public ::testing::TestWithParam<BadObject> {};

// Runs only the kind's check, without building anything. The message has to carry the quoted field
// as well as the reader's own label, here "levels/test.json: object 0", which tells where in the
// level the mistake is.
TEST_P(RunnerKindRejects, NamingTheField) {
    LevelKindTable table;
    AddRunnerKinds(table);
    const json object = json::parse(GetParam().object);
    DataReader reader(object, "levels/test.json: object 0");
    try {
        table.at(object.at("kind").get<std::string>()).check(reader, {});
        FAIL() << "accepted " << GetParam().object;
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(std::string("'") + GetParam().field + "'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("levels/test.json: object 0"), std::string::npos) << e.what();
    }
}

// The cases cover missing fields, wrong JSON types and values out of range. A type of 1.5 is a
// number but still refused, as it is not whole; a time of 0 and a negative length are refused too.
// The last two show that gap centres must strictly increase: 30 then 20 fails, and so does 30
// twice.
INSTANTIATE_TEST_SUITE_P(
    Fields, RunnerKindRejects,
    ::testing::Values(BadObject{R"({"kind":"Gate","position":[0,0,5],"type":0})", "value"},
                      BadObject{R"({"kind":"Gate","position":[0,0,5],"value":10})", "type"},
                      BadObject{R"({"kind":"Gate","position":[0,0,5],"type":0,"value":"ten"})", "value"},
                      BadObject{R"({"kind":"Gate","position":[0,0,5],"type":1.5,"value":10})", "type"},
                      BadObject{R"({"kind":"SingleGate","position":[0,0,5],"type":0,"value":10,"minValue":-1,"maxValue":1,"time":0})", "time"},
                      BadObject{R"({"kind":"SingleGate","position":[0,0,5],"type":0,"value":10,"minValue":-1,"time":1})", "maxValue"},
                      BadObject{R"({"kind":"MovingGate","position":[0,0,5],"type":0,"value":10,"maxValue":1,"time":1})", "minValue"},
                      BadObject{R"({"kind":"MovingGate","position":[0,0,5],"type":0,"value":10,"minValue":-40,"maxValue":1,"time":1})", "minValue"},
                      BadObject{R"({"kind":"Enemy","position":[0,0,5],"canMove":"yes"})", "canMove"},
                      BadObject{R"({"kind":"Ground","position":[0,0,0]})", "length"},
                      BadObject{R"({"kind":"Ground","position":[0,0,0],"length":-5})", "length"},
                      BadObject{R"({"kind":"Ground","position":[0,0,0],"length":50,"gaps":"thirty"})", "gaps"},
                      BadObject{R"({"kind":"Ground","position":[0,0,0],"length":50,"gaps":[30,20]})", "gaps"},
                      BadObject{R"({"kind":"Ground","position":[0,0,0],"length":50,"gaps":[30,30]})", "gaps"}));

struct Built {
    const char* object;
    const char* tag;
};

class RunnerKindBuilds : public ::testing::TestWithParam<Built> {};

// The expected world position equals the numbers in the JSON, so neither the level parent nor two
// frames of running may shift the object.
TEST_P(RunnerKindBuilds, ATaggedObjectAtItsPositionUnderTheLevel) {
    RunnerWorld w;
    pf::GameObject& made = w.Place(json::parse(GetParam().object));
    w.Frames(2);
    EXPECT_EQ(made.tag(), GetParam().tag);
    EXPECT_EQ(made.transform().parent(), &w.level->transform());
    EXPECT_EQ(made.transform().position(), pf::Vec3(1.0f, 0.0f, 40.0f));
    EXPECT_TRUE(made.activeInHierarchy());
    // Whatever the character reacts to must reach its trigger.
    if (std::string(GetParam().tag) != "Untagged" && std::string(GetParam().tag) != "Ground") {
        // The search includes children, and one trigger is enough: solid colliders may sit beside
        // it. Friends, which are untagged, and the ground are exempt.
        auto colliders = made.GetComponentsInChildren<pf::Collider>();
        ASSERT_FALSE(colliders.empty());
        bool trigger = false;
        for (auto* c : colliders) trigger = trigger || c->isTrigger;
        EXPECT_TRUE(trigger);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RunnerKindBuilds,
    ::testing::Values(Built{R"({"kind":"Gate","position":[1,0,40],"type":0,"value":10})", "Gate"},
                      Built{R"({"kind":"SingleGate","position":[1,0,40],"type":1,"value":-10,"minValue":1,"maxValue":1,"time":1})", "Gate"},
                      Built{R"({"kind":"MovingGate","position":[1,0,40],"type":2,"value":5,"minValue":1,"maxValue":1,"time":1})", "Gate"},
                      Built{R"({"kind":"Enemy","position":[1,0,40]})", "Enemy"},
                      Built{R"({"kind":"Friend","position":[1,0,40]})", "Untagged"},
                      Built{R"({"kind":"Money","position":[1,0,40]})", "Money"},
                      Built{R"({"kind":"Bonus","position":[1,0,40]})", "Bonus"},
                      Built{R"({"kind":"Ground","position":[1,0,40],"length":35})", "Ground"},
                      Built{R"({"kind":"Finish","position":[1,0,40]})", "Finish"},
                      Built{R"({"kind":"End","position":[1,0,40]})", "End"}));

// The road is laid from its position forward in whole pieces, so its last piece may reach past the
// asked length.
TEST(RunnerKinds, GroundCoversItsLengthInPiecesOfAlternatingTones) {
    RunnerWorld w;
    pf::GameObject& ground = w.Place({{"kind", "Ground"}, {"position", {0, 0, 100}}, {"length", 35}});
    const float piece = w.tuning.Object("GroundSpawner").Float("pieceLength");
    const int pieces = ground.transform().childCount();
    // Together these two say the count is the length divided by the piece, rounded up. Were a
    // piece 10 long, 35 would need 4: 40 covers it and 30 does not.
    EXPECT_GE(pieces * piece, 35.0f);
    EXPECT_LT((pieces - 1) * piece, 35.0f);
    // No real colour has negative channels, so the first piece always differs from this start
    // value.
    pf::Color previous(-1.0f);
    for (int i = 0; i < pieces; ++i) {
        pf::GameObject& p = ground.transform().GetChild(i).gameObject();
        EXPECT_EQ(p.tag(), "Ground");
        // A piece is placed by its middle, hence the half: with pieces of 10 the first would be
        // centred at 105 and the second at 115.
        EXPECT_NEAR(p.transform().position().z, 100.0f + piece * (static_cast<float>(i) + 0.5f), 1e-3f);
        pf::Color tone = p.GetComponent<pf::MeshRenderer>()->sharedMaterial->color;
        EXPECT_NE(tone, previous);
        previous = tone;
    }
}

// Compares addresses, not values, because the parts handed out must be the very objects the player
// and the camera rig use. A copy or a second instance would look the same yet not move with them.
TEST(RunnerScene, HandsOverTheCharacterTheGunHolderAndTheCamera) {
    RunnerWorld w;
    const RunnerParts& parts = *w.runner;
    pf::GameObject& player = parts.player.gameObject();
    EXPECT_EQ(player.name(), "Player");
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(&parts.gunHolder, parts.player.gunHolder);
    // The gun holder hangs below its parent, which hangs below the player, so the gun follows the
    // character.
    EXPECT_TRUE(parts.gunHolder.IsChildOf(*parts.player.gunHolderParent));
    EXPECT_TRUE(parts.player.gunHolderParent->IsChildOf(player.transform()));
    EXPECT_FALSE(parts.player.rb->useGravity);
    EXPECT_TRUE(player.GetComponent<pf::Collider>()->isTrigger);
    ASSERT_NE(w.scene.mainCamera(), nullptr);
    EXPECT_EQ(&w.scene.mainCamera()->transform(), parts.cameraRig.camera);
    EXPECT_EQ(parts.cameraRig.player, &player.transform());
    EXPECT_TRUE(parts.cameraRig.gamePos->IsChildOf(parts.cameraRig.transform()));
    EXPECT_EQ(&parts.mergeAnchor, parts.cameraRig.mergePos);
    EXPECT_NE(parts.player.LightHapticFeedback, parts.player.MediumHapticFeedback);

    // The merge anchor looks down at the middle of the armory table's top.
    const pf::Vec3 table = w.tuning.Object("MergeManager").Vec3("boardCentre");
    const pf::Vec3 toTable = glm::normalize(table - parts.mergeAnchor.position());
    // Both vectors have length 1, so the dot product is the cosine of the angle between them;
    // 0.999 allows about 2.5 degrees.
    EXPECT_GT(glm::dot(toTable, parts.mergeAnchor.forward()), 0.999f);
}

// ---------------------------------------------------------------------------- the two test levels, played

class FixtureLevelRun : public ::testing::Test {
protected:
    // Call once per test and before Run. Each object goes through its kind's check before a prefab
    // is made, so a broken fixture fails here with a DataError and not somewhere in the run.
    void Load(const std::string& id) {
        LevelTemplate level;
        level.file = std::string(ARMORY_TEST_FIXTURES) + "/levels/" + id + ".json";
        level.id = id;
        level.json = DataReader::LoadFile(level.file);
        DataReader root(level.json, level.file);
        for (const DataReader& o : root.Objects("objects")) {
            // Read only so that a missing or malformed position throws; the value is not needed.
            o.Vec3("position");
            w.kinds.at(o.String("kind")).check(o, {});
        }
        content.tuningFile = "tuning.json";
        content.tuning = w.tuningJson;
        content.kinds = w.kinds;
        // The level is moved from here, so all reading through it must be done above.
        content.levels.push_back(std::move(level));
        // Replaces the whole level list, so the run can only pick this one. Index 0 is the level
        // just added, as the content began empty.
        w.flow->levelManager.runnerLevels = {MakeLevelPrefab(content, 0)};
    }
    // Battle, from the armory, with the character at x until the run ends (or 30 s pass).
    void Run(float x) {
        // The gun's base values are set before SetGunValuesOnRunner, which carries them over to
        // the run, and gold is noted before the start so that later gains can be measured. The 30
        // seconds are total scene time, not time since the start; if they run out, the phase is
        // still Game and the tests' first assertion fails.
        w.Phase(GamePhase::Merge);
        w.player->speed = 9.0f;
        w.flow->levelManager.income = 5;
        w.gun->fireRate = 0.5f;
        w.gun->fireRange = 1.0f;
        w.gun->firePower = 5.0f;
        w.gun->SetGunValuesOnRunner();
        gold = w.flow->saveLoad.playerProgress.gold;
        w.PutPlayer(pf::Vec3(x, 0.0f, 0.0f));
        w.flow->levelManager.StartRunnerLevel();
        while (w.flow->gameManager.currentGamePhase == GamePhase::Game && w.scene.time() < 30.0f) w.Frame();
    }
    // Searches the copy being played, not the prefab, so it is of use only once Run has started
    // the level.
    pf::GameObject* Named(const std::string& name) { return w.flow->levelManager.currentLevel->FindChild(name); }

    RunnerWorld w;
    GameContent content;
    int gold = 0;
};

// At x -1.5 the character meets the rate gate and misses the power gate beside it: the rate goes
// from 0.5 to 0.4, while the power keeps the 5 that Run gave it. A gate that was used is switched
// off and one passed by stays on, which the active flags confirm.
TEST_F(FixtureLevelRun, GatesLevelAppliesTheLaneItRunsInAndEndsAtTheEndTrigger) {
    Load("runner-gates");
    Run(-1.5f);
    ASSERT_EQ(w.flow->gameManager.currentGamePhase, GamePhase::End);
    EXPECT_TRUE(w.player->isFinish);
    EXPECT_GT(w.player->transform().position().z, 70.0f);
    EXPECT_NEAR(w.gun->currentFireRate, 0.4f, 1e-5f);   // the rate gate in this lane
    EXPECT_FLOAT_EQ(w.gun->currentFirePower, 5.0f);      // not the power gate beside it
    EXPECT_FALSE(Named("RateGate")->activeSelf());
    EXPECT_TRUE(Named("PowerGate")->activeSelf());
    EXPECT_TRUE(w.gun->isTriple);
    EXPECT_FALSE(Named("Bonus")->activeSelf());
    // Two pickups at the income of 5 set in Run make 10, both in the saved balance and in the
    // level's own tally.
    EXPECT_EQ(w.flow->saveLoad.playerProgress.gold, gold + 2 * 5);
    EXPECT_EQ(w.flow->gameManager.goldCollectedThisLevel, 2 * 5);
}

// Runs down the middle, where the sliding gate raises the power from 5 to 15 and three pickups
// bring 15 gold.
TEST_F(FixtureLevelRun, TrackLevelPassesEnemiesAndASlidingGate) {
    Load("runner-track");
    Run(0.0f);
    ASSERT_EQ(w.flow->gameManager.currentGamePhase, GamePhase::End);
    EXPECT_FLOAT_EQ(w.gun->currentFirePower, 15.0f);  // the sliding gate always covers the middle
    EXPECT_FALSE(Named("PowerSlide")->activeSelf());
    EXPECT_FALSE(Named("Guard")->GetComponent<EnemyController>()->isDead);  // enemies never harm or stop it
    EXPECT_TRUE(Named("Guard")->GetComponent<pf::Animator>()->GetBool("isRun"));
    EXPECT_EQ(w.flow->gameManager.goldCollectedThisLevel, 3 * 5);
    // Built with the level copy, after the Game change, the friend still runs.
    EXPECT_TRUE(Named("Cheer")->GetComponent<pf::Animator>()->GetBool("isRun"));
}

}  // namespace
