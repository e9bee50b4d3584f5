#pragma once
// The objects of the game scene that the scene builders hand to each other. The game scene
// is built in one pass (GameScene.cpp): every Build* function below creates its part of
// the scene and fills its entries here, then every Link* function sets the references that
// point into other parts. All of it happens inside one scene build, so every field is set
// before any Awake runs.

#include <string>
#include <vector>

#include "content/DataReader.h"
#include "platform/Scene.h"

class GameManager;
class GlobalGameManager;
class SaveLoad;
class LevelManager;
class KelvaneManager;
class UiManager;
class Ui_Menu;
class Ui_Merge;
class Ui_Inventory;
class Ui_Game;
class Ui_EndGame;
class TutorialManager;
class PlayerController;
class CameraController;
class Gun;
class GunManager;
class BulletPool;
class MergeManager;

struct GameRefs {
    pf::Scene* scene = nullptr;
    const DataReader* tuning = nullptr;  // data/tuning.json

    // flow (content/FlowObjects.cpp)
    GameManager* gameManager = nullptr;
    SaveLoad* saveLoad = nullptr;
    LevelManager* levelManager = nullptr;

    // runner (content/RunnerObjects.cpp)
    PlayerController* player = nullptr;
    pf::Transform* gunHolder = nullptr;  // where the current gun sits during a run
    CameraController* cameraRig = nullptr;
    pf::Camera* camera = nullptr;
    pf::Transform* groundRoot = nullptr;

    // gun (content/GunObjects.cpp)
    std::vector<Gun*> guns;  // by gunIndex
    GunManager* gunManager = nullptr;
    BulletPool* bulletPool = nullptr;
    pf::Transform* gunStand = nullptr;  // the gun's place on the armory table (mergePos)

    // armory (content/ArmoryObjects.cpp)
    MergeManager* mergeManager = nullptr;
    pf::GameObject* mergeTable = nullptr;
    pf::GameObject* openPlatform = nullptr;

    // screens (content/screens/: BuildScreens)
    pf::GameObject* canvas = nullptr;
    UiManager* uiManager = nullptr;
    Ui_Merge* uiMerge = nullptr;
    Ui_Inventory* uiInventory = nullptr;
    Ui_EndGame* uiEndGame = nullptr;
    TutorialManager* tutorial = nullptr;
};

// Each part of the game scene: Build creates the part's objects, Link wires it to the rest.
void BuildFlowObjects(GameRefs& refs);
void BuildRunnerObjects(GameRefs& refs);
void BuildGunObjects(GameRefs& refs);
void BuildArmoryObjects(GameRefs& refs);
void LinkFlowObjects(GameRefs& refs);
void LinkRunnerObjects(GameRefs& refs);
void LinkGunObjects(GameRefs& refs);
void LinkArmoryObjects(GameRefs& refs);
// The run's feedback effects (content/EffectObjects.cpp), once everything else is linked.
void BuildEffectObjects(GameRefs& refs);
// The physics world's tag rules and the runner's reach (content/PhysicsRules.cpp), once
// the character is built.
void BuildPhysicsRules(GameRefs& refs);
