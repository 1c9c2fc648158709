// Cutting the loops of a PolyShape2 in place: along a line, along the lines of
// a grid, and to an angular sector about the shape's centre.
#include "geometry/poly_shape2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/box2.h"
#include "core/math_constants.h"
#include "geometry/bearings.h"
#include "geometry/diagnostic_print.h"
#include "geometry/line2.h"
#include "geometry/segment_intersection.h"
#include "geometry/sort_compare.h"

namespace poly_shape2_cuts_detail {

// Crossings nearer than this fraction of an edge to one of its ends are taken
// at that end.
constexpr double kEndFraction = 0.001;
// A tile size from a file can be tiny; beyond this many lines on one axis the
// grid is refused rather than cutting for hours.
constexpr double kMaxGridLines = 1000.0;
// Sector rays ignore edges shorter than this.
constexpr double kMinRayEdge = 0.0001;
// Loops whose first turn about the centre is smaller than this give no
// direction yet.
constexpr double kDirectionDegrees = 10.0;
// Vertices this close in bearing to a sector end lie on its ray.
constexpr double kOnRayDegrees = 0.001;

// Where the outline meets a cut line: the entry and the position along the
// line.
struct CutSite {
    int entry = -1;
    double param = 0.0;
};

bool isEntry(const PolyShape2& s, int e) {
    return e >= 0 && e < s.prec.count();
}

bool hasVertex(const PolyShape2& s, int e) {
    return isEntry(s, e) && s.prec[e].vertexID >= 0 && s.prec[e].vertexID < s.vertices.count();
}

// Successor of e when both carry a vertex, so that e starts an edge; else -1.
int edgeEnd(const PolyShape2& s, int e) {
    if (!hasVertex(s, e)) return -1;
    const int n = s.prec[e].next;
    return hasVertex(s, n) ? n : -1;
}

Vector2 normalAt(const PolyShape2& s, int vertex) {
    return vertex >= 0 && vertex < s.normals.count() ? s.normals[vertex] : Vector2{};
}

// Appends a vertex at fraction t of the edge from vertex va to vertex vb, with
// its interpolated normal when the shape carries normals; returns the new
// vertex.
int appendEdgePoint(PolyShape2& s, const Vector2& point, int va, int vb, double t) {
    if (!s.normals.isEmpty()) s.normals.append(normalAt(s, va) * (1.0 - t) + normalAt(s, vb) * t);
    return s.vertices.append(point);
}

bool onBearing(double angle, double bearing) {
    return std::fabs(turnBetween(bearing, angle)) <= kOnRayDegrees;
}

// The first and last grid index of one axis, or false when the grid has too
// many lines.
bool gridRange(double step, double offset, double lo, double hi, double& first, double& last) {
    first = std::trunc((lo - offset) / step);
    last = std::trunc((hi - offset) / step);
    return std::isfinite(first) && std::isfinite(last) && last - first + 1.0 <= kMaxGridLines;
}

// Cuts (split false) or splits the edges starting at the given entries along the line.
// The entries must be ascending and exist before the call; without a list every entry
// existing before the call is taken. An edge that does not cross the line is left alone,
// so a list that holds at least every crossing edge gives the result of the full scan.
int cutEdges(PolyShape2& s, const Line2& line, const int* entries, int entryCount, bool split) {
    // Edges leaving the positive side, and edges entering it.
    DynArray<CutSite> leaving(0, 10);
    DynArray<CutSite> entering(0, 10);
    const int before = s.prec.count();
    const int count = entries ? entryCount : before;
    for (int k = 0; k < count; ++k) {
        const int e = entries ? entries[k] : k;
        const int n = edgeEnd(s, e);
        if (n < 0) continue;
        const int va = s.prec[e].vertexID;
        const int vb = s.prec[n].vertexID;
        const Vector2 a = s.vertices[va];
        const Vector2 b = s.vertices[vb];
        const double da = line.signedDistance(a);
        const double db = line.signedDistance(b);
        if (!((da <= 0.0 && db > 0.0) || (db <= 0.0 && da > 0.0))) continue;
        const double t = da / (da - db);
        const Vector2 p = a * (1.0 - t) + b * t;
        if (split) {
            // Crossings near an end are left to that end.
            if (t < kEndFraction || t > 1.0 - kEndFraction) continue;
            const int vertex = appendEdgePoint(s, p, va, vb, t);
            s.prec[e].next = s.prec.append({vertex, n});
            continue;
        }
        const double param = line.projectParam(p);
        DynArray<CutSite>& sites = da > db ? leaving : entering;
        if (t >= kEndFraction && t <= 1.0 - kEndFraction) {
            // The crossing point, named by one entry on each side of the cut.
            const int vertex = appendEdgePoint(s, p, va, vb, t);
            const int first = s.prec.count();
            s.prec.append({vertex, first + 1});
            s.prec.append({vertex, n});
            s.prec[e].next = first;
            sites.append({first, param});
        } else if (t > 1.0 - kEndFraction) {
            // The line passes through the edge's end.
            const int added = s.prec.append({vb, n});
            s.prec[e].next = added;
            sites.append({added, param});
        } else {
            // The line passes through the edge's start.
            const int added = s.prec.count();
            s.prec.append({va, e});
            for (int j = 0; j < added; ++j)
                if (s.prec[j].next == e) s.prec[j].next = added;
            sites.append({added, param});
        }
    }
    if (leaving.isEmpty() && entering.isEmpty()) return 0;
    if (leaving.count() != entering.count()) {
        diagnosticPrint("exception:  number of cuts sites differs in 2d clip.\n");
        return -1;
    }
    auto byParam = [](const CutSite& x, const CutSite& y) { return compareCutSiteParam(x, y) < 0; };
    std::stable_sort(leaving.begin(), leaving.end(), byParam);
    std::stable_sort(entering.begin(), entering.end(), byParam);
    // Pairing crossings in order along the line closes one piece on each side per pair.
    for (int k = 0; k < leaving.count(); ++k)
        std::swap(s.prec[leaving[k].entry].next, s.prec[entering[k].entry].next);
    return 0;
}

// The lines of one grid axis, in ascending order, each applied to the edges that reach it
// rather than to the whole list: every edge waits in the bucket of the next line its extent
// touches. A cut only shortens the edge it cuts and appends new ones, so after each line
// the edges it looked at and the entries it appended move on to their next line. The
// result is that of applying every line to every entry, in the same order.
int cutGridAxis(PolyShape2& s, bool vertical, double step, double offset, double first, double last,
                bool split) {
    std::vector<double> at;
    for (double i = first; i <= last; i += 1.0)
        at.push_back(offset + i * step);
    const int lines = static_cast<int>(at.size());
    std::vector<std::vector<int>> waiting(at.size());
    // Puts the edge starting at e in the bucket of the first line after line `after` that
    // lies within its extent.
    auto moveOn = [&](int e, int after) {
        const int n = edgeEnd(s, e);
        if (n < 0) return;
        const Vector2 a = s.vertices[s.prec[e].vertexID];
        const Vector2 b = s.vertices[s.prec[n].vertexID];
        const double ca = vertical ? a.x : a.y;
        const double cb = vertical ? b.x : b.y;
        const double lo = std::min(ca, cb);
        const double hi = std::max(ca, cb);
        const auto next = std::lower_bound(at.begin() + after + 1, at.end(), lo);
        if (next != at.end() && *next <= hi)
            waiting[static_cast<size_t>(next - at.begin())].push_back(e);
    };
    for (int e = 0; e < s.prec.count(); ++e)
        moveOn(e, -1);
    for (int j = 0; j < lines; ++j) {
        std::vector<int> edges;
        edges.swap(waiting[static_cast<size_t>(j)]);
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        const double c = at[static_cast<size_t>(j)];
        const Line2 line = vertical ? Line2({c, 0.0}, {c, 1.0}) : Line2({0.0, c}, {1.0, c});
        const int before = s.prec.count();
        if (cutEdges(s, line, edges.data(), static_cast<int>(edges.size()), split) < 0) return -1;
        for (const int e : edges)
            moveOn(e, j);
        for (int e = before; e < s.prec.count(); ++e)
            moveOn(e, j);
    }
    return 0;
}

// Per-call state of cutToSector: one mark per entry, grown as entries are
// appended.
struct SectorCut {
    PolyShape2& shape;
    Vector2 centre;
    double a = 0.0;  // wrapped start bearing
    double b = 0.0;  // wrapped end bearing
    double span = 0.0;
    double rayLength = 0.0;
    std::vector<uint8_t> marks;

