#pragma once

// The outline offsetting as it was before its closeness tests went through a grid of edges: every
// test scanned the whole outline. Kept as the oracle the grid version must match point for point.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/wrapping_int.h"
#include "geometry/line2.h"
#include "objects/outline_proximity.h"

namespace outline_offset_reference {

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
inline Vector2 unitOf(const Vector2& d) {
    return d.normalized();
}

inline double cross(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

// The corner point of an ordinary corner: the meeting point of both edge lines
// moved by d to the right, or the outgoing edge's offset when they are (nearly)
// parallel.
inline Vector2 cornerPoint(const Vector2& p, const Line2& in, const Line2& out, double dot,
                           double d) {
    if (dot > kParallelDot) return p - out.n * d;
    Vector2 meet;
    if (in.offsetCopy(-d).intersectLine(out.offsetCopy(-d), meet)) return meet;
    return p - out.n * d;
}

inline bool nearOutline(const Vector2& p, const DynArray<Vector2>& outline, double limit) {
    int edge = 0;
    return findEdgeNearPoint(p, outline, limit, edge);
}

inline int offsetImpl(const DynArray<Vector2>& outline, double d, DynArray<Vector2>& result,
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

    // Corner points, and the unit edge directions kept for the rescue pass.
    DynArray<Vector2> inDir;
    DynArray<Vector2> outDir;
    inDir.setCount(n);
    outDir.setCount(n);
    for (int i = 0; i < n; ++i) {
        const Line2 in = previousEdgeLine(outline, i);
        const Line2 out = nextEdgeLine(outline, i);
        const Vector2 u = unitOf(in.d);
        const Vector2 w = unitOf(out.d);
        inDir[i] = u;
        outDir[i] = w;
        const double dot = Vector2::dot(u, w);
        const double turn = std::atan2(cross(u, w), dot);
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
    DynArray<int> bad;
    DynArray<int> midBad;
    bad.setCount(n);
    midBad.setCount(n);
    int start = -1;
    for (int i = 0; i < n; ++i) {
        bad[i] = nearOutline(result[i], outline, limit) ? 1 : 0;
        if (start < 0 && !bad[i]) start = i;
    }

    if (start < 0) {
        // Every point is folded: rescue sharp right turns whose outgoing edge is
        // short.
        for (int i = 0; i < n; ++i) {
            const Vector2& u = inDir[i];
            const Vector2& w = outDir[i];
            if (!(cross(u, w) < kRescueCross)) continue;
            const Vector2& p = outline[i];
            const int next = wrapIndex(i + 1, n);
            if (!((p - outline[next]).length() < kShortNeighbour)) continue;
            if (!(Vector2::dot(u, w) <= kParallelDot)) continue;
            Vector2 q;
            const Line2 in = previousEdgeLine(outline, i).offsetCopy(-d);
            const Line2 out = nextEdgeLine(outline, i).offsetCopy(-d);
            if (!in.intersectLine(out, q) || nearOutline(q, outline, limit)) continue;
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
            (bad[i] && bad[next] && nearOutline((result[i] + result[next]) * 0.5, outline, limit))
                ? 1
                : 0;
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
        int e = i + 1;  // a search that meets no edge: the run's own corner blocks it
        clearancePointOnSegment(outline, anchor, result[k], limit, q, e);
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
        } else {
            std::printf("no fan %d %d (diff %d/%d)\n", wrapIndex(j, n), wrapIndex(e, n), diff, n);
        }
    }
    return 0;
}

inline int offsetOutlineReference(const DynArray<Vector2>& outline, double d,
                                  DynArray<Vector2>& result) {
    return offsetImpl(outline, d, result, false);
}

inline int offsetFaceOutlineReference(const DynArray<Vector2>& outline, double d,
                                      DynArray<Vector2>& result) {
    return offsetImpl(outline, d, result, true);
}

}  // namespace outline_offset_reference
