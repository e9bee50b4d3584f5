// The program object around the scene: how its saves reach the disk (beside the frame loop,
// flushed at exit and when the window goes to the back), and what it reports when they fail.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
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
        dir = fs::temp_directory_path() / ("armory-gameapp-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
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

}  // namespace
