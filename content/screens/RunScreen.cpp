// The run's screen: one thin row along the top, level with the gold counter (which keeps the
// right end): the level number, then the bar filling towards the finish. Nothing else lies
// over the track. Both are on during runs only.

#include "content/screens/ScreenBuilders.h"
#include "screens/Ui_Game.h"

namespace screens {

using pf::Vec2;

Ui_Game& BuildRunScreen(const ScreenKit& kit) {
    const auto& [scene, tuning, palette, canvas] = kit;
    const DataReader look = tuning.Object("Ui_Game");

    // Never scaled: its row is off outside runs.
    Ui_Game& game = AddScreen<Ui_Game>(kit, "Ui_Game", true);
    pf::GameObject& screen = game.gameObject();
    pf::UiText& levelText =
        Label(scene, "LevelText", screen, At(Vec2(0.0f, 0.05f), Vec2(225.0f, 75.0f), Vec2(370.0f, 90.0f)), "Level 1",
              58.0f, FlowText(palette), pf::UiText::Align::Right);
    levelText.gameObject().SetActive(false);
    game.levelText = &levelText;

    const Vec2 barSize(250.0f, look.Float("progressBarHeight", 8.0f, 60.0f));
    pf::UiImage& bar = Image(scene, "ProgressBar", screen, At(Vec2(0.0f, 0.05f), Vec2(565.0f, 75.0f), barSize),
                             palette.panel, barSize.y * 0.5f);
    pf::UiImage& fill = Image(scene, "ProgressFill", bar.gameObject(), Fill(), palette.gold, barSize.y * 0.5f);
    game.progressFill = fill.gameObject().GetComponent<pf::UiRect>();
    game.progressFill->anchorMax.x = 0.0f;
    bar.gameObject().SetActive(false);
    game.progressBar = &bar.gameObject();
    return game;
}

}  // namespace screens
