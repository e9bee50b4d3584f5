#pragma once
// What takes part in the physics step, from tuning.json's "Physics": the pairs of tags that
// can ever overlap, the solids that pass through each other, and the runner's reach.

#include "content/DataReader.h"
#include "platform/Scene.h"

class RunnerReach;

// Sets the physics world's tag rules and adds the reach to the character's object.
RunnerReach& BuildPhysicsRules(pf::Scene& scene, const DataReader& tuning, pf::GameObject& character);
