#include "geometry/knot_fractions.h"

namespace knot_fractions_detail {

// A zero total would divide by zero; every knot of such a shape sits at its start.
double fractionOf(double length, double total) {
    return total > 0.0 ? length / total : 0.0;
}

}  // namespace knot_fractions_detail

void appendKnotFractions(const Curve2& curve, double offset, double total,
                         DynArray<double>& fractions) {
    using knot_fractions_detail::fractionOf;
    if (offset == 0.0) fractions.append(0.0);
    if (curve.type == Curve2::Linear) {
        double along = 0.0;
        for (int k = 1; k < curve.pointCount(); ++k) {
            along += distance2D(curve.point(k - 1)->position(), curve.point(k)->position());
            fractions.append(fractionOf(along + offset, total));
        }
    } else if (curve.type == Curve2::Bezier) {
        fractions.append(fractionOf(curve.length + offset, total));
    }
}

void knotFractions(const CompositeCurve2& shape, DynArray<double>& fractions) {
    double total = 0.0;
    for (const Curve2& c : shape.baseCurves)
        total += c.length;
    double offset = 0.0;
    for (const Curve2& c : shape.baseCurves) {
        appendKnotFractions(c, offset, total, fractions);
        offset += c.length;
    }
}
