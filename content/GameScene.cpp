/*
 * Assembles the game scene from its parts and then connects them. The order of the builders
 * follows their arguments: the screens need the gun manager and the runner's merge anchor, the
 * effects need a label from the end screen, and the physics rules need the player's object. Wire
 * runs last because it takes addresses from nearly all the parts.
 */
#include "content/GameScene.h"

#include "armory/GunManager.h"
#include "content/EffectObjects.h"
#include "content/PhysicsRules.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "gun/BulletPool.h"
#include "runner/PlayerController.h"
#include "runner/RunEffects.h"
#include "runner/RunnerReach.h"
#include "screens/TutorialPointer.h"
#include "screens/Ui_EndGame.h"
#include "screens/Ui_Game.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Merge.h"

namespace {

// Keeps the order of content.levels, so position i in the result builds level i.
std::vector<pf::Prefab> LevelPrefabs(const GameContent& content) {
    std::vector<pf::Prefab> levels;
    for (std::size_t i = 0; i < content.levels.size(); ++i) levels.push_back(MakeLevelPrefab(content, i));
    return levels;
}

// Every reference from one part of the scene to another, each set here once.
void Wire(const GameParts& p) {
    PlayerController& player = p.runner.player;

    p.flow.levelManager.playerController = &player;
    p.flow.saveLoad.saveNotice = &p.screens.saveNotice;
    p.flow.saveLoad.saveNoticeText = &p.screens.saveNoticeText;

    GunManager& guns = p.guns.gunManager;
    guns.playerController = &player;
    guns.runnerPos = &p.runner.gunHolder;
    guns.newPartCanvas = p.screens.merge.newItemPanel;
    // Computed once from where the platform stands now: a platform at (0, 0, 10) with offset (0,
    // 1, 0) gives (0, 1, 10). Moving the platform later does not move this point.
    guns.caseOpenPosition->SetPosition(p.armory.openPlatform.transform().position() + p.guns.caseOpenOffset);

    p.screens.game.player = &player.transform();
    Ui_Inventory& inventory = p.screens.inventory;
    inventory.gunStand = &p.guns.gunStand;
    inventory.caseOpenPlatform = &p.armory.openPlatform;
    inventory.mergeTable = &p.armory.table;
    p.screens.openCaseHand.board = &p.armory.board;
    p.screens.openCaseHand.platform = &p.armory.openPlatform.transform();
    p.screens.mergeHand.board = &p.armory.board;

    p.effects.player = &player.transform();
    p.effects.cameraRig = &p.runner.cameraRig;
    p.reach.player = &player;
}

}  // namespace

GameParts BuildGameScene(pf::Scene& scene, const GameContent& content) {
    const DataReader tuning(content.tuning, content.tuningFile);

    const FlowParts flow = BuildFlow(scene, tuning, LevelPrefabs(content));
    const RunnerParts runner = BuildRunner(scene, tuning);
    const GunParts guns = BuildGuns(scene, tuning, &content.kinds);
    const ArmoryParts armory = BuildArmory(scene, tuning);
    const ScreenParts screens = BuildScreens(scene, tuning, {guns.gunManager, runner.mergeAnchor});
    RunEffects& effects = BuildEffects(scene, tuning, *screens.endGame.levelRewardText);
    RunnerReach& reach = BuildPhysicsRules(scene, tuning, runner.player.gameObject());

    // Filled by position, so this list must follow the field order of GameParts.
    const GameParts parts{flow, runner, guns, armory, screens, effects, reach};
    Wire(parts);
    return parts;
}
