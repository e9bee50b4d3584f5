// The sound and haptics switches (top right, under the gold counter, on the title and merge
// screens) and the pause card, on a canvas of its own drawn over everything.

#include "content/screens/ScreenBuilders.h"
#include "flow/Settings.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"

namespace screens {

using pf::Vec2;

void BuildSettingsSwitches(const ScreenKit& kit) {
    pf::Scene& scene = kit.scene;
    const DataReader ui = kit.tuning.Object("UiManager");
    const Palette& palette = kit.palette;
    scene.audio().SetClickSound(sound::Button);

    // Settings sits on an object of its own rather than on the group it points at, so hiding the
    // switches does not switch Settings off too.
    Settings& settings = scene.CreateObject("Settings").AddComponent<Settings>();
    pf::GameObject& group = Element(scene, "SettingsButtons", kit.canvas, Fill());
    settings.buttons = &group;
    // Makes one switch and returns its icon, the part Settings keeps a reference to. Taking the
    // click as a member function pointer lets both switches share the code.
    auto button = [&](const std::string& name, float y, void (Settings::*click)()) -> pf::UiImage& {
        // The radius is half of the 130 side, so the switch is a circle. Its centre lies 95 in
        // from the right edge, which leaves a margin of 30.
        pf::GameObject& go = Button(scene, name, group, At(Vec2(1.0f, 0.05f), Vec2(-95.0f, y), Vec2(130.0f)),
                                    palette.panel, 65.0f, [&settings, click] { (settings.*click)(); })
                                 .gameObject();
        return Image(scene, name + "Icon", go, At(Vec2(0.5f), Vec2(0.0f), Vec2(84.0f)), palette.text);
    };
    settings.muteIcon = &button("MuteButton", 240.0f, &Settings::MuteButtonClick);
    settings.hapticsIcon = &button("HapticsButton", 390.0f, &Settings::HapticsButtonClick);

    // The main canvas has the default order 0, so 100 puts this one on top.
    pf::GameObject& pauseCanvas = Canvas(scene, "PauseCanvas", 100);
    pf::Color dim = ui.Color("bgColor");
    dim.a = ui.Float("pauseAlpha", 0.0f, 1.0f);
    pf::GameObject& card = Image(scene, "PauseCard", pauseCanvas, Fill(), dim).gameObject();
    Image(scene, "PausePanel", card, At(Vec2(0.5f), Vec2(0.0f), Vec2(1000.0f, 240.0f)), palette.card, 48.0f);
    Label(scene, "PauseText", card, At(Vec2(0.5f), Vec2(0.0f), Vec2(960.0f, 120.0f)), "PAUSED — tap to resume", 60.0f,
          FlowText(palette));
    card.SetActive(false);
}

}  // namespace screens
