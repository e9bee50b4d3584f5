/*
 * Plays an enemy's reactions through its animator, collider and tweens. A bullet's contact leads
 * to Death, which sets isDead, and that flag makes later contacts return early.
 */
#include "runner/EnemyController.h"

#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "platform/Scene.h"

void EnemyController::Update() {
    if (canMove) anmtr->SetBool("isRun", true);
}

void EnemyController::OnTriggerEnter(pf::Collider& other) {
    // A dead enemy returns before the bullet is switched off, so a second bullet in contact is not
    // spent on it.
    if (!other.gameObject().CompareTag("Bullet") || isDead) return;
    Death();
    other.gameObject().SetActive(false);  // the bullet is spent
}

void EnemyController::Death() {
    isDead = true;
    coll->SetEnabled(false);
    deathParticle->Play();
    scene().audio().Play(sound::EnemyDown);
    anmtr->SetTrigger("Death00");
    pf::tween::ColorTo(*renderer, deathMaterial->color, 1.0f);
}

void EnemyController::BridgeDown() {
    anmtr->SetTrigger("Jump");
    pf::tween::MoveY(transform(), -10.0f, 2.0f).SetRelative().SetEase(pf::Ease::InOutSine);
}
