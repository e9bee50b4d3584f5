// The diagnostic log: kept lines, counting, and the log file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Log.h"

namespace {

TEST(Log, KeepsTheLast500LinesAndCountsEqualOnes) {
    pf::Log log;
    log.SetEchoToStderr(false);
    for (int i = 0; i < 600; ++i) log.Line(i % 2 == 0 ? "merge" : "place " + std::to_string(i));
    EXPECT_EQ(log.recent().size(), 500u);
    EXPECT_EQ(log.recent()[0], "merge");  // line 100
    EXPECT_EQ(log.recent()[1], "place 101");
    EXPECT_EQ(log.recent().back(), "place 599");
    EXPECT_EQ(log.Count("merge"), 250);
    EXPECT_EQ(log.Count("place"), 0) << "whole lines only";
}

TEST(Log, AppendsEveryLineToItsFile) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "armory-log-test.txt";
    std::filesystem::remove(path);
    {
        pf::Log log;
        log.SetEchoToStderr(false);
        log.Line("before");
        ASSERT_TRUE(log.OpenFile(path.string()));
        log.Line("player");
        log.Line("enemy");
        std::ifstream in(path);  // readable while the log is still open
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(all, "player\nenemy\n");
    }
    std::filesystem::remove(path);
    pf::Log log;
    EXPECT_FALSE(log.OpenFile("/nonexistent-dir/x/log.txt"));
}

}  // namespace
