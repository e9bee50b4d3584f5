// The armory-run program as a user runs it: exit codes, messages, and what it leaves in the
// data folder.

#include <gtest/gtest.h>

#include "support/ScratchDir.h"
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// What one run of the program gave back; both output streams share one string because several
// tests check that a failure prints a single line in all.
struct Result {
    int code;
    std::string output;  // stdout and stderr
};

// Runs the program through a shell, so `args` is split and unquoted there: a test can pass an
// empty value as '' and must not pass a path with spaces unquoted. The call returns only when the
// program has ended, so files it left can be checked right after.
Result RunProgram(const std::string& args, const std::string& input = {}) {
    std::string cmd = std::string(ARMORY_BINARY) + " " + args + " 2>&1";
    // The input serves as printf's format inside single quotes, so the shell command carries a
    // line break as backslash and n, and a quote or a percent sign in the input would change its
    // meaning. The program stands last in the pipe, which makes its exit status the one reported.
    if (!input.empty()) cmd = "printf '" + input + "' | " + cmd;
    Result r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    // Comes after the read loop has reached the end of output: waiting first could block for good
    // on a program that has filled the pipe.
    int status = pclose(p);
    // pclose gives a wait status, not an exit code. An exit code lies in 0 .. 255, so -1 can't be
    // mistaken for one and marks a command that didn't exit normally.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Gives each test a folder of its own, removed afterwards with all that the run left in it. Tests
// put the data folder one level below, at dir / "data", so that its absence can prove that a run
// wrote nothing.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::ScratchDir("program");
        // Succeeds as well when the folder is there already.
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates missing parent folders too, so Write("data/store.json", ...) also makes the data
    // folder. Returns the path as text, ready for a command line.
    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the text is on file
        // before any program is started to read it.
        std::ofstream(p) << text;
        return p.string();
    }
    fs::path dir;
};

