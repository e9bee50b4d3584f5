#include "screens/Ui_Game.h"

#include <string>

#include "flow/GameManager.h"
#include "flow/GlobalGameManager.h"

void Ui_Game::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase p) { OnOnGamePhaseChange(p); });
}

void Ui_Game::OnOnGamePhaseChange(GamePhase phase) {
    if (phase != GamePhase::Game) return;
    // Shown one-based; widened so the last representable level still reads right.
    const std::int64_t shown = static_cast<std::int64_t>(GlobalGameManager::I->currentLevel()) + 1;
    levelText->text = "Level " + std::to_string(shown);
    levelText->gameObject().SetActive(true);
}
