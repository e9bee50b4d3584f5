/*
 * Checks how command-line arguments become an Options value or an error text. The tests go through
 * Parse, which puts a program name in front and hands the list to ParseCommandLine. Accepted lists
 * are checked field by field, while refused ones come from a table that pairs the arguments with a
 * piece of the expected message.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// The list is taken by value, so adding the name at index 0 leaves the caller's copy alone. No
// null pointer follows the last argument, so the parser has to stop at the count.
std::optional<Options> Parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "armory-run");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), error);
}

TEST(CommandLine, ReadsTheDocumentedOptions) {
    std::string error;
    auto o = Parse({"--headless", "--data-dir", "/tmp/x", "--autoplay", "20", "--seed", "7", "--log", "l.txt",
                    "--audio-out", "run.wav"}, error);
    // Stops the test on a refusal, since the lines below dereference the optional.
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_EQ(o->autoplay, 20);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->logFile, "l.txt");
    EXPECT_EQ(o->audioOut, "run.wav");
}

struct Bad {
    std::vector<const char*> args;
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in Bad's namespace; a
// failing case is then shown by its arguments rather than as raw bytes.
void PrintTo(const Bad& b, std::ostream* os) {
    for (const char* a : b.args) *os << a << ' ';
}

class CommandLineRejects : public ::testing::TestWithParam<Bad> {};

TEST_P(CommandLineRejects, WithOneClearLine) {
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, error));
    // A substring match, so a table row may give just the telling part, such as "not 'ten'" for
    // --autoplay ten.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// An absent value and an empty one are separate cases: --data-dir at the end of the list, and
// --data-dir followed by "".
INSTANTIATE_TEST_SUITE_P(Args, CommandLineRejects,
                         ::testing::Values(Bad{{"--fly"}, "unknown option '--fly'"},
                                           Bad{{"--data-dir"}, "needs a value"},
                                           Bad{{"--audio-out"}, "option --audio-out needs a value"},
                                           Bad{{"--autoplay", "0"}, "from 1 to 100000"},
                                           Bad{{"--autoplay", "ten"}, "not 'ten'"},
                                           Bad{{"--seed", "-3"}, "whole number"},
                                           Bad{{"--script", "a", "--autoplay", "2"}, "cannot be used together"},
                                           Bad{{"--data-dir", ""}, "option --data-dir needs a value, not an empty one"},
                                           Bad{{"--content", ""}, "option --content needs a value, not an empty one"},
                                           Bad{{"--log", ""}, "option --log needs a value, not an empty one"},
                                           Bad{{"--script", ""}, "option --script needs a value, not an empty one"},
                                           Bad{{"--headless", "--script", "s", "--screenshot", "a.png"},
                                               "--screenshot needs the window"},
                                           Bad{{"--screenshot", "a.png", "--autoplay", "1", "--headless"},
                                               "--screenshot needs the window"}));

TEST(CommandLine, VerboseIsOffUnlessAsked) {
    std::string error;
    auto quiet = Parse({"--headless", "--autoplay", "1"}, error);
    ASSERT_TRUE(quiet) << error;
    EXPECT_FALSE(quiet->verbose);
    // Same arguments as the quiet parse plus the flag, so the flag alone accounts for the
    // difference.
    auto verbose = Parse({"--headless", "--autoplay", "1", "--verbose"}, error);
    ASSERT_TRUE(verbose) << error;
    EXPECT_TRUE(verbose->verbose);
    EXPECT_NE(UsageText().find("--verbose"), std::string::npos);
}

}  // namespace
