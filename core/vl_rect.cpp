/*
 * Does the edge arithmetic of an integer rectangle: sizing, moving, fitting into bounds, combining
 * and hit tests. The moves work out a distance and pass it to offset, which shifts opposite edges
 * alike and so keeps the size; the size changes go through setWidth and setHeight, whose anchor
 * picks what stays put. Edges are not put in order, so a rectangle with right below left has a
 * negative width. Sums and differences of edges use the wrapping helpers instead of plain
 * operators.
 */
#include "core/vl_rect.h"

#include <algorithm>
#include <cmath>

#include "core/wrapping_int.h"

// Here y grows upwards, so top must be at least bottom. Touching counts as crossing: for left 0,
// top 10, right 10, bottom 0, the segment (-5,5) to (5,15) is clipped to x 0 to 5, where y runs
// from 10 to 15; cut to the box, both limits are 10, so the result is true.
bool segmentCrossesBox(double x1, double y1, double x2, double y2, double left, double top,
                       double right, double bottom) {
    // Clip the segment's x range to the box.
    const double xLow = std::max(std::min(x1, x2), left);
    const double xHigh = std::min(std::max(x1, x2), right);
    if (xLow > xHigh) return false;
    // The segment's y at both ends of the clipped range; a vertical segment keeps its ends.
    double yA = y1;
    double yB = y2;
    // A nearly vertical segment has no usable slope, and dividing by a zero x difference must be
    // avoided.
    if (std::fabs(x2 - x1) > 1e-07) {
        const double slope = (y2 - y1) / (x2 - x1);
        const double intercept = y1 - x1 * slope;
        yA = xLow * slope + intercept;
        yB = xHigh * slope + intercept;
    }
    // Clip that y interval with top as its upper and bottom as its lower limit.
    const double yHigh = std::min(std::max(yA, yB), top);
    const double yLow = std::max(std::min(yA, yB), bottom);
    return yHigh >= yLow;
}

// The result is a copy, so changing it leaves this rectangle alone.
vlRect vlRect::assign(const vlRect& other) {
    left_ = other.left_;
    top_ = other.top_;
    right_ = other.right_;
    bottom_ = other.bottom_;
    return *this;
}

bool vlRect::equals(const vlRect& other) const {
    return left_ == other.left_ && top_ == other.top_ && right_ == other.right_ &&
           bottom_ == other.bottom_;
}

bool vlRect::notEquals(const vlRect& other) const {
    return !equals(other);
}

// Halving the width instead of the sum of the edges keeps the centre at a fixed distance from
// left_, wherever the rectangle lies: edges 0 and 5 give 2, edges -5 and 0 give -3. The moves to a
// centre rely on this to land exactly.
int32_t vlRect::centerX() const {
    return wrappingAdd(wrappingSub(right_, left_) / 2, left_);
}

int32_t vlRect::centerY() const {
    return wrappingAdd(wrappingSub(bottom_, top_) / 2, top_);
}

// Anchor 0 keeps the left edge, 1 the right edge and 2 the centre; any other value changes
// nothing.
void vlRect::setWidth(int32_t w, int anchor) {
    switch (anchor) {
        case 0:
            right_ = wrappingAdd(left_, w);
            break;
        case 1:
            left_ = wrappingSub(right_, w);
            break;
        case 2: {
            // The centre must be taken before either edge changes. Edges 10 and 20 with w = 5 give
            // m = 15, then 13 and 17; that is only 4 wide, so the right edge becomes 18.
            const int32_t m = centerX();
            left_ = wrappingSub(m, w / 2);
            right_ = wrappingAdd(w / 2, m);
            // An odd width gives its extra pixel to the right.
            if (width() < w) right_ = wrappingAdd(right_, 1);
            break;
        }
        default:
            break;
    }
}

// Works as setWidth does, with anchor 0 keeping the top, 1 the bottom and 2 the centre.
void vlRect::setHeight(int32_t h, int anchor) {
    switch (anchor) {
        case 0:
            bottom_ = wrappingAdd(top_, h);
            break;
        case 1:
            top_ = wrappingSub(bottom_, h);
            break;
        case 2: {
            const int32_t m = centerY();
            top_ = wrappingSub(m, h / 2);
            bottom_ = wrappingAdd(h / 2, m);
            // An odd height gives its extra pixel to the bottom.
            if (height() < h) bottom_ = wrappingAdd(bottom_, 1);
            break;
        }
        default:
            break;
    }
}

void vlRect::moveTopTo(int32_t y) {
    offset(0, wrappingSub(y, top_));
}

void vlRect::moveLeftTo(int32_t x) {
    offset(wrappingSub(x, left_), 0);
}

void vlRect::moveTo(int32_t x, int32_t y) {
    offset(wrappingSub(x, left_), wrappingSub(y, top_));
}

// A negative delta shrinks. With anchor 2 the change is shared by both sides: edges 0 and 10 grown
// by 4 become -2 and 12.
void vlRect::growHeight(int32_t delta, int anchor) {
    setHeight(wrappingAdd(height(), delta), anchor);
}

void vlRect::growWidth(int32_t delta, int anchor) {
    setWidth(wrappingAdd(width(), delta), anchor);
}

// Both sides move, so the width changes by twice dx, and negative values enlarge. Nothing stops
// the edges from crossing: a width of 10 inset by 6 becomes -2.
void vlRect::inset(int32_t dx, int32_t dy) {
    left_ = wrappingAdd(left_, dx);
    right_ = wrappingSub(right_, dx);
    top_ = wrappingAdd(top_, dy);
    bottom_ = wrappingSub(bottom_, dy);
}

