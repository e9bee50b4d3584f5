#include "app/GameApp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "app/StateDump.h"
#include "flow/SaveLoad.h"

namespace fs = std::filesystem;

namespace {
constexpr float kFrameSeconds = 1.0f / 60.0f;
}  // namespace

GameApp::GameApp(const Options& options, const GameContent& content, pf::Log& log, std::unique_ptr<pf::Window> window,
                 pf::StoreFileOps storeOps)
    : log_(log), audio_(std::make_unique<pf::Audio>(content.sound.mixer)), window_(std::move(window)) {
    // Sound is made only where someone can hear it: the audio file, or the window's device.
    // A script runs faster than real time and is heard by no one: it gets no device.
    const bool wantsDevice = window_ != nullptr && options.audioOut.empty() && options.script.empty();
    if (!options.audioOut.empty() || wantsDevice) audio_->Load(content.sound.sounds);
    if (!options.audioOut.empty()) {
        std::string error;
        if (!audioOut_.Open(options.audioOut, audio_->sampleRate(), &error)) throw std::runtime_error(error);
    }
#ifdef ARMORY_HAS_AUDIO_DEVICE
    if (wantsDevice) {
        std::string error;
        audioDevice_ = pf::OpenAudioDevice(*audio_, &error);
        if (!audioDevice_) log_.Line("sound: no sound device (" + error + "); playing without sound");
    }
    hapticDevice_ = pf::OpenHapticDevice();
#endif
    haptics_.SetPatterns(content.sound.haptics);
    haptics_.SetDevice(hapticDevice_.get());

    fs::path dir(options.dataDir);
    store_ = std::make_unique<pf::KeyValueStore>((dir / "store.json").string(), &log_, std::move(storeOps));
    sdk_ = std::make_unique<pf::JsonLinesSdk>((dir / "sdk-events.jsonl").string());
    scene_ = std::make_unique<pf::Scene>(
        pf::Services{store_.get(), sdk_.get(), &log_, audio_.get(), &haptics_}, options.seed);
    RegisterGameScenes(*scene_, content);
    scene_->LoadScene(0);
}

GameApp::~GameApp() {
    audioDevice_.reset();
    if (audioOut_.isOpen() && !audioOut_.Close()) log_.Line("sound: the audio file could not be completed");
}

int GameApp::screenWidth() const { return window_ ? window_->width() : 540; }
int GameApp::screenHeight() const { return window_ ? window_->height() : 960; }

void GameApp::RunFrame(const pf::InputState& input) {
    if (window_) {
        // Keep the window responsive; its own input is ignored while a driver plays.
        pf::InputState ignored = input;
        if (!window_->PollEvents(ignored)) quit_ = true;
    }
    Advance(input, kFrameSeconds);
    if (window_) window_->Render(*scene_);
}

void GameApp::Advance(pf::InputState in, float dt) {
    in.screenWidth = screenWidth();
    in.screenHeight = screenHeight();
    if (!in.appVisible && !paused_) Pause();
    if (paused_) {
        // The tap that resumes belongs to the pause card, not to the game.
        if (in.appVisible && in.pointerDown) Resume();
        WriteAudio(dt);
        return;
    }
    scene_->SetInput(in);
    scene_->Frame(dt);
    WriteAudio(dt);
}

void GameApp::Pause() {
    paused_ = true;
    audio_->SetPaused(true);
    if (pf::GameObject* card = scene_->Find("PauseCard")) card->SetActive(true);
    // The player may not come back: the record goes to disk now.
    SaveNow();
    log_.Line("pause: the game lost the focus; the record is saved");
}

void GameApp::Resume() {
    paused_ = false;
    audio_->SetPaused(false);
    if (pf::GameObject* card = scene_->Find("PauseCard")) card->SetActive(false);
}

void GameApp::WriteAudio(float dt) {
    if (!audioOut_.isOpen()) return;
    audioOwed_ += static_cast<double>(dt) * audio_->sampleRate();
    const auto count = static_cast<std::size_t>(std::floor(audioOwed_));
    audioOwed_ -= static_cast<double>(count);
    mixed_.resize(count);
    audio_->Mix(mixed_.data(), static_cast<int>(count));
    audioOut_.Write(mixed_.data(), count);
}

nlohmann::json GameApp::Dump() {
    nlohmann::json d = DumpState(*scene_);
    d["paused"] = paused_;
    d["audio"]["seconds"] = static_cast<double>(audioOut_.samplesWritten()) / audio_->sampleRate();
    return d;
}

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
        Advance(input, dt);
        window_->Render(*scene_);
        input.pointerDown = false;
        input.pointerUp = false;
    }
}

void GameApp::SaveNow() {
    if (SaveLoad::I) SaveLoad::I->SaveToJson();
}
