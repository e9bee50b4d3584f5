#pragma once
// The vibration service: a pattern name ("light", "medium") becomes a vibration of a few
// milliseconds on the device hook (navigator.vibrate in the browser; the desktop has no
// motor, so nothing is felt there). Each vibration sent is counted by pattern; while the
// player has switched haptics off nothing is sent, and those plays are counted apart.

#include <map>
#include <string>

namespace pf {

// Where vibrations go: the phone's vibration motor.
class HapticDevice {
public:
    virtual ~HapticDevice() = default;
    virtual void Vibrate(int milliseconds) = 0;
};

class Haptics {
public:
    // The length of each pattern, in milliseconds (from the game's data).
    void SetPatterns(std::map<std::string, int> patterns) { patterns_ = std::move(patterns); }
    void SetDevice(HapticDevice* device) { device_ = device; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    // Sends the pattern to the device (when enabled) and counts it.
    void Play(const std::string& pattern) {
        if (!enabled_) {
            ++suppressed_;
            return;
        }
        ++sent_[pattern];
        auto it = patterns_.find(pattern);
        if (device_ && it != patterns_.end() && it->second > 0) device_->Vibrate(it->second);
    }

    // Vibrations sent, by pattern; plays dropped because haptics were off.
    const std::map<std::string, int>& sent() const { return sent_; }
    int suppressed() const { return suppressed_; }

private:
    std::map<std::string, int> patterns_;
    HapticDevice* device_ = nullptr;
    bool enabled_ = true;
    std::map<std::string, int> sent_;
    int suppressed_ = 0;
};

}  // namespace pf
