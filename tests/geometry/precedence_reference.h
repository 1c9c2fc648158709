#pragma once

// The precedence triangulation as first written, before the ear test found its candidates through
// a tree and the bridging through indexes: every ear test visits whole grid cells, bridging scans
// the list. Kept for tests only, to show that the faster search gives the same pieces, in the same
// order, and leaves the same list behind.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "geometry/poly_shape2.h"

namespace precedence_reference {

constexpr int64_t kWorkPerEntry = 16384;
constexpr int64_t kWorkBase = 1024;

// Entry count past which bridging stops. Shapes gridded with many vertices get room in proportion,
// so that large caps are bridged like small ones.
constexpr int kBridgeEntryLimit = 10240;

// Most edges a chain stores before it is finished.
constexpr int kMaxChainEdges = 256;

constexpr int kGridCells = 50;

// Sine of the smallest angle a fan triangle must turn through to have an inside.
constexpr double kFlatTurn = 1e-9;

struct WorkBound {
    int64_t left = 0;
    // False once the bound is spent.
    bool take(int64_t steps = 1) {
        left -= steps;
        return left >= 0;
    }
    bool spent() const { return left < 0; }
};

// A chain edge for the sidedness tests. Orientation comes from the cross product itself, not from a
// normalised line, so that edges however short keep their direction; a zero-length edge has none
// and constrains nothing.
struct DirectedEdge {
    Vector2 a;
    Vector2 b;
    // Positive on the left of a->b, in proportion to the distance from the line.
    double side(const Vector2& q) const {
        return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    }
    bool isOnLeft(const Vector2& q) const { return side(q) >= 0.0; }
};

// Bounding box as four doubles (x min, x max, y min, y max), the layout compareBoxArea sorts by.
struct LoopBox {
    double xmin = 1e20;
    double xmax = -1e20;
    double ymin = 1e20;
    double ymax = -1e20;

