// Cost of a save, through the game's own GameApp and its store writer:
// - on the game thread: SaveLoad::SaveToJson alone (the record serialised, the store
//   encoded and handed to the writer), as a share of a 1/60 s frame; the writer is let
//   finish between two of them, so each is timed as a single save in a frame;
// - made durable: SaveToJson and the wait until the writer has it on disk, against the bare
//   durable write of the same bytes (write a temporary file, fsync, rename, fsync the
//   folder) in the same folder. The two alternate, pair by pair, so a drift of the disk's
//   speed hits both alike.
//
//   SaveBench [--rounds N] [--dir FOLDER]
//
// FOLDER defaults to a fresh folder beside the game's own data folder, on the disk real
// saves go to. Prints one row per figure (figure, value, target, verdict, tab-separated).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "content/GameContent.h"
#include "flow/SaveLoad.h"
#include "platform/Log.h"
#include "platform/Store.h"

#include "bench/Figures.h"

namespace fs = std::filesystem;

namespace {

using bench::WallNs;
using bench::Median;
using bench::Fixed;

bool SyncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The least a crash-safe replacement of a file can do.
bool BareDurableWrite(const std::string& folder, const std::string& bytes) {
    const std::string tmp = folder + "/bare.json.tmp";
    const std::string path = folder + "/bare.json";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    return ok && SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 200;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--dir" && i + 1 < argc) dir = argv[++i];
        else {
            std::cerr << "usage: SaveBench [--rounds N] [--dir FOLDER]\n";
            return a == "--help" ? 0 : 2;
        }
    }
    bool madeDir = false;
    if (dir.empty()) {
        const fs::path beside = fs::path(DefaultDataDir()).parent_path();
        std::error_code ec;
        fs::create_directories(beside, ec);
        std::string name = (beside / "armory-save-bench-XXXXXX").string();
        if (!mkdtemp(name.data())) {
            std::perror("SaveBench: mkdtemp");
            return 1;
        }
        dir = name;
        madeDir = true;
    }

    GameContent content;
    try {
        content = LoadGameContent(DefaultContentDir());
    } catch (const DataError& e) {
        std::cerr << "SaveBench: " << e.what() << "\n";
        return 1;
    }
    Options options;
    options.headless = true;
    options.dataDir = dir;
    pf::Log log;
    log.SetEchoToStderr(false);
    int code = 0;
    {
        GameApp app(options, content, log, nullptr);
        for (int i = 0; i < 600 && !SaveLoad::I; ++i) app.RunFrame({});
        if (!SaveLoad::I) {
            std::cerr << "SaveBench: the game scene did not start\n";
            if (madeDir) fs::remove_all(dir);
            return 1;
        }
        SaveLoad& save = *SaveLoad::I;
        pf::KeyValueStore& store = app.store();
        const std::string storePath = dir + "/store.json";
        save.SaveToJson();
        store.Wait();
        const std::string bytes = ReadFile(storePath);

        std::vector<double> handOffNs;
        for (int i = 0; i < rounds; ++i) {
            const double t0 = WallNs();
            save.SaveToJson();
            handOffNs.push_back(WallNs() - t0);
            store.Wait();
        }

        std::vector<double> saveNs, bareNs, ratios;
        bool ok = true;
        for (int i = 0; i < rounds && ok; ++i) {
            double s = 0.0, b = 0.0;
            for (int k = 0; k < 2; ++k) {
                const bool saveFirst = (i % 2 == 0);
                const double t0 = WallNs();
                if ((k == 0) == saveFirst) {
                    save.SaveToJson();
                    store.Wait();
                    s = WallNs() - t0;
                } else {
                    ok = BareDurableWrite(dir, bytes);
                    b = WallNs() - t0;
                }
            }
            saveNs.push_back(s);
            bareNs.push_back(b);
            ratios.push_back(s / b);
        }
        if (!ok) {
            std::cerr << "SaveBench: the bare write failed in " << dir << "\n";
            code = 1;
        } else {
            const double ms = Median(saveNs), mb = Median(bareNs), mr = Median(ratios);
            const double h50 = Median(handOffNs), h99 = bench::Percentile(handOffNs, 0.99);
            std::cerr << "# " << rounds << " pairs of " << bytes.size() << "-byte writes in " << dir
                      << ": SaveToJson on the game thread median " << Fixed(h50 / 1e3, 1) << " us (p99 "
                      << Fixed(h99 / 1e3, 1) << " us); SaveToJson + wait median " << Fixed(ms / 1e3, 1)
                      << " us, bare durable write median " << Fixed(mb / 1e3, 1) << " us; " << store.health().written
                      << " writes, " << store.health().errors << " failed\n";
            const double frameNs = 1e9 / 60.0;
            bench::Row("save on the game thread (SaveToJson, p99, share of 1/60 s)",
                       Fixed(100.0 * h99 / frameNs, 3) + " %", "< 1 %", h99 < 0.01 * frameNs ? "met" : "MISSED");
            bench::Row("save made durable: SaveToJson + wait / bare durable write (median of pairs)", Fixed(mr, 3) + " x",
                       "< 1.25 x", mr < 1.25 ? "met" : "MISSED");
        }
    }
    if (madeDir) fs::remove_all(dir);
    return code;
}
