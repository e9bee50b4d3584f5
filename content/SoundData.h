#pragma once
// The "sounds" and "haptics" sections of data/tuning.json: the mixer's settings, every
// sound effect's synthesis parameters (AudioSynth.h) and the length of each haptic
// pattern. Read and checked with the rest of the data; the effects must be exactly the
// ones the game plays (flow/SoundNames.h).

#include <map>
#include <string>
#include <vector>

#include "content/DataReader.h"
#include "platform/AudioMixer.h"
#include "platform/AudioSynth.h"

struct SoundData {
    pf::MixerSettings mixer;
    std::vector<pf::SoundRecipe> sounds;  // in the order of sound::kAll
    std::map<std::string, int> haptics;  // pattern -> milliseconds
};

// Throws DataError naming the section, the sound and the field.
SoundData ReadSoundData(const DataReader& tuning);
