/*
 * Puts the runner track for the stored level into the scene and plays money effects from a fixed
 * pool. StartRunnerLevel sets the phase first, then SetRunnerLevel destroys the old track and
 * instantiates the new one. The pool is filled once in Start and afterwards only reused.
 */
#include "flow/LevelManager.h"

#include "flow/GameManager.h"
#include "flow/SaveLoad.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

LevelManager* LevelManager::I = nullptr;

void LevelManager::Awake() { I = this; }

void LevelManager::Start() { SpawnParticles(moneyDropParticlePrefab, moneyDropParticleList); }

void LevelManager::OnDestroy() {
    if (I == this) I = nullptr;
}

void LevelManager::SpawnParticles(const pf::Prefab& obj, std::vector<pf::GameObject*>& objList) {
    if (!obj) return;  // a scene without the effect plays no drops
    for (int i = 0; i < kMoneyDropPoolSize; ++i) {
        pf::GameObject& copy = scene().Instantiate(obj, nullptr);
        objList.push_back(&copy);
        copy.SetActive(false);
    }
}

void LevelManager::StartRunnerLevel() {
    GameManager::I->ChangeGameState(GamePhase::Game);
    SetRunnerLevel();
}

void LevelManager::SetRunnerLevel() {
    ResetLevel();
    if (runnerLevels.empty()) {
        scene().log().Line("level: no runner level templates; the run has no track");
        currentLevel = nullptr;
        currentLevelLife_.reset();
        return;
    }
    const auto count = static_cast<std::int64_t>(runnerLevels.size());
    // The templates repeat when the levels outnumber them: with 3 templates, level 7 uses index 1.
    std::int64_t index = SaveLoad::I->playerProgress.curentLevel % count;
    if (index < 0) index += count;  // the stored number is never negative; stay in range anyway
    pf::GameObject& copy = scene().Instantiate(runnerLevels[static_cast<std::size_t>(index)], nullptr);
    currentLevel = &copy;
    currentLevelLife_ = copy.weak();
}

void LevelManager::ResetLevel() {
    // currentLevel is a raw pointer and cannot tell whether its object still exists, so the weak
    // reference is asked instead.
    auto live = currentLevelLife_.lock();
    if (live && !live->destroyed()) scene().Destroy(*live);
}

void LevelManager::ParticleEffect(const std::vector<pf::GameObject*>& particleList, const pf::Vec3& go) {
    for (pf::GameObject* effect : particleList) {
        if (effect == nullptr || effect->activeSelf()) continue;
        // Moved before it is activated, because activation starts the effect.
        effect->transform().SetPosition(go);
        effect->SetActive(true);
        return;
    }
}
