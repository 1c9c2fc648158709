/*
 * Keeps one running total per colour channel and turns the totals into a mean. accumulate adds
 * source rows to the totals and counts the pass; writeAverage scales the totals by that count and
 * overwrites the source. Both work on the same source pointer, so a block handed to accumulate
 * also becomes the target of the next writeAverage.
 */
#include "render/output/float_accum_buffer.h"

#include <cstddef>
#include <limits>
#include <new>

namespace {

// Floats of the sums, or a throw when the size is negative or cannot be addressed.
size_t sumCount(int width, int height) {
    if (width < 0 || height < 0) throw std::bad_alloc();
    const size_t limit = std::numeric_limits<ptrdiff_t>::max() / sizeof(float);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Comparing with a quarter of the limit keeps the multiplication by 4 below from overflowing.
    if (pixels > limit / 4) throw std::bad_alloc();
    return pixels * 4;
}

}  // namespace

FloatAccumBuffer::FloatAccumBuffer(int width, int height, float* source)
    : width_(width),
      height_(height),
      sums_(new float[sumCount(width, height)]()),
      source_(source),
      sourceStride_(static_cast<int64_t>(width) * 4) {}

FloatAccumBuffer::~FloatAccumBuffer() = default;

float* FloatAccumBuffer::rowPointer(int row) {
    return source_ + sourceStride_ * row;
}

void FloatAccumBuffer::resetPasses() {
    passCount_ = 0;
}

void FloatAccumBuffer::accumulate(float* newSource, int fieldMode) {
    if (newSource != nullptr) source_ = newSource;
    const size_t rowFloats = static_cast<size_t>(width_) * 4;
    // Without a source nothing is summed, yet the pass still counts.
    if (fieldMode >= 0 && fieldMode <= 2 && source_ != nullptr) {
        for (int r = 0; r < height_; ++r) {
            if ((fieldMode == 1 && r % 2 != 0) || (fieldMode == 2 && r % 2 == 0)) continue;
            const float* from = rowPointer(r);
            float* to = sums_.get() + rowFloats * static_cast<size_t>(r);
            for (size_t i = 0; i < rowFloats; ++i)
                to[i] += from[i];
        }
    }
    ++passCount_;
}

void FloatAccumBuffer::writeAverage(bool flipRows) {
    if (source_ == nullptr) return;
    // After 4 passes the factor is 0.25, so a channel summed to 3.0 is written as 0.75.
    const float factor = passCount_ > 0 ? 1.0f / static_cast<float>(passCount_) : 1.0f;
    const size_t rowFloats = static_cast<size_t>(width_) * 4;
    for (int r = 0; r < height_; ++r) {
        const float* from = sums_.get() + rowFloats * static_cast<size_t>(r);
        float* to = rowPointer(flipRows ? height_ - 1 - r : r);
        for (size_t i = 0; i < rowFloats; ++i) {
            const float value = from[i] * factor;
            to[i] = value > 1.0f ? 1.0f : value;
        }
    }
}
