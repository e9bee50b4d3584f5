// The program object around the scene: how its saves reach the disk (beside the frame loop,
// flushed at exit and when the window goes to the back), and what it reports when they fail.

#include <gtest/gtest.h>

#include "support/ScratchDir.h"
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "content/GameContent.h"
#include "flow/PlayerProgress.h"
#include "flow/SaveLoad.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string StoredRecord(const fs::path& store) {
    return nlohmann::json::parse(ReadFile(store)).at("PlayerSave").get<std::string>();
}

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::ScratchDir("gameapp");
        content = LoadGameContent(DefaultContentDir());
        log.SetEchoToStderr(false);
        options.headless = true;
        options.dataDir = dir.string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // The real file steps, counting the writes (on whatever thread the store writes).
    pf::StoreFileOps CountingOps() {
        pf::StoreFileOps ops = pf::StoreFileOps::Posix();
        auto write = ops.writeFile;
        ops.writeFile = [this, write](const std::string& path, const std::string& bytes) {
            ++writes;
            return write(path, bytes);
        };
        return ops;
    }

    static void StartGame(GameApp& app) {
        for (int i = 0; i < 10 && !SaveLoad::I; ++i) app.RunFrame(pf::InputState{});
        ASSERT_NE(SaveLoad::I, nullptr);
    }

    fs::path dir;
    GameContent content;
    pf::Log log;
    Options options;
    std::atomic<int> writes{0};
};

TEST_F(GameAppTest, AnExitSavesTheRecordOnlyWhenItChanged) {
    GameApp app(options, content, log, nullptr, CountingOps());
    StartGame(app);
    app.SaveNow();  // the first-run record is on disk by now
    const int afterStart = writes;
    ASSERT_GE(afterStart, 1);

    app.SaveNow();
    EXPECT_EQ(writes, afterStart) << "nothing changed since the last save";

    SaveLoad::I->playerProgress.gold += 7;  // changed without a save
    app.SaveNow();
    EXPECT_EQ(writes, afterStart + 1);
    EXPECT_EQ(StoredRecord(dir / "store.json"), ProgressToJson(SaveLoad::I->playerProgress));
    app.SaveNow();
    EXPECT_EQ(writes, afterStart + 1);
}

// Going to the back (a lost focus, a hidden page) may be the last the game sees before the
// system stops it: the record is on disk by the time that frame returns.
TEST_F(GameAppTest, TheRecordIsOnDiskWhenTheGameGoesToTheBack) {
    GameApp app(options, content, log, nullptr, CountingOps());
    StartGame(app);
    app.RunFrame(pf::InputState{});
    SaveLoad::I->playerProgress.curentLevel = 4;  // changed without a save
    pf::InputState hidden;
    hidden.appVisible = false;
    app.RunFrame(hidden);
    EXPECT_EQ(StoredRecord(dir / "store.json"), ProgressToJson(SaveLoad::I->playerProgress));
    const int afterHiding = writes;
    app.RunFrame(hidden);
    app.RunFrame(pf::InputState{});
    EXPECT_EQ(writes, afterHiding) << "only the change of visibility flushes";
}

// Store file steps whose writes fail while `failing` is set.
struct FlakyDisk {
    std::atomic<bool> failing{false};
    pf::StoreFileOps Ops() {
        pf::StoreFileOps ops = pf::StoreFileOps::Posix();
        auto write = ops.writeFile;
        ops.writeFile = [this, write](const std::string& path, const std::string& bytes) {
            if (failing) {
                errno = EROFS;
                return false;
            }
            return write(path, bytes);
        };
        return ops;
    }
};

TEST_F(GameAppTest, ARunWhoseLastSaveFailedSaysWhyAndTheDumpShowsTheStore) {
    FlakyDisk disk;
    GameApp app(options, content, log, nullptr, disk.Ops());
    StartGame(app);
    app.SaveNow();
    EXPECT_EQ(app.SaveProblem(), "");

    disk.failing = true;
    SaveLoad::I->playerProgress.gold += 1;
    SaveLoad::I->SaveToJson();
    app.store().Wait();              // the writer has answered: the next frame shows it
    app.RunFrame(pf::InputState{});  // and the game goes on
    const nlohmann::json failing = app.Dump();
    EXPECT_EQ(failing["store"]["failing"], true);
    EXPECT_EQ(failing["store"]["errors"], 1);
    EXPECT_EQ(failing["store"]["pending"], 0);
    EXPECT_EQ(failing["store"]["reason"], "the data folder is read-only");
    EXPECT_EQ(failing["ui"]["SaveNotice"]["text"], "Progress can't be saved:\nthe data folder is read-only");
    app.SaveNow();  // tried again at exit, and failed again
    const std::string problem = app.SaveProblem();
    EXPECT_EQ(problem.rfind("progress could not be saved: the data folder is read-only (writing ", 0), 0u) << problem;
    EXPECT_EQ(app.Dump()["store"]["errors"], 2);

    disk.failing = false;
    app.SaveNow();
    EXPECT_EQ(app.SaveProblem(), "") << "the retry at exit worked";
    const nlohmann::json ok = app.Dump();
    EXPECT_EQ(ok["store"]["failing"], false);
    EXPECT_EQ(ok["store"]["diskWaits"].get<int>() >= 1, true);
    EXPECT_EQ(StoredRecord(dir / "store.json"), ProgressToJson(SaveLoad::I->playerProgress));
}

TEST_F(GameAppTest, LostPublisherEventsAreAProblemOfTheRun) {
    fs::create_directories(dir / "sdk-events.jsonl");  // a folder where the file should be
    GameApp app(options, content, log, nullptr);
    StartGame(app);
    app.SaveNow();
    const std::string problem = app.SaveProblem();
    EXPECT_EQ(problem.rfind("publisher events could not be written (", 0), 0u) << problem;
    EXPECT_GE(app.Dump()["events"]["lost"].get<int>(), 1);
    int lines = 0;
    for (const auto& line : log.recent()) lines += line.rfind("sdk:", 0) == 0;
    EXPECT_EQ(lines, 1);
}

}  // namespace
