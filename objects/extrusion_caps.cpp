#include "objects/extrusion_caps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/box2.h"
#include "geometry/packed_obj_db.h"
#include "objects/face_outline.h"
#include "objects/outline_parameters.h"

namespace extrusion_caps_detail {

constexpr double kWeldDistance = 0.001;
constexpr int kMaxPolygon = 4096;
// Twice the smallest polygon area a cap keeps.
constexpr double kMinPolygonArea2 = 1e-10;

// A cap's polygons as runs of one list of vertex ids: a letter's cap has hundreds of pieces of a
// few points each, and a list of its own for each was a heap block made and freed.
class CapPolygons {
  public:
    int count() const { return runs_.count(); }
    bool isEmpty() const { return runs_.isEmpty(); }
    void clear() {
        ids_.setCount(0);
        runs_.setCount(0);
    }
    // Room for this many ids and polygons in all, so that the lists grow once; both are written as
    // they are extended, so their new storage is not zero-filled.
    void reserve(int ids, int polygons) {
        if (ids > ids_.capacity()) ids_.reserveForOverwrite(ids);
        if (polygons > runs_.capacity()) runs_.reserveForOverwrite(polygons);
    }
    int size(int k) const { return runs_[k].count; }
    int* ids(int k) { return ids_.data() + runs_[k].first; }
    const int* ids(int k) const { return ids_.data() + runs_[k].first; }
    // Appends a polygon of n ids, which must not lie in this list.
    void append(const int* ids, int n) { runs_.append(Run{put(ids, n), n}); }
    // Polygon k becomes its first n ids.
    void shorten(int k, int n) { runs_[k].count = n; }
    // Polygon k becomes the n ids, which must not lie in this list.
    void replace(int k, const int* ids, int n) { runs_[k] = Run{put(ids, n), n}; }

  private:
    struct Run {
        int first = 0;
        int count = 0;
    };
    int put(const int* ids, int n) {
        const int first = ids_.count();
        ids_.setCount(first + n);
        std::copy(ids, ids + n, ids_.data() + first);
        return first;
    }
    DynArray<int> ids_;
    DynArray<Run> runs_;
};

Box2 pointBounds(const PolyShape2& shape) {
    Box2 box;
    for (const Vector2& v : shape.vertices)
        box.include(v.x, v.y);
    return box;
}

double unitSpan(double value, double lo, double hi) {
    return hi - lo > 0.0 ? (value - lo) / (hi - lo) : 0.0;
}

struct TileGrid {
    double tx = 1.0;
    double ty = 1.0;
    int c0 = 0;
    int r0 = 0;
    int columns = 1;
    int rows = 1;
};

TileGrid tileGrid(const Box2& box, const Vector2& tile) {
    TileGrid g;
    g.tx = tile.x > 0.0 ? tile.x : 1.0;
    g.ty = tile.y > 0.0 ? tile.y : 1.0;
    if (!(box.xMin <= box.xMax && box.yMin <= box.yMax)) return g;
    g.c0 = static_cast<int>(box.xMin / g.tx - 0.5);
    const int c1 = static_cast<int>(box.xMax / g.tx + 0.5);
    g.r0 = static_cast<int>(box.yMin / g.ty - 0.5);
    const int r1 = static_cast<int>(box.yMax / g.ty + 0.5);
    g.columns = c1 - g.c0 + 1;
    g.rows = r1 - g.r0 + 1;
    return g;
}

// The tile number of a polygon (mesh indices from first on) by its points as they lie in the cap's
// plane, before a lathe's turn: the grid is laid out there.
int tagOf(const TileGrid& g, const DynArray<Vector2>& points, int first,
          const DynArray<int>& polygon) {
    double mx = 0.0;
    double my = 0.0;
    for (int index : polygon) {
        mx += points[index - first].x;
        my += points[index - first].y;
    }
    mx /= polygon.count();
    my /= polygon.count();
    const int column = static_cast<int>((mx - g.c0 * g.tx) / g.tx);
    const int row = static_cast<int>((my - g.r0 * g.ty) / g.ty);
    return row * g.columns + column + 1;
}

// Spikes collapse, repeated positions go, and a closing repeat of the first point is dropped.
// Slivers of no area go too unless they are kept: a tiled cap's pieces may close on a straight
// run of outline points, and dropping such a piece would open the edges it shares. A dropped
// sliver's cleaned points are left in dropped when it is given.
void cleanPolygon(CapPolygons& polygons, int k, const PolyShape2& shape, bool keepSlivers,
                  DynArray<int>* dropped = nullptr) {
    int* ids = polygons.ids(k);
    const int n = polygons.size(k);
    for (int i = 0; i + 2 < n; ++i) {
        if (ids[i] == ids[i + 2]) ids[i + 1] = ids[i];
    }
    // Repeated points go in place: what is kept never lies past what is read.
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const int id = ids[i];
        if (kept > 0) {
            const Vector2& a = shape.vertices[ids[kept - 1]];
            const Vector2& b = shape.vertices[id];
            if (a.x == b.x && a.y == b.y) continue;
        }
        ids[kept++] = id;
    }
    if (kept > 1) {
        const Vector2& a = shape.vertices[ids[0]];
        const Vector2& b = shape.vertices[ids[kept - 1]];
        if (a.x == b.x && a.y == b.y) --kept;
    }
    polygons.shorten(k, kept);
    // A sliver left along a cut line covers nothing and would only double the edges it lies on.
    double area = 0.0;
    for (int i = 0; i < kept; ++i) {
        const Vector2& p = shape.vertices[ids[i]];
        const Vector2& q = shape.vertices[ids[i + 1 < kept ? i + 1 : 0]];
        area += p.x * q.y - q.x * p.y;
    }
    if (!keepSlivers && !(std::fabs(area) > kMinPolygonArea2)) {
        if (dropped != nullptr) {
            dropped->setCount(kept);
            std::copy(ids, ids + kept, dropped->data());
        }
        polygons.shorten(k, 0);
    }
}

uint64_t edgeKey(int from, int to) {
    return (uint64_t{static_cast<uint32_t>(from)} << 32) | static_cast<uint32_t>(to);
}

// A sliver dropped from the cap may have a point on the far side of its long edge (an outline
// corner a rounding error off the line of a diagonal): the sides and the sliver's short-edge
// neighbour end there, while the piece across the long edge runs straight past it, which leaves
// a crack. That piece takes the sliver's points lying on the edge they share, in order.
void joinSliverPoints(CapPolygons& polygons, const DynArray<DynArray<int>>& slivers,
                      const PolyShape2& shape) {
    if (slivers.isEmpty()) return;
    std::unordered_map<uint64_t, int> pieceOfEdge;  // directed edge -> polygon holding it
    for (int k = 0; k < polygons.count(); ++k) {
        const int* ids = polygons.ids(k);
        const int n = polygons.size(k);
        for (int i = 0; i < n; ++i)
            pieceOfEdge[edgeKey(ids[i], ids[(i + 1) % n])] = k;
    }
    struct OnEdge {
        double t;
        int id;
    };
    std::vector<OnEdge> between;
    for (const DynArray<int>& sliver : slivers) {
        const int n = sliver.count();
        for (int i = 0; i < n; ++i) {
            const int from = sliver[i];
            const int to = sliver[(i + 1) % n];
            const auto across = pieceOfEdge.find(edgeKey(to, from));
            if (across == pieceOfEdge.end()) continue;
            const Vector2 a = shape.vertices[from];
            const Vector2 ab = shape.vertices[to] - a;
            const double length2 = Vector2::dot(ab, ab);
            if (!(length2 > 0.0)) continue;
            between.clear();
            for (int j = 0; j < n; ++j) {
                const int id = sliver[j];
                if (id == from || id == to) continue;
                const double t = Vector2::dot(shape.vertices[id] - a, ab) / length2;
                if (t > 0.0 && t < 1.0) between.push_back({t, id});
            }
            if (between.empty()) continue;
            const int pieceIndex = across->second;
            const int* piece = polygons.ids(pieceIndex);
            const int pieceSize = polygons.size(pieceIndex);
            if (pieceSize + static_cast<int>(between.size()) > kMaxPolygon) continue;
            // The piece runs to -> from: the points go in from to's end.
            std::sort(between.begin(), between.end(),
                      [](const OnEdge& l, const OnEdge& r) { return l.t > r.t; });
            int at = 0;
            while (at < pieceSize && (piece[at] != to || piece[(at + 1) % pieceSize] != from))
                ++at;
            if (at == pieceSize) continue;
            // The piece starts at the first point taken, so that its fan has no flat triangle.
            DynArray<int> joined;
            for (const OnEdge& p : between)
                joined.append(p.id);
            for (int k = 1; k <= pieceSize; ++k)
                joined.append(piece[(at + k) % pieceSize]);
            pieceOfEdge.erase(edgeKey(to, from));
            for (int k = 0; k < joined.count(); ++k)
                pieceOfEdge[edgeKey(joined[k], joined[(k + 1) % joined.count()])] = pieceIndex;
            polygons.replace(pieceIndex, joined.data(), joined.count());
        }
    }
}

