#pragma once

#include <cstdint>
#include <vector>

class CommandIO;

// The JPEG thumbnail lines a saved picture carries: "ThumbnailSize %d %d", then
// "JPEGBinaryThumbnail" with the byte count and the raw bytes, or "JPEGThumbnail" with the digit
// count and the bytes as hexadecimal digits.
namespace jpeg_thumbnail {

// Writes the lines for compressed data jpeg of a width x height picture, raw bytes when binary.
// 0, or -1 when the data are too large to count (nothing written) or the stream could not write.
int write(CommandIO* io, int width, int height, const std::vector<uint8_t>& jpeg, bool binary);

// Reads the count and data that follow "JPEGBinaryThumbnail" (binary) or "JPEGThumbnail". The
// count is refused above maxBytes or the bytes the stream has left, before anything is allocated.
// -1 when the count or data cannot be read; otherwise 0 with valid cleared (and data empty) when
// a digit pair is not hexadecimal.
int read(CommandIO* io, bool binary, int maxBytes, std::vector<uint8_t>& data, bool& valid);

}  // namespace jpeg_thumbnail
