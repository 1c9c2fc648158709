// Cleaning and combining the loops of a PolyShape2: merging close vertices,
// dropping collinear ones, the union of overlapping loops, spiked corners and
// the point-list forms.
#include "geometry/poly_shape2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/math_constants.h"
#include "core/random_uniform.h"
#include "geometry/diagnostic_print.h"
#include "geometry/interval_sweep.h"
#include "geometry/line2.h"
#include "geometry/sort_compare.h"

namespace poly_shape2_union_detail {

// Endpoints this close to another edge are moved apart before edges are split.
constexpr double kContact = 0.001;
// Half the largest random displacement of a separated endpoint, per axis.
constexpr double kNudge = 0.001;
// Separation moves points at random until no contact is left; a cluster of
// points that keeps touching after this many passes is left as it is rather
// than looping for ever.
constexpr int kMaxSeparationPasses = 200;
// Classification edges this close in height, slope and intercept count as one
// edge.
constexpr double kCoincident = 0.001;
constexpr int kUnevaluated = -999;
// Points this close form the doubled vertex of a spiked corner.
constexpr double kSpikePair = 0.001;
// Points within this squared distance of a spiked corner crowd it and are
// dropped.
constexpr double kCrowdSquared = 0.0625;

inline bool isEntry(const PolyShape2& s, int e) {
    return e >= 0 && e < s.prec.count();
}

inline bool hasVertex(const PolyShape2& s, int e) {
    return isEntry(s, e) && s.prec[e].vertexID >= 0 && s.prec[e].vertexID < s.vertices.count();
}

// Successor entry of e when it is an entry of the list, else -1.
int successorOf(const PolyShape2& s, int e) {
    if (!isEntry(s, e)) return -1;
    const int n = s.prec[e].next;
    return isEntry(s, n) ? n : -1;
}

// Successor of e when both carry a vertex, so that e starts an edge; else -1.
int edgeEnd(const PolyShape2& s, int e) {
    if (!hasVertex(s, e)) return -1;
    const int n = successorOf(s, e);
    return hasVertex(s, n) ? n : -1;
}

// True when a and b are at most distance apart; never for NaN coordinates.
bool within(const Vector2& a, const Vector2& b, double distance) {
    const Vector2 d = a - b;
    return distance >= 0.0 && Vector2::dot(d, d) <= distance * distance;
}

Vector2 normalAt(const PolyShape2& s, int vertex) {
    return vertex >= 0 && vertex < s.normals.count() ? s.normals[vertex] : Vector2{};
}

// Where an edge is split: position along the edge and the new vertex.
struct CrossingNode {
    double key = 0.0;
    int vertex = -1;
    CrossingNode* next = nullptr;
};

// Crossing nodes for one call, taken in blocks and freed together.
class CrossingPool {
  public:
    CrossingNode* take(double key, int vertex) {
        if (used_ == kBlock) {
            blocks_.push_back(std::make_unique<CrossingNode[]>(kBlock));
            used_ = 0;
        }
        CrossingNode* node = &blocks_.back()[static_cast<size_t>(used_++)];
        node->key = key;
        node->vertex = vertex;
        node->next = nullptr;
        return node;
    }

