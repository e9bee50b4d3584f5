#pragma once
// The screens of the game scene, built on one canvas in the order they draw: the title, the
// run's top row, the end card, the gold counter, the sound and haptics switches, the merge
// screen with its tutorials, the inventory, and the strip that says saves fail; the pause
// card on a canvas of its own over all of them. One file per screen in this folder, all of
// them made of the parts and coloured from the palette of UiParts.h.
//
// Every button is bound where it is built, to the component it calls; the world objects the
// screens reach are handed in, never looked up by name.

#include "content/DataReader.h"
#include "platform/Scene.h"

class GunManager;
class MergeManager;
class SaveLoad;
class TutorialManager;
class UiManager;
class Ui_EndGame;
class Ui_Inventory;
class Ui_Merge;

// What the screens show or act on, from the rest of the scene.
struct ScreenDeps {
    SaveLoad& saveLoad;                // shows the save notice while saves fail
    GunManager& gunManager;            // fits the new part (EQUIP on the new-item panel)
    const MergeManager& mergeManager;  // the cases the tutorial hands point at
    pf::Transform& player;             // the run's progress bar follows the character
    pf::Transform& mergeAnchor;        // the merge camera's anchor: the inventory's showcase hangs in front of it
    pf::GameObject& gunStand;          // hidden with the table
    pf::GameObject& mergeTable;        // hidden, with the board, while the inventory is up
    pf::GameObject& openPlatform;      // where the open-case hand drags to
};

// The screens' objects the rest of the scene works with.
struct ScreenParts {
    pf::GameObject& canvas;
    UiManager& uiManager;
    Ui_EndGame& endGame;
    Ui_Merge& merge;
    Ui_Inventory& inventory;
    TutorialManager& tutorial;
};

// Builds every screen; `tuning` is the root of data/tuning.json. Throws DataError on a bad
// value.
ScreenParts BuildScreens(pf::Scene& scene, const DataReader& tuning, const ScreenDeps& deps);
