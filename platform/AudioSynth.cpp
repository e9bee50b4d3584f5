#include "platform/AudioSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf {

bool WaveFromName(const std::string& name, Wave& out) {
    static const std::pair<const char*, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                          {"square", Wave::Square},
                                                          {"triangle", Wave::Triangle},
                                                          {"saw", Wave::Saw},
                                                          {"noise", Wave::Noise}};
    for (const auto& [word, wave] : kWaves)
        if (name == word) {
            out = wave;
            return true;
        }
    return false;
}

namespace {

// FNV-1a of the name: the seed of the sound's noise.
std::uint32_t NameSeed(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h ? h : 1u;
}

// xorshift32: small, fast and the same everywhere.
float NextNoise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

// sin(2 pi p) for p in [0, 1): folded to a quarter turn, then its series to z^9 (error
// below 4e-6). Plain arithmetic: the same on every machine, and cheaper than std::sin.
float SinCycle(float p) {
    float x = p < 0.5f ? p : p - 1.0f;
    if (x > 0.25f) x = 0.5f - x;
    else if (x < -0.25f) x = -0.5f - x;
    const float z = 2.0f * std::numbers::pi_v<float> * x, z2 = z * z;
    return z * (1.0f - z2 / 6.0f * (1.0f - z2 / 20.0f * (1.0f - z2 / 42.0f * (1.0f - z2 / 72.0f))));
}

float Envelope(const SoundLayer& l, float t) {
    if (t < 0.0f) return 0.0f;
    if (t < l.attack) return t / l.attack;
    t -= l.attack;
    if (t < l.decay) return 1.0f + (l.sustain - 1.0f) * (t / l.decay);
    t -= l.decay;
    if (t < l.hold) return l.sustain;
    t -= l.hold;
    if (t < l.release) return l.sustain * (1.0f - t / l.release);
    return 0.0f;
}

// Adds one layer into `out` from its delay on. The noise generator is shared by the
// sound's layers, in order, so each noise layer gets its own stretch of the sequence.
void AddLayer(const SoundLayer& l, int sampleRate, std::uint32_t& noise, std::vector<float>& out) {
    const double rate = sampleRate;
    const std::size_t start = static_cast<std::size_t>(std::lround(l.delay * rate));
    const std::size_t count = static_cast<std::size_t>(std::ceil(l.length() * rate));
    const double f0 = std::max(1.0f, l.frequency), f1 = std::max(1.0f, l.frequencyEnd);
    const double ratio = std::log(f1 / f0);
    const double length = std::max(1e-6, static_cast<double>(l.length()));
    // One-pole low-pass: y += a * (x - y), a from the cut-off.
    const float a = l.lowpass > 0.0f ? static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * l.lowpass / rate))
                                     : 1.0f;
    // The exponential sweep as a constant ratio per sample, up to the layer's end.
    const double step = std::exp(ratio / (length * rate));
    const std::size_t sweepEnd = static_cast<std::size_t>(length * rate);
    double f = f0;
    double phase = 0.0;  // in cycles
    float y = 0.0f;
    for (std::size_t i = 0; i < count && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float p = static_cast<float>(phase - std::floor(phase));
        float x = 0.0f;
        switch (l.wave) {
            case Wave::Sine: x = SinCycle(p); break;
            case Wave::Square: x = p < 0.5f ? 1.0f : -1.0f; break;
            case Wave::Triangle: x = 4.0f * std::abs(p - 0.5f) - 1.0f; break;
            case Wave::Saw: x = 2.0f * p - 1.0f; break;
            case Wave::Noise: x = NextNoise(noise); break;
        }
        phase += f / rate;
        if (i < sweepEnd) f *= step;
        y += a * (x - y);
        out[start + i] += y * l.gain * Envelope(l, static_cast<float>(t));
    }
}

}  // namespace

std::vector<float> Synthesize(const SoundRecipe& recipe, int sampleRate) {
    float dry = 0.0f;
    for (const SoundLayer& l : recipe.layers) dry = std::max(dry, l.delay + l.length());
    // The echo rings on until its repeats fall below -60 dB (at most two seconds).
    float tail = 0.0f;
    const bool echo = recipe.echo.delay > 0.0f && recipe.echo.mix > 0.0f;
    if (echo) {
        const float fb = std::clamp(recipe.echo.feedback, 0.0f, 0.9f);
        const float repeats = fb > 0.0f ? std::ceil(std::log(0.001f) / std::log(fb)) : 1.0f;
        tail = std::min(2.0f, recipe.echo.delay * repeats);
    }
    std::vector<float> out(static_cast<std::size_t>(std::ceil((dry + tail) * sampleRate)) + 1, 0.0f);
    std::uint32_t noise = NameSeed(recipe.name);
    for (const SoundLayer& l : recipe.layers) AddLayer(l, sampleRate, noise, out);

    if (echo) {
        const std::size_t d = std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(recipe.echo.delay * sampleRate)));
        const float fb = std::clamp(recipe.echo.feedback, 0.0f, 0.9f);
        std::vector<float> wet(out.size(), 0.0f);
        for (std::size_t i = d; i < out.size(); ++i) wet[i] = out[i - d] + fb * wet[i - d];
        for (std::size_t i = 0; i < out.size(); ++i) out[i] += recipe.echo.mix * wet[i];
    }

    float loudest = 0.0f;
    for (float s : out) loudest = std::max(loudest, std::abs(s));
    if (loudest > 0.0f) {
        const float scale = recipe.peak / loudest;
        for (float& s : out) s *= scale;
    }
    // Trailing silence costs mixing time for nothing.
    while (!out.empty() && std::abs(out.back()) < 1e-5f) out.pop_back();
    return out;
}

}  // namespace pf
