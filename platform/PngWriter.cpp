/*
 * Builds a whole PNG in memory before it touches the disk, and parses such a file back into
 * pixels. Writing goes through layers: rows with a filter byte, a zlib stream of stored blocks,
 * chunks with CRCs, then the file. Reading undoes the same layers in reverse order and gives up at
 * the first mismatch, so the caller's outputs are set only after the last check has passed. Both
 * directions share the checksum functions, and failures leave through Fail.
 */
#include "platform/PngWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pf {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kMaxStoredBlock = 65535;  // a stored deflate block holds at most this much

// Entry n is the CRC of the single byte n, found by eight shifts with the reflected polynomial.
// For n = 128, seven shifts bring the bit down to 1 and the eighth gives 0xedb88320. The table is
// built on the first call and kept.
const std::array<std::uint32_t, 256>& CrcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// The inversion on entry and exit cancels out between calls, so passing an earlier result as `crc`
// continues it over further bytes. With size 0 the given value comes back unchanged.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    const auto& table = CrcTable();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
    return ~crc;
}

// `a` is 1 plus the sum of the bytes and `b` the sum of every `a` on the way. Bytes 1, 2 give a =
// 2, b = 2, then a = 4, b = 6, so 0x00060004. Empty input gives 1.
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = 1, b = 0;
    while (size > 0) {
        // 5552 bytes is the most that can be summed before b may overflow 32 bits.
        std::size_t n = size < 5552 ? size : 5552;
        size -= n;
        while (n-- > 0) {
            a += *data++;
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return (b << 16) | a;
}

// Most significant byte first, the order PNG fields and the Adler-32 trailer need; the stored
// block lengths in WritePng go the other way round.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// The caller must have checked that four bytes are there. Widening before the shift keeps a top
// byte of 0x80 or more out of the sign bit of an int.
std::uint32_t GetU32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The length counts the data alone, while the CRC covers type and data but not the length. The
// start of the type is kept as an index because the inserts may reallocate `out`.
void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, Crc32(out.data() + typeAt, 4 + data.size()));
}

// Returning false lets a caller report and leave in one statement; a null `error` drops the
// message.
bool Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string* error) {
    if (width <= 0 || height <= 0 || !rgba) return Fail(error, "png: empty image");
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Each row is preceded by its filter type (0: none).
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const std::uint8_t* row = rgba + stride * static_cast<std::size_t>(y);
        raw.insert(raw.end(), row, row + stride);
    }

    std::vector<std::uint8_t> z;
    // Five header bytes per full block; the 16 covers the last block's header, the two zlib bytes
    // and the four of the Adler-32.
    z.reserve(raw.size() + raw.size() / kMaxStoredBlock * 5 + 16);
    z.push_back(0x78);  // deflate, 32K window
    z.push_back(0x01);  // no preset dictionary; (0x78 << 8 | 0x01) is a multiple of 31
    std::size_t at = 0;
    do {
        // 70000 bytes become blocks of 65535 and 4465, the second marked last. Exactly 65535 bytes
        // make one block, with no empty one after it.
        std::size_t n = raw.size() - at < kMaxStoredBlock ? raw.size() - at : kMaxStoredBlock;
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length again with its bits inverted, low byte first; ReadPng checks the two against
        // each other.
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    // Taken over the uncompressed rows with their filter bytes, not over `z`.
    PutU32(z, Adler32(raw.data(), raw.size()));

    std::vector<std::uint8_t> ihdr;
    PutU32(ihdr, static_cast<std::uint32_t>(width));
    PutU32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace

    std::vector<std::uint8_t> file(std::begin(kSignature), std::end(kSignature));
    PutChunk(file, "IHDR", ihdr);
    PutChunk(file, "IDAT", z);
    PutChunk(file, "IEND", {});

    // A target that is not a plain file (a device such as /dev/full, a pipe) is written
    // into as it is: a temporary file renamed over it would replace the device itself.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A target that does not exist yet, or whose status cannot be read, goes on to the temporary
    // file below.
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        std::ofstream out(path, std::ios::binary);
        if (out) out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the
        // stream state only after this.
        if (out) out.close();
        if (!out) return Fail(error, "png: cannot write " + path);
        return true;
    }
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return Fail(error, "png: cannot write " + tmp);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        out.close();
        if (!out) {
            std::remove(tmp.c_str());
            return Fail(error, "png: cannot write " + tmp);
        }
    }
    // Until this rename succeeds the old target is untouched; each failure after the temporary
    // file was opened removes it again.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return Fail(error, "png: cannot rename " + tmp + " to " + path);
    }
    return true;
}

