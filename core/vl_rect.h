#pragma once

#include <cstdint>

#include "core/vl_point.h"

// A rectangle record as the drawing device takes it.
struct PlainRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// True when the segment (x1, y1)-(x2, y2) crosses the box spanning left..right in x and
// bottom..top in y, top being the larger y (y-up coordinates).
bool segmentCrossesBox(double x1, double y1, double x2, double y2, double left, double top,
                       double right, double bottom);

// Integer rectangle of screen and view geometry, used as a value. Nothing keeps right >= left
// or bottom >= top: screen rectangles have top < bottom, rectangles in the y-up coordinates of
// 2D outlines have top > bottom. Anchors of the resizing operations: 0 keeps the left (top)
// edge, 1 the right (bottom) edge, 2 the centre; any other value changes nothing.
class vlRect {
  public:
    vlRect() = default;
    vlRect(int32_t l, int32_t t, int32_t r, int32_t b) : left_(l), top_(t), right_(r), bottom_(b) {}
    vlRect(const vlRect&) = default;
    vlRect& operator=(const vlRect&) = default;
    virtual ~vlRect() = default;

    virtual vlRect assign(const vlRect& other);
    virtual bool equals(const vlRect& other) const;
    virtual bool notEquals(const vlRect& other) const;
    virtual int32_t left() const { return left_; }
    virtual int32_t top() const { return top_; }
    virtual int32_t right() const { return right_; }
    virtual int32_t bottom() const { return bottom_; }
    virtual int32_t centerX() const;
    virtual int32_t centerY() const;
    virtual int32_t setLeft(int32_t v) { return left_ = v; }
    virtual int32_t setTop(int32_t v) { return top_ = v; }
    virtual int32_t setRight(int32_t v) { return right_ = v; }
    virtual int32_t setBottom(int32_t v) { return bottom_ = v; }
    virtual void setWidth(int32_t w, int anchor);
    virtual void setHeight(int32_t h, int anchor);
    virtual void moveTopTo(int32_t y);
    virtual void moveLeftTo(int32_t x);
    virtual void moveTo(int32_t x, int32_t y);
    virtual void growHeight(int32_t delta, int anchor);
    virtual void growWidth(int32_t delta, int anchor);
    // Positive values shrink the rectangle, negative ones grow it.
    virtual void inset(int32_t dx, int32_t dy);
    virtual void moveCenterTo(int32_t x, int32_t y);
    virtual void moveCenterXTo(int32_t x);
    virtual void moveCenterYTo(int32_t y);
    virtual int32_t width() const;
    virtual int32_t height() const;
    virtual void set(int32_t l, int32_t t, int32_t r, int32_t b);
    virtual void setXYWH(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void moveToOrigin();
    // Moves (never resizes) the rectangle into bounds; one larger than the bounds ends with
    // its top and left edges on theirs.
    virtual void keepInside(const vlRect& bounds);
    virtual void snapToNearestEdge(const vlRect& bounds);
    virtual void offsetAndSetSize(int32_t dx, int32_t dy, int32_t w, int32_t h);
    virtual void offset(int32_t dx, int32_t dy);
    // No rectangle counts as empty: a zero rectangle widens the union to the origin.
    virtual void unionWith(const vlRect& other);
    virtual void include(const vlRect& other);
    // Rectangles that only touch do not overlap; no overlap gives the zero rectangle.
    virtual void intersectWith(const vlRect& other);
    // For rectangles in y-up coordinates (top > bottom) only; false when top < bottom.
    virtual bool intersectsSegment(vlPoint p1, vlPoint p2) const;
    // Width times height, wrapping at 32 bits.
    virtual int32_t area() const;
    // Edges count as inside; works for screen and y-up rectangles alike.
    virtual bool containsPoint(const vlPoint& p) const;
    virtual void toRECT(PlainRect* out) const;

  private:
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t right_ = 0;
    int32_t bottom_ = 0;
};
