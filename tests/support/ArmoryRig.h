#pragma once
// The gun side of the armory for the armory and gun tests: guns built by hand, as plain as
// the tests need (three muzzle points side by side, five part models and labels per kind
// with gains of their own), on stands of their own, with the runner's gun holder, a
// character that never runs and the gun collection; and the game's own merge and inventory
// screens with the tutorials, built by the game scene's screen builder and wired to these
// guns as the game scene wires its own.

#include <array>
#include <string>
#include <vector>

#include "armory/GunManager.h"
#include "armory/MergeManager.h"
#include "content/screens/Screens.h"
#include "gun/Gun.h"
#include "gun/GunCanvas.h"
#include "platform/Scene.h"
#include "runner/PlayerController.h"

namespace test_support {

constexpr int kPartLevels = 5;

// Base stats of a gun built by hand.
struct GunStats {
    float fireRate, firePower, fireRange, runnerYPos;
};

// The five part models of one kind, the part at index L being the part of level L + 1, with
// their labels. Part L of kind K gains 10 (K + 1) + L fire rate and 20 (K + 1) + L fire range.
struct PartKind {
    std::vector<pf::GameObject*> models;
    std::vector<pf::GameObject*> labels;
    pf::GameObject* labelParent = nullptr;
};

struct HandGun {
    pf::GameObject* stand = nullptr;  // starts off; the gun collection switches on the current one
    Gun* gun = nullptr;
    std::array<PartKind, 4> parts;  // sight, magazine, suppressor, grip
};

struct GunRig {
    pf::GameObject* place = nullptr;  // the stands' parent, which the inventory hides
    std::vector<HandGun> guns;        // by gunIndex
    PlayerController* player = nullptr;  // on an inactive object: it never runs
    pf::Transform* holder = nullptr;     // the runner's gun holder
    GunManager* manager = nullptr;
};

// One gun per entry of `stats`, and the gun collection over them. Each gun fires through its
// own muzzle particle, so its playCount counts its volleys.
GunRig BuildGunRig(pf::Scene& scene, const std::vector<GunStats>& stats);

// The game's screens over `rig` and `board`, joined to them as the game scene joins its own:
// the gun collection's new-part panel, the run screen's character, the inventory hiding
// `table`, `openPlatform` and the guns' place, the tutorial hands dragging over `board` to
// `openPlatform`. `showcaseAnchor` stands in for the merge camera's anchor.
ScreenParts BuildArmoryScreens(pf::Scene& scene, const GunRig& rig, const MergeManager& board, pf::GameObject& table,
                               pf::GameObject& openPlatform, pf::Transform& showcaseAnchor);

}  // namespace test_support
