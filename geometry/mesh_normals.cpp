#include "geometry/mesh_normals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/dyn_array.h"
#include "core/math_constants.h"
#include "geometry/packed_obj_db.h"
#include "geometry/plane.h"
#include "geometry/sort_compare.h"

namespace mesh_normals {

// Positions closer than this count as one place.
constexpr double kSamePlace = 0.0001;
constexpr double kNegativeAngle = 89.9;

struct CornerRecord {
    int representative = 0;
    int element = 0;
    int corner = 0;  // position of the corner in its element
};

bool isZero(const Vector3& n) {
    return n.x == 0.0 && n.y == 0.0 && n.z == 0.0;
}

// Index of the representative of every vertex: the first vertex, in order of x, within
// kSamePlace of it.
DynArray<int> representatives(const DynArray<PackedVertex>& vertices) {
    const int n = vertices.count();
    DynArray<int> order;
    order.setCount(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // Ties by index keep the result the same from run to run.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int byX = sort_compare::compareAscending(vertices[a].x, vertices[b].x);
        return byX != 0 ? byX < 0 : a < b;
    });
    DynArray<int> rep;
    rep.setCount(n);
    for (int i = 0; i < n; ++i)
        rep[i] = -1;
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        if (rep[i] >= 0) continue;
        rep[i] = i;
        const PackedVertex& p = vertices[i];
        for (int m = k + 1; m < n; ++m) {
            const int j = order[m];
            const PackedVertex& q = vertices[j];
            if (!(static_cast<double>(q.x) - p.x <= kSamePlace)) break;
            if (rep[j] >= 0) continue;
            const double dx = static_cast<double>(q.x) - p.x;
            const double dy = static_cast<double>(q.y) - p.y;
            const double dz = static_cast<double>(q.z) - p.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < kSamePlace) rep[j] = i;
        }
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
bool allPairsSmooth(const DynArray<Vector3>& normals, const CornerRecord* group, int count,
                    double angle, double cosLimit) {
    // Distinct normals, compared bit for bit as the pairwise test would see them.
    std::vector<Vector3> classes;
    for (int r = 0; r < count; ++r) {
        const Vector3& n = normals[group[r].element];
        const bool known = std::any_of(classes.begin(), classes.end(), [&](const Vector3& c) {
            return c.x == n.x && c.y == n.y && c.z == n.z;
        });
        if (!known) {
            classes.push_back(n);
            if (static_cast<int>(classes.size()) > kExactClassLimit) break;
        }
    }
    if (static_cast<int>(classes.size()) <= kExactClassLimit) {
        for (const Vector3& a : classes) {
            for (const Vector3& b : classes) {
                if (!(Vector3::dot(a, b) >= cosLimit)) return false;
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
        sum = sum + normals[group[r].element];
    const double length = sum.length();
    if (!(length > 0.0)) return false;
    const Vector3 axis = sum * (1.0 / length);
    const double cosHalf = std::cos(radians * 0.5 - kMargin);
    for (int r = 0; r < count; ++r) {
        if (!(Vector3::dot(normals[group[r].element], axis) >= cosHalf)) return false;
    }
    return true;
}

}  // namespace mesh_normals

Vector3 MeshNormals::elementNormal(const PackedObjDB& store, int i) {
    const PackedElement* e = store.elementRecord(i);
    if (e == nullptr || e->count < 3) return {};
    const DynArray<int32_t>& indices = store.indexList();
    DynArray<Vector3> points;
    points.reserve(e->count);
    for (int k = 0; k < e->count; ++k) {
        const int at = e->first + k;
        points.append(at >= 0 && at < indices.count() ? store.vertex(indices[at]) : Vector3{});
    }
    Plane plane;
    if (planeOfPoints(plane, points) != 0) return {};
    return {plane.a, plane.b, plane.c};
}

bool MeshNormals::smoothNormals(PackedObjDB& store, double angle) {
    using mesh_normals::CornerRecord;
    const int n = store.vertexCount();
    const DynArray<int> rep = mesh_normals::representatives(store.vertices());

    DynArray<int32_t>& weld = store.weldMap();
    weld.setCount(n);
    for (int v = 0; v < n; ++v)
        weld[v] = v;

    if (angle < 0.0) angle = mesh_normals::kNegativeAngle;
    const double cosLimit = std::cos(angle * ::kDegreesToRadians);

    const int elementCount = store.elementCount();
    DynArray<Vector3> normals;
    normals.setCount(elementCount);
    DynArray<CornerRecord> corners;
    for (int i = 0; i < elementCount; ++i) {
        normals[i] = elementNormal(store, i).normalized();
        const PackedElement* e = store.elementRecord(i);
        for (int k = 0; k < e->count; ++k) {
            const int at = e->first + k;
            const int v = at < store.indexList().count() ? store.indexList()[at] : -1;
            // Corners naming no vertex take part in nothing.
            if (v < 0 || v >= n) continue;
            corners.append(CornerRecord{rep[v], i, k});
        }
    }
    // Grouped by place; the element index settles ties so the result does not depend on the
    // sort.
    std::sort(corners.begin(), corners.end(), [](const CornerRecord& a, const CornerRecord& b) {
        if (a.representative != b.representative) return a.representative < b.representative;
        if (a.corner != b.corner) return a.corner < b.corner;
        return a.element < b.element;
    });

    DynArray<int32_t>& indices = store.indexList();
    const auto slotOf = [&](const CornerRecord& r) {
        return store.elementRecord(r.element)->first + r.corner;
    };
    const int cornerCount = corners.count();
    DynArray<CornerRecord> smoothGroup;
    for (int start = 0; start < cornerCount;) {
        int end = start + 1;
        while (end < cornerCount && corners[end].representative == corners[start].representative)
            ++end;
        // Corners whose element has no normal take no part.
        smoothGroup.setCount(0);
        for (int r = start; r < end; ++r) {
            if (!mesh_normals::isZero(normals[corners[r].element])) smoothGroup.append(corners[r]);
        }
        const int count = smoothGroup.count();
        if (count > 2 &&
            mesh_normals::allPairsSmooth(normals, smoothGroup.begin(), count, angle, cosLimit)) {
            // Every pair welds and nothing splits: pair by pair each later corner's vertex takes
            // the weld target of the one before, which is in the end the first corner's vertex.
            // Done directly, so many corners at one place cost no more than a few.
            const int first = indices[slotOf(smoothGroup[0])];
            for (int r = 1; r < count; ++r)
                weld[indices[slotOf(smoothGroup[r])]] = weld[first];
        } else {
            for (int a = 0; a < count; ++a) {
                const CornerRecord& ra = smoothGroup[a];
                for (int b = a + 1; b < count; ++b) {
                    const CornerRecord& rb = smoothGroup[b];
                    const int va = indices[slotOf(ra)];
                    const int vb = indices[slotOf(rb)];
                    if (Vector3::dot(normals[ra.element], normals[rb.element]) >= cosLimit) {
                        weld[vb] = weld[va];
                    } else if (va == vb) {
                        // Each side of the hard edge gets a vertex of its own.
                        const PackedVertex copy = store.vertices()[va];
                        const int made = store.addPackedVertex(copy.x, copy.y, copy.z, copy.u,
                                                               copy.v, copy.nx, copy.ny, copy.nz);
                        indices[slotOf(rb)] = made;
                        weld.append(made);
                    }
                }
            }
        }
        start = end;
    }
    return true;
}

bool MeshNormals::accumulateNormals(PackedObjDB& store, bool flip) {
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
    for (int i = 0; i < store.elementCount(); ++i) {
        const Vector3 normal = elementNormal(store, i);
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
    for (int v = 0; v < n; ++v) {
        const double sign = flip ? -1.0 : 1.0;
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

int MeshNormals::computeNormals(PackedObjDB& store, double angle, bool flip) {
    smoothNormals(store, angle);
    accumulateNormals(store, flip);
    return 1;
}
