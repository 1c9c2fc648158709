/*
 * Approximates a polyline by a chain of cubic pieces and tunes their shape numerically. Building
 * cuts the points into segments and sets knots with chord directions as starting angles;
 * optimising then flattens angles and handle lengths into one parameter list that a simplex search
 * varies. Each trial is written into the curve before its error is measured, so the curve itself
 * is the search's working state. Segment i starts at knot i, so segments must be added in order
 * along the run.
 */
#include "core/curve_fit_curve.h"

#include <algorithm>
#include <cmath>

#include "core/fit_error_terms.h"
#include "core/simplex_minimizer.h"

FitCurve::FitCurve() : knots(0, 1024) {}

void FitCurve::clear() {
    knots.setCount(0);
    segments.setCount(0);
}

// Advancing by n - 1 makes the last point of one piece the first of the next: counts 5 and 5 cover
// points 0..4 and 4..8.
void FitCurve::build(const ArcPolyline& points, const DynArray<int>& counts) {
    clear();
    int start = 0;
    for (int n : counts) {
        addSegment(points, start, n);
        if (n >= 1) start += n - 1;
    }
}

void FitCurve::addSegment(const ArcPolyline& points, int start, int n) {
    // Counts that reach past the points build nothing rather than read beyond them.
    if (n < 2 || start < 0 || start + n > points.count()) return;
    const ArcPoint& a = points[start];
    const ArcPoint& b = points[start + n - 1];
    const Vector2 d{b.x - a.x, b.y - a.y};
    // Both ends offer the chord as tangent direction, but a knot that already exists keeps its
    // angle, so a joint starts with the direction of the earlier piece. Indices are held rather
    // than references because the second call may grow the knot array and move it.
    const int ka = findOrAddKnot(a, d);
    const int kb = findOrAddKnot(b, d);
    FitSegment segment;
    // The samples keep the arc lengths of the whole run, the same scale as the knots' s, which
    // squaredError relies on.
    segment.samples = points.copyRange(start, start + n - 1);
    const double handle =
        Vector2{knots[kb].x - knots[ka].x, knots[kb].y - knots[ka].y}.length() / 4.0;
    segment.handle0 = handle;
    segment.handle1 = handle;
    segments.append(segment);
}

int FitCurve::findOrAddKnot(const ArcPoint& p, const Vector2& d) {
    for (int i = 0; i < knots.count(); ++i) {
        const FitKnot& k = knots[i];
        // The arc length must match exactly, which works because joined pieces pass the same point
        // record. A closed outline's first and last points coincide but differ in s, so they stay
        // two knots.
        if (std::fabs(p.x - k.x) < 1e-6 && std::fabs(p.y - k.y) < 1e-6 && k.s == p.s) return i;
    }
    FitKnot k;
    k.flags = 1;
    k.x = p.x;
    k.y = p.y;
    k.s = p.s;
    k.angle = std::atan2(d.y, d.x);
    return knots.append(k);
}

const FitKnot& FitCurve::endKnot(int i) const {
    return knots[endKnotIndex(i)];
}

BezierSegment2 FitCurve::bezier(int i) const {
    const FitKnot& k0 = knots[i];
    const FitKnot& k1 = endKnot(i);
    const FitSegment& seg = segments[i];
    const Vector2 p0{k0.x, k0.y}, p3{k1.x, k1.y};
    const Vector2 p1 = p0 + Vector2{std::cos(k0.angle), std::sin(k0.angle)} * seg.handle0;
    // The second handle is subtracted since it points back along the tangent; with one angle per
    // knot, the pieces on both sides leave it in line.
    const Vector2 p2 = p3 - Vector2{std::cos(k1.angle), std::sin(k1.angle)} * seg.handle1;
    BezierSegment2 b;
    b.set(p0, p1, p2, p3);
    return b;
}

double FitCurve::squaredError(int i) const {
    const double s0 = knots[i].s, s1 = endKnot(i).s;
    // Without this test a piece of zero arc length would divide by zero below.
    if (s0 == s1) return 0.0;
    const BezierSegment2 b = bezier(i);
    const ArcPolyline& samples = segments[i].samples;
    double sum = 0.0;
    for (int k = 0; k < samples.count(); ++k) {
        // Arc length is mapped linearly to the curve parameter: with s0 = 10 and s1 = 30, a sample
        // at 15 is compared with the curve at 0.25.
        const Vector2 p = b.evaluate((samples[k].s - s0) / (s1 - s0));
        const double dx = samples[k].x - p.x, dy = samples[k].y - p.y;
        sum += dx * dx + dy * dy;
    }
    return sum;
}