TEST_F(Program, HelpAndVersion) {
    auto help = RunProgram("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("--autoplay N"), std::string::npos);
    auto version = RunProgram("--version");
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 can match only at the very start, so this tests a prefix: the version
    // number after it is left open.
    EXPECT_EQ(version.output.rfind("armory-run ", 0), 0u);
}

// The bad flag stands last, after a valid --data-dir. A program that acted on each option as it
// read it would have created the folder by the time it met --fly.
TEST_F(Program, AnUnknownFlagGivesOneLineAndTouchesNothing) {
    auto r = RunProgram("--headless --data-dir " + (dir / "data").string() + " --fly");
    EXPECT_EQ(r.code, 2);
    // Compares the whole output, so an extra line or a missing line break fails too.
    EXPECT_EQ(r.output, "armory-run: unknown option '--fly' (see --help)\n");
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(Program, ABadScriptLineIsReportedBeforeAnythingRuns) {
    std::string script = Write("bad.script", "tap 0.5 0.5\nfly away\n");
    auto r = RunProgram("--headless --data-dir " + (dir / "data").string() + " --script " + script);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("line 2: unknown command 'fly'"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "data" / "store.json"));
}

// A failed expect ends the run with 1, as a script that can't be parsed does, but by then the game
// has played: the message gives the actual value and the store is there.
TEST_F(Program, AFailedExpectNamesItsLineAndKeepsTheSave) {
    std::string script = Write("expect.script", "frames 5\ntap 0.5 0.5\nexpect record.gold == 999\n");
    auto r = RunProgram("--headless --data-dir " + (dir / "data").string() + " --script " + script);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("line 3: expect record.gold == 999 failed: it is 50"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(dir / "data" / "store.json"));
}

// One game per data folder: a second one (here the test holds the lock) gets one message
// naming the folder and a non-zero exit, and leaves the store as it was.
TEST_F(Program, ASecondGameOnTheSameDataFolderStopsWithoutTouchingIt) {
    const fs::path data = dir / "data";
    // The store is a JSON object whose PlayerSave value is itself JSON kept as a string, hence the
    // doubled escapes. The exact text matters, as it is compared byte for byte after the refused
    // run.
    const std::string stored = "{\n  \"PlayerSave\": \"{\\\"curentLevel\\\":3}\"\n}\n";
    Write("data/store.json", stored);
    // O_CREAT makes the file but not its folder, so this relies on the Write above having created
    // data/. O_CLOEXEC keeps the descriptor out of the programs that the test starts, so the lock
    // is held by the test alone.
    const int fd = ::open((data / "armory-run.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes a lock that is already taken fail the test at once instead of hanging it. A
    // flock lock belongs to the opened file, so it holds against another process that opens the
    // same path.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    std::string script = Write("play.script", "frames 5\ntap 0.5 0.5\nframes 5\n");
    auto r = RunProgram("--headless --data-dir " + data.string() + " --script " + script);
    EXPECT_EQ(r.code, 1);
    // One line break in the output means one line: no warning or second message may come with the
    // refusal.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find("the data folder " + data.string() + " is in use by another armory-run"), std::string::npos)
        << r.output;
    std::ifstream in(data / "store.json");
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), stored);
    // The events file must not appear either: the refusal has to come before any of the run's
    // output files is opened.
    EXPECT_FALSE(fs::exists(data / "sdk-events.jsonl"));

    ::close(fd);  // the first game ends: the folder is free
    // The same command now succeeds, which shows that the lock alone caused the refusal. Closing
    // the descriptor doesn't delete the lock file, so what counts is the lock held on it and not
    // that the file exists.
    r = RunProgram("--headless --data-dir " + data.string() + " --script " + script);
    EXPECT_EQ(r.code, 0) << r.output;
}

// A run whose publisher events (or saves) could not be written ends non-zero, saying why.
TEST_F(Program, ARunThatLostEventsSaysSoAndExitsNonZero) {
    // A folder can't be opened as a file for writing, whoever runs the test; taking away write
    // permission wouldn't stop a test run as root.
    fs::create_directories(dir / "data" / "sdk-events.jsonl");  // a folder where the file should be
    // The last line checks from inside the run that the failure shows in the game's state while it
    // is still playing.
    std::string script = Write("play.script", "frames 5\ntap 0.5 0.5\nframes 5\nexpect events.failing == true\n");
    auto r = RunProgram("--headless --data-dir " + (dir / "data").string() + " --script " + script);
    // A failed expect would exit with 1 as well, so only the message checked next proves that the
    // lost events are the cause.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("armory-run: publisher events could not be written ("), std::string::npos) << r.output;
    EXPECT_TRUE(fs::exists(dir / "data" / "store.json")) << "the saves went on";
}

// Runs that cannot do what they were asked end with one line and a non-zero exit, whatever
// the script holds or wherever the output goes. "{dir}" stands for the test's own folder.
struct BadRun {
    // Also becomes the test's name in the suite below, so it may hold only letters, digits and
    // underscores and must differ from case to case.
    const char* what;
    std::string args;
    std::string script;  // written to {dir}/s.script when not empty
    // In the table 2 goes with a command line that is refused, and 1 with a script, dump or log
    // file that fails.
    int code;
    std::string message;  // part of the one line printed
};
// googletest finds this by argument-dependent lookup and shows the name in its reports; without it
// a parameter would be printed as raw bytes.
void PrintTo(const BadRun& b, std::ostream* os) { *os << b.what; }

// Uses WithParamInterface because Program already derives from ::testing::Test; TestWithParam
// would bring in a second Test base.
class BadRuns : public Program, public ::testing::WithParamInterface<BadRun> {};

// Replaces every "{dir}", searching from the start again each time; 5 is the length of that mark.
// With the folder /tmp/x, "{dir}/data --script {dir}/s.script" becomes "/tmp/x/data --script
// /tmp/x/s.script". The loop ends only because the folder's own path doesn't contain the mark.
std::string Expand(std::string text, const fs::path& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir.string());
    return text;
}

