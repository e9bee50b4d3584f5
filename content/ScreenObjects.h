#pragma once
// The screens of the game scene, under one canvas: the title, run and end screens with the
// gold counter and the settings (FlowObjects.cpp), then the merge and inventory screens
// with the tutorials (ScreenObjects.cpp), then the save notice over all of them.

#include "content/DataReader.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

class UiManager;
class Ui_Menu;
class Ui_Game;
class Ui_EndGame;
class Ui_Merge;
class Ui_Inventory;
class TutorialManager;
class GunManager;
class MergeManager;

struct CanvasParts {
    pf::GameObject& canvas;
    UiManager& uiManager;
    Ui_Menu& uiMenu;
    Ui_Game& uiGame;
    Ui_EndGame& uiEndGame;
};

// The canvas with the title, run and end screens, the gold counter, the settings switches
// and the pause card. Reads tuning "UiManager", "Ui_Game", "Ui_EndGame".
CanvasParts BuildCanvas(pf::Scene& scene, const DataReader& tuning);

// What the buttons and pointers of the merge and inventory screens act on.
struct ScreenDeps {
    GunManager& gunManager;
    const MergeManager& board;
    const pf::GameObject& openPlatform;
    pf::Transform& showcaseAnchor;  // the inventory's showcase hangs in front of it
};

struct ScreenParts {
    pf::GameObject& canvas;
    UiManager& uiManager;
    Ui_Game& uiGame;
    Ui_EndGame& uiEndGame;
    Ui_Merge& uiMerge;
    Ui_Inventory& uiInventory;
    TutorialManager& tutorial;
    pf::GameObject& saveNotice;  // shown by SaveLoad while saves fail
    pf::UiText& saveNoticeText;
};

// The merge and inventory screens and the tutorials on the canvas, their buttons bound,
// the five screens in phase order, and the save notice drawn over them.
ScreenParts BuildScreenObjects(pf::Scene& scene, const DataReader& tuning, const CanvasParts& canvas,
                               const ScreenDeps& deps);

struct SaveNotice {
    pf::GameObject& notice;
    pf::UiText& text;
};
// FlowObjects.cpp; reads tuning "UiManager".
SaveNotice BuildSaveNotice(pf::Scene& scene, const DataReader& tuning, pf::GameObject& canvas);
