#pragma once
// The builders of the screens, one per file of this folder, in the order BuildScreens
// (Screens.cpp) calls them. Each builds its part under the canvas and binds its buttons.

#include <array>
#include <string>
#include <vector>

#include "content/screens/Screens.h"
#include "content/screens/UiParts.h"

class Ui_Game;
class Ui_Menu;

namespace screens {

// What every screen builder works with.
struct ScreenKit {
    pf::Scene& scene;
    const DataReader& tuning;  // the root of data/tuning.json
    const Palette& palette;
    pf::GameObject& canvas;
};

// The armory screens keep buttons at least 130 units tall (12 % of the width) and text at
// least 58 units (3 % of the height), and nothing in the top 5 % or the bottom 3 % of the
// screen, where phones keep their notches and bars. The margins are clear of both on the
// tallest phones (about 21:9), whose extra height the anchors at the top and bottom reach.
constexpr float kLabelSize = 58.0f;  // the smallest text on the armory screens
constexpr float kCornerRadius = 36.0f;
constexpr float kTopMargin = 140.0f;
constexpr float kBottomMargin = 90.0f;

Ui_Menu& BuildTitleScreen(const ScreenKit& kit);
Ui_Game& BuildRunScreen(const ScreenKit& kit);
Ui_EndGame& BuildEndScreen(const ScreenKit& kit, UiManager& manager);
void BuildGoldCounter(const ScreenKit& kit, UiManager& manager);
void BuildSettingsSwitches(const ScreenKit& kit);
Ui_Merge& BuildMergeScreen(const ScreenKit& kit, const ScreenDeps& deps, TutorialManager& tutorial);
Ui_Inventory& BuildInventoryScreen(const ScreenKit& kit, const ScreenDeps& deps);
struct SaveNotice {
    pf::GameObject& notice;
    pf::UiText& text;
};
SaveNotice BuildSaveNotice(const ScreenKit& kit);

// The tutorials (Tutorial.cpp) live on the merge screen: the dim panel first, under
// everything to press; the Battle button's grey look and block over it in the bar; the
// hands and the texts last, over everything.
TutorialManager& BuildTutorialManager(const ScreenKit& kit);
void BuildTutorialPanel(const ScreenKit& kit, pf::GameObject& screen, TutorialManager& tutorial);
void BuildBattleLock(const ScreenKit& kit, pf::GameObject& bar, const Place& battle, TutorialManager& tutorial);
// The buttons the tap lessons' hands point at; the drag lessons' board and platform are
// the world's, set by the game scene.
struct HandTargets {
    const pf::UiRect& buyCase;
    const pf::UiRect& battle;
    const pf::UiRect& equipPart;
};
// `textAbove`: how far above the screen's bottom edge the lessons' lines stand.
void BuildTutorialHands(const ScreenKit& kit, pf::GameObject& screen, TutorialManager& tutorial,
                        const HandTargets& targets, float textAbove);

// The card of level marks both armory screens show (LevelMarks.cpp).
struct MarkRows {
    std::array<std::vector<pf::GameObject*>, 4> rows;  // sight, magazine, suppressor, grip
    pf::UiText* label = nullptr;
};
MarkRows BuildLevelMarks(const ScreenKit& kit, pf::GameObject& screen, const std::string& prefix,
                         const std::string& labelName);
// Hands the rows and the label to the screen that shows them (Ui_Merge, Ui_Inventory).
template <class Screen>
void AttachLevelMarks(const MarkRows& marks, Screen& screen) {
    screen.sightLevelUIObjects = marks.rows[0];
    screen.magazineLevelUIObjects = marks.rows[1];
    screen.supressorLevelUIObjects = marks.rows[2];
    screen.gripLevelUIObjects = marks.rows[3];
    screen.gunLevelText = marks.label;
}

// A screen: an element covering the canvas, with the screen's component. A screen that is
// not `shown` is scaled to nothing until its phase comes.
template <class Screen>
Screen& AddScreen(const ScreenKit& kit, const std::string& name, bool shown) {
    pf::GameObject& screen = Element(kit.scene, name, kit.canvas, Fill());
    if (!shown) screen.transform().SetLocalScale(pf::Vec3(0.0f));
    return screen.AddComponent<Screen>();
}

// The text looks: of the title, run and end screens and the counters; of the armory screens.
inline TextLook FlowText(const Palette& palette) { return {palette.text, palette.outline}; }
inline TextLook ArmoryText(const Palette& palette) { return {palette.text, palette.armoryOutline}; }

}  // namespace screens
