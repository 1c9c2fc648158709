#include "geometry/poly_shape2.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <system_error>

#include "geometry/sort_compare.h"

namespace poly_shape2_detail {

// Work bound of one extractConvexPolygon call, in steps (an entry skipped, a chain entry walked or
// an ear-test candidate examined), scaled from the entry count. It stands in for a wall-clock
// budget so that the same shape gives the same pieces on every run and machine; real caps finish
// far below it (a few hundred steps per vertex), while pathological inputs still end in bounded
// time.
constexpr int64_t kWorkPerEntry = 16384;
constexpr int64_t kWorkBase = 1024;

// Entry count past which bridging stops. Shapes gridded with many vertices get room in proportion,
// so that large caps are bridged like small ones.
constexpr int kBridgeEntryLimit = 10240;

// Most edges a chain stores before it is finished.
constexpr int kMaxChainEdges = 256;

constexpr int kGridCells = 50;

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

// Appends text to a line buffer: a double as "%lf" would print it in the "C" locale.
void appendFixed(std::string& line, double value) {
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec == std::errc())
        line.append(buffer, result.ptr);
    else
        line += "nan";
}

}  // namespace poly_shape2_detail

void PolyShape2::clear() {
    prec.setCount(0);
    vertices.setCount(0);
    normals.setCount(0);
    resumeEntry_ = -1;
    resumePending_ = false;
    deadRuns_.setCount(0);
}

bool PolyShape2::isValid() const {
    for (const PrecEntry& e : prec)
        if (e.next >= prec.count()) return false;
    return true;
}

void PolyShape2::addLoop(const DynArray<Vector2>& points, const DynArray<Vector2>& pointNormals) {
    const int n = points.count();
    if (n == 0) return;
    const int base = prec.count();
    for (int i = 0; i < n; ++i) {
        const int v = vertices.append(points[i]);
        prec.append(PrecEntry{v, base + i + 1});
        // A short normal list is padded, so that normals stay in step with vertices.
        if (!pointNormals.isEmpty())
            normals.append(i < pointNormals.count() ? pointNormals[i] : Vector2{});
    }
    prec[base + n - 1].next = base;
}

void PolyShape2::reverseLoop(int start) {
    const int count = prec.count();
    if (start < 0 || start >= count) return;
    DynArray<int> loop;
    int e = start;
    do {
        // A walk longer than the list runs round a cycle that misses the start.
        if (loop.count() >= count) return;
        loop.append(e);
        e = prec[e].next;
        if (e < 0 || e >= count) return;
    } while (e != start);
    const int last = loop[loop.count() - 1];
    for (int i = loop.count() - 1; i > 0; --i)
        prec[loop[i]].next = loop[i - 1];
    prec[start].next = last;
}

void PolyShape2::insertBridge(int a, int b) {
    const int count = prec.count();
    if (a < 0 || a >= count || b < 0 || b >= count) return;
    int p = -1;
    for (int i = 0; i < count; ++i) {
        if (prec[i].vertexID >= 0 && prec[i].next == b) {
            p = i;
            break;
        }
    }
    if (p < 0) return;
    const int aCopy = prec.append(PrecEntry{prec[a].vertexID, prec[a].next});
    prec[a].next = b;
    const int bCopy = prec.append(PrecEntry{prec[b].vertexID, aCopy});
    prec[p].next = bCopy;
}

int PolyShape2::findPredecessor(int entry) const {
    for (int i = 0; i < prec.count(); ++i)
        if (prec[i].vertexID >= 0 && prec[i].next == entry) return i;
    return -1;
}

int PolyShape2::extractLoop(DynArray<int>& out, int maxCount) {
    int start = -1;
    if (resumePending_ && resumeEntry_ >= 0) {
        start = resumeEntry_;
    } else {
        // A resume that leads nowhere ends that loop only: the other loops still come out.
        resumePending_ = false;
        for (int i = 0; i < prec.count() && start < 0; ++i)
            if (prec[i].vertexID >= 0) start = i;
        if (start < 0) {
            out.setCount(0);
            return 0;
        }
    }
    return extractLoopFrom(start, out, maxCount);
}

