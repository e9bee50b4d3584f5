#include "gun/SafeObstacle.h"

#include "flow/LevelManager.h"
#include "gun/Bullet.h"
#include "gun/ObstacleDamage.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"

namespace {
constexpr float kPulseScale = 1.15f;
constexpr float kPulseSeconds = 0.05f;
}  // namespace

void SafeObstacle::OnEnable() { SetText(); }

void SafeObstacle::SetText() { ShowCount(count, *countText); }

void SafeObstacle::OnTriggerEnter(pf::Collider& other) {
    pf::GameObject& touched = other.gameObject();
    if (!touched.CompareTag("Bullet")) return;
    if (auto* bullet = touched.GetComponent<Bullet>()) InteractWithBullet(bullet->damage);
    touched.SetActive(false);  // spent; it returns to the pool when its lifetime ends
}

void SafeObstacle::InteractWithBullet(float damage) {
    if (LowerCount(count, RoundDamage(damage), *countText)) DestroyCase();
    else CaseAnim();
}

void SafeObstacle::CaseAnim() {
    if (isActive) return;
    hitEffectParticle->Play();
    isActive = true;
    // A new turn starts from wherever the dial is, without stopping one still running.
    const float z = circlePart->eulerAngles().z;
    pf::tween::Rotate(*circlePart, pf::Vec3(0.0f, 0.0f, z + 90.0f), 0.8f);
    pf::Transform& body = transform();
    pf::tween::Scale(body, body.localScale() * kPulseScale, kPulseSeconds).OnComplete([this, &body] {
        pf::tween::Scale(body, body.localScale() / kPulseScale, kPulseSeconds).OnComplete([this] {
            isActive = false;
        });
    });
}

void SafeObstacle::DestroyCase() {
    gameObject().SetTag("Untagged");
    canvas->SetActive(false);
    // Off the safe's body, which tips over, but under the level copy, so the money does not
    // outlive the run (with no level copy it goes to the root of the scene).
    pf::Transform* level = LevelManager::I && LevelManager::I->currentLevel
                               ? &LevelManager::I->currentLevel->transform()
                               : nullptr;
    for (pf::Rigidbody* money : caseMoneyList) {
        money->transform().SetParent(level, true);
        money->gameObject().SetActive(true);
        money->AddImpulse(pf::Vec3(0.0f, 1.0f, -2.0f));
    }
    pf::tween::RotateLocal(gate->transform(), pf::Vec3(0.0f, 160.0f, 0.0f), 0.5f, pf::RotateMode::FullTurn)
        .SetRelative()
        .SetEase(pf::Ease::OutBounce);
    // Once it lies on its back it is solid: switched on only then, so the money it has just
    // let out is not inside it.
    pf::tween::Rotate(transform(), pf::Vec3(90.0f, 0.0f, 0.0f), 0.5f).OnComplete([this] {
        if (tippedSolid) tippedSolid->SetEnabled(true);
    });
}
