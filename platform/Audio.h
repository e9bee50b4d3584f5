#pragma once
// The game's sound: named effects, synthesized once at start-up, played by name.
//
//   scene().audio().Play("coin");
//
// The game calls Play on its thread; a device (SDL on the desktop, Web Audio in the
// browser, AudioDevice.h) or the --audio-out file pulls the mix with Mix, possibly from
// its own thread, so the two meet under a lock. Muted, Play starts nothing (and stops
// what is sounding); paused (the game lost the focus), Mix gives silence. Every Play is
// counted by name, muted or not, so tests and the state dump see what the game asked for.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/AudioSynth.h"

namespace pf {

class Audio {
public:
    explicit Audio(const MixerSettings& settings = {});

    // Synthesizes each sound at the mixer's rate and adds it under its name.
    void Load(const std::vector<SoundRecipe>& sounds);
    bool Has(const std::string& name) const { return ids_.count(name) != 0; }
    // The synthesized samples of a loaded sound (empty for an unknown name).
    const std::vector<float>& Samples(const std::string& name) const;

    // Starts the named sound at `gain` (1: as synthesized). An unknown name plays nothing.
    void Play(const std::string& name, float gain = 1.0f);
    // The sound of a button press; set by the game, played by the UI (Scene.h).
    void SetClickSound(std::string name) { clickSound_ = std::move(name); }
    const std::string& clickSound() const { return clickSound_; }

    void SetMuted(bool muted);
    bool muted() const;
    void SetPaused(bool paused);
    bool paused() const;

    // Writes `count` samples of the mix (silence while muted or paused). Any thread.
    void Mix(float* out, int count);

    int sampleRate() const { return mixer_.settings().sampleRate; }
    int activeVoices() const;
    int stolenVoices() const;
    // Plays asked for, by name, since start; and their sum.
    const std::map<std::string, int>& plays() const { return plays_; }
    std::int64_t playTotal() const { return playTotal_; }

private:
    mutable std::mutex mutex_;
    AudioMixer mixer_;  // guarded by mutex_
    bool muted_ = false;
    bool paused_ = false;
    std::map<std::string, int> ids_;
    std::map<std::string, int> plays_;
    std::int64_t playTotal_ = 0;
    std::string clickSound_;
};

}  // namespace pf
