// Rebuilding a fragment's mesh so that every element is a convex polygon.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/vector2.h"
#include "geometry/packed_obj_db.h"
#include "geometry/plane.h"
#include "geometry/poly_shape2.h"

namespace convex_rebuild {

// Vertices this close merge.
constexpr double kClose = 0.001;
// Largest piece asked of the shape at a time.
constexpr int kMaxPiece = 4096;
// Below this many elements, a thread team costs more than the check: its threads spin on between
// the many rebuilds of a fragmentation (three to six times the CPU time of one thread at 50k).
constexpr int kParallelElements = 65536;

// A run of e that lies inside an index list of n entries.
bool runInside(const PackedElement& e, int n) {
    return e.first >= 0 && int64_t{e.first} + e.count <= n;
}

// The element's corners in its own plane: ((p - p0) . a, (p - p0) . b) with a,
// b an orthonormal basis of the Newell plane, so that the element runs
// counter-clockwise. False, with no points, when the element has no plane.
bool planePoints(const PackedObjDB& db, const PackedElement& e, DynArray<Vector3>& scratch,
                 DynArray<Vector2>& out) {
    out.setCount(0);
    scratch.setCount(0);
    const DynArray<int32_t>& runs = db.indexList();
    for (int k = 0; k < e.count; ++k)
        scratch.append(db.vertex(runs[e.first + k]));
    Plane plane;
    if (planeOfPoints(plane, scratch) != 0) return false;
    const Vector3 n{plane.a, plane.b, plane.c};
    const Vector3 a =
        Vector3::cross(std::fabs(n.x) <= std::fabs(n.y) ? Vector3{1, 0, 0} : Vector3{0, 1, 0}, n)
            .normalized();
    const Vector3 b = Vector3::cross(n, a).normalized();
    const Vector3 p0 = scratch[0];
    for (const Vector3& p : scratch) {
        const Vector3 d = p - p0;
        out.append({Vector3::dot(d, a), Vector3::dot(d, b)});
    }
    return true;
}

// Every turn strictly to the left; three points on a line or a repeated point
// are not convex.
bool isConvex(const DynArray<Vector2>& pts) {
    const int n = pts.count();
    for (int i = 0; i < n; ++i) {
        const Vector2& p = pts[i];
        const Vector2& q = pts[(i + 1) % n];
        const Vector2& r = pts[(i + 2) % n];
        const Vector2 u = q - p;
        const Vector2 w = r - q;
        if (!(u.x * w.y - u.y * w.x > 0.0)) return false;
    }
    return true;
}

bool isMultiLoopCap(const PackedElement& e, bool splitCaps) {
    return splitCaps && e.cap != 0 && e.severalLoops != 0;
}

// Gives the element's points to the shape: as one loop, or for a cap of several
// loops as successive loops, each closed by the first later point at its start. The cut writes
// that point as a copy of the start; a point merely near the start is a corner of the loop (a
// short edge of a fine mesh), and closing there broke the loop in two.
void addLoops(PolyShape2& shape, const DynArray<Vector2>& pts, bool severalLoops) {
    const DynArray<Vector2> noNormals;
    if (!severalLoops) {
        shape.addLoop(pts, noNormals);
        return;
    }
    DynArray<Vector2> loop;
    const int n = pts.count();
    int start = 0;
    while (start < n) {
        loop.setCount(0);
        loop.append(pts[start]);
        int k = start + 1;
        for (; k < n; ++k) {
            loop.append(pts[k]);
            if (pts[k].x == pts[start].x && pts[k].y == pts[start].y) break;
        }
        shape.addLoop(loop, noNormals);
        start = k + 1;
    }
}

// Removes spikes a, b, a from a piece of vertex IDs by repeating a in b's place.
void removeSpikes(DynArray<int>& ids) {
    const int n = ids.count();
    for (int k = 0; k < n; ++k) {
        if (ids[k] == ids[(k + 2) % n]) ids[(k + 1) % n] = ids[k];
    }
}

// Tidies one piece of vertex IDs (places in the element's point list) and
// appends it to target as a polygon of the element's vertices.
void appendPiece(DynArray<int>& ids, const DynArray<Vector2>& pts, const PackedObjDB& source,
                 const PackedElement& e, PackedObjDB& target, DynArray<int>& kept) {
    const int n = ids.count();
    removeSpikes(ids);
    kept.setCount(0);
    for (int k = 0; k < n; ++k) {
        const int id = ids[k];
        // An ID that names no point of the element cannot be mapped back: the piece
        // is dropped.
        if (id < 0 || id >= pts.count()) return;
        if (kept.count() > 0) {
            const Vector2& before = pts[kept[kept.count() - 1]];
            if (pts[id].x == before.x && pts[id].y == before.y) continue;
        }
        kept.append(id);
    }
    if (kept.count() > 1) {
        const Vector2& first = pts[kept[0]];
        const Vector2& last = pts[kept[kept.count() - 1]];
        if (first.x == last.x && first.y == last.y) kept.setCount(kept.count() - 1);
    }
    if (kept.count() <= 2) return;
    const DynArray<int32_t>& runs = source.indexList();
    for (int& id : kept)
        id = runs[e.first + id];
    target.appendElement(GeometryInterface::kPolygon, e.material, kept.count(), kept.data(), e.tag);
}

// Lists one rebuild works in. A fragmentation rebuilds thousands of small pieces, so each thread
// keeps its lists between calls instead of allocating them afresh for every piece; a list that
// grew large for one big piece is let go afterwards.
struct Workspace {
    PolyShape2 shape;
    DynArray<Vector3> scratch;
    DynArray<Vector2> pts;
    DynArray<int> ids;
    DynArray<int> kept;
    DynArray<int> run;
    // The pieces of one element, their IDs end to end, and where each piece ends.
    DynArray<int> pieces;
    DynArray<int> pieceEnds;
    // Per point of the element: the range of its loop, whether a piece uses it, and the used
    // points next to it along its loop either way.
    DynArray<int> loopBegin;
    DynArray<int> loopEnd;
    DynArray<uint8_t> used;
    DynArray<int> nextUsed;
    DynArray<int> previousUsed;
    DynArray<int> restoredEnds;
};

// The loops of the element's points as addLoops hands them to the shape: every point's loop runs
// from loopBegin to loopEnd (exclusive); a copy of a loop's start that closes it lies outside.
void findLoops(const DynArray<Vector2>& pts, bool severalLoops, Workspace& w) {
    const int n = pts.count();
    w.loopBegin.setCount(n);
    w.loopEnd.setCount(n);
    int start = 0;
    while (start < n) {
        int k = start + 1;
        if (severalLoops) {
            while (k < n && !(pts[k].x == pts[start].x && pts[k].y == pts[start].y))
                ++k;
        } else {
            k = n;
        }
        for (int i = start; i < n && i <= k; ++i) {
            w.loopBegin[i] = start;
            w.loopEnd[i] = std::min(k, n);
        }
        start = k + 1;
    }
}

// Boundary points that no piece uses: the shape merged them into a neighbour closer than kClose
// or dropped them on the line of their neighbours. The polygons across those boundary edges keep
// them, so a piece edge that jumps over them leaves a gap in a closed mesh: each goes back into
// the piece whose edge spans it, in boundary order.
void restoreSkippedPoints(const DynArray<Vector2>& pts, bool severalLoops, Workspace& w) {
    const int n = pts.count();
    findLoops(pts, severalLoops, w);
    w.used.setCount(n);
    for (int i = 0; i < n; ++i)
        w.used[i] = 0;
    for (const int id : w.pieces)
        if (id >= 0 && id < n) w.used[id] = 1;
    w.nextUsed.setCount(n);
    w.previousUsed.setCount(n);
    for (int i = 0; i < n; ++i)
        w.nextUsed[i] = w.previousUsed[i] = -1;
    for (int begin = 0; begin < n; begin = w.loopEnd[begin] + 1) {
        const int length = w.loopEnd[begin] - begin;
        if (length <= 0) break;
        // Twice round the loop, so that every point sees past the loop's seam.
        int seen = -1;
        for (int s = 2 * length - 1; s >= 0; --s) {
            const int i = begin + s % length;
            if (s < length) w.nextUsed[i] = seen;
            if (w.used[i] != 0) seen = i;
        }
        seen = -1;
        for (int s = 0; s < 2 * length; ++s) {
            const int i = begin + s % length;
            if (s >= length) w.previousUsed[i] = seen;
            if (w.used[i] != 0) seen = i;
        }
    }
    const auto inLoop = [&](int id) { return id >= 0 && id < n && id < w.loopEnd[id]; };
    const auto same = [&](int a, int b) { return pts[a].x == pts[b].x && pts[a].y == pts[b].y; };
    DynArray<int>& out = w.run;
    out.setCount(0);
    DynArray<int>& ends = w.restoredEnds;
    ends.setCount(0);
    int from = 0;
    for (const int end : w.pieceEnds) {
        const int m = end - from;
        for (int k = 0; k < m; ++k) {
            const int a = w.pieces[from + k];
            const int b = w.pieces[from + (k + 1) % m];
            out.append(a);
            if (!inLoop(a) || !inLoop(b) || w.loopBegin[a] != w.loopBegin[b]) continue;
            const int begin = w.loopBegin[a];
            const int length = w.loopEnd[a] - begin;
            const bool forward = w.nextUsed[a] == b;
            const bool backward = w.previousUsed[a] == b;
            if (forward == backward) continue;
            const int step = forward ? 1 : length - 1;
            int last = a;
            for (int i = begin + (a - begin + step) % length; i != b;
                 i = begin + (i - begin + step) % length) {
                if (same(i, last) || same(i, b)) continue;
                out.append(i);
                last = i;
            }
        }
        ends.append(out.count());
        from = end;
    }
    w.pieces.assign(out);
    w.pieceEnds.assign(ends);
}
constexpr int kKeptEntries = 16384;

// The whole pre-check of convexifyElements on one thread: the first element that needs a rebuild
// answers.
bool needsRebuild(const PackedObjDB& db, bool splitCaps, int from, int to, Workspace& w) {
    const int indexCount = db.indexList().count();
    for (int i = from; i < to; ++i) {
        const PackedElement& e = *db.elementRecord(i);
        if (isMultiLoopCap(e, splitCaps)) return true;
        if (e.count < 3 || !runInside(e, indexCount)) continue;
        if (planePoints(db, e, w.scratch, w.pts) && !isConvex(w.pts)) return true;
    }
    return false;
}

}  // namespace convex_rebuild

