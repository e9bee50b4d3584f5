#pragma once
// A trapdoor bridge with enemies standing on it. Bullets count it down (ObstacleDamage.h)
// and fly on: the bridge never stops a bullet. At 0 or less the bridge opens: every listed
// enemy drops, its collider and label go, the sign falls, and the two halves swing down and
// come back up after a second. With no enemies listed it never opens and goes on counting
// below zero. Every hit at 0 or less starts the opening again.

#include <vector>

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/Sequence.h"

class EnemyController;

class BridgeObstacle : public pf::Component {
public:
    pf::Transform* bridgeRight = nullptr;  // closed at world (0, 180, 0)
    pf::Transform* bridgeLeft = nullptr;   // closed at world (0, 0, 0)
    pf::Transform* signObject = nullptr;
    pf::GameObject* canvas = nullptr;  // holds the count label
    pf::Collider* collider = nullptr;  // what bullets hit
    pf::TextLabel* countText = nullptr;
    int count = 0;
    std::vector<EnemyController*> enemies;  // read only

    void SetCountText();
    void InteractWithBullet(float damage);
    pf::Sequence OpenBridge();

protected:
    void OnEnable() override;
    void OnTriggerEnter(pf::Collider& other) override;
};