  private:
    static constexpr int kBlock = 256;
    std::vector<std::unique_ptr<CrossingNode[]>> blocks_;
    int used_ = kBlock;
};

// One non-vertical edge in the coordinates of a classification pass: y = slope
// x + intercept.
struct ClassEdge {
    double xmin = 0.0;
    double xmax = 0.0;
    double slope = 0.0;
    double intercept = 0.0;
    int dir = 0;  // +1 toward smaller x, -1 toward larger x
    int entry = -1;
};

struct SweepEvent {
    double x = 0.0;
    int edge = -1;
    int kind = 0;  // 0 start, 1 evaluate, 2 end
};

// The x extent of every edge; entries that start no edge take no part.
void edgeIntervals(const PolyShape2& s, DynArray<Vector2>& out) {
    out.setCount(s.prec.count());
    for (int e = 0; e < s.prec.count(); ++e) {
        const int n = edgeEnd(s, e);
        if (n < 0) {
            out[e] = {1e20, -1e20};
            continue;
        }
        const double x0 = s.vertices[s.prec[e].vertexID].x;
        const double x1 = s.vertices[s.prec[n].vertexID].x;
        out[e] = {std::min(x0, x1), std::max(x0, x1)};
    }
}

// Two edges that may touch or cross: both exist, both successors have
// successors, and no vertex is shared (neighbouring edges always meet).
bool usablePair(const PolyShape2& s, int f, int g) {
    const int nf = edgeEnd(s, f);
    const int ng = edgeEnd(s, g);
    if (nf < 0 || ng < 0) return false;
    if (successorOf(s, nf) < 0 || successorOf(s, ng) < 0) return false;
    const int ids[4] = {s.prec[f].vertexID, s.prec[nf].vertexID, s.prec[g].vertexID,
                        s.prec[ng].vertexID};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (ids[i] == ids[j]) return false;
    return true;
}

// Moves a vertex lying on the other edge off it by a small random step; true
// when moved.
bool nudgeOffEdge(PolyShape2& s, int vertex, const Line2& other, RandomSequence& random) {
    const Vector2 p = s.vertices[vertex];
    if (!(std::fabs(other.signedDistance(p)) < kContact)) return false;
    const double t = other.projectParam(p);
    if (!(t >= 0.0 && t <= 1.0)) return false;
    const double r1 = random.next(0);
    const double r2 = random.next(0);
    s.vertices[vertex] = {p.x + (r1 - 0.5) * 2.0 * kNudge, p.y + (r2 - 0.5) * 2.0 * kNudge};
    return true;
}

// Step 1 of the union: no endpoint may lie on another edge, or the crossing
// test and the classification would see touching edges.
void separateContacts(PolyShape2& s) {
    // A sequence of the call's own, from the shared one's first-use state, so that a union
    // depends only on its own input, never on draws made elsewhere or on another thread.
    RandomSequence random;
    DynArray<Vector2> intervals;
    for (int pass = 0; pass < kMaxSeparationPasses; ++pass) {
        edgeIntervals(s, intervals);
        IntervalSweep sweep(intervals);
        bool moved = false;
        int f = -1;
        int g = -1;
        while (sweep.nextPair(f, g) == 1) {
            if (!usablePair(s, f, g)) continue;
            const int vf = s.prec[f].vertexID;
            const int vnf = s.prec[s.prec[f].next].vertexID;
            const int vg = s.prec[g].vertexID;
            const int vng = s.prec[s.prec[g].next].vertexID;
            // Both lines are taken before any move of this pair.
            const Line2 lf(s.vertices[vf], s.vertices[vnf]);
            const Line2 lg(s.vertices[vg], s.vertices[vng]);
            moved |= nudgeOffEdge(s, vf, lg, random);
            moved |= nudgeOffEdge(s, vnf, lg, random);
            moved |= nudgeOffEdge(s, vg, lf, random);
            moved |= nudgeOffEdge(s, vng, lf, random);
        }
        if (!moved) return;
    }
    diagnosticPrint(
        "PolyShape2::resolveOverlaps: contacts left after %d separation "
        "passes.\n",
        kMaxSeparationPasses);
}

// Step 2 of the union: every crossing becomes a new vertex that both edges pass
// through.
void splitCrossings(PolyShape2& s) {
    DynArray<Vector2> intervals;
    edgeIntervals(s, intervals);
    const int before = s.prec.count();
    std::vector<CrossingNode*> heads(static_cast<size_t>(before), nullptr);
    CrossingPool pool;
    const bool withNormals = !s.normals.isEmpty();
    IntervalSweep sweep(intervals);
    int f = -1;
    int g = -1;
    while (sweep.nextPair(f, g) == 1) {
        if (!usablePair(s, f, g)) continue;
        const int vf = s.prec[f].vertexID;
        const int vnf = s.prec[s.prec[f].next].vertexID;
        const Line2 lf(s.vertices[vf], s.vertices[vnf]);
        const Line2 lg(s.vertices[s.prec[g].vertexID], s.vertices[s.prec[s.prec[g].next].vertexID]);
        double t = 0.0;
        if (!lf.intersectsSegment(lg, &t)) continue;
        const Vector2 p = lf.pointAt(t);
        const int vertex = s.vertices.append(p);
        if (withNormals) s.normals.append(normalAt(s, vf) * (1.0 - t) + normalAt(s, vnf) * t);
        insertSortedNode(heads[static_cast<size_t>(f)], pool.take(t, vertex));
        insertSortedNode(heads[static_cast<size_t>(g)], pool.take(lg.projectParam(p), vertex));
    }
    // Nodes go in behind their edge's start, in order along the edge.
    for (int e = 0; e < before; ++e) {
        int at = e;
        for (const CrossingNode* node = heads[static_cast<size_t>(e)]; node; node = node->next) {
            const int added = s.prec.append({node->vertex, s.prec[at].next});
            s.prec[at].next = added;
            at = added;
        }
    }
}

// Step 3 of the union, one pass: pass 0 in (x, y), pass 1 in (-y, x) for the
// steep edges.
void classifyPass(const PolyShape2& s, int pass, DynArray<int>& result) {
    auto place = [pass](const Vector2& v) { return pass == 0 ? v : Vector2{-v.y, v.x}; };
    std::vector<ClassEdge> edges;
    std::vector<SweepEvent> events;
    for (int e = 0; e < s.prec.count(); ++e) {
        const int n = edgeEnd(s, e);
        if (n < 0) continue;
        const Vector2 a = place(s.vertices[s.prec[e].vertexID]);
        const Vector2 b = place(s.vertices[s.prec[n].vertexID]);
        if (a.x == b.x) continue;
        ClassEdge edge;
        edge.slope = (b.y - a.y) / (b.x - a.x);
        edge.intercept = a.y - edge.slope * a.x;
        edge.xmin = std::min(a.x, b.x);
        edge.xmax = std::max(a.x, b.x);
        edge.dir = b.x < a.x ? 1 : -1;
        edge.entry = e;
        const bool evaluate = pass == 0 ? std::fabs(edge.slope) <= 1.0 : result[e] == kUnevaluated;
        const int index = static_cast<int>(edges.size());
        edges.push_back(edge);
        events.push_back({edge.xmin, index, 0});
        if (evaluate) events.push_back({(edge.xmin + edge.xmax) / 2.0, index, 1});
        events.push_back({edge.xmax, index, 2});
    }
    std::stable_sort(events.begin(), events.end(), [](const SweepEvent& a, const SweepEvent& b) {
        return compareEvent(a, b) < 0;
    });

    std::vector<int> active;
    std::vector<int> slot(edges.size(), -1);  // position of each edge in active
    for (const SweepEvent& event : events) {
        const size_t index = static_cast<size_t>(event.edge);
        if (event.kind == 0) {
            slot[index] = static_cast<int>(active.size());
            active.push_back(event.edge);
            continue;
        }
        if (event.kind == 2) {
            const int at = slot[index];
            if (at < 0) continue;
            const int moved = active.back();
            active[static_cast<size_t>(at)] = moved;
            slot[static_cast<size_t>(moved)] = at;
            active.pop_back();
            slot[index] = -1;
            continue;
        }
        const ClassEdge& edge = edges[index];
        const double xm = event.x;
        const double ym = edge.slope * xm + edge.intercept;
        int below = 0;
        int above = 0;
        for (const int k : active) {
            if (k == event.edge) continue;
            const ClassEdge& other = edges[static_cast<size_t>(k)];
            if (!(other.xmin <= xm && xm < other.xmax)) continue;
            const double yk = other.slope * xm + other.intercept;
            if (std::fabs(yk - ym) < kCoincident &&
                std::fabs(other.slope - edge.slope) < kCoincident &&
                std::fabs(other.intercept - edge.intercept) < kCoincident)
                continue;
            if (yk <= ym) {
                below += other.dir;
            } else {
                above += other.dir;
            }
        }
        // Kept: winding 0 on one side of the edge and covered on the other.
        const bool keep =
            (above == 0 && edge.dir == 1) || (above != 0 && below == 0 && edge.dir == -1);
        result[edge.entry] = keep ? 0 : 1;
    }
}

// Step 5 of the union: where a kept edge arrives at a vertex through one entry
// and the next kept edge leaves it through another, the two are joined.
void relinkSharedVertices(PolyShape2& s) {
    DynArray<int> order;
    order.setCount(s.prec.count());
    for (int e = 0; e < s.prec.count(); ++e)
        order[e] = e;
    std::stable_sort(order.begin(), order.end(),
                     [&s](int a, int b) { return s.prec[a].vertexID < s.prec[b].vertexID; });
    for (int i = 0; i + 1 < order.count(); ++i) {
        const int p = order[i];
        const int q = order[i + 1];
        if (!hasVertex(s, p) || s.prec[p].vertexID != s.prec[q].vertexID) continue;
        const bool pNext = successorOf(s, p) >= 0;
        const bool qNext = successorOf(s, q) >= 0;
        if (!pNext && qNext) {
            s.prec[p].next = s.prec[q].next;
            s.prec[q].next = -1;
        } else if (pNext && !qNext) {
            s.prec[q].next = s.prec[p].next;
            s.prec[p].next = -1;
        }
        // Both entries going on is no fault: two loops touch at this vertex (a drop on a
        // stroke's corner, the squares of a placeholder letter meeting at a corner), and each
        // keeps its own successor, so the point is passed twice. Nothing is said of it.
    }
}

// Step 8 of the union: the live entries, renumbered, over fresh vertex arrays.
void compact(PolyShape2& s) {
    const bool withNormals = !s.normals.isEmpty() && s.normals.count() == s.vertices.count();
    DynArray<int> newIndex;
    newIndex.setCount(s.prec.count());
    DynArray<int> copyOf;
    copyOf.setCount(s.vertices.count());
    DynArray<PrecEntry> prec(0, 20);
    DynArray<Vector2> vertices(0, 20);
    DynArray<Vector2> normals(0, 20);
    int kept = 0;
    for (int e = 0; e < s.prec.count(); ++e) {
        newIndex[e] = -1;
        if (!hasVertex(s, e) || successorOf(s, e) < 0) continue;
        newIndex[e] = kept++;
        const int vertex = s.prec[e].vertexID;
        copyOf[vertex] = vertices.append(s.vertices[vertex]);
        if (withNormals) normals.append(s.normals[vertex]);
    }
    for (int e = 0; e < s.prec.count(); ++e) {
        if (newIndex[e] < 0) continue;
        prec.append({copyOf[s.prec[e].vertexID], newIndex[s.prec[e].next]});
    }
    s.prec = std::move(prec);
    s.vertices = std::move(vertices);
    s.normals = std::move(normals);
}

// Whether point i of a closed list is a spiked corner: a doubled vertex (i, i +
// 1) between unmarked neighbours k before and m after, turning left by at most
// the corner angle. The directions a (into the corner) and b (out of it) go to
// the caller.
bool isSpikeCorner(const DynArray<Vector2>& p, const std::vector<bool>& marked, int i,
                   double cosLimit, Vector2& a, Vector2& b) {
    const int n = p.count();
    if (n < 4 || i < 0 || i >= n) return false;
    const int i1 = (i + 1) % n;
    if (marked[static_cast<size_t>(i)] || marked[static_cast<size_t>(i1)]) return false;
    if (!within(p[i], p[i1], kSpikePair)) return false;
    int k = -1;
    for (int step = 1; step < n; ++step) {
        const int j = ((i - step) % n + n) % n;
        if (!marked[static_cast<size_t>(j)]) {
            k = j;
            break;
        }
    }
    int m = -1;
    for (int step = 1; step < n; ++step) {
        const int j = (i1 + step) % n;
        if (!marked[static_cast<size_t>(j)]) {
            m = j;
            break;
        }
    }
    if (k < 0 || m < 0 || k == i || k == i1 || m == i || m == i1 || k == m) return false;
    a = p[i] - p[k];
    b = p[m] - p[i1];
    const double la = a.length();
    const double lb = b.length();
    // A neighbour on the corner itself gives no direction.
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    if (a.x * b.y - a.y * b.x < 0.0) return false;
    return -Vector2::dot(a, b) / (la * lb) >= cosLimit;
}

// Drops the points crowding the spiked corners of one loop; false when too few
// are left.
bool clearCrowdedCorners(const DynArray<Vector2>& p, double cosLimit, DynArray<Vector2>& out) {
    const int n = p.count();
    std::vector<bool> marked(static_cast<size_t>(n), false);
    Vector2 a;
    Vector2 b;
    for (int i = 0; i + 1 < n; ++i) {
        if (!isSpikeCorner(p, marked, i, cosLimit, a, b)) continue;
        const int after = (i + 2) % n;
        for (int j = i - 1; j >= 0; --j) {
            const Vector2 d = p[j] - p[i];
            if (j == after || !(Vector2::dot(d, d) <= kCrowdSquared)) break;
            marked[static_cast<size_t>(j)] = true;
        }
        for (int j = after; j != i; j = (j + 1) % n) {
            const Vector2 d = p[j] - p[i];
            if (!(Vector2::dot(d, d) <= kCrowdSquared)) break;
            marked[static_cast<size_t>(j)] = true;
        }
    }
    out.setCount(0);
    for (int i = 0; i < n; ++i)
        if (!marked[static_cast<size_t>(i)]) out.append(p[i]);
    return out.count() > 2;
}

// Replaces each spiked corner of one loop by its two pulled-back points, each
// twice.
void pullBackCorners(const DynArray<Vector2>& p, double cosLimit, double pullBack,
                     DynArray<Vector2>& out) {
    const int n = p.count();
    const std::vector<bool> marked(static_cast<size_t>(n), false);
    Vector2 a;
    Vector2 b;
    out.setCount(0);
    // The pair of a spiked last point wraps onto point 0, which it then stands
    // for.
    const bool lastIsSpike = isSpikeCorner(p, marked, n - 1, cosLimit, a, b);
    int i = 0;
    while (i < n) {
        if (isSpikeCorner(p, marked, i, cosLimit, a, b)) {
            const Vector2 first = p[i] - a * (pullBack / a.length());
            const Vector2 second = p[i] + b * (pullBack / b.length());
            out.append(first);
            out.append(first);
            out.append(second);
            out.append(second);
            i += 2;
            continue;
        }
        if (!(i == 0 && lastIsSpike)) out.append(p[i]);
        ++i;
    }
}

// The merge of close vertices when every group of points linked by nearness lies within the
// tolerance as a whole (the common case: points repeated on one spot, or spread along a line far
// apart). Pair by pair, every entry of such a group ends with the lowest vertex ID of the group
// whatever the order of the pairs, so the groups are found from the distinct positions alone: many
// entries on a few spots would otherwise make every pair of them a pair of the sweep. False, with
// nothing changed, when a group reaches farther than the tolerance.
bool mergeCloseGroups(PolyShape2& s, double tolerance) {
    if (!(tolerance >= 0.0)) return false;
    // Entries with a vertex, in order of position; equal positions make a site. The lists are
    // sized once for every entry: grown an item at a time they cost more than the merge.
    // The sort compares positions held beside their entries: read through the entry and its
    // vertex, every comparison waited on two loads.
    struct Placed {
        Vector2 p;
        int entry;
    };
    std::vector<Placed> placed;
    placed.reserve(static_cast<size_t>(s.prec.count()));
    for (int e = 0; e < s.prec.count(); ++e) {
        if (!hasVertex(s, e)) continue;
        const Vector2& p = s.vertices[s.prec[e].vertexID];
        // A point at infinity or NaN is never near anything, not even its own copies.
        if (std::isfinite(p.x) && std::isfinite(p.y)) placed.push_back({p, e});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.p.x < b.p.x ||
               (a.p.x == b.p.x && (a.p.y < b.p.y || (a.p.y == b.p.y && a.entry < b.entry)));
    });
    const int placedCount = static_cast<int>(placed.size());
    // The lists below are written whole, or (the groups' bounds and lowest IDs) at every slot that
    // is read, before they are read: their storage is taken once, not zero-filled.
    const auto sizeWhole = [](auto& list, int n) {
        if (n > list.capacity()) list.reserveForOverwrite(n);
        list.setCount(n);
    };
    DynArray<int> entries;
    DynArray<int> siteStart;
    DynArray<Vector2> sitePoints;
    sizeWhole(entries, placedCount);
    siteStart.reserveForOverwrite(placedCount + 1);
    sitePoints.reserveForOverwrite(placedCount);
    // Written in place, the counts set once the sites are known: an append here stays a call.
    int* startOut = siteStart.data();
    Vector2* pointOut = sitePoints.data();
    int sites = 0;
    for (int k = 0; k < placedCount; ++k) {
        const Placed& at = placed[static_cast<size_t>(k)];
        entries[k] = at.entry;
        if (k == 0 || !(at.p == pointOut[sites - 1])) {
            startOut[sites] = k;
            pointOut[sites] = at.p;
            ++sites;
        }
    }
    if (startOut != nullptr) startOut[sites] = placedCount;
    siteStart.setCount(sites + 1);
    sitePoints.setCount(sites);
    // Sites within the tolerance of each other join one group.
    DynArray<int> parent;
    sizeWhole(parent, sites);
    for (int k = 0; k < sites; ++k)
        parent[k] = k;
    const auto root = [&parent](int k) {
        while (parent[k] != k) {
            parent[k] = parent[parent[k]];
            k = parent[k];
        }
        return k;
    };
    DynArray<Vector2> intervals;
    sizeWhole(intervals, sites);
    for (int k = 0; k < sites; ++k)
        intervals[k] = {sitePoints[k].x - tolerance, sitePoints[k].x + tolerance};
    IntervalSweep sweep(intervals);
    int f = -1;
    int g = -1;
    while (sweep.nextPair(f, g) == 1) {
        if (!within(sitePoints[f], sitePoints[g], tolerance)) continue;
        const int a = root(f);
        const int b = root(g);
        if (a != b) parent[a < b ? b : a] = a < b ? a : b;
    }
    // Each group's bounds and lowest vertex ID. Any two points of a group whose bounds fit the
    // tolerance pass the pairwise test: the rounded differences cannot exceed the bounds' sides.
    DynArray<Vector2> low;
    DynArray<Vector2> high;
    DynArray<int> lowest;
    sizeWhole(low, sites);
    sizeWhole(high, sites);
    sizeWhole(lowest, sites);
    for (int k = 0; k < sites; ++k) {
        const int r = root(k);
        const Vector2& p = sitePoints[k];
        if (r == k) {
            low[r] = p;
            high[r] = p;
            lowest[r] = s.prec[entries[siteStart[k]]].vertexID;
        }
        low[r] = {std::min(low[r].x, p.x), std::min(low[r].y, p.y)};
        high[r] = {std::max(high[r].x, p.x), std::max(high[r].y, p.y)};
        for (int i = siteStart[k]; i < siteStart[k + 1]; ++i)
            lowest[r] = std::min(lowest[r], s.prec[entries[i]].vertexID);
    }
    for (int k = 0; k < sites; ++k) {
        if (root(k) != k) continue;
        const Vector2 extent = high[k] - low[k];
        if (!(Vector2::dot(extent, extent) <= tolerance * tolerance)) return false;
    }
    for (int k = 0; k < sites; ++k) {
        const int id = lowest[root(k)];
        for (int i = siteStart[k]; i < siteStart[k + 1]; ++i)
            s.prec[entries[i]].vertexID = id;
    }
    return true;
}

}  // namespace poly_shape2_union_detail

