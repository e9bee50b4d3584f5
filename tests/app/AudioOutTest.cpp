// What a player hears, checked on the --audio-out file of scripted sessions: each sound is
// found by matching its synthesized samples against the mix at the start of every frame
// (the mixer starts a sound at the first sample of the frame that played it), so the test
// knows which sound starts when, and silence is checked sample by sample.

#include <gtest/gtest.h>

#include "support/ScratchDir.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "flow/SoundNames.h"
#include "platform/AudioSynth.h"
#include "platform/WavWriter.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr char kDoneTutorials[] =
    R"({"PlayerSave":"{\"curentLevel\":0,\"gold\":50,\"activeGunIndex\":0,\"gunPartCount\":0,\"mergeItemCost\":50,\"buyGunCost\":400,\"currentGunIncreaseValues\":[{\"x\":0,\"y\":0},{\"x\":0,\"y\":0},{\"x\":0,\"y\":0}],\"gunLevelsList\":[{\"x\":0,\"y\":0,\"z\":0,\"w\":0},{\"x\":0,\"y\":0,\"z\":0,\"w\":0},{\"x\":0,\"y\":0,\"z\":0,\"w\":0}],\"isGunBoughtList\":[true,false,false],\"mergeItemLevels\":[0,0,0,0,0,0,0,0,0],\"mergeItemActiveList\":[false,false,false,false,false,false,false,false,false],\"isTutorialDone\":true,\"buyTutorialDone\":true,\"openCaseTutorialDone\":true,\"mergeTutorialDone\":true,\"battleTutorialDone\":true,\"equipTutorialDone\":true}"})";

const GameContent& Content() {
    static const GameContent content = LoadGameContent(DefaultContentDir());
    return content;
}

// A session: the script's dumps (in order) and the mixed sound.
struct Session {
    int code = -1;
    std::string output;
    std::vector<json> dumps;
    pf::WavData wav;
    fs::path dataDir;
};

class AudioOut : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::ScratchDir("audio");
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "store.json") << kDoneTutorials;
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Runs the script (each "dump" line gets a file of its own) on the money lane: 24 bills
    // three units apart in the middle of a straight track, so the runner takes them all.
    Session Run(std::string script, const std::string& name = "session") {
        Session s;
        s.dataDir = dir / "data";
        int dumps = 0;
        std::string text, line;
        std::istringstream in(script);
        while (std::getline(in, line))
            text += line == "dump" ? "dump " + (dir / (name + "-" + std::to_string(dumps++) + ".json")).string() + "\n"
                                   : line + "\n";
        std::ofstream(dir / (name + ".script")) << text;
        const fs::path wav = dir / (name + ".wav");
        std::string cmd = std::string(ARMORY_BINARY) + " --headless --content " + ARMORY_TEST_FIXTURES +
                          "/money-lane --data-dir " + s.dataDir.string() + " --script " +
                          (dir / (name + ".script")).string() + " --audio-out " + wav.string() + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) s.output.append(buf.data(), n);
        const int status = pclose(p);
        s.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        for (int i = 0; i < dumps; ++i) {
            std::ifstream f(dir / (name + "-" + std::to_string(i) + ".json"));
            s.dumps.push_back(json::parse(f, nullptr, false));
        }
        std::string error;
        EXPECT_TRUE(pf::ReadWav(wav.string(), s.wav, &error)) << error;
        return s;
    }

    fs::path dir;
};

const pf::SoundRecipe& Recipe(const std::string& name) {
    for (const auto& s : Content().sound.sounds)
        if (s.name == name) return s;
    throw std::runtime_error("no sound " + name);
}

int Block() { return Content().sound.mixer.sampleRate / 60; }

// The mix taken apart into the sounds that made it. The mixer starts each sound at the
// first sample of a frame, at full gain, times the master gain, and stays below its
// limiter's threshold here, so the mix is exactly a sum of synthesized sounds at frame
// starts. Greedily, the best-matching (sound, frame) is found, where the match is the
// projection of the mix onto the sound as a share of the sound itself (1 when it is
// there alone), and subtracted; until nothing matches half. What is left over (the
// residual) is what no known sound explains.
struct Heard {
    std::map<std::string, std::vector<int>> starts;  // frames (from 0) by sound, in order
    double residualShare = 0.0;                      // energy left over / energy of the mix
    std::vector<int> Of(const std::string& name) const {
        auto it = starts.find(name);
        return it == starts.end() ? std::vector<int>{} : it->second;
    }
};

