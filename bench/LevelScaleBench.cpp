// Whether the cost of the game follows what is near the runner rather than the size of the
// level: the busiest level is laid end to end 1, 2, 4 and 8 times (every kind of object
// repeated, one track under all of them, one finish and one end at the far end) and each
// copy is played once by the built-in player with triple fire forced on, in a child process
// of its own. So that each stretch meets the gun that the first one met, the gun's working
// stats go back to their values at the start of the run whenever the runner enters the next
// stretch (otherwise eight stretches of gates stack into a gun with hundreds of bullets out,
// which is the gun, not the level). Also: heaps of many objects of one kind in one spot, which the checker must
// build quickly and in little memory.
//
//   LevelScaleBench [--content DIR] [--scales 1,2,4,8] [--heap N]
//
// Rows per scale: frame p50/p99 (thread CPU time, share of 1/60 s: what the frame costs,
// whatever else the machine does and without the waits for durable saves), simulation speed (game seconds of the
// whole level, armory included, per wall second), start-up in process (data loaded and
// checked, scenes built, title shown), peak resident memory and live objects; then the
// ratios that carry the targets. Rows per heap: the time and peak memory of the checker
// (load + check, as `armory-run --check-data` does) on a level of N objects of one kind.
// Notes on standard error.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "player/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "bench/Figures.h"
#include "bench/TimedHost.h"
#include "content/GameContent.h"
#include "flow/GameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "gun/Gun.h"
#include "runner/PlayerController.h"
#include "platform/Log.h"
#include "platform/Ui.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using bench::Fixed;
using bench::Percentile;
using bench::Row;
using bench::WallMs;
using bench::WallNs;

constexpr double kFrameNs = 1e9 / 60.0;

// The length of one stretch of the level: its "length", or a little past its end.
double StretchLength(const json& level) {
    double length = level.value("length", 0.0);
    for (const auto& o : level["objects"])
        if (o.value("kind", "") == "End") length = std::max(length, o["position"][2].get<double>() + 8.0);
    return length;
}

// The level `times` times its length: every object but the track, the finish and the end
// is repeated, shifted by the level's length each time; names get the copy's number (and
// so do the names a bridge lists).
json Lengthened(const json& level, int times) {
    const double length = StretchLength(level);
    json out = level;
    out["name"] = level.value("name", "level") + " x" + std::to_string(times);
    out["length"] = length * times;
    json objects = json::array();
    for (int copy = 0; copy < times; ++copy) {
        const std::string suffix = copy == 0 ? "" : "_" + std::to_string(copy);
        const double shift = length * copy;
        for (json o : level["objects"]) {
            const std::string kind = o.value("kind", "");
            const bool once = kind == "Ground" || kind == "Finish" || kind == "End";
            if (once && copy != times - 1) continue;
            if (kind == "Ground") {
                o["length"] = o.value("length", length) + length * (times - 1);
                if (o.contains("gaps")) {  // the gaps under the bridges, for every stretch
                    json gaps = json::array();
                    for (int c = 0; c < times; ++c)
                        for (const auto& g : o["gaps"]) gaps.push_back(g.get<double>() + length * c);
                    o["gaps"] = gaps;
                }
                objects.push_back(o);
                continue;
            }
            o["position"][2] = o["position"][2].get<double>() + shift;
            if (o.contains("name")) o["name"] = o["name"].get<std::string>() + suffix;
            if (o.contains("enemies"))
                for (auto& e : o["enemies"]) e = e.get<std::string>() + suffix;
            objects.push_back(o);
        }
    }
    out["objects"] = objects;
    return out;
}

