#pragma once
// A small armory in a real scene: the game's managers and bullet pool as the game scene
// builds them, three guns built by hand on their stands with the runner's gun holder and
// the gun collection (support/ArmoryRig.h), one case lying open on a board of its own, and
// both screens' level marks and the tutorials' objects built by hand. The screens here only
// hold what the guns and the collection write to: no screen manager switches them, so a
// test sees the gun's and the collection's own rules in every phase (the game's inventory
// screen seats the gun on its showcase and hides its labels, which its own tests check).
// Each gun fires through its own muzzle particle, so its playCount counts its volleys.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "armory/GunManager.h"
#include "armory/GunPart.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "content/FlowObjects.h"
#include "content/GunObjects.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "gun/Bullet.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "gun/GunCanvas.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "runner/Money.h"
#include "runner/PlayerController.h"
#include "screens/TutorialManager.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Merge.h"

#include "support/ArmoryRig.h"
#include "support/FrameDriver.h"
#include "support/GamePrefabs.h"
#include "support/SceneParts.h"
#include "support/StoredScene.h"

namespace gunworld {

using test_support::kFrame;
using test_support::GunStats;
using test_support::PartKind;

// Base stats of the three guns.
inline const std::vector<GunStats> kStats{{0.25f, 2.0f, 1.0f, 1.5f}, {0.2f, 3.0f, 1.2f, 1.6f}, {0.15f, 4.0f, 1.4f, 1.7f}};
// The game's bullet, fired at this speed.
inline float BulletSpeed() { return test_support::GameBulletSpeed(); }

class World : public test_support::StoredScene {
public:
    explicit World(const PlayerProgress& record = FirstRunProgress()) : StoredScene(record) {
        scene.Build([&] { BuildAll(); });
        Frames(2);  // everything started, the current gun included
    }

    void Frames(int n) { driver.Frames(n); }
    void Wait(float seconds) { driver.Wait(seconds); }
    void Enter(GamePhase phase) { GameManager::I->ChangeGameState(phase); }

    int volleys(int gunIndex) const { return guns[gunIndex]->gunMuzzleParticle->playCount(); }

    test_support::FrameDriver driver{&scene};
    std::optional<FlowParts> flow;  // the game's managers
    // What the screens hold, and the case lying open.
    Ui_Merge* merge = nullptr;
    Ui_Inventory* inventory = nullptr;
    TutorialManager* tutorial = nullptr;
    MergeItem* openedCase = nullptr;
    // The guns, their stands, the runner's gun holder, the character and the collection.
    test_support::GunRig rig;
    std::array<pf::GameObject*, 3> stands{};
    std::array<Gun*, 3> guns{};
    // By gun, then sight, magazine, suppressor, grip.
    std::array<std::array<PartKind, 4>, 3> parts{};
    BulletPool* pool = nullptr;
    GunManager* manager = nullptr;

private:
    pf::GameObject& Object(const std::string& name, pf::Transform* parent = nullptr, bool active = true) {
        return test_support::Object(scene, name, parent, active);
    }
    std::vector<pf::GameObject*> Row(const std::string& name, pf::Transform* parent, int n) {
        return test_support::Row(scene, name, parent, n);
    }
    pf::UiText* Text(const std::string& name, pf::Transform* parent) { return test_support::Text(scene, name, parent); }