    bool marked(int e) const {
        return e >= 0 && static_cast<size_t>(e) < marks.size() && marks[static_cast<size_t>(e)];
    }
    void mark(int e) {
        if (static_cast<size_t>(e) >= marks.size()) marks.resize(static_cast<size_t>(e) + 1, 0);
        marks[static_cast<size_t>(e)] = 1;
    }
    double bearingOf(int e) const {
        return angleAbout(shape.vertices[shape.prec[e].vertexID], centre);
    }
    bool inArc(int e) const { return angleInArc(bearingOf(e), a, b, span); }
    // Bound on any walk, so that a list whose links never return cannot keep a
    // walk going.
    int walkLimit() const { return 2 * shape.prec.count() + 2; }

    // Marks the loop through s; true when it is closed.
    bool markLoop(int s) {
        int e = s;
        for (int steps = 0; steps < walkLimit(); ++steps) {
            mark(e);
            e = shape.prec[e].next;
            if (e == s) return true;
            if (!hasVertex(shape, e) || marked(e)) return false;
        }
        return false;
    }

    // Inserts where the ray at the bearing first crosses an edge of the loop
    // through s.
    void rayCut(int s, double bearing) {
        const double radians = bearing * kDegreesToRadians;
        const Vector2 tip = centre + Vector2{std::sin(radians), std::cos(radians)} * rayLength;
        int e = s;
        for (int steps = 0; steps < walkLimit(); ++steps) {
            const int n = edgeEnd(shape, e);
            if (n < 0) return;
            const int va = shape.prec[e].vertexID;
            const int vb = shape.prec[n].vertexID;
            const Vector2 from = shape.vertices[va];
            const Vector2 edge = shape.vertices[vb] - from;
            Vector2 crossing;
            if (edge.length() >= kMinRayEdge &&
                intersectSegments(centre, tip, from, shape.vertices[vb], crossing)) {
                const double t = Vector2::dot(crossing - from, edge) / Vector2::dot(edge, edge);
                if (t > kEndFraction && t < 1.0 - kEndFraction) {
                    const int vertex = appendEdgePoint(shape, crossing, va, vb, t);
                    const int added = shape.prec.append({vertex, n});
                    shape.prec[e].next = added;
                    mark(added);
                    return;
                }
            }
            e = n;
            if (e == s) return;
        }
    }

