/*
 * Streams float samples into a mono 16-bit WAV file and reads 16-bit PCM files back. Open writes a
 * header with a data size of zero, Write appends converted samples and counts them, and Close uses
 * that count to patch the two size fields. ReadWav walks the chunks and keeps the first channel.
 */
#include "platform/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf {

namespace {

// Stores the lowest byte first, as WAV requires, whatever the byte order of the host.
void Put32(char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void Put16(char* at, std::uint16_t v) {
    at[0] = static_cast<char>(v & 0xff);
    at[1] = static_cast<char>(v >> 8);
}
std::uint32_t Get32(const unsigned char* at) {
    // The top byte is widened to unsigned first, as 128 or more shifted by 24 would not fit a
    // signed int.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}
std::uint16_t Get16(const unsigned char* at) { return static_cast<std::uint16_t>(at[0] | (at[1] << 8)); }

// The 44-byte header of a mono 16-bit file holding `dataBytes`.
void Header(char* h, int sampleRate, std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own 8 bytes of tag and size, so 44 - 8 = 36 is added to the
    // data.
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 1);  // mono
    Put32(h + 24, static_cast<std::uint32_t>(sampleRate));
    // Bytes per second at two bytes a sample: 48000 Hz gives 96000.
    Put32(h + 28, static_cast<std::uint32_t>(sampleRate) * 2);
    Put16(h + 32, 2);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

}  // namespace

WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int sampleRate, std::string* error) {
    // A file still open gets its sizes filled in before the counters are reset for the new one.
    Close();
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        if (error) *error = "cannot write the audio file '" + path + "'";
        return false;
    }
    path_ = path;
    written_ = 0;
    clipped_ = 0;
    char h[44];
    Header(h, sampleRate, 0);
    file_.write(h, sizeof h);
    // The rate goes in at once: only the sizes wait for Close.
    return static_cast<bool>(file_);
}

void WavWriter::Write(const float* samples, std::size_t count) {
    if (!file_.is_open()) return;
    buffer_.resize(count * 2);
    char* bytes = reinterpret_cast<char*>(buffer_.data());
    for (std::size_t i = 0; i < count; ++i) {
        float s = samples[i];
        // Written as a negation so that NaN, which fails both comparisons, also lands here; it is
        // counted as clipped and becomes silence.
        if (!(s >= -1.0f && s <= 1.0f)) {
            ++clipped_;
            s = std::isnan(s) ? 0.0f : std::clamp(s, -1.0f, 1.0f);
        }
        // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5 gives
        // 16383.5, rounded to 16384.
        const auto v = static_cast<std::int16_t>(std::lround(s * 32767.0f));
        Put16(bytes + 2 * i, static_cast<std::uint16_t>(v));
    }
    file_.write(bytes, static_cast<std::streamsize>(count * 2));
    written_ += count;
}

bool WavWriter::Close() {
    if (!file_.is_open()) return true;
    // Capped so that adding 36 still fits the 32-bit size field; a longer recording keeps its
    // samples but states the capped size.
    const std::uint64_t bytes = std::min<std::uint64_t>(written_ * 2, 0xffffffffu - 36);
    char size[4];
    Put32(size, static_cast<std::uint32_t>(36 + bytes));
    file_.seekp(4);
    file_.write(size, 4);
    Put32(size, static_cast<std::uint32_t>(bytes));
    file_.seekp(40);
    file_.write(size, 4);
    // Stream errors stick, so a write that failed earlier shows up here as well.
    const bool ok = static_cast<bool>(file_);
    file_.close();
    return ok;
}

bool ReadWav(const std::string& path, WavData& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    // Stays 0 until a format chunk is read, which is how a data chunk that comes first gets
    // refused.
    int bits = 0;
    out = WavData{};
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Get32(b.data() + at + 4);
        const unsigned char* body = b.data() + at + 8;
        const std::size_t room = b.size() - at - 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16 && room >= 16) {
            if (Get16(body) != 1) return fail("not PCM");
            out.channels = Get16(body + 2);
            out.sampleRate = static_cast<int>(Get32(body + 4));
            bits = Get16(body + 14);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (bits != 16 || out.channels < 1) return fail("expected 16-bit PCM before the data");
            // One frame holds a sample for each channel. In stereo it is 4 bytes, so the loop
            // takes the first 2 and steps over the rest; an incomplete last frame is dropped.
            const std::size_t frame = static_cast<std::size_t>(out.channels) * 2;
            // A size of 0 is a file whose writer never closed it: the data runs to the end.
            const std::size_t bytes = size == 0 ? room : std::min<std::size_t>(size, room);
            out.samples.reserve(bytes / frame);
            for (std::size_t i = 0; i + frame <= bytes; i += frame)
                out.samples.push_back(static_cast<std::int16_t>(Get16(body + i)) / 32767.0f);
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return fail("no data");
}

}  // namespace pf