double FitCurve::maxDistance(int i) const {
    const BezierSegment2 b = bezier(i);
    const ArcPolyline& samples = segments[i].samples;
    double worst = 0.0;
    for (int k = 0; k < samples.count(); ++k) {
        double d = 0.0;
        b.nearestParameter(samples[k].x, samples[k].y, &d);
        worst = std::max(worst, d);
    }
    return worst;
}

DynArray<double> FitCurve::maxDistances() const {
    DynArray<double> out;
    for (int i = 0; i < segments.count(); ++i)
        out.append(maxDistance(i));
    return out;
}

// Root of the plain sum, not divided by the number of samples, unlike rmsPerSegment.
double FitCurve::totalError() const {
    double sum = 0.0;
    for (int i = 0; i < segments.count(); ++i)
        sum += squaredError(i);
    return std::sqrt(sum);
}

double FitCurve::rmsTotal() const {
    return totalError();
}

DynArray<double> FitCurve::rmsPerSegment() const {
    DynArray<double> out;
    for (int i = 0; i < segments.count(); ++i) {
        const int n = segments[i].samples.count();
        out.append(n > 0 ? std::sqrt(squaredError(i) / n) : 0.0);
    }
    return out;
}

double FitCurve::worstDistance() const {
    double worst = 0.0;
    for (int i = 0; i < segments.count(); ++i)
        worst = std::max(worst, maxDistance(i));
    return worst;
}

// The order must match the list built in optimizeOnce. With 3 free knots and 2 segments there are
// 7 values, and segment 1 reads 5 and 6. Values missing from a short list leave the curve's own in
// place.
void FitCurve::setParametersF(const DynArray<float>& parameters) {
    int p = 0;
    for (FitKnot& k : knots) {
        if (k.flags & FitKnot::kFixedAngle) continue;
        if (p < parameters.count()) k.angle = parameters[p];
        ++p;
    }
    for (FitSegment& seg : segments) {
        if (p + 1 < parameters.count()) {
            // The search may step below zero; a negative length would turn the handle against its
            // tangent.
            seg.handle0 = std::fabs(parameters[p]);
            seg.handle1 = std::fabs(parameters[p + 1]);
        }
        p += 2;
    }
}

void FitCurve::setParameters(const DynArray<double>& parameters) {
    DynArray<float> f;
    for (double v : parameters)
        f.append(static_cast<float>(v));
    setParametersF(f);
}

float FitCurve::objective(void* context, const SimplexVertex& vertex) {
    auto* curve = static_cast<FitCurve*>(context);
    curve->setParametersF(vertex.coordinates);
    if (curve->errorTerms_ == nullptr) return static_cast<float>(curve->totalError());
    return static_cast<float>(std::sqrt(curve->errorTerms_->squaredError(*curve)));
}

void FitCurve::optimizeOnce() {
    DynArray<float> start, steps;
    for (const FitKnot& k : knots) {
        if (k.flags & FitKnot::kFixedAngle) continue;
        start.append(static_cast<float>(k.angle));
        steps.append(0.1f);
    }
    for (const FitSegment& seg : segments) {
        start.append(static_cast<float>(seg.handle0));
        start.append(static_cast<float>(seg.handle1));
        steps.append(3.0f);
        steps.append(3.0f);
    }
    // Only angles and handle lengths change from here on, so the error's sums over the samples
    // are taken once.
    FitErrorTerms terms(*this);
    // Points at a local, so it has to be reset before this function returns; otherwise a later
    // objective call would read a dead object.
    errorTerms_ = &terms;
    {
        SimplexMinimizer minimizer(this, objective, start, steps);
        minimizer.minimize(1e-5f, 50000);
        // The minimiser's last evaluation need not be its best vertex; keep the best.
        setParametersF(minimizer.best().coordinates);
    }
    errorTerms_ = nullptr;
}

void FitCurve::optimize() {
    optimizeOnce();
    double e = totalError();
    if (e == 0.0) return;
    for (;;) {
        optimizeOnce();
        const double next = totalError();
        // Starting at 10, a result of 8 allows another round, but 7.5 after it stops, as it is not
        // below 7.2. Written negated so that a NaN error also ends the loop.
        if (!(next < 0.9 * e)) break;
        e = next;
    }
}
