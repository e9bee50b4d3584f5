#pragma once
// Sits in the bootstrap scene (and may sit in the game scene too): at its first frame in the
// scene of index 0 it loads the game scene (index 1). Exposes the stored level number.

#include <cstdint>

#include "platform/Component.h"

class GlobalGameManager : public pf::Component {
public:
    static GlobalGameManager* I;

    // The stored, zero-based level number of the progress record.
    std::int32_t currentLevel() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
