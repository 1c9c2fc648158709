#include "geometry/plane_slicer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/vector3.h"
#include "geometry/diagnostic_print.h"
#include "geometry/packed_element.h"
#include "geometry/packed_vertex.h"
#include "geometry/vector3f.h"

namespace plane_slicer {

double distanceSquared(const PackedVertex& a, const PackedVertex& b) {
    const double dx = double{a.x} - double{b.x};
    const double dy = double{a.y} - double{b.y};
    const double dz = double{a.z} - double{b.z};
    return dx * dx + dy * dy + dz * dz;
}

// Ends of cut segments closer than this are one point made twice (by the two polygons of an edge,
// or by a mesh whose copies of a point differ in their last bits). Distinct points closer than
// kSameSquared are real corners of a cap: merged, they left gaps beside the side polygons.
constexpr double kOnePointSquared = 1e-10;

bool same(const PackedVertex& a, const PackedVertex& b) {
    return distanceSquared(a, b) < PlaneSlicer::kSameSquared;
}

bool onePoint(const PackedVertex& a, const PackedVertex& b) {
    return distanceSquared(a, b) < kOnePointSquared;
}

// Ends closer to the plane than this count as on it, as in intersectSegmentPlane.
constexpr double kOnPlane = 0.0001;

struct Segment {
    PackedVertex a;
    PackedVertex b;
    // Sides of the polygons that gave it (1 positive, 2 negative): an edge lying in the plane
    // bounds the cut only where polygons on both sides meet at it. 3 for a crossing.
    uint8_t sides = 3;
};

// The point where edge a-b meets the plane, with texture coordinate and normal carried along.
PackedVertex between(const PackedVertex& a, const PackedVertex& b, const float (&point)[3],
                     float t) {
    PackedVertex p;
    p.x = point[0];
    p.y = point[1];
    p.z = point[2];
    p.u = a.u + (b.u - a.u) * t;
    p.v = a.v + (b.v - a.v) * t;
    const Vector3f n =
        Vector3f{a.nx + (b.nx - a.nx) * t, a.ny + (b.ny - a.ny) * t, a.nz + (b.nz - a.nz) * t}
            .normalized();
    p.nx = n.x;
    p.ny = n.y;
    p.nz = n.z;
    return p;
}

// Drops a closing repeat of the first vertex, then one repeat of the vertex before the last.
void tidy(DynArray<PackedVertex>& list) {
    if (list.count() > 0 && list[list.count() - 1] == list[0]) list.setCount(list.count() - 1);
    if (list.count() >= 2 && list[list.count() - 1] == list[list.count() - 2])
        list.setCount(list.count() - 1);
}

// Appends the list as one polygon of its own vertices carrying the source element's fields.
void emitPolygon(PackedObjDB& result, const DynArray<PackedVertex>& list,
                 const PackedElement& source) {
    if (list.count() == 0) return;
    if (list.count() > PackedObjDB::kMaxElementCount) {
        diagnosticPrint("sliceByPlane: a split polygon of %d vertices is too long, dropped\n",
                        list.count());
        return;
    }
    PackedElement e;
    e.kind = 0;
    e.count = static_cast<uint16_t>(list.count());
    e.first = result.indexList().count();
    e.material = source.material;
    e.secondMaterial = source.secondMaterial;
    e.tag = source.tag;
    e.cap = source.cap;
    e.severalLoops = source.severalLoops;
    for (const PackedVertex& v : list)
        result.indexList().append(result.vertices().append(v));
    result.appendElementRecord(e);
}

// True when the element's run lies inside the index list and names only existing vertices.
bool runIsSound(const PackedObjDB& db, const PackedElement& e) {
    const DynArray<int32_t>& indices = db.indexList();
    if (e.first < 0 || int64_t{e.first} + e.count > indices.count()) return false;
    for (int k = 0; k < e.count; ++k) {
        const int32_t i = indices[e.first + k];
        if (i < 0 || i >= db.vertices().count()) return false;
    }
    return true;
}

// Side of a position: 1 in front of the plane, -1 behind, 0 on it (as intersectSegmentPlane
// decides).
int sideOf(const Plane& plane, const PackedVertex& v) {
    const double d = plane.a * v.x + plane.b * v.y + plane.c * v.z + plane.d;
    if (std::fabs(d) < kOnPlane) return 0;
    return d >= 0.0 ? 1 : -1;
}

bool samePosition(const PackedVertex& a, const PackedVertex& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Where edge a-b crosses the plane, both ends off it on opposite sides. Worked out from the end
// that sorts first, so that the two polygons sharing the edge make the very same point, and the
// cut closes without gaps between a cap and the sides.
PackedVertex crossing(const Plane& plane, const PackedVertex& a, const PackedVertex& b) {
    const bool swapped = std::tie(b.x, b.y, b.z) < std::tie(a.x, a.y, a.z);
    const PackedVertex& lo = swapped ? b : a;
    const PackedVertex& hi = swapped ? a : b;
    const double dl = plane.a * lo.x + plane.b * lo.y + plane.c * lo.z + plane.d;
    const double dh = plane.a * hi.x + plane.b * hi.y + plane.c * hi.z + plane.d;
    const auto f = static_cast<float>(dl / (dl - dh));
    const float point[3] = {lo.x + f * (hi.x - lo.x), lo.y + f * (hi.y - lo.y),
                            lo.z + f * (hi.z - lo.z)};
    return between(a, b, point, swapped ? 1.0f - f : f);
}

// True when the element's Newell normal points against the plane's normal.
bool facingAgainst(const Plane& plane, const PackedObjDB& source, const PackedElement& e) {
    const DynArray<PackedVertex>& vertices = source.vertices();
    const DynArray<int32_t>& indices = source.indexList();
    Vector3 n;
    for (int k = 0; k < e.count; ++k) {
        const PackedVertex& p = vertices[indices[e.first + k]];
        const PackedVertex& q = vertices[indices[e.first + (k + 1) % e.count]];
        n.x += (double{p.y} - q.y) * (double{p.z} + q.z);
        n.y += (double{p.z} - q.z) * (double{p.x} + q.x);
        n.z += (double{p.x} - q.x) * (double{p.y} + q.y);
    }
    return plane.a * n.x + plane.b * n.y + plane.c * n.z < 0.0;
}

// Splits one element into its positive and negative parts; true when an edge crossed. plus and
// minus (and sides, crossings) are the caller's lists, emptied here, so that the elements of one
// cut share them. The element's cut segments are appended to cuts: between the points where its
// outline passes from one side to the other, paired in order, or, for an element with edges in the
// plane, those edges. A vertex where the outline only touches the plane is no crossing: it stays
// on its side and makes no cut point, which would pair with a point of another element.
bool splitElement(const PackedObjDB& source, const PackedElement& e, const Plane& plane,
                  DynArray<Segment>& cuts, PackedObjDB& positive, PackedObjDB& negative,
                  DynArray<PackedVertex>& plus, DynArray<PackedVertex>& minus,
                  DynArray<int8_t>& sides, DynArray<PackedVertex>& crossings) {
    const DynArray<PackedVertex>& vertices = source.vertices();
    const DynArray<int32_t>& indices = source.indexList();
    plus.setCount(0);
    minus.setCount(0);
    const int count = e.count;
    const auto at = [&](int k) -> const PackedVertex& {
        return vertices[indices[e.first + k % count]];
    };
    sides.setCount(0);
    int lastOff = 0;  // side of the last vertex off the plane
    for (int k = 0; k < count; ++k) {
        sides.append(static_cast<int8_t>(sideOf(plane, at(k))));
        if (sides[k] != 0) lastOff = sides[k];
    }
    crossings.setCount(0);
    bool crossed = false;
    bool inPlane = false;
    bool inPlanePositive = false;
    for (int k = 0; k < count; ++k) {
        const PackedVertex& a = at(k);
        const PackedVertex& b = at(k + 1);
        const int sa = sides[k];
        const int sb = sides[(k + 1) % count];
        // Repeated points make no edge.
        if (samePosition(a, b)) continue;
        if (sa != 0) lastOff = sa;
        if (sa == 0 && sb == 0) {
            inPlane = true;
            continue;
        }
        DynArray<PackedVertex>& own = sa > 0 ? plus : minus;
        if (sa == 0) {
            if (sb > 0) inPlanePositive = true;
            crossed = true;
            if (lastOff == sb) {
                // Touching only: the outline comes back to the side it came from.
                (sb > 0 ? plus : minus).append(a);
                continue;
            }
            const float point[3] = {a.x, a.y, a.z};
            const PackedVertex p = between(a, b, point, 0.0f);
            plus.append(p);
            minus.append(p);
            crossings.append(p);
            continue;
        }
        own.append(a);
        if (sb == 0 || sb == sa) continue;
        crossed = true;
        inPlanePositive = true;
        const PackedVertex p = crossing(plane, a, b);
        if (sa > 0) {
            plus.append(p);
            minus.append(p);
        } else {
            minus.append(p);
            plus.append(p);
        }
        crossings.append(p);
    }
    if (inPlane) {
        // A face with edges in the plane stays whole on the side it was seen to leave from; its
        // edges in the plane are cut segments of that side. A face lying in the plane bounds no
        // cut and goes with the body behind it (it faced the other way went to the negative side
        // and left the body it closes open).
        plus.setCount(0);
        minus.setCount(0);
        const bool flat = lastOff == 0;
        if (flat) inPlanePositive = facingAgainst(plane, source, e);
        DynArray<PackedVertex>& whole = inPlanePositive ? plus : minus;
        const uint8_t side = inPlanePositive ? 1 : 2;
        for (int k = 0; k < count; ++k) {
            whole.append(at(k));
            if (!flat && sides[k] == 0 && sides[(k + 1) % count] == 0 &&
                !samePosition(at(k), at(k + 1)))
                cuts.append(Segment{at(k), at(k + 1), side});
        }
    } else {
        // Crossings come in pairs; a lone one would be a spike along the plane.
        for (int i = 0; i + 1 < crossings.count(); i += 2)
            cuts.append(Segment{crossings[i], crossings[i + 1]});
    }
    tidy(plus);
    tidy(minus);
    emitPolygon(positive, plus, e);
    emitPolygon(negative, minus, e);
    return crossed;
}

// The cut segments by the grid cells of their ends, so that the ends near a point are found
// without a walk of every segment: a long cut has thousands of segments, and a walk for each of
// them made its caps quadratic. A few segments are simply all visited.
class EndIndex {
  public:
    explicit EndIndex(const DynArray<Segment>& segments) : count_(segments.count()) {
        if (count_ <= kWalkAll) return;
        for (int i = 0; i < count_; ++i) {
            for (const PackedVertex* end : {&segments[i].a, &segments[i].b}) {
                Cell c;
                if (cellOf(*end, c)) cells_[c].push_back(i);
            }
        }
    }

    // Calls visit with every segment that has an end the same as p (and perhaps others), some of
    // them twice.
    template <typename Visit>
    void near(const PackedVertex& p, Visit visit) const {
        if (count_ <= kWalkAll) {
            for (int i = 0; i < count_; ++i)
                visit(i);
            return;
        }
        Cell c;
        // A coordinate that is not finite is the same as nothing.
        if (!cellOf(p, c)) return;
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto it = cells_.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                    if (it == cells_.end()) continue;
                    for (const int i : it->second)
                        visit(i);
                }
            }
        }
    }

  private:
    static constexpr int kWalkAll = 32;
    struct Cell {
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        size_t operator()(const Cell& c) const {
            uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<uint64_t>(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
            h ^= static_cast<uint64_t>(c.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };

    // Cells a little wider than the distance under which points are the same, so that two such
    // points always lie in the same or neighbouring cells whatever the rounding.
    static bool cellOf(const PackedVertex& p, Cell& c) {
        static const double width = std::sqrt(PlaneSlicer::kSameSquared) * 1.001;
        const auto axis = [](float v, int64_t& out) {
            if (!std::isfinite(v)) return false;
            // Far out, floats that close are equal: clamping keeps equal values together.
            out = static_cast<int64_t>(std::floor(std::clamp(v / width, -1e15, 1e15)));
            return true;
        };
        return axis(p.x, c.x) && axis(p.y, c.y) && axis(p.z, c.z);
    }

    int count_;
    std::unordered_map<Cell, std::vector<int>, CellHash> cells_;
};

// Removes each segment that repeats an earlier one (of the list as it came) in either direction;
// the one kept takes the sides of its repeats. Then drops the edges lying in the plane that only
// polygons of one side share: the surface touches the plane there without passing through it.
void dropDuplicateSegments(DynArray<Segment>& segments) {
    const EndIndex index(segments);
    DynArray<int> keptAs;  // for each segment, the index it has in kept, or -1
    keptAs.setCount(segments.count());
    DynArray<Segment> kept;
    for (int i = 0; i < segments.count(); ++i) {
        const Segment& s = segments[i];
        int repeatOf = -1;
        index.near(s.a, [&](int j) {
            if (j >= i || (repeatOf >= 0 && j >= repeatOf)) return;
            const Segment& o = segments[j];
            if ((onePoint(s.a, o.a) && onePoint(s.b, o.b)) ||
                (onePoint(s.a, o.b) && onePoint(s.b, o.a)))
                repeatOf = j;
        });
        if (repeatOf >= 0) {
            const int k = keptAs[repeatOf];
            keptAs[i] = k;
            if (k >= 0) kept[k].sides = static_cast<uint8_t>(kept[k].sides | s.sides);
            continue;
        }
        keptAs[i] = kept.count();
        kept.append(s);
    }
    segments.setCount(0);
    for (const Segment& s : kept) {
        if (s.sides == 3) segments.append(s);
    }
}

// Chains segments into one loop from the first one not yet used: each step takes the unused
// segment with an end nearest the loop's open end (the first of equals), until none is within
// kSameSquared. The nearest, not the first: a short cut segment has both ends that close.
DynArray<PackedVertex> takeLoop(const DynArray<Segment>& segments, const EndIndex& index,
                                DynArray<uint8_t>& used, int first) {
    DynArray<PackedVertex> loop;
    loop.append(segments[first].a);
    loop.append(segments[first].b);
    PackedVertex end = segments[first].b;
    used[first] = 1;
    for (;;) {
        int next = -1;
        double nearest = PlaneSlicer::kSameSquared;
        bool fromA = true;
        index.near(end, [&](int j) {
            if (used[j] != 0) return;
            for (const bool a : {true, false}) {
                const double d = distanceSquared(a ? segments[j].a : segments[j].b, end);
                if (d < nearest || (d == nearest && next >= 0 && j < next)) {
                    nearest = d;
                    next = j;
                    fromA = a;
                }
            }
        });
        if (next < 0) break;
        // The near end is the open end made again: only the far end is new.
        const Segment& s = segments[next];
        end = fromA ? s.b : s.a;
        loop.append(end);
        used[next] = 1;
    }
    if (loop.count() > 2) {
        if (same(loop[loop.count() - 1], loop[0])) loop.setCount(loop.count() - 1);
        DynArray<PackedVertex> distinct;
        for (int i = 0; i < loop.count(); ++i) {
            if (i == 0 || !onePoint(loop[i], loop[i - 1])) distinct.append(loop[i]);
        }
        loop = std::move(distinct);
    }
    return loop;
}

// A loop whose points all lie within this distance of one line encloses nothing.
constexpr double kFlatLoop = 0.0001;

double distanceSquared(const PackedVertex& a, const Vector3& b) {
    const double dx = double{a.x} - b.x;
    const double dy = double{a.y} - b.y;
    const double dz = double{a.z} - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// True when the loop encloses no area: every point lies within kFlatLoop of the line through its
// two points farthest apart (found as the farthest from the first, then the farthest from that).
// Such loops are open chains of cut segments along an edge that merely touches the plane, as
// where every plane of a radial cut meets the wedges along their common axis; as cap faces they
// are slivers of no area that the convex rebuild turns into heaps of degenerate pieces.
bool isFlat(const DynArray<PackedVertex>& loop) {
    const auto farthestFrom = [&](const Vector3& from) {
        int best = 0;
        double bestDistance = -1.0;
        for (int i = 0; i < loop.count(); ++i) {
            const double d = distanceSquared(loop[i], from);
            if (d > bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return Vector3{loop[best].x, loop[best].y, loop[best].z};
    };
    const Vector3 a = farthestFrom({loop[0].x, loop[0].y, loop[0].z});
    const Vector3 b = farthestFrom(a);
    const Vector3 axis = b - a;
    const double length = axis.length();
    if (!(length > 0.0)) return true;
    const Vector3 u = axis * (1.0 / length);
    for (const PackedVertex& v : loop) {
        const Vector3 d = Vector3{v.x, v.y, v.z} - a;
        if (Vector3::cross(d, u).length() > kFlatLoop) return false;
    }
    return true;
}

void appendCapPoint(PackedObjDB& result, const PackedVertex& v) {
    result.indexList().append(result.vertices().append(v));
}

// Closes the cut with one cap element per result made of the loops the cut segments form.
void buildCaps(DynArray<Segment>& segments, int16_t capMaterial, PackedObjDB& positive,
               PackedObjDB& negative) {
    if (segments.isEmpty()) return;
    PackedElement caps[2];
    PackedObjDB* results[2] = {&positive, &negative};
    for (int r = 0; r < 2; ++r) {
        caps[r].kind = 0;
        caps[r].count = 0;
        caps[r].material = capMaterial;
        caps[r].secondMaterial = capMaterial;
        caps[r].tag = -1;
        caps[r].cap = 1;
        caps[r].severalLoops = 0;
        caps[r].first = results[r]->indexList().count();
    }
    // Removing segments cannot make new repeats, so one pass suffices.
    dropDuplicateSegments(segments);
    const EndIndex index(segments);
    DynArray<uint8_t> used;
    used.setCount(segments.count());
    for (int first = 0; first < segments.count(); ++first) {
        if (used[first] != 0) continue;
        const DynArray<PackedVertex> loop = takeLoop(segments, index, used, first);
        if (loop.count() <= 2) continue;
        if (isFlat(loop)) continue;
        if (int{caps[0].count} + loop.count() + 1 > PackedObjDB::kMaxElementCount) {
            diagnosticPrint("sliceByPlane: a cap loop of %d points does not fit the cap, dropped\n",
                            loop.count());
            continue;
        }
        for (PackedElement& cap : caps) {
            if (cap.count > 0) cap.severalLoops = 1;
            cap.count = static_cast<uint16_t>(cap.count + loop.count() + 1);
        }
        // The two halves face opposite ways, so their caps run opposite ways.
        for (int i = loop.count() - 1; i >= 0; --i)
            appendCapPoint(positive, loop[i]);
        appendCapPoint(positive, loop[loop.count() - 1]);
        for (const PackedVertex& v : loop)
            appendCapPoint(negative, v);
        appendCapPoint(negative, loop[0]);
    }
    if (caps[0].count == 0) return;
    positive.appendElementRecord(caps[0]);
    negative.appendElementRecord(caps[1]);
}

// The two halves are built in lists each thread keeps between cuts and then copied out at their
// final size: a fragmentation makes thousands of halves, and growing each one's own lists step by
// step cost more than the cut itself. Lists grown large by a big mesh are let go afterwards.
struct HalfLists {
    DynArray<PackedVertex> vertices;
    DynArray<int32_t> indices;
};
constexpr int kKeptItems = 1 << 16;

void lendLists(PackedObjDB& half, HalfLists& lists) {
    lists.vertices.setCount(0);
    lists.indices.setCount(0);
    std::swap(half.vertices(), lists.vertices);
    std::swap(half.indexList(), lists.indices);
}

template <typename T>
void takeBack(DynArray<T>& used, DynArray<T>& kept) {
    DynArray<T> exact(used);
    std::swap(used, exact);
    if (exact.capacity() <= kKeptItems) kept = std::move(exact);
}

void returnLists(PackedObjDB& half, HalfLists& lists) {
    takeBack(half.vertices(), lists.vertices);
    takeBack(half.indexList(), lists.indices);
}

Vector3 positionOf(const PackedVertex& v) {
    return {v.x, v.y, v.z};
}

double extentOf(double lo, double hi) {
    const double e = hi - lo;
    return e == 0.0 ? 1.0 : e;
}

// Gives cap element i its flat normal and texture coordinates and turns it to face along
// facingOut, or, without one, away from the centre.
void finishCap(PackedObjDB& store, int i, const Vector3* centre, const Vector3* facingOut) {
    DynArray<PackedVertex>& vertices = store.vertices();
    const DynArray<int32_t>& indices = store.indexList();
    const PackedElement& e = *store.elementRecord(i);
    if (e.cap == 0 || e.count < 3 || !runIsSound(store, e)) return;
    DynArray<Vector3> points;
    Box3 box;
    for (int k = 0; k < e.count; ++k) {
        const Vector3 p = positionOf(vertices[indices[e.first + k]]);
        points.append(p);
        box.include(p);
    }
    Plane facing;
    planeOfPoints(facing, points);
    Vector3 normal{facing.a, facing.b, facing.c};
    const Vector3 outward = facingOut != nullptr ? *facingOut : (points[0] - *centre).normalized();
    if (Vector3::dot(normal, outward) < 0.0) {
        normal = -normal;
        for (int lo = 0, hi = e.count - 1; lo < hi; ++lo, --hi)
            std::swap(vertices[indices[e.first + lo]], vertices[indices[e.first + hi]]);
    }
    // Map across the two widest axes of the cap's own box.
    const double ex = box.xMax - box.xMin;
    const double ey = box.yMax - box.yMin;
    const double ez = box.zMax - box.zMin;
    const int dropped = (ez <= ex && ez <= ey) ? 2 : ((ey < ex || ex > ez) ? 1 : 0);
    const double sx = extentOf(box.xMin, box.xMax);
    const double sy = extentOf(box.yMin, box.yMax);
    const double sz = extentOf(box.zMin, box.zMax);
    for (int k = 0; k < e.count; ++k) {
        PackedVertex& v = vertices[indices[e.first + k]];
        const double x = (v.x - box.xMin) / sx;
        const double y = (v.y - box.yMin) / sy;
        const double z = (v.z - box.zMin) / sz;
        double u = x;
        double w = y;
        if (dropped == 1) {
            w = 1.0 - z;
        } else if (dropped == 0) {
            u = z;
        }
        v.u = static_cast<float>(u);
        v.v = static_cast<float>(w);
        v.nx = static_cast<float>(normal.x);
        v.ny = static_cast<float>(normal.y);
        v.nz = static_cast<float>(normal.z);
    }
}

// Closes the cut of both halves with their caps, facing out of each half.
void capHalves(DynArray<Segment>& cuts, int16_t capMaterial, const Plane& plane,
               PackedObjDB& positive, PackedObjDB& negative) {
    const int positiveCount = positive.elementCount();
    const int negativeCount = negative.elementCount();
    buildCaps(cuts, capMaterial, positive, negative);
    // The new caps face out of their halves: the positive half's against the plane's normal.
    // Caps already in the source keep the facing they were given when they were cut. (The
    // centre of a half's box can lie in a cap's plane or beyond it for an oblique cut.)
    const Vector3 normal{plane.a, plane.b, plane.c};
    const Vector3 against = -normal;
    for (int i = positiveCount; i < positive.elementCount(); ++i)
        finishCap(positive, i, nullptr, &against);
    for (int i = negativeCount; i < negative.elementCount(); ++i)
        finishCap(negative, i, nullptr, &normal);
}

}  // namespace plane_slicer

bool PlaneSlicer::sliceByPlane(const PackedObjDB& source, bool caps, int16_t capMaterial,
                               const Plane& plane, PackedObjDB& positive, PackedObjDB& negative) {
    using namespace plane_slicer;
    const bool aliased = &positive == &source || &negative == &source || &positive == &negative;
    if (!aliased) {
        positive.clear();
        negative.clear();
    }
    if (aliased || plane.isZero()) {
        diagnosticPrint("sliceByPlane: %s, nothing sliced\n",
                        aliased ? "a result store is also an input" : "no cutting plane");
        return false;
    }
    thread_local HalfLists lists[2];
    lendLists(positive, lists[0]);
    lendLists(negative, lists[1]);
    DynArray<Segment> cuts;
    DynArray<PackedVertex> crossings;
    DynArray<PackedVertex> plus;
    DynArray<PackedVertex> minus;
    DynArray<int8_t> sides;
    bool crossed = false;
    for (int i = 0; i < source.elementCount(); ++i) {
        const PackedElement& e = *source.elementRecord(i);
        if (!runIsSound(source, e)) {
            diagnosticPrint("sliceByPlane: element %d names vertices it does not have, skipped\n",
                            i);
            continue;
        }
        if (splitElement(source, e, plane, cuts, positive, negative, plus, minus, sides, crossings))
            crossed = true;
    }
    if (caps) capHalves(cuts, capMaterial, plane, positive, negative);
    returnLists(positive, lists[0]);
    returnLists(negative, lists[1]);
    return crossed;
}

void PlaneSlicer::finishCaps(PackedObjDB& store) {
    using namespace plane_slicer;
    Box3 all;
    for (const PackedVertex& v : store.vertices())
        all.include(positionOf(v));
    const Vector3 centre = all.center();
    for (int i = 0; i < store.elementCount(); ++i)
        finishCap(store, i, &centre, nullptr);
}

bool PackedObjDB::sliceByPlane(bool caps, int16_t capMaterial, const Plane& plane,
                               PackedObjDB& positive, PackedObjDB& negative) const {
    return PlaneSlicer::sliceByPlane(*this, caps, capMaterial, plane, positive, negative);
}

void PackedObjDB::finishCaps() {
    PlaneSlicer::finishCaps(*this);
}
