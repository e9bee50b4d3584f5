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
#include "platform/Audio.h"
#include "platform/AudioDevice.h"
#include "platform/Haptics.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Sdk.h"
#include "platform/Store.h"
#include "platform/WavWriter.h"
#include "platform/Window.h"

class GameApp : public GameHost {
public:
    // Opens the store and the SDK log in options.dataDir and starts the bootstrap scene.
    // `storeOps` are the store's file steps and `writer` how they are run (tests pass their
    // own to watch or fail every save). With ARMORY_SAVE_TRACE=FILE in the environment every
    // save is also appended to FILE as it is handed to the writer (see bench/kill-saves).
    // Sound goes to options.audioOut when given, else to the sound device when there is a
    // window. Throws std::runtime_error when the audio file cannot be written.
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
    // One frame of that play: `input` as the window gave it, `dt` seconds of game time (the
    // pause rule, the scene's frame, the sound), then drawn unless `render` is false. The
    // browser's frame loops run this (app/WebMain.cpp).
    void PlayFrame(const pf::InputState& input, float dt, bool render = true);
    // Saves the record if it changed since its last save (or that save failed) and waits
    // until it is written: the player quits, the run ends, the game goes to the back.
    void SaveNow();
    // Empty when the last save and the last publisher event were written; otherwise why not,
    // in one line (the program then exits non-zero).
    std::string SaveProblem() const;
    bool hasWindow() const { return window_ != nullptr; }
    pf::KeyValueStore& store() { return *store_; }

    // Paused: the window or page lost the focus. No frame advances the game, the sound is
    // silent and the pause card shows; the record was saved when it began. A tap (with the
    // focus back) resumes, and that tap goes no further.
    bool paused() const { return paused_; }
    pf::Audio& audio() { return *audio_; }

    // One frame of `dt` with this input, without drawing: the pause rule, the scene's frame,
    // then the frame's sound. RunFrame and RunInteractive go through it; so must any other
    // loop (the browser's), with `appVisible` false while the page is hidden.
    void Advance(pf::InputState in, float dt);
    // Pauses now (the page was hidden: a browser runs no frame to see it by). Harmless when
    // already paused.
    void Pause();

private:
    void Resume();
    void WriteAudio(float dt);

    pf::Log& log_;
    std::unique_ptr<pf::Audio> audio_;  // before the scene and the device, which use it
    pf::Haptics haptics_;
    std::unique_ptr<pf::HapticDevice> hapticDevice_;
    std::unique_ptr<pf::KeyValueStore> store_;
    std::unique_ptr<pf::JsonLinesSdk> sdk_;
    std::unique_ptr<pf::Scene> scene_;
    std::unique_ptr<pf::Window> window_;
    std::unique_ptr<pf::AudioDevice> audioDevice_;
    pf::WavWriter audioOut_;
    double audioOwed_ = 0.0;  // samples of game time not yet written
    std::vector<float> mixed_;
    bool paused_ = false;
    bool quit_ = false;
};
