// Synthesis of the sound effects: deterministic, as loud as the data says, as long as its
// layers and echo, with the waves, sweeps and envelopes it describes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/AudioSynth.h"

namespace {

constexpr int kRate = 48000;

pf::SoundLayer Layer(pf::Wave wave, float f0, float f1, float decay) {
    pf::SoundLayer l;
    l.wave = wave;
    l.frequency = f0;
    l.frequencyEnd = f1;
    // With no release, a layer made here lasts its attack plus its decay: a decay of 0.1 gives
    // 0.101 s.
    l.attack = 0.001f;
    l.decay = decay;
    l.release = 0.0f;
    return l;
}

// The name is more than a label, since the noise a recipe yields depends on it.
pf::SoundRecipe Recipe(std::vector<pf::SoundLayer> layers, float peak = 0.5f, std::string name = "test") {
    pf::SoundRecipe s;
    s.name = std::move(name);
    s.peak = peak;
    s.layers = std::move(layers);
    return s;
}

float Peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float x : s) p = std::max(p, std::abs(x));
    return p;
}

// Zero crossings upwards per second in [from, to) seconds: the frequency of a plain wave.
double Frequency(const std::vector<float>& s, double from, double to) {
    int crossings = 0;
    const auto a = static_cast<std::size_t>(from * kRate), b = static_cast<std::size_t>(to * kRate);
    // Starting one past the first sample keeps i - 1 valid when the span begins at 0. A sound that
    // ends inside the span reads too low, because the count is still divided by the whole span.
    for (std::size_t i = a + 1; i < b && i < s.size(); ++i)
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++crossings;
    return crossings / (to - from);
}

TEST(AudioSynthTest, TheSameDataGivesTheSameSamplesAndAnotherNameOtherNoise) {
    const pf::SoundRecipe a = Recipe({Layer(pf::Wave::Noise, 440, 440, 0.1f), Layer(pf::Wave::Sine, 300, 90, 0.1f)});
    EXPECT_EQ(pf::Synthesize(a, kRate), pf::Synthesize(a, kRate));
    pf::SoundRecipe b = a;
    // Only the name differs, so the changed samples come from the noise layer being drawn by name.
    b.name = "other";
    EXPECT_NE(pf::Synthesize(a, kRate), pf::Synthesize(b, kRate));
}

struct WaveCase {
    pf::Wave wave;
    const char* name;
};

class WaveTest : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveTest, EachWavePeaksAtThePeakAndRepeatsAtItsFrequency) {
    const std::vector<float> s = pf::Synthesize(Recipe({Layer(GetParam().wave, 500, 500, 0.5f)}, 0.3f), kRate);
    // The loudest sample is scaled to the recipe's peak, whatever the shape of the wave.
    EXPECT_NEAR(Peak(s), 0.3f, 1e-6f);
    // 500 Hz over 0.3 s is 150 crossings, and one crossing more or less moves the result by 3.3
    // Hz, so the tolerance allows for two.
    EXPECT_NEAR(Frequency(s, 0.05, 0.35), 500.0, 8.0);
    pf::Wave parsed{};
    EXPECT_TRUE(pf::WaveFromName(GetParam().name, parsed));
    EXPECT_EQ(parsed, GetParam().wave);
}

INSTANTIATE_TEST_SUITE_P(Waves, WaveTest,
                         ::testing::Values(WaveCase{pf::Wave::Sine, "sine"}, WaveCase{pf::Wave::Square, "square"},
                                           WaveCase{pf::Wave::Triangle, "triangle"}, WaveCase{pf::Wave::Saw, "saw"}));

TEST(AudioSynthTest, AnUnknownWaveNameIsRefused) {
    pf::Wave w{};
    // Names are matched with their case: "sine" is known and "Sine" is not.
    EXPECT_FALSE(pf::WaveFromName("Sine", w));
    EXPECT_FALSE(pf::WaveFromName("", w));
}

TEST(AudioSynthTest, APitchSweepMovesFromTheStartFrequencyToTheEnd) {
    const std::vector<float> s = pf::Synthesize(Recipe({Layer(pf::Wave::Sine, 200, 1600, 1.0f)}), kRate);
    // The sweep goes by equal ratios: after t seconds the pitch is 200 * 8^t. The middle of the
    // first window gives about 222 Hz, where a straight line from 200 to 1600 would give 270 and
    // fail.
    EXPECT_NEAR(Frequency(s, 0.0, 0.1), 200.0 * std::pow(8.0, 0.05), 20.0);
    EXPECT_NEAR(Frequency(s, 0.5, 0.6), 200.0 * std::pow(8.0, 0.55), 40.0);
    EXPECT_GT(Frequency(s, 0.85, 0.95), 1200.0);
}

