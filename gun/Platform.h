#pragma once
// A hexagon platform on the track with money lying on top; its object carries the tag
// "Platform". Every bullet makes the money hop and the hexagon pulse, then counts it down
// (ObstacleDamage.h); at 0 or less it is demolished: colliders off, the money drops, the
// shattered hexagon takes the whole one's place under the runner level copy and its pieces
// fly off, then shrink away. A barrel's blast demolishes it whatever its count. It does not
// test whether it is already demolished: a second demolition repeats every step.

#include <vector>

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Sequence.h"

class Platform : public pf::Component {
public:
    int platformCount = 0;
    pf::TextLabel* platformCountText = nullptr;
    pf::Transform* hexagon = nullptr;  // the whole hexagon model, which pulses
    pf::MeshRenderer* hexagonMeshRenderer = nullptr;
    pf::GameObject* explodedHexagon = nullptr;  // inactive until demolition; children are the pieces
    std::vector<pf::Rigidbody*> explodedHexagonRigidbodies;
    pf::GameObject* platformCanvas = nullptr;  // holds the count label
    bool isActive = false;                     // a hit pulse is running
    std::vector<pf::Collider*> colliders;
    pf::ParticleEffect* crackParticle = nullptr;
    pf::ParticleEffect* demolishParticle = nullptr;
    std::vector<pf::Rigidbody*> moneyList;  // the money lying on top

    // One bullet's damage, already rounded: money hops, pulse, count down, then either
    // demolition or five hit particles.
    void PlatformAnim(int damage);
    // Sends each bill up as a hop from rest would (an impulse of 3 on the bill's mass), no
    // higher: a bill already rising fast enough for that is left alone, one in the air is
    // given what carries it from where it is to that height. Hits set the hop, they do not
    // stack, so steady fire cannot lift the money off into the sky.
    void HopMoney();
    // Scale x1.15 and back, 0.05 s each way; a hit during a pulse starts none.
    void HexagonAnim();
    void PlatformDemolish();
    pf::Sequence CloseHexagon();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnTriggerEnter(pf::Collider& other) override;

private:
    std::vector<float> moneyRestY_;  // world height of each bill of moneyList as placed, lying on top
};
