// The settings record: the mute and haptics switches, loaded at start and applied to the
// scene's sound and haptics, saved at once on a change beside the progress record, and
// replaced by the defaults (keeping the damaged text) when it cannot be read.

#include "flow/Settings.h"

#include <gtest/gtest.h>

#include "flow/FlowTestScene.h"
#include "platform/Audio.h"
#include "platform/Haptics.h"

namespace {

using flowtest::FlowScene;
using flowtest::Services;

// Adds a Settings component with its buttons and icons to the usual game scene. The pointers refer
// to objects that belong to the scene and are valid as long as flow is.
struct SettingsScene {
    explicit SettingsScene(Services& services) : flow(services) {
        // The buttons and icons are connected inside the callback, before start-up applies the
        // loaded switches to them.
        flow.Build([this](pf::Scene& scene) {
            settings = &scene.CreateObject("Settings").AddComponent<Settings>();
            buttons = &scene.CreateObject("SettingsButtons");
            settings->buttons = buttons;
            settings->muteIcon = &scene.CreateObject("MuteIcon", &buttons->transform()).AddComponent<pf::UiImage>();
            settings->hapticsIcon = &scene.CreateObject("HapticsIcon", &buttons->transform()).AddComponent<pf::UiImage>();
        });
    }
    FlowScene flow;
    Settings* settings = nullptr;
    pf::GameObject* buttons = nullptr;
};

// Counts saves of either record, since both go through the same store. Tests therefore compare
// with a count taken beforehand, because the game scene may have saved its progress already.
int Saves(const Services& s) { return static_cast<int>(std::count(s.events.begin(), s.events.end(), "save")); }

TEST(SettingsTest, AFirstStartHasSoundAndHapticsOnAndStoresNothing) {
    Services services;
    SettingsScene s(services);
    EXPECT_FALSE(s.settings->muted);
    EXPECT_TRUE(s.settings->haptics);
    EXPECT_FALSE(s.flow.scene.audio().muted());
    EXPECT_TRUE(s.flow.scene.haptics().enabled());
    // The defaults live in the code until a switch is used; the absence of the key is a normal
    // state and not an error.
    EXPECT_FALSE(services.store.Has(Settings::kStoreKey));
    EXPECT_EQ(s.settings->muteIcon->icon, pf::UiImage::Icon::Speaker);
    EXPECT_EQ(s.settings->hapticsIcon->icon, pf::UiImage::Icon::Vibrate);
}

struct Stored {
    const char* text;
    bool muted;
    bool haptics;
};

class StoredSettingsTest : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredSettingsTest, AreLoadedAndAppliedAtStart) {
    Services services;
    // Stored before the scene is built, because the record is read once at start-up.
    services.store.Set(Settings::kStoreKey, GetParam().text);
    SettingsScene s(services);
    EXPECT_EQ(s.settings->muted, GetParam().muted);
    EXPECT_EQ(s.settings->haptics, GetParam().haptics);
    // The switch on the component and the state of the scene are checked separately: a record that
    // was loaded but not applied would pass the first checks and fail here.
    EXPECT_EQ(s.flow.scene.audio().muted(), GetParam().muted);
    EXPECT_EQ(s.flow.scene.haptics().enabled(), GetParam().haptics);
    EXPECT_EQ(s.settings->muteIcon->icon, GetParam().muted ? pf::UiImage::Icon::SpeakerOff : pf::UiImage::Icon::Speaker);
    // Neither a missing key nor an unknown one counts as damage, so there is no log line and no
    // copy is kept.
    EXPECT_EQ(services.LogCount("settings:"), 0);
    EXPECT_FALSE(services.store.Has("Settings.damaged"));
}

// A missing key takes its default: with only muted given, haptics stays true. The unknown volume
// in the last record is ignored and does not spoil the haptics value beside it.
INSTANTIATE_TEST_SUITE_P(Records, StoredSettingsTest,
                         ::testing::Values(Stored{R"({"muted":true,"haptics":false})", true, false},
                                           Stored{R"({"muted":false,"haptics":true})", false, true},
                                           Stored{R"({"muted":true})", true, true},  // an older record
                                           Stored{R"({})", false, true},
                                           Stored{R"({"haptics":false,"volume":3})", false, false}));

class DamagedSettingsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedSettingsTest, GiveTheDefaultsWithOneLineAndKeepTheText) {
    Services services;
    services.store.Set(Settings::kStoreKey, GetParam());
    services.store.Set("PlayerSave", "untouched");
    SettingsScene s(services);
    EXPECT_FALSE(s.settings->muted);
    EXPECT_TRUE(s.settings->haptics);
    EXPECT_FALSE(s.flow.scene.audio().muted());
    EXPECT_EQ(services.LogCount("settings: the stored settings cannot be read"), 1);
    // The text is copied and also left under its own key, so the next start meets it again unless
    // a switch is changed first.
    EXPECT_EQ(services.store.Get("Settings.damaged"), GetParam());
    EXPECT_EQ(services.store.Get(Settings::kStoreKey), GetParam()) << "nothing is rewritten until a switch changes";
}

// The set covers text that is not JSON, an object cut short, JSON that is not an object, and a
// known key of the wrong type. One such value spoils the whole record: a haptics of 1 is not taken
// as true, although the muted beside it is well formed.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedSettingsTest,
                         ::testing::Values("", "muted", "{\"muted\":tru", "[true,true]", "7",
                                           R"({"muted":"yes"})", R"({"muted":false,"haptics":1})"));

TEST(SettingsTest, EachSwitchSavesAtOnceAndTakesEffect) {
    Services services;
    services.store.Set("PlayerSave", "kept");
    {
        SettingsScene s(services);
        // Taken after the scene is up. The progress text above is not JSON, so start-up has
        // already saved a first-run record, which must not be counted as a switch save.
        const int before = Saves(services);
        s.settings->MuteButtonClick();
        // No frame runs between the click and this check, so the save is made by the click itself
        // and not left for later.
        EXPECT_EQ(Saves(services), before + 1);
        // Both switches are written, not just the changed one. The comparison is with the exact
        // text, so the key order and the lack of spaces matter too.
        EXPECT_EQ(services.store.Get(Settings::kStoreKey), R"({"muted":true,"haptics":true})");
        EXPECT_TRUE(s.flow.scene.audio().muted());
        EXPECT_EQ(s.settings->muteIcon->icon, pf::UiImage::Icon::SpeakerOff);

        s.settings->HapticsButtonClick();
        EXPECT_EQ(Saves(services), before + 2);
        // The second click leaves the first switch as it was: muted is still true.
        EXPECT_EQ(services.store.Get(Settings::kStoreKey), R"({"muted":true,"haptics":false})");
        EXPECT_FALSE(s.flow.scene.haptics().enabled());
        EXPECT_EQ(s.settings->hapticsIcon->icon, pf::UiImage::Icon::VibrateOff);
        EXPECT_EQ(services.store.Get("PlayerSave"), s.flow.stored()) << "the progress record keeps its own key";
    }
    // The next start finds them as left.
    SettingsScene again(services);
    // A new scene on the same services, so these values come from the store.
    EXPECT_TRUE(again.settings->muted);
    EXPECT_FALSE(again.settings->haptics);
    // The click turns the loaded value around. Starting from muted, it gives sound again; a switch
    // that began from the default would have muted instead.
    again.settings->MuteButtonClick();
    EXPECT_FALSE(again.flow.scene.audio().muted());
}

TEST(SettingsTest, TheSwitchesShowOnTheTitleAndMergeScreensOnly) {
    Services services;
    SettingsScene s(services);
    // Checked before any phase change. Handlers have not run at this point, so the buttons must
    // already be visible when the scene comes up.
    EXPECT_TRUE(s.buttons->activeSelf()) << "the title";
    // Merge stands at both ends of the list: the last step shows that buttons hidden by the phases
    // in between come back.
    const std::pair<GamePhase, bool> phases[] = {{GamePhase::Merge, true}, {GamePhase::Inventory, false},
                                                 {GamePhase::Game, false}, {GamePhase::End, false},
                                                 {GamePhase::Merge, true}};
    for (const auto& [phase, shown] : phases) {
        // The phases are set directly and no frame follows, so the visibility has to change within
        // the call.
        s.flow.gameManager->ChangeGameState(phase);
        EXPECT_EQ(s.buttons->activeSelf(), shown) << GamePhaseName(phase);
    }
}

}  // namespace
