/*
 * Places moving gates in a RunnerWorld and checks how they travel and what their object carries.
 * One test runs two gates of different width but equal time side by side, steps the world frame by
 * frame and records when each reaches its limits. The other reads the components right after
 * placement, with no frame run. Both build their gates through the same JSON helper.
 */
#include <gtest/gtest.h>

#include "RunnerWorld.h"
#include "runner/Gate.h"
#include "runner/SingleGate.h"

namespace {

nlohmann::json SingleGateAt(float minValue, float maxValue, float time) {
    return {{"kind", "SingleGate"}, {"position", {0, 0, 30}}, {"type", 2}, {"value", 5},
            {"minValue", minValue},  {"maxValue", maxValue},   {"time", time}};
}

// First frame (counted from the start) at which x is exactly `x`, or -1.
struct Track {
    // Only the transform is given when a Track is made; the frame fields keep -1 until their event
    // is seen.
    pf::Transform* t;
    int atMin = -1, atMax = -1, backTowardsMin = -1;
};

TEST(SingleGate, GatesWithTheSameTimeFinishTheirLegsTogetherAndRepeat) {
    RunnerWorld w;
    pf::GameObject& a = w.Place(SingleGateAt(-1.0f, 1.0f, 1.0f));
    pf::GameObject& b = w.Place(SingleGateAt(-3.0f, 3.0f, 1.0f));
    Track tracks[2] = {{&a.transform()}, {&b.transform()}};
    const float mins[2] = {-1.0f, -3.0f};
    const float maxs[2] = {1.0f, 3.0f};
    for (int frame = 1; frame <= 200; ++frame) {
        w.Frame();
        for (int i = 0; i < 2; ++i) {
            Track& k = tracks[i];
            const float x = k.t->position().x;
            // The exact float comparison passes only if the gate lands precisely on its limit;
            // stopping just short would leave -1 and fail the asserts below. The three checks are
            // chained, so a maximum counts only after the minimum.
            if (k.atMin < 0 && x == mins[i]) k.atMin = frame;
            if (k.atMin > 0 && k.atMax < 0 && x == maxs[i]) k.atMax = frame;
            if (k.atMax > 0 && k.backTowardsMin < 0 && x < maxs[i]) k.backTowardsMin = frame;
        }
    }
    ASSERT_GT(tracks[0].atMin, 0);
    ASSERT_GT(tracks[0].atMax, 0);
    ASSERT_GT(tracks[0].backTowardsMin, 0);
    EXPECT_EQ(tracks[0].atMin, tracks[1].atMin);
    EXPECT_EQ(tracks[0].atMax, tracks[1].atMax);
    // Each leg takes one second whatever its length.
    EXPECT_NEAR(tracks[0].atMin * RunnerWorld::kDt, 1.0f, 2.5f * RunnerWorld::kDt);
    // From x = 0 the narrow gate covers 1 unit and then 2, the wide one 3 and then 6.
    EXPECT_NEAR((tracks[0].atMax - tracks[0].atMin) * RunnerWorld::kDt, 1.0f, 2.5f * RunnerWorld::kDt);
}

TEST(SingleGate, KindCarriesAGateWithTheSameTypeAndValue) {
    RunnerWorld w;
    pf::GameObject& root = w.Place(SingleGateAt(-1.0f, 1.0f, 2.0f));
    auto* single = root.GetComponent<SingleGate>();
    auto* gate = root.GetComponent<Gate>();
    ASSERT_NE(single, nullptr);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(root.tag(), "Gate");
    EXPECT_EQ(single->gateType, gate->gateType);
    EXPECT_FLOAT_EQ(single->gateValue, gate->gateValue);
    EXPECT_FLOAT_EQ(single->time, 2.0f);
    EXPECT_FLOAT_EQ(single->minValue, -1.0f);
    EXPECT_FLOAT_EQ(single->maxValue, 1.0f);
    EXPECT_EQ(single->valueText->text, "+5");
}

}  // namespace
