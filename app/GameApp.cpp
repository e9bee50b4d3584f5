#include "app/GameApp.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/StateDump.h"
#include "flow/SaveLoad.h"

namespace fs = std::filesystem;

GameApp::GameApp(const Options& options, const GameContent& content, pf::Log& log, std::unique_ptr<pf::Window> window,
                 pf::StoreFileOps storeOps)
    : log_(log), window_(std::move(window)) {
    fs::path dir(options.dataDir);
    store_ = std::make_unique<pf::KeyValueStore>((dir / "store.json").string(), &log_, std::move(storeOps));
    sdk_ = std::make_unique<pf::JsonLinesSdk>((dir / "sdk-events.jsonl").string());
    scene_ = std::make_unique<pf::Scene>(pf::Services{store_.get(), sdk_.get(), &log_}, options.seed);
    RegisterGameScenes(*scene_, content);
    scene_->LoadScene(0);
}

GameApp::~GameApp() = default;

int GameApp::screenWidth() const { return window_ ? window_->width() : 540; }
int GameApp::screenHeight() const { return window_ ? window_->height() : 960; }

void GameApp::RunFrame(const pf::InputState& input) {
    if (window_) {
        // Keep the window responsive; its own input is ignored while a driver plays.
        pf::InputState ignored = input;
        if (!window_->PollEvents(ignored)) quit_ = true;
    }
    pf::InputState in = input;
    in.screenWidth = screenWidth();
    in.screenHeight = screenHeight();
    scene_->SetInput(in);
    scene_->Frame(1.0f / 60.0f);
    if (window_) window_->Render(*scene_);
}

nlohmann::json GameApp::Dump() { return DumpState(*scene_); }

bool GameApp::Screenshot(const std::string& path, std::string& error) {
    if (!window_) {
        error = "screenshot needs the window: run without --headless, on a display (or under xvfb-run)";
        return false;
    }
    return window_->SaveScreenshot(path, &error);
}

void GameApp::RunInteractive() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    pf::InputState input;
    while (!quit_) {
        input.keysDown.clear();
        if (!window_->PollEvents(input)) break;
        auto now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        dt = std::clamp(dt, 0.0f, 0.1f);
        scene_->SetInput(input);
        scene_->Frame(dt);
        window_->Render(*scene_);
        input.pointerDown = false;
        input.pointerUp = false;
    }
}

void GameApp::SaveNow() {
    if (SaveLoad::I) SaveLoad::I->SaveToJson();
}
