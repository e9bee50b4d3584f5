#pragma once
// Deactivates its own object `delay` seconds after each activation: short-lived effects
// (the money-drop bursts) put themselves back this way, so their pool can reuse them.

#include "platform/Component.h"

class Disable : public pf::Component {
public:
    float delay = 0.0f;  // seconds from each activation to the deactivation

    // Deactivates the component's object (the delayed call lands here).
    void DisableObject();

protected:
    void OnEnable() override;
};
