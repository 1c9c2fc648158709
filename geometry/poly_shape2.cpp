#include "geometry/poly_shape2.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <system_error>

#include "geometry/diagnostic_print.h"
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
// Up to this many gridded points the grid is compact: the cells of a small shape (most caps of a
// fragmentation) cost more to lay out than reading its points.
constexpr int kCompactGridPoints = 64;

// Up to this many candidates in the grid's cells, the ear test reads the cells themselves rather
// than search the tree.
constexpr int kCellScanLimit = 64;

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
inline bool hasVertex(const PolyShape2& shape, int entry) {
    if (entry < 0 || entry >= shape.prec.count()) return false;
    const int v = shape.prec[entry].vertexID;
    return v >= 0 && v < shape.vertices.count();
}

// Angle from direction a to direction b, counter-clockwise, in [0, 2 pi).
double angleBetween(const Vector2& a, const Vector2& b) {
    const double angle = std::atan2(cross(a, b), Vector2::dot(a, b));
    return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle;
}

// Narrows box to the part of the plane that holds the grid's cells of the range, with a cell to
// spare on each side against rounding; the exact cell of every point is checked afterwards.
void cellBounds(const PointGrid& grid, const PointGrid::CellRange& range, LoopBox& box) {
    const double inf = std::numeric_limits<double>::infinity();
    const auto narrow = [inf](double gmin, double gmax, double scale, int first, int last, int n,
                              double& lo, double& hi) {
        if (!(scale > 0.0) || !std::isfinite(gmin) || !std::isfinite(gmax)) return;
        const double slack = 1e-9 * (std::abs(gmin) + std::abs(gmax));
        const double from = first <= 0 ? -inf : gmin + (first - 1) / scale - slack;
        const double to = last >= n - 1 ? inf : gmin + (last + 2) / scale + slack;
        if (from > lo) lo = from;
        if (to < hi) hi = to;
    };
    narrow(grid.xmin, grid.xmax, grid.sx, range.c0, range.c1, grid.nx, box.xmin, box.xmax);
    narrow(grid.ymin, grid.ymax, grid.sy, range.r0, range.r1, grid.ny, box.ymin, box.ymax);
}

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

// Sine of the smallest angle a fan triangle must turn through to have an inside.
constexpr double kFlatTurn = 1e-9;

}  // namespace poly_shape2_detail

void PolyShape2::clear() {
    linksChanged();
    prec.setCount(0);
    vertices.setCount(0);
    normals.setCount(0);
    resumeEntry_ = -1;
    resumePending_ = false;
    deadRuns_.setCount(0);
    deadEnds_.setCount(0);
    scanFrom_ = 0;
}

bool PolyShape2::isValid() const {
    for (const PrecEntry& e : prec)
        if (e.next >= prec.count()) return false;
    return true;
}

