#pragma once

// Small outline builders shared by the curve, shape and profile tests.

#include <initializer_list>
#include <vector>

#include "geometry/composite_curve2.h"
#include "geometry/curve2.h"
#include "geometry/input_profile2.h"

namespace curve_builders {

// A Linear curve through the points, with its length computed.
inline Curve2 linear(const std::vector<Vector2>& pts) {
    Curve2 c;
    c.type = Curve2::Linear;
    for (const Vector2& p : pts)
        c.appendPoint(p);
    c.computeLength();
    return c;
}

// A four-point Bezier curve: anchor a, handles b and c of the given types, anchor d.
inline Curve2 cubic(Vector2 a, Vector2 b, Vector2 c, Vector2 d,
                    int16_t firstHandle = CurvePoint2::HANDLE_FIXED,
                    int16_t secondHandle = CurvePoint2::HANDLE_FIXED) {
    Curve2 curve;
    curve.type = Curve2::Bezier;
    curve.appendPoint(a);
    CurvePoint2 h(b);
    h.pType = firstHandle;
    curve.appendPointRecord(h);
    h.setPosition(c);
    h.pType = secondHandle;
    curve.appendPointRecord(h);
    curve.appendPoint(d);
    curve.computeLength();
    return curve;
}

// A custom shape of the curves; with linked set its curve links are brought up to date.
inline CompositeCurve2 shapeOf(const std::vector<Curve2>& curves, bool linked = true) {
    CompositeCurve2 s;
    for (const Curve2& c : curves)
        s.baseCurves.append(c);
    if (linked) s.updateLinks();
    return s;
}

// A closed polyline through the corners (back to the first), as one Linear curve.
inline CompositeCurve2 ring(std::vector<Vector2> corners) {
    corners.push_back(corners.front());
    return shapeOf({linear(corners)});
}

// The counter-clockwise square with its lower left corner at (x0, y0), as a ring.
inline CompositeCurve2 square(double x0, double y0, double size) {
    return ring({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}});
}

inline InputProfile2 outlineOf(const std::vector<CompositeCurve2>& shapes) {
    InputProfile2 outline;
    for (const CompositeCurve2& s : shapes)
        outline.shapes.append(s);
    return outline;
}

}  // namespace curve_builders
