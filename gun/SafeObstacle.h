#pragma once
// A safe on the track with money inside. Bullets count it down (ObstacleDamage.h) and are
// spent on it; a surviving hit turns the dial and makes the safe pulse. At 0 or less it is
// destroyed: it loses its tag (no contact reaction of the runner's matches it from then
// on), its label goes, the money inside pops out towards the runner, the door swings open
// and the safe tips over; lying there it is a solid the runner cannot enter (tippedSolid). It keeps its collider and does not test whether it is already open, so every
// later bullet counts it down again and repeats the destruction.
//
// Freed money leaves the safe's body (which tips over) for the runner level copy, so that
// it goes with the level when the next run replaces it.

#include <vector>

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/Render.h"

class SafeObstacle : public pf::Component {
public:
    pf::Transform* circlePart = nullptr;  // the dial
    pf::TextLabel* countText = nullptr;
    int count = 0;
    pf::GameObject* canvas = nullptr;  // holds the count label
    pf::Collider* collider = nullptr;  // not switched off: the safe stays hittable
    bool isActive = false;             // a hit pulse is running
    pf::ParticleEffect* hitEffectParticle = nullptr;
    std::vector<pf::Rigidbody*> caseMoneyList;  // inactive inside the safe until it opens
    pf::GameObject* gate = nullptr;             // the door
    // A solid box over the body, off until the safe lies tipped over; then money lands on
    // it and the runner steps round it (a Barrier on the same object). Optional.
    pf::Collider* tippedSolid = nullptr;

    void SetText();
    void InteractWithBullet(float damage);
    // Dial a quarter turn over 0.8 s and a x1.15 pulse; a hit during a pulse starts none.
    void CaseAnim();
    void DestroyCase();

protected:
    void OnEnable() override;
    void OnTriggerEnter(pf::Collider& other) override;
};