void vlRect::moveCenterTo(int32_t x, int32_t y) {
    moveCenterXTo(x);
    moveCenterYTo(y);
}

void vlRect::moveCenterXTo(int32_t x) {
    offset(wrappingSub(x, centerX()), 0);
}

void vlRect::moveCenterYTo(int32_t y) {
    offset(0, wrappingSub(y, centerY()));
}

int32_t vlRect::width() const {
    return wrappingSub(right_, left_);
}

int32_t vlRect::height() const {
    return wrappingSub(bottom_, top_);
}

void vlRect::set(int32_t l, int32_t t, int32_t r, int32_t b) {
    left_ = l;
    top_ = t;
    right_ = r;
    bottom_ = b;
}

// Takes a size where set takes the right and bottom edges.
void vlRect::setXYWH(int32_t x, int32_t y, int32_t w, int32_t h) {
    left_ = x;
    top_ = y;
    right_ = wrappingAdd(x, w);
    bottom_ = wrappingAdd(y, h);
}

void vlRect::moveToOrigin() {
    offset(wrappingSub(0, left_), wrappingSub(0, top_));
}

void vlRect::keepInside(const vlRect& bounds) {
    // Bottom before top and right before left, so the top-left edges win when too large.
    if (bounds.bottom_ < bottom_) offset(0, wrappingSub(bounds.bottom_, bottom_));
    // For bounds 0 to 10, a rectangle from 5 to 20 is first moved to -5 to 10, then by this step
    // to 0 to 15, so it sticks out at the bottom.
    if (top_ < bounds.top_) offset(0, wrappingSub(bounds.top_, top_));
    if (bounds.right_ < right_) offset(wrappingSub(bounds.right_, right_), 0);
    if (left_ < bounds.left_) offset(wrappingSub(bounds.left_, left_), 0);
}

void vlRect::snapToNearestEdge(const vlRect& bounds) {
    // Fitting first makes the four distances below zero or more. A rectangle too large for the
    // bounds ends up at their left or top edge, so it counts as touching and stays there.
    keepInside(bounds);
    const int32_t dl = wrappingSub(left_, bounds.left_);
    const int32_t dr = wrappingSub(bounds.right_, right_);
    const int32_t dt = wrappingSub(top_, bounds.top_);
    const int32_t db = wrappingSub(bounds.bottom_, bottom_);
    // Already touching an edge: stay.
    if (dl == 0 || dr == 0 || dt == 0 || db == 0) return;
    // The nearest edge wins; ties go to left, then top, then right, then bottom.
    const int32_t nearest = std::min({dl, dt, dr, db});
    // For bounds 0 to 100 both ways and a rectangle with left 30, top 20, right 50 and bottom 40,
    // the distances are dl 30, dt 20, dr 50 and db 60, so it moves up by 20.
    if (dl == nearest) {
        offset(wrappingSub(0, dl), 0);
    } else if (dt == nearest) {
        offset(0, wrappingSub(0, dt));
    } else if (dr == nearest) {
        offset(dr, 0);
    } else {
        offset(0, db);
    }
}

void vlRect::offsetAndSetSize(int32_t dx, int32_t dy, int32_t w, int32_t h) {
    offset(dx, dy);
    // Anchor 0 keeps the top-left corner that the move has just set.
    setWidth(w, 0);
    setHeight(h, 0);
}

void vlRect::offset(int32_t dx, int32_t dy) {
    left_ = wrappingAdd(left_, dx);
    right_ = wrappingAdd(right_, dx);
    top_ = wrappingAdd(top_, dy);
    bottom_ = wrappingAdd(bottom_, dy);
}

// An empty rectangle is not skipped: joining 10,10,20,20 with 0,0,0,0 gives 0,0,20,20.
void vlRect::unionWith(const vlRect& other) {
    left_ = std::min(left_, other.left_);
    top_ = std::min(top_, other.top_);
    right_ = std::max(right_, other.right_);
    bottom_ = std::max(bottom_, other.bottom_);
}

void vlRect::include(const vlRect& other) {
    unionWith(other);
}

void vlRect::intersectWith(const vlRect& other) {
    // The tests are strict, so rectangles that only share an edge do not overlap and the result is
    // all zeros. They expect left below right and top below bottom in both rectangles.
    if (left_ < other.right_ && right_ > other.left_ && top_ < other.bottom_ &&
        bottom_ > other.top_) {
        left_ = std::max(left_, other.left_);
        right_ = std::min(right_, other.right_);
        top_ = std::max(top_, other.top_);
        bottom_ = std::min(bottom_, other.bottom_);
    } else {
        set(0, 0, 0, 0);
    }
}

bool vlRect::intersectsSegment(vlPoint p1, vlPoint p2) const {
    return segmentCrossesBox(p1.x(), p1.y(), p2.x(), p2.y(), left_, top_, right_, bottom_);
}

int32_t vlRect::area() const {
    return wrappingMul(height(), width());
}

// All four edges belong to the rectangle, so edges 0 and 10 accept 11 values of x. The y edges may
// come in either order, but with left_ greater than right_ no point is inside.
bool vlRect::containsPoint(const vlPoint& p) const {
    if (p.x() < left_ || p.x() > right_) return false;
    if (top_ <= bottom_) {
        if (p.y() < top_ || p.y() > bottom_) return false;
    } else {
        if (p.y() > top_ || p.y() < bottom_) return false;
    }
    return true;
}

void vlRect::toRECT(PlainRect* out) const {
    // A null target is ignored, as for points.
    if (out == nullptr) return;
    out->left = left();
    out->top = top();
    out->right = right();
    out->bottom = bottom();
}
