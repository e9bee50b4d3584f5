#pragma once
// The player's settings: the sound (mute) switch and the haptics switch. They are a small
// record of their own, stored under "Settings" beside the progress record (whose keys stay
// as they are): {"muted":false,"haptics":true}. Loaded when the object is created and
// applied to the scene's audio and haptics; saved at once when a switch changes (handed to
// the store's writer, like the progress record). A stored text that cannot be read gives
// the defaults (sound on, haptics on), with one log line, and is kept under
// "Settings.damaged"; the next change writes a good record. A key that is missing takes
// its default, so an older record still loads.
//
// The two switch buttons sit on the title and merge screens: `buttons` is shown in those
// phases and hidden in the others; each icon shows its switch's state.

#include <string>

#include "flow/GamePhase.h"
#include "platform/Component.h"
#include "platform/Ui.h"

class Settings : public pf::Component {
public:
    static Settings* I;

    bool muted = false;
    bool haptics = true;

    pf::GameObject* buttons = nullptr;     // holds both switch buttons
    pf::UiImage* muteIcon = nullptr;       // Speaker / SpeakerOff
    pf::UiImage* hapticsIcon = nullptr;    // Vibrate / VibrateOff

    void MuteButtonClick();
    void HapticsButtonClick();

    static constexpr const char* kStoreKey = "Settings";
    static std::string ToJson(bool muted, bool haptics);
    // False with `why` set when the text is not such a record.
    static bool FromJson(const std::string& text, bool& muted, bool& haptics, std::string& why);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnOnGamePhaseChange(GamePhase phase);
    void Apply();
    void Save();
};
