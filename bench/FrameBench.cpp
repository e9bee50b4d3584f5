// Frame cost of the game at its busiest: the built-in player plays the level with the most
// objects while the gun fires three bullets a volley, and every Scene::Frame(1/60) of the run
// is timed (update, physics and tweens; no drawing).
//
//   FrameBench [--content DIR] [--runs N] [--level N]
//       headless; rows: median and 99th percentile of a frame as a share of 1/60 s, and the
//       animation's part: every live figure posed once more apart from the frame, timed
//   FrameBench --window [--content DIR] [--runs N] [--level N]
//       the same run drawn in a 540x960 window; rows: frames per second and the share of a
//       frame taken by Scene::Frame against Window::Render
//
// Prints one row per figure (figure, value, target, verdict, tab-separated) on standard
// output; notes go to standard error.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/GameHost.h"
#include "armory/GunManager.h"
#include "content/GameContent.h"
#include "flow/GameManager.h"
#include "flow/SaveLoad.h"
#include "gun/BulletPool.h"
#include "gun/Gun.h"
#include "platform/Log.h"
#include "platform/Skeleton.h"
#include "platform/Store.h"
#include "platform/Window.h"

namespace fs = std::filesystem;

namespace {

using bench::WallNs;
using bench::Fixed;
using bench::Row;
using bench::Percentile;

constexpr double kFrameNs = 1e9 / 60.0;

double ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

// Plays through the program's own GameApp, but advances the scene itself so that the
// frame and the drawing can be timed apart. During the run the gun fires triple volleys
// and the level number is held on the chosen template.
class TimedHost : public GameHost {
public:
    TimedHost(GameApp& app, pf::Window* window, int levelIndex) : app_(app), window_(window), level_(levelIndex) {}

    void RunFrame(const pf::InputState& input) override {
        pf::InputState in = input;
        if (window_) {
            pf::InputState ignored = input;
            window_->PollEvents(ignored);
        }
        in.screenWidth = screenWidth();
        in.screenHeight = screenHeight();
        const bool running = GameManager::I && GameManager::I->currentGamePhase == GamePhase::Game;
        if (running) {
            if (GunManager::I && GunManager::I->currentGun) GunManager::I->currentGun->isTriple = true;
        } else if (SaveLoad::I) {
            // Every run plays the chosen template (the manager picks it by the level number).
            SaveLoad::I->playerProgress.curentLevel = level_;
        }
        pf::Scene& scene = app_.scene();
        const std::uint64_t waitsBefore = scene.store() ? scene.store()->health().diskWaits : 0;
        const std::uint64_t savesBefore = scene.store() ? scene.store()->health().saves : 0;
        scene.SetInput(in);
        const double w0 = WallNs(), c0 = ThreadCpuNs();
        scene.Frame(1.0f / 60.0f);
        const double c1 = ThreadCpuNs(), w1 = WallNs();
        if (window_) window_->Render(scene);
        const double w2 = WallNs();
        if (running && !window_) TimeAnimation(scene);
        if (running) {
            frameWall.push_back(w1 - w0);
            frameCpu.push_back(c1 - c0);
            // A frame waits for the disk when the store's thread had to (an inline write, or a
            // wait for the writer); a frame that only saves hands the bytes over.
            if (scene.store() && scene.store()->health().diskWaits != waitsBefore) waitingFrameWall.push_back(w1 - w0);
            if (scene.store() && scene.store()->health().saves != savesBefore) savingFrameWall.push_back(w1 - w0);
            else quietFrameWall.push_back(w1 - w0);
            renderWall.push_back(w2 - w1);
            if (runStart_ < 0) runStart_ = w0;
            runEnd_ = w2;
            peakObjects = std::max(peakObjects, scene.objectCount());
            if (BulletPool::I) peakBullets = std::max(peakBullets, BulletPool::I->activeCount());
            peakBodies = std::max(peakBodies, scene.physics().bodyCount());
            peakColliders = std::max(peakColliders, scene.physics().colliderCount());
        } else if (runStart_ >= 0) {
            runWallNs += runEnd_ - runStart_;
            runStart_ = -1;
        }
    }
    pf::Scene& scene() override { return app_.scene(); }
    nlohmann::json Dump() override { return app_.Dump(); }
    bool Screenshot(const std::string& path, std::string& error) override {
        if (!window_) {
            error = "no window";
            return false;
        }
        return window_->SaveScreenshot(path, &error);
    }
    int screenWidth() const override { return window_ ? window_->width() : 540; }
    int screenHeight() const override { return window_ ? window_->height() : 960; }