// A level of `count` objects of one kind in one spot (the money pickups of a careless
// level file, say), with the track and the end it needs.
json Heap(const std::string& kind, int count) {
    json objects = json::array();
    objects.push_back({{"kind", "Ground"}, {"position", {0, 0, 0}}, {"length", 120}});
    for (int i = 0; i < count; ++i) {
        json o = {{"kind", kind}, {"position", {0.5, 0, 40}}};
        if (kind == "Gate") o.update({{"type", 2}, {"value", 1}});
        if (kind == "Barrel") o.update({{"count", 5}});
        if (kind == "Platform" || kind == "Safe") o.update({{"count", 5}, {"money", 1}});
        objects.push_back(o);
    }
    objects.push_back({{"kind", "End"}, {"position", {0, 0, 110}}});
    return {{"version", 1}, {"name", "heap"}, {"length", 120}, {"objects", objects}};
}

// A content folder with one level and the given tuning file.
std::string MakeContent(const fs::path& root, const std::string& name, const json& level, const std::string& tuning) {
    const fs::path dir = root / name;
    fs::create_directories(dir / "levels");
    fs::copy_file(tuning, dir / "tuning.json", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "levels" / "01-level.json") << level.dump(1);
    return dir.string();
}

bool TitleReady(pf::Scene& scene) {
    if (!GameManager::I || !SaveLoad::I || GameManager::I->currentGamePhase != GamePhase::Menu) return false;
    pf::GameObject* menu = scene.Find("Ui_Menu");
    auto* rect = menu ? menu->GetComponent<pf::UiRect>() : nullptr;
    return rect && rect->Visible();
}

struct ScaleResult {
    double startupMs = 0, checkMs = 0;
    double p50 = 0, p99 = 0;  // ns
    double speed = 0;         // game s per wall s
    int frames = 0, objects = 0, colliders = 0, inReach = 0, bodies = 0, bodiesInReach = 0;
    long rssKiB = 0;
};

// Runs `fn` in a child process; returns what it wrote and the child's peak resident set.
bool InChild(const std::function<std::string()>& fn, std::string& out, long& rssKiB) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::cout.flush();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        const std::string text = fn();
        if (write(fds[1], text.data(), text.size()) < 0) _exit(3);
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    char buf[4096];
    out.clear();
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    rssKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty();
}

std::string PlayScale(const std::string& contentDir, const std::string& dataDir, double stretchLength) {
    pf::Log log;
    log.SetEchoToStderr(false);
    const double t0 = WallMs();
    GameContent content = LoadGameContent(contentDir);
    // The longer copies hold more colliders than the checker lets a level have; they are
    // measured all the same, with the check's work (building the copy once) done here.
    std::string refused;
    try {
        CheckGameContent(content);
    } catch (const DataError& e) {
        refused = e.what();
    }
    double checked = WallMs();
    Options options;
    options.headless = true;
    options.dataDir = dataDir;
    GameApp app(options, content, log, nullptr);
    for (int i = 0; i < 600 && !TitleReady(app.scene()); ++i) app.RunFrame({});
    double title = WallMs();
    if (!refused.empty()) {
        const double b0 = WallMs();
        pf::GameObject& copy = app.scene().Instantiate(MakeLevelPrefab(content, 0));
        app.scene().Frame(1.0f / 60.0f);
        app.scene().Destroy(copy);
        app.scene().Frame(1.0f / 60.0f);
        const double built = WallMs() - b0;
        checked += built;
        title += built;
    }

    bench::TimedHost host(app, nullptr, 0);
    host.timeAnimation = false;
    int stretch = -1;
    float rate = 0, power = 0, range = 0;
    host.duringRun = [&] {
        PlayerController* p = LevelManager::I ? LevelManager::I->playerController : nullptr;
        Gun* gun = p ? p->gun : nullptr;
        if (!gun) return;
        const int now = static_cast<int>(std::floor(p->transform().position().z / stretchLength));
        if (stretch < 0) {
            rate = gun->currentFireRate;
            power = gun->currentFirePower;
            range = gun->currentFireRange;
        } else if (now != stretch) {
            gun->currentFireRate = rate;
            gun->currentFirePower = power;
            gun->currentFireRange = range;
        }
        stretch = now;
    };
    AutoPlayer player(host);
    std::ostringstream lines;
    std::string error;
    const double w0 = WallNs();
    if (!player.Play(1, lines, error)) {
        std::cerr << "LevelScaleBench: autoplay: " << error << "\n";
        return "";
    }
    const double w1 = WallNs();
    host.RunFrame({});
    json r = {{"startupMs", title - t0},
              {"checkMs", checked - t0},
              {"p50", Percentile(host.frameCpu, 0.5)},
              {"p99", Percentile(host.frameCpu, 0.99)},
              {"speed", player.gameSeconds() / ((w1 - w0) / 1e9)},
              {"frames", host.frameWall.size()},
              {"objects", host.peakObjects},
              {"colliders", host.peakColliders},
              {"inReach", host.peakCollidersInReach},
              {"bodies", host.peakBodies},
              {"bodiesInReach", host.peakBodiesInReach},
              {"refused", refused}};
    return r.dump();
}

