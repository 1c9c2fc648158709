#include "objects/face_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/math_constants.h"
#include "geometry/geo2_interface.h"
#include "objects/outline_offset.h"

namespace face_outline_detail {

// The smallest face offset: a face exactly on the outline would share its edges with
// neighbouring letters and flicker where they touch.
constexpr double kMinFaceOffset = 0.03;
constexpr double kWeldDistance = 0.001;
constexpr double kMinPointGap2 = 0.0001;  // squared

Vector2 unitOf(const Vector2& v) {
    const double length = v.length();
    return length > 0.0 ? v * (1.0 / length) : v;
}

// Offset points closer than 0.01 to the last kept one (or, at the end, to the first) are dropped.
void cleanLoop(const DynArray<Vector2>& in, DynArray<Vector2>& out) {
    out.setCount(0);
    if (in.isEmpty()) return;
    out.append(in[0]);
    for (int i = 1; i < in.count(); ++i) {
        const Vector2 d = in[i] - *out.fromEnd(0);
        if (Vector2::dot(d, d) > kMinPointGap2) out.append(in[i]);
    }
    if (out.count() > 1) {
        const Vector2 d = *out.fromEnd(0) - out[0];
        if (Vector2::dot(d, d) < kMinPointGap2) out.setCount(out.count() - 1);
    }
}

bool hasVertex(const PolyShape2& s, int e) {
    return e >= 0 && e < s.prec.count() && s.prec[e].vertexID >= 0 &&
           s.prec[e].vertexID < s.vertices.count();
}

// Twice the signed area of a closed point loop (positive counter-clockwise, y up).
double doubleArea(const DynArray<Vector2>& loop) {
    double sum = 0.0;
    for (int i = 0, j = loop.count() - 1; i < loop.count(); j = i++)
        sum += loop[j].x * loop[i].y - loop[i].x * loop[j].y;
    return sum;
}

inline double cross(const Vector2& o, const Vector2& a, const Vector2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether two edges cross at a point inside both (touching ends and collinear runs do not count:
// those are welded, not united). Inline: the sweep asks it for every pair of edges side by side.
inline bool edgesCross(const Vector2& a0, const Vector2& a1, const Vector2& b0, const Vector2& b1) {
    const double d1 = cross(a0, a1, b0);
    const double d2 = cross(a0, a1, b1);
    const double d3 = cross(b0, b1, a0);
    const double d4 = cross(b0, b1, a1);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether any two edges of the loops cross: edges sorted by their left end are swept left to
// right, each compared only with the edges whose x range it overlaps. Edges whose y ranges do not
// meet cannot cross: most pairs are passed over on that.
bool loopsCross(const PointLoopList& loops) {
    struct Edge {
        double minX;
        double maxX;
        double minY;
        double maxY;
        Vector2 a;
        Vector2 b;
    };
    std::vector<Edge> edges;
    size_t count = 0;
    for (const DynArray<Vector2>& loop : loops)
        count += static_cast<size_t>(loop.count());
    edges.reserve(count);
    for (const DynArray<Vector2>& loop : loops)
        for (int i = 0, j = loop.count() - 1; i < loop.count(); j = i++)
            edges.push_back(Edge{std::min(loop[j].x, loop[i].x), std::max(loop[j].x, loop[i].x),
                                 std::min(loop[j].y, loop[i].y), std::max(loop[j].y, loop[i].y),
                                 loop[j], loop[i]});
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return l.minX < r.minX; });
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        for (size_t k = i + 1; k < edges.size() && edges[k].minX <= e.maxX; ++k) {
            const Edge& f = edges[k];
            if (f.maxY < e.minY || f.minY > e.maxY) continue;
            if (edgesCross(e.a, e.b, f.a, f.b)) return true;
        }
    }
    return false;
}

// As uniteCrossingLoops; loops is left holding the face's loops as read when nothing was united.
int uniteCrossing(PolyShape2& face, PointLoopList& loops);

}  // namespace face_outline_detail

int uniteCrossingLoops(PolyShape2& face) {
    PointLoopList loops;
    return face_outline_detail::uniteCrossing(face, loops);
}

int face_outline_detail::uniteCrossing(PolyShape2& face, PointLoopList& loops) {
    namespace d = face_outline_detail;
    if (face.toPointLoops(loops) != 0 || !d::loopsCross(loops)) return 0;
    // Outlines are filled by the non-zero rule in whichever direction the file draws them: turn
    // every loop so that the filled parts wind counter-clockwise, then keep the boundary of the
    // region covered at least once.
    double area = 0.0;
    for (const DynArray<Vector2>& loop : loops)
        area += d::doubleArea(loop);
    if (area < 0.0) {
        for (DynArray<Vector2>& loop : loops)
            std::reverse(loop.begin(), loop.end());
    }
    PolyShape2::fromPointLoops(loops, face);
    // Contours that touch (shared corners, common in CJK letters) share one vertex first: the
    // union would otherwise nudge the two copies apart at random and lose track of which edges
    // bound the region.
    face.mergeCloseVertices(d::kWeldDistance, 0.0);
    face.resolveOverlaps();
    return 1;
}

