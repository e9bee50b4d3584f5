// Euler angle convention and colours.

#include <gtest/gtest.h>

#include "platform/Math.h"

namespace {

using pf::Vec3;

struct TurnCase {
    const char* name;
    Vec3 euler;
    Vec3 in;
    Vec3 out;
};

class EulerConvention : public testing::TestWithParam<TurnCase> {};

// Angles are in degrees: x is pitch, y yaw and z roll. The tolerance absorbs float rounding, since
// the cosine of 90 degrees does not come out as exactly 0.
TEST_P(EulerConvention, TurnsVectorsAsDocumented) {
    const Vec3 got = pf::QuatFromEuler(GetParam().euler) * GetParam().in;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], GetParam().out[i], 1e-5f) << "component " << i;
}

// The last two cases tell the orders apart. With yaw before pitch, forward would end at (1, 0, 0);
// with pitch before roll, right would end at (0, 1, 0). The case names become test names, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, EulerConvention,
    testing::Values(TurnCase{"PositiveYawTurnsForwardTowardsRight", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                    TurnCase{"PositivePitchTipsForwardDown", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                    TurnCase{"PositiveRollTurnsRightTowardsUp", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                    // Roll first, then pitch, then yaw: pitch takes forward down, yaw leaves down alone.
                    TurnCase{"PitchIsAppliedBeforeYaw", {90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
                    // Roll first: right goes up, then pitch 90 tips up towards forward.
                    TurnCase{"RollIsAppliedBeforePitch", {90, 0, 90}, {1, 0, 0}, {0, 0, 1}}),
    [](const auto& info) { return info.param.name; });

struct RoundTrip {
    Vec3 in;
    Vec3 out;  // each angle in [0, 360)
};

class EulerRoundTrip : public testing::TestWithParam<RoundTrip> {};

// The comparison does not wrap around: 359.9999 would fail where 0 is expected.
TEST_P(EulerRoundTrip, ReadsBackTheAnglesInZeroTo360) {
    const Vec3 got = pf::EulerFromQuat(pf::QuatFromEuler(GetParam().in));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], GetParam().out[i], 1e-3f) << "component " << i;
}

// Pitch stays within 90 degrees of zero because angles are not unique: pitch 180 - x with yaw and
// roll both turned by 180 is the same rotation.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         testing::Values(RoundTrip{{10, 20, 30}, {10, 20, 30}},
                                         RoundTrip{{-10, -20, -30}, {350, 340, 330}},
                                         RoundTrip{{0, 370, 0}, {0, 10, 0}}, RoundTrip{{0, -360, 0}, {0, 0, 0}},
                                         RoundTrip{{80, 200, 100}, {80, 200, 100}},
                                         RoundTrip{{0, 0, -359}, {0, 0, 1}}));

// At pitch 90 or -90 yaw and roll turn about the same axis, so many angle pairs give one rotation
// and the angles can't be compared. The quaternions are compared instead; q and -q are the same
// rotation, hence the absolute value of the dot product.
TEST(EulerRoundTrip, StraightUpOrDownGivesTheSameRotation) {
    for (const Vec3 e : {Vec3(90, 30, 40), Vec3(-90, 10, 0), Vec3(270, 0, 15)}) {
        const pf::Quat q = pf::QuatFromEuler(e);
        const pf::Quat back = pf::QuatFromEuler(pf::EulerFromQuat(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
}

// 0xff8000 splits into ff, 80 and 00, that is 255, 128 and 0, each divided by 255. Alpha is 1 when
// left out.
TEST(Color, RgbSplitsTheHexValue) {
    EXPECT_EQ(pf::Rgb(0xff8000, 0.5f), pf::Color(1.0f, 128.0f / 255.0f, 0.0f, 0.5f));
    EXPECT_EQ(pf::Rgb(0x000000), pf::Color(0.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace
