/*
 * Lets the game start sounds by name while another thread may be pulling samples. Load turns
 * recipes into mixer ids, Play looks up an id and starts a voice, and Mix renders the voices, all
 * sharing one mutex with the mute and pause flags. Play reads the name table and changes its
 * counts outside that lock, so it must not run alongside Load or another Play.
 */
#include "platform/Audio.h"

#include <algorithm>

namespace pf {

Audio::Audio(const MixerSettings& settings) : mixer_(settings) {}

void Audio::Load(const std::vector<SoundRecipe>& sounds) {
    // Synthesis takes a few milliseconds; the device must not wait on it.
    std::vector<std::vector<float>> made;
    made.reserve(sounds.size());
    for (const SoundRecipe& recipe : sounds) made.push_back(Synthesize(recipe, sampleRate()));
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < sounds.size(); ++i)
        ids_[sounds[i].name] = mixer_.AddSound(std::move(made[i]), sounds[i].maxVoices);
}

const std::vector<float>& Audio::Samples(const std::string& name) const {
    // Static, so the reference returned for an unknown name stays valid.
    static const std::vector<float> kNone;
    auto it = ids_.find(name);
    return it == ids_.end() ? kNone : mixer_.samples(it->second);
}

void Audio::Play(const std::string& name, float gain) {
    // Counted before the lookup, so unknown names enter the totals too.
    ++plays_[name];
    ++playTotal_;
    auto it = ids_.find(name);
    if (it == ids_.end()) return;
    std::lock_guard lock(mutex_);
    if (!muted_ && !paused_) mixer_.Play(it->second, gain);
}

void Audio::SetMuted(bool muted) {
    std::lock_guard lock(mutex_);
    muted_ = muted;
    if (muted) mixer_.StopAll();
}

bool Audio::muted() const {
    std::lock_guard lock(mutex_);
    return muted_;
}

void Audio::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    // Voices are dropped, not held: nothing cut off here continues after resuming.
    if (paused) mixer_.StopAll();
}

bool Audio::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Audio::Mix(float* out, int count) {
    std::lock_guard lock(mutex_);
    if (muted_ || paused_) {
        std::fill(out, out + std::max(0, count), 0.0f);
        return;
    }
    mixer_.Mix(out, count);
}

int Audio::activeVoices() const {
    std::lock_guard lock(mutex_);
    return mixer_.activeVoices();
}

int Audio::stolenVoices() const {
    std::lock_guard lock(mutex_);
    return mixer_.stolenVoices();
}

}  // namespace pf
