// The "sounds" and "haptics" sections of the tuning: the shipped ones give every sound the
// game plays, and a bad value is named by section, sound and field.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/GameContent.h"
#include "content/SoundData.h"
#include "flow/SoundNames.h"
#include "platform/AudioSynth.h"

namespace {

using nlohmann::json;

// The function-local static reads the file once and keeps it until the process ends, so the
// returned reference stays valid. It is const and shared by the tests here, so a test that wants
// to change the tuning must take a copy first.
const json& ShippedTuning() {
    static const json tuning = DataReader::LoadFile(std::string(ARMORY_SOURCE_DIR) + "/data/tuning.json");
    return tuning;
}

// Sounds are matched to sound::kAll by index, so the order must agree as well as the names. The
// fatal size check comes first because the loop indexes kAll with positions taken from d.sounds.
TEST(SoundDataTest, TheShippedSoundsAreEveryOneTheGamePlaysAndEachIsHeard) {
    const SoundData d = ReadSoundData(DataReader(ShippedTuning(), "tuning.json"));
    ASSERT_EQ(d.sounds.size(), sound::kAll.size());
    for (std::size_t i = 0; i < d.sounds.size(); ++i) {
        EXPECT_EQ(d.sounds[i].name, sound::kAll[i]);
        const std::vector<float> samples = pf::Synthesize(d.sounds[i], d.mixer.sampleRate);
        // The bounds scale with the sample rate: a two-hundredth of a second is 5 ms, and the
        // upper bound is 3 s.
        EXPECT_GT(samples.size(), static_cast<std::size_t>(d.mixer.sampleRate / 200)) << d.sounds[i].name;
        EXPECT_LT(samples.size(), static_cast<std::size_t>(d.mixer.sampleRate * 3)) << d.sounds[i].name;
    }
    EXPECT_EQ(d.haptics.at("light"), 10);
    EXPECT_EQ(d.haptics.at("medium"), 25);
    // A stream of shots must not tire: quieter than every sound but the hits that come as
    // often, and over well before the next shot at the fastest fire rate the data allows.
    const auto& shot = d.sounds.front();
    // The shot is compared with itself too, which passes because the test is "less than or equal".
    for (const auto& s : d.sounds)
        if (s.name != sound::Hit) {
            EXPECT_LE(shot.peak, s.peak) << s.name;
        }
    // A fifteenth of a second is about 67 ms, the longest the shot may ring.
    EXPECT_LT(pf::Synthesize(shot, d.mixer.sampleRate).size(), static_cast<std::size_t>(d.mixer.sampleRate / 15));
}

// One fault: edit spoils a copy of the shipped tuning, and what turns into the test's name, so it
// must stay unique once punctuation becomes underscores.
struct Bad {
    const char* what;
    std::function<void(json&)> edit;
    const char* message;  // a part of the error
};

class BadSoundDataTest : public ::testing::TestWithParam<Bad> {};

// The edit works on a copy, so one case cannot leak into the next. Only DataError is caught here;
// an exception of another type escapes and gtest reports it as a failure.
TEST_P(BadSoundDataTest, IsRefusedWithTheFieldNamed) {
    json tuning = ShippedTuning();
    GetParam().edit(tuning);
    try {
        ReadSoundData(DataReader(tuning, "tuning.json"));
        FAIL() << "accepted";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// Returns a reference into t, so callers can assign through it. On a non-const json, operator[]
// inserts a null for a missing key, so a mistyped name adds an entry instead of failing here.
json& Effect(json& t, const char* name) { return t["sounds"]["effects"][name]; }

// Messages are matched as substrings, so most cases leave out the leading path, and the kazoo case
// stops after "shot, hit," to avoid repeating the whole list.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSoundDataTest,
    ::testing::Values(
        Bad{"no section", [](json& t) { t.erase("sounds"); }, "tuning.json: field 'sounds': missing"},
        Bad{"a missing sound", [](json& t) { t["sounds"]["effects"].erase("coin"); },
            "tuning.json: sounds: effects: field 'coin': missing: the game plays this sound"},
        Bad{"an unknown sound", [](json& t) { t["sounds"]["effects"]["kazoo"] = Effect(t, "coin"); },
            "field 'kazoo': the game plays no sound of that name (it plays shot, hit,"},
        Bad{"an unknown wave", [](json& t) { Effect(t, "shot")["layers"][0]["wave"] = "pulse"; },
            "sounds: effects: shot: layers[0]: field 'wave': 'pulse' is not sine, square, triangle, saw or noise"},
        Bad{"a peak above full scale", [](json& t) { Effect(t, "coin")["peak"] = 1.5; },
            "coin: field 'peak': 1.5 is outside 0.01 .. 1"},
        Bad{"no layers", [](json& t) { Effect(t, "coin")["layers"] = json::array(); },
            "coin: field 'layers': a sound needs at least one layer"},
        Bad{"a layer of no length",
            [](json& t) {
                // Attack 0 plus decay 0 gives a length of 0, while the wave and frequency are
                // ordinary values, so the length is what gets refused.
                Effect(t, "hit")["layers"][1] = json{{"wave", "sine"}, {"frequency", 300}, {"attack", 0}, {"decay", 0}};
            },
            "hit: layers[1]: field 'decay': the layer lasts no time"},
        Bad{"an inaudible frequency", [](json& t) { Effect(t, "merge")["layers"][1]["frequencyEnd"] = 5; },
            "merge: layers[1]: field 'frequencyEnd': 5 is outside 20 .. 20000"},
        Bad{"a low-pass below hearing", [](json& t) { Effect(t, "shot")["layers"][0]["lowpass"] = 3; },
            "shot: layers[0]: field 'lowpass': is below 20 Hz (0 turns it off)"},
        Bad{"a runaway echo", [](json& t) { Effect(t, "blast")["echo"]["feedback"] = 1.2; },
            "blast: echo: field 'feedback': 1.2 is outside 0 .. 0.9"},
        Bad{"more voices than the mixer", [](json& t) { Effect(t, "shot")["maxVoices"] = 40; },
            "shot: field 'maxVoices': 40 is outside 1 .. 16"},
        Bad{"a limiter at full scale", [](json& t) { t["sounds"]["limiterThreshold"] = 1.0; },
            "sounds: field 'limiterThreshold': 1 is outside 0.1 .. 0.95"},
        Bad{"a haptic pattern missing", [](json& t) { t["haptics"].erase("medium"); },
            "haptics: field 'medium': missing"}),
    [](const ::testing::TestParamInfo<Bad>& info) {
        // gtest allows only letters, digits and underscores in test names, so "no section" becomes
        // "no_section". The cast matters because isalnum is undefined for negative char values.
        std::string n;
        for (char c : std::string(info.param.what)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

}  // namespace