// The polygons of the shape's loops, as vertex lists: convex pieces while the triangulator gives
// them, then whatever loops remain whole.
void capPolygons(PolyShape2& shape, CapPolygons& polygons) {
    polygons.clear();
    if (shape.prec.isEmpty()) return;
    const int startSize = shape.prec.count();
    // A fan of m points hands out m - 2 entries, the last piece all of its own: the pieces come to
    // about one entry in four, their ids to half as many again as the entries.
    polygons.reserve(2 * startSize, startSize / 2 + 1);
    shape.buildVertexGrid();
    DynArray<int> ids;
    // Each round hands out at least one entry or ends; the bound only stops a corrupt list.
    for (int64_t rounds = 4 * int64_t{startSize} + 16; rounds > 0; --rounds) {
        int got = shape.extractConvexPolygon(ids, kMaxPolygon);
        if (got != 1 || ids.isEmpty()) {
            got = shape.extractLoop(ids, kMaxPolygon);
            if (got == 0) break;
        }
        if (!ids.isEmpty()) polygons.append(ids.data(), ids.count());
        if (shape.prec.count() > 3 * startSize) break;
    }
}

// Cuts the cap's convex pieces along the tile lines x = k·tx and y = k·ty. The outline reaches
// this already split along the same lines, exactly as the side rings are, so a cut never adds a
// point on the outline: the caps and the sides then share every boundary point and edge. Points
// added inside the face are shared by the two pieces on either side of the edge they cut.
class TileClipper {
  public:
    TileClipper(PolyShape2& shape, const Vector2& tile) : shape_(shape) {
        step_[0] = tile.x;
        step_[1] = tile.y;
        double extent = 1.0;
        for (const Vector2& v : shape.vertices)
            extent = std::fmax(extent, std::fmax(std::fabs(v.x), std::fabs(v.y)));
        eps_ = extent * 1e-9;
        markOutlineEnds();
    }

    // Edges the clipper must not cut (their ends are all the neighbouring surface has there).
    void keepWhole(int a, int b) { kept_.insert({std::min(a, b), std::max(a, b)}); }

    // Replaces the polygons by their pieces, each within one tile.
    void clip(CapPolygons& polygons) {
        std::vector<std::vector<int>> columns;
        std::vector<std::vector<int>> pieces;
        std::vector<int> polygon;
        for (int k = 0; k < polygons.count(); ++k) {
            polygon.assign(polygons.ids(k), polygons.ids(k) + polygons.size(k));
            columns.clear();
            cutAxis(polygon, 0, columns);
            for (std::vector<int>& column : columns)
                cutAxis(column, 1, pieces);
        }
        polygons.clear();
        for (const std::vector<int>& piece : pieces)
            polygons.append(piece.data(), static_cast<int>(piece.size()));
    }

  private:
    struct LineVertex {
        int64_t line;
        int vertex;
        bool operator==(const LineVertex& o) const { return line == o.line && vertex == o.vertex; }
    };
    struct LineEdge {
        int64_t line;
        int lo;
        int hi;
        bool operator==(const LineEdge& o) const {
            return line == o.line && lo == o.lo && hi == o.hi;
        }
    };
    static uint64_t mix(uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }
    struct Hash {
        size_t operator()(const LineVertex& k) const {
            return static_cast<size_t>(mix(static_cast<uint64_t>(k.line) * 0x9e3779b97f4a7c15ULL ^
                                           static_cast<uint32_t>(k.vertex)));
        }
        size_t operator()(const LineEdge& k) const {
            const uint64_t edge = (static_cast<uint64_t>(static_cast<uint32_t>(k.lo)) << 32) ^
                                  static_cast<uint32_t>(k.hi);
            return static_cast<size_t>(
                mix(static_cast<uint64_t>(k.line) * 0x9e3779b97f4a7c15ULL ^ mix(edge)));
        }
    };

    static int64_t lineId(int axis, int64_t k) { return k * 2 + axis; }
    double coord(int vertex, int axis) const {
        const Vector2& v = shape_.vertices[vertex];
        return axis == 0 ? v.x : v.y;
    }
    double lineAt(int axis, int64_t k) const { return static_cast<double>(k) * step_[axis]; }

    // -1, 0 or +1: the side of the line the vertex is taken to lie on.
    int side(int vertex, int axis, int64_t k) const {
        const double d = coord(vertex, axis) - lineAt(axis, k);
        if (std::fabs(d) <= eps_ || onLine_.count({lineId(axis, k), vertex}) != 0) return 0;
        return d > 0.0 ? 1 : -1;
    }

    // The first and last line of the axis within [lo, hi]; false when there is none.
    bool lineRange(int axis, double lo, double hi, int64_t& first, int64_t& last) const {
        const double step = step_[axis];
        if (!(step > 0.0) || !std::isfinite(step)) return false;
        const double f = std::ceil(lo / step);
        const double l = std::floor(hi / step);
        if (!(f <= l) || std::fabs(f) > 1e15 || std::fabs(l) > 1e15) return false;
        first = static_cast<int64_t>(f);
        last = static_cast<int64_t>(l);
        return true;
    }

