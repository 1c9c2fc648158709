/*
 * Turns one contour of a bevel profile into ordered samples with a position, a texture v and a
 * material. The points are copied, mirrored if a lathe needs it, closed, subdivided and given
 * crease points at flat ends. Only then are lengths measured, because each sample's v and material
 * depend on its fraction of the final total. Material intervals are laid over those fractions
 * last, which adds a sample wherever a new interval is entered.
 */
#include "objects/bevel_sampling.h"

#include <cmath>
#include <cstdio>

#include "geometry/profile_geometry.h"

namespace bevel_sampling_detail {

// Unit direction from a to b; zero for coincident points.
Vector2 unitFrom(const Vector2& a, const Vector2& b) {
    const Vector2 d = b - a;
    const double length = d.length();
    return length > 0.0 ? d * (1.0 / length) : Vector2{0.0, 0.0};
}

void contourPoints(const ProfileGeometry& geometry, int i, DynArray<Vector2>& out) {
    const ContourRecord* record = geometry.contour(i);
    out.setCount(0);
    if (record == nullptr) return;
    for (int32_t k : record->pointIndices)
        out.append(*geometry.point(k));
}

// Whether the bevel leaves the face (start) or meets the back (end) running sideways: such ends
// get a narrow extra band so that the edge keeps its crease.
void flatEnds(const ProfileGeometry& geometry, bool& flatStart, bool& flatEnd) {
    // The start is judged on the first contour and the end on the last, whichever shape is being
    // sampled. The 0.9 limit accepts a direction such as (10, 1), whose unit x is 0.995, but not a
    // 45 degree slope at 0.707.
    flatStart = false;
    flatEnd = false;
    DynArray<Vector2> pts;
    contourPoints(geometry, 0, pts);
    if (pts.count() >= 2) flatStart = unitFrom(pts[0], pts[1]).x > 0.9;
    contourPoints(geometry, geometry.numContours() - 1, pts);
    const int n = pts.count();
    if (n >= 2) flatEnd = unitFrom(pts[n - 2], pts[n - 1]).x < -0.9;
}

// The segment length in object units: the standard style maps the 0..100 box onto the depth.
double segmentLength(const Vector2& a, const Vector2& b, const BevelSamplingRequest& r) {
    if (r.isLathe) return (b - a).length();
    const double dx = (b.x - a.x) * r.depth * r.xScale / 100.0;
    const double dy = (b.y - a.y) * r.depth / 100.0;
    return std::sqrt(dx * dx + dy * dy);
}

// Needs at least one point in pts. The original points are all kept; new ones are only put between
// them.
void subdivide(DynArray<Vector2>& pts, const BevelSamplingRequest& r) {
    // NaN, zero and negative lengths ask for nothing sensible: no subdivision.
    if (!(r.edgeMeshing > 0.0)) return;
    DynArray<Vector2> out;
    out.append(pts[0]);
    for (int i = 1; i < pts.count(); ++i) {
        const double length = segmentLength(pts[i - 1], pts[i], r);
        // This is the number of points to insert, one less than the number of pieces: length 35
        // with edgeMeshing 10 inserts 3 points and makes 4 pieces of 8.75.
        double pieces = std::floor(length / r.edgeMeshing);
        if (!(pieces >= 0.0)) pieces = 0.0;
        // The clamp comes before the conversion to int, which would be undefined for a huge or
        // infinite value.
        if (pieces > kMaxSegmentPieces - 1) pieces = kMaxSegmentPieces - 1;
        int k = static_cast<int>(pieces);
        // A segment that would reach the sample limit is left whole, while later, shorter ones may
        // still be cut.
        if (out.count() + k >= kMaxBevelSamples) k = 0;
        for (int j = 1; j <= k; ++j) {
            const double f = static_cast<double>(j) / (k + 1);
            out.append(pts[i - 1] * (1.0 - f) + pts[i] * f);
        }
        out.append(pts[i]);
    }
    pts = out;
}

struct Interval {
    double start = 0.0;
    double end = 1.0;
    int32_t material = 0;
};

// Interval i, merged with the one after it when the editor marks them as joined.
Interval intervalAt(const ProfileProperty::Entry& entry, int i) {
    const DynArray<MaterialInterval>& list = entry.intervals;
    Interval out{list[i].start, list[i].end, list[i].material};
    // cached[0] is the index of the first interval of the joined pair. Joining 0 to 0.3 with 0.3
    // to 1 gives 0 to 1 in the second one's material.
    if (entry.cached[0] == i && i + 1 < list.count()) {
        out.start = std::fmin(list[i].start, list[i + 1].end);
        out.end = std::fmax(list[i].end, list[i + 1].end);
        out.material = list[i + 1].material;
    }
    return out;
}

}  // namespace bevel_sampling_detail

