#include "flow/SaveLoad.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Store.h"
#include "platform/Ui.h"

SaveLoad* SaveLoad::I = nullptr;

namespace {

std::string Summary(const std::vector<std::string>& problems) {
    constexpr std::size_t kShown = 6;
    std::string s;
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i) s += (i ? "; " : "") + problems[i];
    if (problems.size() > kShown) s += "; and " + std::to_string(problems.size() - kShown) + " more";
    return s;
}

// The number of a kept damaged text's key: 1 for "<name>.damaged", n for "<name>.damaged-n";
// 0 for any other key.
int DamagedNumber(const std::string& key, const std::string& base) {
    if (key == base) return 1;
    if (key.size() <= base.size() + 1 || key.compare(0, base.size(), base) != 0 || key[base.size()] != '-') return 0;
    const std::string digits = key.substr(base.size() + 1);
    if (digits.empty() || digits.size() > 9 || digits[0] == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int n = std::atoi(digits.c_str());
    return n >= 2 ? n : 0;
}

}  // namespace

void SaveLoad::Awake() {
    I = this;
    pf::KeyValueStore* store = scene().store();
    if (store && store->Has(playerSaveName)) {
        const std::string text = store->Get(playerSaveName);
        std::vector<std::string> problems;
        PlayerProgress loaded;
        if (ProgressFromJson(text, loaded, &problems)) {
            playerProgress = std::move(loaded);
            savedText_ = text;
            // The original is written beside the repaired record at the next save.
            if (!problems.empty()) KeepDamagedText(text, "repaired the stored progress (" + Summary(problems) + ")");
            return;
        }
        // Unreadable: keep it for inspection and start as on a first run.
        KeepDamagedText(text, "the stored progress cannot be read (" + Summary(problems) + "); starting a new record");
    }
    ApplyFirstRunSteps(playerProgress);
    SaveToJson();
}

// Every damaged text is kept under a key of its own, numbered in the order found; the
// same text is kept once. Beyond kDamagedTextsKept the lowest numbers go.
void SaveLoad::KeepDamagedText(const std::string& text, const std::string& why) {
    pf::KeyValueStore& store = *scene().store();
    const std::string base = playerSaveName + ".damaged";
    std::map<int, std::string> kept;  // number -> key
    for (const auto& [key, value] : store.values())
        if (const int n = DamagedNumber(key, base)) {
            if (value == text) {
                scene().log().Line("save: " + why + "; the text as found is already kept under " + key);
                return;
            }
            kept[n] = key;
        }
    const int number = kept.empty() ? 1 : kept.rbegin()->first + 1;
    while (static_cast<int>(kept.size()) >= kDamagedTextsKept) {
        const std::string oldest = kept.begin()->second;
        store.Remove(oldest);
        kept.erase(kept.begin());
        scene().log().Line("save: dropped the oldest damaged text, " + oldest + " (the last " +
                           std::to_string(kDamagedTextsKept) + " are kept)");
    }
    const std::string key = number == 1 ? base : base + "-" + std::to_string(number);
    store.Set(key, text);
    scene().log().Line("save: " + why + "; the text as found is kept under " + key);
}

void SaveLoad::Update() {
    if (input().KeyDown("space")) SaveToJson();
    if (pf::KeyValueStore* store = scene().store()) store->Poll();
    ShowNotice();
}

void SaveLoad::ShowNotice() {
    pf::KeyValueStore* store = scene().store();
    if (!saveNotice || !store) return;
    const pf::StoreHealth& health = store->health();
    // Two lines: the message and the reason, each large enough to read on a phone.
    if (health.failing && saveNoticeText && shownReason_ != health.reason) {
        shownReason_ = health.reason;
        saveNoticeText->text = "Progress can't be saved:\n" + health.reason;
    }
    if (saveNotice->activeSelf() != health.failing) saveNotice->SetActive(health.failing);
}

void SaveLoad::OnDestroy() {
    if (I == this) I = nullptr;
}

void SaveLoad::SaveToJson() {
    pf::KeyValueStore* store = scene().store();
    if (!store) return;
    savedText_ = ProgressToJson(playerProgress);
    store->Set(playerSaveName, savedText_);
    store->Save();
}

bool SaveLoad::SaveIfChanged() {
    pf::KeyValueStore* store = scene().store();
    if (!store) return false;
    store->Poll();
    if (ProgressToJson(playerProgress) == savedText_ && !store->health().failing) return false;
    SaveToJson();
    return true;
}

void SaveLoad::FlushToDisk() {
    SaveIfChanged();
    if (pf::KeyValueStore* store = scene().store()) store->Wait();
    ShowNotice();
}
