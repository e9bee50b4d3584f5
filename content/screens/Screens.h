#pragma once
// The screens of the game scene, built on one canvas in the order they draw: the title, the
// run's top row, the end card, the gold counter, the sound and haptics switches, the merge
// screen with its tutorials, the inventory, and the strip that says saves fail; the pause
// card on a canvas of its own over all of them. One file per screen in this folder, all of
// them made of the parts and coloured from the palette of UiParts.h.
//
// Every button is bound where it is built, to the component it calls. The references between
// the screens and the world (the character, the table, the board, the save notice) are set
// by the game scene's Wire step (content/GameScene.cpp).

#include "content/DataReader.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

class GunManager;
class TutorialManager;
class TutorialPointer;
class UiManager;
class Ui_EndGame;
class Ui_Game;
class Ui_Inventory;
class Ui_Merge;

// What the screens are built on and what their buttons call, from the rest of the scene.
struct ScreenDeps {
    GunManager& gunManager;      // fits the new part (EQUIP on the new-item panel)
    pf::Transform& mergeAnchor;  // the merge camera's anchor: the inventory's showcase hangs in front of it
};

// The screens' objects the rest of the scene works with or points at.
struct ScreenParts {
    pf::GameObject& canvas;
    UiManager& uiManager;
    Ui_Game& game;
    Ui_EndGame& endGame;
    Ui_Merge& merge;
    Ui_Inventory& inventory;
    TutorialManager& tutorial;
    TutorialPointer& openCaseHand;  // from a case on the board to the opening platform
    TutorialPointer& mergeHand;     // from one case of a pair on the board onto the other
    pf::GameObject& saveNotice;     // shown by SaveLoad while saves fail
    pf::UiText& saveNoticeText;
};

// Builds every screen; `tuning` is the root of data/tuning.json. Throws DataError on a bad
// value.
ScreenParts BuildScreens(pf::Scene& scene, const DataReader& tuning, const ScreenDeps& deps);