bool ReadPng(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgba, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(error, "png: cannot open " + path);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return Fail(error, "png: not a PNG file");

    std::uint32_t w = 0, h = 0;
    bool haveHeader = false, haveEnd = false;
    std::vector<std::uint8_t> z;
    std::size_t at = 8;
    while (at < file.size() && !haveEnd) {
        // A chunk takes 12 bytes besides its data: length, type and CRC. Checking this first keeps
        // the subtraction in the next test from wrapping below zero.
        if (file.size() - at < 12) return Fail(error, "png: truncated chunk");
        std::uint32_t length = GetU32(&file[at]);
        if (length > file.size() - at - 12) return Fail(error, "png: truncated chunk");
        const std::uint8_t* type = &file[at + 4];
        const std::uint8_t* data = type + 4;
        // Checked before the type is looked at, so a chunk of an unknown type must also have a
        // good CRC before it is skipped.
        if (Crc32(type, 4 + length) != GetU32(data + length)) return Fail(error, "png: chunk CRC mismatch");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13) return Fail(error, "png: bad header");
            w = GetU32(data);
            h = GetU32(data + 4);
            if (data[8] != 8 || data[9] != 6 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return Fail(error, "png: only 8-bit RGBA without interlace is read");
            // With both sides at most 16384, (w * 4 + 1) * h stays at or below 1073758208, and
            // both sides fit an int.
            if (w == 0 || h == 0 || w > 16384 || h > 16384) return Fail(error, "png: bad image size");
            haveHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // Image data may be split over several chunks; their contents form one stream and are
            // parsed only once joined.
            z.insert(z.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            haveEnd = true;
        }
        at += 12 + length;
    }
    if (!haveHeader || !haveEnd) return Fail(error, "png: missing header or end chunk");

    // zlib stream of stored deflate blocks.
    if (z.size() < 6 || (z[0] & 0x0f) != 8 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[1] & 0x20))
        return Fail(error, "png: bad zlib header");
    std::vector<std::uint8_t> raw;
    std::size_t p = 2;
    for (bool last = false; !last;) {
        if (p + 5 > z.size()) return Fail(error, "png: truncated deflate data");
        std::uint8_t head = z[p];
        last = head & 1;
        if (((head >> 1) & 3) != 0) return Fail(error, "png: only stored deflate blocks are read");
        std::size_t n = z[p + 1] | (z[p + 2] << 8);
        std::size_t nn = z[p + 3] | (z[p + 4] << 8);
        // For n = 18 (0x0012) the second field must be 0xffed.
        if ((n ^ 0xffff) != nn) return Fail(error, "png: bad stored block length");
        p += 5;
        if (n > z.size() - p) return Fail(error, "png: truncated deflate data");
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(p), z.begin() + static_cast<std::ptrdiff_t>(p + n));
        p += n;
    }
    // `p` never passes the end of `z` in the loop above, so this subtraction cannot wrap.
    if (z.size() - p < 4 || GetU32(&z[p]) != Adler32(raw.data(), raw.size()))
        return Fail(error, "png: Adler-32 mismatch");

    const std::size_t stride = std::size_t{w} * 4;
    // This equality keeps the row copies below in bounds. A 2 x 2 image needs (8 + 1) * 2 = 18
    // bytes.
    if (raw.size() != (stride + 1) * h) return Fail(error, "png: image data has the wrong size");
    std::vector<std::uint8_t> out(stride * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* src = &raw[y * (stride + 1)];
        if (src[0] != 0) return Fail(error, "png: only unfiltered rows are read");
        std::copy_n(src + 1, stride, &out[y * stride]);
    }
    if (width) *width = static_cast<int>(w);
    if (height) *height = static_cast<int>(h);
    if (rgba) *rgba = std::move(out);
    return true;
}

}  // namespace pf
