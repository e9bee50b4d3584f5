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

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "platform/Scene.h"

struct LevelBuildContext {
    pf::Scene& scene;
    pf::Transform* parent;                              // the level copy's root
    const DataReader& tuning;                           // data/tuning.json
    std::map<std::string, pf::GameObject*>& named;      // objects built so far, by "name"
    // Runs after every object of the level is built (to resolve references by name).
    std::vector<std::function<void()>>& afterBuild;
};

struct LevelKind {
    // Reads and checks every field the kind uses; throws DataError naming the field.
    // `names` holds every "name" in the level, for checking references.
    std::function<void(const DataReader& object, const std::vector<std::string>& names)> check;
    // Builds the object under ctx.parent; only ever called on objects that passed check.
    std::function<pf::GameObject&(const DataReader& object, LevelBuildContext& ctx)> build;
};

using LevelKindTable = std::map<std::string, LevelKind>;

// Gate, SingleGate, MovingGate, Enemy, Friend, Money, Bonus, Ground, Finish, End
// (content/RunnerObjects.cpp).
void AddRunnerKinds(LevelKindTable& table);
// Barrel, Bridge, Platform, Safe (content/ObstacleObjects.cpp).
void AddObstacleKinds(LevelKindTable& table);

// The checks of a whole level file that no single object can make: every gap in a road is
// spanned by exactly one Bridge, every Bridge spans a gap, and a bridge's enemies stand over
// its gap (the bridge's size from `tuning`). Throws DataError naming the object and field.
void CheckRoadGaps(const DataReader& level, const DataReader& tuning);
