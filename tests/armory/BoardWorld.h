#pragma once
// The armory as the game builds it (the board, its nine slots and cases, the table and the
// opening platform, all from data/tuning.json), seen through a camera that looks down on
// the board, with the game's managers, merge and inventory screens and tutorials, and one
// gun built by hand on its stand with five part models per kind (support/ArmoryRig.h).
// The pointer is driven through the scene's input, so every pick-up and drop goes through
// real rays from the camera.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "armory/GunManager.h"
#include "armory/GunPart.h"
#include "armory/MergeItem.h"
#include "armory/MergeManager.h"
#include "content/DataReader.h"
#include "content/ArmoryObjects.h"
#include "content/FlowObjects.h"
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

#include "support/ArmoryRig.h"
#include "support/FrameDriver.h"
#include "support/GamePrefabs.h"
#include "support/Records.h"
#include "support/SceneParts.h"
#include "support/StoredScene.h"

namespace boardworld {

using test_support::kFrame;
constexpr int kLevels = 5;

// A record whose tutorials are all done, so that no tutorial step gets in the way.
inline PlayerProgress QuietRecord() { return test_support::PastTheTutorials(); }

class World : public test_support::StoredScene {
public:
    explicit World(const PlayerProgress& record = QuietRecord()) : StoredScene(record) {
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

private:
    pf::GameObject& Object(const std::string& name, pf::Transform* parent = nullptr, bool active = true) {
        return test_support::Object(scene, name, parent, active);
    }

    void BuildAll() {
        const DataReader& tuning = test_support::GameTuning();
        game = &BuildFlow(scene, tuning, {}).gameManager;
        const test_support::GunRig rig = test_support::BuildGunRig(scene, {{0.25f, 2.0f, 1.0f, 1.5f}});
        gun = rig.guns.front().gun;
        guns = rig.manager;

        const ArmoryParts armory = BuildArmory(scene, tuning);
        board = &armory.board;
        platform = &armory.openPlatform;
        const pf::Vec3 centre = tuning.Object("MergeManager").Vec3("boardCentre");
        tableTopY = centre.y;

        // Looking down on the middle of the board at 50 degrees, as the merge camera does.
        pf::GameObject& eye = Object("MainCamera");
        eye.transform().SetPosition(centre + pf::Vec3(0.0f, 11.5f, -9.65f));
        eye.transform().SetEulerAngles(pf::Vec3(50.0f, 0.0f, 0.0f));
        camera = &eye.AddComponent<pf::Camera>();
        scene.SetMainCamera(camera);

        const ScreenParts screens =
            test_support::BuildArmoryScreens(scene, rig, *board, armory.table, *platform, eye.transform());
        merge = &screens.merge;
        tutorial = &screens.tutorial;
    }
};

}  // namespace boardworld
