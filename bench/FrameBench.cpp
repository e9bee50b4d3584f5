// Frame cost of the game at its busiest: the built-in player plays the level with the most
// objects while the gun fires three bullets a volley, and every Scene::Frame(1/60) of the run
// is timed (update, physics and tweens; no drawing).
//
//   FrameBench [--content DIR] [--runs N] [--level N]
//       headless; rows: median and 99th percentile of a frame as a share of 1/60 s, and the
//       animation's part: every live figure posed once more apart from the frame, timed
//   FrameBench --window [--size WxH] [--content DIR] [--runs N] [--level N]
//       the same run drawn in a window of a phone's native portrait size (1080x1920 unless
//       --size says otherwise); rows: frames per second, draw calls per frame, the strings
//       rasterised and GL objects created while the runs were drawn, and the share of a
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
#include "bench/TimedHost.h"
#include "player/AutoPlayer.h"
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
using bench::TimedHost;
using bench::BusiestLevel;

// One frame at 60 Hz in nanoseconds, about 16,666,667. Every share printed by the headless rows is
// a time divided by this.
constexpr double kFrameNs = 1e9 / 60.0;

}  // namespace

// The exit code tells only whether the measurement worked: 2 for a bad option, 1 when setup or
// autoplay fails or no frame was timed. A row that says MISSED still exits with 0, so a caller has
// to read the verdict column.
int main(int argc, char** argv) {
    std::string contentDir = DefaultContentDir();
    bool windowed = false;
    // Negative means not given. Both defaults wait until more is known: the number of runs depends
    // on --window, which may come later on the command line, and the level on the loaded content.
    int runs = -1;
    int level = -1;
    int width = 1080, height = 1920;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that takes a value matches only when another argument follows, so a trailing
        // --runs ends in the usage text. --size looks at its value before consuming it: 720x1280
        // is accepted and skipped by the extra ++i, while 0x1280 yields two numbers but fails the
        // range test and also ends in the usage text.
        if (a == "--content" && i + 1 < argc) contentDir = argv[++i];
        else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (a == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
        else if (a == "--window") windowed = true;
        else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 &&
                 height > 0)
            ++i;
        else {
            std::cerr << "usage: FrameBench [--window [--size WxH]] [--content DIR] [--runs N] [--level N]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    // Zero, a negative number or text that atoi reads as 0 gets the default too.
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
    // The level is an index from 0. With 10 levels, --level 10 is out of range and silently
    // becomes the busiest one; the note printed after the run names the level actually played. The
    // empty check above guarantees there is a level to choose.
    if (level < 0 || level >= static_cast<int>(content.levels.size())) level = BusiestLevel(content);

    std::string dirTemplate = (fs::temp_directory_path() / "armory-frame-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so from here on dirTemplate holds the name
    // of the real folder. It serves as the data folder of this run and has to be removed on every
    // way out below.
    if (!mkdtemp(dirTemplate.data())) {
        std::perror("FrameBench: mkdtemp");
        return 1;
    }
    Options options;
    // Set even with --window: the window is opened here and handed to the host, not to the app.
    options.headless = true;
    options.dataDir = dirTemplate;

    std::unique_ptr<pf::Window> window;
    if (windowed) {
        std::string error;
        window = pf::Window::Open(width, height, "Armory Run bench", &error);
        if (!window) {
            std::cerr << "FrameBench: cannot open a window: " << error << "\n";
            // This return skips the removal at the end of main, so the folder goes here.
            fs::remove_all(dirTemplate);
            return 1;
        }
    }

    pf::Log log;
    log.SetEchoToStderr(false);
    // Declared outside the block below so that it outlives it. The block destroys the player, host
    // and app before their data folder is deleted, and the window, declared earlier, outlives the
    // host that holds a bare pointer to it.
    int code = 0;
    {
        GameApp app(options, content, log, nullptr);
        TimedHost host(app, window.get(), level);
        // What drawing the runs cost besides time: the tally at the first and the last run frame.
        pf::RenderTally runStart, runEnd;
        bool inRun = false;
        // The first call fixes the starting tally and each call moves the end, so the difference
        // leaves out whatever was counted before the first run frame. The lambda captures these
        // locals by reference, so they must live as long as the host may call it.
        if (window) host.duringRun = [&] {
            if (!inRun) runStart = window->renderTally();
            inRun = true;
            runEnd = window->renderTally();
        };
        AutoPlayer player(host);
        std::ostringstream lines;
        std::string error;
        // A failed autoplay sets the exit code but does not stop here: the frames timed up to then
        // are still reported.
        if (!player.Play(runs, lines, error)) {
            std::cerr << "FrameBench: autoplay: " << error << "\n";
            code = 1;
        }
        host.RunFrame({});  // closes the wall time of a run that ended on the last frame
        std::cerr << "# level " << content.levels[static_cast<std::size_t>(level)].id << ", " << runs
                  << " run(s), " << host.frameWall.size() << " frames, up to " << host.peakObjects << " live objects, "
                  << host.peakColliders << " colliders, " << host.peakBodies << " rigid bodies and " << host.peakBullets
                  << " bullets out; in the step at most " << host.peakCollidersInReach << " colliders and "
                  << host.peakBodiesInReach << " bodies (" << host.peakBodiesAwake << " awake), "
                  << host.peakOverlapPairs << " overlap pairs\n";
        // The branches below divide by the number of timed frames, so an empty list must not reach
        // them.
        if (host.frameWall.empty()) {
            std::cerr << "FrameBench: no frame of a run was timed\n";
            code = 1;
        } else if (!windowed) {
            // Percentile sorts its own copy and picks an existing value by rank, without
            // averaging. Of 200 frames p99 is the 198th smallest, so the two slowest lie above it;
            // of 4 frames the median is the 2nd.
            const double cpu50 = Percentile(host.frameCpu, 0.5), cpu99 = Percentile(host.frameCpu, 0.99);
            const double wall50 = Percentile(host.frameWall, 0.5), wall99 = Percentile(host.frameWall, 0.99);
            // For example, 250,000 ns prints as 1.50 %.
            auto share = [](double ns) { return Fixed(100.0 * ns / kFrameNs, 2) + " %"; };
            std::cerr << "# frame cpu median " << Fixed(cpu50 / 1e3, 1) << " us, p99 " << Fixed(cpu99 / 1e3, 1)
                      << " us; wall median " << Fixed(wall50 / 1e3, 1) << " us, p99 " << Fixed(wall99 / 1e3, 1)
                      << " us, max " << Fixed(Percentile(host.frameWall, 1.0) / 1e3, 1) << " us\n";
            const double worst = Percentile(host.frameWall, 1.0);
            Row("frame at peak, median (wall, share of 1/60 s)", share(wall50), "-", "-");
            // The limit is 500,000 ns. The verdict compares the unrounded time, so a value just
            // under it can print as 3.00 % and still be met.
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
            // If every frame saved, the list is empty and Percentile returns 0, so the row reads
            // 0.00 %.
            Row("frame at peak, p99 of frames that do not save (wall, share of 1/60 s)",
                share(Percentile(host.quietFrameWall, 0.99)), "-", "-");
            const double animation50 = Percentile(host.animationWall, 0.5), animation99 = Percentile(host.animationWall, 0.99);
            double posed = 0.0;
            for (double n : host.figuresPosed) posed += n;
            // Total posing time over total figures, so crowded frames weigh more. 10 figures in 20
            // us and 30 in 40 us give 60 / 40 = 1.5 us, where averaging the two frames' own ratios
            // would give 1.67. With no figure posed the lambda is not run and the result is 0.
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
            // Left out when nothing was saved, since an empty list would print as a cost of 0.
            if (saving > 0)
                Row("a run frame that saves (wall, share of 1/60 s)",
                    "median " + share(Percentile(host.savingFrameWall, 0.5)) + ", worst " +
                        share(Percentile(host.savingFrameWall, 1.0)),
                    "-", "-");
        } else {
            double frameSum = 0.0, renderSum = 0.0;
            for (double v : host.frameWall) frameSum += v;
            for (double v : host.renderWall) renderSum += v;
            // Taken from the wall time of the runs, not from the sum of Frame and Render, so time
            // spent between the two counts as well. 1200 frames in 16 s give 75.
            const double fps = static_cast<double>(host.frameWall.size()) / (host.runWallNs / 1e9);
            std::cerr << "# window " << host.screenWidth() << "x" << host.screenHeight() << ": frame "
                      << Fixed(frameSum / host.frameWall.size() / 1e3, 1) << " us, render "
                      << Fixed(renderSum / host.renderWall.size() / 1e3, 1) << " us a frame on average; medians "
                      << Fixed(Percentile(host.frameWall, 0.5) / 1e3, 1) << " us and "
                      << Fixed(Percentile(host.renderWall, 0.5) / 1e3, 1) << " us\n";
            const std::string size = std::to_string(host.screenWidth()) + "x" + std::to_string(host.screenHeight());
            // The 60 fps target applies only if the host's screen is at least 1080 wide and 1920
            // high. It tests the size reported by the host rather than the one asked for; a
            // smaller or landscape 1920x1080 window gets its rate printed without a verdict.
            const bool phone = host.screenWidth() >= 1080 && host.screenHeight() >= 1920;
            Row("window " + size + " busy run, frames per second", Fixed(fps, 1), phone ? ">= 60" : "-",
                phone ? (fps >= 60.0 ? "met" : "MISSED") : "-");
            // A negative first count suppresses the row; only the first entry is tested.
            if (!host.drawCalls.empty() && host.drawCalls.front() >= 0)
                Row("window: draw calls per frame", "median " + Fixed(Percentile(host.drawCalls, 0.5), 0) + ", most " +
                                                         Fixed(Percentile(host.drawCalls, 1.0), 0),
                    "-", "-");
            const long texts = runEnd.textsRasterised - runStart.textsRasterised;
            const long objects = runEnd.glObjectsCreated - runStart.glObjectsCreated;
            Row("window: strings rasterised during the runs",
                std::to_string(texts) + " in " + std::to_string(host.frameWall.size()) + " frames", "-", "-");
            Row("window: GL objects created during the runs", std::to_string(objects), "-", "-");
            // The base is Frame plus Render alone: 4 ms and 6 ms give 40.0 %.
            Row("window: Scene::Frame share of Frame + Render", Fixed(100.0 * frameSum / (frameSum + renderSum), 1) + " %",
                "-", "-");
        }
    }
    fs::remove_all(dirTemplate);
    return code;
}
