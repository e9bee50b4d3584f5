#pragma once
// Haptic feedback: a prepared pattern ("light", "medium") that the game plays. Playing it
// goes to the scene's Haptics service (Haptics.h), which reaches the device.

#include <string>

#include "platform/Component.h"
#include "platform/Haptics.h"

namespace pf {

class HapticFeedback : public Component {
public:
    std::string pattern = "light";  // "light", "medium", ...
    void Play();
    int playCount() const { return playCount_; }

private:
    int playCount_ = 0;
};

}  // namespace pf
