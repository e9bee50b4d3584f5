/*
 * Turns the "sounds" and "haptics" sections into a SoundData. The mixer's settings are read first,
 * since its voice count caps what a single sound may ask for. The effects are then compared with
 * sound::kAll in both directions, and each one passes through ReadSound, which hands its layers to
 * ReadLayer. A broken rule is reported through Fail on the reader that holds the key.
 */
#include "content/SoundData.h"

#include <algorithm>

#include "flow/SoundNames.h"

namespace {

// A Float call with three numbers gives a fallback and then the range; one with two gives the
// range alone.
pf::SoundLayer ReadLayer(const DataReader& o) {
    pf::SoundLayer l;
    const std::string wave = o.String("wave");
    if (!pf::WaveFromName(wave, l.wave)) o.Fail("wave", "'" + wave + "' is not sine, square, triangle, saw or noise");
    // Noise has no pitch to set, so it alone may leave the frequency out and gets 440.
    l.frequency = l.wave == pf::Wave::Noise ? o.Float("frequency", 440.0f, 20.0f, 20000.0f) : o.Float("frequency", 20.0f, 20000.0f);
    // Must follow the read of frequency, which is its fallback: a layer without an end frequency
    // stays at one pitch.
    l.frequencyEnd = o.Float("frequencyEnd", l.frequency, 20.0f, 20000.0f);
    l.delay = o.Float("delay", 0.0f, 0.0f, 2.0f);
    l.attack = o.Float("attack", 0.0f, 2.0f);
    l.decay = o.Float("decay", 0.0f, 2.0f);
    l.sustain = o.Float("sustain", 0.0f, 0.0f, 1.0f);
    l.hold = o.Float("hold", 0.0f, 0.0f, 5.0f);
    l.release = o.Float("release", 0.0f, 0.0f, 5.0f);
    l.gain = o.Float("gain", 1.0f, 0.0f, 4.0f);
    l.lowpass = o.Float("lowpass", 0.0f, 0.0f, 20000.0f);
    // The range above starts at 0 to admit "off", so the gap is closed here: 0 and 20 pass, 5
    // fails.
    if (l.lowpass > 0.0f && l.lowpass < 20.0f) o.Fail("lowpass", "is below 20 Hz (0 turns it off)");
    // Attack and decay may each be 0, and hold and release fall back to 0, so only the sum shows a
    // silent layer.
    if (l.length() < 0.001f) o.Fail("decay", "the layer lasts no time: attack + decay + hold + release is 0");
    if (l.hold > 0.0f && l.sustain <= 0.0f) o.Fail("hold", "holds a sustain level of 0: it would only add silence");
    return l;
}

pf::SoundRecipe ReadSound(const std::string& name, const DataReader& o, int mixerVoices) {
    pf::SoundRecipe s;
    s.name = name;
    s.peak = o.Float("peak", 0.01f, 1.0f);
    // With 16 mixer voices, a sound asking for 17 is refused.
    s.maxVoices = o.Int("maxVoices", 4, 1, mixerVoices);
    for (const DataReader& layer : o.Objects("layers")) s.layers.push_back(ReadLayer(layer));
    if (s.layers.empty()) o.Fail("layers", "a sound needs at least one layer");
    if (o.Has("echo")) {
        DataReader e = o.Object("echo");
        s.echo.delay = e.Float("delay", 0.01f, 1.0f);
        s.echo.feedback = e.Float("feedback", 0.0f, 0.9f);
        s.echo.mix = e.Float("mix", 0.0f, 1.0f);
    }
    return s;
}

std::string GameSounds() {
    std::string list;
    for (std::string_view n : sound::kAll) list += (list.empty() ? "" : ", ") + std::string(n);
    return list;
}

}  // namespace

SoundData ReadSoundData(const DataReader& tuning) {
    SoundData d;
    DataReader s = tuning.Object("sounds");
    const int rate = s.Int("sampleRate", 8000, 96000);
    d.mixer.sampleRate = rate;
    d.mixer.maxVoices = s.Int("maxVoices", 1, 64);
    d.mixer.masterGain = s.Float("masterGain", 0.0f, 2.0f);
    d.mixer.limiterThreshold = s.Float("limiterThreshold", 0.1f, 0.95f);

    DataReader effects = s.Object("effects");
    // Catches names the game does not know, such as a misspelt one; the next loop catches those
    // left out.
    for (const auto& [name, value] : effects.json().items()) {
        if (std::find(sound::kAll.begin(), sound::kAll.end(), name) == sound::kAll.end())
            effects.Fail(name, "the game plays no sound of that name (it plays " + GameSounds() + ")");
    }
    // Walking kAll instead of the JSON gives d.sounds the order of kAll, whatever the order in the
    // data.
    for (std::string_view n : sound::kAll) {
        const std::string name(n);
        if (!effects.Has(name)) effects.Fail(name, "missing: the game plays this sound");
        d.sounds.push_back(ReadSound(name, effects.Object(name), d.mixer.maxVoices));
    }

    DataReader h = tuning.Object("haptics");
    for (const char* pattern : {"light", "medium"}) d.haptics[pattern] = h.Int(pattern, 1, 500);
    return d;
}
