#pragma once
// A small real scene for the obstacle tests: the game's managers, whose runner level
// template builds whatever a test puts on the track, and the game's bullet pool, both as the
// game scene builds them.
// Bullets are fired along +z through the physics world, so hits arrive as the game's do.
//
// The obstacles are built by hand, as small as each test needs. Money and pieces have
// bodies without gravity or colliders, so their velocities show exactly the impulses and
// velocities the obstacles gave them.

#include <functional>
#include <string>
#include <vector>

#include "content/FlowObjects.h"
#include "content/GunObjects.h"
#include "flow/LevelManager.h"
#include "flow/SaveLoad.h"
#include "gun/Barrel.h"
#include "gun/BridgeObstacle.h"
#include "gun/Bullet.h"
#include "gun/BulletPool.h"
#include "gun/Platform.h"
#include "gun/SafeObstacle.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "runner/EnemyController.h"

#include "support/FrameDriver.h"
#include "support/GamePrefabs.h"

namespace obstacles {

using test_support::kFrame;
constexpr float kShotHeight = 1.0f;    // bullets fly 1 above the ground
constexpr float kBlastRadius = 3.0f;

class World {
public:
    World() {
        scene.log().SetEchoToStderr(false);
        scene.Build([&] {
            const pf::Prefab level = [this](pf::Scene& s, pf::Transform* parent) -> pf::GameObject& {
                pf::GameObject& root = s.CreateObject("LevelCopy", parent);
                if (fill) fill(root.transform());
                return root;
            };
            levels = &BuildFlow(scene, test_support::GameTuning(), {level}).levelManager;
            pool = &BuildBulletPool(scene, test_support::GameTuning());
        });
        Frames(1);  // everything started, the pool made
    }

    // Copies the level template with what `build` puts on it, as Battle does; the copy of
    // an earlier run goes at the end of this frame.
    void Run(std::function<void(pf::Transform& level)> build) {
        fill = std::move(build);
        levels->SetRunnerLevel();
        Frames(1);
    }
    pf::GameObject* level() const { return levels->currentLevel; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(kFrame);
    }
    // Whole frames until at least `seconds` more of game time have passed.
    void Wait(float seconds) {
        const float until = scene.time() + seconds - 1e-4f;
        while (scene.time() < until) Frames(1);
    }

    // A bullet from the pool, flying along +z from `from` with this damage; it returns to the
    // pool after `lifetime` seconds.
    Bullet& Fire(const pf::Vec3& from, float damage, float lifetime = 2.0f) {
        Bullet* bullet = pool->pool->Take();
        pf::Transform& t = bullet->transform();
        t.SetPosition(from);
        t.SetEulerAngles(pf::Vec3(0.0f, 180.0f, 0.0f));  // bullets fly along -forward
        bullet->damage = damage;
        bullet->BulletMovement();
        pool->StartBulletLifetime(*bullet, lifetime);
        return *bullet;
    }
    // A bullet fired from 1 in front of the obstacle at z, at shot height; it arrives within
    // two physics steps.
    Bullet& Shoot(float z, float damage, float x = 0.0f) { return Fire(pf::Vec3(x, kShotHeight, z - 1.6f), damage); }
    // Fires and waits until the hit has been delivered.
    Bullet& Hit(float z, float damage, float x = 0.0f) {
        Bullet& b = Shoot(z, damage, x);
        Wait(0.1f);
        return b;
    }

