// The game scene as one build: the parts its builders hand over are joined where one part
// holds another's objects, each to the one object the game has of its kind.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "armory/GunManager.h"
#include "content/GameScene.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Store.h"
#include "runner/CameraController.h"
#include "runner/PlayerController.h"
#include "runner/RunEffects.h"
#include "runner/RunnerReach.h"
#include "screens/TutorialPointer.h"
#include "screens/Ui_Game.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Merge.h"
#include "support/Fakes.h"
#include "support/GamePrefabs.h"

namespace {

// Each test gets a freshly built scene, made in the constructor. The store is given a pointer to
// the log, and the scene is given pointers to both, so the log is declared first, then the store,
// then the scene. Members are destroyed in reverse, so nothing outlives what it points to.
class GameSceneTest : public ::testing::Test {
protected:
    GameSceneTest() : store_("/nonexistent-armory-game-scene-test/store.json", &log_, test_support::NoDiskFiles()) {
        log_.SetEchoToStderr(false);
        // The parts can only be made inside the Build callback, once the scene exists, which is
        // why they sit in an optional that starts empty and is filled here.
        scene_.Build([&] { parts_.emplace(BuildGameScene(scene_, test_support::GameData())); });
    }

    const GameParts& parts() const { return *parts_; }

private:
    pf::Log log_;
    pf::KeyValueStore store_;
    pf::Scene scene_{pf::Services{&store_, nullptr, &log_}};
    std::optional<GameParts> parts_;
};

// One row of the identity table. The pointers are untyped so that characters, panels and
// transforms fit in one array, and equality then means the same address. Both sides of a row
// should point to the same type, since a base and a derived pointer to one object may differ in
// address.
struct Join {
    const char* what;
    const void* held;
    const void* expected;
};

TEST_F(GameSceneTest, EveryPartHoldsTheOneObjectOfItsKind) {
    const GameParts& p = parts();
    const PlayerController& player = p.runner.player;
    const GunManager& guns = p.guns.gunManager;
    const Ui_Inventory& inventory = p.screens.inventory;
    const Join joins[] = {
        {"the level manager's character", p.flow.levelManager.playerController, &player},
        {"the gun collection's character", guns.playerController, &player},
        {"the reach's character", p.reach.player, &player},
        {"the run screen's character", p.screens.game.player, &player.transform()},
        {"the effects' character", p.effects.player, &player.transform()},
        {"the effects' camera rig", p.effects.cameraRig, &p.runner.cameraRig},
        {"the gun collection's run holder", guns.runnerPos, &p.runner.gunHolder},
        {"the gun collection's new-part panel", guns.newPartCanvas, p.screens.merge.newItemPanel},
        {"the save notice", p.flow.saveLoad.saveNotice, &p.screens.saveNotice},
        {"the save notice's text", p.flow.saveLoad.saveNoticeText, &p.screens.saveNoticeText},
        {"the table the inventory hides", inventory.mergeTable, &p.armory.table},
        {"the platform the inventory hides", inventory.caseOpenPlatform, &p.armory.openPlatform},
        {"the gun place the inventory hides", inventory.gunStand, &p.guns.gunStand},
        {"the open-case hand's board", p.screens.openCaseHand.board, &p.armory.board},
        {"the open-case hand's platform", p.screens.openCaseHand.platform, &p.armory.openPlatform.transform()},
        {"the merge hand's board", p.screens.mergeHand.board, &p.armory.board},
    };
    // The null check comes first because two null pointers would compare equal and let an unjoined
    // row pass. Both checks are non-fatal, so one run reports each broken row by its text.
    for (const Join& j : joins) {
        EXPECT_NE(j.expected, nullptr) << j.what;
        EXPECT_EQ(j.held, j.expected) << j.what;
    }
    EXPECT_TRUE(inventory.showcase->IsChildOf(p.runner.mergeAnchor)) << "the showcase hangs before the merge camera";
    EXPECT_EQ(guns.gunsList, p.guns.guns);
    EXPECT_EQ(p.flow.levelManager.runnerLevels.size(), test_support::GameData().levels.size());
}

TEST_F(GameSceneTest, AnOpenedCaseRestsOverTheOpeningPlatform) {
    const GameParts& p = parts();
    const pf::Vec3 offset = test_support::GameTuning().Object("GunManager").Vec3("caseOpenOffset");
    // Positions are floats, so the distance between the two points is compared with a small
    // tolerance instead of testing for equality.
    const pf::Vec3 expected = p.armory.openPlatform.transform().position() + offset;
    EXPECT_LT(glm::length(p.guns.gunManager.caseOpenPosition->position() - expected), 1e-4f);
    // With a zero offset the check above would also pass for a case placed at the platform's own
    // origin.
    EXPECT_GT(glm::length(offset), 0.0f) << "the shipped offset lifts the case off the platform";
}

}  // namespace