int PolyShape2::extractLoopFrom(int start, DynArray<int>& out, int maxCount) {
    // At least one vertex per call, so that callers looping until 0 always get there.
    if (maxCount < 1) maxCount = 1;
    out.setCount(0);
    int e = start;
    for (int k = 0; k < maxCount; ++k) {
        if (e < 0 || e >= prec.count() || prec[e].vertexID < 0) {
            resumePending_ = false;
            return 1;
        }
        // An ID naming no vertex is deleted without being handed out.
        const int v = prec[e].vertexID;
        prec[e].vertexID = -1;
        if (v < vertices.count()) out.append(v);
        e = prec[e].next;
    }
    resumeEntry_ = e;
    resumePending_ = true;
    return 1;
}

int PolyShape2::loopContainsPoint(int start, int vertex) const {
    if (!poly_shape2_detail::hasVertex(*this, start) || vertex < 0 || vertex >= vertices.count())
        return 0;
    const Vector2 pt = vertices[vertex];
    int left = 0;
    int right = 0;
    // The whole loop is walked however long it is; a walk longer than the list runs round a cycle
    // that misses the start and ends there.
    int e = start;
    for (int walked = 0; walked < prec.count(); ++walked) {
        const int n = prec[e].next;
        if (!poly_shape2_detail::hasVertex(*this, n)) break;
        const Vector2 a = vertices[prec[e].vertexID];
        const Vector2 b = vertices[prec[n].vertexID];
        if (b.y != a.y) {
            const bool spans =
                b.y > a.y ? (a.y <= pt.y && pt.y < b.y) : (b.y <= pt.y && pt.y < a.y);
            if (spans) {
                const double t = (pt.y - a.y) / (b.y - a.y);
                const double xi = (1.0 - t) * a.x + t * b.x;
                if (xi <= pt.x)
                    ++left;
                else
                    ++right;
            }
        }
        e = n;
        if (e == start) break;
    }
    if ((left + right) % 2 != 0) {
        std::printf("PolyShape2::loopContainsPoint exception:\n");
        std::printf("right_crossings %d left_crossings %d\n", right, left);
        return 0;
    }
    return right % 2 != 0 ? 1 : 0;
}

int PolyShape2::loopIsClockwise(int start) const {
    if (!poly_shape2_detail::hasVertex(*this, start)) return 1;
    double sum = 0.0;
    int e = start;
    for (int walked = 0;; ++walked) {
        if (walked >= prec.count()) return 1;
        const int n = prec[e].next;
        if (!poly_shape2_detail::hasVertex(*this, n)) return 1;
        const Vector2 a = vertices[prec[e].vertexID];
        const Vector2 b = vertices[prec[n].vertexID];
        sum += b.x * a.y - a.x * b.y;
        e = n;
        if (e == start) break;
    }
    return sum > 0.0 ? 1 : 0;
}

void PolyShape2::orientLoops() {
    DynArray<int> starts;
    DynArray<int> depths;
    findLoops(starts, depths, true);
}

void PolyShape2::findLoops(DynArray<int>& starts, DynArray<int>& depths, bool orient) {
    using poly_shape2_detail::LoopBox;
    const int count = prec.count();
    starts.setCount(0);
    depths.setCount(0);
    DynArray<int> loopOf;
    loopOf.setCount(count);
    for (int i = 0; i < count; ++i)
        loopOf[i] = -1;
    DynArray<LoopBox> boxes;
    // Every entry reached is assigned, so the walk ends on coming back to any entry seen, the start
    // included; loops are walked whole whatever their length.
    for (int i = 0; i < count; ++i) {
        if (!poly_shape2_detail::hasVertex(*this, i) || loopOf[i] >= 0) continue;
        const int loop = starts.append(i);
        LoopBox box;
        int e = i;
        while (poly_shape2_detail::hasVertex(*this, e) && loopOf[e] < 0) {
            loopOf[e] = loop;
            box.grow(vertices[prec[e].vertexID]);
            e = prec[e].next;
        }
        boxes.append(box);
    }
    const int loops = starts.count();
    DynArray<int> order;
    order.setCount(loops);
    for (int k = 0; k < loops; ++k)
        order[k] = k;
    sortIndirect(order, SortRecord{boxes.data(), sizeof(LoopBox), compareBoxArea});
    depths.setCount(loops);
    for (int k = 0; k < loops; ++k) {
        const int l = order[k];
        int depth = 0;
        for (int j = k + 1; j < loops; ++j) {
            const int m = order[j];
            if (boxes[m].contains(boxes[l]) &&
                loopContainsPoint(starts[m], prec[starts[l]].vertexID) != 0)
                ++depth;
        }
        depths[l] = depth;
    }
    if (!orient) return;
    for (int l = 0; l < loops; ++l) {
        const bool clockwise = loopIsClockwise(starts[l]) != 0;
        const bool even = depths[l] % 2 == 0;
        if (clockwise == even) reverseLoop(starts[l]);
    }
}