    // Whether the loop through s runs with growing bearings about the centre.
    bool runsUp(int s) const {
        const double start = bearingOf(s);
        int e = shape.prec[s].next;
        for (int steps = 0; steps < walkLimit() && e != s && hasVertex(shape, e); ++steps) {
            const double turn = turnBetween(start, bearingOf(e));
            if (std::fabs(turn) > kDirectionDegrees) return turn >= 0.0;
            e = shape.prec[e].next;
        }
        return start <= 0.0;
    }

    // Walks the loop from start and deletes each successor for which
    // drop(predecessor, successor) holds; returns the entry where the walk
    // stopped.
    template <typename Drop>
    int deleteSuccessors(int start, Drop drop) {
        int cur = start;
        for (int steps = 0; steps < walkLimit(); ++steps) {
            const int n = shape.prec[cur].next;
            if (!hasVertex(shape, n)) break;
            if (drop(cur, n)) {
                shape.prec[cur].next = shape.prec[n].next;
                shape.prec[n].vertexID = -1;
                if (n == start) break;
                continue;
            }
            cur = n;
            if (cur == start) break;
        }
        return cur;
    }

    bool sameCutBearing(int p, int q) const {
        const double ap = bearingOf(p);
        const double aq = bearingOf(q);
        return (onBearing(ap, a) && onBearing(aq, a)) || (onBearing(ap, b) && onBearing(aq, b));
    }

    // Closes the loop through the centre after its first vertex on the given ray.
    void insertCentre(int start, double bearing) {
        int e = start;
        for (int steps = 0; steps < walkLimit() && hasVertex(shape, e); ++steps) {
            if (onBearing(bearingOf(e), bearing)) {
                if (!shape.normals.isEmpty()) shape.normals.append(Vector2{});
                const int vertex = shape.vertices.append(centre);
                const int added = shape.prec.append({vertex, shape.prec[e].next});
                shape.prec[e].next = added;
                mark(added);
                return;
            }
            e = shape.prec[e].next;
            if (e == start) return;
        }
    }

