// The first-run tutorials on the merge screen: the dim panel, the Battle button's grey look
// and its block, the pointing hands and the lessons' lines. The hands find their targets
// themselves each frame (TutorialPointer); this sets what each shows and the buttons the
// tap lessons point at.

#include <array>
#include <string>
#include <vector>

#include "content/screens/ScreenBuilders.h"
#include "screens/TutorialManager.h"
#include "screens/TutorialPointer.h"

namespace screens {

using pf::Vec2;

TutorialManager& BuildTutorialManager(const ScreenKit& kit) {
    return kit.scene.CreateObject("TutorialManager").AddComponent<TutorialManager>();
}

void BuildTutorialPanel(const ScreenKit& kit, pf::GameObject& screen, TutorialManager& tutorial) {
    const DataReader look = kit.tuning.Object("TutorialManager");
    pf::UiImage& panel = Image(kit.scene, "TutorialPanel", screen, Fill(), look.Color("panelColor"));
    panel.gameObject().SetActive(false);
    tutorial.tutorialPanel = &panel.gameObject();
}

// The grey look and the block lie over the Battle button as its next siblings, not as its
// children: a press on a button's child counts as a press on the button.
void BuildBattleLock(const ScreenKit& kit, pf::GameObject& bar, const Place& battle, TutorialManager& tutorial) {
    const DataReader look = kit.tuning.Object("TutorialManager");
    pf::UiImage& grey = Image(kit.scene, "BattleButtonGrey", bar, battle, look.Color("battleGreyColor"), kCornerRadius);
    grey.gameObject().SetActive(false);
    // The one cover that stops presses: while it is up, Battle cannot be pressed.
    pf::UiImage& block =
        Image(kit.scene, "BattleButtonBlock", bar, battle, look.Color("battleBlockColor"), kCornerRadius);
    block.raycastTarget = true;
    block.gameObject().SetActive(false);
    tutorial.battleButtonGrey = &grey.gameObject();
    tutorial.battleButtonBlock = &block.gameObject();
}

void BuildTutorialHands(const ScreenKit& kit, pf::GameObject& screen, TutorialManager& tutorial,
                        const HandTargets& targets, float textAbove) {
    pf::Scene& scene = kit.scene;
    const DataReader look = kit.tuning.Object("TutorialManager");
    const float glide = look.Float("glideSeconds", 0.2f, 10.0f);
    for (int i = 0; i < 5; ++i) {
        pf::UiImage& hand = Image(scene, "TutorialPointer" + std::to_string(i), screen,
                                  // pivot: the tip of the pointing finger
                                  At(Vec2(0.0f), Vec2(0.0f), Vec2(150.0f), Vec2(0.44f, 0.1f)),
                                  look.Color("pointerColor"), 0.0f, pf::UiImage::Icon::Hand);
        hand.gameObject().AddComponent<TutorialPointer>().glideSeconds = glide;
        hand.gameObject().SetActive(false);
        tutorial.tutorialObjects.push_back(&hand.gameObject());
    }
    auto pointer = [&tutorial](int index) -> TutorialPointer& {
        return *tutorial.tutorialObjects[static_cast<std::size_t>(index)]->GetComponent<TutorialPointer>();
    };
    pointer(TutorialManager::kBuy).button = &targets.buyCase;
    pointer(TutorialManager::kBattle).button = &targets.battle;
    pointer(TutorialManager::kEquip).button = &targets.equipPart;
    pointer(TutorialManager::kOpenCase).gesture = TutorialPointer::Gesture::OpenCase;
    pointer(TutorialManager::kMerge).gesture = TutorialPointer::Gesture::Merge;

    // The lessons' lines stand just above the purchase buttons, over the board's near row:
    // the cases of the first lessons stand in the far row, and the hands glide from there.
    const TextLook text{kit.palette.text, look.Color("textOutline")};
    const std::array<const char*, 4> textKeys{"buyText", "openCaseText", "battleText", "mergeText"};
    constexpr float kTextLine = 64.0f, kTextStep = 84.0f;
    for (std::size_t i = 0; i < textKeys.size(); ++i) {
        const std::vector<std::string> lines = look.Strings(textKeys[i]);
        if (lines.empty() || lines.size() > 2) look.Fail(textKeys[i], "needs one or two lines");
        pf::GameObject& holder = Element(
            scene, "TutorialText" + std::to_string(i), screen,
            At(Vec2(0.5f, 1.0f), Vec2(0.0f, -textAbove), Vec2(1000.0f, kTextLine + kTextStep), Vec2(0.5f, 1.0f)));
        for (std::size_t line = 0; line < lines.size(); ++line) {
            // From the bottom up, so that a single line sits right above the buttons.
            const float fromBottom = kTextStep * static_cast<float>(lines.size() - 1 - line);
            Label(scene, "TutorialText" + std::to_string(i) + "Line" + std::to_string(line), holder,
                  At(Vec2(0.5f, 1.0f), Vec2(0.0f, -fromBottom), Vec2(1000.0f, kTextLine), Vec2(0.5f, 1.0f)),
                  lines[line], kTextLine, text);
        }
        holder.SetActive(false);
        tutorial.tutorialTextObjects.push_back(&holder);
    }
}

}  // namespace screens
