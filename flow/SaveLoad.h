#pragma once
// Owns the progress record: loads it from the store when created, builds and saves the
// first-run record when nothing (usable) is stored, and writes it back on SaveToJson.
//
// A save hands the whole record to the store, which makes it durable beside the frame loop
// (see platform/Store.h); FlushToDisk waits for that, for moments when the game may be
// stopped next (the window goes to the back, the program ends).
//
// A stored text that cannot be read, or that needed repairs (see ProgressFromJson), is kept
// in the same store under "PlayerSave.damaged", the next under "PlayerSave.damaged-2", and
// so on; the oldest go first beyond kDamagedTextsKept, each with a log line. An unreadable
// one is then replaced by a saved first-run record.
//
// While the store fails, `saveNotice` is shown with "Progress can't be saved: <reason>"
// (a line break after the colon).

#include <string>

#include "flow/PlayerProgress.h"
#include "platform/Component.h"

namespace pf {
class GameObject;
class UiText;
}  // namespace pf

class SaveLoad : public pf::Component {
public:
    static SaveLoad* I;
    static constexpr int kDamagedTextsKept = 5;

    PlayerProgress playerProgress;
    // A small notice that takes no clicks, shown while saves fail (optional).
    pf::GameObject* saveNotice = nullptr;
    pf::UiText* saveNoticeText = nullptr;

    void SaveToJson();
    // Saves when the record differs from the last one saved, or when that save failed.
    // True when it saved.
    bool SaveIfChanged();
    // SaveIfChanged, then waits until the store has written it (or failed to).
    void FlushToDisk();

protected:
    void Awake() override;
    void Update() override;  // Space saves; the notice follows the store
    void OnDestroy() override;

private:
    void KeepDamagedText(const std::string& text, const std::string& why);
    void ShowNotice();

    std::string playerSaveName = "PlayerSave";
    std::string savedText_;    // the text of the last save (or as loaded)
    std::string shownReason_;  // what the notice says now
};
