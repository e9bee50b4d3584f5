#include "flow/Settings.h"

#include <nlohmann/json.hpp>

#include "flow/GameManager.h"
#include "platform/Audio.h"
#include "platform/Haptics.h"
#include "platform/Scene.h"
#include "platform/Store.h"

Settings* Settings::I = nullptr;

std::string Settings::ToJson(bool muted, bool haptics) {
    return nlohmann::ordered_json{{"muted", muted}, {"haptics", haptics}}.dump();
}

bool Settings::FromJson(const std::string& text, bool& muted, bool& haptics, std::string& why) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        why = "not JSON";
        return false;
    }
    if (!j.is_object()) {
        why = "not an object";
        return false;
    }
    // Parsed into locals so that a refusal leaves the caller's values untouched. One wrong type
    // refuses the whole record: {"muted":true,"haptics":1} fails, and the muted value already read
    // is dropped.
    bool m = false, h = true;
    for (auto [key, out] : {std::pair<const char*, bool*>{"muted", &m}, {"haptics", &h}}) {
        auto it = j.find(key);
        if (it == j.end()) continue;
        if (!it->is_boolean()) {
            why = std::string("'") + key + "' is not true or false";
            return false;
        }
        *out = it->get<bool>();
    }
    muted = m;
    haptics = h;
    return true;
}

void Settings::Awake() {
    I = this;
    pf::KeyValueStore* store = scene().store();
    if (store && store->Has(kStoreKey)) {
        const std::string text = store->Get(kStoreKey);
        std::string why;
        if (!FromJson(text, muted, haptics, why)) {
            muted = false;
            haptics = true;
            const std::string damagedKey = std::string(kStoreKey) + ".damaged";
            // Only set here, with no Save, so it goes out with the next save of the store. The key
            // is fixed, so a later unreadable text takes the place of this one.
            store->Set(damagedKey, text);
            scene().log().Line("settings: the stored settings cannot be read (" + why + "); kept under " + damagedKey +
                               ", using sound on and haptics on");
        }
    }
    Apply();
}

void Settings::Start() {
    GameManager::I->OnGamePhaseChange.Add(*this, [this](GamePhase phase) { OnOnGamePhaseChange(phase); });
    // Sets the buttons for the phase already running, without waiting for the next change.
    OnOnGamePhaseChange(GameManager::I->currentGamePhase);
}

void Settings::OnDestroy() {
    // An instance created later may have taken over I, and then it must stay.
    if (I == this) I = nullptr;
}

void Settings::OnOnGamePhaseChange(GamePhase phase) {
    if (buttons) buttons->SetActive(phase == GamePhase::Menu || phase == GamePhase::Merge);
}

void Settings::MuteButtonClick() {
    muted = !muted;
    Apply();
    Save();
}

void Settings::HapticsButtonClick() {
    haptics = !haptics;
    Apply();
    Save();
}

void Settings::Apply() {
    scene().audio().SetMuted(muted);
    scene().haptics().SetEnabled(haptics);
    if (muteIcon) muteIcon->icon = muted ? pf::UiImage::Icon::SpeakerOff : pf::UiImage::Icon::Speaker;
    if (hapticsIcon) hapticsIcon->icon = haptics ? pf::UiImage::Icon::Vibrate : pf::UiImage::Icon::VibrateOff;
}

void Settings::Save() {
    pf::KeyValueStore* store = scene().store();
    if (!store) return;
    store->Set(kStoreKey, ToJson(muted, haptics));
    // Handed to the store's writer: the frame does not wait for the disk (a pause or the
    // end of the program waits for it).
    store->Save();
}