    // An outline edge that still crosses a line crosses it within a thousandth of its length of
    // one end, where the side rings take no point: that end is taken to lie on the line.
    void markOutlineEnds() {
        const int count = shape_.prec.count();
        for (int e = 0; e < count; ++e) {
            const int n = shape_.prec[e].next;
            const int va = shape_.prec[e].vertexID;
            if (va < 0 || n < 0 || n >= count || shape_.prec[n].vertexID < 0) continue;
            const int vb = shape_.prec[n].vertexID;
            for (int axis = 0; axis < 2; ++axis) {
                const double a = coord(va, axis);
                const double b = coord(vb, axis);
                int64_t first = 0;
                int64_t last = -1;
                if (!lineRange(axis, std::fmin(a, b), std::fmax(a, b), first, last)) continue;
                for (int64_t k = first; k <= last; ++k) {
                    const int sa = side(va, axis, k);
                    const int sb = side(vb, axis, k);
                    if (sa * sb >= 0) continue;
                    const double c = lineAt(axis, k);
                    onLine_.insert(
                        {lineId(axis, k), std::fabs(a - c) <= std::fabs(b - c) ? va : vb});
                }
            }
        }
    }

    // The point where the line cuts the edge between two vertices, made once per edge and line.
    int crossing(int axis, int64_t k, int v, int w) {
        const LineEdge key{lineId(axis, k), std::min(v, w), std::max(v, w)};
        const auto found = cuts_.find(key);
        if (found != cuts_.end()) return found->second;
        const Vector2 a = shape_.vertices[key.lo];
        const Vector2 b = shape_.vertices[key.hi];
        const double c = lineAt(axis, k);
        const double ca = axis == 0 ? a.x : a.y;
        const double cb = axis == 0 ? b.x : b.y;
        const double t = (c - ca) / (cb - ca);
        Vector2 p = a + (b - a) * t;
        (axis == 0 ? p.x : p.y) = c;
        if (!shape_.normals.isEmpty()) {
            const Vector2 na = key.lo < shape_.normals.count() ? shape_.normals[key.lo] : Vector2{};
            const Vector2 nb = key.hi < shape_.normals.count() ? shape_.normals[key.hi] : Vector2{};
            shape_.normals.append(na * (1.0 - t) + nb * t);
        }
        const int added = shape_.vertices.append(p);
        cuts_.emplace(key, added);
        return added;
    }

    // Splits a convex polygon by one line into the parts on its lower and upper side. Vertices
    // on the line where the polygon passes from one side to the other belong to both parts.
    // False when the polygon changes side more than twice (not convex): it is left whole.
    bool split(const std::vector<int>& polygon, int axis, int64_t k, std::vector<int>& lower,
               std::vector<int>& upper) {
        const int n = static_cast<int>(polygon.size());
        sides_.resize(static_cast<size_t>(n));
        bool anyLower = false;
        bool anyUpper = false;
        for (int i = 0; i < n; ++i) {
            sides_[static_cast<size_t>(i)] = side(polygon[static_cast<size_t>(i)], axis, k);
            anyLower = anyLower || sides_[static_cast<size_t>(i)] < 0;
            anyUpper = anyUpper || sides_[static_cast<size_t>(i)] > 0;
        }
        lower.clear();
        upper.clear();
        if (!anyLower || !anyUpper) {
            (anyLower ? lower : upper) = polygon;
            return true;
        }
        // The nearest side taken before and after every vertex, round the polygon.
        before_.assign(static_cast<size_t>(n), 0);
        after_.assign(static_cast<size_t>(n), 0);
        int last = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < n; ++i) {
                before_[static_cast<size_t>(i)] = last;
                if (sides_[static_cast<size_t>(i)] != 0) last = sides_[static_cast<size_t>(i)];
            }
        }
        last = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = n - 1; i >= 0; --i) {
                after_[static_cast<size_t>(i)] = last;
                if (sides_[static_cast<size_t>(i)] != 0) last = sides_[static_cast<size_t>(i)];
            }
        }
        int changes = 0;
        for (int i = 0; i < n; ++i) {
            const int s = sides_[static_cast<size_t>(i)];
            if (s != 0 && before_[static_cast<size_t>(i)] != s) ++changes;
        }
        if (changes > 2) return false;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            const int v = polygon[static_cast<size_t>(i)];
            const int w = polygon[static_cast<size_t>(j)];
            if (sides_[static_cast<size_t>(i)] * sides_[static_cast<size_t>(j)] < 0 &&
                kept_.count({std::min(v, w), std::max(v, w)}) != 0)
                return false;
        }
        for (int i = 0; i < n; ++i) {
            const int v = polygon[static_cast<size_t>(i)];
            const int s = sides_[static_cast<size_t>(i)];
            if (s < 0) {
                lower.push_back(v);
            } else if (s > 0) {
                upper.push_back(v);
            } else {
                const int b = before_[static_cast<size_t>(i)];
                const int a = after_[static_cast<size_t>(i)];
                if (b <= 0 || a <= 0) lower.push_back(v);
                if (b >= 0 || a >= 0) upper.push_back(v);
            }
            const int j = (i + 1) % n;
            if (s * sides_[static_cast<size_t>(j)] < 0) {
                const int p = crossing(axis, k, v, polygon[static_cast<size_t>(j)]);
                lower.push_back(p);
                upper.push_back(p);
            }
        }
        return true;
    }

    // Cuts the polygon by the lines of one axis in ascending order, appending the pieces.
    void cutAxis(std::vector<int>& polygon, int axis, std::vector<std::vector<int>>& out) {
        double lo = 1e300;
        double hi = -1e300;
        for (int v : polygon) {
            lo = std::fmin(lo, coord(v, axis));
            hi = std::fmax(hi, coord(v, axis));
        }
        int64_t first = 0;
        int64_t last = -1;
        if (polygon.size() >= 3 && lineRange(axis, lo, hi, first, last)) {
            std::vector<int> lower;
            std::vector<int> upper;
            for (int64_t k = first; k <= last; ++k) {
                if (!split(polygon, axis, k, lower, upper)) continue;
                if (lower.size() >= 3) out.push_back(lower);
                polygon.swap(upper);
                if (polygon.size() < 3) return;
            }
        }
        if (polygon.size() >= 3) out.push_back(polygon);
    }

    PolyShape2& shape_;
    double step_[2] = {1.0, 1.0};
    double eps_ = 1e-9;
    std::unordered_set<LineVertex, Hash> onLine_;
    std::unordered_map<LineEdge, int, Hash> cuts_;
    std::set<std::pair<int, int>> kept_;
    std::vector<int> sides_;
    std::vector<int> before_;
    std::vector<int> after_;
};

