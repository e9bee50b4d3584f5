// The WAV file of --audio-out: what goes in comes back (to 16 bits), the header holds the
// rate and sizes, out-of-range samples are clamped and counted.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "platform/WavWriter.h"

namespace fs = std::filesystem;

namespace {

// The process id keeps test processes that run at once off each other's files; within one process
// each test must pass its own name.
fs::path TempFile(const std::string& name) {
    return fs::temp_directory_path() / ("armory-wav-" + std::to_string(::getpid()) + "-" + name);
}

TEST(WavWriterTest, SamplesWrittenInPiecesReadBackAtTheirRate) {
    const fs::path path = TempFile("pieces.wav");
    std::vector<float> samples;
    // A ramp in steps of 0.01, five times over: i = 0 gives -1.0 and i = 199 gives 0.99, so no
    // sample is out of range.
    for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<float>((i % 200) - 100) / 100.0f);
    {
        pf::WavWriter w;
        ASSERT_TRUE(w.Open(path.string(), 44100, nullptr));
        w.Write(samples.data(), 300);
        w.Write(samples.data() + 300, 700);
        EXPECT_EQ(w.samplesWritten(), 1000u);
        EXPECT_TRUE(w.Close());
    }
    // 44 header bytes, then 1000 mono samples of 2 bytes each.
    EXPECT_EQ(fs::file_size(path), 44u + 2000u);
    pf::WavData d;
    std::string error;
    ASSERT_TRUE(pf::ReadWav(path.string(), d, &error)) << error;
    EXPECT_EQ(d.sampleRate, 44100);
    EXPECT_EQ(d.channels, 1);
    ASSERT_EQ(d.samples.size(), samples.size());
    // The tolerance is one 16-bit step, since rounding to an integer loses less than that.
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(d.samples[i], samples[i], 1.0f / 32767.0f) << i;
    fs::remove(path);
}

TEST(WavWriterTest, OutOfRangeSamplesAreClampedAndCounted) {
    const fs::path path = TempFile("clamp.wav");
    const std::vector<float> samples = {0.5f, 1.5f, -3.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f};
    pf::WavWriter w;
    ASSERT_TRUE(w.Open(path.string(), 48000, nullptr));
    w.Write(samples.data(), samples.size());
    // 1.5, -3.0 and the NaN count; -1.0 lies exactly on the limit and does not.
    EXPECT_EQ(w.clippedSamples(), 3);
    ASSERT_TRUE(w.Close());
    pf::WavData d;
    ASSERT_TRUE(pf::ReadWav(path.string(), d, nullptr));
    // 0.5 * 32767 = 16383.5 is stored as 16384, and the NaN as silence.
    EXPECT_EQ(d.samples, (std::vector<float>{16384.0f / 32767.0f, 1.0f, -1.0f, 0.0f, -1.0f}));
    fs::remove(path);
}

TEST(WavWriterTest, AFileWhoseSizesWereNeverFilledInStillReads) {
    const fs::path path = TempFile("open.wav");
    const std::vector<float> samples(480, 0.25f);
    {
        pf::WavWriter w;
        ASSERT_TRUE(w.Open(path.string(), 48000, nullptr));
        w.Write(samples.data(), samples.size());
    }
    // As a crash before Close leaves it: both sizes zero.
    {
        // Opening with both in and out keeps the existing contents; out alone would truncate the
        // file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        const char zero[4] = {0, 0, 0, 0};
        // The RIFF size is at byte 4, the data chunk's size at byte 40.
        f.seekp(4);
        f.write(zero, 4);
        f.seekp(40);
        f.write(zero, 4);
    }
    pf::WavData d;
    ASSERT_TRUE(pf::ReadWav(path.string(), d, nullptr));
    // With a zero size in the header, the count has to come from the bytes present.
    EXPECT_EQ(d.samples.size(), 480u);
    fs::remove(path);
}

TEST(WavWriterTest, UnwritableAndUnreadableFilesGiveOneMessage) {
    pf::WavWriter w;
    std::string error;
    EXPECT_FALSE(w.Open("/nonexistent-folder/x.wav", 48000, &error));
    EXPECT_EQ(error, "cannot write the audio file '/nonexistent-folder/x.wav'");
    const fs::path junk = TempFile("junk.wav");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ReadWav opens it.
    std::ofstream(junk) << "not a sound";
    pf::WavData d;
    EXPECT_FALSE(pf::ReadWav(junk.string(), d, &error));
    EXPECT_EQ(error, junk.string() + ": not a WAV file");
    fs::remove(junk);
}

}  // namespace
