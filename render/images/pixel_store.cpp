#include "render/images/pixel_store.h"

#include <cmath>
#include <cstring>
#include <new>

PixelStore::PixelStore(int width, int height, size_t pixelBytes, bool filled) {
    if (width < 0 || height < 0) throw std::bad_alloc();
    width_ = width;
    height_ = height;
    bytes_ = static_cast<size_t>(width) * static_cast<size_t>(height) * pixelBytes;
    const size_t n = bytes_ > 0 ? bytes_ : 1;
    block_.reset(filled ? new uint8_t[n]() : new uint8_t[n]);
}

std::unique_ptr<PixelStore> PixelStore::makeFloat(int width, int height, bool filled) {
    return std::unique_ptr<PixelStore>(new PixelStore(width, height, 16, filled));
}

std::unique_ptr<PixelStore> PixelStore::make8(int width, int height, bool filled) {
    return std::unique_ptr<PixelStore>(new PixelStore(width, height, 4, filled));
}

bool PixelStore::index(int& x, int& y) const {
    bool inside = true;
    if (x < 0) {
        x = 0;
        inside = false;
    } else if (x >= width_) {
        x = width_ - 1;
        inside = false;
    }
    if (y < 0) {
        y = 0;
        inside = false;
    } else if (y >= height_) {
        y = height_ - 1;
        inside = false;
    }
    return inside;
}

int PixelStore::getPixelFloat(int x, int y, float rgba[4]) const {
    if (width_ < 1 || height_ < 1) return -1;
    const bool inside = index(x, y);
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 16;
    std::memcpy(rgba, block_.get() + at, 16);
    return inside ? 0 : -1;
}

int PixelStore::setPixelFloat(int x, int y, const float rgba[4]) {
    if (width_ < 1 || height_ < 1) return -1;
    const bool inside = index(x, y);
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 16;
    std::memcpy(block_.get() + at, rgba, 16);
    return inside ? 0 : -1;
}

uint8_t PixelStore::toByte(float v) {
    // Truncated toward zero, then clamped; NaN counts as 0.
    const float scaled = v * 256.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<uint8_t>(scaled);
}

int PixelStore::getPixel8(int x, int y, float rgba[4]) const {
    if (width_ < 1 || height_ < 1) return -1;
    const bool inside = index(x, y);
    const uint8_t* p =
        block_.get() +
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    for (int c = 0; c < 4; ++c)
        rgba[c] = fromByte(p[c]);
    return inside ? 0 : -1;
}

int PixelStore::setPixel8(int x, int y, const float rgba[4]) {
    if (width_ < 1 || height_ < 1) return -1;
    const bool inside = index(x, y);
    uint8_t* p =
        block_.get() +
        (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    for (int c = 0; c < 4; ++c)
        p[c] = toByte(rgba[c]);
    return inside ? 0 : -1;
}