// Where a lathe's cap goes: its face is held fitted into the 200-unit square, as the side rings
// are built, and placed as they are (scaled, then moved back to the face's centre).
struct CapPlacement {
    bool rings = false;
    double scale = 1.0;
    Vector2 centre{0.0, 0.0};
};

// Cuts every loop to the sector exactly as the side rings are cut (each about its own centre,
// closed through it; a hole round its outer loop's centre cut open and joined to that loop, whose
// cut faces then end on the hole), so the cap ends on the very points of the rings. The edges of
// the cut faces are listed: they meet the sides' cut faces, which have no points between their
// ends.
void clipLoopsAsRings(PolyShape2& shape, const CapRequest& r,
                      std::vector<std::pair<int, int>>& cutEdges) {
    DynArray<int> starts;
    DynArray<int> depths;
    shape.findLoops(starts, depths, true);
    DynArray<DynArray<Vector2>> outlines;
    for (int start : starts) {
        DynArray<Vector2>& outline = outlines[outlines.append(DynArray<Vector2>())];
        loopPoints(shape, start, outline);
        if (!outline.isEmpty()) outline.append(outline[0]);
    }
    DynArray<SectorPlanEntry> plan;
    planSectorCuts(outlines, depths, r.buildAngleStart, r.buildAngleEnd, plan);
    PolyShape2 clipped;
    DynArray<Vector2> points;
    DynArray<Vector2> offsets;
    DynArray<double> params;
    DynArray<Vector3> normals;
    DynArray<Vector3> tangents;
    DynArray<Vector2> loop;
    const DynArray<Vector2> noNormals;
    // Cuts loop k's points into points; its result.
    const auto cutLoop = [&](int k) -> int {
        points = outlines[k];
        if (points.count() <= 2) return kSectorWhole;
        offsets = points;
        params.setCount(points.count());
        normals.setCount(points.count());
        tangents.setCount(points.count());
        return clipContourToSector(plan, k, false, r.buildAngleStart, r.buildAngleEnd, points,
                                   offsets, params, normals, tangents);
    };
    const auto appendDeduplicated = [&loop](const DynArray<Vector2>& from) {
        for (const Vector2& p : from) {
            if (loop.isEmpty() || !(p.x == loop.fromEnd(0)->x && p.y == loop.fromEnd(0)->y))
                loop.append(p);
        }
    };
    for (int k = 0; k < outlines.count(); ++k) {
        if (outlines[k].isEmpty()) continue;
        const int result = cutLoop(k);
        // A dropped hole is gone; an open or crossed one is part of its outer loop.
        if (result == kSectorDropped || result == kSectorOpenRun ||
            result == kSectorCrossedRunFront || result == kSectorCrossedRunBack)
            continue;
        loop.setCount(0);
        appendDeduplicated(points);
        int holeJoin = -1;
        int crossedRun = kSectorFailed;
        if (result == kSectorHoleEnds && cutLoop(plan[k].hole) == kSectorOpenRun) {
            holeJoin = loop.count() - 1;
            appendDeduplicated(points);
        } else if (result == kSectorCrossedFront || result == kSectorCrossedBack) {
            crossedRun = cutLoop(plan[k].hole);
            if (crossedRun == kSectorCrossedRunFront || crossedRun == kSectorCrossedRunBack) {
                holeJoin = loop.count() - 1;
                appendDeduplicated(points);
            }
        }
        while (loop.count() > 1 && loop[0].x == loop.fromEnd(0)->x &&
               loop[0].y == loop.fromEnd(0)->y)
            loop.setCount(loop.count() - 1);
        if (loop.count() < 3) continue;
        const int base = clipped.vertices.count();
        clipped.addLoop(loop, noNormals);
        if (result == kSectorPie) {
            cutEdges.push_back({base, base + 1});
            cutEdges.push_back({base + loop.count() - 1, base});
        } else if (holeJoin > 0 && crossedRun != kSectorFailed) {
            // Both of the outer loop's cut faces, and the one from the centre to the hole.
            cutEdges.push_back({base, base + 1});
            cutEdges.push_back({base + holeJoin - 1, base + holeJoin});
            if (crossedRun == kSectorCrossedRunFront)
                cutEdges.push_back({base + holeJoin, base + holeJoin + 1});
            else
                cutEdges.push_back({base + loop.count() - 1, base});
        } else if (holeJoin > 0) {
            cutEdges.push_back({base, base + 1});
            cutEdges.push_back({base + holeJoin - 1, base + holeJoin});
        }
    }
    shape = clipped;
}

