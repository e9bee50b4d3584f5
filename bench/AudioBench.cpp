// The cost of sound: synthesizing every effect of data/tuning.json at start-up, and mixing
// one frame (1/60 s of samples) with the mixer full, as thirty shots a second with hits,
// coins and a blast keep it.
//
//   AudioBench [--content DIR] [--repeats N]
//
// Prints one row per figure (figure, value, target, verdict, tab-separated).

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bench/Figures.h"
#include "content/GameContent.h"
#include "flow/SoundNames.h"
#include "platform/Audio.h"

namespace {

using bench::Fixed;
using bench::Median;
using bench::Percentile;
using bench::WallNs;

}  // namespace

int main(int argc, char** argv) {
    bench::ContentRepeats options{DefaultContentDir()};
    if (const int rc = bench::ParseContentRepeats(argc, argv, "AudioBench", options); rc >= 0) return rc;
    const std::string& contentDir = options.contentDir;
    const int repeats = options.repeats;
    try {
        const GameContent content = LoadGameContent(contentDir);
        const SoundData& data = content.sound;

        std::vector<double> synth;
        std::size_t samples = 0;
        for (int r = 0; r < repeats; ++r) {
            pf::Audio audio(data.mixer);
            const double t = WallNs();
            audio.Load(data.sounds);
            synth.push_back((WallNs() - t) / 1e6);
            samples = 0;
            for (const auto& s : data.sounds) samples += audio.Samples(s.name).size();
        }
        const double synthMs = Median(synth);
        std::cerr << "# synthesis: " << data.sounds.size() << " sounds, "
                  << Fixed(static_cast<double>(samples) / data.mixer.sampleRate, 2) << " s of samples ("
                  << Fixed(static_cast<double>(samples) * 4 / 1024.0, 0) << " KiB), median of " << repeats << "\n";
        bench::Row("sound synthesis at start-up (every effect)", Fixed(synthMs, 2) + " ms", "< 10 ms",
                   synthMs < 10.0 ? "met" : "MISSED");

        // A busy run: every frame a shot and a hit (a gun firing each frame into an
        // obstacle), a coin every 20 frames, a blast every 60; the voice cap holds.
        pf::Audio audio(data.mixer);
        audio.Load(data.sounds);
        const int frame = data.mixer.sampleRate / 60;
        std::vector<float> out(static_cast<std::size_t>(frame));
        std::vector<double> mix;
        int voicesMost = 0;
        const int frames = 60 * 20;
        for (int f = 0; f < frames; ++f) {
            audio.Play(sound::Shot);
            audio.Play(sound::Hit);
            if (f % 20 == 0) audio.Play(sound::Coin);
            if (f % 60 == 0) audio.Play(sound::Blast);
            if (f % 90 == 0) audio.Play(sound::Finish);
            voicesMost = std::max(voicesMost, audio.activeVoices());
            const double t = WallNs();
            audio.Mix(out.data(), frame);
            mix.push_back(WallNs() - t);
        }
        const double frameNs = 1e9 / 60.0;
        const double median = 100.0 * Median(mix) / frameNs, p99 = 100.0 * Percentile(mix, 0.99) / frameNs;
        std::cerr << "# mixing: " << frames << " frames of " << frame << " samples, up to " << voicesMost
                  << " voices; median " << Fixed(Median(mix) / 1000.0, 1) << " us, p99 "
                  << Fixed(Percentile(mix, 0.99) / 1000.0, 1) << " us per frame\n";
        bench::Row("sound mixing per frame, busy run (median)", Fixed(median, 3) + " % of 1/60 s", "-", "-");
        bench::Row("sound mixing per frame, busy run (p99)", Fixed(p99, 3) + " % of 1/60 s", "< 1 %",
                   p99 < 1.0 ? "met" : "MISSED");
    } catch (const std::exception& e) {
        std::cerr << "AudioBench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
