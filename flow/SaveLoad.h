#pragma once
// Owns the progress record: loads it from the store when created, builds and saves the
// first-run record when nothing (usable) is stored, and writes it back on SaveToJson.
// A stored text that cannot be read, or that needed repairs (see ProgressFromJson), is
// copied to "PlayerSave.damaged" in the same store, with one log line; an unreadable one is
// then replaced by a saved first-run record.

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