void PolyShape2::addLoop(const DynArray<Vector2>& points, const DynArray<Vector2>& pointNormals) {
    const int n = points.count();
    if (n == 0) return;
    linksChanged();
    const int base = prec.count();
    // Room for the whole loop at once: a loop of a few hundred points grew each list half a dozen
    // times.
    const auto roomFor = [](auto& list, int more) {
        const int need = list.count() + more;
        if (list.capacity() < need)
            list.reserve(std::max(need, list.capacity() + list.capacity() / 2));
    };
    roomFor(vertices, n);
    roomFor(prec, n);
    if (!pointNormals.isEmpty()) roomFor(normals, n);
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
    linksChanged();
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
    linksChanged();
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

void PolyShape2::bridge(int a, int b) {
    const int count = prec.count();
    if (a < 0 || a >= count || b < 0 || b >= count) return;
    const int p = links_.lowestPredecessor(prec, b);
    if (p < 0) return;
    const int vertexCount = vertices.count();
    const int aCopy = links_.append(prec, PrecEntry{prec[a].vertexID, prec[a].next}, vertexCount);
    links_.setNext(prec, a, b);
    const int bCopy = links_.append(prec, PrecEntry{prec[b].vertexID, aCopy}, vertexCount);
    links_.setNext(prec, p, bCopy);
}

void PolyShape2::noteLateEntries(int firstLate) {
    // A vertex with entries the grid does not hold keeps its gridded points in the search for good.
    for (int e = lateNoted_ > firstLate ? lateNoted_ : firstLate; e < prec.count(); ++e) {
        const int v = prec[e].vertexID;
        if (v < 0 || v >= vertexBridged_.count() || vertexBridged_[v] != 0) continue;
        vertexBridged_[v] = 1;
        for (int k = itemsOfVertexStart_[v]; k < itemsOfVertexStart_[v + 1]; ++k)
            showItem(itemsOfVertex_[k], true);
    }
    if (prec.count() > lateNoted_) lateNoted_ = prec.count();
}

void PolyShape2::entryUsed(int entry) {
    if (entry < 0 || entry >= gridItemOf_.count()) return;
    const int item = gridItemOf_[entry];
    if (item < 0) return;
    const int v = gridVertexIDs_[item];
    if (v >= 0 && v < vertexBridged_.count() && vertexBridged_[v] != 0) return;
    showItem(item, false);
}

void PolyShape2::showItem(int item, bool shown) {
    if (item < 0 || item >= itemHidden_.count()) return;
    const unsigned char hidden = shown ? 0 : 1;
    if (itemHidden_[item] == hidden) return;
    itemHidden_[item] = hidden;
    if (!treeBuilt_) return;
    const int site = siteOf_[item];
    if (site < 0) return;
    // The point swaps places with the first hidden one (or the last shown one), so that the
    // shown points of the site stay in front.
    const int border = siteStart_[site] + siteShown_[site] - (shown ? 0 : 1);
    const int other = siteItems_[border];
    const int slot = slotOf_[item];
    siteItems_[slot] = other;
    slotOf_[other] = slot;
    siteItems_[border] = item;
    slotOf_[item] = border;
    siteShown_[site] += shown ? 1 : -1;
    if (siteShown_[site] == (shown ? 1 : 0)) gridTree_.setShown(site, shown);
}

void PolyShape2::buildGridTree() {
    // Points in order of position; equal positions (by ==) make one site.
    const int count = gridPoints_.count();
    DynArray<int>& order = siteItems_;
    order.setCount(0);
    siteOf_.setCount(count);
    for (int item = 0; item < count; ++item) {
        siteOf_[item] = -1;
        const Vector2& p = gridPoints_[item];
        if (!std::isnan(p.x) && !std::isnan(p.y)) order.append(item);
    }
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        const Vector2& p = gridPoints_[a];
        const Vector2& q = gridPoints_[b];
        return p.x < q.x || (p.x == q.x && (p.y < q.y || (p.y == q.y && a < b)));
    });
    sitePoints_.setCount(0);
    siteStart_.setCount(0);
    for (int k = 0; k < order.count(); ++k) {
        const Vector2& p = gridPoints_[order[k]];
        if (k == 0 || !(p == sitePoints_[sitePoints_.count() - 1])) {
            siteStart_.append(k);
            sitePoints_.append(p);
        }
        siteOf_[order[k]] = sitePoints_.count() - 1;
    }
    siteStart_.append(order.count());
    // Within each site the shown points go first.
    slotOf_.setCount(count);
    siteShown_.setCount(sitePoints_.count());
    gridTree_.build(sitePoints_);
    for (int site = 0; site < sitePoints_.count(); ++site) {
        const int first = siteStart_[site];
        const int end = siteStart_[site + 1];
        std::stable_partition(order.begin() + first, order.begin() + end,
                              [this](int item) { return itemHidden_[item] == 0; });
        int shown = 0;
        for (int k = first; k < end; ++k) {
            slotOf_[order[k]] = k;
            if (itemHidden_[order[k]] == 0) ++shown;
        }
        siteShown_[site] = shown;
        if (shown == 0) gridTree_.setShown(site, false);
    }
    treeBuilt_ = true;
}

int PolyShape2::gridItemNaming(int entry) const {
    if (entry < 0 || entry >= prec.count()) return -1;
    if (entry < gridItemOf_.count() && gridItemOf_[entry] >= 0) return gridItemOf_[entry];
    const int v = prec[entry].vertexID;
    if (v < 0 || v + 1 >= itemsOfVertexStart_.count()) return -1;
    const int first = itemsOfVertexStart_[v];
    return first < itemsOfVertexStart_[v + 1] ? itemsOfVertex_[first] : -1;
}

