#pragma once
// The armory as the game builds it (the board, its nine slots and cases, the table and the
// opening platform, all from data/tuning.json), seen through a camera that looks down on
// the board, with the parts around it built by hand and kept small: the phase machine and
// the record, the merge and inventory screens, the tutorials, and one gun on its stand with
// five part models per kind. The pointer is driven through the scene's input, so every
// pick-up and drop goes through real rays from the camera.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "armory/GunManager.h"
#include "armory/GunPart.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "content/DataReader.h"
#include "content/ArmoryObjects.h"
#include "flow/GameManager.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "gun/Gun.h"
#include "gun/GunCanvas.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Store.h"
#include "platform/Ui.h"
#include "runner/PlayerController.h"
#include "screens/TutorialManager.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Merge.h"

#include "support/Fakes.h"
#include "support/FrameDriver.h"
#include "support/SceneParts.h"
#include "support/Records.h"

namespace boardworld {

using test_support::kFrame;
constexpr int kLevels = 5;

// A record whose tutorials are all done, so that no tutorial step gets in the way.
inline PlayerProgress QuietRecord() { return test_support::PastTheTutorials(); }

class World {
public:
    explicit World(const PlayerProgress& record = QuietRecord())
        : tuningJson_(DataReader::LoadFile(std::string(ARMORY_SOURCE_DIR) + "/data/tuning.json")),
          tuning_(tuningJson_, "tuning.json"),
          store_("/tmp/armory-board-tests/store.json", &log_, test_support::NoDiskFiles()),
          scene(pf::Services{&store_, nullptr, &log_}) {
        log_.SetEchoToStderr(false);
        store_.Set("PlayerSave", ProgressToJson(record));
        scene.Build([&] { BuildAll(); });
        Frames(2);  // everything started
    }

    // ---- time
    void Frames(int n) { driver.Frames(n); }

    // ---- the pointer, in screen pixels
    void Press(pf::Vec2 at) { driver.Press(at); }
    void Move(pf::Vec2 at) { driver.Move(at); }
    void Release(pf::Vec2 at) {
        driver.input().pointerPosition = at;
        driver.Release();
    }
    // Press on `from`, slide to `to` in a few frames, let go there.
    void Drag(pf::Vec2 from, pf::Vec2 to, int steps = 4) {
        Press(from);
        for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        Release(to);
    }

    // Where a world point shows on screen.
    pf::Vec2 Screen(const pf::Vec3& world) const {
        const pf::Vec3 p = camera->WorldToScreenPoint(world, driver.input().screenWidth, driver.input().screenHeight);
        return pf::Vec2(p.x, p.y);
    }
    // The middle of a case's body, where a finger would press it.
    pf::Vec2 At(const MergeItem& item) const {
        return Screen(item.transform().position() + pf::Vec3(0.0f, 0.3f, 0.0f));
    }
    pf::Vec2 AtSlot(int slot) const { return Screen(board->gridsList[slot]->position()); }
    pf::Vec2 AtPlatform() const { return Screen(platform->transform().position()); }
    // Where the ray through a screen point meets the plane of the table top.
    pf::Vec3 OnTableTop(pf::Vec2 pixel) const {
        const pf::Ray ray = camera->ScreenPointToRay(pixel, driver.input().screenWidth, driver.input().screenHeight);
        const float t = (tableTopY - ray.origin.y) / ray.direction.y;
        return ray.origin + ray.direction * t;
    }

    // ---- the board
    MergeItem& Case(int i) const { return *board->mergeItemList[i]; }
    // Index in gridsList of the case's parent, -1 for none.
    int SlotOf(const MergeItem& item) const {
        const pf::Transform* parent = item.transform().parent();
        for (std::size_t s = 0; s < board->gridsList.size(); ++s)
            if (board->gridsList[s] == parent) return static_cast<int>(s);
        return -1;
    }
    int ActiveCases() const {
        int n = 0;
        for (MergeItem* item : board->mergeItemList) n += item->gameObject().activeSelf() ? 1 : 0;
        return n;
    }
    // Buys `n` cases with gold given for them.
    void BuyCases(int n) {
        for (int i = 0; i < n; ++i) {
            record().gold = board->mergeItemCost;
            board->BuyMergeItem();
        }
    }

    // ---- the record
    PlayerProgress& record() { return SaveLoad::I->playerProgress; }
    // The record as last written to the store.
    PlayerProgress Stored() const {
        PlayerProgress p;
        ProgressFromJson(store_.Get("PlayerSave"), p);
        return p;
    }
    int flushCount() const { return store_.flushCount(); }

    static int ActiveIndex(const std::vector<pf::GameObject*>& objects) {
        int found = -1;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]->activeSelf()) continue;
            if (found != -1) return -2;
            found = static_cast<int>(i);
        }
        return found;
    }

private:
    nlohmann::json tuningJson_;
    DataReader tuning_;
    pf::Log log_;
    pf::KeyValueStore store_;

public:
    pf::Scene scene;
    test_support::FrameDriver driver{&scene};
    GameManager* game = nullptr;
    Ui_Merge* merge = nullptr;
    TutorialManager* tutorial = nullptr;
    MergeManager* board = nullptr;
    pf::GameObject* platform = nullptr;
    pf::Camera* camera = nullptr;
    float tableTopY = 0.0f;
    Gun* gun = nullptr;
    GunManager* guns = nullptr;

    const pf::Log& log() const { return log_; }

