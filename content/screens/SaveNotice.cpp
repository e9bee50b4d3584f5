// Shown by SaveLoad while saves fail: a full-width strip of two lines that takes no clicks,
// low on the screen above the bottom bar (the top holds the gold counter and the level
// marks). Built after every screen so that it draws over them.

#include "content/screens/ScreenBuilders.h"

namespace screens {

using pf::Vec2;

SaveNotice BuildSaveNotice(const ScreenKit& kit) {
    pf::Scene& scene = kit.scene;
    const DataReader ui = kit.tuning.Object("UiManager");
    pf::GameObject& notice =
        Image(scene, "SaveNotice", kit.canvas, At(Vec2(0.5f, 1.0f), Vec2(0.0f, -380.0f), Vec2(1000.0f, 150.0f)),
              ui.Color("saveNoticeColor"), 30.0f)
            .gameObject();
    pf::UiText& text = Label(scene, "SaveNoticeText", notice, At(Vec2(0.5f), Vec2(0.0f), Vec2(960.0f, 140.0f)), "",
                             40.0f, FlowText(kit.palette));
    notice.SetActive(false);
    return {notice, text};
}

}  // namespace screens
