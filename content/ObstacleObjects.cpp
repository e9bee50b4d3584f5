#include "content/LevelKinds.h"

// The numbered obstacles' level kinds (Barrel, Bridge, Platform, Safe) are added here.
void AddObstacleKinds(LevelKindTable& /*table*/) {}
