#pragma once
// An explosive barrel on the track. Bullets count it down (ObstacleDamage.h); at 0 or less
// it explodes: its label, body collider and renderers go, the explosion plays, and for a
// tenth of a second its blast collider is live. Whatever tagged "Platform" or "Enemy" enters
// either of its colliders is demolished or killed, exploded or not; the blast only reaches
// further. The barrel does not test whether it has already exploded: every bullet that
// still reaches it counts, and each one at 0 or less explodes it again.

#include <vector>

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Sequence.h"

class Barrel : public pf::Component {
public:
    int barrelCount = 0;
    pf::TextLabel* countText = nullptr;
    pf::MeshRenderer* renderer = nullptr;      // the body
    pf::Collider* collider = nullptr;          // what bullets hit
    pf::Collider* explosionCollider = nullptr; // the blast area, off except for 0.1 s
    pf::ParticleEffect* explosionParticle = nullptr;
    pf::GameObject* canvas = nullptr;          // holds the count label
    // The rest of the barrel's look (its bands), switched off with `renderer`.
    std::vector<pf::MeshRenderer*> trimRenderers;

    void SetCountText();
    void InteractWithBullet(float damage);
    // Label off, body collider off, renderers off, blast live for 0.1 s, explosion played.
    void ExplodeBarrel();
    pf::Sequence ExplosionEffect();

protected:
    void OnEnable() override;
    void OnTriggerEnter(pf::Collider& other) override;
};