    std::vector<double> frameWall, frameCpu, renderWall;  // ns, frames of the runs only
    std::vector<double> animationWall;                     // ns: posing every live figure once
    std::vector<double> figuresPosed;                      // live figures in that frame
    std::vector<double> savingFrameWall;                   // ns, those of them that saved the record
    std::vector<double> waitingFrameWall;                  // ns, those of them that waited for the disk
    std::vector<double> quietFrameWall;                    // ns, the ones that did not save
    double runWallNs = 0.0;                                // wall time of the runs' frames
    int peakObjects = 0;
    int peakBullets = 0;
    int peakBodies = 0;
    int peakColliders = 0;

private:
    // The animation's share of the frame: every figure posed again from the state its
    // skeleton is in (posing is idempotent within a frame), timed apart from the frame.
    void TimeAnimation(pf::Scene& scene) {
        skeletons_.clear();
        for (pf::GameObject* root : scene.roots())
            for (pf::Skeleton* s : root->GetComponentsInChildren<pf::Skeleton>())
                if (s->isActiveAndEnabled()) skeletons_.push_back(s);
        const double t0 = WallNs();
        for (pf::Skeleton* s : skeletons_) s->Apply(0.0f);
        animationWall.push_back(WallNs() - t0);
        figuresPosed.push_back(static_cast<double>(skeletons_.size()));
    }