void PolyShape2::mergeClosePairs(double tolerance) {
    namespace d = poly_shape2_union_detail;
    DynArray<Vector2> intervals;
    intervals.setCount(prec.count());
    for (int e = 0; e < prec.count(); ++e) {
        if (!d::hasVertex(*this, e)) {
            intervals[e] = {1e20, -1e20};
            continue;
        }
        const double x = vertices[prec[e].vertexID].x;
        intervals[e] = {x - tolerance, x + tolerance};
    }
    IntervalSweep sweep(intervals);
    int f = -1;
    int g = -1;
    while (sweep.nextPair(f, g) == 1) {
        // IDs as they stand now: earlier merges cascade into later pairs.
        if (!d::hasVertex(*this, f) || !d::hasVertex(*this, g)) continue;
        const int vf = prec[f].vertexID;
        const int vg = prec[g].vertexID;
        if (vf == vg || !d::within(vertices[vf], vertices[vg], tolerance)) continue;
        if (vf > vg) {
            prec[f].vertexID = vg;
        } else {
            prec[g].vertexID = vf;
        }
    }
}

int PolyShape2::mergeCloseVertices(double tolerance, double second) {
    // The link index of a triangulation under way does not follow these edits.
    linksChanged();
    namespace d = poly_shape2_union_detail;
    if (second > 0.0) return 0;
    if (!d::mergeCloseGroups(*this, tolerance)) mergeClosePairs(tolerance);

    // Drop entries repeating their predecessor's vertex until none is left.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int e = 0; e < prec.count(); ++e) {
            while (d::hasVertex(*this, e)) {
                const int n = d::successorOf(*this, e);
                if (n < 0 || prec[n].vertexID != prec[e].vertexID) break;
                prec[e].next = prec[n].next;
                prec[n].vertexID = -1;
                changed = true;
                if (prec[e].next == e) prec[e].vertexID = -1;
            }
        }
    }
    return 0;
}

