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

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "platform/Scene.h"

struct GameRefs;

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
