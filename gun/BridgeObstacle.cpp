/*
 * Each bullet contact passes through RoundDamage and LowerCount, and a true result starts
 * OpenBridge as a sequence, which moves the parts with tweens.
 */
#include "gun/BridgeObstacle.h"

#include "gun/Bullet.h"
#include "gun/ObstacleDamage.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "runner/EnemyController.h"

void BridgeObstacle::OnEnable() { SetCountText(); }

void BridgeObstacle::SetCountText() { ShowCount(count, *countText); }

void BridgeObstacle::OnTriggerEnter(pf::Collider& other) {
    if (!other.gameObject().CompareTag("Bullet")) return;
    // The bullet flies on and may hit what stands behind, the enemies on the bridge included.
    if (auto* bullet = other.gameObject().GetComponent<Bullet>()) InteractWithBullet(bullet->damage);
}

void BridgeObstacle::InteractWithBullet(float damage) {
    if (LowerCount(count, RoundDamage(damage), *countText)) StartSequence(OpenBridge());
}

pf::Sequence BridgeObstacle::OpenBridge() {
    // Leaving before the collider is switched off lets later hits go on counting.
    if (enemies.empty()) co_return;
    for (EnemyController* enemy : enemies) enemy->BridgeDown();
    collider->SetEnabled(false);
    canvas->SetActive(false);
    pf::tween::Rotate(*signObject, pf::Vec3(90.0f, 0.0f, 0.0f), 0.2f);
    pf::tween::Rotate(*bridgeLeft, pf::Vec3(90.0f, 0.0f, 0.0f), 0.5f);
    pf::tween::Rotate(*bridgeRight, pf::Vec3(90.0f, 180.0f, 0.0f), 0.5f);
    // The tweens are not awaited, so this second runs from the start of the swing: 0.5 s opening,
    // about 0.5 s hanging open, then 0.5 s closing.
    co_await pf::WaitSeconds{1.0f};
    pf::tween::Rotate(*bridgeLeft, pf::Vec3(0.0f, 0.0f, 0.0f), 0.5f);
    pf::tween::Rotate(*bridgeRight, pf::Vec3(0.0f, 180.0f, 0.0f), 0.5f);
}
