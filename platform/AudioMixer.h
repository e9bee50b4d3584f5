#pragma once
// Mixes the sounds that are playing into one mono stream.
//
// A voice is one playing copy of a sound with its own gain. There are at most `maxVoices`
// of them, and at most the sound's own `maxVoices` of one sound: a new copy beyond either
// cap takes the place of the oldest voice (of that sound when its own cap is reached), so
// thirty shots a second keep a handful of voices instead of piling up. Copies of one sound
// asked for before the same Mix are one voice: started together they would add up in phase
// into the same sound twice as loud. The sum is scaled by
// the master gain and passes a soft limiter: below `limiterThreshold` it is untouched,
// above it bends smoothly (tanh) towards 1 without ever reaching it, so a pile-up of loud
// sounds gets louder but never clips.
//
// Not thread-safe: Audio (Audio.h) guards it for a device thread.

#include <cstdint>
#include <vector>

namespace pf {

struct MixerSettings {
    int sampleRate = 48000;
    int maxVoices = 16;
    float masterGain = 0.8f;
    float limiterThreshold = 0.7f;  // 0..1
};

class AudioMixer {
public:
    explicit AudioMixer(const MixerSettings& settings = {});

    // Adds a sound's samples (at the mixer's rate); returns its id.
    int AddSound(std::vector<float> samples, int maxVoices);
    int soundCount() const { return static_cast<int>(sounds_.size()); }
    const std::vector<float>& samples(int sound) const { return sounds_[static_cast<std::size_t>(sound)].samples; }

    // Starts a copy of the sound at the start of the next Mix; a copy already waiting for
    // that Mix takes the louder gain instead. An unknown id does nothing.
    void Play(int sound, float gain = 1.0f);
    void StopAll();
    // Writes `count` samples of the mix to `out` and advances every voice.
    void Mix(float* out, int count);

    int activeVoices() const { return static_cast<int>(voices_.size()); }
    int stolenVoices() const { return stolen_; }  // voices cut short by a cap so far
    const MixerSettings& settings() const { return settings_; }

    // The limiter's curve, exposed for its tests: odd, monotonic, |y| < 1.
    static float Limit(float x, float threshold);

private:
    struct Sound {
        std::vector<float> samples;
        int maxVoices;
    };
    struct Voice {
        int sound;
        std::size_t position;
        float gain;
        std::uint64_t order;  // when it started: lower is older
    };
    void Steal(int sound);

    MixerSettings settings_;
    std::vector<Sound> sounds_;
    std::vector<Voice> voices_;
    std::uint64_t nextOrder_ = 0;
    int stolen_ = 0;
};

}  // namespace pf
