#pragma once
// Keeps its (root) scene object alive when the bootstrap scene is replaced by the game scene.
// Only the first such object survives; a later copy destroys its own object.

#include "platform/Component.h"

class DontDestroyOnLoad : public pf::Component {
public:
    static DontDestroyOnLoad* I;

protected:
    void Awake() override;
    void OnDestroy() override;
};
