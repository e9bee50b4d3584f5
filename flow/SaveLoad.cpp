#include "flow/SaveLoad.h"

#include <vector>

#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Store.h"

SaveLoad* SaveLoad::I = nullptr;

namespace {

std::string Summary(const std::vector<std::string>& problems) {
    constexpr std::size_t kShown = 6;
    std::string s;
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) s += (i ? "; " : "") + problems[i];
    if (problems.size() > kShown) s += "; and " + std::to_string(problems.size() - kShown) + " more";
    return s;
}

}  // namespace

void SaveLoad::Awake() {
    I = this;
    pf::KeyValueStore* store = scene().store();
    if (store && store->Has(playerSaveName)) {
        const std::string text = store->Get(playerSaveName);
        const std::string damagedKey = playerSaveName + ".damaged";
        std::vector<std::string> problems;
        PlayerProgress loaded;
        if (ProgressFromJson(text, loaded, &problems)) {
            playerProgress = std::move(loaded);
            if (!problems.empty()) {
                // The original stays beside the record until the next save rewrites it.
                store->Set(damagedKey, text);
                scene().log().Line("save: repaired the stored progress (" + Summary(problems) + "); the text as found is kept under " + damagedKey);
            }
            return;
        }
        // Unreadable: keep it for inspection and start as on a first run.
        store->Set(damagedKey, text);
        scene().log().Line("save: the stored progress cannot be read (" + Summary(problems) + "); kept under " + damagedKey + ", starting a new record");
    }
    ApplyFirstRunSteps(playerProgress);
    SaveToJson();
}

void SaveLoad::Update() {
    if (input().KeyDown("space")) SaveToJson();
}

void SaveLoad::OnDestroy() {
    if (I == this) I = nullptr;
}

void SaveLoad::SaveToJson() {
    pf::KeyValueStore* store = scene().store();
    if (!store) return;
    store->Set(playerSaveName, ProgressToJson(playerProgress));
    store->Flush();
}