int sampleBevelCrossSection(const ProfileGeometry* geometry, int shape,
                            const ProfileProperty::Entry* entry,
                            const BevelSamplingRequest& request, BevelCrossSection& out) {
    namespace d = bevel_sampling_detail;
    out.clear();
    if (geometry == nullptr) {
        std::fprintf(stderr, "bad sweep profile (1)!\n");
        return -1;
    }
    if (shape < 0 || shape >= geometry->numContours()) return -1;

    DynArray<Vector2> pts;
    d::contourPoints(*geometry, shape, pts);
    if (pts.count() < 2) return -1;
    if (request.isLathe) {
        double minX = pts[0].x;
        double maxX = pts[0].x;
        for (const Vector2& p : pts) {
            minX = std::fmin(minX, p.x);
            maxX = std::fmax(maxX, p.x);
        }
        // The middle of the x range decides, so a profile that crosses the axis is mirrored whole:
        // -30 to 10 becomes -10 to 30.
        if ((minX + maxX) * 0.5 < 0.0) {
            for (Vector2& p : pts)
                p.x = -p.x;
        }
    }
    const ContourRecord* record = geometry->contour(shape);
    // The closing segment is added before subdivision so that it is cut like the others. Ends
    // within 0.01 of each other already count as closed.
    if (record->type == Geo2Interface::kClosed) {
        const Vector2 gap = *pts.fromEnd(0) - pts[0];
        if (Vector2::dot(gap, gap) > 0.0001) pts.append(pts[0]);
    }
    if (request.meshingOn) d::subdivide(pts, request);

    bool flatStart = false;
    bool flatEnd = false;
    d::flatEnds(*geometry, flatStart, flatEnd);
    if ((flatStart || flatEnd) && pts.count() >= 2) {
        const int n = pts.count();
        DynArray<Vector2> rebuilt;
        rebuilt.append(pts[0]);
        // The crease point lies a tenth of the way along the first segment in x but keeps the
        // end's y: from (0, 0) to (20, 0) it is (2, 0).
        if (flatStart) rebuilt.append({0.9 * pts[0].x + 0.1 * pts[1].x, pts[0].y});
        for (int i = 1; i < n - 1; ++i)
            rebuilt.append(pts[i]);
        if (flatEnd) rebuilt.append({0.9 * pts[n - 1].x + 0.1 * pts[n - 2].x, pts[n - 1].y});
        rebuilt.append(pts[n - 1]);
        pts = rebuilt;
    }

    const int n = pts.count();
    DynArray<double> t;
    t.setCount(n);
    t[0] = 0.0;
    for (int i = 1; i < n; ++i)
        t[i] = t[i - 1] + (pts[i] - pts[i - 1]).length();
    // A cross-section of no length has no direction to build along.
    if (!(t[n - 1] > 0.0) || !std::isfinite(t[n - 1])) return -1;
    const double total = t[n - 1];
    for (double& value : t)
        value /= total;

    // Applied only on output; the lengths above are measured in profile units.
    const double scale = request.isLathe ? 1.0 : 0.01;
    if (entry == nullptr || entry->intervals.isEmpty()) {
        for (int i = 0; i < n; ++i)
            out.append(pts[i] * scale, 1.0 - t[i], 0);
        return 0;
    }

    int current = 0;
    d::Interval interval = d::intervalAt(*entry, 0);
    for (int i = 0; i < n; ++i) {
        // The 0.001 slack keeps a sample on a boundary in the earlier interval. A segment that
        // spans several intervals goes round once for each one entered. The walk only moves
        // forward, so intervals must be in rising order and the last must reach the final sample,
        // less the slack.
        while (t[i] > interval.end + 0.001) {
            // A joined pair counts as one: step past both.
            current += entry->cached[0] == current ? 2 : 1;
            if (current >= entry->intervals.count()) return -1;
            interval = d::intervalAt(*entry, current);
            const double span = t[i] - t[i - 1];
            // With samples at 0 and 1 and intervals 0 to 0.4 and 0.4 to 1, f is 0.4: a sample is
            // added 40% along the segment with v 0.6 and the second material, so the band changes
            // material exactly there.
            const double f = span > 0.0 ? (interval.start - t[i - 1]) / span : 0.0;
            out.append((pts[i - 1] * (1.0 - f) + pts[i] * f) * scale, 1.0 - interval.start,
                       interval.material);
        }
        out.append(pts[i] * scale, 1.0 - t[i], interval.material);
    }
    return 0;
}
