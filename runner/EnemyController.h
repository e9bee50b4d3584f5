#pragma once
// An enemy standing on the track. One bullet kills it (and is spent); a barrel's blast
// kills it through Death(); an opening bridge drops it through BridgeDown(). Enemies never
// harm the character. Enemy objects carry the tag "Enemy".

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/Render.h"

class EnemyController : public pf::Component {
public:
    pf::Animator* anmtr = nullptr;  // bool "isRun", triggers "Death00" and "Jump"
    pf::ParticleEffect* deathParticle = nullptr;
    pf::Collider* coll = nullptr;  // switched off at death
    pf::MaterialPtr liveMaterial;  // not read
    pf::MaterialPtr deathMaterial; // the colour the body fades to
    pf::MeshRenderer* renderer = nullptr;  // the body
    bool isDead = false;
    bool canMove = false;  // plays the run animation

    // Kills the enemy: collider off, effect, death animation, body fading to the death
    // colour. It does not test isDead, so a second call plays the effects again.
    void Death();
    // Jump animation and a 10-unit drop over 2 s.
    void BridgeDown();

protected:
    void Update() override;
    void OnTriggerEnter(pf::Collider& other) override;
};
