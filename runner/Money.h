#pragma once
// A money pickup. It plays the money-drop effect where it first lands on the "Ground";
// the character collects it (and counts the gold) through CollectEffect, after which its
// colliders are off and it shrinks away. Pickup objects carry the tag "Money".

#include <vector>

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/Render.h"

class Money : public pf::Component {
public:
    pf::ParticleEffect* collectParticle = nullptr;  // not read
    std::vector<pf::Collider*> collidersList;       // every collider of the pickup
    bool _onGround = false;

    // Colliders off (it cannot be touched again), then a 0.2 s bounce-in shrink to zero.
    void CollectEffect();

protected:
    void OnTriggerEnter(pf::Collider& other) override;
};
