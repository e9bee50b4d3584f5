// Sound output on the desktop: an SDL2 audio device whose callback pulls the mix.
//
// Runs on: Linux, macOS, Windows (SDL2). The callback runs on SDL's audio thread; Audio
// guards the mixer for it. Mono float samples at the mixer's rate; SDL converts to what
// the device wants. Limitations: no vibration motor on the desktop, so OpenHapticDevice
// gives none; without a sound card or audio server there is no device and the game plays
// silent (one log line). Needs: SDL2 (the audio subsystem).

#include <SDL.h>

#include "platform/Audio.h"
#include "platform/AudioDevice.h"
#include "platform/Haptics.h"

namespace pf {

namespace {

class SdlAudioDevice : public AudioDevice {
public:
    SdlAudioDevice(SDL_AudioDeviceID id, const SDL_AudioSpec& have) : id_(id), have_(have) {}
    ~SdlAudioDevice() override {
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    std::string description() const override {
        const char* driver = SDL_GetCurrentAudioDriver();
        return std::string("SDL ") + (driver ? driver : "?") + " " + std::to_string(have_.freq) + " Hz";
    }

private:
    SDL_AudioDeviceID id_;
    SDL_AudioSpec have_;
};

void Pull(void* user, Uint8* stream, int bytes) {
    static_cast<Audio*>(user)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(Audio& audio, std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = audio.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;  // about 11 ms at 48 kHz: a shot sounds with its muzzle flash
    want.callback = Pull;
    want.userdata = &audio;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts our mono floats to whatever the device takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        if (error) *error = std::string("SDL audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<SdlAudioDevice>(id, have);
}

std::unique_ptr<HapticDevice> OpenHapticDevice() { return nullptr; }

}  // namespace pf