private:
    pf::GameObject& Object(const std::string& name, pf::Transform* parent = nullptr, bool active = true) {
        return test_support::Object(scene, name, parent, active);
    }
    std::vector<pf::GameObject*> Row(const std::string& name, pf::Transform* parent, int n) {
        return test_support::Row(scene, name, parent, n);
    }
    pf::UiText* Text(const std::string& name, pf::Transform* parent) { return test_support::Text(scene, name, parent); }

    void BuildAll() {
        pf::GameObject& flow = Object("GameManager");
        game = &flow.AddComponent<GameManager>();
        flow.AddComponent<SaveLoad>();
        BuildScreens();
        BuildTutorial();
        BuildGun();

        const ArmoryParts armory = BuildArmory(scene, tuning_);
        board = &armory.board;
        platform = &armory.openPlatform;
        const pf::Vec3 centre = tuning_.Object("MergeManager").Vec3("boardCentre");
        tableTopY = centre.y;

        // Looking down on the middle of the board at 50 degrees, as the merge camera does.
        pf::GameObject& eye = Object("MainCamera");
        eye.transform().SetPosition(centre + pf::Vec3(0.0f, 11.5f, -9.65f));
        eye.transform().SetEulerAngles(pf::Vec3(50.0f, 0.0f, 0.0f));
        camera = &eye.AddComponent<pf::Camera>();
        scene.SetMainCamera(camera);
    }

    void BuildScreens() {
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
        merge->sightLevelUIObjects = Row("MergeSight", m, kLevels);
        merge->magazineLevelUIObjects = Row("MergeMagazine", m, kLevels);
        merge->supressorLevelUIObjects = Row("MergeSuppressor", m, kLevels);
        merge->gripLevelUIObjects = Row("MergeGrip", m, kLevels);
        merge->gunLevelText = Text("MergeGunLevelText", m);
        merge->inventoryButton = &Object("InventoryButton", m);
        merge->runFireRateText = Text("RunFireRateText", m);
        merge->runFireRangeText = Text("RunFireRangeText", m);
        merge->bulletSpeed = 32.0f;

        pf::GameObject& inventoryObject = Object("Ui_Inventory", c);
        auto& inventory = inventoryObject.AddComponent<Ui_Inventory>();
        pf::Transform* v = &inventoryObject.transform();
        inventory.sightLevelUIObjects = Row("InventorySight", v, kLevels);
        inventory.magazineLevelUIObjects = Row("InventoryMagazine", v, kLevels);
        inventory.supressorLevelUIObjects = Row("InventorySuppressor", v, kLevels);
        inventory.gripLevelUIObjects = Row("InventoryGrip", v, kLevels);
        inventory.gunLevelText = Text("InventoryGunLevelText", v);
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

    void BuildGun() {
        pf::GameObject& stand = Object("Stand0", nullptr, false);
        pf::GameObject& gunObject = Object("Gun0", &stand.transform());
        gun = &gunObject.AddComponent<Gun>();
        pf::Transform* g = &gunObject.transform();
        pf::GameObject& canvasObject = Object("GunCanvas", g);
        GunCanvas& canvas = canvasObject.AddComponent<GunCanvas>();
        canvas.levelCanvas = &canvasObject;
        gun->gunCanvas = &canvas;

        std::vector<pf::GameObject*>* lists[4] = {&gun->gunSightParts, &gun->gunMagazineParts, &gun->gunSupressorParts,
                                                  &gun->gunGripParts};
        pf::GameObject** labelParents[4] = {&canvas.sightTextParent, &canvas.magazineTextParent,
                                            &canvas.supressorTextParent, &canvas.gripTextParent};
        std::vector<pf::GameObject*>* labels[4] = {&canvas.gunSightText, &canvas.gunMagazineText,
                                                   &canvas.gunSupressorText, &canvas.gunGripText};
        for (int k = 0; k < 4; ++k) {
            const std::string kind = "Kind" + std::to_string(k);
            for (int level = 0; level < kLevels; ++level) {
                pf::GameObject& model = Object(kind + "Part" + std::to_string(level), g, false);
                model.AddComponent<GunPart>();
                lists[k]->push_back(&model);
            }
            *labelParents[k] = &Object(kind + "Labels", &canvasObject.transform());
            *labels[k] = Row(kind + "Label", &(*labelParents[k])->transform(), kLevels);
        }

        pf::GameObject& playerObject = Object("Player", nullptr, false);
        pf::GameObject& managerObject = Object("GunManager");
        guns = &managerObject.AddComponent<GunManager>();
        guns->playerController = &playerObject.AddComponent<PlayerController>();
        guns->gunsList = {gun};
        guns->runnerPos = &Object("GunHolder").transform();
        guns->caseOpenPosition = &Object("CaseOpenPosition").transform();
        guns->gunPartOpenPosition = &Object("GunPartOpenPosition").transform();
        guns->newPartCanvas = &Object("NewPartCanvas", nullptr, false);
    }
};

}  // namespace boardworld
