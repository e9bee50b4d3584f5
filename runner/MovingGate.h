#pragma once
// Slides a gate object from side to side until the character ("Player") touches it; then
// it stops for good where it stands.

#include "platform/Component.h"
#include "platform/Sequence.h"

class MovingGate : public pf::Component {
public:
    float minValue = 0.0f;  // world x at the end of the first leg
    float maxValue = 0.0f;  // world x at the end of the second leg
    float time = 0.0f;      // seconds per leg
    bool canMove = true;    // false once the character has touched the gate

    pf::Sequence GateMovement();

protected:
    void OnEnable() override;
    void OnTriggerEnter(pf::Collider& other) override;

private:
    pf::SequenceId movement_;
};