bool PolyShape2::cornerContains(int e, const Vector2& d) {
    using poly_shape2_detail::angleBetween;
    using poly_shape2_detail::hasVertex;
    const int pred = links_.lowestPredecessor(prec, e);
    const int next = prec[e].next;
    if (!hasVertex(*this, pred) || !hasVertex(*this, next)) return false;
    const Vector2 v = vertices[prec[e].vertexID];
    const Vector2 out = vertices[prec[next].vertexID] - v;
    const Vector2 in = vertices[prec[pred].vertexID] - v;
    double corner = angleBetween(out, in);
    if (corner <= 0.0) corner = 2.0 * std::numbers::pi;
    const double angle = angleBetween(out, d);
    return angle > 0.0 && angle < corner;
}

int PolyShape2::entryFacing(int entry, const Vector2& d, DynArray<int>& scratch) {
    // A vertex shared by bridged loops has one entry per corner, and a bridge into the wrong corner
    // would cross the outline.
    links_.entriesOf(prec, prec[entry].vertexID, scratch);
    int found = -1;
    int live = 0;
    for (const int i : scratch) {
        if (prec[i].next < 0) continue;
        ++live;
        if (found < 0 && cornerContains(i, d)) found = i;
        if (found >= 0 && live > 1) break;
    }
    return live > 1 && found >= 0 ? found : entry;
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
    // The entries before the deleted ones may lead into them now.
    scanFrom_ = 0;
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
        diagnosticPrint(
            "PolyShape2::loopContainsPoint exception:\nright_crossings %d left_crossings %d\n",
            right, left);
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
    deadEnds_.setCount(0);
    scanFrom_ = 0;
    DynArray<Vector2>& points = gridPoints_;
    points.setCount(0);
    // At most one point an entry: the three lists take their room once.
    const int most = prec.count();
    if (gridEntries.capacity() < most) gridEntries.reserve(most);
    if (gridVertexIDs_.capacity() < most) gridVertexIDs_.reserve(most);
    if (points.capacity() < most) points.reserve(most);
    // Written in place: the room is there, and an append here stays a call.
    int* entryOut = gridEntries.data();
    int* vertexOut = gridVertexIDs_.data();
    Vector2* pointOut = points.data();
    int gridded = 0;
    for (int i = 0; i < prec.count(); ++i) {
        if (prec[i].next < 0 || !poly_shape2_detail::hasVertex(*this, i)) continue;
        entryOut[gridded] = i;
        vertexOut[gridded] = prec[i].vertexID;
        pointOut[gridded] = vertices[prec[i].vertexID];
        ++gridded;
    }
    gridEntries.setCount(gridded);
    gridVertexIDs_.setCount(gridded);
    points.setCount(gridded);
    const bool compact = points.count() <= poly_shape2_detail::kCompactGridPoints;
    if (compact)
        grid.buildCompact(points, poly_shape2_detail::kGridCells, poly_shape2_detail::kGridCells);
    else
        grid.build(points, poly_shape2_detail::kGridCells, poly_shape2_detail::kGridCells, true);
    // The tree is built when a triangle first covers too many points to read from the cells;
    // small shapes never need it.
    treeBuilt_ = false;
    // Every list below is written whole right after its count is set: new storage need not be
    // zero-filled first.
    const auto sizeWhole = [](auto& list, int n) {
        if (n > list.capacity()) list.reserveForOverwrite(n);
        list.setCount(n);
    };
    sizeWhole(itemHidden_, points.count());
    for (unsigned char& hidden : itemHidden_)
        hidden = 0;
    links_.reset();
    lateNoted_ = prec.count();
    sizeWhole(gridItemOf_, prec.count());
    for (int& item : gridItemOf_)
        item = -1;
    for (int item = 0; item < gridEntries.count(); ++item)
        gridItemOf_[gridEntries[item]] = item;
    // Gridded points by vertex, for showing them again once bridging names their vertex anew.
    const int vertexCount = vertices.count();
    sizeWhole(vertexBridged_, vertexCount);
    for (unsigned char& b : vertexBridged_)
        b = 0;
    sizeWhole(itemsOfVertexStart_, vertexCount + 1);
    for (int& k : itemsOfVertexStart_)
        k = 0;
    for (const int v : gridVertexIDs_)
        ++itemsOfVertexStart_[v + 1];
    for (int v = 0; v < vertexCount; ++v)
        itemsOfVertexStart_[v + 1] += itemsOfVertexStart_[v];
    sizeWhole(itemsOfVertex_, gridVertexIDs_.count());
    {
        DynArray<int> fill;
        sizeWhole(fill, vertexCount);
        for (int v = 0; v < vertexCount; ++v)
            fill[v] = itemsOfVertexStart_[v];
        for (int item = 0; item < gridVertexIDs_.count(); ++item)
            itemsOfVertex_[fill[gridVertexIDs_[item]]++] = item;
    }
    sizeWhole(gridCellOf_, points.count());
    if (compact) {
        // A compact grid is counted point by point: no table of sums.
        for (int item = 0; item < points.count(); ++item)
            gridCellOf_[item] = grid.cellOf(points[item]);
        return;
    }
    // The grid sorted the points by the cells it found for them, and summed their counts.
    const DynArray<int>& cellOfPoint = grid.pointCells();
    for (int item = 0; item < points.count(); ++item)
        gridCellOf_[item] = cellOfPoint[item];
}

