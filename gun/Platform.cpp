#include "gun/Platform.h"

#include <algorithm>
#include <cmath>

#include "flow/LevelManager.h"
#include "gun/Bullet.h"
#include "gun/ObstacleDamage.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

namespace {
constexpr float kPulseScale = 1.15f;
constexpr float kPulseSeconds = 0.05f;
constexpr float kHopImpulse = 3.0f;  // upward, on a bill lying on top
}  // namespace

void Platform::Awake() {
    for (pf::Rigidbody* money : moneyList) moneyRestY_.push_back(money->transform().position().y);
}

void Platform::OnEnable() { ShowCount(platformCount, *platformCountText); }

void Platform::OnTriggerEnter(pf::Collider& other) {
    pf::GameObject& touched = other.gameObject();
    if (!touched.CompareTag("Bullet")) return;
    if (auto* bullet = touched.GetComponent<Bullet>()) PlatformAnim(RoundDamage(bullet->damage));
    touched.SetActive(false);  // spent; it returns to the pool when its lifetime ends
}

void Platform::PlatformAnim(int damage) {
    HopMoney();
    HexagonAnim();
    if (LowerCount(platformCount, damage, *platformCountText)) PlatformDemolish();
    else demolishParticle->Emit(5);
}

void Platform::HopMoney() {
    const float gravity = -scene().physics().gravity.y;
    for (std::size_t i = 0; i < moneyList.size(); ++i) {
        pf::Rigidbody& money = *moneyList[i];
        const float hop = kHopImpulse / pf::PhysicsWorld::EffectiveMass(money.mass);
        // v^2 = hop^2 - 2 g h: the upward speed that still reaches one hop's height from
        // where the bill is now (all of the hop for a bill lying on top, or one without gravity).
        const float above = money.transform().position().y - (i < moneyRestY_.size() ? moneyRestY_[i] : 0.0f);
        const float g = money.useGravity ? gravity : 0.0f;
        const float up = std::sqrt(std::max(0.0f, hop * hop - 2.0f * g * std::max(0.0f, above)));
        pf::Vec3 v = money.velocity();
        if (v.y < up) {
            v.y = up;
            money.SetVelocity(v);
        }
    }
}

void Platform::HexagonAnim() {
    if (isActive) return;
    crackParticle->Play();
    isActive = true;
    pf::Transform* model = hexagon;
    pf::tween::Scale(*model, model->localScale() * kPulseScale, kPulseSeconds).OnComplete([this, model] {
        pf::tween::Scale(*model, model->localScale() / kPulseScale, kPulseSeconds).OnComplete([this] {
            isActive = false;
        });
    });
}

void Platform::PlatformDemolish() {
    for (pf::Collider* c : colliders) c->SetEnabled(false);
    for (pf::Rigidbody* money : moneyList) money->AddImpulse(pf::Vec3(0.0f, -5.0f, 0.0f));
    crackParticle->Stop();
    demolishParticle->Play();
    StartSequence(CloseHexagon());
    platformCanvas->SetActive(false);
}

pf::Sequence Platform::CloseHexagon() {
    hexagonMeshRenderer->SetEnabled(false);
    explodedHexagon->SetActive(true);
    // The pieces belong to the run, not to the platform: they go with the level copy.
    if (LevelManager::I && LevelManager::I->currentLevel)
        explodedHexagon->transform().SetParent(&LevelManager::I->currentLevel->transform(), true);
    pf::Random& random = scene().random();
    for (pf::Rigidbody* piece : explodedHexagonRigidbodies) {
        const float a = random.Range(-8.0f, 8.0f);
        const float b = random.Range(3.0f, 4.0f);
        const float c = random.Range(3.0f, 5.0f);
        piece->SetVelocity(pf::Vec3(a, b, c));
    }
    co_await pf::WaitSeconds{1.5f};
    // The shattered hexagon now lives under the level copy, apart from the platform.
    pf::Ref<pf::GameObject> shattered(explodedHexagon);
    pf::Ref<pf::GameObject> whole(hexagon->gameObject());
    for (pf::Transform* piece : explodedHexagon->transform().children()) {
        pf::tween::Scale(*piece, pf::Vec3(0.0f), 0.5f).OnComplete([shattered, whole] {
            if (shattered) shattered->SetActive(false);
            if (whole) whole->SetActive(false);
        });
    }
}