TEST_P(BadRuns, EndWithOneLineAndAnExitCode) {
    const BadRun& c = GetParam();
    if (!c.script.empty()) Write("s.script", c.script);
    auto r = RunProgram(Expand(c.args, dir));
    EXPECT_EQ(r.code, c.code) << r.output;
    // A failing case could print a huge line back, so the report is cut to 2000 characters.
    EXPECT_NE(r.output.find(Expand(c.message, dir)), std::string::npos) << r.output.substr(0, 2000);
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output.substr(0, 2000);
    // A single line isn't enough: some scripts hold lines of 200,000 bytes and more, and a message
    // that quoted one in full would still count as one line.
    EXPECT_LT(r.output.size(), 1000u);
}

// The script path must match the name s.script under which EndWithOneLineAndAnExitCode writes the
// case's script.
const std::string kScriptRun = "--headless --data-dir {dir}/data --script {dir}/s.script";

// The nesting cases hit different limits: 2000 brackets each way after "expect phase == " make
// 4016 bytes, within the 4096 of a line, so the depth check answers; with 100,000 each way the
// length check comes first. Bytes that are not UTF-8 must come back escaped: in \xc3\x28 the first
// byte needs a continuation byte, 0x28 is a plain "(", and the message shows \xc3(. /dev/full can
// be opened but fails when written to, so those cases need the write itself to be checked.
INSTANTIATE_TEST_SUITE_P(
    Runs, BadRuns,
    ::testing::Values(
        BadRun{"ExpectValueNotUtf8", kScriptRun, "frames 1\nexpect phase == \xff\xfe\n", 1,
               "line 2: expect's value is not valid UTF-8 text in 'expect phase == \\xff\\xfe'"},
        BadRun{"ExpectValueNestedDeep", kScriptRun, "expect phase == " + std::string(2000, '[') + std::string(2000, ']'), 1,
               "line 1: expect's value is nested deeper than 32 levels"},
        BadRun{"ExpectValueNested100000Deep", kScriptRun,
               "frames 1\nexpect phase == " + std::string(100000, '[') + std::string(100000, ']') + "\n", 1,
               "line 2: longer than 4096 bytes"},
        BadRun{"VeryLongLine", kScriptRun, "frames 1 " + std::string(1 << 20, 'x'), 1, "line 1: longer than 4096 bytes"},
        BadRun{"UnknownCommandNotUtf8", kScriptRun, "\xc3\x28 1\n", 1, "line 1: unknown command '\\xc3('"},
        BadRun{"FailedExpectOfAWordWithBackslashes", kScriptRun, "frames 1\nexpect phase == a\\b\n", 1,
               "line 2: expect phase == \"a\\\\b\" failed: it is \"Menu\""},
        BadRun{"DumpToAFullDevice", kScriptRun, "frames 1\ndump /dev/full\n", 1, "line 2: cannot write '/dev/full'"},
        BadRun{"DumpIntoAMissingFolder", kScriptRun, "dump {dir}/no/such/state.json\n", 1, "line 1: cannot write"},
        BadRun{"ScriptIsAFolder", "--headless --data-dir {dir}/data --script {dir}", "", 1, "it is a folder"},
        BadRun{"LogToAFullDevice", "--headless --data-dir {dir}/data --autoplay 1 --log /dev/full", "", 1,
               "cannot write the log file '/dev/full'"},
        BadRun{"LogIsAFolder", "--headless --data-dir {dir}/data --autoplay 1 --log {dir}", "", 1,
               "cannot write the log file '{dir}'"},
        BadRun{"EmptyDataDir", "--headless --autoplay 1 --data-dir ''", "", 2, "--data-dir needs a value, not an empty one"},
        BadRun{"EmptyContent", "--check-data --content ''", "", 2, "--content needs a value, not an empty one"},
        BadRun{"ScreenshotHeadless", "--headless --data-dir {dir}/data --autoplay 1 --screenshot {dir}/a.png", "", 2,
               "--screenshot needs the window"}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return std::string(info.param.what); });