int PolyShape2::removeCollinear(double tolerance) {
    // The link index of a triangulation under way does not follow these edits.
    linksChanged();
    namespace d = poly_shape2_union_detail;
    bool removed = true;
    while (removed) {
        removed = false;
        for (int a = 0; a < prec.count(); ++a) {
            // The run a, b, c and the entry after c all carry vertices, each tested once as the
            // walk reaches it (a link to no entry carries none).
            if (!d::hasVertex(*this, a)) continue;
            const int b = prec[a].next;
            if (!d::hasVertex(*this, b)) continue;
            const int c = prec[b].next;
            if (!d::hasVertex(*this, c) || !d::hasVertex(*this, prec[c].next)) continue;
            const Line2 chord(vertices[prec[a].vertexID], vertices[prec[c].vertexID]);
            if (!(std::fabs(chord.signedDistance(vertices[prec[b].vertexID])) < tolerance))
                continue;
            prec[a].next = c;
            prec[b] = {-1, -1};
            removed = true;
            if (prec[c].next == a) {
                prec[a] = {-1, -1};
                prec[c] = {-1, -1};
            }
        }
    }
    return 0;
}

int PolyShape2::resolveOverlaps() {
    // The link index of a triangulation under way does not follow these edits.
    linksChanged();
    namespace d = poly_shape2_union_detail;
    d::separateContacts(*this);
    d::splitCrossings(*this);

    DynArray<int> result;
    result.setCount(prec.count());
    for (int e = 0; e < prec.count(); ++e)
        result[e] = d::kUnevaluated;
    d::classifyPass(*this, 0, result);
    d::classifyPass(*this, 1, result);
    // Dropped edges, and edges never evaluated (zero length), lose their
    // successor.
    for (int e = 0; e < prec.count(); ++e)
        if (result[e] != 0) prec[e].next = -1;

    d::relinkSharedVertices(*this);
    for (PrecEntry& entry : prec)
        if (entry.next < 0 || entry.next >= prec.count()) entry.vertexID = -1;
    removeCollinear(0.001);
    d::compact(*this);
    return 0;
}

