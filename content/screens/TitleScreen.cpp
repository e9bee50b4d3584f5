// The title screen: the game's name in the upper third, TAP TO PLAY pulsing below the
// middle. Up when the game starts; the first tap anywhere starts the first level.

#include "content/screens/ScreenBuilders.h"
#include "screens/Ui_Menu.h"

namespace screens {

using pf::Vec2;

Ui_Menu& BuildTitleScreen(const ScreenKit& kit) {
    const auto& [scene, tuning, palette, canvas] = kit;
    const DataReader ui = tuning.Object("UiManager");
    const TextLook text = FlowText(palette);

    Ui_Menu& menu = AddScreen<Ui_Menu>(kit, "Ui_Menu", true);
    pf::GameObject& screen = menu.gameObject();
    Label(scene, "TitleText", screen, At(Vec2(0.5f, 0.3f), Vec2(0.0f), Vec2(1000.0f, 200.0f)), "ARMORY RUN", 140.0f,
          {palette.gold, palette.outline});
    Label(scene, "TitleSubText", screen, At(Vec2(0.5f, 0.3f), Vec2(0.0f, 150.0f), Vec2(1000.0f, 90.0f)),
          "MERGE  -  UPGRADE  -  RUN", 60.0f, text);
    pf::UiText& tap = Label(scene, "TapToPlayText", screen, At(Vec2(0.5f, 0.62f), Vec2(0.0f), Vec2(900.0f, 120.0f)),
                            "TAP TO PLAY", 80.0f, text);
    Pulse(tap.transform(), ui.Float("tapPulseScale", 1.0f, 2.0f), ui.Float("tapPulseSeconds", 0.1f, 5.0f));
    return menu;
}

}  // namespace screens
