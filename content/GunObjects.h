#pragma once
// The gun's part of the game scene: the three guns on their stands behind the armory
// board, the bullet pool, the gun collection and the two spots a new part passes.

#include <vector>

#include "content/DataReader.h"
#include "content/LevelKinds.h"
#include "platform/Scene.h"

class Gun;
class GunManager;
class BulletPool;

struct GunParts {
    std::vector<Gun*> guns;  // by gunIndex
    GunManager& gunManager;
    BulletPool& bulletPool;
    pf::GameObject& gunStand;  // the guns' place on the armory table
    // Where an opened case rests, from the armory's opening platform (tuning
    // "GunManager.caseOpenOffset"); the scene places the spot once the armory stands.
    pf::Vec3 caseOpenOffset;
};

// `kinds`: the level kinds, so that the money the runner knocks loose joins the level copy
// as Money, like the money placed (the state dump and the built-in player see it so).
GunParts BuildGuns(pf::Scene& scene, const DataReader& tuning, const LevelKindTable* kinds);

// The pool alone, as the game scene builds it (bullet and thrown money templates and
// capacities from tuning "Bullet", "Money" and "BulletPool"), for worlds without the guns.
BulletPool& BuildBulletPool(pf::Scene& scene, const DataReader& tuning, const LevelKindTable* kinds = nullptr);
