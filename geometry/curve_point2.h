#pragma once

#include <cmath>
#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/curve_point_pool.h"

// One point of a 2D curve with the editing state the vector editor and corner rounding work on.
// A plain value record: copied field by field.
struct CurvePoint2 {
    // pType values.
    static constexpr int16_t ANCHOR = 0;         // a point on the curve
    static constexpr int16_t HANDLE_FIXED = 1;   // Bezier control point of a smooth joint
    static constexpr int16_t HANDLE_BROKEN = 2;  // Bezier control point of a corner
    // pCornerType values.
    static constexpr int16_t NONE = 0;
    static constexpr int16_t BEVEL = 1;
    static constexpr int16_t ROUND = 2;
    static constexpr int16_t ROUND2 = 3;

    static constexpr double kDefaultTightness = 0.3333333333;

    double x = 0.0;
    double y = 0.0;  // y grows upward
    int16_t pType = ANCHOR;
    uint8_t selected = 0;  // never saved
    int16_t pCornerType = NONE;
    double pCornerRadius = 0.0;
    double pPointTightness = kDefaultTightness;

    CurvePoint2() = default;
    CurvePoint2(double px, double py) : x(px), y(py) {}
    explicit CurvePoint2(const Vector2& p) : x(p.x), y(p.y) {}

    void reset() { *this = CurvePoint2(); }
    void assign(const CurvePoint2& other) { *this = other; }

    Vector2 position() const { return {x, y}; }
    void setPosition(const Vector2& p) {
        x = p.x;
        y = p.y;
    }
    bool isAnchor() const { return pType == ANCHOR; }

    // Positions within 0.01 (strictly) on both axes; every other field exactly.
    bool operator==(const CurvePoint2& o) const {
        return std::fabs(x - o.x) < 0.01 && std::fabs(y - o.y) < 0.01 && pType == o.pType &&
               selected == o.selected && pCornerType == o.pCornerType &&
               pCornerRadius == o.pCornerRadius && pPointTightness == o.pPointTightness;
    }
};

namespace curve_pool {
// Points: a glyph's or a letter's curves, dropped together, fit; shapes' point blocks up to 1 MB.
using PointPool = ArrayPool<CurvePoint2, 1024, std::size_t{1} << 20>;
// The thread's pool, or null (see allocate).
extern constinit thread_local PointPool* tPointPool;
bool keepInFirstPool(CurvePoint2* array, std::size_t k, std::size_t n) noexcept;
}  // namespace curve_pool

// The points of a curve (two to a few dozen) come from a pool kept per thread: an outline of
// thousands of curves is built and dropped without a call to the heap per curve.
template <>
struct DynArrayStorage<CurvePoint2> {
    static CurvePoint2* allocate(size_t n) {
        return curve_pool::allocate<CurvePoint2>(curve_pool::tPointPool, n);
    }
    // Inline: every shape dropped gives back its point block, and a call cost as much as the pool.
    [[gnu::always_inline]] static void deallocate(CurvePoint2* p, size_t n) noexcept {
        curve_pool::deallocate(curve_pool::tPointPool, curve_pool::keepInFirstPool, p, n);
    }
    // The smallest size of at least n that the pool keeps (n itself past the largest kept): for
    // larger arrays made and dropped often, such as a shape's point block.
    static size_t pooledSize(size_t n) { return curve_pool::classSize(n); }
};

// A point with the reset defaults at p, of the given type.
inline CurvePoint2 pointOfType(const Vector2& p, int16_t type) {
    CurvePoint2 r(p);
    r.pType = type;
    return r;
}

// A copy of the point, all its fields, with another type.
inline CurvePoint2 retyped(const CurvePoint2& p, int16_t type) {
    CurvePoint2 r = p;
    r.pType = type;
    return r;
}

// Euclidean distance; 0 when the squared distance is not positive.
inline double distance2D(const Vector2& a, const Vector2& b) {
    return (a - b).length();
}

// A difference of 1e-6 or more on either axis makes two points different.
inline bool pointsDiffer2D(const Vector2& a, const Vector2& b) {
    return std::fabs(a.x - b.x) >= 1e-6 || std::fabs(a.y - b.y) >= 1e-6;
}

inline bool pointsEqual2D(const Vector2& a, const Vector2& b) {
    return !pointsDiffer2D(a, b);
}

// Distance from p to the segment a-b; the closest point goes to *closest when given. A
// degenerate segment is its end point a; beyond the ends the nearer end wins (b on a tie).
double distanceToSegment2D(const Vector2& p, const Vector2& a, const Vector2& b, Vector2* closest);