    pf::Scene scene{{}, 99};
    LevelManager* levels = nullptr;
    BulletPool* pool = nullptr;
    std::function<void(pf::Transform&)> fill;
};

// ---------------------------------------------------------------------------- pieces

inline pf::GameObject& Object(pf::Transform& parent, const std::string& name, const pf::Vec3& at = pf::Vec3(0.0f)) {
    pf::GameObject& o = parent.gameObject().scene().CreateObject(name, &parent);
    o.transform().SetLocalPosition(at);
    return o;
}

inline pf::Collider& TriggerBox(pf::GameObject& o, const pf::Vec3& size, const pf::Vec3& center) {
    auto& c = o.AddComponent<pf::Collider>();
    c.size = size;
    c.center = center;
    c.isTrigger = true;
    return c;
}

inline pf::TextLabel& Label(pf::GameObject& canvas) { return Object(canvas.transform(), "CountText").AddComponent<pf::TextLabel>(); }

// A body that only moves by what is done to it.
inline pf::Rigidbody& FreeBody(pf::GameObject& o) {
    auto& rb = o.AddComponent<pf::Rigidbody>();
    rb.useGravity = false;
    return rb;
}

// A long-lived burst, so the particles it emitted can be counted.
inline pf::ParticleEffect& Burst(pf::GameObject& o, int burst) {
    auto& p = o.AddComponent<pf::ParticleEffect>();
    p.burstCount = burst;
    p.lifetime = 10.0f;
    return p;
}

// An enemy standing at `at`: a 1 x 2 x 1 trigger from its feet up.
inline EnemyController& AddEnemy(pf::Transform& level, const pf::Vec3& at, const std::string& name = "Enemy") {
    pf::GameObject& o = Object(level, name, at);
    o.SetTag("Enemy");
    auto& enemy = o.AddComponent<EnemyController>();
    enemy.anmtr = &o.AddComponent<pf::Animator>();
    enemy.deathParticle = &o.AddComponent<pf::ParticleEffect>();
    enemy.coll = &TriggerBox(o, pf::Vec3(1.0f, 2.0f, 1.0f), pf::Vec3(0.0f, 1.0f, 0.0f));
    enemy.renderer = &o.AddComponent<pf::MeshRenderer>();
    enemy.renderer->sharedMaterial = pf::MakeMaterial(pf::Color(1.0f, 0.0f, 0.0f, 1.0f));
    enemy.deathMaterial = pf::MakeMaterial(pf::Color(0.2f, 0.2f, 0.2f, 1.0f));
    return enemy;
}

// A barrel whose body collider is 1 x 2 x 1 from its foot and whose blast reaches
// kBlastRadius around its middle.
inline Barrel& AddBarrel(pf::Transform& level, const pf::Vec3& at, int count) {
    pf::GameObject& o = Object(level, "Barrel", at);
    o.SetTag("Obstacle");
    auto& barrel = o.AddComponent<Barrel>();
    barrel.barrelCount = count;
    barrel.collider = &TriggerBox(o, pf::Vec3(1.0f, 2.0f, 1.0f), pf::Vec3(0.0f, 1.0f, 0.0f));
    auto& blast = o.AddComponent<pf::Collider>();
    blast.shape = pf::ColliderShape::Sphere;
    blast.radius = kBlastRadius;
    blast.center = pf::Vec3(0.0f, 1.0f, 0.0f);
    blast.isTrigger = true;
    blast.SetEnabled(false);
    barrel.explosionCollider = &blast;
    pf::GameObject& body = Object(o.transform(), "Body");
    barrel.renderer = &body.AddComponent<pf::MeshRenderer>();
    barrel.trimRenderers = {&body.AddComponent<pf::MeshRenderer>()};
    barrel.explosionParticle = &Burst(Object(o.transform(), "Explosion"), 8);
    barrel.canvas = &Object(o.transform(), "Canvas", pf::Vec3(0.0f, 3.0f, 0.0f));
    barrel.countText = &Label(*barrel.canvas);
    return barrel;
}

// A platform with a 2 x 2 x 2 trigger from its foot, `money` pickups on top and `pieces`
// pieces in its shattered hexagon.
inline Platform& AddPlatform(pf::Transform& level, const pf::Vec3& at, int count, int money = 2, int pieces = 4) {
    pf::GameObject& o = Object(level, "Platform", at);
    o.SetTag("Platform");
    auto& platform = o.AddComponent<Platform>();
    platform.platformCount = count;
    platform.colliders = {&TriggerBox(o, pf::Vec3(2.0f), pf::Vec3(0.0f, 1.0f, 0.0f))};
    pf::GameObject& hexagon = Object(o.transform(), "Hexagon", pf::Vec3(0.0f, 0.5f, 0.0f));
    platform.hexagon = &hexagon.transform();
    platform.hexagonMeshRenderer = &hexagon.AddComponent<pf::MeshRenderer>();
    pf::GameObject& exploded = Object(o.transform(), "ExplodedHexagon", pf::Vec3(0.0f, 0.5f, 0.0f));
    for (int i = 0; i < pieces; ++i)
        platform.explodedHexagonRigidbodies.push_back(&FreeBody(Object(exploded.transform(), "Piece")));
    exploded.SetActive(false);
    platform.explodedHexagon = &exploded;
    for (int i = 0; i < money; ++i)
        platform.moneyList.push_back(&FreeBody(Object(o.transform(), "Money", pf::Vec3(0.5f * i, 1.2f, 0.0f))));
    platform.platformCanvas = &Object(o.transform(), "Canvas", pf::Vec3(0.0f, 3.0f, 0.0f));
    platform.platformCountText = &Label(*platform.platformCanvas);
    platform.crackParticle = &Burst(Object(o.transform(), "Crack"), 3);
    platform.demolishParticle = &Burst(Object(o.transform(), "Demolish"), 12);
    return platform;
}

// A bridge whose 4 x 2 x 1 trigger stands at its position; its halves hinge 2 behind and 2
// ahead of it.
inline BridgeObstacle& AddBridge(pf::Transform& level, const pf::Vec3& at, int count) {
    pf::GameObject& o = Object(level, "Bridge", at);
    o.SetTag("Obstacle");
    auto& bridge = o.AddComponent<BridgeObstacle>();
    bridge.count = count;
    bridge.collider = &TriggerBox(o, pf::Vec3(4.0f, 2.0f, 1.0f), pf::Vec3(0.0f, 1.0f, 0.0f));
    bridge.bridgeLeft = &Object(o.transform(), "BridgeLeft", pf::Vec3(0.0f, 0.0f, -2.0f)).transform();
    pf::GameObject& right = Object(o.transform(), "BridgeRight", pf::Vec3(0.0f, 0.0f, 2.0f));
    right.transform().SetLocalEulerAngles(pf::Vec3(0.0f, 180.0f, 0.0f));
    bridge.bridgeRight = &right.transform();
    bridge.signObject = &Object(o.transform(), "Sign", pf::Vec3(3.0f, 0.0f, 0.0f)).transform();
    bridge.canvas = &Object(o.transform(), "Canvas", pf::Vec3(0.0f, 3.0f, 0.0f));
    bridge.countText = &Label(*bridge.canvas);
    return bridge;
}

// A safe with a 2 x 2 x 1 trigger from its foot and `money` pickups waiting inside.
inline SafeObstacle& AddSafe(pf::Transform& level, const pf::Vec3& at, int count, int money = 2) {
    pf::GameObject& o = Object(level, "Safe", at);
    o.SetTag("Obstacle");
    auto& safe = o.AddComponent<SafeObstacle>();
    safe.count = count;
    safe.collider = &TriggerBox(o, pf::Vec3(2.0f, 2.0f, 1.0f), pf::Vec3(0.0f, 1.0f, 0.0f));
    pf::GameObject& door = Object(o.transform(), "Door", pf::Vec3(-0.8f, 1.0f, -0.5f));
    safe.gate = &door;
    safe.circlePart = &Object(door.transform(), "Dial", pf::Vec3(0.8f, 0.0f, -0.05f)).transform();
    for (int i = 0; i < money; ++i) {
        pf::GameObject& m = Object(o.transform(), "Money", pf::Vec3(0.4f * i, 0.8f, 0.0f));
        safe.caseMoneyList.push_back(&FreeBody(m));
        m.SetActive(false);
    }
    safe.hitEffectParticle = &Burst(Object(o.transform(), "HitEffect"), 4);
    safe.canvas = &Object(o.transform(), "Canvas", pf::Vec3(0.0f, 3.0f, 0.0f));
    safe.countText = &Label(*safe.canvas);
    return safe;
}

}  // namespace obstacles