std::string CheckHeap(const std::string& contentDir) {
    const double t0 = WallMs();
    try {
        GameContent content = LoadGameContent(contentDir);
        CheckGameContent(content);
    } catch (const DataError& e) {
        std::cerr << "# " << e.what() << "\n";
        return "";
    }
    return json{{"ms", WallMs() - t0}}.dump();
}

}  // namespace

int main(int argc, char** argv) {
    std::string contentDir = DefaultContentDir();
    std::vector<int> scales{1, 2, 4, 8};
    // The most objects the checker accepts in one spot: within its object and its collider
    // limits, with the track's pieces and the end.
    int heap = static_cast<int>(std::min(kMaxLevelObjects, kMaxLevelColliders)) - 20;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) {
            contentDir = argv[++i];
        } else if (a == "--scales" && i + 1 < argc) {
            scales.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');)
                if (int v = std::atoi(item.c_str()); v > 0) scales.push_back(v);
        } else if (a == "--heap" && i + 1 < argc) {
            heap = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: LevelScaleBench [--content DIR] [--scales 1,2,4,8] [--heap N]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    if (scales.empty()) scales = {1};

    GameContent content;
    try {
        content = LoadGameContent(contentDir);
    } catch (const DataError& e) {
        std::cerr << "LevelScaleBench: " << e.what() << "\n";
        return 1;
    }
    const LevelTemplate& busiest = content.levels[static_cast<std::size_t>(bench::BusiestLevel(content))];

    std::string tmp = (fs::temp_directory_path() / "armory-scale-XXXXXX").string();
    if (!mkdtemp(tmp.data())) {
        std::perror("LevelScaleBench: mkdtemp");
        return 1;
    }
    int code = 0;
    std::map<int, ScaleResult> results;
    for (int times : scales) {
        const std::string dir =
            MakeContent(tmp, "x" + std::to_string(times), Lengthened(busiest.json, times), content.tuningFile);
        const std::string data = (fs::path(tmp) / ("data-x" + std::to_string(times))).string();
        fs::create_directories(data);
        std::string text;
        long rss = 0;
        if (!InChild([&] { return PlayScale(dir, data, StretchLength(busiest.json)); }, text, rss)) {
            Row("level x" + std::to_string(times), "did not play to its end", "-", "FAILED");
            code = 1;
            continue;
        }
        const json j = json::parse(text);
        ScaleResult r;
        r.startupMs = j["startupMs"];
        r.checkMs = j["checkMs"];
        r.p50 = j["p50"];
        r.p99 = j["p99"];
        r.speed = j["speed"];
        r.frames = j["frames"];
        r.objects = j["objects"];
        r.colliders = j["colliders"];
        r.inReach = j["inReach"];
        r.bodies = j["bodies"];
        r.bodiesInReach = j["bodiesInReach"];
        r.rssKiB = rss;
        results[times] = r;
        if (!j["refused"].get<std::string>().empty())
            std::cerr << "# x" << times << " is more than the checker accepts (" << j["refused"].get<std::string>()
                      << "); measured all the same\n";
        std::cerr << "# " << busiest.id << " x" << times << ": " << r.frames << " run frames, up to " << r.objects
                  << " live objects, " << r.colliders << " colliders (" << r.inReach << " in reach), " << r.bodies
                  << " bodies (" << r.bodiesInReach << " in reach); start-up " << Fixed(r.startupMs, 1)
                  << " ms, of which loading and checking the data " << Fixed(r.checkMs, 1) << " ms\n";
        const std::string x = " at x" + std::to_string(times);
        auto share = [](double ns) { return Fixed(100.0 * ns / kFrameNs, 2) + " %"; };
        Row("frame p50 / p99" + x, share(r.p50) + " / " + share(r.p99), "-", "-");
        Row("simulation speed" + x, Fixed(r.speed, 0) + " x real time", "-", "-");
        Row("start-up in process" + x, Fixed(r.startupMs, 1) + " ms", times == 8 ? "< 100 ms" : "-",
            times == 8 ? (r.startupMs < 100.0 ? "met" : "MISSED") : "-");
        Row("peak resident memory" + x, Fixed(r.rssKiB / 1024.0, 1) + " MiB (" + std::to_string(r.objects) + " objects)",
            "-", "-");
    }
    if (results.count(1) && results.size() > 1) {
        const int top = results.rbegin()->first;
        const ScaleResult& a = results[1];
        const ScaleResult& b = results[top];
        const double ratio = b.p99 / a.p99;
        Row("frame p99 at x" + std::to_string(top) + " / at x1", Fixed(ratio, 2), "<= 1.2", ratio <= 1.2 ? "met" : "MISSED");
    }
    {
        // Linear at most: the memory each added object costs does not rise with the size
        // of the level (the last doubling against the first, with room for the allocator).
        if (results.size() >= 3) {
            auto slope = [](const ScaleResult& lo, const ScaleResult& hi) {
                return (hi.rssKiB - lo.rssKiB) / static_cast<double>(std::max(1, hi.objects - lo.objects));
            };
            const auto first = results.begin();
            const auto second = std::next(first);
            const auto last = std::prev(results.end());
            const auto beforeLast = std::prev(last);
            const double early = slope(first->second, second->second);
            const double late = slope(beforeLast->second, last->second);
            const bool linear = late <= 1.5 * std::max(early, 0.5);
            Row("memory per added object, x" + std::to_string(beforeLast->first) + " to x" + std::to_string(last->first) +
                    " / x" + std::to_string(first->first) + " to x" + std::to_string(second->first),
                Fixed(late, 2) + " / " + Fixed(early, 2) + " KiB", "linear at most (<= 1.5 x)", linear ? "met" : "MISSED");
        }
    }

    if (heap > 0) {
        // Platforms carry money that rests on every top of the heap (contacts that do matter),
        // so a heap of them grows with the square of its size: a fifth as many (about as
        // many active colliders as the checker lets a level have).
        for (const std::string kind : {"Money", "Enemy", "Gate", "Barrel", "Safe", "Platform"}) {
            const int count = kind == "Platform" ? std::max(1, heap / 5) : heap;  // 4 colliders each
            const std::string dir = MakeContent(tmp, "heap-" + kind, Heap(kind, count), content.tuningFile);
            std::string text;
            long rss = 0;
            const std::string figure = "check of " + std::to_string(count) + " " + kind + " in one spot";
            if (!InChild([&] { return CheckHeap(dir); }, text, rss)) {
                Row(figure, "refused by the checker", "-", "-");
                continue;
            }
            const double ms = json::parse(text)["ms"];
            const bool ok = ms < 1000.0 && rss < 200 * 1024;
            Row(figure, Fixed(ms, 0) + " ms, " + Fixed(rss / 1024.0, 1) + " MiB", "< 1 s, < 200 MiB", ok ? "met" : "MISSED");
        }
    }
    fs::remove_all(tmp);
    return code;
}