    std::vector<pf::Skeleton*> skeletons_;
    GameApp& app_;
    pf::Window* window_;
    int level_;
    double runStart_ = -1.0;
    double runEnd_ = 0.0;
};

// The template with the most objects (the later one on a tie: levels rise in difficulty).
int BusiestLevel(const GameContent& content) {
    int best = 0;
    std::size_t most = 0;
    for (std::size_t i = 0; i < content.levels.size(); ++i) {
        const auto& objects = content.levels[i].json.value("objects", nlohmann::json::array());
        if (objects.size() >= most) {
            most = objects.size();
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::string contentDir = DefaultContentDir();
    bool windowed = false;
    int runs = -1;
    int level = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) contentDir = argv[++i];
        else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (a == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
        else if (a == "--window") windowed = true;
        else {
            std::cerr << "usage: FrameBench [--window] [--content DIR] [--runs N] [--level N]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    if (runs <= 0) runs = windowed ? 1 : 3;

    GameContent content;
    try {
        content = LoadGameContent(contentDir);
    } catch (const DataError& e) {
        std::cerr << "FrameBench: " << e.what() << "\n";
        return 1;
    }
    if (content.levels.empty()) {
        std::cerr << "FrameBench: " << contentDir << " has no levels\n";
        return 1;
    }
    if (level < 0 || level >= static_cast<int>(content.levels.size())) level = BusiestLevel(content);

    std::string dirTemplate = (fs::temp_directory_path() / "armory-frame-XXXXXX").string();
    if (!mkdtemp(dirTemplate.data())) {
        std::perror("FrameBench: mkdtemp");
        return 1;
    }
    Options options;
    options.headless = true;
    options.dataDir = dirTemplate;

    std::unique_ptr<pf::Window> window;
    if (windowed) {
        std::string error;
        window = pf::Window::Open(540, 960, "Armory Run bench", &error);
        if (!window) {
            std::cerr << "FrameBench: cannot open a window: " << error << "\n";
            fs::remove_all(dirTemplate);
            return 1;
        }
    }

    pf::Log log;
    log.SetEchoToStderr(false);
    int code = 0;
    {
        GameApp app(options, content, log, nullptr);
        TimedHost host(app, window.get(), level);
        AutoPlayer player(host);
        std::ostringstream lines;
        std::string error;
        if (!player.Play(runs, lines, error)) {
            std::cerr << "FrameBench: autoplay: " << error << "\n";
            code = 1;
        }
        host.RunFrame({});  // closes the wall time of a run that ended on the last frame
        std::cerr << "# level " << content.levels[static_cast<std::size_t>(level)].id << ", " << runs
                  << " run(s), " << host.frameWall.size() << " frames, up to " << host.peakObjects << " live objects, "
                  << host.peakColliders << " colliders, " << host.peakBodies << " rigid bodies and " << host.peakBullets
                  << " bullets out\n";
        if (host.frameWall.empty()) {
            std::cerr << "FrameBench: no frame of a run was timed\n";
            code = 1;
        } else if (!windowed) {
            const double cpu50 = Percentile(host.frameCpu, 0.5), cpu99 = Percentile(host.frameCpu, 0.99);
            const double wall50 = Percentile(host.frameWall, 0.5), wall99 = Percentile(host.frameWall, 0.99);
            auto share = [](double ns) { return Fixed(100.0 * ns / kFrameNs, 2) + " %"; };
            std::cerr << "# frame cpu median " << Fixed(cpu50 / 1e3, 1) << " us, p99 " << Fixed(cpu99 / 1e3, 1)
                      << " us; wall median " << Fixed(wall50 / 1e3, 1) << " us, p99 " << Fixed(wall99 / 1e3, 1)
                      << " us, max " << Fixed(Percentile(host.frameWall, 1.0) / 1e3, 1) << " us\n";
            const double worst = Percentile(host.frameWall, 1.0);
            Row("frame at peak, median (wall, share of 1/60 s)", share(wall50), "-", "-");
            Row("frame at peak, p99 (wall, share of 1/60 s)", share(wall99), "< 3 %", wall99 < 0.03 * kFrameNs ? "met" : "MISSED");
            Row("frame at peak, p99 (thread cpu, share of 1/60 s)", share(cpu99), "-", "-");
            Row("frame at peak, worst (wall, share of 1/60 s)", share(worst), "-", "-");
            const std::size_t saving = host.savingFrameWall.size();
            const std::size_t waiting = host.waitingFrameWall.size();
            const pf::StoreHealth& store = app.store().health();
            std::cerr << "# store: " << store.saves << " saves, " << store.written << " writes (the rest collapsed into newer ones), "
                      << store.errors << " failed\n";
            Row("run frames that wait for a durable save", std::to_string(waiting) + " of " + std::to_string(host.frameWall.size()),
                "0", waiting == 0 ? "met" : "MISSED");
            Row("run frames that save (hand the record to the writer)",
                std::to_string(saving) + " of " + std::to_string(host.frameWall.size()) + " (" +
                    Fixed(100.0 * saving / host.frameWall.size(), 2) + " %)",
                "-", "-");
            Row("frame at peak, p99 of frames that do not save (wall, share of 1/60 s)",
                share(Percentile(host.quietFrameWall, 0.99)), "-", "-");
            const double animation50 = Percentile(host.animationWall, 0.5), animation99 = Percentile(host.animationWall, 0.99);
            double posed = 0.0;
            for (double n : host.figuresPosed) posed += n;
            const double perFigure = posed > 0.0 ? [&] {
                double sum = 0.0;
                for (double v : host.animationWall) sum += v;
                return sum / posed;
            }() : 0.0;
            std::cerr << "# animation: " << Fixed(posed / host.figuresPosed.size(), 1) << " figures posed a frame on average, up to "
                      << Fixed(Percentile(host.figuresPosed, 1.0), 0) << "; " << Fixed(perFigure / 1e3, 2) << " us a figure\n";
            Row("animation: posing every live figure, median (wall, share of 1/60 s)", share(animation50), "-", "-");
            Row("animation: posing every live figure, p99 (wall, share of 1/60 s)", share(animation99), "-", "-");
            Row("animation: one figure posed (wall)", Fixed(perFigure / 1e3, 2) + " us", "-", "-");
            if (saving > 0)
                Row("a run frame that saves (wall, share of 1/60 s)",
                    "median " + share(Percentile(host.savingFrameWall, 0.5)) + ", worst " +
                        share(Percentile(host.savingFrameWall, 1.0)),
                    "-", "-");
        } else {
            double frameSum = 0.0, renderSum = 0.0;
            for (double v : host.frameWall) frameSum += v;
            for (double v : host.renderWall) renderSum += v;
            const double fps = static_cast<double>(host.frameWall.size()) / (host.runWallNs / 1e9);
            std::cerr << "# window " << host.screenWidth() << "x" << host.screenHeight() << ": frame "
                      << Fixed(frameSum / host.frameWall.size() / 1e3, 1) << " us, render "
                      << Fixed(renderSum / host.renderWall.size() / 1e3, 1) << " us a frame on average; medians "
                      << Fixed(Percentile(host.frameWall, 0.5) / 1e3, 1) << " us and "
                      << Fixed(Percentile(host.renderWall, 0.5) / 1e3, 1) << " us\n";
            Row("window 540x960 busy run, frames per second", Fixed(fps, 1), "-", "-");
            Row("window: Scene::Frame share of Frame + Render", Fixed(100.0 * frameSum / (frameSum + renderSum), 1) + " %",
                "-", "-");
        }
    }
    fs::remove_all(dirTemplate);
    return code;
}
