#pragma once
// The game scene's managers: the phase machine, the progress record and the runner levels.

#include <vector>

#include "content/DataReader.h"
#include "platform/Scene.h"

class GameManager;
class SaveLoad;
class LevelManager;

struct FlowParts {
    GameManager& gameManager;
    SaveLoad& saveLoad;
    LevelManager& levelManager;
};

// `runnerLevels` are the runner level templates in play order. Reads tuning "LevelManager".
FlowParts BuildFlow(pf::Scene& scene, const DataReader& tuning, std::vector<pf::Prefab> runnerLevels);