Heard Decompose(std::vector<float> mix, const std::vector<std::string>& names) {
    const int block = Block();
    const double master = Content().sound.mixer.masterGain;
    const int blocks = static_cast<int>(mix.size()) / block;
    std::vector<std::vector<float>> t;
    for (const auto& n : names) t.push_back(pf::Synthesize(Recipe(n), Content().sound.mixer.sampleRate));
    auto score = [&](std::size_t k, int b) {
        const std::size_t at = static_cast<std::size_t>(b) * block;
        const std::size_t n = std::min(t[k].size(), mix.size() - at);
        double dot = 0.0, self = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            dot += static_cast<double>(mix[at + i]) * t[k][i];
            self += static_cast<double>(t[k][i]) * t[k][i];
        }
        return self > 0.0 ? dot / (self * master) : 0.0;
    };
    std::vector<std::vector<double>> scores(names.size(), std::vector<double>(static_cast<std::size_t>(blocks)));
    for (std::size_t k = 0; k < names.size(); ++k)
        for (int b = 0; b < blocks; ++b) scores[k][static_cast<std::size_t>(b)] = score(k, b);
    const double total = std::inner_product(mix.begin(), mix.end(), mix.begin(), 0.0);

    Heard heard;
    for (int round = 0; round < 10000; ++round) {
        std::size_t bestK = 0;
        int bestB = -1;
        double best = 0.5;
        for (std::size_t k = 0; k < names.size(); ++k)
            for (int b = 0; b < blocks; ++b)
                if (scores[k][static_cast<std::size_t>(b)] > best) {
                    best = scores[k][static_cast<std::size_t>(b)];
                    bestK = k;
                    bestB = b;
                }
        if (bestB < 0) break;
        heard.starts[names[bestK]].push_back(bestB);
        const std::size_t at = static_cast<std::size_t>(bestB) * block;
        const std::size_t n = std::min(t[bestK].size(), mix.size() - at);
        for (std::size_t i = 0; i < n; ++i) mix[at + i] -= static_cast<float>(master * t[bestK][i]);
        // Only the frames whose window overlaps the subtracted stretch change.
        const int last = bestB + static_cast<int>(n) / block + 1;
        for (std::size_t k = 0; k < names.size(); ++k) {
            const int first = std::max(0, bestB - static_cast<int>(t[k].size()) / block - 1);
            for (int b = first; b <= std::min(blocks - 1, last); ++b) scores[k][static_cast<std::size_t>(b)] = score(k, b);
        }
    }
    for (auto& [name, frames] : heard.starts) std::sort(frames.begin(), frames.end());
    const double left = std::inner_product(mix.begin(), mix.end(), mix.begin(), 0.0);
    heard.residualShare = total > 0.0 ? left / total : 0.0;
    return heard;
}

// The sounds the game asked for by the time of `dump`: what the mix is taken apart into.
std::vector<std::string> Asked(const json& dump) {
    std::vector<std::string> names;
    for (const auto& [name, count] : dump["events"]["sounds"].items()) names.push_back(name);
    return names;
}

// The frame whose sound ends at `dump`'s audio time.
int FrameAt(const json& dump) {
    return static_cast<int>(std::lround(dump["audio"]["seconds"].get<double>() * 60.0)) - 1;
}

bool Silent(const std::vector<float>& mix, int fromFrame, int toFrame) {
    const std::size_t a = static_cast<std::size_t>(fromFrame) * Block();
    const std::size_t b = std::min(mix.size(), static_cast<std::size_t>(toFrame) * Block());
    return std::all_of(mix.begin() + static_cast<std::ptrdiff_t>(a), mix.begin() + static_cast<std::ptrdiff_t>(b),
                       [](float x) { return x == 0.0f; });
}

std::vector<int> Gaps(const std::vector<int>& frames) {
    std::vector<int> gaps;
    for (std::size_t i = 1; i < frames.size(); ++i) gaps.push_back(frames[i] - frames[i - 1]);
    return gaps;
}

