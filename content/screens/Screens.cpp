/*
 * Builds the canvas, the screens on it and the references between them, and returns what the rest
 * of the scene needs as a ScreenParts. The palette and the canvas come first because the kit given
 * to the builders carries both. After that the order of calls matters: a part built later draws
 * over the ones before it, and the merge screen takes the tutorial manager as an argument.
 */
#include "content/screens/Screens.h"

#include "content/screens/ScreenBuilders.h"
#include "screens/TutorialManager.h"
#include "screens/TutorialPointer.h"
#include "screens/UiManager.h"
#include "screens/Ui_EndGame.h"
#include "screens/Ui_Game.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Menu.h"
#include "screens/Ui_Merge.h"

ScreenParts BuildScreens(pf::Scene& scene, const DataReader& tuning, const ScreenDeps& deps) {
    using namespace screens;
    const Palette palette = ReadPalette(tuning);
    pf::GameObject& canvas = Canvas(scene, "Canvas");
    UiManager& manager = canvas.AddComponent<UiManager>();
    const ScreenKit kit{scene, tuning, palette, canvas};

    // Background: dims the world behind the title; the end screen fades it out when it hides.
    const DataReader ui = tuning.Object("UiManager");
    pf::Color background = ui.Color("bgColor");
    background.a = ui.Float("bgAlpha", 0.0f, 1.0f);
    manager.bg = &Image(scene, "Bg", canvas, Fill(), background);

    Ui_Menu& menu = BuildTitleScreen(kit);
    Ui_Game& game = BuildRunScreen(kit);
    Ui_EndGame& end = BuildEndScreen(kit, manager);
    BuildGoldCounter(kit, manager);
    BuildSettingsSwitches(kit);
    TutorialManager& tutorial = BuildTutorialManager(kit);
    Ui_Merge& merge = BuildMergeScreen(kit, deps, tutorial);
    Ui_Inventory& inventory = BuildInventoryScreen(kit, deps);
    // In phase order: Uis[i] is the screen of the phase whose value is i.
    manager.Uis = {&menu, &merge, &inventory, &game, &end};
    const SaveNotice notice = BuildSaveNotice(kit);
    // A lesson's value is its index in tutorialObjects. BuildTutorialHands fills that list, so
    // this lookup works only once the hands have been built.
    const auto hand = [&tutorial](int lesson) -> TutorialPointer& {
        return *tutorial.tutorialObjects[static_cast<std::size_t>(lesson)]->GetComponent<TutorialPointer>();
    };
    return {canvas,   manager,  game, end, merge, inventory, tutorial, hand(TutorialManager::kOpenCase),
            hand(TutorialManager::kMerge), notice.notice, notice.text};
}
