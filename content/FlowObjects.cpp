// The managers of the game scene: the game's phases, the saves and the level manager with
// its money-drop effect. The screens are built by content/screens/.

#include "content/FlowObjects.h"

#include <utility>
#include <vector>

#include "flow/GameManager.h"
#include "flow/GlobalGameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "platform/Render.h"
#include "runner/Disable.h"

namespace {

pf::Prefab MoneyDropEffect(const DataReader& level) {
    DataReader fx = level.Object("moneyDropEffect");
    const pf::Color color = fx.Color("color");
    const int burst = fx.Int("burstCount", 1, 200);
    const float lifetime = fx.Float("lifetime", 0.05f, 5.0f);
    const float speed = fx.Float("speed", 0.0f, 50.0f);
    const float size = fx.Float("size", 0.01f, 5.0f);
    const float gravity = fx.Float("gravity", -50.0f, 50.0f);
    const float delay = fx.Float("disableDelay", 0.05f, 10.0f);
    return [=](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        pf::GameObject& go = scene.CreateObject("MoneyDropEffect", parent);
        auto& effect = go.AddComponent<pf::ParticleEffect>();
        effect.color = color;
        effect.burstCount = burst;
        effect.lifetime = lifetime;
        effect.speed = speed;
        effect.size = size;
        effect.gravity = gravity;
        effect.spread = 0.8f;
        effect.playOnEnable = true;
        go.AddComponent<Disable>().delay = delay;
        return go;
    };
}

}  // namespace

FlowParts BuildFlow(pf::Scene& scene, const DataReader& tuning, std::vector<pf::Prefab> runnerLevels) {
    DataReader level = tuning.Object("LevelManager");

    pf::GameObject& gm = scene.CreateObject("GameManager");
    GameManager& gameManager = gm.AddComponent<GameManager>();
    // The game scene holds its own copy so the level number stays reachable when the game
    // scene is started without the bootstrap scene (tests, the content check).
    gm.AddComponent<GlobalGameManager>();

    SaveLoad& saveLoad = scene.CreateObject("SaveLoad").AddComponent<SaveLoad>();

    pf::GameObject& lmObject = scene.CreateObject("LevelManager");
    LevelManager& lm = lmObject.AddComponent<LevelManager>();
    lm.income = level.Int("income", 0, 1000000);
    lm.moneyDropParticlePrefab = MoneyDropEffect(level);
    lm.runnerLevels = std::move(runnerLevels);
    return {gameManager, saveLoad, lm};
}
