#include "screens/Ui_Game.h"

#include <algorithm>
#include <string>

#include "flow/GameManager.h"
#include "flow/GlobalGameManager.h"
#include "flow/LevelManager.h"

namespace {

// The nearest finish line of the copy along +z (its world z), or 0 without one.
float FinishZ(pf::GameObject& level) {
    float best = 0.0f;
    for (pf::Transform* child : level.transform().children()) {
        pf::GameObject& o = child->gameObject();
        if (!o.CompareTag("Finish")) continue;
        const float z = child->position().z;
        if (z > 0.0f && (best <= 0.0f || z < best)) best = z;
    }
    return best;
}

}  // namespace

void Ui_Game::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase p) { OnOnGamePhaseChange(p); });
}

void Ui_Game::OnOnGamePhaseChange(GamePhase phase) {
    const bool run = phase == GamePhase::Game;
    if (run) {
        // Shown one-based; widened so the last representable level still reads right.
        const std::int64_t shown = static_cast<std::int64_t>(GlobalGameManager::I->currentLevel()) + 1;
        levelText->text = "Level " + std::to_string(shown);
        // The new level copy is made after this handler: the finish is looked up per frame.
        level_ = nullptr;
        finishZ_ = 0.0f;
        ShowProgress(0.0f);
    }
    levelText->gameObject().SetActive(run);
    progressBar->SetActive(run);
}

void Ui_Game::Update() {
    if (GameManager::I->currentGamePhase != GamePhase::Game) return;
    pf::GameObject* level = LevelManager::I ? LevelManager::I->currentLevel : nullptr;
    if (level != level_) {
        level_ = level;
        finishZ_ = level ? FinishZ(*level) : 0.0f;
    }
    ShowProgress(finishZ_ > 0.0f ? player->position().z / finishZ_ : 0.0f);
}

void Ui_Game::ShowProgress(float share) {
    progress_ = std::clamp(share, 0.0f, 1.0f);
    progressFill->anchorMax.x = progress_;
}
