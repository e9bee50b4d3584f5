#include "gun/Platform.h"

#include "flow/LevelManager.h"
#include "gun/Bullet.h"
#include "gun/ObstacleDamage.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

namespace {
constexpr float kPulseScale = 1.15f;
constexpr float kPulseSeconds = 0.05f;
}  // namespace

void Platform::OnEnable() { ShowCount(platformCount, *platformCountText); }

void Platform::OnTriggerEnter(pf::Collider& other) {
    pf::GameObject& touched = other.gameObject();
    if (!touched.CompareTag("Bullet")) return;
    if (auto* bullet = touched.GetComponent<Bullet>()) PlatformAnim(RoundDamage(bullet->damage));
    touched.SetActive(false);  // spent; it returns to the pool when its lifetime ends
}

void Platform::PlatformAnim(int damage) {
    for (pf::Rigidbody* money : moneyList) money->AddImpulse(pf::Vec3(0.0f, 3.0f, 0.0f));
    HexagonAnim();
    if (LowerCount(platformCount, damage, *platformCountText)) PlatformDemolish();
    else demolishParticle->Emit(5);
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
