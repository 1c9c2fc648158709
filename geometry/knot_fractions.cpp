#include "geometry/knot_fractions.h"

namespace knot_fractions_detail {

// A zero total would divide by zero; every knot of such a shape sits at its start.
double fractionOf(double length, double total) {
    return total > 0.0 ? length / total : 0.0;
}

// The knots of one curve whose length is already known (resolved once by the caller).
void appendKnots(const Curve2& curve, double length, double offset, double total,
                 DynArray<double>& fractions) {
    if (offset == 0.0) fractions.append(0.0);
    if (curve.type == Curve2::Linear) {
        double along = 0.0;
        for (int k = 1; k < curve.pointCount(); ++k) {
            along += distance2D(curve.point(k - 1)->position(), curve.point(k)->position());
            fractions.append(fractionOf(along + offset, total));
        }
    } else if (curve.type == Curve2::Bezier) {
        fractions.append(fractionOf(length + offset, total));
    }
}

}  // namespace knot_fractions_detail

void appendKnotFractions(const Curve2& curve, double offset, double total,
                         DynArray<double>& fractions) {
    knot_fractions_detail::appendKnots(curve, curve.resolvedLength(), offset, total, fractions);
}

void knotFractions(const CompositeCurve2& shape, DynArray<double>& fractions) {
    // A glyph's curves may still have their lengths deferred: each is measured once.
    const int n = shape.baseCurves.count();
    DynArray<double> lengths(n, 8);
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        lengths.append(shape.baseCurves[i].resolvedLength());
        total += lengths[i];
    }
    double offset = 0.0;
    for (int i = 0; i < n; ++i) {
        knot_fractions_detail::appendKnots(shape.baseCurves[i], lengths[i], offset, total,
                                           fractions);
        offset += lengths[i];
    }
}
