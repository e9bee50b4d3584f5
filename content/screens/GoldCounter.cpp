// The gold counter, top right just below the notch zone (5 % of the height, whatever the
// phone's shape), with the change label to its left. The screen manager runs both.

#include "content/screens/ScreenBuilders.h"
#include "screens/UiManager.h"

namespace screens {

using pf::Vec2;

void BuildGoldCounter(const ScreenKit& kit, UiManager& manager) {
    pf::Scene& scene = kit.scene;
    const Palette& palette = kit.palette;

    pf::GameObject& panel =
        Image(scene, "GoldPanel", kit.canvas, At(Vec2(1.0f, 0.05f), Vec2(-210.0f, 75.0f), Vec2(360.0f, 120.0f)),
              palette.panel, 60.0f)
            .gameObject();
    Image(scene, "GoldCoin", panel, At(Vec2(0.0f, 0.5f), Vec2(65.0f, 0.0f), Vec2(86.0f)), palette.gold, 0.0f,
          pf::UiImage::Icon::Coin);
    manager.goldText = &Label(scene, "GoldText", panel, At(Vec2(0.5f), Vec2(40.0f, 0.0f), Vec2(250.0f, 100.0f)), "0",
                              66.0f, FlowText(palette), pf::UiText::Align::Right);
    pf::UiText& plusGold =
        Label(scene, "PlusGoldText", kit.canvas, At(Vec2(1.0f, 0.05f), Vec2(-490.0f, 75.0f), Vec2(200.0f, 100.0f)), "",
              60.0f, {palette.gold, palette.outline});
    plusGold.gameObject().SetActive(false);
    manager.plusGold = &plusGold;
}

}  // namespace screens