void scaleAboutOwnCentre(PolyShape2& shape, double extent) {
    const Box2 box = pointBounds(shape);
    if (!(box.xMin <= box.xMax)) return;
    const double larger = std::fmax(box.xMax - box.xMin, box.yMax - box.yMin);
    const double s = larger > 0.00001 ? extent / larger : 1.0;
    const Vector2 c{(box.xMin + box.xMax) * 0.5, (box.yMin + box.yMax) * 0.5};
    for (Vector2& v : shape.vertices)
        v = c + (v - c) * s;
}

// One cap: its vertices, then its polygons when built. A back cap faces -z, a front one +z;
// turned over, the other way.
// A cap's loops cut and triangulated, ready to be placed: what depends only on the face and the
// request, so that caps of the same face (front and back, a lathe's ends) share one triangulation.
struct CapPieces {
    PolyShape2 shape;
    Box2 box;
    CapPolygons polygons;  // cleaned; fewer than 3 vertices are skipped when placed
};

void triangulateCap(const CapRequest& r, const PolyShape2& face, bool rings, CapPieces& out) {
    const bool lathe = r.extrusionStyle == 2;
    const bool sector = lathe && std::fabs(r.buildAngleEnd - r.buildAngleStart) < 360.0;
    PolyShape2& shape = out.shape;
    shape = face;
    // A tiled standard cap and a lathe's end keep every outline point: the side rings have the
    // same ones. The lathe's rings are split along the tile lines where its face is fitted.
    const bool tiled = r.meshingOn && (!lathe || rings);
    if (rings && r.meshingOn) shape.cutToGrid(r.tile.x, r.tile.y, 0.0, 0.0, 1);
    if (!tiled && !rings) shape.removeCollinear(kWeldDistance);
    std::vector<std::pair<int, int>> cutEdges;
    if (sector && rings)
        clipLoopsAsRings(shape, r, cutEdges);
    else if (sector)
        shape.cutToSector(r.buildAngleStart, r.buildAngleEnd);
    out.box = pointBounds(shape);
    CapPolygons& polygons = out.polygons;
    if (tiled) {
        TileClipper clipper(shape, r.tile);
        for (const auto& [a, b] : cutEdges)
            clipper.keepWhole(a, b);
        capPolygons(shape, polygons);
        clipper.clip(polygons);
    } else {
        capPolygons(shape, polygons);
    }
    DynArray<DynArray<int>> slivers;
    DynArray<int> dropped;
    for (int k = 0; k < polygons.count(); ++k) {
        dropped.setCount(0);
        cleanPolygon(polygons, k, shape, tiled, &dropped);
        if (dropped.count() >= 3) slivers.append(dropped);
    }
    joinSliverPoints(polygons, slivers, shape);
}

