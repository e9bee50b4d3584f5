#pragma once
// Initialises the publisher SDK when its scene object is created.

#include "platform/Component.h"

class KelvaneManager : public pf::Component {
public:
    // The SDK's ready listener; nothing in the game waits for it.
    void OnOstrevoKelvaneReady();

protected:
    void Awake() override;
};
