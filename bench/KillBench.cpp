// What a crash can cost: armory-run --headless --autoplay is killed (SIGKILL) at random
// moments, again and again on one data folder (each launch goes on from what the last one
// left), and after every kill the store left behind is checked:
//   torn      store.json is not a whole store, or its record does not load without repairs
//   unknown   its bytes are not those of a save the game had made (this launch's or, when it
//             saved nothing yet, what the last launch left)
//   behind    the saves the game had made before the kill that are not on disk: how many,
//             and how long ago the oldest of them was made (the writer's lag)
//   levels    the level of the newest save made before the kill against the one on disk
// The game says what it saved through ARMORY_SAVE_TRACE (one line per save with its
// sequence number, the monotonic clock and the bytes, written before the save is handed to
// the writer), and the kill moment is read on the same clock. Every launch's log is also
// read for a damaged store or record found at start.
//
//   KillBench [--program PATH] [--kills N] [--max-delay MS] [--seed N] [--dir FOLDER]
//
// PATH defaults to the armory-run beside this program's folder; FOLDER to a fresh folder
// beside the game's own data folder (the disk real saves go to). Prints one row per figure
// (figure, value, target, verdict, tab-separated).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "bench/Figures.h"
#include "flow/PlayerProgress.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using bench::Fixed;
using bench::Percentile;
using bench::Row;

std::int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TracedSave {
    std::uint64_t seq = 0;
    std::int64_t ns = 0;
    std::string bytes;
    int level = -1;
};

// The record under "PlayerSave" of a store file's bytes, if they are a whole store whose
// record loads without repairs.
bool RecordOf(const std::string& bytes, PlayerProgress& out) {
    const json doc = json::parse(bytes, nullptr, false);
    if (!doc.is_object() || !doc.contains("PlayerSave") || !doc["PlayerSave"].is_string()) return false;
    for (const auto& [key, value] : doc.items())
        if (!value.is_string()) return false;
    std::vector<std::string> problems;
    return ProgressFromJson(doc["PlayerSave"].get<std::string>(), out, &problems) && problems.empty();
}

