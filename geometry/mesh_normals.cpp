#include "geometry/mesh_normals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/dyn_array.h"
#include "core/math_constants.h"
#include "geometry/packed_obj_db.h"
#include "geometry/plane.h"

namespace mesh_normals {

// Positions closer than this count as one place.
constexpr double kSamePlace = 0.0001;
constexpr double kNegativeAngle = 89.9;
// Side of the cells that find the vertices near a place; any size above twice the search
// radius finds them all, a larger one keeps most searches inside one cell.
constexpr double kCellSize = 0.004;
// Shift of the cell borders, in cells: round coordinates (multiples of a quarter cell, so of
// 0.001, 0.5, 1 ...) then lie more than a search radius inside a cell instead of on a border.
constexpr double kCellShift = 0.3183;
// Search radius around a vertex, with room for the rounding of the cell arithmetic.
constexpr double kSearchRadius = 2.0 * kSamePlace;
// Cell coordinates are clamped here: beyond it floats are too far apart to be near.
constexpr double kCellLimit = 1152921504606846976.0;  // 2^60
// Stores with fewer elements than this are not worth sharing out between threads.
constexpr int kParallelElements = 65536;

// One corner of an element; the corners are grouped by the representative of their vertex.
struct CornerRecord {
    int element = 0;
    int corner = 0;  // position of the corner in its element
};

// A corner taking part in the smoothing at its place, with its element's unit normal.
struct SmoothCorner {
    int element = 0;
    int corner = 0;
    Vector3 normal;
};

bool isZero(const Vector3& n) {
    return n.x == 0.0 && n.y == 0.0 && n.z == 0.0;
}

bool isFinite(const PackedVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

int64_t cellCoordinate(double c) {
    const double cell = std::floor(c / kCellSize + kCellShift);
    if (cell >= kCellLimit) return static_cast<int64_t>(kCellLimit);
    if (cell <= -kCellLimit) return -static_cast<int64_t>(kCellLimit);
    return static_cast<int64_t>(cell);
}

struct Cell {
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    bool operator==(const Cell&) const = default;
};

Cell cellOf(const PackedVertex& p) {
    return {cellCoordinate(p.x), cellCoordinate(p.y), cellCoordinate(p.z)};
}

uint64_t hashOf(const Cell& c) {
    uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(c.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= static_cast<uint64_t>(c.z) + (h >> 31);
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

// The cells a vertex's search box overlaps (usually one), in x, y, z order.
template <typename Visit>
void forEachSearchCell(const PackedVertex& p, Visit visit) {
    const double px = p.x, py = p.y, pz = p.z;
    const Cell lo{cellCoordinate(px - kSearchRadius), cellCoordinate(py - kSearchRadius),
                  cellCoordinate(pz - kSearchRadius)};
    const Cell hi{cellCoordinate(px + kSearchRadius), cellCoordinate(py + kSearchRadius),
                  cellCoordinate(pz + kSearchRadius)};
    for (int64_t cx = lo.x; cx <= hi.x; ++cx) {
        for (int64_t cy = lo.y; cy <= hi.y; ++cy) {
            for (int64_t cz = lo.z; cz <= hi.z; ++cz)
                visit(Cell{cx, cy, cz});
        }
    }
}

// The vertices that may lie near another: hashed cells are marked once and twice in two bit
// sets, and a vertex whose own cell was marked only once (by itself) and whose other search
// cells not at all has nothing near it. Collisions only add vertices, never drop one.
std::vector<int> crowdedVertices(const DynArray<PackedVertex>& vertices) {
    const int n = vertices.count();
    std::vector<int> crowded;
    if (n == 0) return crowded;
    size_t bits = 1024;
    while (bits < 16 * static_cast<size_t>(n))
        bits *= 2;
    const uint64_t mask = bits - 1;
    std::vector<uint64_t> once(bits / 64, 0), twice(bits / 64, 0);
    const auto test = [](const std::vector<uint64_t>& set, uint64_t b) {
        return (set[b >> 6] >> (b & 63) & 1u) != 0;
    };
    for (int v = 0; v < n; ++v) {
        if (!isFinite(vertices[v])) continue;
        const uint64_t b = hashOf(cellOf(vertices[v])) & mask;
        if (test(once, b)) {
            twice[b >> 6] |= uint64_t{1} << (b & 63);
        } else {
            once[b >> 6] |= uint64_t{1} << (b & 63);
        }
    }
    for (int v = 0; v < n; ++v) {
        const PackedVertex& p = vertices[v];
        if (!isFinite(p)) continue;
        const Cell own = cellOf(p);
        bool near = false;
        forEachSearchCell(p, [&](const Cell& c) {
            const uint64_t b = hashOf(c) & mask;
            near = near || (c == own ? test(twice, b) : test(once, b));
        });
        if (near) crowded.push_back(v);
    }
    return crowded;
}

// The given vertices filed by cell: the members of the cell of vertex list[k] are
// members[start[cellOf[k]]] .. members[start[cellOf[k] + 1] - 1].
class CellIndex {
  public:
    CellIndex(const DynArray<PackedVertex>& vertices, const std::vector<int>& list) {
        const size_t n = list.size();
        size_t slotCount = 16;
        while (slotCount < 2 * n)
            slotCount *= 2;
        slots_.assign(slotCount, -1);
        mask_ = slotCount - 1;
        cells_.reserve(n);
        std::vector<int> cellOfItem(n);
        for (size_t k = 0; k < n; ++k)
            cellOfItem[k] = findOrAdd(cellOf(vertices[list[k]]));
        start.assign(cells_.size() + 1, 0);
        for (int c : cellOfItem)
            ++start[static_cast<size_t>(c) + 1];
        for (size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        members.resize(n);
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t k = 0; k < n; ++k)
            members[static_cast<size_t>(fill[static_cast<size_t>(cellOfItem[k])]++)] = list[k];
    }

    // Index of a cell, -1 when no vertex lies in it.
    int find(const Cell& cell) const {
        for (size_t at = hashOf(cell) & mask_;; at = (at + 1) & mask_) {
            const int c = slots_[at];
            if (c < 0 || cells_[static_cast<size_t>(c)] == cell) return c;
        }
    }

    std::vector<int> start;
    std::vector<int> members;

  private:
    int findOrAdd(const Cell& cell) {
        size_t at = hashOf(cell) & mask_;
        for (;; at = (at + 1) & mask_) {
            const int c = slots_[at];
            if (c < 0) break;
            if (cells_[static_cast<size_t>(c)] == cell) return c;
        }
        slots_[at] = static_cast<int>(cells_.size());
        cells_.push_back(cell);
        return slots_[at];
    }

    std::vector<Cell> cells_;
    std::vector<int> slots_;  // open addressing over cells_, -1 for empty
    size_t mask_ = 0;
};

// Sort key of a float that orders as compareAscending does: -0 with +0, NaN after +inf.
uint32_t orderKey(float f) {
    if (std::isnan(f)) return 0xFFFFFFFFu;
    if (f == 0.0f) f = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Index of the representative of every vertex: walking the vertices by ascending x (ties by
// index), each vertex without one becomes its own and takes every later vertex without one
// whose x lies at most kSamePlace further on and whose distance is below kSamePlace.
// Vertices with nothing near keep themselves whatever the walk; the walk visits the others,
// and the cells only find the candidates, the test is the walk's own.
DynArray<int> representatives(const DynArray<PackedVertex>& vertices) {
    const int n = vertices.count();
    DynArray<int> rep;
    rep.setCount(n);
    for (int i = 0; i < n; ++i)
        rep[i] = i;
    const std::vector<int> crowded = crowdedVertices(vertices);
    if (crowded.empty()) return rep;
    std::vector<uint64_t> order(crowded.size());
    for (size_t k = 0; k < crowded.size(); ++k) {
        const int i = crowded[k];
        rep[i] = -1;
        order[k] = (uint64_t{orderKey(vertices[i].x)} << 32) | static_cast<uint32_t>(i);
    }
    std::sort(order.begin(), order.end());
    const CellIndex cells(vertices, crowded);
    for (const uint64_t key : order) {
        const int i = static_cast<int>(key & 0xFFFFFFFFu);
        if (rep[i] >= 0) continue;
        rep[i] = i;
        const PackedVertex& p = vertices[i];
        const double px = p.x, py = p.y, pz = p.z;
        forEachSearchCell(p, [&](const Cell& cell) {
            const int c = cells.find(cell);
            if (c < 0) return;
            for (int m = cells.start[static_cast<size_t>(c)];
                 m < cells.start[static_cast<size_t>(c) + 1]; ++m) {
                const int j = cells.members[static_cast<size_t>(m)];
                // Every vertex before i in the walk has one already, so a vertex without one
                // comes later.
                if (rep[j] >= 0) continue;
                const PackedVertex& q = vertices[j];
                if (!(static_cast<double>(q.x) - px <= kSamePlace)) continue;
                const double dx = static_cast<double>(q.x) - px;
                const double dy = static_cast<double>(q.y) - py;
                const double dz = static_cast<double>(q.z) - pz;
                if (std::sqrt(dx * dx + dy * dy + dz * dz) < kSamePlace) rep[j] = i;
            }
        });
    }
    return rep;
}

// Distinct normals compared exactly before the margin test takes over.
constexpr int kExactClassLimit = 32;
// Angles (radians) between which the margin test is safe from rounding.
constexpr double kMarginMinAngle = 1e-3;
constexpr double kMarginMaxAngle = 170.0 * ::kDegreesToRadians;
constexpr double kMargin = 1e-6;

// True when every pair of the given element normals (none zero) passes the smoothing test, so
// that all corners of one place end up welded to the first. Certain when it answers true; false
// may also mean it could not tell cheaply.
bool allPairsSmooth(const SmoothCorner* group, int count, double angle, double cosLimit) {
    // Distinct normals, compared bit for bit as the pairwise test would see them.
    Vector3 classes[kExactClassLimit];
    int classCount = 0;
    bool many = false;
    for (int r = 0; r < count && !many; ++r) {
        const Vector3& n = group[r].normal;
        const bool known = std::any_of(classes, classes + classCount, [&](const Vector3& c) {
            return c.x == n.x && c.y == n.y && c.z == n.z;
        });
        if (known) continue;
        if (classCount == kExactClassLimit) {
            many = true;
        } else {
            classes[classCount++] = n;
        }
    }
    if (!many) {
        for (int a = 0; a < classCount; ++a) {
            for (int b = 0; b < classCount; ++b) {
                if (!(Vector3::dot(classes[a], classes[b]) >= cosLimit)) return false;
            }
        }
        return true;
    }
    // Many distinct normals: all within half the limit of their mean direction, with a margin
    // far above rounding, puts every pair within the limit.
    const double radians = angle * kDegreesToRadians;
    if (!(radians >= kMarginMinAngle && radians <= kMarginMaxAngle)) return false;
    Vector3 sum;
    for (int r = 0; r < count; ++r)
        sum = sum + group[r].normal;
    const double length = sum.length();
    if (!(length > 0.0)) return false;
    const Vector3 axis = sum * (1.0 / length);
    const double cosHalf = std::cos(radians * 0.5 - kMargin);
    for (int r = 0; r < count; ++r) {
        if (!(Vector3::dot(group[r].normal, axis) >= cosHalf)) return false;
    }
    return true;
}

// Unit Newell normal of element i, its positions gathered in points (scratch of the caller).
Vector3 elementNormalWith(const PackedObjDB& store, int i, DynArray<Vector3>& points) {
    const PackedElement* e = store.elementRecord(i);
    if (e == nullptr || e->count < 3) return {};
    const DynArray<int32_t>& indices = store.indexList();
    points.setCount(0);
    for (int k = 0; k < e->count; ++k) {
        const int at = e->first + k;
        points.append(at >= 0 && at < indices.count() ? store.vertex(indices[at]) : Vector3{});
    }
    Plane plane;
    if (planeOfPoints(plane, points) != 0) return {};
    return {plane.a, plane.b, plane.c};
}

// elementNormal of every element. Every element is worked out on its own, so sharing them out
// between threads changes nothing.
DynArray<Vector3> elementNormals(const PackedObjDB& store) {
    const int n = store.elementCount();
    DynArray<Vector3> normals;
    normals.setCount(n);
#pragma omp parallel if (n >= kParallelElements)
    {
        DynArray<Vector3> points;
#pragma omp for schedule(static)
        for (int i = 0; i < n; ++i) {
            normals[i] = elementNormalWith(store, i, points);
        }
    }
    return normals;
}

// The corner records grouped by representative: group r is corners[start[r]] ..
// corners[start[r + 1] - 1], ordered by corner position, then element. Made in element and
// corner order and spread by a counting pass, which keeps that order inside each group.
struct CornerGroups {
    std::vector<int> start;
    DynArray<CornerRecord> corners;
};

CornerGroups sortedCorners(const PackedObjDB& store, const DynArray<int>& rep) {
    const int n = store.vertexCount();
    const DynArray<int32_t>& indices = store.indexList();
    CornerGroups groups;
    std::vector<int>& start = groups.start;
    start.assign(static_cast<size_t>(n) + 1, 0);
    const auto vertexAt = [&](const PackedElement& e, int k) {
        const int at = e.first + k;
        const int v = at < indices.count() ? indices[at] : -1;
        // Corners naming no vertex take part in nothing.
        return v < 0 || v >= n ? -1 : v;
    };
    const int elementCount = store.elementCount();
    for (int i = 0; i < elementCount; ++i) {
        const PackedElement& e = *store.elementRecord(i);
        for (int k = 0; k < e.count; ++k) {
            const int v = vertexAt(e, k);
            if (v >= 0) ++start[static_cast<size_t>(rep[v])];
        }
    }
    for (size_t r = 1; r < start.size(); ++r)
        start[r] += start[r - 1];
    DynArray<CornerRecord>& corners = groups.corners;
    corners.setCount(start.back());
    // start[r] is now where group r ends; placed from the back, each group is filled from its
    // end, and start[r] walks down to where the group begins.
    for (int i = elementCount - 1; i >= 0; --i) {
        const PackedElement& e = *store.elementRecord(i);
        for (int k = e.count - 1; k >= 0; --k) {
            const int v = vertexAt(e, k);
            if (v >= 0) corners[--start[static_cast<size_t>(rep[v])]] = CornerRecord{i, k};
        }
    }
    const auto before = [](const CornerRecord& a, const CornerRecord& b) {
        if (a.corner != b.corner) return a.corner < b.corner;
        return a.element < b.element;
    };
    for (int r = 0; r < n; ++r) {
        CornerRecord* first = corners.begin() + start[static_cast<size_t>(r)];
        CornerRecord* last = corners.begin() + start[static_cast<size_t>(r) + 1];
        if (last - first > 1 && !std::is_sorted(first, last, before))
            std::sort(first, last, before);
    }
    return groups;
}

// The weld map and splits; faceNormals are elementNormal of every element.
void smooth(PackedObjDB& store, double angle, const DynArray<Vector3>& faceNormals) {
    const int n = store.vertexCount();
    const DynArray<int> rep = representatives(store.vertices());

    DynArray<int32_t>& weld = store.weldMap();
    weld.setCount(n);
    for (int v = 0; v < n; ++v)
        weld[v] = v;

    if (angle < 0.0) angle = kNegativeAngle;
    const double cosLimit = std::cos(angle * ::kDegreesToRadians);

    const CornerGroups groups = sortedCorners(store, rep);

    DynArray<int32_t>& indices = store.indexList();
    const auto slotOf = [&](const SmoothCorner& r) {
        return store.elementRecord(r.element)->first + r.corner;
    };
    DynArray<SmoothCorner> smoothGroup;
    for (int r = 0; r < n; ++r) {
        const int start = groups.start[static_cast<size_t>(r)];
        const int end = groups.start[static_cast<size_t>(r) + 1];
        if (end - start < 2) continue;
        // Corners whose element has no normal take no part.
        smoothGroup.setCount(0);
        for (int c = start; c < end; ++c) {
            const CornerRecord& record = groups.corners[c];
            // The element normal made unit once more.
            const Vector3 unit = faceNormals[record.element].normalized();
            if (!isZero(unit))
                smoothGroup.append(SmoothCorner{record.element, record.corner, unit});
        }
        const int count = smoothGroup.count();
        if (count > 2 && allPairsSmooth(smoothGroup.begin(), count, angle, cosLimit)) {
            // Every pair welds and nothing splits: pair by pair each later corner's vertex takes
            // the weld target of the one before, which is in the end the first corner's vertex.
            // Done directly, so many corners at one place cost no more than a few.
            const int first = indices[slotOf(smoothGroup[0])];
            for (int c = 1; c < count; ++c)
                weld[indices[slotOf(smoothGroup[c])]] = weld[first];
            continue;
        }
        for (int a = 0; a < count; ++a) {
            const SmoothCorner& ra = smoothGroup[a];
            for (int b = a + 1; b < count; ++b) {
                const SmoothCorner& rb = smoothGroup[b];
                const int va = indices[slotOf(ra)];
                const int vb = indices[slotOf(rb)];
                if (Vector3::dot(ra.normal, rb.normal) >= cosLimit) {
                    weld[vb] = weld[va];
                } else if (va == vb) {
                    // Each side of the hard edge gets a vertex of its own.
                    const PackedVertex copy = store.vertices()[va];
                    const int made = store.addPackedVertex(copy.x, copy.y, copy.z, copy.u, copy.v,
                                                           copy.nx, copy.ny, copy.nz);
                    indices[slotOf(rb)] = made;
                    weld.append(made);
                }
            }
        }
    }
}

// The vertex normals from the weld map; faceNormals are elementNormal of every element.
bool accumulate(PackedObjDB& store, bool flip, const DynArray<Vector3>& faceNormals) {
    const int n = store.vertexCount();
    const DynArray<int32_t>& weld = store.weldMap();
    if (weld.count() != n) return false;
    for (int v = 0; v < n; ++v) {
        if (weld[v] < 0 || weld[v] >= n) return false;
    }

    DynArray<Vector3> sums;
    sums.setCount(n);
    for (int v = 0; v < n; ++v)
        sums[v] = Vector3{};
    const DynArray<int32_t>& indices = store.indexList();
    // Summed in element order: the sums come out the same every time.
    for (int i = 0; i < store.elementCount(); ++i) {
        const Vector3& normal = faceNormals[i];
        const PackedElement* e = store.elementRecord(i);
        for (int k = 0; k < e->count; ++k) {
            const int at = e->first + k;
            const int v = at < indices.count() ? indices[at] : -1;
            if (v < 0 || v >= n) continue;
            sums[weld[v]] = sums[weld[v]] + normal;
        }
    }
    // In index order and in place: a vertex reads its target as already replaced.
    for (int v = 0; v < n; ++v)
        sums[v] = sums[weld[v]];

    DynArray<PackedVertex>& vertices = store.vertices();
    const double sign = flip ? -1.0 : 1.0;
    for (int v = 0; v < n; ++v) {
        const Vector3f unit =
            Vector3f{static_cast<float>(sign * sums[v].x), static_cast<float>(sign * sums[v].y),
                     static_cast<float>(sign * sums[v].z)}
                .normalized();
        vertices[v].nx = unit.x;
        vertices[v].ny = unit.y;
        vertices[v].nz = unit.z;
    }
    store.setFlags(store.flags() | PackedObjDB::kHasNormals);
    return true;
}

}  // namespace mesh_normals

Vector3 MeshNormals::elementNormal(const PackedObjDB& store, int i) {
    DynArray<Vector3> points;
    return mesh_normals::elementNormalWith(store, i, points);
}

bool MeshNormals::smoothNormals(PackedObjDB& store, double angle) {
    mesh_normals::smooth(store, angle, mesh_normals::elementNormals(store));
    return true;
}

bool MeshNormals::accumulateNormals(PackedObjDB& store, bool flip) {
    return mesh_normals::accumulate(store, flip, mesh_normals::elementNormals(store));
}

int MeshNormals::computeNormals(PackedObjDB& store, double angle, bool flip) {
    DynArray<Vector3> faceNormals = mesh_normals::elementNormals(store);
    const int before = store.vertexCount();
    const DynArray<int32_t>& indices = store.indexList();
    const bool namesNoVertex =
        std::any_of(indices.begin(), indices.end(), [&](int32_t v) { return v >= before; });
    mesh_normals::smooth(store, angle, faceNormals);
    // Split copies sit where their originals are, so the elements' normals stay what they were,
    // unless a corner that named no vertex names a copy now.
    if (namesNoVertex && store.vertexCount() != before)
        faceNormals = mesh_normals::elementNormals(store);
    mesh_normals::accumulate(store, flip, faceNormals);
    return 1;
}