int PackedObjDB::convexifyElements(PackedObjDB& target, bool splitCaps) const {
    namespace c = convex_rebuild;
    const int n = elements_.count();
    const int indexCount = indices_.count();
    thread_local c::Workspace workspace;
    c::Workspace& w = workspace;

    bool rebuild = false;
    if (n < c::kParallelElements) {
        rebuild = c::needsRebuild(*this, splitCaps, 0, n, w);
    } else {
        // Pre-check over the elements on all threads. The flags only ever go from 0 to 1, so
        // relaxed atomics suffice; a thread that sees a flag stops examining.
        std::atomic<uint8_t> found{0};
#pragma omp parallel
        {
            c::Workspace local;
#pragma omp for schedule(static)
            for (int i = 0; i < n; ++i) {
                if (found.load(std::memory_order_relaxed) != 0) continue;
                if (c::needsRebuild(*this, splitCaps, i, i + 1, local))
                    found.store(1, std::memory_order_relaxed);
            }
        }
        rebuild = found.load() != 0;
    }
    if (!rebuild) return 0;

    // Built apart and moved in at the end, so that a store may be rebuilt into
    // itself.
    PackedObjDB out;
    out.vertices_.assign(vertices_);
    out.flags_ = flags_;

    PolyShape2& shape = w.shape;
    DynArray<Vector3>& scratch = w.scratch;
    DynArray<Vector2>& pts = w.pts;
    DynArray<int>& ids = w.ids;
    DynArray<int>& kept = w.kept;
    DynArray<int>& run = w.run;
    for (int i = 0; i < n; ++i) {
        const PackedElement& e = elements_[i];
        if (e.count < 3 || !c::runInside(e, indexCount)) continue;
        if (!c::planePoints(*this, e, scratch, pts)) continue;
        const bool severalLoops = c::isMultiLoopCap(e, splitCaps);
        if (!severalLoops && c::isConvex(pts)) {
            run.setCount(0);
            for (int k = 0; k < e.count; ++k)
                run.append(indices_[e.first + k]);
            out.appendElement(kPolygon, e.material, e.count, run.data(), e.tag);
            continue;
        }
        shape.clear();
        c::addLoops(shape, pts, severalLoops);
        shape.orientLoops();
        shape.mergeCloseVertices(c::kClose, 0.0);
        shape.buildVertexGrid();
        // Every call hands out at least one entry or ends, so this bound is never
        // reached by a sound shape; it only stops a corrupt one from looping.
        int64_t rounds = 4 * int64_t{shape.prec.count()} + 16;
        w.pieces.setCount(0);
        w.pieceEnds.setCount(0);
        while (rounds-- > 0) {
            int got = shape.extractConvexPolygon(ids, c::kMaxPiece);
            if (got != 1 || ids.isEmpty()) {
                got = shape.extractLoop(ids, c::kMaxPiece);
                if (got == 0) break;
            }
            if (ids.isEmpty()) continue;
            c::removeSpikes(ids);
            for (const int id : ids)
                w.pieces.append(id);
            w.pieceEnds.append(w.pieces.count());
        }
        c::restoreSkippedPoints(pts, severalLoops, w);
        int from = 0;
        for (const int end : w.pieceEnds) {
            ids.setCount(0);
            for (int k = from; k < end; ++k)
                ids.append(w.pieces[k]);
            c::appendPiece(ids, pts, *this, e, out, kept);
            from = end;
        }
    }
    if (shape.prec.capacity() > c::kKeptEntries || scratch.capacity() > c::kKeptEntries)
        w = c::Workspace{};
    target = std::move(out);
    return 1;
}
