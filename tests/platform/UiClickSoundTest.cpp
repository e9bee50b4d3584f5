// A press on a button is heard once: the sound its handler plays (a purchase, a refusal),
// or else the UI's click; never both, and nothing for a press that misses the button.

#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace {

struct ClickCase {
    const char* what;
    const char* handlerSound;  // null: the handler plays nothing
    bool releasedOnTheButton;
    int clicks;                // "click" plays heard
    int handlerPlays;
};

class UiClickSoundTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(UiClickSoundTest, EachPressMakesOneSound) {
    const ClickCase& c = GetParam();
    pf::Audio audio;
    pf::Log log;
    log.SetEchoToStderr(false);
    pf::Scene scene(pf::Services{nullptr, nullptr, &log, &audio, nullptr});
    audio.SetClickSound("click");
    scene.Build([&] {
        pf::GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<pf::UiCanvas>();
        pf::GameObject& button = scene.CreateObject("Button", &canvas.transform());
        button.AddComponent<pf::UiRect>().size = {400.0f, 400.0f};
        auto& b = button.AddComponent<pf::UiButton>();
        const char* sound = c.handlerSound;
        b.onClick = [&scene, sound] {
            if (sound) scene.audio().Play(sound);
        };
    });
    pf::InputState in;
    in.pointerPosition = {270.0f, 480.0f};  // the centre of a 540 x 960 screen
    in.pointerDown = in.pointerHeld = true;
    scene.SetInput(in);
    scene.Frame(1.0f / 60.0f);
    pf::InputState up;
    up.pointerPosition = c.releasedOnTheButton ? in.pointerPosition : pf::Vec2(10.0f, 10.0f);
    up.pointerUp = true;
    scene.SetInput(up);
    scene.Frame(1.0f / 60.0f);

    const auto count = [&](const char* name) {
        auto it = audio.plays().find(name);
        return it == audio.plays().end() ? 0 : it->second;
    };
    EXPECT_EQ(count("click"), c.clicks);
    if (c.handlerSound) {
        EXPECT_EQ(count(c.handlerSound), c.handlerPlays);
    }
    EXPECT_EQ(audio.playTotal(), c.clicks + c.handlerPlays);
}

INSTANTIATE_TEST_SUITE_P(Presses, UiClickSoundTest,
                         ::testing::Values(ClickCase{"a plain button clicks", nullptr, true, 1, 0},
                                           ClickCase{"a purchase is its own sound", "caseBought", true, 0, 1},
                                           ClickCase{"a press taken off the button", "caseBought", false, 0, 0}));

}  // namespace