void placeCap(const CapRequest& r, const CapPieces& pieces, const CapPlacement& place, double z,
              bool back, bool turned, bool build, PackedObjDB& mesh) {
    const bool lathe = r.extrusionStyle == 2;
    const Box2& box = pieces.box;
    const int first = mesh.vertexCount();
    const bool down = back != turned;
    const double nz = down ? -1.0 : 1.0;
    Box2 placed;
    // Each point in the cap's plane as the mesh stores it (single precision), for the tiles.
    const bool tagged = build && r.meshingOn;
    DynArray<Vector2> inPlane;
    if (tagged) inPlane.setCount(pieces.shape.vertices.count());
    int point = 0;
    for (const Vector2& p : pieces.shape.vertices) {
        double u = unitSpan(p.x, box.xMin, box.xMax);
        const double v = unitSpan(p.y, box.yMin, box.yMax);
        if (back != lathe) u = 1.0 - u;
        double x = p.x;
        double y = p.y;
        if (place.rings) {
            x = x * place.scale + place.centre.x;
            y = y * place.scale + place.centre.y;
        }
        placed.include(x, y);
        if (tagged) inPlane[point++] = {static_cast<float>(x), static_cast<float>(y)};
        double zz = z;
        double nx = 0.0;
        double ny = 0.0;
        double nzz = nz;
        if (lathe) {
            rotateForBuildAxis(r.buildAxis, x, y, zz);
            rotateForBuildAxis(r.buildAxis, nx, ny, nzz);
        }
        mesh.addPackedVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(zz),
                             static_cast<float>(u), static_cast<float>(v), static_cast<float>(nx),
                             static_cast<float>(ny), static_cast<float>(nzz));
    }
    if (!build) return;
    const TileGrid grid = tileGrid(placed, r.tile);
    const int material = back ? r.backMtlIdx : r.frontMtlIdx;
    DynArray<int> indices;
    for (int k = 0; k < pieces.polygons.count(); ++k) {
        const int n = pieces.polygons.size(k);
        if (n < 3) continue;
        const int* ids = pieces.polygons.ids(k);
        indices.setCount(n);
        for (int i = 0; i < n; ++i)
            indices[i] = first + (down ? ids[n - 1 - i] : ids[i]);
        int tag = tagged ? tagOf(grid, inPlane, first, indices) : 1;
        if (back) tag += grid.rows * grid.columns;
        mesh.appendPolygon(n, indices.data(), material, material, tag);
    }
}

// Room in the mesh for a cap's points placed the given number of times, and for its polygons
// built the given number of times.
void reserveCaps(const CapPieces& pieces, int placed, int built, PackedObjDB& mesh) {
    int64_t indices = 0;
    int64_t polygons = 0;
    for (int k = 0; k < pieces.polygons.count(); ++k) {
        const int n = pieces.polygons.size(k);
        if (n < 3) continue;
        indices += n;
        ++polygons;
    }
    const int64_t vertices = mesh.vertexCount() + int64_t{pieces.shape.vertices.count()} * placed;
    indices = mesh.indexList().count() + indices * built;
    polygons = mesh.elementCount() + polygons * built;
    constexpr int64_t kMost = std::numeric_limits<int>::max();
    if (vertices > kMost || indices > kMost || polygons > kMost) return;
    mesh.reserve(static_cast<int>(vertices), static_cast<int>(indices), static_cast<int>(polygons));
}

// Two faces whose caps come out the same: the same loops at the same points.
bool sameFace(const PolyShape2& a, const PolyShape2& b) {
    if (&a == &b) return true;
    if (a.prec.count() != b.prec.count() || a.vertices.count() != b.vertices.count() ||
        a.normals.count() != b.normals.count())
        return false;
    for (int i = 0; i < a.prec.count(); ++i) {
        if (a.prec[i].vertexID != b.prec[i].vertexID || a.prec[i].next != b.prec[i].next)
            return false;
    }
    const auto samePoints = [](const DynArray<Vector2>& p, const DynArray<Vector2>& q) {
        for (int i = 0; i < p.count(); ++i) {
            if (!(p[i].x == q[i].x && p[i].y == q[i].y)) return false;
        }
        return true;
    };
    return samePoints(a.vertices, b.vertices) && samePoints(a.normals, b.normals);
}

}  // namespace extrusion_caps_detail

void rotateForBuildAxis(int axis, double& x, double& y, double& z) {
    const double ox = x;
    const double oy = y;
    const double oz = z;
    if (axis == 1) {  // a quarter turn about y
        x = oz;
        z = -ox;
    } else if (axis == 2) {  // a quarter turn back about x
        y = oz;
        z = -oy;
    }
}