int PolyShape2::pointsInCells(const PointGrid::CellRange& range) const {
    if (grid.isCompact()) return grid.countIn(range);
    const int stride = grid.nx + 1;
    const DynArray<int>& sums = grid.countSums();
    if (sums.count() != stride * (grid.ny + 1)) return 0;
    return sums[stride * (range.r1 + 1) + range.c1 + 1] - sums[stride * range.r0 + range.c1 + 1] -
           sums[stride * (range.r1 + 1) + range.c0] + sums[stride * range.r0 + range.c0];
}

bool PolyShape2::isDeadEnd(int e) const {
    if (2 * e + 1 >= deadEnds_.count()) return false;
    const int n1 = deadEnds_[2 * e];
    const int n2 = deadEnds_[2 * e + 1];
    // The vertices must still be there, or the full pass reports the broken list.
    return n1 >= 0 && prec[e].next == n1 && poly_shape2_detail::hasVertex(*this, n1) &&
           prec[n1].next == n2 && poly_shape2_detail::hasVertex(*this, n2);
}

void PolyShape2::noteDeadEnd(int e, int n1, int n2) {
    if (e < 0) return;
    if (deadEnds_.count() < 2 * prec.count()) {
        const int from = deadEnds_.count();
        deadEnds_.setCount(2 * prec.count());
        for (int k = from; k < deadEnds_.count(); ++k)
            deadEnds_[k] = -1;
    }
    deadEnds_[2 * e] = n1;
    deadEnds_[2 * e + 1] = n2;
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
    // Scratch lists kept by the shape, so that the many calls of a large cap allocate nothing.
    DynArray<int>& chain = chain_;
    DynArray<Vector2>& edgeEnds = chainEdgeEnds_;  // the chain's edges as pairs of ends
    DynArray<int>& items = candidates_;
    DynArray<int>& scratch = entryScratch_;
    const int firstLate =
        gridEntries.isEmpty() ? prec.count() : gridEntries[gridEntries.count() - 1] + 1;
    links_.sync(prec, vertices.count(), firstLate);
    noteLateEntries(firstLate);
    bool lateStale = true;
    // Dead ends are passed over only for chains of three or more, so only those calls may start
    // past them. The first entry a chain is tried from, and whether a bridge changed links, say
    // where the next call may start.
    int s = maxVertices >= 3 ? scanFrom_ : 0;
    int firstTried = -1;
    bool bridged = false;
    const auto nextScanFrom = [&](int fallback) {
        scanFrom_ = bridged ? 0 : (firstTried >= 0 ? firstTried : fallback);
    };
    for (;;) {
        // Step 1: the next live entry starts a chain.
        if (work.spent()) {
            nextScanFrom(s);
            return 0;
        }
        s = firstLiveFrom(s, work);
        if (work.spent() || s >= prec.count()) {
            nextScanFrom(s);
            return 0;
        }
        if (!poly_shape2_detail::hasVertex(*this, s)) {
            diagnosticPrint("ASSERTION: prec list contains deleted entry.\n");
            scanFrom_ = 0;
            return -1;
        }
        // A chain known to end at its third vertex costs the two steps it would take.
        if (maxVertices >= 3 && isDeadEnd(s)) {
            work.take(2);
            ++s;
            continue;
        }
        if (firstTried < 0) firstTried = s;
        const Vector2 sv = vertices[prec[s].vertexID];
        // The chain and the piece are written through their storage: appends in this long
        // function stayed calls.
        chain.setCount(1);
        chain[0] = s;
        edgeEnds.setCount(0);
        LoopBox box;
        box.grow(sv);
        bool restart = false;
        // Step 2: grow the chain along the loop while it stays a convex fan free of other vertices.
        for (;;) {
            work.take();
            const int cur = prec[chain[chain.count() - 1]].next;
            if (cur == s) break;
            if (!poly_shape2_detail::hasVertex(*this, cur)) {
                diagnosticPrint("ASSERTION: prec list contains deleted entry.\n");
                scanFrom_ = 0;
                return -1;
            }
            const Vector2 p = vertices[prec[cur].vertexID];
            chain.setCount(chain.count() + 1);
            chain[chain.count() - 1] = cur;
            box.grow(p);
            bool convex = true;
            for (int k = 0; k + 1 < edgeEnds.count(); k += 2) {
                if (!DirectedEdge{edgeEnds[k], edgeEnds[k + 1]}.isOnLeft(p)) {
                    convex = false;
                    break;
                }
            }
            if (!convex) {
                if (chain.count() == 3) noteDeadEnd(s, chain[1], cur);
                chain.setCount(chain.count() - 1);
                break;
            }
            const int qEntry = chain[chain.count() - 2];
            const Vector2 q = vertices[prec[qEntry].vertexID];
            if (!(p == q) && chain.count() > 2) {
                // Ear test. Once the bound is spent the unchecked triangle is not kept: it could
                // cover a hole or another part of the outline. A triangle turning right would make
                // the piece concave at P.
                const double turn = cross(q - sv, p - sv);
                const bool turnsLeft = turn > 0.0;
                if (work.spent() || !turnsLeft) {
                    if (!turnsLeft && chain.count() == 3) noteDeadEnd(s, qEntry, cur);
                    chain.setCount(chain.count() - 1);
                    break;
                }
                LoopBox tri;
                tri.grow(sv);
                tri.grow(q);
                tri.grow(p);
                // The grid's cells under the triangle's bounds hold the candidates; every one of
                // them counts against the work bound.
                PointGrid::CellRange range;
                int inCells = 0;
                if (grid.isBuilt()) {
                    range = grid.cellRange(tri.xmin, tri.xmax, tri.ymin, tri.ymax);
                    inCells = pointsInCells(range);
                }
                // Entries appended since the grid was built are looked up by vertex; they count
                // against the bound once after every bridge, as a fresh list of them would.
                if (lateStale && inCells > 0) {
                    work.take(prec.count() > firstLate ? prec.count() - firstLate : 0);
                    lateStale = false;
                }
                work.take(inCells);
                const DirectedEdge sq{sv, q};
                const DirectedEdge qp{q, p};
                const DirectedEdge ps{p, sv};
                int best = -1;
                double bestDistance = 0.0;
                int64_t bestOrder = 0;
                // The three lists name the same items and stay as they are during the test.
                const int itemLimit =
                    std::min({gridEntries.count(), gridVertexIDs_.count(), gridCellOf_.count()});
                // Points read from the cells lie in the range; those of the tree's sites are
                // checked against it.
                const auto consider = [&](const int item, const bool checkRange)
                    __attribute__((always_inline)) {
                    if (item < 0 || item >= itemLimit) return;
                    const int cell = gridCellOf_[item];
                    if (checkRange) {
                        const int column = cell % grid.nx;
                        const int row = cell / grid.nx;
                        if (column < range.c0 || column > range.c1 || row < range.r0 ||
                            row > range.r1)
                            return;
                    }
                    int entry = gridEntries[item];
                    if (!poly_shape2_detail::hasVertex(*this, entry)) {
                        entry = links_.firstLateEntryOf(prec, gridVertexIDs_[item]);
                        if (entry < 0) return;
                    }
                    const Vector2 v = vertices[prec[entry].vertexID];
                    if (!box.containsPoint(v)) return;
                    // Only the triangle's own corners (and entries coinciding with them) are passed
                    // over: any other vertex inside, however near a corner, means the outline
                    // enters the triangle.
                    if (v == sv || v == q || v == p) return;
                    if (!sq.isOnLeft(v) || !qp.isOnLeft(v) || !ps.isOnLeft(v)) return;
                    // The vertex deepest in the triangle, farthest from the line P->S, is always in
                    // sight of Q: an edge crossing Q->V would need an end deeper. Of equally deep
                    // ones the first in the grid's order (cell by cell, ascending within a cell)
                    // is taken.
                    const double d = ps.side(v);
                    const int64_t order = int64_t{cell} * (int64_t{1} << 32) + item;
                    if (best < 0 || d > bestDistance || (d == bestDistance && order < bestOrder)) {
                        best = entry;
                        bestDistance = d;
                        bestOrder = order;
                    }
                };
                if (inCells > 0 && inCells <= kCellScanLimit) {
                    // A few candidates are read straight from the cells, without a list of them.
                    grid.visitIn(
                        range, [&consider](const int item)
                                   __attribute__((always_inline)) { consider(item, false); });
                } else if (inCells > 0) {
                    LoopBox near = box;
                    cellBounds(grid, range, near);
                    const PointRangeTree::HalfPlane sides[3] = {{sv, q}, {q, p}, {p, sv}};
                    // The corners lie on the triangle: the search finds them however it goes, and
                    // the way to them needs no half-plane tests.
                    if (!treeBuilt_) buildGridTree();
                    const auto siteNaming = [this](int entry) {
                        const int item = gridItemNaming(entry);
                        return item >= 0 && item < siteOf_.count() ? siteOf_[item] : -1;
                    };
                    const int corners[3] = {siteNaming(s), siteNaming(qEntry), siteNaming(cur)};
                    DynArray<int>& sites = sitesFound_;
                    gridTree_.query(near.xmin, near.xmax, near.ymin, near.ymax, sites, sides, 3,
                                    corners, 3);
                    // Points on a corner are passed over whatever entry they stand for: their
                    // sites are not opened.
                    items.setCount(0);
                    for (const int site : sites) {
                        const Vector2& at = sitePoints_[site];
                        if (at == sv || at == q || at == p) continue;
                        const int first = siteStart_[site];
                        for (int k = first; k < first + siteShown_[site]; ++k)
                            items.append(siteItems_[k]);
                    }
                    for (const int item : items)
                        consider(item, true);
                }
                // A search cut short by the bound proves nothing about the triangle.
                if (work.spent()) {
                    chain.setCount(chain.count() - 1);
                    break;
                }
                // A fan triangle of no measurable angle has no inside: the vertices found in it
                // lie on its sides within rounding (a straight run of many points). Bridging to
                // them made loops of no area that bridged again and again until the bound was
                // spent, and left loops running into deleted entries; P is not kept instead.
                if (best >= 0 && turn <= kFlatTurn * (q - sv).length() * (p - sv).length()) {
                    chain.setCount(chain.count() - 1);
                    break;
                }
                if (best >= 0) {
                    const int before = prec.count();
                    if (before < bridgeLimit) {
                        bridge(qEntry,
                               entryFacing(best, q - vertices[prec[best].vertexID], scratch));
                        bridged = true;
                    }
                    noteLateEntries(firstLate);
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
            edgeEnds.append(q);
            edgeEnds.append(p);
            if (edgeEnds.count() > 2 * kMaxChainEdges) {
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
                entryUsed(s);
                entryUsed(second);
            }
            ++s;
            continue;
        }
        out.setCount(m);
        for (int k = 0; k < m; ++k)
            out[k] = prec[chain[k]].vertexID;
        const int last = chain[m - 1];
        if (prec[last].next == s) {
            for (const int entry : chain) {
                prec[entry].vertexID = -1;
                entryUsed(entry);
            }
        } else {
            links_.setNext(prec, s, last);
            for (int k = 1; k < m - 1; ++k) {
                prec[chain[k]].vertexID = -1;
                entryUsed(chain[k]);
            }
        }
        nextScanFrom(s);
        // The entry before s now leads somewhere else: its dead end is to be tried again.
        if (prec[s].vertexID >= 0) {
            const int before = links_.lowestPredecessor(prec, s);
            if (before >= 0 && before < scanFrom_) scanFrom_ = before;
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