// Standard error carries warnings and errors; the diagnostic lines of play stay in the log
// file, and reach standard error only with --verbose.
TEST_F(Program, DiagnosticLinesStayInTheLogUnlessVerbose) {
    // Counts lines that equal `line` exactly; a longer line that merely contains the word isn't
    // counted.
    auto lines = [](const std::string& text, const std::string& line) {
        int n = 0;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) n += l == line;
        return n;
    };
    const std::string log = (dir / "log.txt").string();
    // The two runs use separate new data folders, a and b, so that neither starts from the other's
    // save and their counts can be compared.
    auto quiet = RunProgram("--headless --data-dir " + (dir / "a").string() + " --autoplay 1 --log " + log);
    ASSERT_EQ(quiet.code, 0) << quiet.output;
    EXPECT_EQ(lines(quiet.output, "enemy"), 0) << quiet.output;
    std::ifstream in(log);
    // The parentheses around the first iterator keep this from being read as the declaration of a
    // function.
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes the last check mean something: with no such line in the log, the comparison would pass
    // as 0 == 0.
    EXPECT_GT(lines(kept, "enemy"), 0) << kept;

    auto verbose = RunProgram("--headless --data-dir " + (dir / "b").string() + " --autoplay 1 --verbose");
    ASSERT_EQ(verbose.code, 0) << verbose.output;
    // Relies on two autoplay runs from empty folders playing alike, so standard error must carry
    // as many of these lines as the log did.
    EXPECT_EQ(lines(verbose.output, "enemy"), lines(kept, "enemy")) << verbose.output;
}

// A stored level at the 32-bit limit: the built-in player names it as its label does, one
// more, without wrapping, and the record never goes negative.
TEST_F(Program, AutoplayAtTheLevelLimitCountsOnWithoutWrapping) {
    // 2147483647 is 2^31 - 1, the largest value of a signed 32-bit number, so adding even one to
    // any of these fields needs a wider type or a cap.
    nlohmann::json record = nlohmann::json::parse(
        R"({"curentLevel":2147483647,"gold":2147483647,"gunPartCount":2147483647,"mergeItemCost":2147483647,"buyGunCost":2147483647})");
    // The record is dumped to text first and then stored as a string value, which gives the
    // JSON-within-JSON form that the store uses.
    Write("data/store.json", nlohmann::json{{"PlayerSave", record.dump()}}.dump());
    auto r = RunProgram("--headless --data-dir " + (dir / "data").string() + " --autoplay 1");
    EXPECT_EQ(r.code, 0) << r.output;
    // The label shows the stored level plus one: 2147483647 + 1 = 2147483648. A sum that wrapped
    // would print -2147483648, which the next check rules out.
    EXPECT_NE(r.output.find("level 2147483648  gold "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("-2147483648"), std::string::npos) << r.output;
}

// With neither a script nor --autoplay there is nothing to play, and that counts as a command line
// error, hence 2.
TEST_F(Program, HeadlessNeedsSomethingToDo) {
    auto r = RunProgram("--headless --data-dir " + (dir / "data").string());
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("nothing to run headless"), std::string::npos);
}

// "-" in place of a script path makes the program read standard input. The expect at the end
// proves that the commands were carried out, since a phase other than Merge would exit with 1.
TEST_F(Program, ScriptFromStandardInput) {
    auto r = RunProgram("--headless --data-dir " + (dir / "data").string() + " --script -",
                 "frames 3\\ntap 0.5 0.5\\nexpect phase == Merge\\n");
    EXPECT_EQ(r.code, 0) << r.output;
}

// The baseline for the BrokenData cases below: as the unbroken data passes, a refusal there comes
// from the damage done to the copy.
TEST_F(Program, CheckDataPassesOnTheGamesData) {
    auto r = RunProgram("--check-data");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("data: ok"), std::string::npos);
}

