#pragma once
// The kinds of object a runner level file may place, and how each is checked and built.
//
// A level file (data/levels/NN-name.json):
//   { "version": 1, "name": "First steps", "length": 220,
//     "objects": [ { "kind": "Gate", "name": "g1", "position": [-1.5, 0, 40], ... }, ... ] }
// Every object has "kind" and "position"; "name" is optional (unique within the level) and
// lets other objects refer to it (a bridge lists its enemies by name). Kinds are checked
// when the files are loaded, before the game starts, and built each time the level
// template is copied.
//
// The road and its gaps: a "Ground" lays road from its position along +z for "length", and
// its optional "gaps" give the z of the middle of each gap in it, a stretch as long as a
// bridge's deck (tuning BridgeObstacle.length) with a pit under it instead of road. Every
// gap is spanned by one "Bridge" standing at its middle (same x as its Ground, z the gap's),
// every Bridge spans a gap, and the enemies a bridge lists stand on its deck, over the gap,
// so that they fall into the pit when it opens (CheckRoadGaps):
//   { "kind": "Ground", "position": [0, 0, 0], "length": 300, "gaps": [56] },
//   { "kind": "Bridge", "name": "Bridge1", "position": [0, 0, 56], "count": 6, "enemies": ["Sentry1"] },
//   { "kind": "Enemy", "name": "Sentry1", "position": [-1.6, 0.1, 56] }
//
// A kind also describes what it built to those who look at the level from outside: the
// state dump (the list its objects go in and their entries) and the built-in player (what an
// object is on the track, TrackFacts). Every built object carries BuiltAs, its kind; so
// does the money a platform or safe holds and the money the runner knocks loose.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/DataReader.h"
#include "platform/Component.h"
#include "platform/Scene.h"

struct LevelKind;
using LevelKindTable = std::map<std::string, LevelKind>;

struct LevelBuildContext {
    pf::Scene& scene;
    pf::Transform* parent;                              // the level copy's root
    const DataReader& tuning;                           // data/tuning.json
    std::map<std::string, pf::GameObject*>& named;      // objects built so far, by "name"
    // Runs after every object of the level is built (to resolve references by name).
    std::vector<std::function<void()>>& afterBuild;
    // The kinds the level is built from, for objects that a kind puts inside its own (money
    // on a platform is the Money kind's); null builds them without their kind.
    const LevelKindTable* kinds = nullptr;
};

// What a runner meets on the track, as an object's kind tells the built-in player: facts of
// the game's rules, read from the object's components as they stand. How much each is worth
// is the player's own taste.
struct TrackFacts {
    enum class Role { None, Gate, Pickup, Bonus, Obstacle, Enemy };
    Role role = Role::None;
    // Still in play: a gate the runner's touch applies, a pickup it can collect, an obstacle
    // standing, an enemy alive.
    bool live = false;
    // A gate: the stat it changes (0 fire rate, 1 fire range, 2 fire power) by `value`.
    int stat = -1;
    float value = 0.0f;
    // An obstacle: its count, the money inside it, whether it throws the runner back while
    // it stands, and the radius of the blast it gives way in (0: none). A blast takes the
    // obstacles that throw the runner back and the enemies within its radius.
    int count = 0;
    int money = 0;
    bool blocks = false;
    float blastRadius = 0.0f;
};

struct LevelKind {
    // Reads and checks every field the kind uses; throws DataError naming the field.
    // `names` holds every "name" in the level, for checking references.
    std::function<void(const DataReader& object, const std::vector<std::string>& names)> check;
    // Builds the object under ctx.parent; only ever called on objects that passed check.
    std::function<pf::GameObject&(const DataReader& object, LevelBuildContext& ctx)> build;
    // The state dump's list for the built objects ("obstacles", "enemies", "gates",
    // "friends"; null: none) and an object's entry in it, as the object stands.
    const char* dumpList = nullptr;
    std::function<nlohmann::json(const pf::GameObject& built)> dump = nullptr;
    // What a built object is on the track to the built-in player (without: nothing).
    std::function<TrackFacts(const pf::GameObject& built)> track = nullptr;
    // Its objects hold objects of other kinds among their children (money on a platform).
    bool holds = false;
};

// On every object built as a kind: the kind, which describes it to the state dump and the
// built-in player. Objects of a kind made at run time (money the runner knocks loose) carry
// one too.
class BuiltAs : public pf::Component {
public:
    const LevelKind* kind = nullptr;  // an entry of the table the level was built from
};

// Builds one object of `kindName` through its kind and marks it BuiltAs that kind. The kind
// must be in ctx.kinds.
pf::GameObject& BuildLevelObject(const std::string& kindName, const DataReader& object, LevelBuildContext& ctx);

// Marks `object` as built as `kindName` of `kinds` (nothing when the table lacks it).
void MarkBuiltAs(pf::GameObject& object, const LevelKindTable* kinds, const std::string& kindName);

// The objects of a level copy that are built as a kind, depth first, each before those it
// holds: the copy's own objects and, inside those whose kind holds others, theirs (objects
// of no kind are not entered). `holder` is the index of the entry holding it, or -1.
// `lastFirst` takes each object's children from the last.
struct BuiltEntry {
    pf::GameObject* object;
    const BuiltAs* as;
    int holder;
};
void GatherBuilt(const pf::GameObject& level, bool lastFirst, std::vector<BuiltEntry>& out);

// Gate, SingleGate, MovingGate, Enemy, Friend, Money, Bonus, Ground, Finish, End
// (content/RunnerObjects.cpp).
void AddRunnerKinds(LevelKindTable& table);
// Barrel, Bridge, Platform, Safe (content/ObstacleObjects.cpp).
void AddObstacleKinds(LevelKindTable& table);

// The checks of a whole level file that no single object can make: every gap in a road is
// spanned by exactly one Bridge, every Bridge spans a gap, and a bridge's enemies stand over
// its gap (the bridge's size from `tuning`). Throws DataError naming the object and field.
void CheckRoadGaps(const DataReader& level, const DataReader& tuning);
