// The automation scripts of tests/scripts run as a player's sessions of the real program, and
// what they leave in the data folder: the stored progress record, the SDK log, a relaunch on
// the same folder. (ctest runs each script on its own as well; here they run again so the
// files can be read afterwards.)

#include <gtest/gtest.h>

#include "support/ScratchDir.h"

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

const fs::path kScripts = fs::path(ARMORY_SOURCE_DIR) / "tests" / "scripts";

struct Outcome {
    int code = -1;
    std::string output;  // stdout and stderr
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The content folder a script names among its first three lines ("# content <dir>",
// relative to the script), as the ctest runner reads it; empty for the shipped data.
fs::path ContentOf(const fs::path& script) {
    std::ifstream in(script);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) {
        const std::string tag = "# content ";
        if (line.rfind(tag, 0) == 0) return script.parent_path() / line.substr(tag.size());
    }
    return {};
}

class Acceptance : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::ScratchDir("accept");
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Runs the program headless on `dir` as its data and working folder.
    Outcome Run(const fs::path& script, const fs::path& content) {
        std::string cmd = "cd '" + dir.string() + "' && '" + std::string(ARMORY_BINARY) +
                          "' --headless --data-dir . --script '" + script.string() + "'";
        if (!content.empty()) cmd += " --content '" + content.string() + "'";
        cmd += " 2>&1";
        Outcome r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return r;
        std::array<char, 4096> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    // Runs tests/scripts/<name>.script as ctest does: seeded from <name>.store.json when
    // there is one, with the content folder the script names.
    Outcome RunScript(const std::string& name) {
        const fs::path script = kScripts / (name + ".script");
        const fs::path seed = kScripts / (name + ".store.json");
        if (fs::exists(seed)) fs::copy_file(seed, dir / "store.json", fs::copy_options::overwrite_existing);
        return Run(script, ContentOf(script));
    }

    // Runs a script written here, on whatever the data folder holds now.
    Outcome RunLines(const std::string& text, const fs::path& content = {}) {
        const fs::path script = dir / "inline.script";
        std::ofstream(script) << text;
        return Run(script, content);
    }

    std::string StoredRecordText() {
        const json store = json::parse(ReadFile(dir / "store.json"));
        if (!store.contains("PlayerSave") || !store["PlayerSave"].is_string()) {
            ADD_FAILURE() << "store.json has no string under \"PlayerSave\": " << store.dump();
            return "{}";
        }
        return store["PlayerSave"].get<std::string>();
    }

    std::vector<json> SdkEvents() {
        std::vector<json> events;
        std::istringstream in(ReadFile(dir / "sdk-events.jsonl"));
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) events.push_back(json::parse(line));
        return events;
    }

    fs::path dir;
};

json Event(const std::string& name) { return {{"event", name}}; }
json Event(const std::string& name, int level) { return {{"event", name}, {"level", level}}; }

ordered_json FirstRunRecord() {
    ordered_json r;
    r["curentLevel"] = 0;
    r["gold"] = 50;
    r["activeGunIndex"] = 0;
    r["gunPartCount"] = 0;
    r["mergeItemCost"] = 50;
    r["buyGunCost"] = 400;
    ordered_json v2 = {{"x", 0}, {"y", 0}};
    ordered_json v4 = {{"x", 0}, {"y", 0}, {"z", 0}, {"w", 0}};
    r["currentGunIncreaseValues"] = ordered_json::array({v2, v2, v2});
    r["gunLevelsList"] = ordered_json::array({v4, v4, v4});
    r["isGunBoughtList"] = {true, false, false};
    r["mergeItemLevels"] = ordered_json::array();
    r["mergeItemActiveList"] = ordered_json::array();
    for (int i = 0; i < 9; ++i) {
        r["mergeItemLevels"].push_back(0);
        r["mergeItemActiveList"].push_back(false);
    }
    for (const char* flag : {"isTutorialDone", "buyTutorialDone", "openCaseTutorialDone", "mergeTutorialDone",
                             "battleTutorialDone", "equipTutorialDone"})
        r[flag] = false;
    return r;
}

