/*
 * Holds one contiguous block of pixels and copies or converts single pixels and whole rows between
 * it and float RGBA. The constructor fixes the size and locks the block once, and the accessors
 * then compute addresses from the width. The caller must use the accessors that match the factory:
 * the 16-byte forms on an 8-bit store would run past its end.
 */
#include "render/images/pixel_store.h"

#include <cstring>
#include <limits>
#include <new>

PixelStore::PixelStore(int width, int height, size_t pixelBytes, bool filled) {
    if (width < 0 || height < 0) throw std::bad_alloc();
    // The byte count in 64 bits, checked: 46341 x 46341 x 16 no longer wraps to a small block.
    const auto count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Dividing the limit tests the byte count before the multiplication below could wrap.
    if (count != 0 && count > std::numeric_limits<size_t>::max() / 2 / pixelBytes)
        throw std::bad_alloc();
    width_ = width;
    height_ = height;
    bytes_ = count * pixelBytes;
    if (!block_.allocate(bytes_, filled)) throw std::bad_alloc();
    pixels_ = static_cast<uint8_t*>(block_.lock());
}

std::unique_ptr<PixelStore> PixelStore::makeFloat(int width, int height, bool filled) {
    return std::unique_ptr<PixelStore>(new PixelStore(width, height, 16, filled));
}

std::unique_ptr<PixelStore> PixelStore::make8(int width, int height, bool filled) {
    return std::unique_ptr<PixelStore>(new PixelStore(width, height, 4, filled));
}

// The inside test has to come before the clamping, which would make it true for any point. The
// store must not be empty: a width of 0 would clamp x to -1.
bool PixelStore::clampToEdge(int& x, int& y) const {
    const bool in = inside(x, y);
    if (x < 0) x = 0;
    if (x >= width_) x = width_ - 1;
    if (y < 0) y = 0;
    if (y >= height_) y = height_ - 1;
    return in;
}

// A point outside still fills rgba, so -1 does not mean there is no colour; only an empty store
// leaves rgba untouched. In a 10-wide image (12, 2) reads pixel (9, 2).
int PixelStore::getPixelFloat(int x, int y, float rgba[4]) const {
    if (width_ < 1 || height_ < 1) return -1;
    const bool in = clampToEdge(x, y);
    std::memcpy(rgba, pixels_ + offset(x, y, 16), 16);
    return in ? 0 : -1;
}

int PixelStore::setPixelFloat(int x, int y, const float rgba[4]) {
    if (!inside(x, y)) return -1;
    std::memcpy(pixels_ + offset(x, y, 16), rgba, 16);
    return 0;
}

int PixelStore::getPixel8(int x, int y, float rgba[4]) const {
    if (width_ < 1 || height_ < 1) return -1;
    const bool in = clampToEdge(x, y);
    bytesToRGBA(pixels_ + offset(x, y, 4), rgba);
    return in ? 0 : -1;
}

int PixelStore::setPixel8(int x, int y, const float rgba[4]) {
    if (!inside(x, y)) return -1;
    rgbaToBytes(rgba, pixels_ + offset(x, y, 4));
    return 0;
}

int PixelStore::getRowFloat(int row, float* rgba) const {
    if (row < 0 || row >= height_) return -1;
    std::memcpy(rgba, pixels_ + offset(0, row, 16), static_cast<size_t>(width_) * 16);
    return 0;
}

int PixelStore::putRowFloat(int row, const float* rgba) {
    if (row < 0 || row >= height_) return -1;
    std::memcpy(pixels_ + offset(0, row, 16), rgba, static_cast<size_t>(width_) * 16);
    return 0;
}

int PixelStore::getRow8(int row, float* rgba) const {
    if (row < 0 || row >= height_) return -1;
    const uint8_t* p = pixels_ + offset(0, row, 4);
    for (int x = 0; x < width_; ++x)
        bytesToRGBA(p + static_cast<size_t>(x) * 4, rgba + static_cast<size_t>(x) * 4);
    return 0;
}

// The row index is checked, but rgba must hold four floats for each pixel of the width.
int PixelStore::putRow8(int row, const float* rgba) {
    if (row < 0 || row >= height_) return -1;
    uint8_t* p = pixels_ + offset(0, row, 4);
    for (int x = 0; x < width_; ++x)
        rgbaToBytes(rgba + static_cast<size_t>(x) * 4, p + static_cast<size_t>(x) * 4);
    return 0;
}
