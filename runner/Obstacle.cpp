#include "runner/Obstacle.h"
