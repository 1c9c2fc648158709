#pragma once

// Single-precision point of view geometry, used as a value.
class vlFloatPoint {
  public:
    vlFloatPoint() = default;
    vlFloatPoint(float x, float y) : x_(x), y_(y) {}
    vlFloatPoint(const vlFloatPoint&) = default;
    vlFloatPoint& operator=(const vlFloatPoint&) = default;
    virtual ~vlFloatPoint() = default;

    // Exact comparison: callers compare points they copied, not computed ones.
    virtual bool equals(const vlFloatPoint& other) const {
        return x_ == other.x_ && y_ == other.y_;
    }
    virtual bool notEquals(const vlFloatPoint& other) const { return !equals(other); }
    virtual void set(float x, float y) {
        x_ = x;
        y_ = y;
    }
    virtual void offset(float dx, float dy) {
        x_ += dx;
        y_ += dy;
    }
    // Readers for mutable and for const points; both give the stored value.
    virtual float x() { return x_; }
    virtual float y() { return y_; }
    virtual float x() const { return x_; }
    virtual float y() const { return y_; }

  private:
    float x_ = 0.0f;
    float y_ = 0.0f;
};
