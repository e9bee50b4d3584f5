#include "app/GameApp.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/StateDump.h"
#include "flow/SaveLoad.h"

namespace fs = std::filesystem;

namespace {

// Hands every save on to `inner` after appending it to a trace file, one JSON line each:
// {"seq":N,"ns":T,"bytes":"..."} with T the monotonic clock when the game saved. The line
// is written with one write() before the save reaches the writer, so a record found on
// disk after a kill always has its line.
class TracingWriter : public pf::StoreWriter {
public:
    TracingWriter(std::unique_ptr<pf::StoreWriter> inner, int fd) : inner_(std::move(inner)), fd_(fd) {}
    ~TracingWriter() override {
        inner_.reset();
        ::close(fd_);
    }
    bool Submit(std::uint64_t sequence, std::string bytes) override {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        const std::string line =
            nlohmann::json{{"seq", sequence}, {"ns", ns}, {"bytes", bytes}}.dump(-1, ' ', false,
                                                                                 nlohmann::json::error_handler_t::replace) +
            "\n";
        const ssize_t n = ::write(fd_, line.data(), line.size());
        (void)n;  // a lost trace line shows as a record the game "never saved"
        return inner_->Submit(sequence, std::move(bytes));
    }
    bool Wait() override { return inner_->Wait(); }
    std::vector<pf::StoreWriteResult> TakeResults() override { return inner_->TakeResults(); }

private:
    std::unique_ptr<pf::StoreWriter> inner_;
    int fd_;
};

pf::StoreWriterFactory TracedWhenAsked(const pf::StoreWriterFactory& writer, pf::Log& log) {
    const char* path = std::getenv("ARMORY_SAVE_TRACE");
    if (!path || !*path) return writer;
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        log.Line(std::string("store: cannot open the save trace ") + path + "; saving without it");
        return writer;
    }
    return [writer, fd](pf::StoreWriter::WriteFn write) -> std::unique_ptr<pf::StoreWriter> {
        return std::make_unique<TracingWriter>(writer(std::move(write)), fd);
    };
}

constexpr float kFrameSeconds = 1.0f / 60.0f;

}  // namespace

GameApp::GameApp(const Options& options, const GameContent& content, pf::Log& log, std::unique_ptr<pf::Window> window,
                 pf::StoreFileOps storeOps, const pf::StoreWriterFactory& writer)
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
    store_ = std::make_unique<pf::KeyValueStore>((dir / "store.json").string(), &log_, std::move(storeOps),
                                                 TracedWhenAsked(writer, log_));
    sdk_ = std::make_unique<pf::JsonLinesSdk>((dir / "sdk-events.jsonl").string(), &log_);
    scene_ = std::make_unique<pf::Scene>(pf::Services{store_.get(), sdk_.get(), &log_, audio_.get(), &haptics_}, options.seed);
    RegisterGameScenes(*scene_, content);
    scene_->LoadScene(0);
}

// The scene goes first (nothing saves after it), then the store, which writes what is
// pending and stops its writer; then the sound.
GameApp::~GameApp() {
    scene_.reset();
    store_.reset();
    audioDevice_.reset();
    if (audioOut_.isOpen() && !audioOut_.Close()) log_.Line("sound: the audio file could not be completed");
}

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
    if (paused_) return;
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

// A dump reads the store's figures: they are settled first, so that a script sees every
// save it caused as written or failed.
nlohmann::json GameApp::Dump() {
    store_->Wait();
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
        PlayFrame(input, std::clamp(dt, 0.0f, 0.1f));
        input.pointerDown = false;
        input.pointerUp = false;
    }
}

void GameApp::PlayFrame(const pf::InputState& input, float dt, bool render) {
    Advance(input, dt);
    if (window_ && render) window_->Render(*scene_);
}

void GameApp::SaveNow() {
    if (SaveLoad::I) SaveLoad::I->FlushToDisk();
    else store_->Wait();
}

std::string GameApp::SaveProblem() const {
    const pf::StoreHealth& h = store_->health();
    if (h.failing) return "progress could not be saved: " + h.reason + " (" + h.lastError + ")";
    const pf::JsonLinesSdk::Health& s = sdk_->health();
    if (s.failing) return "publisher events could not be written (" + s.lastError + ")";
    return {};
}