// A copy of the game's data with one thing broken must fail with a message naming the place.
struct Breakage {
    // Free text with spaces, shown by PrintTo; unlike BadRun's it isn't used as the test's name.
    const char* what;
    // Changes the copy in place. It throws when the data lacks what it wants to break, which fails
    // the test rather than checking an undamaged copy.
    std::function<void(const fs::path& copy)> damage;
    const char* message;  // part of the expected message
};
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.what; }

class BrokenData : public Program, public ::testing::WithParamInterface<Breakage> {};

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}
// Writes the whole file anew, with its layout and key order those of the JSON library. An object
// there holds each key once, and dump throws on text that isn't UTF-8, so repeated keys and bad
// bytes go through ReplaceText.
void WriteJson(const fs::path& p, const nlohmann::json& j) { std::ofstream(p) << j.dump(2); }
using nlohmann::json;
// `edit` works on the parsed document by reference, and the file is written only after it returns;
// if it throws, the file stays as it was.
void EditJson(const fs::path& p, const std::function<void(json&)>& edit) {
    auto j = ReadJson(p);
    edit(j);
    WriteJson(p, j);
}
// Replaces the first `from` in the file's text (for what a JSON writer would not write).
void ReplaceText(const fs::path& p, const std::string& from, const std::string& to) {
    std::ifstream in(p);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find(from);
    // The search is for exact text, spacing included, so a change in how the data files are laid
    // out ends here with a clear reason.
    if (at == std::string::npos) throw std::runtime_error(p.string() + " has no " + from);
    text.replace(at, from.size(), to);
    // The text is already in memory, so emptying the file under the open reader loses nothing.
    std::ofstream(p) << text;
}
// Declared ahead because EditObject uses it before its definition.
fs::path FirstLevel(const fs::path& copy);
// Edits the first object of `kind` in the first level.
void EditObject(const fs::path& copy, const std::string& kind, const std::function<void(json&)>& edit) {
    EditJson(FirstLevel(copy), [&](json& j) {
        for (auto& o : j["objects"])
            if (o["kind"] == kind) {
                // `o` refers into the document, so the edit reaches what EditJson writes.
                // Returning here leaves later objects of the same kind alone.
                edit(o);
                return;
            }
        throw std::runtime_error("the first level has no " + kind);
    });
}
fs::path FirstLevel(const fs::path& copy) {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(copy / "levels")) files.push_back(e.path());
    // A directory is listed in no set order; sorting makes the first level the same on every
    // machine, and several expected messages name it as 01-first-steps.json.
    std::sort(files.begin(), files.end());
    // Must come before front(), which is undefined on an empty vector.
    if (files.empty()) throw std::runtime_error("the game's data has no level files");
    return files.front();
}

