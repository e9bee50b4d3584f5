#pragma once
// The running program: the scene with its services, an optional window, and the loops
// that drive it (interactive, script, built-in player).

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "content/GameContent.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Sdk.h"
#include "platform/Store.h"
#include "platform/Window.h"

class GameApp : public GameHost {
public:
    // Opens the store and the SDK log in options.dataDir and starts the bootstrap scene.
    // `storeOps` are the store's file steps (tests pass their own to watch every save).
    GameApp(const Options& options, const GameContent& content, pf::Log& log, std::unique_ptr<pf::Window> window,
            pf::StoreFileOps storeOps = pf::StoreFileOps::Posix());
    ~GameApp() override;

    void RunFrame(const pf::InputState& input) override;
    pf::Scene& scene() override { return *scene_; }
    nlohmann::json Dump() override;
    bool Screenshot(const std::string& path, std::string& error) override;
    int screenWidth() const override;
    int screenHeight() const override;

    // Plays in the window at the display's pace until the player quits.
    void RunInteractive();
    // Saves the progress record (the player quits, or a run ends).
    void SaveNow();
    bool hasWindow() const { return window_ != nullptr; }

private:
    pf::Log& log_;
    std::unique_ptr<pf::KeyValueStore> store_;
    std::unique_ptr<pf::JsonLinesSdk> sdk_;
    std::unique_ptr<pf::Scene> scene_;
    std::unique_ptr<pf::Window> window_;
    bool quit_ = false;
};
