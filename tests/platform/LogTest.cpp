// The diagnostic log: kept lines, counting, and the log file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace {

// Of 600 lines, the first 100 (i = 0 to 99) drop out and i = 100 to 599 stay, so the oldest kept
// line is the even i = 100. Count looks at kept lines: "merge" was written 300 times but 250
// remain.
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
    // The log appends, so text left by an earlier run would break the exact comparison below.
    std::filesystem::remove(path);
    {
        pf::Log log;
        log.SetEchoToStderr(false);
        // Written before the file is opened, so it must not turn up in it.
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

// Echo is left at its default here, because the test depends on it being on. A line from
// Diagnostic that came before SetVerbose is not echoed later.
TEST(Log, DiagnosticLinesReachStandardErrorOnlyWhenVerbose) {
    pf::Log log;
    ::testing::internal::CaptureStderr();
    log.Diagnostic("merge");
    log.Line("save: cannot write store.json");
    log.SetVerbose(true);
    log.Diagnostic("place");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "save: cannot write store.json\nplace\n");
    EXPECT_EQ(log.Count("merge"), 1) << "kept all the same";
}

struct PrintableCase {
    std::string text;
    std::string shown;
    // Independent of escaping: a newline is escaped in the output yet is valid UTF-8.
    bool utf8;
};

TEST(Log, PrintableEscapesWhatIsNotText) {
    // A backslash is doubled so that it can't be confused with an escape. The NUL case passes its
    // length, as the string would otherwise end at "nul".
    const std::vector<PrintableCase> cases = {
        {"plain words", "plain words", true},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac", true},  // UTF-8 stays
        {"\xff\xfe", "\\xff\\xfe", false},
        {"a\nb\tc\x01", "a\\nb\\tc\\x01", true},
        {"back\\slash", "back\\\\slash", true},
        {"\xc0\xaf", "\\xc0\\xaf", false},          // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", false},  // a surrogate
        {"\xe2\x82", "\\xe2\\x82", false},          // cut short
        {std::string("nul\0in", 6), "nul\\x00in", true},
        {std::string(300, 'a'), std::string(200, 'a') + "...", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::Printable(c.text), c.shown) << c.shown;
        EXPECT_EQ(pf::IsUtf8(c.text), c.utf8) << c.shown;
    }
    // With false as the last argument a backslash stays single, while the invalid byte is still
    // escaped.
    EXPECT_EQ(pf::Printable("a\\b\xff", 200, false), "a\\b\\xff");
}

// On Linux /dev/full opens normally and refuses writes, so the failure shows after the first line,
// not at OpenFile.
TEST(Log, AFileThatTakesNoLinesIsNoticed) {
    pf::Log log;
    log.SetEchoToStderr(false);
    ASSERT_TRUE(log.OpenFile("/dev/full"));
    EXPECT_TRUE(log.fileOk());
    log.Line("first");
    EXPECT_FALSE(log.fileOk());
    EXPECT_EQ(log.Count("first"), 1);
}

}  // namespace
