#pragma once
// The game scene, built part by part. Each part's builder makes its objects and returns
// references to what other parts need; a builder is given the objects of earlier parts it
// builds on (a parent, a label to copy, the manager its buttons call). Then one step,
// Wire, sets every reference that one part's components hold to another part. All of it
// runs inside one scene build, so every reference is set before any Awake.

#include "content/ArmoryObjects.h"
#include "content/FlowObjects.h"
#include "content/GameContent.h"
#include "content/GunObjects.h"
#include "content/RunnerObjects.h"
#include "content/screens/Screens.h"

class RunEffects;
class RunnerReach;

struct GameParts {
    FlowParts flow;
    RunnerParts runner;
    GunParts guns;
    ArmoryParts armory;
    ScreenParts screens;
    RunEffects& effects;
    RunnerReach& reach;
};

// `content` must outlive the scene (the level templates read it when copied).
GameParts BuildGameScene(pf::Scene& scene, const GameContent& content);
