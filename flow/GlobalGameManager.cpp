/*
 * Moves play on from the bootstrap scene and reads the level number from the progress record.
 */
#include "flow/GlobalGameManager.h"

#include "flow/SaveLoad.h"
#include "platform/Scene.h"

GlobalGameManager* GlobalGameManager::I = nullptr;

namespace {
constexpr int kBootstrapScene = 0;
constexpr int kGameScene = 1;
}  // namespace

std::int32_t GlobalGameManager::currentLevel() const { return SaveLoad::I->playerProgress.curentLevel; }

void GlobalGameManager::Awake() { I = this; }

void GlobalGameManager::Start() {
    // Without the index check a copy in the game scene would load that scene again.
    if (scene().activeSceneIndex() == kBootstrapScene) scene().LoadScene(kGameScene);
}

void GlobalGameManager::OnDestroy() {
    if (I == this) I = nullptr;
}
