// Start-up inside the process, step by step as armory-run takes them: the data loaded and
// checked, the program's scene built (bootstrap scene, then the game scene) and frames run
// until the title screen shows and takes a tap. Repeated in one process; medians.
//
//   StartupBench [--content DIR] [--repeats N]
//
// Prints one row per figure (figure, value, target, verdict, tab-separated).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "content/GameContent.h"
#include "flow/GameManager.h"
#include "flow/SaveLoad.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Ui.h"

#include "bench/Figures.h"

namespace fs = std::filesystem;

namespace {

using bench::WallMs;
using bench::Median;
using bench::Fixed;

// The title is ready when the game scene runs in its first phase with the menu screen shown.
bool TitleReady(pf::Scene& scene) {
    if (!GameManager::I || !SaveLoad::I || GameManager::I->currentGamePhase != GamePhase::Menu) return false;
    pf::GameObject* menu = scene.Find("Ui_Menu");
    if (!menu) return false;
    auto* rect = menu->GetComponent<pf::UiRect>();
    return rect ? rect->Visible() : menu->activeInHierarchy();
}

struct Steps {
    double load = 0, check = 0, build = 0, frames = 0;
    int frameCount = 0;
    double total() const { return load + check + build + frames; }
};

bool StartOnce(const std::string& contentDir, const std::string& dataDir, Steps& s, std::string& error) {
    pf::Log log;
    log.SetEchoToStderr(false);
    double t = WallMs();
    GameContent content = LoadGameContent(contentDir);
    double now = WallMs();
    s.load = now - t;
    t = now;
    CheckGameContent(content);
    now = WallMs();
    s.check = now - t;
    t = now;
    Options options;
    options.headless = true;
    options.dataDir = dataDir;
    GameApp app(options, content, log, nullptr);
    now = WallMs();
    s.build = now - t;
    t = now;
    s.frameCount = 0;
    while (!TitleReady(app.scene())) {
        if (++s.frameCount > 600) {
            error = "the title screen did not show within 600 frames";
            return false;
        }
        app.RunFrame({});
    }
    s.frames = WallMs() - t;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench::ContentRepeats options{DefaultContentDir()};
    if (const int rc = bench::ParseContentRepeats(argc, argv, "StartupBench", options); rc >= 0) return rc;
    const std::string& contentDir = options.contentDir;
    const int repeats = options.repeats;
    std::string dir = (fs::temp_directory_path() / "armory-startup-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("StartupBench: mkdtemp");
        return 1;
    }
    int code = 0;
    try {
        // A first start makes the save; the counted ones start as a returning player does.
        Steps first;
        std::string error;
        if (!StartOnce(contentDir, dir, first, error)) throw std::runtime_error(error);
        std::vector<double> load, check, build, frames, total;
        Steps s;
        for (int i = 0; i < repeats; ++i) {
            if (!StartOnce(contentDir, dir, s, error)) throw std::runtime_error(error);
            load.push_back(s.load);
            check.push_back(s.check);
            build.push_back(s.build);
            frames.push_back(s.frames);
            total.push_back(s.total());
        }
        std::cerr << "# in-process start-up, median of " << repeats << ": load data " << Fixed(Median(load), 2)
                  << " ms, check data " << Fixed(Median(check), 2) << " ms, build scenes " << Fixed(Median(build), 2)
                  << " ms, " << s.frameCount << " frames to the title " << Fixed(Median(frames), 2)
                  << " ms; first start (makes the save) " << Fixed(first.total(), 2) << " ms\n";
        const double t = Median(total);
        std::cout << "start-up in process: data loaded + checked, scenes built, title shown\t" << Fixed(t, 1)
                  << " ms\t< 100 ms\t" << (t < 100.0 ? "met" : "MISSED") << '\n';
        std::cout << "  of which checking the data (builds every level once)\t"
                  << Fixed(100.0 * Median(check) / t, 0) << " %\t-\t-\n";
    } catch (const std::exception& e) {
        std::cerr << "StartupBench: " << e.what() << "\n";
        code = 1;
    }
    fs::remove_all(dir);
    return code;
}
