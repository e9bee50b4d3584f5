#pragma once
// The running program: the scene with its services, an optional window, and the loops
// that drive it (interactive, script, built-in player).
//
// Saves are written by the store's writer beside the frame loop (a thread of its own by
// default). The record is flushed (saved if it changed, and waited for) when the window or
// page goes to the back, before a state dump, and at exit.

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
    // `storeOps` are the store's file steps and `writer` how they are run (tests pass their
    // own to watch or fail every save). With ARMORY_SAVE_TRACE=FILE in the environment every
    // save is also appended to FILE as it is handed to the writer (see bench/kill-saves).
    GameApp(const Options& options, const GameContent& content, pf::Log& log, std::unique_ptr<pf::Window> window,
            pf::StoreFileOps storeOps = pf::StoreFileOps::Posix(),
            const pf::StoreWriterFactory& writer = pf::DefaultStoreWriter());
    ~GameApp() override;

    void RunFrame(const pf::InputState& input) override;
    pf::Scene& scene() override { return *scene_; }
    nlohmann::json Dump() override;
    bool Screenshot(const std::string& path, std::string& error) override;
    int screenWidth() const override { return window_ ? window_->width() : 540; }
    int screenHeight() const override { return window_ ? window_->height() : 960; }

    // Plays in the window at the display's pace until the player quits.
    void RunInteractive();
    // Saves the record if it changed since its last save (or that save failed) and waits
    // until it is written: the player quits, the run ends, the game goes to the back.
    void SaveNow();
    // Empty when the last save and the last publisher event were written; otherwise why not,
    // in one line (the program then exits non-zero).
    std::string SaveProblem() const;
    bool hasWindow() const { return window_ != nullptr; }
    pf::KeyValueStore& store() { return *store_; }

private:
    void NoteVisibility(const pf::InputState& input);

    pf::Log& log_;
    std::unique_ptr<pf::KeyValueStore> store_;
    std::unique_ptr<pf::JsonLinesSdk> sdk_;
    std::unique_ptr<pf::Scene> scene_;
    std::unique_ptr<pf::Window> window_;
    bool quit_ = false;
    bool visible_ = true;
};
