/*
 * Keeps a bounded list of voices, each a read position into a stored sound, and sums them into one
 * stream. Play merges, replaces or appends a voice; Mix adds up the samples, moves the positions
 * on, drops finished voices and limits the sum. Nothing here locks, so callers must keep these
 * calls from overlapping.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace pf {

AudioMixer::AudioMixer(const MixerSettings& settings) : settings_(settings) {
    settings_.maxVoices = std::max(1, settings_.maxVoices);
    // Staying below 1 keeps `room` in Limit above zero, as it is divided by there.
    settings_.limiterThreshold = std::clamp(settings_.limiterThreshold, 0.0f, 0.99f);
    voices_.reserve(static_cast<std::size_t>(settings_.maxVoices));
}

int AudioMixer::AddSound(std::vector<float> samples, int maxVoices) {
    sounds_.push_back(Sound{std::move(samples), std::max(1, maxVoices)});
    // The id is the index; sounds are never removed, so ids stay valid.
    return static_cast<int>(sounds_.size()) - 1;
}

// A negative `sound` matches every voice.
void AudioMixer::Steal(int sound) {
    auto oldest = voices_.end();
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
        if ((sound < 0 || it->sound == sound) && (oldest == voices_.end() || it->order < oldest->order)) oldest = it;
    if (oldest == voices_.end()) return;
    voices_.erase(oldest);
    ++stolen_;
}

void AudioMixer::Play(int sound, float gain) {
    if (sound < 0 || sound >= soundCount() || sounds_[static_cast<std::size_t>(sound)].samples.empty()) return;
    // Copies started together would add up in phase into one sound twice as loud (four
    // enemies falling to one blast): they sound as one, at the loudest gain asked for.
    for (Voice& v : voices_)
        if (v.sound == sound && v.position == 0) {
            v.gain = std::max(v.gain, gain);
            return;
        }
    const int own = static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [sound](const Voice& v) { return v.sound == sound; }));
    // Replacing one of its own also keeps the total cap: with 16 of 16 playing, 15 remain before
    // the push.
    if (own >= sounds_[static_cast<std::size_t>(sound)].maxVoices) Steal(sound);
    else if (activeVoices() >= settings_.maxVoices) Steal(-1);
    voices_.push_back(Voice{sound, 0, std::max(0.0f, gain), nextOrder_++});
}

void AudioMixer::StopAll() { voices_.clear(); }

float AudioMixer::Limit(float x, float threshold) {
    const float a = std::abs(x);
    if (a <= threshold) return x;
    const float room = 1.0f - threshold;
    // The slope is 1 at the threshold, so the curve joins without a kink. With threshold 0.7, an
    // input of 1.0 gives 0.7 + 0.3 * tanh(1), about 0.93.
    const float y = threshold + room * std::tanh((a - threshold) / room);
    // tanh reaches 1 in float for large inputs; stay just inside full scale.
    return std::copysign(std::min(y, 0.99997f), x);
}

void AudioMixer::Mix(float* out, int count) {
    if (count <= 0) return;
    std::fill(out, out + count, 0.0f);
    for (Voice& v : voices_) {
        const std::vector<float>& s = sounds_[static_cast<std::size_t>(v.sound)].samples;
        // Cannot underflow: Play refuses empty sounds and finished voices are erased below. With
        // 512 samples per call, a 1000-sample sound gives 512, then 488.
        const std::size_t n = std::min(static_cast<std::size_t>(count), s.size() - v.position);
        const float* from = s.data() + v.position;
        for (std::size_t i = 0; i < n; ++i) out[i] += from[i] * v.gain;
        v.position += n;
    }
    std::erase_if(voices_, [this](const Voice& v) { return v.position >= sounds_[static_cast<std::size_t>(v.sound)].samples.size(); });
    const float master = settings_.masterGain, threshold = settings_.limiterThreshold;
    for (int i = 0; i < count; ++i) out[i] = Limit(out[i] * master, threshold);
}

}  // namespace pf
