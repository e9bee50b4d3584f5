#include "gun/Barrel.h"

#include "gun/Bullet.h"
#include "gun/ObstacleDamage.h"
#include "gun/Platform.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "runner/EnemyController.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"
#include "runner/RunEffects.h"

void Barrel::OnEnable() { SetCountText(); }

void Barrel::SetCountText() { ShowCount(barrelCount, *countText); }

void Barrel::OnTriggerEnter(pf::Collider& other) {
    pf::GameObject& touched = other.gameObject();
    // Three independent tests: one contact can only match one tag, but each runs in turn.
    if (touched.CompareTag("Bullet")) {
        if (auto* bullet = touched.GetComponent<Bullet>()) InteractWithBullet(bullet->damage);
        touched.SetActive(false);  // spent; it returns to the pool when its lifetime ends
    }
    if (touched.CompareTag("Platform")) {
        if (auto* platform = touched.GetComponent<Platform>()) platform->PlatformDemolish();
    }
    if (touched.CompareTag("Enemy")) {
        scene().log().Diagnostic("enemy");
        if (auto* enemy = touched.GetComponent<EnemyController>()) enemy->Death();
    }
}

void Barrel::InteractWithBullet(float damage) {
    if (LowerCount(barrelCount, RoundDamage(damage), *countText)) ExplodeBarrel();
}

void Barrel::ExplodeBarrel() {
    canvas->SetActive(false);
    collider->SetEnabled(false);
    renderer->SetEnabled(false);
    for (pf::MeshRenderer* trim : trimRenderers) trim->SetEnabled(false);
    StartSequence(ExplosionEffect());
    explosionParticle->Play();
    scene().audio().Play(sound::Blast);
    if (RunEffects::I) RunEffects::I->BarrelBlast();
}

pf::Sequence Barrel::ExplosionEffect() {
    // Enabling the blast over a platform or an enemy already inside it delivers an enter at
    // the next physics step, which reaches them through OnTriggerEnter.
    explosionCollider->SetEnabled(true);
    co_await pf::WaitSeconds{0.1f};
    explosionCollider->SetEnabled(false);
}
