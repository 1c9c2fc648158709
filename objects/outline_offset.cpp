#include "objects/outline_offset.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/wrapping_int.h"
#include "geometry/line2.h"
#include "objects/outline_proximity.h"

namespace outline_offset_detail {

// Turns sharper than 30 degrees (radians) may be rescued from a neighbour's
// short edge.
constexpr double kSharpTurn = 0.5235987833333333;
// sin(-10 degrees): a right turn beyond this may be rescued when nothing else
// is free.
constexpr double kRescueCross = -0.17364817766693033;
// Above this dot product of the unit edge directions the edges count as
// parallel.
constexpr double kParallelDot = 0.9999;
// Raw neighbours closer than this make the corner use the other edge's normal.
constexpr double kShortNeighbour = 0.01;
// Offset points closer than this share of d to the outline are folded.
constexpr double kClearance = 0.999;
// A blocking edge this many indices from the run's end marks a local fold that
// can be fanned.
constexpr int kFanReach = 5;

// Unit vector of d, or d itself when it has no length.
Vector2 unitOf(const Vector2& d) {
    return d.normalized();
}

double cross(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

// The corner point of an ordinary corner: the meeting point of both edge lines
// moved by d to the right, or the outgoing edge's offset when they are (nearly)
// parallel.
Vector2 cornerPoint(const Vector2& p, const Line2& in, const Line2& out, double dot, double d) {
    if (dot > kParallelDot) return p - out.n * d;
    Vector2 meet;
    if (in.offsetCopy(-d).intersectLine(out.offsetCopy(-d), meet)) return meet;
    return p - out.n * d;
}

bool nearOutline(const Vector2& p, const EdgeProximityGrid& outline) {
    int edge = 0;
    return outline.findEdgeNearPoint(p, edge);
}

int offsetImpl(const DynArray<Vector2>& outline, double d, DynArray<Vector2>& result,
               bool faceVariant) {
    if (&outline == &result) {
        // Offsetting in place: the input must stay whole while the result is
        // written.
        const DynArray<Vector2> copy(outline);
        return offsetImpl(copy, d, result, faceVariant);
    }
    const int n = outline.count();
    result.setCount(n);
    if (n == 0) return 0;
    const double limit = kClearance * d;
    // Every closeness test below is against the outline at this one distance.
    const EdgeProximityGrid near(outline, limit);

    // Corner points. A corner's outgoing edge, when it has a length, is the next corner's
    // incoming one: its line is carried over rather than set up again.
    Line2 carried;
    bool carriedIsNext = false;
    for (int i = 0; i < n; ++i) {
        const Line2 in = carriedIsNext ? carried : previousEdgeLine(outline, i);
        carried.set(outline[i], outline[wrapIndex(i + 1, n)]);
        carriedIsNext = carried.lengthSquared() > 0.0;
        const Line2 out = carriedIsNext ? carried : nextEdgeLine(outline, i);
        const Vector2 u = unitOf(in.d);
        const Vector2 w = unitOf(out.d);
        const double dot = Vector2::dot(u, w);
        const double sine = cross(u, w);
        // A turn whose tangent is under a half (26.6 degrees), most corners of a flattened
        // curve, is told without its angle: it lies far from 30 degrees either way.
        const bool gentle = dot > 0.0 && std::fabs(sine) < 0.5 * dot;
        const double turn = gentle ? 0.0 : std::atan2(sine, dot);
        const bool sharp = (faceVariant && d < 0.0) ? turn > kSharpTurn : turn < -kSharpTurn;
        const Vector2& p = outline[i];
        if (sharp) {
            const double before = (p - outline[wrapIndex(i - 1, n)]).length();
            const double after = (p - outline[wrapIndex(i + 1, n)]).length();
            if (before < kShortNeighbour) {
                result[i] = p - out.n * d;
                continue;
            }
            if (after < kShortNeighbour) {
                result[i] = p - in.n * d;
                continue;
            }
        }
        result[i] = cornerPoint(p, in, out, dot, d);
    }

    // Closeness flags; with d <= 0 no point is ever near, so nothing below
    // changes.
    DynArray<uint8_t> bad;
    DynArray<uint8_t> midBad;
    bad.setCount(n);
    midBad.setCount(n);
    int start = -1;
    for (int i = 0; i < n; ++i) {
        bad[i] = nearOutline(result[i], near) ? 1 : 0;
        if (start < 0 && !bad[i]) start = i;
    }

    if (start < 0) {
        // Every point is folded: rescue sharp right turns whose outgoing edge is
        // short.
        for (int i = 0; i < n; ++i) {
            // The unit edge directions of the corner pass, measured again.
            const Vector2 u = unitOf(previousEdgeLine(outline, i).d);
            const Vector2 w = unitOf(nextEdgeLine(outline, i).d);
            if (!(cross(u, w) < kRescueCross)) continue;
            const Vector2& p = outline[i];
            const int next = wrapIndex(i + 1, n);
            if (!((p - outline[next]).length() < kShortNeighbour)) continue;
            if (!(Vector2::dot(u, w) <= kParallelDot)) continue;
            Vector2 q;
            const Line2 in = previousEdgeLine(outline, i).offsetCopy(-d);
            const Line2 out = nextEdgeLine(outline, i).offsetCopy(-d);
            if (!in.intersectLine(out, q) || nearOutline(q, near)) continue;
            result[i] = q;
            result[next] = q;
            bad[i] = 0;
            bad[next] = 0;
            start = i;
        }
        if (start < 0) {
            Vector2 sum;
            for (const Vector2& p : outline)
                sum = sum + p;
            const Vector2 centroid = sum * (1.0 / n);
            for (int i = 0; i < n; ++i)
                result[i] = centroid;
            return 0;
        }
    }

    for (int i = 0; i < n; ++i) {
        const int next = wrapIndex(i + 1, n);
        midBad[i] =
            (bad[i] && bad[next] && nearOutline((result[i] + result[next]) * 0.5, near)) ? 1 : 0;
    }

    // Fan repair: collapse each local fold onto the last free point before it.
    for (int i = start; i < start + n; ++i) {
        const int k = wrapIndex(i, n);
        const int prev = wrapIndex(i - 1, n);
        if (!bad[k]) continue;
        Vector2 anchor;
        if (!bad[prev]) {
            anchor = result[prev];
        } else if (!midBad[prev]) {
            anchor = (result[prev] + result[k]) * 0.5;
        } else {
            continue;
        }
        Vector2 q;
        // A search that meets no edge saw a fold shorter than its step (a sharp
        // notch whose corner point is doubled): the run's own corner blocks it.
        int e = i + 1;
        near.clearancePointOnSegment(anchor, result[k], q, e);
        // The run may cover at most the whole outline; an all-bad ring would
        // otherwise never end.
        int j = i + 1;
        while (j < i + n && bad[wrapIndex(j, n)] && midBad[wrapIndex(j - 1, n)])
            ++j;
        const int diff = std::abs(j - e) % n;
        if (diff <= kFanReach) {
            for (int m = i; m < j; ++m)
                result[wrapIndex(m, n)] = q;
            i = j - 1;  // the run's end point is examined next
        }
        // A run too long to fan keeps its offset points: an ordinary outcome, nothing to report.
    }
    return 0;
}

}  // namespace outline_offset_detail

int offsetOutline(const DynArray<Vector2>& outline, double d, DynArray<Vector2>& result) {
    return outline_offset_detail::offsetImpl(outline, d, result, false);
}

int offsetFaceOutline(const DynArray<Vector2>& outline, double d, DynArray<Vector2>& result) {
    return outline_offset_detail::offsetImpl(outline, d, result, true);
}