int PolyShape2::spikeCorners(double angle, double pullBack) {
    // The link index of a triangulation under way does not follow these edits.
    linksChanged();
    namespace d = poly_shape2_union_detail;
    const double cosLimit = std::cos(angle * ::kDegreesToRadians);
    PointLoopList loops;
    // A loop running into a deleted entry ends the conversion; the loops before
    // it are used.
    toPointLoops(loops);
    PointLoopList spiked;
    DynArray<Vector2> cleared;
    for (const DynArray<Vector2>& loop : loops) {
        if (!d::clearCrowdedCorners(loop, cosLimit, cleared)) continue;
        DynArray<Vector2>& out = spiked[spiked.append(DynArray<Vector2>())];
        d::pullBackCorners(cleared, cosLimit, pullBack, out);
    }
    fromPointLoops(spiked, *this);
    return 0;
}

int PolyShape2::toPointLoops(PointLoopList& out) const {
    namespace d = poly_shape2_union_detail;
    out.setCount(0);
    std::vector<bool> visited(static_cast<size_t>(prec.count()), false);
    for (int start = 0; start < prec.count(); ++start) {
        if (visited[static_cast<size_t>(start)] || !d::hasVertex(*this, start) ||
            d::successorOf(*this, start) < 0)
            continue;
        DynArray<Vector2>& points = out[out.append(DynArray<Vector2>())];
        int e = start;
        while (e >= 0 && !visited[static_cast<size_t>(e)]) {
            if (!d::hasVertex(*this, e)) return -1;
            points.append(vertices[prec[e].vertexID]);
            visited[static_cast<size_t>(e)] = true;
            e = prec[e].next;
            // A link past the list is as broken as a deleted entry.
            if (e >= prec.count()) return -1;
        }
    }
    return 0;
}

