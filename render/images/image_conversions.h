#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class RasterImage;

// 8-bit pictures made from a RasterImage for the outside world (movie frames, pictures shown in
// the views and panels) and back. Leaving pixels are clamped to 0..1, times 255, truncated.

// Rows top first without padding, `channels` bytes a pixel: 3 for R, G, B, 4 for R, G, B, A.
struct BytePicture {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<uint8_t> bytes;

    bool empty() const { return bytes.empty(); }
    uint8_t* pixel(int x, int y) {
        return bytes.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                   static_cast<size_t>(channels);
    }
    const uint8_t* pixel(int x, int y) const { return const_cast<BytePicture*>(this)->pixel(x, y); }
};

// A 32-bit frame (R, G, B, A): image row y becomes frame row y (row 0 at the top), or row
// height - 1 - y upside down. -1 without pixels (frame left empty).
int toFrame(const RasterImage& image, bool upsideDown, BytePicture& frame);

// A 24-bit picture (R, G, B) of (width + 2 borderX) x (height + 2 borderY) pixels; a given
// picture of that size and 3 channels is filled in place, an empty one is made. Every border
// band is black; image pixel (x, y) goes to (x + borderX, y + borderY). With blackEdge the
// image's outermost ring is black. With a background, a pixel becomes src + back x (1 - src.A)
// (a clear source pixel counts as black; the source image is not changed), back being the
// background's pixel (x, y), edge pixels repeated when it is smaller. -1 without pixels, for
// negative borders or a given picture of another size.
int toPicture(const RasterImage& image, const RasterImage* background, bool blackEdge, int borderX,
              int borderY, BytePicture& picture);

// A float image of a 3- or 4-channel picture, named `name`: the picture's bottom line becomes
// row 0 (the order of images read from files); colours are the bytes / 255, alpha 1. None for
// a picture without pixels.
std::unique_ptr<RasterImage> imageFromPicture(const BytePicture& picture, const char* name);
