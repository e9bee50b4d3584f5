// The default publisher SDK: one compact JSON object per call, appended line by line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Sdk.h"

namespace {

namespace fs = std::filesystem;

// Reads an event file back as a list of lines and compares it with the exact JSON text expected
// from the calls. The fixture gives a test its own temporary folder, and the tests build the SDK
// object on a path inside it. Reading happens while the SDK object is still alive, so a line held
// back in a buffer would show up as missing. The last test points the SDK at a folder that does
// not exist yet, to follow the loss counters and log messages through failure and recovery.
std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class SdkTest : public ::testing::Test {
protected:
    SdkTest() {
        static int counter = 0;
        // The process id separates test processes running at the same time, and the counter
        // separates the tests inside one process.
        dir = fs::temp_directory_path() /
              ("armory-sdk-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir);
        file = dir / "sdk-events.jsonl";
    }
    // SDK objects are locals of the test bodies or temporaries there, so they are gone before the
    // folder is removed.
    ~SdkTest() override { fs::remove_all(dir); }

    fs::path dir;
    fs::path file;
};

TEST_F(SdkTest, EachCallIsOneLineInTheFileWhenItReturns) {
    pf::JsonLinesSdk sdk(file.string());
    struct Call {
        std::function<void()> run;
        std::string line;
    };
    // The table covers a negative level and one of 5000000000, which is beyond 32 bits and must be
    // written without truncation.
    const std::vector<Call> calls = {
        {[&] { sdk.Initialize(); }, R"({"event":"initialize"})"},
        {[&] { sdk.LevelStarted(0); }, R"({"event":"level_started","level":0})"},
        {[&] { sdk.LevelCompleted(1); }, R"({"event":"level_completed","level":1})"},
        {[&] { sdk.LevelFailed(4); }, R"({"event":"level_failed","level":4})"},
        {[&] { sdk.LevelStarted(-7); }, R"({"event":"level_started","level":-7})"},
        {[&] { sdk.LevelCompleted(5000000000); }, R"({"event":"level_completed","level":5000000000})"},
    };
    std::vector<std::string> expected;
    for (const Call& c : calls) {
        c.run();
        expected.push_back(c.line);
        // The whole file is compared after each call, so a call that disturbed earlier lines would
        // fail too.
        EXPECT_EQ(Lines(file), expected) << "flushed by the time the call returns";
    }
}

TEST_F(SdkTest, ReadyListenerRunsOnceRightAfterInitialize) {
    pf::JsonLinesSdk sdk(file.string());
    int calls = 0;
    std::vector<std::string> seen;
    sdk.SetReadyListener([&] {
        ++calls;
        // The file is read inside the listener, which records what had been written at that
        // moment.
        seen = Lines(file);
    });
    EXPECT_EQ(calls, 0) << "registering does not call it";
    sdk.LevelStarted(0);
    EXPECT_EQ(calls, 0);
    sdk.Initialize();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.back(), R"({"event":"initialize"})") << "initialisation is written before the listener runs";
    sdk.LevelCompleted(1);
    sdk.LevelFailed(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(SdkTest, LaterRunsAppendToTheSameFile) {
    // The temporary is destroyed at the end of this statement, so the next line works like a
    // second run of the program.
    pf::JsonLinesSdk(file.string()).Initialize();
    pf::JsonLinesSdk(file.string()).LevelStarted(2);
    EXPECT_EQ(Lines(file),
              (std::vector<std::string>{R"({"event":"initialize"})", R"({"event":"level_started","level":2})"}));
}

// Lines that cannot be written are lost (the calls have no result), counted, and told once
// when they start to be lost and once when a line is written again.
TEST_F(SdkTest, LostLinesAreToldOnceWhenTheyStartAndOnceWhenTheyStop) {
    pf::Log log;
    log.SetEchoToStderr(false);
    const fs::path later = dir / "later" / "sdk-events.jsonl";  // its folder is not there yet
    pf::JsonLinesSdk sdk(later.string(), &log);
    sdk.Initialize();
    sdk.LevelStarted(0);
    sdk.LevelCompleted(0);
    EXPECT_TRUE(sdk.health().failing);
    EXPECT_EQ(sdk.health().lost, 3);
    EXPECT_EQ(sdk.health().written, 0);
    EXPECT_NE(sdk.health().lastError.find("No such file or directory"), std::string::npos) << sdk.health().lastError;
    // Three lines were lost but one message was logged, as the later losses do not change the
    // failing state.
    ASSERT_EQ(log.recent().size(), 1u);
    // A result of 0 from rfind with start position 0 means that the message begins with this text.
    EXPECT_EQ(log.recent().back().rfind("sdk: an event line was lost (" + later.string(), 0), 0u) << log.recent().back();

    // The same SDK object goes on after the folder appears; it does not have to be built again.
    fs::create_directories(later.parent_path());
    sdk.LevelStarted(1);
    sdk.LevelFailed(1);
    EXPECT_FALSE(sdk.health().failing);
    EXPECT_EQ(sdk.health().written, 2);
    ASSERT_EQ(log.recent().size(), 2u);
    EXPECT_NE(log.recent().back().find("written to " + later.string() + " again (3 lines lost"), std::string::npos)
        << log.recent().back();
    // The three lost lines are not written later, so the file starts with level 1.
    EXPECT_EQ(Lines(later),
              (std::vector<std::string>{R"({"event":"level_started","level":1})", R"({"event":"level_failed","level":1})"}));
}

}  // namespace
