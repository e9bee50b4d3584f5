#include "support/GamePrefabs.h"

#include <stdexcept>

#include "gun/Bullet.h"
#include "gun/BulletPool.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Store.h"
#include "support/Fakes.h"
#include "support/FrameDriver.h"

namespace test_support {

namespace {

struct Templates {
    pf::Prefab bullet;
    pf::Prefab money;
    float bulletSpeed = 0.0f;
    float bulletRadius = 0.0f;
};

// Builds the game scene on a store that touches no disk and copies its bullet pool's
// templates; one bullet copied into a scratch scene gives the speed and the radius.
Templates TakeTemplates() {
    Templates t;
    pf::Log log;
    log.SetEchoToStderr(false);
    pf::KeyValueStore store("/nonexistent-armory-test-prefabs/store.json", &log, NoDiskFiles());
    QuietSdk sdk;
    {
        pf::Scene scene(pf::Services{&store, &sdk, &log});
        RegisterGameScenes(scene, GameData());
        scene.LoadScene(1);
        scene.Frame(kFrame);
        pf::GameObject* poolObject = scene.Find("BulletPool");
        BulletPool* pool = poolObject ? poolObject->GetComponent<BulletPool>() : nullptr;
        if (!pool || !pool->bulletPrefab || !pool->moneyPrefab) throw std::runtime_error("the game scene has no bullet pool");
        t.bullet = pool->bulletPrefab;
        t.money = pool->moneyPrefab;
    }
    pf::Scene scratch(pf::Services{nullptr, nullptr, &log});
    pf::GameObject& bullet = scratch.Instantiate(t.bullet, nullptr);
    t.bulletSpeed = bullet.GetComponent<Bullet>()->speed;
    t.bulletRadius = bullet.GetComponent<pf::Collider>()->radius;
    return t;
}

const Templates& GameTemplates() {
    static const Templates templates = TakeTemplates();
    return templates;
}

}  // namespace

const GameContent& GameData() {
    static const GameContent content = LoadGameContent(ARMORY_SOURCE_DIR "/data");
    return content;
}

const DataReader& GameTuning() {
    static const DataReader tuning(GameData().tuning, GameData().tuningFile);
    return tuning;
}

const pf::Prefab& GameBulletPrefab() { return GameTemplates().bullet; }
const pf::Prefab& GameMoneyPrefab() { return GameTemplates().money; }
float GameBulletSpeed() { return GameTemplates().bulletSpeed; }
float GameBulletRadius() { return GameTemplates().bulletRadius; }

}  // namespace test_support
