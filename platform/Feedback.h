#pragma once
// A prepared haptic feedback. Phones vibrate; the desktop does nothing visible, but every
// play is counted so tests and the state dump can see it.

#include <string>

#include "platform/Component.h"

namespace pf {

class HapticFeedback : public Component {
public:
    std::string pattern = "light";  // "light", "medium", ...
    void Play() { ++playCount_; }
    int playCount() const { return playCount_; }

private:
    int playCount_ = 0;
};

}  // namespace pf
