#pragma once

#include <cstddef>
#include <cstdint>

class RasterImage;

// The common pictures, 8-bit colour JPEGs and PNGs, read straight into the float image a few
// lines at a time, without the library's whole-picture bitmap in between (a 4096 x 4096
// picture: 48 MB written and read again). Only files whose decoded bytes are exactly
// the library's are taken; anything else, a damaged file included, is left to the library's own
// load, which then reports it as before.
enum class DirectRead {
    kRead,      // the image holds the pixels: bottom line in row 0, alpha and transparency set
    kNotTaken,  // nothing to keep: the library's load reads the file
};

// A JPEG of three colour channels decoded as the library decodes it (fast integer transform, no
// smoothing upsampler). The whole file is in memory; a picture of more than pixelBudget pixels is
// not taken.
DirectRead readJpegDirect(const uint8_t* bytes, size_t size, uint64_t pixelBudget,
                          RasterImage& image);

// An 8-bit RGB or RGBA PNG, not interlaced, with no chunk that changes its pixels (gamma, colour
// profile, transparency key), decoded as the library decodes it; the whole file is in memory. A
// damaged or unusual file, or one of more than pixelBudget pixels, is not taken.
DirectRead readPngDirect(const uint8_t* bytes, size_t size, uint64_t pixelBudget,
                         RasterImage& image);

// Whether a file's first kPngHeaderBytes bytes (signature and IHDR) leave it to readPngDirect:
// the other PNGs need not be read whole for it.
inline constexpr size_t kPngHeaderBytes = 33;
bool pngHeaderTaken(const uint8_t* bytes, size_t size);

// How a row's pixels lie in its bytes: R, G, B; R, G, B and a byte not read; R, G, B, A.
enum class PixelBytes { kRgb, kRgbx, kRgba };

// A row of byte pixels into float RGBA: each byte b as b / 255 rounded to float, alpha 1 without
// alpha; the transparency flag is raised when an alpha byte is below 255. stream: the row is
// written past the caches (a large picture read once).
void bytesToFloatRow(const uint8_t* bytes, int count, PixelBytes layout, bool stream, float* out,
                     bool& transparent);

namespace direct_pixel_reading_detail {

// The conversion's forms, each giving the same floats: the widest the processor has (what
// bytesToFloatRow uses), four values a step, one at a time.
enum class Lanes { kWidest, kFour, kOne };
void bytesToFloatRowIn(Lanes lanes, const uint8_t* bytes, int count, PixelBytes layout, bool stream,
                       float* out, bool& transparent);

}  // namespace direct_pixel_reading_detail
