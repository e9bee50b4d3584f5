#pragma once
// The game's own data for the test worlds: the data folder and its tuning, loaded once per
// test program, and the speed of the bullet the game scene's bullet pool copies.

#include "content/DataReader.h"
#include "content/GameContent.h"

namespace test_support {

// The game's data folder, loaded once, and its tuning.
const GameContent& GameData();
const DataReader& GameTuning();
// The speed of the game's bullet, as its template builds it.
float GameBulletSpeed();

}  // namespace test_support
