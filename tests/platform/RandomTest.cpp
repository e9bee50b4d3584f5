// The seeded random source: ranges and reproducibility.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "platform/Random.h"

namespace {

// Draws from a seeded generator and checks that integers stay below their upper bound, that floats
// may touch both bounds, and that a seed fixes the sequence. The two parameterised suites hand one
// pair of bounds per case to a test body that makes 4000 draws. The seeds are constants, so a
// failure repeats from run to run.
struct IntRange {
    int min;
    int max;
};

class RandomInt : public testing::TestWithParam<IntRange> {};

TEST_P(RandomInt, StaysInTheHalfOpenRangeAndReachesBothEnds) {
    pf::Random r(7);
    const auto [lo, hi] = GetParam();
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        const int v = r.Range(lo, hi);
        ASSERT_GE(v, lo);
        ASSERT_LT(v, hi);
        seen.insert(v);
    }
    EXPECT_EQ(*seen.begin(), lo);
    EXPECT_EQ(*seen.rbegin(), hi - 1);
    EXPECT_EQ(static_cast<int>(seen.size()), hi - lo);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomInt, testing::Values(IntRange{0, 3}, IntRange{-5, 5}, IntRange{7, 8}));

TEST(Random, AnEmptyIntegerRangeGivesItsMinimum) {
    pf::Random r(1);
    EXPECT_EQ(r.Range(3, 3), 3);
    // With reversed bounds the first argument comes back, so the result here lies above the second
    // one.
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Random, TheWidestIntegerRangeStaysInside) {
    pf::Random r(2);
    for (int i = 0; i < 100; ++i) {
        // The width of this range is 2^32 - 1, which does not fit in an int.
        const int v = r.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }
}

struct FloatRange {
    float min;
    float max;
};

class RandomFloat : public testing::TestWithParam<FloatRange> {};

TEST_P(RandomFloat, StaysInTheClosedRange) {
    pf::Random r(11);
    const auto [a, b] = GetParam();
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    float least = hi;
    float most = lo;
    for (int i = 0; i < 4000; ++i) {
        const float v = r.Range(a, b);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
        least = std::min(least, v);
        most = std::max(most, v);
    }
    // For 2 and -1 the span is 3, so the least draw must be at most -0.97. For 3 and 3 both limits
    // collapse to 3.
    EXPECT_LE(least, lo + (hi - lo) * 0.01f) << "spreads over the whole range";
    EXPECT_GE(most, hi - (hi - lo) * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloat,
                         testing::Values(FloatRange{0.0f, 1.0f}, FloatRange{-2.0f, 2.0f}, FloatRange{3.0f, 3.0f},
                                         FloatRange{2.0f, -1.0f}));

TEST(Random, TheSameSeedRepeatsTheSameNumbers) {
    auto draw = [](pf::Random& r) {
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(static_cast<float>(r.Range(0, 1000)));
            out.push_back(r.Range(-1.0f, 1.0f));
        }
        return out;
    };
    pf::Random a(42), b(42), c(43);
    const std::vector<float> first = draw(a);
    EXPECT_EQ(first, draw(b));
    EXPECT_NE(first, draw(c));
    // Seeding again after 100 draws must discard the advanced state completely.
    c.Seed(42);
    EXPECT_EQ(first, draw(c));
}

}  // namespace