void loopPoints(const PolyShape2& shape, int start, DynArray<Vector2>& out) {
    using face_outline_detail::hasVertex;
    out.setCount(0);
    int e = start;
    // A sound loop comes back to its start; a broken one ends at a bad link or after every
    // entry has been seen once.
    for (int steps = 0; steps < shape.prec.count() && hasVertex(shape, e); ++steps) {
        out.append(shape.vertices[shape.prec[e].vertexID]);
        e = shape.prec[e].next;
        if (e == start) break;
    }
}

int offsetFaceLoops(PolyShape2& face, double offset, double shadingAngle) {
    namespace d = face_outline_detail;
    DynArray<int> starts;
    DynArray<int> depths;
    face.findLoops(starts, depths, true);

    PolyShape2 rebuilt;
    DynArray<Vector2> points;
    DynArray<Vector2> moved;
    DynArray<Vector2> cleaned;
    const DynArray<Vector2> noNormals;
    for (int start : starts) {
        loopPoints(face, start, points);
        offsetFaceOutline(points, offset, moved);
        d::cleanLoop(moved, cleaned);
        if (cleaned.count() > 2) rebuilt.addLoop(cleaned, noNormals);
    }

    // Weld, drop points on straight runs, and renumber so that entry k starts at point k.
    rebuilt.mergeCloseVertices(d::kWeldDistance, 0.0);
    rebuilt.removeCollinear(d::kWeldDistance);
    // The fold repair mends only folds against nearby edges: a sharp corner grown across a far
    // part of its own or another loop (a stroke tip close under another stroke) would still cut
    // through the sides, so what crosses is united once more.
    PointLoopList loops;
    // Loops that cross nothing stay as the union's test read them.
    if (d::uniteCrossing(rebuilt, loops) != 0) rebuilt.toPointLoops(loops);
    face.clear();
    for (const DynArray<Vector2>& loop : loops) {
        if (loop.count() > 2) face.addLoop(loop, noNormals);
    }

    // Corners sharper than the shading angle get their point twice, so the sides crease there.
    const double limit = std::cos((shadingAngle > 0.0 ? shadingAngle : 0.0) * ::kDegreesToRadians);
    const int entries = face.prec.count();
    for (int e = 0; e < entries; ++e) {
        const int e1 = face.prec[e].next;
        if (e1 < 0 || e1 >= face.prec.count()) continue;
        const int e2 = face.prec[e1].next;
        if (e2 < 0 || e2 >= face.prec.count()) continue;
        const int v0 = face.prec[e].vertexID;
        const int v1 = face.prec[e1].vertexID;
        const int v2 = face.prec[e2].vertexID;
        if (v0 < 0 || v1 < 0 || v2 < 0) continue;
        const Vector2 a = face.vertices[v1] - face.vertices[v0];
        const Vector2 b = face.vertices[v2] - face.vertices[v1];
        if (a.length() < 0.0001 || b.length() < 0.0001) continue;
        if (Vector2::dot(d::unitOf(a), d::unitOf(b)) < limit) {
            const int added = face.prec.append(PrecEntry{v1, e1});
            face.prec[e].next = added;
        }
    }
    face.normals.setCount(0);
    return 0;
}

int buildFaceLoops(const Geo2Interface* outline, const FaceLoopRequest& request, PolyShape2& face) {
    face.clear();
    if (outline == nullptr) return 0;
    DynArray<int32_t> pointIndices;
    DynArray<int32_t> normalIndices;
    DynArray<Vector2> points;
    DynArray<Vector2> rotated;
    const DynArray<Vector2> noNormals;
    for (int c = 0; c < outline->numContours(); ++c) {
        int type = 0;
        int shapeNumber = 0;
        outline->getContour(c, type, shapeNumber, &pointIndices, &normalIndices, nullptr);
        const int np = pointIndices.count();
        if (np == 0 || (!request.noodle && np < 3)) continue;
        if (np != normalIndices.count()) {
            std::fprintf(stderr, "missing normals on profile.\n");
            continue;
        }
        points.setCount(np);
        int first = 0;
        for (int i = 0; i < np; ++i) {
            points[i] = *outline->point(pointIndices[i]);
            const Vector2& p = points[i];
            const Vector2& best = points[first];
            if (p.y < best.y || (p.y == best.y && p.x < best.x)) first = i;
        }
        rotated.setCount(np);
        for (int i = 0; i < np; ++i)
            rotated[i] = points[(first + i) % np];
        face.addLoop(rotated, noNormals);
    }
    if (face.prec.isEmpty()) return 0;
    // Contours that overlap (common in modern fonts) would make caps and sides that cut through
    // each other; their union is the face the outline fills.
    if (!request.noodle) uniteCrossingLoops(face);

    if (!request.noodle) {
        // The offset finds and turns the loops itself.
        const double offset =
            std::fabs(request.frontFaceOffset) > face_outline_detail::kMinFaceOffset
                ? request.frontFaceOffset
                : face_outline_detail::kMinFaceOffset;
        offsetFaceLoops(face, offset, request.shadingAngle);
    } else {
        face.orientLoops();
    }
    if (request.spikeAngle != 0.0) face.spikeCorners(request.spikeAngle, request.pullBackDistance);
    face.normals.setCount(0);
    return 0;
}
