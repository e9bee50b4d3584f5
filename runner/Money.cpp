/*
 * Handles a pickup's landing burst and its collection.
 */
#include "runner/Money.h"

#include "flow/LevelManager.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"

void Money::CollectEffect() {
    // The shrink takes time, so the colliders go off first; the character's handler checks that
    // they are enabled before it counts a pickup.
    for (pf::Collider* c : collidersList) c->SetEnabled(false);
    pf::tween::Scale(transform(), pf::Vec3(0.0f), 0.2f).SetEase(pf::Ease::InBounce);
}

void Money::OnTriggerEnter(pf::Collider& other) {
    if (!other.gameObject().CompareTag("Ground") || _onGround) return;
    _onGround = true;
    LevelManager::ParticleEffect(LevelManager::I->moneyDropParticleList,
                                 transform().position() + pf::Vec3(0.0f, 0.25f, 0.0f));
}
