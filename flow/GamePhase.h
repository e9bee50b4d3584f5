#pragma once
// The phases of play. The value of a phase is also the index of its screen in UiManager.

#include <cstdint>
#include <string>

enum class GamePhase : std::int32_t { Menu = 0, Merge = 1, Inventory = 2, Game = 3, End = 4 };

// "Menu", "Merge", "Inventory", "Game", "End".
const char* GamePhaseName(GamePhase phase);
