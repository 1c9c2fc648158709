#pragma once

#include <cstdint>
#include <memory>

// Sums the passes of a multi-pass render (motion blur, interlaced fields) pixel by pixel and
// writes their mean back into the picture. The source is the picture's float RGBA block
// (premultiplied), not owned; it must outlive the buffer.
class FloatAccumBuffer {
  public:
    // Sums of width x height RGBA pixels, zero-filled, no pass counted. Raises std::bad_alloc
    // when the sums cannot be had (a negative size, a size past what memory can address, or
    // memory running out), so that no buffer without storage exists.
    FloatAccumBuffer(int width, int height, float* source);
    virtual ~FloatAccumBuffer();
    FloatAccumBuffer(const FloatAccumBuffer&) = delete;
    FloatAccumBuffer& operator=(const FloatAccumBuffer&) = delete;

    // Start of a source row; a derived buffer may supply rows from elsewhere.
    virtual float* rowPointer(int row);
    virtual void resetPasses();
    // Adds the source (replaced by newSource when given) into the sums: field mode 0 every row,
    // 1 the even rows, 2 the odd rows, any other none. Counts a pass whatever rows it summed.
    virtual void accumulate(float* newSource, int fieldMode);
    // Writes sum / passes (sum when no pass was counted) into the source, each channel clamped
    // to at most 1; with flipRows sum row r goes to source row height - 1 - r.
    virtual void writeAverage(bool flipRows);

    int width() const { return width_; }
    int height() const { return height_; }
    int passCount() const { return passCount_; }
    const float* sums() const { return sums_.get(); }

  private:
    int32_t width_;
    int32_t height_;
    std::unique_ptr<float[]> sums_;
    float* source_;
    int64_t sourceStride_;  // floats per source row
    int32_t passCount_ = 0;
};
