/*
 * Builds the gun side of the armory by hand and joins the game's own screens to it. `BuildGunRig`
 * makes the stands and guns first, then the collection that lists them. `BuildArmoryScreens` needs
 * that finished rig, since it hands the collection to the screen builder and afterwards fills in
 * links in both directions. The rigs hold plain pointers to objects made in the scene, so they are
 * of use only while that scene lives.
 */
#include "support/ArmoryRig.h"

#include "armory/GunPart.h"
#include "platform/Render.h"
#include "screens/TutorialPointer.h"
#include "screens/Ui_Game.h"
#include "screens/Ui_Inventory.h"
#include "screens/Ui_Merge.h"
#include "support/GamePrefabs.h"
#include "support/SceneParts.h"

namespace test_support {

namespace {

// Builds one gun with its stand, muzzles, canvas, part models and labels. Each piece is recorded
// twice: in the gun's or canvas's own fields, which the game code reads, and in the returned
// `HandGun`, where tests look it up by kind and level.
HandGun BuildHandGun(pf::Scene& scene, pf::Transform& place, int i, const GunStats& stats) {
    HandGun built;
    const std::string n = std::to_string(i);
    pf::GameObject& stand = Object(scene, "Stand" + n, &place, false);
    // Every stand has the same position, so guns are told apart by which stand is active, not by
    // place.
    stand.transform().SetPosition(pf::Vec3(0.0f, 1.0f, 10.0f));
    built.stand = &stand;
    pf::GameObject& gunObject = Object(scene, "Gun" + n, &stand.transform());
    Gun& gun = gunObject.AddComponent<Gun>();
    built.gun = &gun;
    gun.fireRate = stats.fireRate;
    gun.firePower = stats.firePower;
    gun.fireRange = stats.fireRange;
    gun.runnerYPos = stats.runnerYPos;
    gun.gunIndex = i;
    pf::Transform* g = &gunObject.transform();
    for (int k = 0; k < 3; ++k) {
        pf::GameObject& muzzle = Object(scene, "FirePoint" + std::to_string(k), g);
        // k = 0, 1, 2 puts the muzzles at x = -0.3, 0 and 0.3, one unit ahead of the gun.
        muzzle.transform().SetLocalPosition(pf::Vec3(0.3f * static_cast<float>(k - 1), 0.0f, 1.0f));
        gun.firePoints.push_back(&muzzle.transform());
    }
    gun.firePoint = gun.firePoints[0];
    gun.gunMuzzleParticle = &Object(scene, "Muzzle", g).AddComponent<pf::ParticleEffect>();

    pf::GameObject& canvasObject = Object(scene, "GunCanvas", g);
    GunCanvas& canvas = canvasObject.AddComponent<GunCanvas>();
    canvas.levelCanvas = &canvasObject;
    gun.gunCanvas = &canvas;

    // These arrays run in parallel with `built.parts`: index k must mean the same kind in all of
    // them, or a model would be paired with another kind's labels.
    const std::array<const char*, 4> kinds{"Sight", "Magazine", "Suppressor", "Grip"};
    const std::array<std::vector<pf::GameObject*>*, 4> models{&gun.gunSightParts, &gun.gunMagazineParts,
                                                              &gun.gunSupressorParts, &gun.gunGripParts};
    const std::array<pf::GameObject**, 4> labelParents{&canvas.sightTextParent, &canvas.magazineTextParent,
                                                       &canvas.supressorTextParent, &canvas.gripTextParent};
    const std::array<std::vector<pf::GameObject*>*, 4> labels{&canvas.gunSightText, &canvas.gunMagazineText,
                                                              &canvas.gunSupressorText, &canvas.gunGripText};
    for (int k = 0; k < 4; ++k) {
        PartKind& kind = built.parts[k];
        for (int level = 0; level < kPartLevels; ++level) {
            // Model names count from 1 ("Sight1" to "Sight5"), while the label names made by `Row`
            // below count from 0 ("SightLabel0" to "SightLabel4").
            pf::GameObject& model = Object(scene, kinds[k] + std::to_string(level + 1), g, false);
            GunPart& part = model.AddComponent<GunPart>();
            part.endPosition = pf::Vec3(0.1f * static_cast<float>(k), 0.2f, 0.05f * static_cast<float>(level));
            // Level adds at most 4, so no two parts of a gun share a gain, and a stat shows which
            // part was counted. The magazine at index 2 gives 10 * 2 + 2 = 22 fire rate and 20 * 2
            // + 2 = 42 fire range.
            part.fireRate = 10 * (k + 1) + level;
            part.fireRange = 20 * (k + 1) + level;
            // The model already sits at its fitted place, though it starts inactive.
            model.transform().SetLocalPosition(part.endPosition);
            kind.models.push_back(&model);
        }
        kind.labelParent = &Object(scene, std::string(kinds[k]) + "Labels", &canvasObject.transform());
        kind.labels = Row(scene, std::string(kinds[k]) + "Label", &kind.labelParent->transform(), kPartLevels);
        *models[k] = kind.models;
        *labelParents[k] = kind.labelParent;
        *labels[k] = kind.labels;
    }
    return built;
}

}  // namespace

GunRig BuildGunRig(pf::Scene& scene, const std::vector<GunStats>& stats) {
    GunRig rig;
    rig.player = &Object(scene, "Player", nullptr, false).AddComponent<PlayerController>();
    rig.holder = &Object(scene, "GunHolder").transform();
    // Far from the stands at z = 10, so a gun's position tells whether it is on its stand or in
    // the holder.
    rig.holder->SetPosition(pf::Vec3(0.0f, 0.0f, -50.0f));
    rig.place = &Object(scene, "GunStand");
    for (std::size_t i = 0; i < stats.size(); ++i)
        rig.guns.push_back(BuildHandGun(scene, rig.place->transform(), static_cast<int>(i), stats[i]));

    rig.manager = &Object(scene, "GunManager").AddComponent<GunManager>();
    rig.manager->playerController = rig.player;
    // Same order as `stats`, so a gun's place in the list equals its `gunIndex`.
    for (const HandGun& g : rig.guns) rig.manager->gunsList.push_back(g.gun);
    rig.manager->runnerPos = rig.holder;
    pf::GameObject& caseSpot = Object(scene, "CaseOpenPosition");
    caseSpot.transform().SetPosition(pf::Vec3(2.0f, 1.0f, 10.0f));
    pf::GameObject& showSpot = Object(scene, "GunPartOpenPosition");
    showSpot.transform().SetPosition(pf::Vec3(0.0f, 3.0f, 8.0f));
    rig.manager->caseOpenPosition = &caseSpot.transform();
    rig.manager->gunPartOpenPosition = &showSpot.transform();
    return rig;
}

// Keeps the addresses of `board`, `table` and `openPlatform` in the screens, so all three must
// outlive them.
ScreenParts BuildArmoryScreens(pf::Scene& scene, const GunRig& rig, const MergeManager& board, pf::GameObject& table,
                               pf::GameObject& openPlatform, pf::Transform& showcaseAnchor) {
    // The struct is const but its screens are references, so the assignments below change the
    // components in the scene.
    const ScreenParts screens = BuildScreens(scene, GameTuning(), {*rig.manager, showcaseAnchor});
    // Has to wait until here, as the panel comes into being with the merge screen.
    rig.manager->newPartCanvas = screens.merge.newItemPanel;
    screens.game.player = &rig.player->transform();
    screens.inventory.gunStand = rig.place;
    screens.inventory.caseOpenPlatform = &openPlatform;
    screens.inventory.mergeTable = &table;
    screens.openCaseHand.board = &board;
    screens.openCaseHand.platform = &openPlatform.transform();
    screens.mergeHand.board = &board;
    return screens;
}

}  // namespace test_support
