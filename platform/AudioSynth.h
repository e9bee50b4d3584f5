#pragma once
// Sound effects made in code at start-up, so the game ships no sound files.
//
// A sound is a few layers mixed together, each an oscillator (sine, square, triangle, saw)
// or white noise, with an exponential pitch sweep from `frequency` to `frequencyEnd` over
// the layer's length, an ADSR envelope (attack to full, decay to `sustain`, held for
// `hold`, released to silence), an optional one-pole low-pass (noise becomes a thud or a
// hiss) and a start `delay` (two notes of a chime). The sum may pass through a short echo
// (a feedback delay line), then it is scaled so its loudest sample is `peak`: the data
// states how loud each sound is, whatever its layers add up to.
//
// Synthesis is deterministic: the noise comes from a generator seeded by the sound's name,
// so the same data gives the same samples on every machine and in every run.

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// "sine", "square", "triangle", "saw", "noise"; false for another word.
bool WaveFromName(const std::string& name, Wave& out);

struct SoundLayer {
    Wave wave = Wave::Sine;
    float frequency = 440.0f;     // Hz at the start (noise: ignored)
    float frequencyEnd = 440.0f;  // Hz at the end of the layer
    float delay = 0.0f;           // seconds after the sound starts
    float attack = 0.005f;        // seconds
    float decay = 0.05f;          // seconds
    float sustain = 0.0f;         // level 0..1 after the decay
    float hold = 0.0f;            // seconds at the sustain level
    float release = 0.05f;        // seconds
    float gain = 1.0f;            // relative to the other layers
    float lowpass = 0.0f;         // cut-off in Hz; 0: none

    float length() const { return attack + decay + hold + release; }
};

struct SoundEcho {
    float delay = 0.0f;     // seconds; 0: no echo
    float feedback = 0.0f;  // 0..0.9, share fed back per repeat
    float mix = 0.0f;       // 0..1, share of the echoes in the output
};

struct SoundRecipe {
    std::string name;
    float peak = 0.5f;  // loudest sample of the finished sound, 0..1
    int maxVoices = 4;  // at most this many copies sound at once
    std::vector<SoundLayer> layers;
    SoundEcho echo;
};

// The samples of one sound at `sampleRate`, mono, in -peak..peak.
std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate);

}  // namespace pf
