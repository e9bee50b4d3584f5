#pragma once
// Starts the runner half of a level: enters Game, then replaces the previous runner level
// copy with a fresh copy of the template chosen by the level number. Holds the income per
// money pickup and the fixed pool of money-drop effects.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Scene.h"

class PlayerController;

class LevelManager : public pf::Component {
public:
    static LevelManager* I;

    // Number of money-drop effects made at the first frame; the pool never grows.
    static constexpr int kMoneyDropPoolSize = 30;

    PlayerController* playerController = nullptr;
    // Set by the scene; a copy plays its effect when activated and must switch itself off
    // again once it has played.
    pf::Prefab moneyDropParticlePrefab;
    std::vector<pf::GameObject*> moneyDropParticleList;
    std::vector<pf::Prefab> runnerLevels;
    // The live copy of the current runner level; null before the first Battle.
    pf::GameObject* currentLevel = nullptr;
    std::int32_t income = 0;

    void StartRunnerLevel();
    void SetRunnerLevel();
    void ResetLevel();
    // Moves the first inactive effect of the list to `go` and activates it; does nothing
    // when every effect is playing.
    static void ParticleEffect(const std::vector<pf::GameObject*>& particleList, const pf::Vec3& go);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SpawnParticles(const pf::Prefab& obj, std::vector<pf::GameObject*>& objList);

    std::weak_ptr<pf::GameObject> currentLevelLife_;  // tells whether currentLevel is still live
};
