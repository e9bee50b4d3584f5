#pragma once
// The game's data: data/tuning.json and the runner levels data/levels/*.json, loaded and
// checked before any scene is built, and the two scenes made from them.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/LevelKinds.h"
#include "content/SoundData.h"
#include "platform/Scene.h"

struct LevelTemplate {
    std::string file;  // path as given to the loader
    std::string id;    // file name without extension, e.g. "01-first-steps"
    nlohmann::json json;
};

struct GameContent {
    std::string tuningFile;
    nlohmann::json tuning;
    std::vector<LevelTemplate> levels;  // in play order (file names sorted)
    LevelKindTable kinds;
    SoundData sound;  // the "sounds" and "haptics" sections of the tuning
};

// The data folder: for an installed program, the one installed with it (<prefix>/share/
// armory-run); otherwise the one the build was made with (ARMORY_DATA_DIR).
std::string DefaultContentDir();

// The most a level may hold: objects in its file, and colliders taking part at once in a
// fresh copy (enabled, on active objects; a platform brings one per money bill resting on
// it, a ground one per deck piece). Colliders placed close together that can touch become
// physics pairs, so the cost of building a level grows with the square of such a crowd:
// at these limits, with every object at one spot, the check builds the costliest level
// (97 platforms of 4 bills, 990 colliders) in about 0.15 s and 86 MiB; at 2000 colliders
// the same heap took 309 MiB. The shipped levels hold at most 63 objects and 229 such
// colliders.
constexpr std::size_t kMaxLevelObjects = 2000;
constexpr std::size_t kMaxLevelColliders = 1000;

// The tuning file version this game reads.
constexpr int kTuningFileVersion = 1;

// Loads `dir`/tuning.json (or, when a content folder has none, the default one) and every
// `dir`/levels/*.json, checking each level object against its kind. Throws DataError with a
// message naming the file, the object and the field.
GameContent LoadGameContent(const std::string& dir);

// The same from texts already read: `file` names each in messages (a level's id is its file
// name without folder and extension).
struct DataText {
    std::string file;
    std::string text;
};
GameContent GameContentFromTexts(const DataText& tuning, const std::vector<DataText>& levels);

// A template that builds a fresh copy of the level: a root named after the level's id,
// holding every object of the file.
pf::Prefab MakeLevelPrefab(const GameContent& content, std::size_t levelIndex);

// Registers the bootstrap scene (index 0) and the game scene (index 1). `content` must
// outlive the scene.
void RegisterGameScenes(pf::Scene& scene, const GameContent& content);

// Builds the game scene and one copy of every level in a scratch scene, so that a tuning or
// level problem shows before the game starts. Throws DataError.
void CheckGameContent(const GameContent& content);