void PolyShape2::buildVertexGrid() {
    gridEntries.setCount(0);
    gridVertexIDs_.setCount(0);
    deadRuns_.setCount(0);
    DynArray<Vector2> points;
    for (int i = 0; i < prec.count(); ++i) {
        if (prec[i].next < 0 || !poly_shape2_detail::hasVertex(*this, i)) continue;
        gridEntries.append(i);
        gridVertexIDs_.append(prec[i].vertexID);
        points.append(vertices[prec[i].vertexID]);
    }
    grid.build(points, poly_shape2_detail::kGridCells, poly_shape2_detail::kGridCells);
}

int PolyShape2::firstLiveFrom(int from, poly_shape2_detail::WorkBound& work) {
    const int count = prec.count();
    // A list rebuilt since (shorter than the record) starts a new record; appended entries start
    // with runs of their own.
    if (deadRuns_.count() > count) deadRuns_.setCount(0);
    for (int k = deadRuns_.count(); k < count; ++k)
        deadRuns_.append(k);
    int last = from < 0 ? 0 : from;
    while (last < count && prec[last].vertexID < 0) {
        work.take();
        const int jump = deadRuns_[last];
        last = jump > last ? jump : last + 1;
    }
    // Path compression: every entry passed on the way now jumps straight to the end.
    for (int k = from < 0 ? 0 : from; k < last && k < count;) {
        const int jump = deadRuns_[k];
        deadRuns_[k] = last;
        k = jump > k ? jump : k + 1;
    }
    return last;
}

