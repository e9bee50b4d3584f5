#pragma once
// The platform's sound output and vibration motor, filled by one backend file per
// platform: backends/SdlAudio.cpp on the desktop, backends/WebAudio.cpp in the browser.
// The device pulls the mix from Audio at its own pace; dropping the device stops it.

#include <memory>
#include <string>

namespace pf {

class Audio;
class HapticDevice;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // What is playing the sound, for the log ("SDL pulseaudio 48000 Hz").
    virtual std::string description() const = 0;
};

// Opens the default output pulling from `audio` (which must outlive it); null with `error`
// set when there is none (no sound card, no audio server).
std::unique_ptr<AudioDevice> OpenAudioDevice(Audio& audio, std::string* error);

// The vibration motor; null where there is none (the desktop).
std::unique_ptr<HapticDevice> OpenHapticDevice();

}  // namespace pf