    void cutLoop(int s) {
        const bool closed = markLoop(s);
        rayCut(s, a);
        rayCut(s, b);
        bool centreAfterA = closed ? runsUp(s) : true;
        if (span >= 0.0) centreAfterA = !centreAfterA;
        const int kept = deleteSuccessors(s, [this](int, int n) { return !inArc(n); });
        if (!hasVertex(shape, kept)) return;  // nothing of the loop lies in the sector
        const int trimmed =
            deleteSuccessors(kept, [this](int p, int n) { return sameCutBearing(p, n); });
        if (!hasVertex(shape, trimmed)) return;
        insertCentre(trimmed, centreAfterA ? a : b);
    }
};

}  // namespace poly_shape2_cuts_detail

int PolyShape2::cutAlongLine(const Line2& line) {
    // The link index of a triangulation under way does not follow these edits.
    linksChanged();
    return poly_shape2_cuts_detail::cutEdges(*this, line, nullptr, 0, false);
}

int PolyShape2::splitAlongLine(const Line2& line) {
    // The link index of a triangulation under way does not follow these edits.
    linksChanged();
    return poly_shape2_cuts_detail::cutEdges(*this, line, nullptr, 0, true);
}

int PolyShape2::cutToGrid(double stepX, double stepY, double offsetX, double offsetY, int mode) {
    // The link index of a triangulation under way does not follow these edits.
    linksChanged();
    namespace d = poly_shape2_cuts_detail;
    Box2 box;
    for (int e = 0; e < prec.count(); ++e) {
        if (!d::hasVertex(*this, e)) continue;
        box.include(vertices[prec[e].vertexID].x, vertices[prec[e].vertexID].y);
    }
    if (box.xMin > box.xMax) return 0;

    // Both axes are checked before anything is cut, so a refused grid leaves the shape as
    // it was.
    const bool vertical = stepX > 0.0 && std::isfinite(stepX);
    const bool horizontal = stepY > 0.0 && std::isfinite(stepY);
    double firstX = 0.0;
    double lastX = -1.0;
    double firstY = 0.0;
    double lastY = -1.0;
    if ((vertical && !d::gridRange(stepX, offsetX, box.xMin, box.xMax, firstX, lastX)) ||
        (horizontal && !d::gridRange(stepY, offsetY, box.yMin, box.yMax, firstY, lastY))) {
        diagnosticPrint("PolyShape2::cutToGrid: more than %d lines on one axis.\n",
                        static_cast<int>(d::kMaxGridLines));
        return -1;
    }
    const bool split = mode != 0;
    if (vertical && d::cutGridAxis(*this, true, stepX, offsetX, firstX, lastX, split) < 0)
        return -1;
    if (horizontal && d::cutGridAxis(*this, false, stepY, offsetY, firstY, lastY, split) < 0)
        return -1;
    return 0;
}

int PolyShape2::cutToSector(double startAngle, double endAngle) {
    // The link index of a triangulation under way does not follow these edits.
    linksChanged();
    namespace d = poly_shape2_cuts_detail;
    // Every bearing lies outside an arc without finite ends: the whole shape would go.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) {
        diagnosticPrint("PolyShape2::cutToSector: sector angles are not finite.\n");
        return -1;
    }
    Box2 box;
    for (const Vector2& v : vertices)
        box.include(v.x, v.y);
    if (!(box.xMin <= box.xMax && box.yMin <= box.yMax)) return 0;

    d::SectorCut cut{*this, {}, 0.0, 0.0, 0.0, 0.0, {}};
    cut.centre = {(box.xMin + box.xMax) / 2.0, (box.yMin + box.yMax) / 2.0};
    cut.a = wrapDegrees(static_cast<float>(startAngle));
    cut.b = wrapDegrees(static_cast<float>(endAngle));
    cut.span = endAngle - startAngle;
    // Longer than any distance from the centre to a vertex, whatever the shape's
    // size.
    cut.rayLength = (box.xMax - box.xMin) + (box.yMax - box.yMin) + 1.0;
    cut.marks.assign(static_cast<size_t>(prec.count()), 0);

    for (int s = 0; s < prec.count(); ++s) {
        if (cut.marked(s) || !d::hasVertex(*this, s)) continue;
        cut.cutLoop(s);
    }
    return 0;
}
