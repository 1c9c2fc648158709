#pragma once

#include <cstdint>

#include "core/wrapping_int.h"

// A point record as the drawing device takes it.
struct PlainPoint {
    int32_t x;
    int32_t y;
};

// Integer point of screen and view geometry, used as a value.
class vlPoint {
  public:
    vlPoint() = default;
    vlPoint(int32_t x, int32_t y) : x_(x), y_(y) {}
    vlPoint(const vlPoint&) = default;
    vlPoint& operator=(const vlPoint&) = default;
    virtual ~vlPoint() = default;

    virtual bool equals(const vlPoint& other) const { return x_ == other.x_ && y_ == other.y_; }
    virtual bool notEquals(const vlPoint& other) const { return !equals(other); }
    virtual void set(int32_t x, int32_t y) {
        x_ = x;
        y_ = y;
    }
    virtual void offset(int32_t dx, int32_t dy) {
        x_ = wrappingAdd(x_, dx);
        y_ = wrappingAdd(y_, dy);
    }
    // Readers for mutable and for const points; both give the stored value.
    virtual int32_t x() { return x_; }
    virtual int32_t y() { return y_; }
    virtual int32_t x() const { return x_; }
    virtual int32_t y() const { return y_; }
    virtual void toPOINT(PlainPoint* out) const {
        if (out == nullptr) return;
        out->x = x();
        out->y = y();
    }
    virtual void fromPOINT(const PlainPoint* in) {
        if (in == nullptr) return;
        x_ = in->x;
        y_ = in->y;
    }

  private:
    int32_t x_ = 0;
    int32_t y_ = 0;
};
