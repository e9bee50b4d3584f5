// Haptic feedback reaches the device as a vibration of the pattern's length, is counted by
// pattern, and is held back (and counted apart) while the player has switched it off.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Feedback.h"
#include "platform/Haptics.h"
#include "platform/Scene.h"

namespace {

// Records the length of each vibration, so the order and number of calls to the device can be
// compared.
class Motor : public pf::HapticDevice {
public:
    void Vibrate(int milliseconds) override { calls.push_back(milliseconds); }
    std::vector<int> calls;
};

TEST(HapticsTest, EachPatternVibratesForItsLengthAndIsCounted) {
    Motor motor;
    pf::Haptics haptics;
    haptics.SetPatterns({{"light", 10}, {"medium", 25}});
    haptics.SetDevice(&motor);
    // Only the haptics service is supplied; the other services are null, which these components do
    // not need.
    pf::Scene scene(pf::Services{nullptr, nullptr, nullptr, nullptr, &haptics});
    pf::HapticFeedback* light = nullptr;
    pf::HapticFeedback* medium = nullptr;
    scene.Build([&] {
        light = &scene.CreateObject("Light").AddComponent<pf::HapticFeedback>();
        medium = &scene.CreateObject("Medium").AddComponent<pf::HapticFeedback>();
        // Only this component sets its pattern. The other keeps its default, which the counts
        // below show to be "light".
        medium->pattern = "medium";
    });
    light->Play();
    medium->Play();
    light->Play();
    EXPECT_EQ(motor.calls, (std::vector<int>{10, 25, 10}));
    EXPECT_EQ(haptics.sent().at("light"), 2);
    EXPECT_EQ(haptics.sent().at("medium"), 1);

    haptics.SetEnabled(false);
    medium->Play();
    EXPECT_EQ(motor.calls.size(), 3u) << "switched off: nothing reaches the device";
    EXPECT_EQ(haptics.sent().at("medium"), 1);
    // A play held back goes to this counter and not to sent, while the component's own count still
    // rises to 2.
    EXPECT_EQ(haptics.suppressed(), 1);
    EXPECT_EQ(medium->playCount(), 2) << "the game still played it";
}

TEST(HapticsTest, WithoutADeviceOrAKnownPatternOnlyTheCountChanges) {
    pf::Haptics haptics;
    haptics.SetPatterns({{"light", 10}});
    // No device is attached yet, so the known pattern is only counted.
    haptics.Play("light");
    Motor motor;
    haptics.SetDevice(&motor);
    // Now a device is attached but the pattern has no length, so again nothing vibrates and the
    // count is still kept.
    haptics.Play("heavy");
    EXPECT_TRUE(motor.calls.empty());
    EXPECT_EQ(haptics.sent().at("light"), 1);
    EXPECT_EQ(haptics.sent().at("heavy"), 1);
}

}  // namespace
