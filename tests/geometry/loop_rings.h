#pragma once

// Plain point rings and the loop shapes made of them, shared by the loop-shape tests.

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/poly_shape2.h"

namespace loop_rings {

using Ring = std::vector<Vector2>;

inline DynArray<Vector2> points(const Ring& ring) {
    DynArray<Vector2> out;
    for (const Vector2& p : ring)
        out.append(p);
    return out;
}

// Adds the ring as one loop, with a normal per point when asked.
inline void addRing(PolyShape2& shape, const Ring& ring, bool withNormals = false) {
    const DynArray<Vector2> pts = points(ring);
    DynArray<Vector2> normals;
    if (withNormals) PolyShape2::loopNormals(pts, normals);
    shape.addLoop(pts, normals);
}

inline PolyShape2 shapeOf(const std::vector<Ring>& rings) {
    PolyShape2 shape;
    for (const Ring& ring : rings)
        addRing(shape, ring);
    return shape;
}

// Counter-clockwise square with its lower left corner at (x0, y0).
inline Ring square(double x0, double y0, double size) {
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

inline Ring reversed(Ring ring) {
    return Ring(ring.rbegin(), ring.rend());
}

// A regular polygon, counter-clockwise; phase is the angle (radians) of its first point.
inline Ring disc(Vector2 centre, double radius, int sides, double phase = 0.0) {
    Ring ring;
    for (int i = 0; i < sides; ++i) {
        const double a = phase + 2.0 * std::numbers::pi * i / sides;
        ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return ring;
}

// The shape's live loops as rings.
inline std::vector<Ring> loopsOf(const PolyShape2& shape) {
    PointLoopList list;
    const int result = shape.toPointLoops(list);
    std::vector<Ring> rings;
    if (result != 0) return rings;
    for (const DynArray<Vector2>& loop : list)
        rings.emplace_back(loop.begin(), loop.end());
    return rings;
}

inline double signedArea(const Ring& ring) {
    double twice = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Vector2& a = ring[i];
        const Vector2& b = ring[(i + 1) % ring.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5;
}

inline double totalArea(const std::vector<Ring>& rings) {
    double sum = 0.0;
    for (const Ring& ring : rings)
        sum += signedArea(ring);
    return sum;
}

}  // namespace loop_rings
