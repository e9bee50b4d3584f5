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
#include "support/Fakes.h"
#include "support/FrameDriver.h"

namespace flowtest {

constexpr float kDt = test_support::kFrame;
using test_support::NotingFileOps;
using test_support::RecordingSdk;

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

    // Frames with whatever input the test has given the scene.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) scene.Frame(kDt);
    }
    // Frames until `seconds` more of game time have passed.
    void Wait(float seconds) {
        const float until = scene.time() + seconds;
        while (scene.time() < until) scene.Frame(kDt);
    }
    void Tap() { driver.Tap(pf::Vec2(0.0f)); }

    PlayerProgress& record() { return saveLoad->playerProgress; }
    std::string stored() const { return s.store.Get("PlayerSave"); }

    Services& s;
    pf::Scene scene;
    test_support::FrameDriver driver{&scene};
    GameManager* gameManager = nullptr;
    SaveLoad* saveLoad = nullptr;
    UiManager* ui = nullptr;
    std::vector<ProbeScreen*> probes;
};

}  // namespace flowtest
