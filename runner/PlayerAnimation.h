#pragma once
// The running character's animator parameters, set every frame from the controller: "isRun"
// while a run is on and the character moves, "speed" (units per second, which sets the
// stride rate) and "lean" (the gun's steering roll in degrees, which the figure leans with).

#include "platform/Component.h"
#include "platform/Render.h"

class PlayerController;

class PlayerAnimation : public pf::Component {
public:
    PlayerController* player = nullptr;
    pf::Animator* anmtr = nullptr;

protected:
    void Update() override;
};
