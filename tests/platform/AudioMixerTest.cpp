// The mixer: voices with caps, per-voice gain, the master gain and the soft limiter, and
// the Audio service around it (mute, pause, plays counted by name).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "platform/Audio.h"
#include "platform/AudioMixer.h"

namespace {

constexpr int kRate = 48000;
// 48000 / 60 = 800 samples, the sound of one frame at 60 frames a second.
constexpr int kFrame = kRate / 60;

std::vector<float> Constant(float value, int samples) { return std::vector<float>(static_cast<std::size_t>(samples), value); }

// A shot as loud as the game's data makes it: a 45 ms noise burst peaking at 0.16.
pf::SoundRecipe Shot() {
    // With its 1 ms attack the shot lasts about 46 ms, longer than the 33 ms between shots at
    // thirty a second, so neighbouring shots overlap.
    pf::SoundRecipe s;
    s.name = "shot";
    s.peak = 0.16f;
    s.maxVoices = 3;
    pf::SoundLayer noise;
    noise.wave = pf::Wave::Noise;
    noise.attack = 0.001f;
    noise.decay = 0.045f;
    noise.release = 0.0f;
    s.layers = {noise};
    return s;
}

TEST(AudioMixerTest, VoicesAddWithTheirGainsTimesTheMaster) {
    // The values are the sample rate, the mixer's voice cap, the master gain and the limiter's
    // threshold. Sums here stay below 0.9, so the limiter does not alter them.
    pf::AudioMixer m({kRate, 8, 0.5f, 0.9f});
    const int a = m.AddSound(Constant(0.2f, 100), 4);
    const int b = m.AddSound(Constant(0.4f, 50), 4);
    m.Play(a, 1.0f);
    m.Play(b, 0.5f);
    std::vector<float> out(120);
    m.Mix(out.data(), 120);
    // Both voices sound at sample 0: (0.2 + 0.2) * 0.5 = 0.2. Sample 60 lies past the 50 samples
    // of the second sound, which leaves 0.1.
    EXPECT_FLOAT_EQ(out[0], (0.2f + 0.4f * 0.5f) * 0.5f);
    EXPECT_FLOAT_EQ(out[60], 0.2f * 0.5f) << "the shorter sound has ended";
    EXPECT_FLOAT_EQ(out[110], 0.0f);
    EXPECT_EQ(m.activeVoices(), 0) << "finished voices are freed";
}

TEST(AudioMixerTest, AVoiceStartsAtTheNextMixAndCarriesOverMixes) {
    pf::AudioMixer m({kRate, 8, 1.0f, 0.9f});
    std::vector<float> ramp(10);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    // Each sample of the ramp has its own value, so one skipped or repeated where the two mixes
    // meet would show up.
    for (float& x : ramp) x *= 0.01f;
    const int s = m.AddSound(ramp, 1);
    m.Play(s);
    std::vector<float> out(8);
    m.Mix(out.data(), 4);
    m.Mix(out.data() + 4, 4);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], ramp[i]) << i;
}

// The expected number of voices is the smallest of the plays and the two caps.
struct CapCase {
    const char* what;
    int mixerVoices;
    int soundVoices;
    int plays;
    int expectedVoices;
};

class VoiceCapTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(VoiceCapTest, ANewVoiceBeyondACapTakesTheOldestsPlace) {
    const CapCase& c = GetParam();
    pf::AudioMixer m({kRate, c.mixerVoices, 1.0f, 0.9f});
    // A whole second of sound keeps a voice from ending by itself while the plays are made, so a
    // voice can only go by being replaced.
    const int s = m.AddSound(Constant(0.01f, kRate), c.soundVoices);
    float out = 0.0f;
    for (int i = 0; i < c.plays; ++i) {
        m.Play(s);
        // Mixing one sample makes the voice begin. Without it the next play of the same sound
        // would merge with this one and no cap would be reached.
        m.Mix(&out, 1);
    }
    EXPECT_EQ(m.activeVoices(), c.expectedVoices);
    // Each play beyond the cap replaces one voice: 30 plays with a cap of 3 give 27.
    EXPECT_EQ(m.stolenVoices(), c.plays - c.expectedVoices);
}

INSTANTIATE_TEST_SUITE_P(Caps, VoiceCapTest,
                         ::testing::Values(CapCase{"under both caps", 8, 4, 3, 3},
                                           CapCase{"the sound's own cap", 16, 3, 30, 3},
                                           CapCase{"the mixer's cap", 5, 10, 12, 5}));

TEST(AudioMixerTest, AFullMixerGivesUpItsOldestVoiceNotTheNewOne) {
    pf::AudioMixer m({kRate, 2, 1.0f, 0.9f});
    const int low = m.AddSound(Constant(0.1f, 1000), 4);
    const int mid = m.AddSound(Constant(0.2f, 1000), 4);
    const int high = m.AddSound(Constant(0.4f, 1000), 4);
    float out = 0.0f;
    m.Play(low);
    m.Mix(&out, 1);
    m.Play(mid);
    m.Play(high);
    m.Mix(&out, 1);
    // The third play exceeds the cap of 2, so low, which began first, gives way. Refusing the new
    // voice instead would leave 0.1 + 0.2.
    EXPECT_FLOAT_EQ(out, 0.2f + 0.4f);
}