Vector2 effectiveTileSize(const PolyShape2& face, const Vector2& tile) {
    const Box2 box = extrusion_caps_detail::pointBounds(face);
    const bool empty = !(box.xMin <= box.xMax && box.yMin <= box.yMax);
    const double width = empty ? 0.0 : box.xMax - box.xMin;
    const double height = empty ? 0.0 : box.yMax - box.yMin;
    auto fit = [](double asked, double extent) {
        const double coarsest = extent > 0.0 ? extent : 1.0;
        if (!(asked > 0.0) || !std::isfinite(asked)) return coarsest;
        const double finest = extent / kMaxTileLinesPerAxis;
        return asked < finest ? finest : asked;
    };
    return {fit(tile.x, width), fit(tile.y, height)};
}

void prepareCapFace(const PolyShape2& face, const CapRequest& request, PolyShape2& out) {
    out = face;
    if (request.extrusionStyle == 2 && request.hasDepth) {
        // A lathe's ends are fitted, split and cut where they are built, as its rings are,
        // from the same points.
        out.mergeCloseVertices(0.0, 0.0);
        return;
    }
    if (request.meshingOn && request.extrusionStyle != 2) {
        // Split the outline along the tile lines first, exactly as the side rings are split,
        // then merge only points that coincide: both then hold the same boundary points.
        out.cutToGrid(request.tile.x, request.tile.y, 0.0, 0.0, 1);
        out.mergeCloseVertices(0.0, 0.0);
        return;
    }
    out.mergeCloseVertices(extrusion_caps_detail::kWeldDistance, 0.0);
    if (request.meshingOn) {
        out.cutToGrid(request.tile.x, request.tile.y, 0.0, 0.0, 0);
        // The pieces of a cut loop come out in either turning sense.
        out.orientLoops();
    }
}

int buildCapMesh(const CapRequest& r, const PolyShape2& front, const PolyShape2& back,
                 PackedObjDB& mesh) {
    namespace d = extrusion_caps_detail;
    if (r.buildAngleStart == r.buildAngleEnd || (r.caps & 3) == 0 || r.extrusionStyle == 1)
        return 0;
    const bool lathe = r.extrusionStyle == 2;
    const bool shared = d::sameFace(front, back);
    if (lathe && r.hasDepth) {
        // The lathe closes each of its shapes at both ends with the face, sized to the ring there.
        const int pairs = r.latheStarts.count() < r.latheEnds.count() ? r.latheStarts.count()
                                                                      : r.latheEnds.count();
        if (pairs <= 0) return 0;
        // Each face scaled about its own centre so that its larger extent is twice the ring's x
        // there, by way of the sides' 200-unit fit. Every pair closes with the same two faces.
        PolyShape2 lower = front;
        Vector3 lowerCentre;
        lower.scaleAboutCentre(lowerCentre, 100.0, true);
        d::CapPieces lowerPieces;
        d::triangulateCap(r, lower, true, lowerPieces);
        Vector3 upperCentre = lowerCentre;
        d::CapPieces upperPieces;
        if (!shared) {
            PolyShape2 upper = back;
            upper.scaleAboutCentre(upperCentre, 100.0, true);
            d::triangulateCap(r, upper, true, upperPieces);
        }
        const d::CapPieces& upperCap = shared ? lowerPieces : upperPieces;
        for (int k = 0; k < pairs; ++k) {
            const d::CapPlacement atStart{
                true, r.latheStarts[k].x / 100.0, {lowerCentre.x, lowerCentre.y}};
            const d::CapPlacement atEnd{
                true, r.latheEnds[k].x / 100.0, {upperCentre.x, upperCentre.y}};
            // The lower cap faces down and the upper one up, out of the solid the rings
            // enclose between them.
            d::placeCap(r, lowerPieces, atStart, r.latheStarts[k].y, false, true, (r.caps & 2) != 0,
                        mesh);
            d::placeCap(r, upperCap, atEnd, r.latheEnds[k].y, true, true, (r.caps & 1) != 0, mesh);
        }
        return 0;
    }
    d::CapPieces frontPieces;
    d::triangulateCap(r, front, false, frontPieces);
    // A face shared by both caps is placed twice: the mesh takes the room of both at once.
    const bool twice = shared && r.hasDepth;
    d::reserveCaps(frontPieces, twice ? 2 : 1,
                   ((r.caps & 1) != 0 ? 1 : 0) + (twice && (r.caps & 2) != 0 ? 1 : 0), mesh);
    d::placeCap(r, frontPieces, {}, r.depth * 0.5, false, false, (r.caps & 1) != 0, mesh);
    if (!r.hasDepth) return 0;
    if (shared) {
        d::placeCap(r, frontPieces, {}, -r.depth * 0.5, true, false, (r.caps & 2) != 0, mesh);
    } else {
        d::CapPieces backPieces;
        d::triangulateCap(r, back, false, backPieces);
        d::placeCap(r, backPieces, {}, -r.depth * 0.5, true, false, (r.caps & 2) != 0, mesh);
    }
    return 0;
}
