#pragma once
// A small runner world for the runner tests: the game's managers, the bullet pool, the
// character, camera rig and ground exactly as the game scene builds them from
// data/tuning.json, and a gun that only carries stats (its object is never active, so it
// neither loads nor fires). Level objects are placed through the level kinds under a
// stand-in for the runner level copy. Frames advance at 1/60 s with the input the test sets.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/DataReader.h"
#include "content/FlowObjects.h"
#include "content/GunObjects.h"
#include "content/LevelKinds.h"
#include "content/RunnerObjects.h"
#include "support/FrameDriver.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "runner/CameraController.h"
#include "runner/Disable.h"
#include "runner/PlayerController.h"

// Calls a component's trigger handler directly, as the physics world would.
struct ContactAccess : pf::Component {
    static void Enter(pf::Component& target, pf::Collider& other) {
        auto handler = &ContactAccess::OnTriggerEnter;
        (target.*handler)(other);
    }
};

class RunnerWorld {
public:
    static constexpr float kDt = test_support::kFrame;
    static constexpr float kDropEffectDelay = 10.0f;  // long, so a played drop stays visible

    nlohmann::json tuningJson = DataReader::LoadFile(ARMORY_SOURCE_DIR "/data/tuning.json");
    DataReader tuning{tuningJson, "tuning.json"};
    pf::Scene scene{{}, 7};
    LevelKindTable kinds;
    std::optional<RunnerParts> runner;  // as the game scene's runner builder hands it over

    std::optional<FlowParts> flow;  // the game's managers
    BulletPool* pool = nullptr;
    Gun* gun = nullptr;
    PlayerController* player = nullptr;
    CameraController* rig = nullptr;
    pf::GameObject* level = nullptr;  // stands in for the runner level copy
    pf::InputState input;             // given to every frame

    RunnerWorld() {
        scene.log().SetEchoToStderr(false);
        AddRunnerKinds(kinds);
        scene.Build([&] {
            flow.emplace(BuildFlow(scene, tuning, {}));
            LevelManager& levels = flow->levelManager;
            levels.moneyDropParticlePrefab = [](pf::Scene& s, pf::Transform* parent) -> pf::GameObject& {
                pf::GameObject& fx = s.CreateObject("MoneyDrop", parent);
                fx.AddComponent<pf::ParticleEffect>().playOnEnable = true;
                fx.AddComponent<Disable>().delay = kDropEffectDelay;
                return fx;
            };
            pool = &BuildBulletPool(scene, tuning);
            runner.emplace(BuildRunner(scene, tuning));
            pf::GameObject& gunObject = scene.CreateObject("StatsOnlyGun");
            gunObject.SetActive(false);
            gun = &gunObject.AddComponent<Gun>();
            gun->fireRate = 0.5f;
            gun->fireRange = 1.0f;
            gun->firePower = 5.0f;
            player = &runner->player;
            player->gun = gun;
            levels.playerController = player;
            rig = &runner->cameraRig;
            level = &scene.CreateObject("Level");
            levels.currentLevel = level;
        });
        Frame();  // first frame: every component starts and subscribes
    }

    void Frame() {
        scene.SetInput(input);
        scene.Frame(kDt);
        input.pointerDown = false;
        input.pointerUp = false;
        input.keysDown.clear();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Whole frames until at least `seconds` of game time have passed.
    void Wait(float seconds) {
        const float until = scene.time() + seconds - 1e-4f;
        while (scene.time() < until) Frame();
    }

    // Pointer at x pixels (y in the middle of the screen).
    void Press(float x) {
        input.pointerDown = true;
        input.pointerHeld = true;
        input.pointerPosition = pf::Vec2(x, 480.0f);
    }
    void MoveTo(float x) { input.pointerPosition.x = x; }
    void Release() {
        input.pointerHeld = false;
        input.pointerUp = true;
    }

    void Phase(GamePhase phase) { flow->gameManager.ChangeGameState(phase); }

    // A run in progress with the character standing still at x, or at the origin.
    void StartStandingRun(float x = 0.0f) {
        Phase(GamePhase::Game);
        player->speed = 0.0f;
        PutPlayer(pf::Vec3(x, 0.0f, 0.0f));
    }
    void PutPlayer(const pf::Vec3& p) {
        player->transform().SetPosition(p);
        player->rb->SetVelocity(pf::Vec3(0.0f));
    }

    // Builds one level object of a kind (checked first, as level files are) under `level`.
    pf::GameObject& Place(nlohmann::json object) {
        objects_.push_back(std::move(object));
        const nlohmann::json& json = objects_.back();
        const std::string kind = json.at("kind").get<std::string>();
        DataReader reader(json, "test level: " + kind);
        pf::GameObject* made = nullptr;
        scene.Build([&] {
            kinds.at(kind).check(reader, {});
            std::map<std::string, pf::GameObject*> named;
            std::vector<std::function<void()>> afterBuild;
            LevelBuildContext ctx{scene, &level->transform(), tuning, named, afterBuild, &kinds};
            made = &BuildLevelObject(kind, reader, ctx);
            for (auto& fn : afterBuild) fn();
        });
        return *made;
    }

    // A plain object with a 1-unit trigger box and the given tag.
    pf::Collider& Tagged(const std::string& tag, const pf::Vec3& position = pf::Vec3(0.0f)) {
        pf::Collider* collider = nullptr;
        scene.Build([&] {
            pf::GameObject& go = scene.CreateObject(tag + "Probe");
            go.SetTag(tag);
            go.transform().SetPosition(position);
            collider = &go.AddComponent<pf::Collider>();
            collider->isTrigger = true;
        });
        return *collider;
    }

    int activeDropEffects() const {
        int n = 0;
        for (pf::GameObject* fx : flow->levelManager.moneyDropParticleList) n += fx->activeSelf() ? 1 : 0;
        return n;
    }

private:
    std::deque<nlohmann::json> objects_;  // level objects stay readable while built
};
