#pragma once
// A small game scene for the flow and screen tests: a GameManager, a SaveLoad, a UiManager
// with a gold label, a change label, a background and five probe screens, over a store that
// never touches the disk and a publisher SDK that records its calls. Saves and SDK calls go
// into one event list, so a test can check their order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "flow/GameManager.h"
#include "flow/GlobalGameManager.h"
#include "flow/SaveLoad.h"
#include "platform/Scene.h"
#include "platform/Sdk.h"
#include "platform/Store.h"
#include "platform/Ui.h"
#include "screens/UiBase.h"
#include "screens/UiManager.h"

namespace flowtest {

constexpr float kDt = 1.0f / 60.0f;

class RecordingSdk : public pf::PublisherSdk {
public:
    explicit RecordingSdk(std::vector<std::string>& events) : events_(events) {}
    void SetReadyListener(std::function<void()> listener) override {
        events_.push_back("listener");
        ready = std::move(listener);
    }
    void Initialize() override { events_.push_back("initialize"); }
    void LevelStarted(std::int64_t level) override { events_.push_back("started " + std::to_string(level)); }
    void LevelCompleted(std::int64_t level) override { events_.push_back("completed " + std::to_string(level)); }
    void LevelFailed(std::int64_t level) override { events_.push_back("failed " + std::to_string(level)); }

    std::function<void()> ready;

private:
    std::vector<std::string>& events_;
};

// Store file steps that write nothing and note each flush as "save".
inline pf::StoreFileOps NotingFileOps(std::vector<std::string>& events) {
    return pf::StoreFileOps{
        [&events](const std::string&, const std::string&) {
            events.push_back("save");
            return true;
        },
        [](const std::string&) { return true; },
        [](const std::string&, const std::string&) { return true; },
        [](const std::string&) { return true; },
    };
}

// A store path where no file exists, so each store starts empty.
inline std::string FreshStorePath() {
    static int counter = 0;
    return testing::TempDir() + "armory-flow-" + std::to_string(getpid()) + "-" + std::to_string(++counter) +
           "/store.json";
}

// Records what the screen manager asks of it.
class ProbeScreen : public UiBase {
public:
    int shows = 0;
    int hides = 0;
    void ShowUi() override { ++shows; }
    void HideUi() override { ++hides; }
};

// The services a scene borrows; outlives any scene made on it.
struct Services {
    std::vector<std::string> events;
    pf::Log log;
    RecordingSdk sdk{events};
    pf::KeyValueStore store{FreshStorePath(), &log, NotingFileOps(events)};

    Services() { log.SetEchoToStderr(false); }
    pf::Services services() { return pf::Services{&store, &sdk, &log}; }
    int LogCount(const std::string& needle) const {
        int n = 0;
        for (const auto& line : log.recent())
            if (line.find(needle) != std::string::npos) ++n;
        return n;
    }
};

class FlowScene {
public:
    explicit FlowScene(Services& services) : s(services), scene(services.services()) {}

    // Builds the standard objects (and whatever `extra` adds, in the same build), then runs
    // one frame so that every Start has run.
    void Build(const std::function<void(pf::Scene&)>& extra = {}) {
        scene.Build([&] {
            pf::GameObject& gmObject = scene.CreateObject("GameManager");
            gameManager = &gmObject.AddComponent<GameManager>();
            gmObject.AddComponent<GlobalGameManager>();
            saveLoad = &scene.CreateObject("SaveLoad").AddComponent<SaveLoad>();
            pf::GameObject& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<pf::UiCanvas>();
            ui = &canvas.AddComponent<UiManager>();
            ui->bg = &scene.CreateObject("Bg", &canvas.transform()).AddComponent<pf::UiImage>();
            ui->bg->color.a = 0.8f;
            ui->goldText = &scene.CreateObject("GoldText", &canvas.transform()).AddComponent<pf::UiText>();
            ui->plusGold = &scene.CreateObject("PlusGoldText", &canvas.transform()).AddComponent<pf::UiText>();
            for (int i = 0; i < 5; ++i) {
                auto& probe = scene.CreateObject("Screen" + std::to_string(i), &canvas.transform())
                                  .AddComponent<ProbeScreen>();
                probes.push_back(&probe);
                ui->Uis.push_back(&probe);
            }
            if (extra) extra(scene);
        });
        Frame();
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) scene.Frame(kDt);
    }
    // Frames until `seconds` more of game time have passed.
    void Wait(float seconds) {
        const float until = scene.time() + seconds;
        while (scene.time() < until) scene.Frame(kDt);
    }
    void Tap() {
        pf::InputState in;
        in.pointerDown = in.pointerHeld = true;
        scene.SetInput(in);
        scene.Frame(kDt);
        pf::InputState up;
        up.pointerUp = true;
        scene.SetInput(up);
        scene.Frame(kDt);
        scene.SetInput(pf::InputState{});
    }

    PlayerProgress& record() { return saveLoad->playerProgress; }
    std::string stored() const { return s.store.Get("PlayerSave"); }

    Services& s;
    pf::Scene scene;
    GameManager* gameManager = nullptr;
    SaveLoad* saveLoad = nullptr;
    UiManager* ui = nullptr;
    std::vector<ProbeScreen*> probes;
};

}  // namespace flowtest