int PolyShape2::fromPointLoops(const PointLoopList& loops, PolyShape2& target) {
    target.linksChanged();
    target.prec.setCount(0);
    target.vertices.setCount(0);
    target.normals.setCount(0);
    DynArray<Vector2> loopNormalList;
    for (const DynArray<Vector2>& loop : loops) {
        loopNormals(loop, loopNormalList);
        target.addLoop(loop, loopNormalList);
    }
    return 0;
}

void PolyShape2::loopNormals(const DynArray<Vector2>& points, DynArray<Vector2>& out) {
    const int n = points.count();
    out.setCount(n);
    auto unitIfLong = [](const Vector2& v) { return v.length() > 0.001 ? v.normalized() : v; };
    for (int i = 0; i < n; ++i) {
        const Vector2 in = unitIfLong(points[i] - points[(i + n - 1) % n]);
        const Vector2 outgoing = unitIfLong(points[(i + 1) % n] - points[i]);
        const Vector2 sum = (in + outgoing).normalized();
        out[i] = {sum.y, -sum.x};
    }
}

int PolyShape2::thinPointLoops(PointLoopList& loops, double minDistance, bool doubleLastKept) {
    const double m = minDistance * minDistance;
    auto far = [m](const Vector2& a, const Vector2& b) {
        const Vector2 d = a - b;
        return Vector2::dot(d, d) > m;
    };
    auto near = [m](const Vector2& a, const Vector2& b) {
        const Vector2 d = a - b;
        return Vector2::dot(d, d) < m;
    };
    PointLoopList keptLoops;
    for (const DynArray<Vector2>& loop : loops) {
        if (loop.isEmpty()) continue;
        DynArray<Vector2> thin;
        thin.append(loop[0]);
        int counted = 0;
        for (int i = 1; i < loop.count(); ++i) {
            const Vector2 last = *thin.fromEnd(0);
            if (far(last, loop[i])) {
                thin.append(loop[i]);
                ++counted;
            } else if (doubleLastKept && thin.count() >= 2 && far(last, *thin.fromEnd(1))) {
                // The kept point is doubled so that the corner it stands for stays
                // sharp.
                thin.append(last);
            }
        }
        if (thin.count() < 3) continue;
        if (near(thin[0], *thin.fromEnd(0))) {
            if (!doubleLastKept) {
                thin.setCount(thin.count() - 1);
            } else {
                if (near(thin[0], thin[1])) thin.setCount(thin.count() - 1);
                if (thin.count() >= 2 && near(*thin.fromEnd(0), *thin.fromEnd(1)))
                    thin.setCount(thin.count() - 1);
            }
        }
        if (counted > 2) keptLoops.append(thin);
    }
    loops = std::move(keptLoops);
    return 0;
}
