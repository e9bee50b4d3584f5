// Whole-process figures of armory-run, each run in a fresh data folder of its own:
//   start-up   `--headless --script` of the one line `frames 2` (start to the title, then
//              exit), as a first run (makes the save) and as a returning player; median
//   autoplay 1 `--headless --autoplay 1`; median
//   speed      `--headless --autoplay 20`: game seconds (the sum of the levels' seconds it
//              prints) per wall second
//   memory     `--headless --autoplay 50`: peak resident memory (the kernel's accounting of
//              the finished child), and resident memory read from /proc/<pid>/status when
//              the lines of level 10 and level 50 arrive
//
//   ProcessBench [--program PATH] [--content DIR] [--repeats N] [--levels N]
//
// PATH defaults to the armory-run beside this program's folder. Prints one row per figure
// (figure, value, target, verdict, tab-separated).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Figures.h"

namespace fs = std::filesystem;

namespace {

using bench::WallMs;
using bench::Median;
using bench::Fixed;
using bench::Row;

struct ChildResult {
    int status = -1;      // as from waitpid
    double wallMs = 0.0;  // fork to reaped
    long maxRssKiB = 0;   // the child's peak resident set
    std::string stderrText;
};

// Resident memory of a live process in KiB (VmRSS), or -1.
long ResidentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Runs the program with its standard output read line by line; `onLine` sees each line
// while the child still runs (so its /proc entry can be read).
ChildResult RunChild(const std::vector<std::string>& args, const std::function<void(pid_t, const std::string&)>& onLine) {
    ChildResult r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return r;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double t0 = WallMs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        const int nul = open("/dev/null", O_RDONLY);
        if (nul >= 0) dup2(nul, 0);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return r;
    }
    // Standard error is small (a failure message); read it after the output closes.
    std::string pending;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            if (onLine) onLine(pid, pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
    }
    for (;;) {
        const ssize_t n = read(err[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r.stderrText.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    close(err[0]);
    rusage usage{};
    while (wait4(pid, &r.status, 0, &usage) < 0 && errno == EINTR) {
    }
    r.wallMs = WallMs() - t0;
    r.maxRssKiB = usage.ru_maxrss;
    return r;
}

bool Succeeded(const ChildResult& r, const std::string& what) {
    if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) return true;
    std::cerr << "ProcessBench: " << what << " failed (status " << r.status << "): " << r.stderrText << "\n";
    return false;
}

class TempDir {
public:
    TempDir() {
        std::string name = (fs::temp_directory_path() / "armory-process-XXXXXX").string();
        if (mkdtemp(name.data())) path_ = name;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// "level 12  gold 95  run gold 50  parts 2  seconds 24.7" -> 12 and 24.7.
bool ParseLevelLine(const std::string& line, int& level, double& seconds) {
    std::istringstream in(line);
    std::string word;
    bool haveLevel = false, haveSeconds = false;
    while (in >> word) {
        if (word == "level" && in >> level) haveLevel = true;
        else if (word == "seconds" && in >> seconds) haveSeconds = true;
    }
    return haveLevel && haveSeconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program;
    std::string contentDir;
    int repeats = 20;
    int memoryLevels = 50;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--program" && i + 1 < argc) program = argv[++i];
        else if (a == "--content" && i + 1 < argc) contentDir = argv[++i];
        else if (a == "--repeats" && i + 1 < argc) repeats = std::max(1, std::atoi(argv[++i]));
        else if (a == "--levels" && i + 1 < argc) memoryLevels = std::max(11, std::atoi(argv[++i]));
        else {
            std::cerr << "usage: ProcessBench [--program PATH] [--content DIR] [--repeats N] [--levels N]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    if (program.empty()) program = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "armory-run").string();
    if (!fs::exists(program)) {
        std::cerr << "ProcessBench: no program at " << program << " (give --program PATH)\n";
        return 1;
    }
    auto command = [&](const std::string& dataDir, std::vector<std::string> extra) {
        std::vector<std::string> args{program, "--headless", "--data-dir", dataDir};
        if (!contentDir.empty()) {
            args.push_back("--content");
            args.push_back(contentDir);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };

    TempDir scratch;
    if (scratch.path().empty()) {
        std::perror("ProcessBench: mkdtemp");
        return 1;
    }
    const std::string script = scratch.path() + "/title.script";
    std::ofstream(script) << "frames 2\n";

    // Start-up: first runs, each in a new folder; returning runs share one made beforehand.
    std::vector<double> firstMs, returningMs;
    const std::string returningDir = scratch.path() + "/returning";
    if (!Succeeded(RunChild(command(returningDir, {"--script", script}), nullptr), "the start-up script")) return 1;
    for (int i = 0; i < repeats; ++i) {
        TempDir fresh;
        ChildResult r = RunChild(command(fresh.path(), {"--script", script}), nullptr);
        if (!Succeeded(r, "the start-up script")) return 1;
        firstMs.push_back(r.wallMs);
        r = RunChild(command(returningDir, {"--script", script}), nullptr);
        if (!Succeeded(r, "the start-up script")) return 1;
        returningMs.push_back(r.wallMs);
    }
    const double first = Median(firstMs), returning = Median(returningMs);
    std::cerr << "# start-up, median of " << repeats << " whole processes: first run " << Fixed(first, 1)
              << " ms, returning player " << Fixed(returning, 1) << " ms\n";
    Row("start-up to title + exit, whole process, returning player", Fixed(returning, 1) + " ms", "< 100 ms",
        returning < 100.0 ? "met" : "MISSED");
    Row("start-up to title + exit, whole process, first run", Fixed(first, 1) + " ms", "< 100 ms",
        first < 100.0 ? "met" : "MISSED");

    // One whole level.
    std::vector<double> oneLevelMs;
    const int oneLevelRepeats = std::max(1, repeats / 4);
    for (int i = 0; i < oneLevelRepeats; ++i) {
        TempDir fresh;
        ChildResult r = RunChild(command(fresh.path(), {"--autoplay", "1"}), nullptr);
        if (!Succeeded(r, "--autoplay 1")) return 1;
        oneLevelMs.push_back(r.wallMs);
    }
    Row("--autoplay 1, whole process (median of " + std::to_string(oneLevelRepeats) + ")",
        Fixed(Median(oneLevelMs), 0) + " ms", "-", "-");

    // Simulation speed.
    {
        TempDir fresh;
        double gameSeconds = 0.0;
        int lines = 0;
        ChildResult r = RunChild(command(fresh.path(), {"--autoplay", "20"}), [&](pid_t, const std::string& line) {
            int level = 0;
            double seconds = 0.0;
            if (ParseLevelLine(line, level, seconds)) {
                gameSeconds += seconds;
                ++lines;
            }
        });
        if (!Succeeded(r, "--autoplay 20")) return 1;
        std::cerr << "# --autoplay 20: " << lines << " levels, " << Fixed(gameSeconds, 1) << " game seconds in "
                  << Fixed(r.wallMs / 1000.0, 2) << " wall seconds\n";
        Row("simulation speed, --autoplay 20 (game s per wall s)", Fixed(gameSeconds / (r.wallMs / 1000.0), 0) + " x",
            "-", "-");
    }

    // Memory.
    {
        TempDir fresh;
        std::vector<long> residentAtLevel(static_cast<std::size_t>(memoryLevels) + 1, -1);
        int levelsSeen = 0;
        ChildResult r = RunChild(command(fresh.path(), {"--autoplay", std::to_string(memoryLevels)}),
                                 [&](pid_t pid, const std::string& line) {
                                     int level = 0;
                                     double seconds = 0.0;
                                     if (!ParseLevelLine(line, level, seconds)) return;
                                     ++levelsSeen;
                                     if (levelsSeen <= memoryLevels)
                                         residentAtLevel[static_cast<std::size_t>(levelsSeen)] = ResidentKiB(pid);
                                 });
        if (!Succeeded(r, "--autoplay " + std::to_string(memoryLevels))) return 1;
        const long at10 = residentAtLevel[10], atEnd = residentAtLevel[static_cast<std::size_t>(memoryLevels)];
        std::ostringstream trail;
        for (int n = 1; n <= memoryLevels; n += (n < 10 ? 1 : 10))
            trail << " " << n << ":" << residentAtLevel[static_cast<std::size_t>(n)];
        std::cerr << "# --autoplay " << memoryLevels << ": resident KiB at level" << trail.str() << " " << memoryLevels
                  << ":" << atEnd << "\n";
        const double peakMiB = r.maxRssKiB / 1024.0;
        Row("peak resident memory, --autoplay " + std::to_string(memoryLevels), Fixed(peakMiB, 1) + " MiB", "< 64 MiB",
            peakMiB < 64.0 ? "met" : "MISSED");
        if (at10 < 0 || atEnd < 0) {
            std::cerr << "ProcessBench: resident memory could not be read at level 10 and " << memoryLevels << "\n";
            return 1;
        }
        // Pages come and go with the allocator's bins; growth below 1 % of the resident set is noise.
        const long growth = atEnd - at10;
        const bool flat = growth <= at10 / 100;
        Row("resident memory growth, level 10 -> " + std::to_string(memoryLevels),
            (growth >= 0 ? "+" : "") + std::to_string(growth) + " KiB (" + Fixed(100.0 * growth / at10, 2) + " %)",
            "none (< 1 %)", flat ? "met" : "MISSED");
    }
    return 0;
}
