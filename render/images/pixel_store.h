#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The pixel block behind a RasterImage: width x height pixels, row after row without padding,
// pixel (x, y) at element y * width + x. The store does not know its format; the owning image's
// format picks the accessor: float (four floats R, G, B, A, 16 bytes) or 8-bit (four bytes, 4
// bytes). Allocation failure raises std::bad_alloc.
class PixelStore {
  public:
    // Zero-filled (transparent black); with filled false the pixels are left for the caller to
    // write, every one of them.
    static std::unique_ptr<PixelStore> makeFloat(int width, int height, bool filled = true);
    static std::unique_ptr<PixelStore> make8(int width, int height, bool filled = true);

    int width() const { return width_; }
    int height() const { return height_; }
    uint8_t* pixels() { return block_.get(); }
    const uint8_t* pixels() const { return block_.get(); }
    size_t byteSize() const { return bytes_; }

    // Coordinates outside are clamped to the nearest edge pixel, which is then read or written,
    // and answered with -1; 0 otherwise.
    int getPixelFloat(int x, int y, float rgba[4]) const;
    int setPixelFloat(int x, int y, const float rgba[4]);
    // 8-bit: float to byte truncates v * 256 and clamps to 0..255; byte to float is
    // b * 0.00392157f.
    int getPixel8(int x, int y, float rgba[4]) const;
    int setPixel8(int x, int y, const float rgba[4]);

    static uint8_t toByte(float v);
    static float fromByte(uint8_t b) { return static_cast<float>(b) * 0.00392157f; }

  private:
    PixelStore(int width, int height, size_t pixelBytes, bool filled);
    // The clamped index and whether the coordinates were inside.
    bool index(int& x, int& y) const;

    int width_ = 0;
    int height_ = 0;
    size_t bytes_ = 0;
    std::unique_ptr<uint8_t[]> block_;
};
