/*
 * Checks the script language by calling its functions directly, without starting a game.
 * ParseScript turns text into a list of commands or into an error that names the line, LookUpPath
 * finds a value in a JSON dump by its dotted path, and CompareValues judges two values under an
 * operator. Tables hold the refused scripts and the comparisons, while accepted scripts are
 * checked field by field. The tests share no state.
 */
#include <gtest/gtest.h>

#include "app/ScriptDriver.h"

namespace {

struct BadLine {
    const char* script;
    const char* expected;  // part of the message
};
void PrintTo(const BadLine& b, std::ostream* os) { *os << '"' << b.script << '"'; }

class ScriptRejects : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptRejects, NamesTheLineAndTheProblem) {
    std::vector<ScriptCommand> out;
    std::string error;
    EXPECT_FALSE(ParseScript(GetParam().script, out, error));
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptRejects,
    ::testing::Values(BadLine{"frames 3\njump 1\n", "line 2: unknown command 'jump'"},
                      BadLine{"frames -1", "line 1: frames needs"},
                      BadLine{"wait soon", "line 1: wait needs"},
                      BadLine{"tap 1.5 0.5", "a point is X Y"},
                      BadLine{"tap 0.5", "a point is X Y"},
                      BadLine{"tap @", "'@' needs"},
                      BadLine{"drag 0 0 1 1 0", "frame count"},
                      BadLine{"click", "click takes one word"},
                      BadLine{"expect phase ~ Merge", "unknown comparison"},
                      BadLine{"focus", "focus takes on or off"},
                      BadLine{"focus lost", "focus takes on or off"},
                      BadLine{"# fine\n\n  release now", "line 3: release takes nothing"},
                      BadLine{"expect phase == \xff", "line 1: expect's value is not valid UTF-8 text in 'expect phase == \\xff'"},
                      BadLine{"expect phase == [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
                              "line 1: expect's value is nested deeper than 32 levels"},
                      BadLine{"tap 0.5 0.5\n\xc3\x28", "line 2: unknown command '\\xc3('"}));

// Tries both limits at their edge: one byte too many is refused even when the line is all spaces,
// and a value nested exactly kMaxValueDepth deep passes.
TEST(ScriptParse, BoundsLineLengthAndValueNesting) {
    std::vector<ScriptCommand> out;
    std::string error;
    EXPECT_FALSE(ParseScript("frames 1\n" + std::string(kMaxLineBytes + 1, ' ') + "\n", out, error));
    // The message quotes only the first 60 bytes of the line, so its own length stays bounded.
    EXPECT_EQ(error, "line 2: longer than 4096 bytes, in '" + std::string(60, ' ') + "...'");
    const std::string deepest = std::string(kMaxValueDepth, '[') + std::string(kMaxValueDepth, ']');
    EXPECT_TRUE(ParseScript("expect phase == " + deepest, out, error)) << error;
    EXPECT_TRUE(ParseScript("expect phase == caf\xc3\xa9", out, error)) << error;
    // The two bytes \xc3\xa9 are one valid UTF-8 character and must come through unchanged. back()
    // is the command just parsed, whether or not earlier ones remain in `out`.
    EXPECT_EQ(out.back().value, "caf\xc3\xa9");
}

TEST(ScriptParse, ReadsEveryCommandAndSkipsComments) {
    const char* text =
        "# a first game\n"
        "tap 0.5 0.5   # the title\n"
        "drag @Case0 @OpenPlatform 20\n"
        "wait 1.5\n"
        "expect record.gunLevelsList.0.x == 1\n"
        "expect phase == Merge\n"
        "key space\n"
        "focus off\n"
        "focus on\n";
    std::vector<ScriptCommand> out;
    std::string error;
    ASSERT_TRUE(ParseScript(text, out, error)) << error;
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[0].verb, ScriptCommand::Verb::Tap);
    EXPECT_EQ(out[0].line, 2);
    EXPECT_FLOAT_EQ(out[0].p.x, 0.5f);
    EXPECT_EQ(out[1].p.name, "Case0");
    EXPECT_EQ(out[1].q.name, "OpenPlatform");
    EXPECT_EQ(out[1].count, 20);
    EXPECT_FLOAT_EQ(out[2].seconds, 1.5f);
    EXPECT_EQ(out[3].value, nlohmann::json(1));
    EXPECT_EQ(out[4].value, nlohmann::json("Merge"));  // a bare word is a string
    EXPECT_EQ(out[5].word, "space");
    EXPECT_EQ(out[6].verb, ScriptCommand::Verb::Focus);
    // Focus keeps its state in `count`: 0 for off, 1 for on.
    EXPECT_EQ(out[6].count, 0);
    EXPECT_EQ(out[7].count, 1);
}

// A number in a path picks an array element, counted from 0. Null answers an index past the end, a
// missing key, and a path that goes on below a plain value such as a string.
TEST(ScriptPaths, LookUpDottedPathsWithIndices) {
    auto dump = nlohmann::json::parse(R"({"record":{"gunLevelsList":[{"x":1,"y":0}]},"ui":{"CostText":{"text":"$55"}}})");
    ASSERT_NE(LookUpPath(dump, "record.gunLevelsList.0.x"), nullptr);
    EXPECT_EQ(*LookUpPath(dump, "record.gunLevelsList.0.x"), 1);
    EXPECT_EQ(*LookUpPath(dump, "ui.CostText.text"), "$55");
    EXPECT_EQ(LookUpPath(dump, "record.gunLevelsList.1.x"), nullptr);
    EXPECT_EQ(LookUpPath(dump, "record.missing"), nullptr);
    EXPECT_EQ(LookUpPath(dump, "ui.CostText.text.more"), nullptr);
}

struct Comparison {
    nlohmann::json actual;
    const char* op;
    nlohmann::json expected;
    bool holds;
};
void PrintTo(const Comparison& c, std::ostream* os) { *os << c.actual << ' ' << c.op << ' ' << c.expected; }

class ScriptCompare : public ::testing::TestWithParam<Comparison> {};

TEST_P(ScriptCompare, ComparesLikeAPersonWould) {
    const auto& c = GetParam();
    EXPECT_EQ(CompareValues(c.actual, c.op, c.expected), c.holds) << c.actual << " " << c.op << " " << c.expected;
}

// 0.1f + 0.2f is a float sum that isn't exactly the double 0.3, so equality needs a tolerance.
// Whole and decimal numbers compare by value, while null doesn't count as 0.
INSTANTIATE_TEST_SUITE_P(
    Values, ScriptCompare,
    ::testing::Values(Comparison{0.1f + 0.2f, "==", 0.3, true},  // float spelling is free
                      Comparison{50, "==", 50.0, true}, Comparison{49, ">=", 50, false},
                      Comparison{50, "<=", 50, true}, Comparison{50, "<", 50, false},
                      Comparison{"Merge", "==", "Merge", true}, Comparison{"Merge", "!=", "Game", true},
                      Comparison{true, "==", true, true}, Comparison{nullptr, "==", 0, false}));

}  // namespace
