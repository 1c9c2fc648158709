#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A decoded image: 8-bit RGBA pixels, rows top first, alpha 255.
struct JpegImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// JPEG compression to and from memory through libjpeg with our own source and destination
// managers, which move data in blocks of kBlockSize bytes. A libjpeg error never ends the
// process: it unwinds to the call, which then returns -1.
class JpegCodec {
  public:
    static constexpr size_t kBlockSize = 4096;

    // Compresses width x height pixels, rows top first and rowStride bytes apart, of 3 (RGB) or 4
    // (RGBA, alpha dropped) bytes each, at the given quality (1-100) with baseline tables.
    // out receives the JPEG bytes; 0, or -1 with out empty.
    static int compress(const uint8_t* pixels, int width, int height, int channels, int rowStride,
                        int quality, std::vector<uint8_t>& out);

    // Decodes a JPEG image (grey, RGB or YCbCr) into RGBA. Images of more than maxPixels pixels are
    // refused before anything is allocated for them. 0, or -1 with out unchanged.
    static int decompress(const uint8_t* data, size_t size, int64_t maxPixels, JpegImage& out);
};
