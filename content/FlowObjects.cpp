// The managers of the game scene: the game's phases, the saves and the level manager with
// its money-drop effect. The screens are built by content/screens/.

#include "content/FlowObjects.h"

#include <utility>
#include <vector>

#include "flow/GameManager.h"
#include "flow/GlobalGameManager.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "content/WorldParts.h"
#include "platform/Render.h"
#include "runner/Disable.h"

namespace {

pf::Prefab MoneyDropEffect(const DataReader& level) {
    DataReader fx = level.Object("moneyDropEffect");
    const BurstLook look = BurstLook::Read(fx);
    const float delay = fx.Float("disableDelay", 0.05f, 10.0f);
    return [=](pf::Scene& scene, pf::Transform* parent) -> pf::GameObject& {
        pf::GameObject& go = scene.CreateObject("MoneyDropEffect", parent);
        AddBurst(go, look).playOnEnable = true;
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