std::vector<TracedSave> ReadTrace(const fs::path& p, int& badLines) {
    std::vector<TracedSave> saves;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("bytes")) {
            ++badLines;  // a line cut by the kill: its save was never handed over
            continue;
        }
        TracedSave s;
        s.seq = j["seq"].get<std::uint64_t>();
        s.ns = j["ns"].get<std::int64_t>();
        s.bytes = j["bytes"].get<std::string>();
        PlayerProgress p;
        if (RecordOf(s.bytes, p)) s.level = p.curentLevel;
        saves.push_back(std::move(s));
    }
    return saves;
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = (fs::path(argv[0]).parent_path().parent_path() / "armory-run").string();
    int kills = 250;
    int maxDelayMs = 1500;
    unsigned seed = 1;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--program" && i + 1 < argc) program = argv[++i];
        else if (a == "--kills" && i + 1 < argc) kills = std::max(1, std::atoi(argv[++i]));
        else if (a == "--max-delay" && i + 1 < argc) maxDelayMs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else {
            std::cerr << "usage: KillBench [--program PATH] [--kills N] [--max-delay MS] [--seed N] [--dir FOLDER]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    if (!fs::exists(program)) {
        std::cerr << "KillBench: no program at " << program << " (give --program PATH)\n";
        return 1;
    }
    bool madeDir = false;
    if (dir.empty()) {
        const fs::path beside = fs::path(DefaultDataDir()).parent_path();
        std::error_code ec;
        fs::create_directories(beside, ec);
        std::string name = (beside / "armory-kill-bench-XXXXXX").string();
        if (!mkdtemp(name.data())) {
            std::perror("KillBench: mkdtemp");
            return 1;
        }
        dir = name;
        madeDir = true;
    }
    const fs::path data = fs::path(dir) / "data";
    const fs::path trace = fs::path(dir) / "trace.jsonl";
    const fs::path logFile = fs::path(dir) / "launch.log";
    fs::create_directories(data);

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, maxDelayMs * 1000);

    int killed = 0, endedEarly = 0, torn = 0, unknown = 0, damagedAtStart = 0, cutTraceLines = 0;
    int afterFirstSave = 0, levelsLost = 0, killsLosingALevel = 0;
    std::vector<double> behindSaves, behindMs;
    std::uint64_t savesMade = 0;
    std::string before;  // the store as the last launch left it ("" when none)
    std::vector<std::string> notes;

    for (int k = 0; k < kills; ++k) {
        fs::remove(trace);
        fs::remove(logFile);
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("ARMORY_SAVE_TRACE", trace.c_str(), 1);
            const int nul = open("/dev/null", O_RDWR);
            const int err = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (nul >= 0) {
                dup2(nul, 0);
                dup2(nul, 1);
            }
            if (err >= 0) dup2(err, 2);
            execl(program.c_str(), program.c_str(), "--headless", "--autoplay", "100000", "--data-dir", data.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) {
            std::perror("KillBench: fork");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        const std::int64_t killNs = MonotonicNs();
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killed;
        else ++endedEarly;

        const std::vector<TracedSave> saves = ReadTrace(trace, cutTraceLines);
        savesMade += saves.size();
        const std::string log = ReadFile(logFile);
        if (log.find("store: ") != std::string::npos || log.find("save: ") != std::string::npos) {
            ++damagedAtStart;
            if (notes.size() < 5) notes.push_back("launch " + std::to_string(k + 1) + " said: " + log.substr(0, 300));
        }

        const std::string after = fs::exists(data / "store.json") ? ReadFile(data / "store.json") : std::string();
        PlayerProgress onDisk;
        const bool whole = after.empty() || RecordOf(after, onDisk);
        if (!whole) {
            ++torn;
            if (notes.size() < 5) notes.push_back("kill " + std::to_string(k + 1) + ": torn store: " + after.substr(0, 200));
        }
        // Which save is on disk: one of this launch's, or none of them (what was there before).
        int index = -1;
        for (int i = static_cast<int>(saves.size()) - 1; i >= 0; --i)
            if (saves[static_cast<std::size_t>(i)].bytes == after) {
                index = i;
                break;
            }
        if (index < 0 && after != before) {
            ++unknown;
            if (notes.size() < 5) notes.push_back("kill " + std::to_string(k + 1) + ": the store holds no save the game made");
        }
        if (!saves.empty()) ++afterFirstSave;
        // The saves made before the kill and not on disk.
        int newestBefore = -1;
        for (std::size_t i = 0; i < saves.size(); ++i)
            if (saves[i].ns <= killNs) newestBefore = static_cast<int>(i);
        const int missing = std::max(0, newestBefore - index);
        behindSaves.push_back(missing);
        behindMs.push_back(missing > 0 ? (killNs - saves[static_cast<std::size_t>(index + 1)].ns) / 1e6 : 0.0);
        if (missing > 0 && whole) {
            const int madeLevel = saves[static_cast<std::size_t>(newestBefore)].level;
            const int diskLevel = after.empty() ? 0 : onDisk.curentLevel;
            if (madeLevel > diskLevel) {
                levelsLost += madeLevel - diskLevel;
                ++killsLosingALevel;
                if (notes.size() < 8)
                    notes.push_back("kill " + std::to_string(k + 1) + " lost level " + std::to_string(madeLevel + 1) +
                                    ": " + std::to_string(missing) + " saves behind, the oldest made " +
                                    Fixed(behindMs.back(), 1) + " ms before the kill");
            }
        }
        before = after;
    }

    int leftTemporaries = 0;
    for (const auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().rfind("store.json.tmp", 0) == 0) ++leftTemporaries;
    PlayerProgress last;
    const int finalLevel = RecordOf(before, last) ? last.curentLevel : -1;

    std::cerr << "# " << kills << " launches of " << program << " on " << data.string() << ", killed after 0-"
              << maxDelayMs << " ms: " << savesMade << " saves made, " << afterFirstSave
              << " kills after the launch's first save, the game reached level " << finalLevel + 1 << "; "
              << leftTemporaries << " temporary files left by the last kill; " << cutTraceLines
              << " trace lines cut by a kill\n";
    for (const auto& n : notes) std::cerr << "# " << n << "\n";

    Row("kills of --autoplay at random moments", std::to_string(killed) + " (" + std::to_string(endedEarly) + " ended before)",
        ">= 200", killed >= 200 ? "met" : "MISSED");
    Row("kills that left a torn store or a record that needs repairs", std::to_string(torn), "0", torn == 0 ? "met" : "MISSED");
    Row("kills that left a record the game never saved", std::to_string(unknown), "0", unknown == 0 ? "met" : "MISSED");
    Row("launches that found a damaged store or record", std::to_string(damagedAtStart), "0",
        damagedAtStart == 0 ? "met" : "MISSED");
    Row("saves behind at a kill (median / p99 / worst)",
        Fixed(Percentile(behindSaves, 0.5), 0) + " / " + Fixed(Percentile(behindSaves, 0.99), 0) + " / " +
            Fixed(Percentile(behindSaves, 1.0), 0),
        "-", "-");
    const double worstMs = Percentile(behindMs, 1.0);
    Row("time behind at a kill, oldest unwritten save (p99 / worst)",
        Fixed(Percentile(behindMs, 0.99), 1) + " ms / " + Fixed(worstMs, 1) + " ms", "worst < 50 ms",
        worstMs < 50.0 ? "met" : "MISSED");
    Row("levels lost to a kill", std::to_string(levelsLost) + " in " + std::to_string(killsLosingALevel) + " kills", "-",
        "-");

    if (madeDir) fs::remove_all(dir);
    return killed > 0 ? 0 : 1;
}
