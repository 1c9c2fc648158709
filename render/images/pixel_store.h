#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/memory_block.h"
#include "render/images/pixel_conversion.h"

// The pixel block behind a RasterImage: width x height pixels, row after row without padding,
// pixel (x, y) at element y * width + x. The store does not know its format; the owning image's
// format picks the accessor: float (four floats R, G, B, A, 16 bytes) or 8-bit (four bytes, 4
// bytes). A negative size, a byte count that does not fit in memory or a failed allocation
// raises std::bad_alloc.
class PixelStore {
  public:
    // Zero-filled (transparent black); with filled false the pixels are left for the caller to
    // write, every one of them.
    static std::unique_ptr<PixelStore> makeFloat(int width, int height, bool filled = true);
    static std::unique_ptr<PixelStore> make8(int width, int height, bool filled = true);

    int width() const { return width_; }
    int height() const { return height_; }
    uint8_t* pixels() { return pixels_; }
    const uint8_t* pixels() const { return pixels_; }
    size_t byteSize() const { return bytes_; }

    // Reads outside the image take the nearest edge pixel and answer -1. Writes outside are
    // dropped (an edge pixel must not take a stray value) and answer -1. 0 otherwise.
    int getPixelFloat(int x, int y, float rgba[4]) const;
    int setPixelFloat(int x, int y, const float rgba[4]);
    // 8-bit: float to byte truncates v * 256 and clamps to 0..255; byte to float is
    // b * 0.00392157f.
    int getPixel8(int x, int y, float rgba[4]) const;
    int setPixel8(int x, int y, const float rgba[4]);

    // Whole rows of width float RGBA values: row 0..height-1, -1 for any other. The 8-bit forms
    // convert each pixel.
    int getRowFloat(int row, float* rgba) const;
    int putRowFloat(int row, const float* rgba);
    int getRow8(int row, float* rgba) const;
    int putRow8(int row, const float* rgba);

    static uint8_t toByte(float v) { return componentToByte(v); }
    static float fromByte(uint8_t b) { return byteToComponent(b); }

  private:
    PixelStore(int width, int height, size_t pixelBytes, bool filled);
    // The clamped coordinates and whether they were inside.
    bool clampToEdge(int& x, int& y) const;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    size_t offset(int x, int y, size_t pixelBytes) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
               pixelBytes;
    }

    int width_ = 0;
    int height_ = 0;
    size_t bytes_ = 0;
    // Locked for the life of the store; large stores are page mappings (see plat::MemoryBlock).
    plat::MemoryBlock block_;
    uint8_t* pixels_ = nullptr;
};