std::vector<std::string> Keys(const ordered_json& o) {
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST_F(Acceptance, TheFirstTapLeavesTheFirstRunRecordInTheStore) {
    const Outcome r = RunScript("first-tap");
    ASSERT_EQ(r.code, 0) << r.output;

    const std::string text = StoredRecordText();
    EXPECT_EQ(text.find('\n'), std::string::npos) << "the record is stored as one line: " << text;
    const ordered_json stored = ordered_json::parse(text);
    const ordered_json expected = FirstRunRecord();
    // Key order is part of the stored form, so compare the keys as a list first.
    EXPECT_EQ(Keys(stored), Keys(expected)) << text;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(stored.value(it.key(), ordered_json()), it.value()) << "field " << it.key() << " in " << text;
    // The vectors' components are stored in x, y(, z, w) order as well.
    ASSERT_TRUE(stored["gunLevelsList"].is_array() && stored["currentGunIncreaseValues"].is_array());
    for (const auto& v : stored["gunLevelsList"]) EXPECT_EQ(Keys(v), (std::vector<std::string>{"x", "y", "z", "w"}));
    for (const auto& v : stored["currentGunIncreaseValues"]) EXPECT_EQ(Keys(v), (std::vector<std::string>{"x", "y"}));
}

// Each script's whole session as the SDK saw it.
struct SdkLogCase {
    const char* script;
    std::vector<json> events;
};
void PrintTo(const SdkLogCase& c, std::ostream* os) { *os << c.script; }

class ScriptSdkLog : public Acceptance, public ::testing::WithParamInterface<SdkLogCase> {};

TEST_P(ScriptSdkLog, HoldsTheLevelReportsOfTheSession) {
    const Outcome r = RunScript(GetParam().script);
    ASSERT_EQ(r.code, 0) << r.output;
    const std::vector<json> events = SdkEvents();
    ASSERT_EQ(events.size(), GetParam().events.size()) << ReadFile(dir / "sdk-events.jsonl");
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], GetParam().events[i]) << "line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Acceptance, ScriptSdkLog,
    ::testing::Values(SdkLogCase{"first-tap", {Event("initialize"), Event("level_started", 0)}},
                      SdkLogCase{"open-case", {Event("initialize"), Event("level_started", 0)}},
                      // A run that reaches the end reports nothing until Next Level or Restart.
                      SdkLogCase{"runner", {Event("initialize"), Event("level_started", 0)}},
                      SdkLogCase{"merge", {Event("initialize"), Event("level_started", 1)}},
                      SdkLogCase{"first-game",
                                 {Event("initialize"), Event("level_started", 0), Event("level_completed", 1),
                                  Event("level_started", 1)}}),
    [](const ::testing::TestParamInfo<SdkLogCase>& info) {
        std::string name = info.param.script;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// However the fire rate and range are tuned, steady fire keeps about range / rate bullets
// out, and the pool makes no more bullets than are ever out at once.
TEST_F(Acceptance, SteadyFireKeepsAboutRangeOverRateBulletsOut) {
    const Outcome r = RunScript("firing");
    ASSERT_EQ(r.code, 0) << r.output;
    const json d = json::parse(ReadFile(dir / "firing.json"));
    ASSERT_TRUE(d["gun"].is_object()) << d.dump();
    const json& gun = d["gun"];
    const std::pair<const char*, const char*> stats[] = {
        {"currentFireRate", "fireRate"}, {"currentFirePower", "firePower"}, {"currentFireRange", "fireRange"}};
    for (const auto& [current, base] : stats)
        EXPECT_FLOAT_EQ(gun[current].get<float>(), gun[base].get<float>()) << current;
    const double perVolley = gun["isTriple"].get<bool>() ? 3.0 : 1.0;
    const double out = gun["fireRange"].get<double>() / gun["fireRate"].get<double>();
    const int active = d["bullets"]["active"].get<int>();
    const int made = active + d["bullets"]["idle"].get<int>();
    EXPECT_GE(active, perVolley * std::floor(out)) << d["bullets"].dump();
    EXPECT_LE(active, perVolley * std::ceil(out)) << d["bullets"].dump();
    EXPECT_LE(made, perVolley * std::ceil(out)) << d["bullets"].dump();
}

// The game a first session leaves behind is the game the next launch continues: the record
// loads unchanged, the tutorials stay finished, the board and the gun come back, and a
// Restart reports the stored level as failed and started again.
TEST_F(Acceptance, ARelaunchContinuesTheFirstGame) {
    const Outcome first = RunScript("first-game");
    ASSERT_EQ(first.code, 0) << first.output;
    const std::string before = StoredRecordText();

    const fs::path content = ContentOf(kScripts / "first-game.script");
    const Outcome again = RunLines(
        "frames 5\n"
        "expect phase == Menu\n"
        "tap 0.5 0.5\n"
        "expect phase == Merge\n"
        "dump relaunch.json\n"
        "expect record.isTutorialDone == true\n"
        "expect ui.TutorialPanel.active == false\n"
        "expect ui.BattleButtonBlock.active == false\n"
        // The merged case stands again, in the first slot.
        "expect board.1 == {\"active\": true, \"level\": 1, \"slot\": 0}\n"
        "expect board.0.active == false\n"
        "expect gun.levels == [1, 0, 0, 0]\n"
        "expect ui.MergeGunLevelText.text == \"Lv.1\"\n"
        "expect ui.CostText.text == \"$65\"\n"
        "expect ui.GoldText.text == \"5\"\n"
        "click BattleButton\n"
        "expect phase == Game\n"
        "expect ui.LevelText.text == \"Level 2\"\n"
        "wait 12\n"
        "expect phase == End\n"
        "click RestartButton\n"
        "expect phase == Merge\n"
        "expect record.curentLevel == 1\n"
        "expect record.gold == 125\n",
        content);
    ASSERT_EQ(again.code, 0) << again.output;

    const json relaunched = json::parse(ReadFile(dir / "relaunch.json"));
    EXPECT_EQ(relaunched["record"], json::parse(before)) << "the record loaded at the relaunch";

    const std::vector<json> expected = {Event("initialize"),         Event("level_started", 0),
                                        Event("level_completed", 1), Event("level_started", 1),
                                        Event("initialize"),         Event("level_started", 1),
                                        Event("level_failed", 1),    Event("level_started", 1)};
    const std::vector<json> events = SdkEvents();
    ASSERT_EQ(events.size(), expected.size()) << ReadFile(dir / "sdk-events.jsonl");
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], expected[i]) << "line " << i + 1;
}

}  // namespace
