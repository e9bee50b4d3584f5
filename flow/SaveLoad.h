#pragma once
// Owns the progress record: loads it from the store when created, builds and saves the
// first-run record when nothing (usable) is stored, and writes it back on SaveToJson.

#include <string>

#include "flow/PlayerProgress.h"
#include "platform/Component.h"

class SaveLoad : public pf::Component {
public:
    static SaveLoad* I;

    PlayerProgress playerProgress;

    void SaveToJson();

protected:
    void Awake() override;
    void Update() override;  // Space saves
    void OnDestroy() override;

private:
    std::string playerSaveName = "PlayerSave";
};