TEST(AudioMixerTest, CopiesStartedTogetherSoundAsOneAtTheLoudestGain) {
    pf::AudioMixer m({kRate, 8, 1.0f, 0.9f});
    const int s = m.AddSound(Constant(0.1f, 100), 4);
    m.Play(s, 0.5f);
    m.Play(s, 2.0f);
    m.Play(s, 1.0f);
    EXPECT_EQ(m.activeVoices(), 1);
    float out = 0.0f;
    m.Mix(&out, 1);
    // The loudest gain wins: 0.1 * 2.0 = 0.2, neither the sum of the three, 0.35, nor the last
    // one, 0.1.
    EXPECT_FLOAT_EQ(out, 0.2f);
    m.Play(s);  // once the first has begun, a new copy is a voice of its own
    EXPECT_EQ(m.activeVoices(), 2);
}

TEST(AudioMixerTest, TheLimiterLeavesQuietSamplesAloneAndNeverReachesFullScale) {
    for (float x : {0.0f, 0.1f, -0.5f, 0.7f}) EXPECT_EQ(pf::AudioMixer::Limit(x, 0.7f), x);
    float last = 0.7f;
    for (float x = 0.71f; x < 50.0f; x *= 1.3f) {
        const float y = pf::AudioMixer::Limit(x, 0.7f);
        // Far above the threshold the curve is so flat that neighbouring results may round to the
        // same float, so strict growth is asked for only below 3.
        if (x < 3.0f) {
            EXPECT_GT(y, last) << x;  // louder in, louder out...
        }
        EXPECT_GE(y, last) << x;                 // ...until it rests just under full scale
        EXPECT_LT(y, 1.0f) << x;
        EXPECT_EQ(pf::AudioMixer::Limit(-x, 0.7f), -y);
        last = y;
    }
    // Smooth at the threshold: no kink to hear.
    const float below = pf::AudioMixer::Limit(0.6999f, 0.7f), above = pf::AudioMixer::Limit(0.7001f, 0.7f);
    // A slope of 1 across the threshold matches the untouched range below it.
    EXPECT_NEAR((above - below) / 0.0002f, 1.0f, 0.01f);
}

// Thirty shots a second for four seconds, each a third of a frame early or late, as a gun
// firing every frame would give, beside a loud sound: the mix never clips.
TEST(AudioMixerTest, ThirtyShotsASecondDoNotClip) {
    // The blast alone reaches 0.9 * 0.8 = 0.72, already above the 0.7 threshold, so the limiter
    // has work to do even before a shot is added.
    pf::Audio audio({kRate, 16, 0.8f, 0.7f});
    pf::SoundRecipe loud = Shot();
    loud.name = "blast";
    loud.peak = 0.9f;
    loud.layers[0].decay = 0.6f;
    audio.Load({Shot(), loud});
    std::vector<float> out(static_cast<std::size_t>(kFrame));
    float peak = 0.0f;
    int voicesMost = 0;
    for (int frame = 0; frame < 240; ++frame) {
        if (frame % 2 == 0) audio.Play("shot");
        // A blast lasts about 0.6 s and comes once a second, so two never overlap and it adds at
        // most one voice.
        if (frame % 60 == 0) audio.Play("blast", 1.0f);
        // Counted between Play and Mix, while the newest voice is already in and those that end in
        // this frame are still there.
        voicesMost = std::max(voicesMost, audio.activeVoices());
        audio.Mix(out.data(), kFrame);
        for (float s : out) peak = std::max(peak, std::abs(s));
    }
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.7f) << "the blast and the shots do add up";
    EXPECT_LE(voicesMost, 4) << "three shots and the blast at most";
    EXPECT_EQ(audio.plays().at("shot"), 120);
}

TEST(AudioTest, MutedOrPausedTheMixIsSilentAndPlaysAreStillCounted) {
    pf::Audio audio({kRate, 16, 1.0f, 0.9f});
    audio.Load({Shot()});
    // Filled with ones, so silence is seen only if Mix writes zeros over them.
    std::vector<float> out(static_cast<std::size_t>(kFrame), 1.0f);
    auto silent = [&] { return std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }); };

    audio.Play("shot");
    audio.SetMuted(true);  // cuts what is sounding
    audio.Mix(out.data(), kFrame);
    EXPECT_TRUE(silent());
    audio.Play("shot");
    audio.Mix(out.data(), kFrame);
    EXPECT_TRUE(silent());
    audio.SetMuted(false);
    audio.Mix(out.data(), kFrame);
    EXPECT_TRUE(silent()) << "nothing muted comes back when the sound returns";

    audio.Play("shot");
    audio.SetPaused(true);
    audio.Mix(out.data(), kFrame);
    EXPECT_TRUE(silent());
    audio.SetPaused(false);
    // A fresh play after the pause makes the check independent of what happens to the shot started
    // before it.
    audio.Play("shot");
    audio.Mix(out.data(), kFrame);
    EXPECT_FALSE(silent());
    // One play before muting, one while muted, one before the pause and one after it.
    EXPECT_EQ(audio.plays().at("shot"), 4);
    EXPECT_EQ(audio.playTotal(), 4);
}

TEST(AudioTest, AnUnknownNameIsCountedAndPlaysNothing) {
    pf::Audio audio;
    audio.Load({Shot()});
    audio.Play("trumpet");
    EXPECT_EQ(audio.plays().at("trumpet"), 1);
    EXPECT_EQ(audio.activeVoices(), 0);
    EXPECT_TRUE(audio.Samples("trumpet").empty());
    EXPECT_FALSE(audio.Samples("shot").empty());
}

}  // namespace