TEST_F(AudioOut, APurchaseSoundsAtItsFrameAndTheMerchantIsOtherwiseSilent) {
    Session s = Run(
        "frames 5\n"
        "tap 0.5 0.5\n"
        "wait 1\n"
        "dump\n"
        "click BuyCaseButton\n"
        "dump\n"
        "wait 2\n"
        "dump\n");
    ASSERT_EQ(s.code, 0) << s.output;
    const int before = FrameAt(s.dumps[0]), click = FrameAt(s.dumps[1]), end = FrameAt(s.dumps[2]);
    EXPECT_EQ(s.dumps[2]["events"]["sounds"], json::parse(R"({"caseBought": 1})"));
    // The title tap and the merge screen make no sound: the file is silent to the press.
    EXPECT_TRUE(Silent(s.wav.samples, 0, click)) << "sound before the purchase";
    const Heard heard = Decompose(s.wav.samples, Asked(s.dumps[2]));
    EXPECT_EQ(heard.Of(sound::CaseBought), std::vector<int>{click});
    EXPECT_LT(heard.residualShare, 1e-4);
    const int length = static_cast<int>(pf::Synthesize(Recipe(sound::CaseBought), s.wav.sampleRate).size()) / Block() + 1;
    EXPECT_TRUE(Silent(s.wav.samples, click + length, end + 1)) << "sound after the purchase has faded";
    EXPECT_GT(before, 0);
    EXPECT_EQ(s.wav.samples.size(), static_cast<std::size_t>(end + 1) * Block());
}

TEST_F(AudioOut, ARunHasAShotPerVolleyAtTheFireRateAndACoinPerPickup) {
    Session s = Run(
        "frames 5\n"
        "tap 0.5 0.5\n"
        "click BattleButton\n"
        "dump\n"
        "wait 13\n"
        "dump\n");
    ASSERT_EQ(s.code, 0) << s.output;
    const json& end = s.dumps[1];
    ASSERT_EQ(end["phase"], "End");
    const float fireRate = s.dumps[0]["gun"]["fireRate"].get<float>();
    const int battle = FrameAt(s.dumps[0]);

    const Heard heard = Decompose(s.wav.samples, Asked(end));
    EXPECT_LT(heard.residualShare, 1e-3);
    EXPECT_EQ(heard.Of(sound::Button), std::vector<int>{battle});
    const std::vector<int> shots = heard.Of(sound::Shot);
    EXPECT_EQ(static_cast<int>(shots.size()), end["events"]["sounds"][sound::Shot].get<int>());
    ASSERT_GT(shots.size(), 20u);
    // The first volley 0.7 s after Battle, then one per fireRate seconds (whole frames).
    EXPECT_NEAR(shots.front() - battle, 0.7 * 60, 1.0);
    for (int gap : Gaps(shots)) {
        EXPECT_GE(gap, static_cast<int>(std::floor(fireRate * 60.0f)));
        EXPECT_LE(gap, static_cast<int>(std::ceil(fireRate * 60.0f)) + 1);
    }
    const double mean = static_cast<double>(shots.back() - shots.front()) / static_cast<double>(shots.size() - 1);
    EXPECT_NEAR(mean / 60.0, fireRate, 1.0 / 60.0);

    // 24 bills three units apart at 9 units a second: a coin every 20 frames.
    const int income = end["income"].get<int>();
    const int pickups = end["goldCollectedThisLevel"].get<int>() / income;
    EXPECT_EQ(pickups, 24);
    const std::vector<int> coins = heard.Of(sound::Coin);
    EXPECT_EQ(static_cast<int>(coins.size()), pickups);
    EXPECT_EQ(end["events"]["sounds"][sound::Coin], pickups);
    for (int gap : Gaps(coins)) EXPECT_NEAR(gap, 20, 1);
    EXPECT_EQ(heard.Of(sound::Finish).size(), 1u);
}