int PolyShape2::extractConvexPolygon(DynArray<int>& out, int maxVertices) {
    using namespace poly_shape2_detail;
    WorkBound work{kWorkPerEntry * (int64_t{prec.count()} + kWorkBase)};
    const int bridgeLimit = kBridgeEntryLimit + 2 * gridEntries.count();
    DynArray<int> chain;
    DynArray<DirectedEdge> edges;
    DynArray<int> items;
    LateEntries late;
    const int firstLate =
        gridEntries.isEmpty() ? prec.count() : gridEntries[gridEntries.count() - 1] + 1;
    bool lateStale = true;
    int s = 0;
    for (;;) {
        // Step 1: the next live entry starts a chain.
        if (work.spent()) return 0;
        s = firstLiveFrom(s, work);
        if (work.spent() || s >= prec.count()) return 0;
        if (!poly_shape2_detail::hasVertex(*this, s)) {
            std::printf("ASSERTION: prec list contains deleted entry.\n");
            return -1;
        }
        const Vector2 sv = vertices[prec[s].vertexID];
        chain.setCount(0);
        chain.append(s);
        edges.setCount(0);
        LoopBox box;
        box.grow(sv);
        bool restart = false;
        // Step 2: grow the chain along the loop while it stays a convex fan free of other vertices.
        for (;;) {
            work.take();
            const int cur = prec[chain[chain.count() - 1]].next;
            if (cur == s) break;
            if (!poly_shape2_detail::hasVertex(*this, cur)) {
                std::printf("ASSERTION: prec list contains deleted entry.\n");
                return -1;
            }
            const Vector2 p = vertices[prec[cur].vertexID];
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
            const Vector2 q = vertices[prec[qEntry].vertexID];
            if (!(p == q) && chain.count() > 2) {
                // Ear test. Once the bound is spent the unchecked triangle is not kept: it could
                // cover a hole or another part of the outline. A triangle turning right would make
                // the piece concave at P.
                if (work.spent() || !(cross(q - sv, p - sv) > 0.0)) {
                    chain.setCount(chain.count() - 1);
                    break;
                }
                LoopBox tri;
                tri.grow(sv);
                tri.grow(q);
                tri.grow(p);
                grid.query(tri.xmin, tri.xmax, tri.ymin, tri.ymax, items);
                if (lateStale && !items.isEmpty()) {
                    late.collect(*this, firstLate);
                    work.take(prec.count() > firstLate ? prec.count() - firstLate : 0);
                    lateStale = false;
                }
                const DirectedEdge sq{sv, q};
                const DirectedEdge qp{q, p};
                const DirectedEdge ps{p, sv};
                int best = -1;
                double bestDistance = 0.0;
                for (const int item : items) {
                    work.take();
                    if (item < 0 || item >= gridEntries.count() || item >= gridVertexIDs_.count())
                        continue;
                    int entry = gridEntries[item];
                    if (!poly_shape2_detail::hasVertex(*this, entry)) {
                        entry = late.find(*this, gridVertexIDs_[item]);
                        if (entry < 0) continue;
                    }
                    const Vector2 v = vertices[prec[entry].vertexID];
                    if (!box.containsPoint(v)) continue;
                    // Only the triangle's own corners (and entries coinciding with them) are passed
                    // over: any other vertex inside, however near a corner, means the outline
                    // enters the triangle.
                    if (v == sv || v == q || v == p) continue;
                    if (!sq.isOnLeft(v) || !qp.isOnLeft(v) || !ps.isOnLeft(v)) continue;
                    // The vertex deepest in the triangle, farthest from the line P->S, is always in
                    // sight of Q: an edge crossing Q->V would need an end deeper.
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
                if (best >= 0) {
                    const int before = prec.count();
                    if (before < bridgeLimit)
                        insertBridge(qEntry,
                                     entryFacing(*this, best, q - vertices[prec[best].vertexID]));
                    // Without a bridge the vertex stays inside the triangle: P cannot be kept.
                    if (prec.count() == before || prec.count() >= bridgeLimit) {
                        chain.setCount(chain.count() - 1);
                        break;
                    }
                    lateStale = true;
                    restart = true;
                    break;
                }
            }
            if (prec[cur].next == s || chain.count() >= maxVertices) break;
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
            if (prec[second].next == s && prec[s].next == second) {
                prec[s].vertexID = -1;
                prec[second].vertexID = -1;
            }
            ++s;
            continue;
        }
        out.setCount(0);
        for (const int entry : chain)
            out.append(prec[entry].vertexID);
        const int last = chain[m - 1];
        if (prec[last].next == s) {
            for (const int entry : chain)
                prec[entry].vertexID = -1;
        } else {
            prec[s].next = last;
            for (int k = 1; k < m - 1; ++k)
                prec[chain[k]].vertexID = -1;
        }
        return 1;
    }
}

void PolyShape2::scaleAboutCentre(Vector3& centre, double halfSize, bool toOrigin) {
    if (vertices.isEmpty()) {
        centre = Vector3{0.0, 0.0, 0.0};
        return;
    }
    poly_shape2_detail::LoopBox box;
    for (const Vector2& v : vertices)
        box.grow(v);
    const double width = box.xmax - box.xmin;
    const double height = box.ymax - box.ymin;
    const double size = height > width ? height : width;
    const double k = std::abs(size) >= 1e-05 ? 1.0 / size : 1.0;
    const double f = 2.0 * halfSize * k;
    const Vector2 c{(box.xmin + box.xmax) * 0.5, (box.ymin + box.ymax) * 0.5};
    for (Vector2& v : vertices) {
        v = (v - c) * f;
        if (!toOrigin) v = v + c;
    }
    centre = Vector3{c.x, c.y, 0.0};
}

int PolyShape2::dumpLoops() const {
    // A debugging aid only: off unless asked for, and it never replaces anything but its own file
    // in the temporary folder.
    const char* wanted = std::getenv("FACETFORGE_DUMP_LOOPS");
    if (wanted == nullptr || wanted[0] == '\0') return 0;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) return 0;
    const std::filesystem::path path = folder / "objName";
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) return 0;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return 0;
    std::string line;
    for (const Vector2& v : vertices) {
        line = "v ";
        poly_shape2_detail::appendFixed(line, v.x);
        line += ' ';
        poly_shape2_detail::appendFixed(line, v.y);
        line += " 0.0\n";
        std::fputs(line.c_str(), file);
    }
    for (int i = 0; i < prec.count(); ++i) {
        const int n = prec[i].next;
        if (!poly_shape2_detail::hasVertex(*this, i) || !poly_shape2_detail::hasVertex(*this, n))
            continue;
        std::fprintf(file, "l %d %d\n", prec[i].vertexID + 1, prec[n].vertexID + 1);
    }
    std::fclose(file);
    return 0;
}
