#pragma once
// Progress records the game's tests start from.

#include "flow/PlayerProgress.h"

namespace test_support {

// A first-run record with every tutorial done, so that no tutorial step gets in the way.
PlayerProgress PastTheTutorials();

}  // namespace test_support