TEST(AudioSynthTest, TheEnvelopeRisesDecaysToTheSustainHoldsAndReleases) {
    // A square wave sits at its full level in both halves of its cycle, so its absolute value
    // traces the envelope. The stages are attack to 0.1 s, decay to 0.2, hold to 0.4 and release
    // to 0.5.
    pf::SoundLayer l = Layer(pf::Wave::Square, 1000, 1000, 0.1f);
    l.attack = 0.1f;
    l.sustain = 0.5f;
    l.hold = 0.2f;
    l.release = 0.1f;
    const std::vector<float> s = pf::Synthesize(Recipe({l}, 1.0f), kRate);
    auto level = [&](double t) {  // the square's level around t
        const auto i = static_cast<std::size_t>(t * kRate);
        float m = 0.0f;
        // 48 samples are 1 ms, one full cycle at 1000 Hz, short enough for the envelope to hardly
        // move.
        for (std::size_t k = i; k < i + 48 && k < s.size(); ++k) m = std::max(m, std::abs(s[k]));
        return m;
    };
    EXPECT_NEAR(level(0.05), 0.5f, 0.02f);   // half way up the attack
    EXPECT_NEAR(level(0.1), 1.0f, 0.02f);    // the top
    EXPECT_NEAR(level(0.15), 0.75f, 0.02f);  // half way down the decay
    EXPECT_NEAR(level(0.3), 0.5f, 0.01f);    // held
    EXPECT_NEAR(level(0.45), 0.25f, 0.02f);  // half released
    EXPECT_NEAR(s.size() / static_cast<double>(kRate), 0.5, 0.002);
}

TEST(AudioSynthTest, ALayerWaitsForItsDelayAndTheSoundLastsUntilItsLastLayerEnds) {
    pf::SoundLayer late = Layer(pf::Wave::Sine, 800, 800, 0.1f);
    late.delay = 0.25f;
    const std::vector<float> s = pf::Synthesize(Recipe({Layer(pf::Wave::Sine, 400, 400, 0.1f), late}), kRate);
    const auto gap = [&](double from, double to) {
        // The range is not checked against the end of the sound, so the span must lie inside it;
        // 0.25 s is well within the 0.351 s made here.
        return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from * kRate),
                           s.begin() + static_cast<std::ptrdiff_t>(to * kRate), [](float x) { return x == 0.0f; });
    };
    EXPECT_TRUE(gap(0.102, 0.25));
    EXPECT_NEAR(Frequency(s, 0.26, 0.34), 800.0, 30.0);
    // The late layer ends last: 0.25 delay + 0.001 attack + 0.1 decay = 0.351 s.
    EXPECT_NEAR(s.size() / static_cast<double>(kRate), 0.351, 0.003);
}

TEST(AudioSynthTest, AnEchoRepeatsTheSoundQuieterAfterItsDelay) {
    pf::SoundRecipe recipe = Recipe({Layer(pf::Wave::Sine, 1000, 1000, 0.02f)}, 0.5f);
    // The repeats come every 0.1 s, each half as loud as the one before: 0.5 dry, then 0.25, then
    // 0.125.
    recipe.echo = {0.1f, 0.5f, 0.5f};
    const std::vector<float> s = pf::Synthesize(recipe, kRate);
    auto peakIn = [&](double from, double to) {
        float p = 0.0f;
        for (auto i = static_cast<std::size_t>(from * kRate); i < static_cast<std::size_t>(to * kRate) && i < s.size(); ++i)
            p = std::max(p, std::abs(s[i]));
        return p;
    };
    // Each 30 ms window holds the whole 21 ms sound and starts where the dry sound or a repeat
    // begins.
    const float dry = peakIn(0.0, 0.03), first = peakIn(0.1, 0.13), second = peakIn(0.2, 0.23);
    EXPECT_NEAR(first / dry, 0.5f, 0.02f);
    EXPECT_NEAR(second / first, 0.5f, 0.02f);
    EXPECT_LT(peakIn(0.04, 0.09), 1e-6f) << "silence between the repeats";
    EXPECT_NEAR(dry, 0.5f, 1e-6f);
}

TEST(AudioSynthTest, ALowPassTakesTheEdgeOffNoise) {
    // The dull layer is a copy of the bright one and both recipes share a name, so the filter is
    // the only difference between the two sounds.
    pf::SoundLayer bright = Layer(pf::Wave::Noise, 440, 440, 0.3f), dull = bright;
    dull.lowpass = 300.0f;
    auto roughness = [](const std::vector<float>& s) {  // mean step between samples, per unit of level
        double step = 0.0, level = 0.0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            step += std::abs(s[i] - s[i - 1]);
            level += std::abs(s[i]);
        }
        // Dividing by the level cancels loudness, so scaling both sounds to the same peak cannot
        // hide or fake the effect of the filter.
        return step / level;
    };
    EXPECT_LT(roughness(pf::Synthesize(Recipe({dull}), kRate)), 0.3 * roughness(pf::Synthesize(Recipe({bright}), kRate)));
}

}  // namespace