    void BuildAll() {
        const pf::Prefab levelCopy = [](pf::Scene& s, pf::Transform* parent) -> pf::GameObject& {
            return s.CreateObject("LevelCopy", parent);
        };
        flow.emplace(BuildFlow(scene, test_support::GameTuning(), {levelCopy}));
        BuildScreenStandIns();
        BuildTutorial();

        MergeManager& board = Object("MergeManager").AddComponent<MergeManager>();
        pf::GameObject& caseObject = Object("OpenedCase");
        pf::GameObject& model = Object("Model0", &caseObject.transform());
        Object("Body", &model.transform());
        Object("Lid", &model.transform());
        openedCase = &caseObject.AddComponent<MergeItem>();
        openedCase->caseList = {&model};
        openedCase->boxLevelTextList = {&Object("Label0", &caseObject.transform())};
        board.currentMergeItem = openedCase;

        rig = test_support::BuildGunRig(scene, kStats);
        manager = rig.manager;
        for (int i = 0; i < 3; ++i) {
            stands[i] = rig.guns[i].stand;
            guns[i] = rig.guns[i].gun;
            parts[i] = rig.guns[i].parts;
        }
        manager->newPartCanvas = merge->newItemPanel;
        pool = &BuildBulletPool(scene, test_support::GameTuning());
    }

    void BuildScreenStandIns() {
        constexpr int kMarks = test_support::kPartLevels;
        pf::GameObject& canvas = Object("Canvas");
        canvas.AddComponent<pf::UiCanvas>();
        pf::Transform* c = &canvas.transform();

        pf::GameObject& mergeObject = Object("Ui_Merge", c);
        merge = &mergeObject.AddComponent<Ui_Merge>();
        pf::Transform* m = &mergeObject.transform();
        merge->buyButtonCloseImage = &Object("BuyCaseCover", m);
        merge->buyGunCloseImage = &Object("BuyGunCover", m);
        merge->costText = Text("CostText", m);
        merge->buyGunCostText = Text("BuyGunCostText", m);
        merge->newItemPanel = &Object("NewItemPanel", m, false);
        merge->newPartFireRate = Text("NewPartFireRateText", &merge->newItemPanel->transform());
        merge->newPartFireRange = Text("NewPartFireRangeText", &merge->newItemPanel->transform());
        merge->closedObjects = {&Object("BattleButton", m)};
        merge->sightLevelUIObjects = Row("MergeSight", m, kMarks);
        merge->magazineLevelUIObjects = Row("MergeMagazine", m, kMarks);
        merge->supressorLevelUIObjects = Row("MergeSuppressor", m, kMarks);
        merge->gripLevelUIObjects = Row("MergeGrip", m, kMarks);
        merge->gunLevelText = Text("MergeGunLevelText", m);
        merge->inventoryButton = &Object("InventoryButton", m);
        merge->runFireRateText = Text("RunFireRateText", m);
        merge->runFireRangeText = Text("RunFireRangeText", m);
        merge->bulletSpeed = BulletSpeed();

        pf::GameObject& inventoryObject = Object("Ui_Inventory", c);
        inventory = &inventoryObject.AddComponent<Ui_Inventory>();
        pf::Transform* v = &inventoryObject.transform();
        inventory->sightLevelUIObjects = Row("InventorySight", v, kMarks);
        inventory->magazineLevelUIObjects = Row("InventoryMagazine", v, kMarks);
        inventory->supressorLevelUIObjects = Row("InventorySuppressor", v, kMarks);
        inventory->gripLevelUIObjects = Row("InventoryGrip", v, kMarks);
        inventory->gunLevelText = Text("InventoryGunLevelText", v);
        inventory->mergeTable = &Object("MergeTable");
        inventory->caseOpenPlatform = &Object("OpenPlatform");
    }

    void BuildTutorial() {
        pf::GameObject& t = Object("TutorialManager");
        tutorial = &t.AddComponent<TutorialManager>();
        tutorial->tutorialObjects = Row("Pointer", &t.transform(), 5);
        tutorial->tutorialTextObjects = Row("Hint", &t.transform(), 4);
        tutorial->tutorialPanel = &Object("TutorialPanel", &t.transform(), false);
        tutorial->battleButtonBlock = &Object("BattleButtonBlock", &t.transform(), false);
        tutorial->battleButtonGrey = &Object("BattleButtonGrey", &t.transform(), false);
    }
};

}  // namespace gunworld
