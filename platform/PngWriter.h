#pragma once
// PNG files of 8-bit RGBA images, top row first.
//
// The writer stores the image data in uncompressed deflate blocks (with the zlib Adler-32
// and the chunk CRC-32 computed here), so it needs no compression library; the files are
// larger than compressed ones but valid for every PNG reader. The reader understands what
// the writer produces (8-bit RGBA, no interlace, stored blocks, unfiltered rows) and checks
// every checksum; it exists so tests can look at screenshots.

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// Writes `rgba` (width * height * 4 bytes) to `path` through a temporary file renamed over
// it, so a failed write leaves no torn image. False with `error` set on failure.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string* error);

// Reads a PNG written by WritePng. False with `error` set when the file is missing,
// corrupt or in a form the reader does not handle.
bool ReadPng(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgba, std::string* error);

}  // namespace pf
