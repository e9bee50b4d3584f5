/*
 * Maps each phase to a fixed name, and a value outside the enum to "?".
 */
#include "flow/GamePhase.h"

const char* GamePhaseName(GamePhase phase) {
    switch (phase) {
        case GamePhase::Menu: return "Menu";
        case GamePhase::Merge: return "Merge";
        case GamePhase::Inventory: return "Inventory";
        case GamePhase::Game: return "Game";
        case GamePhase::End: return "End";
    }
    return "?";
}