TEST_P(BrokenData, IsRefusedWithAClearMessage) {
    fs::path copy = dir / "data";
    // Copies from the source tree, so the damage never reaches the game's real data.
    fs::copy(fs::path(ARMORY_SOURCE_DIR) / "data", copy, fs::copy_options::recursive);
    GetParam().damage(copy);
    auto r = RunProgram("--check-data --content " + copy.string());
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    // One line even where the damage is in several files, as with the moving gates: a single
    // message is expected, not a list.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

// No name function is given, so googletest numbers these cases; their descriptions hold spaces,
// which test names can't.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenData,
    ::testing::Values(
        Breakage{"unknown kind",
                 [](const fs::path& c) {
                     auto p = FirstLevel(c);
                     auto j = ReadJson(p);
                     j["objects"][0]["kind"] = "Dragon";
                     WriteJson(p, j);
                 },
                 "unknown object kind 'Dragon'"},
        Breakage{"missing position",
                 [](const fs::path& c) {
                     auto p = FirstLevel(c);
                     auto j = ReadJson(p);
                     // Takes the second object, so the expected "objects[1]" shows that the
                     // message counts from 0 and names the right entry.
                     j["objects"][1].erase("position");
                     WriteJson(p, j);
                 },
                 "objects[1]"},
        Breakage{"position of the wrong type",
                 [](const fs::path& c) {
                     auto p = FirstLevel(c);
                     auto j = ReadJson(p);
                     j["objects"][2]["position"] = "left";
                     WriteJson(p, j);
                 },
                 "field 'position': expected [x, y, z]"},
        Breakage{"newer file version",
                 [](const fs::path& c) {
                     auto p = FirstLevel(c);
                     auto j = ReadJson(p);
                     j["version"] = 9;
                     WriteJson(p, j);
                 },
                 "field 'version'"},
        Breakage{"level that is not JSON",
                 [](const fs::path& c) { std::ofstream(FirstLevel(c)) << "{ \"version\": 1, "; },
                 "not valid JSON"},
        Breakage{"no level files",
                 [](const fs::path& c) {
                     // Only the files go and the levels folder stays, so this tests an empty
                     // folder and not a missing one.
                     for (auto& e : fs::directory_iterator(c / "levels")) fs::remove(e.path());
                 },
                 "no level files"},
        Breakage{"tuning section of the wrong type",
                 [](const fs::path& c) {
                     auto j = ReadJson(c / "tuning.json");
                     j["PlayerController"] = "fast";
                     WriteJson(c / "tuning.json", j);
                 },
                 "PlayerController"},
        Breakage{"tuning of an unknown version",
                 [](const fs::path& c) { EditJson(c / "tuning.json", [](json& j) { j["version"] = 2; }); },
                 "tuning.json: field 'version': is 2, this game reads version 1"},
        Breakage{"tuning without a version",
                 [](const fs::path& c) { EditJson(c / "tuning.json", [](json& j) { j.erase("version"); }); },
                 "tuning.json: field 'version': missing"},
        Breakage{"gate type past the known three",
                 [](const fs::path& c) { EditObject(c, "Gate", [](json& o) { o["type"] = 3; }); },
                 "(Gate 'RateUp'): field 'type': 3 is outside 0 .. 2"},
        Breakage{"moving gate type below zero",
                 [](const fs::path& c) {
                     // Goes through all the levels, since which of them holds a moving gate isn't
                     // fixed here.
                     for (auto& e : fs::directory_iterator(c / "levels")) {
                         auto j = ReadJson(e.path());
                         for (auto& o : j["objects"])
                             if (o["kind"] == "MovingGate") o["type"] = -1;
                         WriteJson(e.path(), j);
                     }
                 },
                 "(MovingGate"},
        Breakage{"level length that is not a number",
                 [](const fs::path& c) { EditJson(FirstLevel(c), [](json& j) { j["length"] = "abc"; }); },
                 "01-first-steps.json: field 'length': expected a number"},
        Breakage{"level length that disagrees with the track",
                 [](const fs::path& c) { EditJson(FirstLevel(c), [](json& j) { j["length"] = 250; }); },
                 "field 'length': 250.000000 disagrees with the track, whose Ground ends at z 210.000000"},
        Breakage{"level without a length",
                 [](const fs::path& c) { EditJson(FirstLevel(c), [](json& j) { j.erase("length"); }); },
                 "field 'length': missing"},
        Breakage{"floor size of zero",
                 [](const fs::path& c) {
                     // Components count from 0, so the 0 in {40, 0, 40} is reported as component
                     // 1.
                     EditJson(c / "tuning.json", [](json& j) { j["MergeManager"]["floorSize"] = {40, 0, 40}; });
                 },
                 "tuning.json: MergeManager: field 'floorSize': component 1 is 0; a size must be above 0"},
        Breakage{"negative gate width",
                 [](const fs::path& c) { EditJson(c / "tuning.json", [](json& j) { j["Gate"]["width"] = -2.8; }); },
                 "Gate: field 'width': -2.8 is a size and must be above 0"},
        Breakage{"duplicate key in a level object",
                 [](const fs::path& c) {
                     // A parser that kept the last of two equal keys would quietly turn this Money
                     // into a Bonus; the check has to see the repeated key itself.
                     ReplaceText(FirstLevel(c), "\"kind\": \"Money\",", "\"kind\": \"Money\", \"kind\": \"Bonus\",");
                 },
                 "01-first-steps.json: objects[3]: field 'kind': given twice"},
        Breakage{"duplicate key in a tuning section",
                 [](const fs::path& c) { ReplaceText(c / "tuning.json", "\"income\": 5,", "\"income\": 5, \"income\": 500,"); },
                 "tuning.json: LevelManager: field 'income': given twice"},
        Breakage{"duplicate top-level key",
                 [](const fs::path& c) { ReplaceText(FirstLevel(c), "\"version\": 1,", "\"version\": 1, \"version\": 1,"); },
                 "01-first-steps.json: field 'version': given twice"},
        Breakage{"bad bytes in a kind",
                 [](const fs::path& c) { EditObject(c, "Bonus", [](json& o) { o["kind"] = "Bo\nnus\u0001"; }); },
                 "unknown object kind 'Bo\\nnus\\x01'"},
        Breakage{"bytes that are not UTF-8",
                 [](const fs::path& c) { ReplaceText(FirstLevel(c), "\"First steps\"", "\"First \xff steps\""); },
                 "not valid JSON"},
        Breakage{"a number too large for a double",
                 [](const fs::path& c) { ReplaceText(FirstLevel(c), "\"version\": 1,", "\"version\": 1, \"big\": 55555E55555,"); },
                 "01-first-steps.json: not valid JSON ([json.exception.out_of_range.406] number overflow"},
        Breakage{"nesting past the limit",
                 [](const fs::path& c) {
                     // The nested value stands before "version", so the reader meets it while the
                     // rest of the file is still to come. 100,000 levels would also overflow the
                     // stack of a reader that recursed without a limit.
                     ReplaceText(FirstLevel(c), "\"version\": 1,",
                                 "\"deep\": " + std::string(100000, '[') + std::string(100000, ']') + ", \"version\": 1,");
                 },
                 "01-first-steps.json: deep"},
        Breakage{"a gun part piece without a colour",
                 [](const fs::path& c) {
                     // Only the second piece loses its colour, so checking just the first one
                     // would miss it.
                     EditJson(c / "tuning.json", [](json& j) { j["GunPart"]["kinds"]["magazine"]["pieces"][1].erase("color"); });
                 },
                 "field 'color': missing"},
        Breakage{"a merge effect with a colour of its own",
                 [](const fs::path& c) {
                     EditJson(c / "tuning.json", [](json& j) { j["MergeItem"]["mergeEffect"]["color"] = "#ffffff"; });
                 },
                 "MergeItem: mergeEffect: field 'color': this effect takes the colour of what it shows"},
        Breakage{"more objects than a level holds",
                 [](const fs::path& c) {
                     // Adds objects while there are 2000 or fewer and so stops at 2001, one past
                     // the limit, however many the level had.
                     EditJson(FirstLevel(c), [](json& j) {
                         while (j["objects"].size() <= 2000) j["objects"].push_back({{"kind", "Friend"}, {"position", {3, 0, 20}}});
                     });
                 },
                 "field 'objects': the level has 2001 objects; a level holds at most 2000"},
        Breakage{"more colliders than a level holds",
                 [](const fs::path& c) {
                     EditJson(FirstLevel(c), [](json& j) {
                         // The expected text leaves out the total, so the case doesn't depend on
                         // how many colliders each platform makes, only on 80 of them passing
                         // 1000.
                         for (int i = 0; i < 80; ++i)
                             j["objects"].push_back({{"kind", "Platform"}, {"position", {2.4, 0, 180}}, {"count", 6}, {"money", 12}});
                     });
                 },
                 "colliders; a level holds at most 1000"}));

}  // namespace
