#pragma once
// The game's own templates for the test worlds that build the rest by hand: a bullet and a
// thrown money pickup exactly as the game scene's bullet pool copies them, so that a test
// shoots the game's bullet and collects the game's money. Built once per test program from
// data/ (the game scene is built once to take them from).

#include "content/DataReader.h"
#include "content/GameContent.h"
#include "platform/Scene.h"

namespace test_support {

// The game's data folder, loaded once, and its tuning.
const GameContent& GameData();
const DataReader& GameTuning();
// The bullet pool's templates of the game scene.
const pf::Prefab& GameBulletPrefab();
const pf::Prefab& GameMoneyPrefab();
// The speed and trigger radius of the game's bullet.
float GameBulletSpeed();
float GameBulletRadius();

}  // namespace test_support
