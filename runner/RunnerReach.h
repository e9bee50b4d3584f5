#pragma once
// Keeps the physics step to the stretch of track that matters during a run: each physics
// step it sets the world's reach around the character, `behind` metres back and `ahead`
// metres forward plus as far as the gun's bullets can fly, so that every obstacle a bullet
// can still hit takes part. Outside the run (and when switched off) nothing is left out.

#include "platform/Component.h"

class PlayerController;

class RunnerReach : public pf::Component {
public:
    PlayerController* player = nullptr;  // its gun's range widens the reach ahead
    float behind = 0.0f;                 // metres behind the character
    float ahead = 0.0f;                  // metres in front of it, before the bullets' flight
    float bulletSpeed = 0.0f;            // metres per second of a bullet

    // The distance in front of the character that takes part in this step.
    float Ahead() const;

protected:
    void FixedUpdate() override;
    void OnDisable() override;
};
