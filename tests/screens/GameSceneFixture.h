#pragma once
// The real game scene, driven the way a player drives it: pointer presses and releases
// through Scene::Frame, on a store that lives in memory only.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/GameContent.h"
#include "flow/GameManager.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Sdk.h"
#include "platform/Store.h"
#include "platform/Ui.h"
#include "support/Fakes.h"
#include "support/FrameDriver.h"
#include "support/Records.h"

namespace screens_test {

using test_support::QuietSdk;

// The game's own tuning with one plain runner level of the tests' own, so that the screens
// are tested whatever levels the game ships.
inline const GameContent& Content() {
    static const GameContent content = LoadGameContent(ARMORY_TEST_FIXTURES "/screens");
    return content;
}

class GameSceneTest : public ::testing::Test {
protected:
    static constexpr float kFrame = test_support::kFrame;

    GameSceneTest() : store_("/nonexistent-armory-screens-test/store.json", &log_, test_support::NoDiskFiles()) {
        log_.SetEchoToStderr(false);
    }

    // Stores a record as the saved progress of the next launch.
    void StoreProgress(const PlayerProgress& progress) { store_.Set("PlayerSave", ProgressToJson(progress)); }
    // The record as last saved.
    PlayerProgress StoredProgress() const {
        PlayerProgress p;
        EXPECT_TRUE(ProgressFromJson(store_.Get("PlayerSave"), p));
        return p;
    }

    // Starts the game scene afresh on the store (a new launch) and runs its first two
    // frames: the current gun, whose stand the gun collection activates in the first,
    // starts in the second.
    void Launch() {
        scene_.reset();
        scene_ = std::make_unique<pf::Scene>(pf::Services{&store_, &sdk_, &log_});
        RegisterGameScenes(*scene_, Content());
        scene_->LoadScene(1);
        Frames(2);
    }

    pf::Scene& scene() { return *scene_; }
    PlayerProgress& record() { return SaveLoad::I->playerProgress; }
    GamePhase phase() const { return GameManager::I->currentGamePhase; }

    void Frames(int n) { Driver().Frames(n); }
    void Wait(float seconds) { Driver().Wait(seconds); }

    pf::GameObject& Object(const std::string& name) {
        pf::GameObject* object = scene_->Find(name);
        if (!object) ADD_FAILURE() << "no object " << name;
        return *object;
    }
    bool Active(const std::string& name) { return Object(name).activeInHierarchy(); }
    bool ActiveSelf(const std::string& name) { return Object(name).activeSelf(); }
    const std::string& Text(const std::string& name) { return Object(name).GetComponent<pf::UiText>()->text; }
    bool Visible(const std::string& name) { return Object(name).GetComponent<pf::UiRect>()->Visible(); }

    pf::ScreenRect RectOf(const std::string& name) {
        return Object(name).GetComponent<pf::UiRect>()->Rect(input_.screenWidth, input_.screenHeight);
    }
    pf::Vec2 CentreOf(const std::string& name) { return RectOf(name).center(); }
    pf::Vec2 ScreenPointOf(const pf::Vec3& world) {
        pf::Vec3 p = scene_->mainCamera()->WorldToScreenPoint(world, input_.screenWidth, input_.screenHeight);
        return {p.x, p.y};
    }

    // The pointer: one frame down, one frame up, as a finger would.
    void Press(pf::Vec2 at) { Driver().Press(at); }
    void Move(pf::Vec2 at) { Driver().Move(at); }
    void Release() { Driver().Release(); }
    void Tap(pf::Vec2 at) { Driver().Tap(at); }
    // Taps the centre of a UI element through the normal hit testing (a blocking cover over
    // it takes the tap). The element must be on screen.
    void Click(const std::string& name) {
        ASSERT_TRUE(Visible(name)) << name << " is not on screen";
        Tap(CentreOf(name));
    }
    void Drag(pf::Vec2 from, pf::Vec2 to, int steps = 10) { Driver().Drag(from, to, steps); }
    // Drags a case from where it stands to where the named world object is seen.
    void DragWorld(const std::string& from, const std::string& to) {
        Drag(ScreenPointOf(Object(from).transform().position()), ScreenPointOf(Object(to).transform().position()));
    }

    // The title tap that enters Merge.
    void TapTitle() { Tap(pf::Vec2(input_.screenWidth * 0.5f, input_.screenHeight * 0.4f)); }
    // A launch up to the armory on a record whose only lesson left is the merge, with gold
    // for many cases.
    void LaunchBeforeTheMergeLesson() {
        PlayerProgress p = FirstRunProgress();
        p.buyTutorialDone = p.openCaseTutorialDone = p.equipTutorialDone = p.battleTutorialDone = true;
        p.gold = 1000;
        StoreProgress(p);
        Launch();
        TapTitle();
    }

    pf::Log log_;
    pf::KeyValueStore store_;
    QuietSdk sdk_;
    // The finger on whichever scene is running now (a test may launch its own).
    test_support::FrameDriver& Driver() {
        driver_.Use(*scene_);
        return driver_;
    }
    test_support::FrameDriver driver_;
    pf::InputState& input_ = driver_.input();
    std::unique_ptr<pf::Scene> scene_;
};

}  // namespace screens_test