TEST_F(AudioOut, TheMuteSwitchSilencesEverythingAndIsRememberedAtTheNextStart) {
    Session s = Run(
        "frames 5\n"
        "tap 0.5 0.5\n"
        "click MuteButton\n"
        "dump\n"
        "click BattleButton\n"
        "wait 6\n"
        "dump\n");
    ASSERT_EQ(s.code, 0) << s.output;
    EXPECT_EQ(s.dumps[0]["settings"]["muted"], true);
    EXPECT_EQ(s.dumps[0]["audio"]["muted"], true);
    // The game still asked for its sounds; none was heard.
    EXPECT_GT(s.dumps[1]["events"]["sounds"][sound::Shot].get<int>(), 10);
    EXPECT_GT(s.dumps[1]["events"]["sounds"][sound::Coin].get<int>(), 5);
    EXPECT_TRUE(Silent(s.wav.samples, 0, FrameAt(s.dumps[1]) + 1));
    std::ifstream store(s.dataDir / "store.json");
    json stored = json::parse(store);
    EXPECT_EQ(json::parse(stored["Settings"].get<std::string>()), json::parse(R"({"muted":true,"haptics":true})"));

    // Next start: still muted, from the first frame; the switch turns the sound back on.
    Session again = Run(
        "frames 5\n"
        "dump\n"
        "tap 0.5 0.5\n"
        "click MuteButton\n"
        "dump\n"
        "click BattleButton\n"
        "wait 2\n"
        "dump\n",
        "again");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(again.dumps[0]["settings"]["muted"], true);
    EXPECT_EQ(again.dumps[1]["settings"]["muted"], false);
    const int unmuted = FrameAt(again.dumps[1]);
    EXPECT_TRUE(Silent(again.wav.samples, 0, unmuted));
    const Heard heard = Decompose(again.wav.samples, Asked(again.dumps[2]));
    EXPECT_LT(heard.residualShare, 1e-3);
    // The unmuting press is heard (its click comes after the switch), then Battle's.
    EXPECT_EQ(heard.Of(sound::Button), (std::vector<int>{unmuted, unmuted + 2}));
    EXPECT_FALSE(heard.Of(sound::Shot).empty());
}

TEST_F(AudioOut, APauseIsSilentAndStopsTheGameUntilATap) {
    Session s = Run(
        "frames 5\n"
        "tap 0.5 0.5\n"
        "click BattleButton\n"
        "wait 3\n"
        "focus off\n"
        "dump\n"
        "wait 2\n"
        "focus on\n"
        "wait 1\n"
        "dump\n"
        "tap 0.5 0.5\n"
        "wait 2\n"
        "dump\n");
    ASSERT_EQ(s.code, 0) << s.output;
    const json &paused = s.dumps[0], &stillPaused = s.dumps[1], &resumed = s.dumps[2];
    EXPECT_EQ(paused["paused"], true);
    EXPECT_EQ(paused["ui"]["PauseCard"]["visible"], true);
    EXPECT_EQ(paused["ui"]["PauseCard"]["text"], "PAUSED — tap to resume");
    // No frame of the game ran while paused, with the focus back or not.
    EXPECT_EQ(stillPaused["frame"], paused["frame"]);
    EXPECT_EQ(stillPaused["player"]["position"], paused["player"]["position"]);
    EXPECT_EQ(stillPaused["paused"], true);
    EXPECT_EQ(resumed["paused"], false);
    EXPECT_EQ(resumed["ui"]["PauseCard"]["visible"], false);
    EXPECT_GT(resumed["frame"].get<int>(), paused["frame"].get<int>() + 100);
    // The record went to disk when the pause began.
    EXPECT_NE(s.output.find("pause: the game lost the focus; the record is saved"), std::string::npos) << s.output;

    const int from = FrameAt(paused), to = FrameAt(stillPaused) + 1;  // the resuming tap's frame is silent too
    EXPECT_TRUE(Silent(s.wav.samples, from, to + 1));
    const std::vector<int> shots = Decompose(s.wav.samples, {sound::Shot}).Of(sound::Shot);
    EXPECT_TRUE(std::any_of(shots.begin(), shots.end(), [&](int f) { return f < from; }));
    EXPECT_TRUE(std::any_of(shots.begin(), shots.end(), [&](int f) { return f > to; }));
}

TEST_F(AudioOut, AnUnwritableFileIsOneMessageAndTheSaveIsKept) {
    const std::string before = [&] {
        std::ifstream f(dir / "data" / "store.json");
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }();
    std::ofstream(dir / "one.script") << "frames 3\n";
    const std::string cmd = std::string(ARMORY_BINARY) + " --headless --data-dir " + (dir / "data").string() +
                            " --script " + (dir / "one.script").string() + " --audio-out " +
                            (dir / "no-such-folder" / "x.wav").string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string output;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) output.append(buf.data(), n);
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output, "armory-run: cannot write the audio file '" + (dir / "no-such-folder" / "x.wav").string() + "'\n");
    std::ifstream f(dir / "data" / "store.json");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()), before);
}

}  // namespace