    void grow(const Vector2& p) {
        if (p.x < xmin) xmin = p.x;
        if (p.x > xmax) xmax = p.x;
        if (p.y < ymin) ymin = p.y;
        if (p.y > ymax) ymax = p.y;
    }
    bool contains(const LoopBox& o) const {
        return xmin <= o.xmin && o.xmax <= xmax && ymin <= o.ymin && o.ymax <= ymax;
    }
    bool containsPoint(const Vector2& p) const {
        return xmin <= p.x && p.x <= xmax && ymin <= p.y && p.y <= ymax;
    }
};

double cross(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

// Entry index that names a vertex of the shape.
bool hasVertex(const PolyShape2& shape, int entry) {
    if (entry < 0 || entry >= shape.prec.count()) return false;
    const int v = shape.prec[entry].vertexID;
    return v >= 0 && v < shape.vertices.count();
}

// Angle from direction a to direction b, counter-clockwise, in [0, 2 pi).
double angleBetween(const Vector2& a, const Vector2& b) {
    const double angle = std::atan2(cross(a, b), Vector2::dot(a, b));
    return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle;
}

// True when direction d from the vertex of entry e points into the corner the entry encloses: left
// of the outline arriving at and leaving the vertex.
bool cornerContains(const PolyShape2& shape, int e, const Vector2& d) {
    const int pred = shape.findPredecessor(e);
    const int next = shape.prec[e].next;
    if (!hasVertex(shape, pred) || !hasVertex(shape, next)) return false;
    const Vector2 v = shape.vertices[shape.prec[e].vertexID];
    const Vector2 out = shape.vertices[shape.prec[next].vertexID] - v;
    const Vector2 in = shape.vertices[shape.prec[pred].vertexID] - v;
    double corner = angleBetween(out, in);
    if (corner <= 0.0) corner = 2.0 * std::numbers::pi;
    const double angle = angleBetween(out, d);
    return angle > 0.0 && angle < corner;
}

// Of the live entries naming the vertex of entry, the one whose corner faces direction d; a vertex
// shared by bridged loops has one entry per corner, and a bridge into the wrong corner would cross
// the outline. entry itself when none faces d.
int entryFacing(const PolyShape2& shape, int entry, const Vector2& d) {
    const int vertex = shape.prec[entry].vertexID;
    int found = -1;
    int live = 0;
    for (int i = 0; i < shape.prec.count(); ++i) {
        if (shape.prec[i].vertexID != vertex || shape.prec[i].next < 0) continue;
        ++live;
        if (found < 0 && cornerContains(shape, i, d)) found = i;
    }
    return live > 1 && found >= 0 ? found : entry;
}

// Live entries appended after the grid was built (by bridging), ordered by vertex, so that the ear
// test still sees a vertex whose gridded entry has been used up.
struct LateEntries {
    DynArray<PrecEntry> byVertex{0, 10};  // {vertexID, entry index}

    void collect(const PolyShape2& shape, int firstLate) {
        byVertex.setCount(0);
        for (int i = firstLate < 0 ? 0 : firstLate; i < shape.prec.count(); ++i)
            if (hasVertex(shape, i) && shape.prec[i].next >= 0)
                byVertex.append(PrecEntry{shape.prec[i].vertexID, i});
        std::sort(byVertex.begin(), byVertex.end(), [](const PrecEntry& a, const PrecEntry& b) {
            return a.vertexID != b.vertexID ? a.vertexID < b.vertexID : a.next < b.next;
        });
    }

    // Lowest live entry naming the vertex, or -1.
    int find(const PolyShape2& shape, int vertexID) const {
        const PrecEntry* it =
            std::lower_bound(byVertex.begin(), byVertex.end(), vertexID,
                             [](const PrecEntry& a, int v) { return a.vertexID < v; });
        for (; it != byVertex.end() && it->vertexID == vertexID; ++it)
            if (hasVertex(shape, it->next) && shape.prec[it->next].next >= 0) return it->next;
        return -1;
    }
};

class Triangulator {
  public:
    explicit Triangulator(PolyShape2& shape) : shape_(shape) {}

    void buildVertexGrid() {
        shape_.buildVertexGrid();
        gridVertexIDs.setCount(0);
        for (const int entry : shape_.gridEntries)
            gridVertexIDs.append(shape_.prec[entry].vertexID);
        deadRuns.setCount(0);
    }

    int firstLiveFrom(int from, WorkBound& work) {
        const int count = shape_.prec.count();
        // A list rebuilt since (shorter than the record) starts a new record; appended entries
        // start with runs of their own.
        if (deadRuns.count() > count) deadRuns.setCount(0);
        for (int k = deadRuns.count(); k < count; ++k)
            deadRuns.append(k);
        int last = from < 0 ? 0 : from;
        while (last < count && shape_.prec[last].vertexID < 0) {
            work.take();
            const int jump = deadRuns[last];
            last = jump > last ? jump : last + 1;
        }
        // Path compression: every entry passed on the way now jumps straight to the end.
        for (int k = from < 0 ? 0 : from; k < last && k < count;) {
            const int jump = deadRuns[k];
            deadRuns[k] = last;
            k = jump > k ? jump : k + 1;
        }
        return last;
    }

    int extractConvexPolygon(DynArray<int>& out, int maxVertices) {
        WorkBound work{kWorkPerEntry * (int64_t{shape_.prec.count()} + kWorkBase)};
        const int bridgeLimit = kBridgeEntryLimit + 2 * shape_.gridEntries.count();
        DynArray<int> chain;
        DynArray<DirectedEdge> edges;
        DynArray<int> items;
        LateEntries late;
        const int firstLate = shape_.gridEntries.isEmpty()
                                  ? shape_.prec.count()
                                  : shape_.gridEntries[shape_.gridEntries.count() - 1] + 1;
        bool lateStale = true;
        int s = 0;
        for (;;) {
            // Step 1: the next live entry starts a chain.
            if (work.spent()) return 0;
            s = firstLiveFrom(s, work);
            if (work.spent() || s >= shape_.prec.count()) return 0;
            if (!hasVertex(shape_, s)) {
                std::fprintf(stderr, "ASSERTION: prec list contains deleted entry.\n");
                return -1;
            }
            const Vector2 sv = shape_.vertices[shape_.prec[s].vertexID];
            chain.setCount(0);
            chain.append(s);
            edges.setCount(0);
            LoopBox box;
            box.grow(sv);
            bool restart = false;
            // Step 2: grow the chain along the loop while it stays a convex fan free of other
            // vertices.
            for (;;) {
                work.take();
                const int cur = shape_.prec[chain[chain.count() - 1]].next;
                if (cur == s) break;
                if (!hasVertex(shape_, cur)) {
                    std::fprintf(stderr, "ASSERTION: prec list contains deleted entry.\n");
                    return -1;
                }
                const Vector2 p = shape_.vertices[shape_.prec[cur].vertexID];
                chain.append(cur);
                box.grow(p);
                bool convex = true;
                for (const DirectedEdge& edge : edges) {
                    if (!edge.isOnLeft(p)) {
                        convex = false;
                        break;
                    }
                }
                if (!convex) {
                    chain.setCount(chain.count() - 1);
                    break;
                }
                const int qEntry = chain[chain.count() - 2];
                const Vector2 q = shape_.vertices[shape_.prec[qEntry].vertexID];
                if (!(p == q) && chain.count() > 2) {
                    // Ear test. Once the bound is spent the unchecked triangle is not kept: it
                    // could cover a hole or another part of the outline. A triangle turning right
                    // would make the piece concave at P.
                    const double turn = cross(q - sv, p - sv);
                    if (work.spent() || !(turn > 0.0)) {
                        chain.setCount(chain.count() - 1);
                        break;
                    }
                    LoopBox tri;
                    tri.grow(sv);
                    tri.grow(q);
                    tri.grow(p);
                    shape_.grid.query(tri.xmin, tri.xmax, tri.ymin, tri.ymax, items);
                    if (lateStale && !items.isEmpty()) {
                        late.collect(shape_, firstLate);
                        work.take(shape_.prec.count() > firstLate ? shape_.prec.count() - firstLate
                                                                  : 0);
                        lateStale = false;
                    }
                    const DirectedEdge sq{sv, q};
                    const DirectedEdge qp{q, p};
                    const DirectedEdge ps{p, sv};
                    int best = -1;
                    double bestDistance = 0.0;
                    for (const int item : items) {
                        work.take();
                        if (item < 0 || item >= shape_.gridEntries.count() ||
                            item >= gridVertexIDs.count())
                            continue;
                        int entry = shape_.gridEntries[item];
                        if (!hasVertex(shape_, entry)) {
                            entry = late.find(shape_, gridVertexIDs[item]);
                            if (entry < 0) continue;
                        }
                        const Vector2 v = shape_.vertices[shape_.prec[entry].vertexID];
                        if (!box.containsPoint(v)) continue;
                        // Only the triangle's own corners (and entries coinciding with them) are
                        // passed over: any other vertex inside, however near a corner, means the
                        // outline enters the triangle.
                        if (v == sv || v == q || v == p) continue;
                        if (!sq.isOnLeft(v) || !qp.isOnLeft(v) || !ps.isOnLeft(v)) continue;
                        // The vertex deepest in the triangle, farthest from the line P->S, is
                        // always in sight of Q: an edge crossing Q->V would need an end deeper.
                        const double d = ps.side(v);
                        if (best < 0 || d > bestDistance) {
                            best = entry;
                            bestDistance = d;
                        }
                    }
                    // A search cut short by the bound proves nothing about the triangle.
                    if (work.spent()) {
                        chain.setCount(chain.count() - 1);
                        break;
                    }
                    // A fan triangle of no measurable angle has no inside: what lies in it lies on
                    // its sides within rounding, and P is not kept.
                    if (best >= 0 && turn <= kFlatTurn * (q - sv).length() * (p - sv).length()) {
                        chain.setCount(chain.count() - 1);
                        break;
                    }
                    if (best >= 0) {
                        const int before = shape_.prec.count();
                        if (before < bridgeLimit)
                            shape_.insertBridge(
                                qEntry,
                                entryFacing(shape_, best,
                                            q - shape_.vertices[shape_.prec[best].vertexID]));
                        // Without a bridge the vertex stays inside the triangle: P cannot be kept.
                        if (shape_.prec.count() == before || shape_.prec.count() >= bridgeLimit) {
                            chain.setCount(chain.count() - 1);
                            break;
                        }
                        lateStale = true;
                        restart = true;
                        break;
                    }
                }
                if (shape_.prec[cur].next == s || chain.count() >= maxVertices) break;
                edges.append(DirectedEdge{q, p});
                if (edges.count() > kMaxChainEdges) {
                    chain.setCount(chain.count() - 1);
                    break;
                }
            }
            if (restart) continue;
            // Step 3: finish the chain.
            const int m = chain.count();
            if (m == 2) {
                const int second = chain[1];
                if (shape_.prec[second].next == s && shape_.prec[s].next == second) {
                    shape_.prec[s].vertexID = -1;
                    shape_.prec[second].vertexID = -1;
                }
                ++s;
                continue;
            }
            out.setCount(0);
            for (const int entry : chain)
                out.append(shape_.prec[entry].vertexID);
            const int last = chain[m - 1];
            if (shape_.prec[last].next == s) {
                for (const int entry : chain)
                    shape_.prec[entry].vertexID = -1;
            } else {
                shape_.prec[s].next = last;
                for (int k = 1; k < m - 1; ++k)
                    shape_.prec[chain[k]].vertexID = -1;
            }
            return 1;
        }
    }

  private:
    PolyShape2& shape_;
    DynArray<int> gridVertexIDs{0, 10};
    DynArray<int> deadRuns{0, 20};
};

}  // namespace precedence_reference
