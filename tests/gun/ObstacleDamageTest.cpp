#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "flow/SoundNames.h"
#include "gun/ObstacleDamage.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

namespace {

constexpr int kMaxInt = std::numeric_limits<int>::max();
constexpr int kMinInt = std::numeric_limits<int>::min();

struct Rounding {
    float damage;
    int taken;
};

class RoundDamageTest : public ::testing::TestWithParam<Rounding> {};

TEST_P(RoundDamageTest, RoundsToNearestWithTiesToEven) { EXPECT_EQ(RoundDamage(GetParam().damage), GetParam().taken); }

INSTANTIATE_TEST_SUITE_P(
    Damages, RoundDamageTest,
    ::testing::Values(Rounding{0.0f, 0}, Rounding{0.4f, 0}, Rounding{0.5f, 0}, Rounding{0.51f, 1}, Rounding{1.0f, 1},
                      Rounding{1.5f, 2}, Rounding{2.5f, 2}, Rounding{3.5f, 4}, Rounding{2.49f, 2}, Rounding{2.6f, 3},
                      Rounding{-0.5f, 0}, Rounding{-1.5f, -2}, Rounding{-2.5f, -2}, Rounding{-2.6f, -3},
                      // Beyond int: the largest damage, not an undefined conversion.
                      Rounding{1e20f, kMaxInt}, Rounding{-1e20f, kMinInt},
                      Rounding{std::numeric_limits<float>::infinity(), kMaxInt},
                      Rounding{std::numeric_limits<float>::quiet_NaN(), 0}));

struct Hit {
    int count;
    int damage;
    int after;
    bool givesWay;
};

class LowerCountTest : public ::testing::TestWithParam<Hit> {};

TEST_P(LowerCountTest, TakesTheDamageOffShowsTheNewCountAndGivesWayAtZeroOrBelow) {
    const Hit& h = GetParam();
    int count = h.count;
    pf::Scene scene;
    pf::TextLabel& label = scene.CreateObject("Count").AddComponent<pf::TextLabel>();
    label.text = "stale";
    EXPECT_EQ(LowerCount(count, h.damage, label), h.givesWay);
    EXPECT_EQ(count, h.after);
    EXPECT_EQ(label.text, std::to_string(h.after));
}

INSTANTIATE_TEST_SUITE_P(
    Hits, LowerCountTest,
    ::testing::Values(Hit{5, 2, 3, false}, Hit{2, 2, 0, true}, Hit{1, 3, -2, true},
                      Hit{3, 0, 3, false},      // a hit of 0 changes nothing...
                      Hit{0, 0, 0, true},       // ...but a count already at 0 gives way at the first hit
                      Hit{-4, 0, -4, true},
                      Hit{2, -3, 5, false},     // a negative damage raises the count
                      Hit{-1, -3, 2, false},
                      Hit{kMinInt + 1, 5, kMinInt, true},    // saturates instead of overflowing
                      Hit{10, kMinInt, kMaxInt, false}));

// Every hit is heard; the hit that brings a standing obstacle down sounds different, and
// hits on one already down (a safe lying open still takes bullets) are plain hits again.
struct HitSound {
    int count;
    int damage;
    const char* sound;
};

class LowerCountSoundTest : public ::testing::TestWithParam<HitSound> {};

TEST_P(LowerCountSoundTest, PlaysTheHitOrTheCountReachingZero) {
    pf::Scene scene;
    pf::TextLabel& label = scene.CreateObject("Count").AddComponent<pf::TextLabel>();
    int count = GetParam().count;
    LowerCount(count, GetParam().damage, label);
    EXPECT_EQ(scene.audio().playTotal(), 1);
    EXPECT_EQ(scene.audio().plays().count(GetParam().sound), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sounds, LowerCountSoundTest,
                         ::testing::Values(HitSound{5, 2, sound::Hit}, HitSound{2, 2, sound::CountZero},
                                           HitSound{1, 3, sound::CountZero}, HitSound{0, 1, sound::Hit},
                                           HitSound{-2, 1, sound::Hit}, HitSound{3, -1, sound::Hit}));

}  // namespace
