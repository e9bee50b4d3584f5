#pragma once
// A mono 16-bit PCM WAV file written as the samples come. The header's sizes are written
// as zero at Open and filled in at Close (or destruction), so a file cut short by a crash
// still holds its samples and most tools read it. ReadWav reads such files back (tests).

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace pf {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False with `error` set when the file cannot be created.
    bool Open(const std::string& path, int sampleRate, std::string* error);
    // Samples in -1..1; beyond that they are clamped.
    void Write(const float* samples, std::size_t count);
    // Fills in the sizes and closes; false when a write failed along the way.
    bool Close();

    bool isOpen() const { return file_.is_open(); }
    std::uint64_t samplesWritten() const { return written_; }
    int clippedSamples() const { return clipped_; }  // samples that were beyond -1..1

private:
    std::ofstream file_;
    std::string path_;
    std::uint64_t written_ = 0;
    int clipped_ = 0;
    std::vector<std::int16_t> buffer_;
};

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // the first channel, -1..1
};

// Reads a 16-bit PCM WAV file; false with `error` set otherwise.
bool ReadWav(const std::string& path, WavData& out, std::string* error);

}  // namespace pf
