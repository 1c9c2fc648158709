#include "geometry/obj_db.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/math_constants.h"
#include "core/matrix4.h"
#include "core/polygon_grid.h"
#include "geometry/sort_compare.h"

namespace obj_db_smoothing {

constexpr double kNegativeAngle = 89.9;

// One corner of one element; the sort brings the corners at each position index
// together.
struct CornerRecord {
    int position = 0;  // position index of the corner
    int element = 0;
    int corner = 0;  // place of the corner in its element
    int used = 0;
};

double cosineLimit(double angle) {
    if (angle < 0.0) angle = kNegativeAngle;
    return std::cos(angle * kDegreesToRadians);
}

// Unit face normal of every element; zero where an element has none.
DynArray<Vector3> faceNormals(const ObjDB& db) {
    const int n = db.elementCount();
    DynArray<Vector3> normals(n, DynArray<Vector3>::kDefaultStep);
    for (int i = 0; i < n; ++i)
        normals.append(db.elementNormal(i).normalized());
    return normals;
}

// Corner records ordered by position index, then by corner place. Ties are
// settled by element index, so the result does not depend on the sort. All
// state belongs to the call: stores can be smoothed on several threads at once.
DynArray<CornerRecord> sortedCorners(ObjDB& db) {
    const int n = db.elementCount();
    int64_t total = 0;
    for (int i = 0; i < n; ++i)
        total += std::max(0, db.elementRecord(i)->count);
    DynArray<CornerRecord> corners(
        static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max())),
        DynArray<CornerRecord>::kDefaultStep);
    for (int i = 0; i < n; ++i) {
        const ObjDB::ElementRecord& e = *db.elementRecord(i);
        if (e.positions == nullptr) continue;
        for (int k = 0; k < e.count; ++k)
            corners.append(CornerRecord{e.positions[k], i, k, 0});
    }
    std::sort(corners.begin(), corners.end(), [](const CornerRecord& a, const CornerRecord& b) {
        if (a.position != b.position) return a.position < b.position;
        if (a.corner != b.corner) return a.corner < b.corner;
        return a.element < b.element;
    });
    return corners;
}

int rootOf(DynArray<int>& parents, int i) {
    while (parents[i] != i) {
        // Halving the path keeps later walks short; roots stay the smallest
        // indices.
        parents[i] = parents[parents[i]];
        i = parents[i];
    }
    return i;
}

}  // namespace obj_db_smoothing

Plane ObjDB::elementPlane(int i) const {
    Plane plane;
    if (i < 0 || i >= elements_.count()) return plane;
    const ElementRecord& e = elements_[i];
    if (e.count < 3 || e.positions == nullptr) return plane;
    DynArray<Vector3> points(e.count, DynArray<Vector3>::kDefaultStep);
    for (int k = 0; k < e.count; ++k)
        points.append(vertex(e.positions[k]));
    planeOfPoints(plane, points);
    return plane;
}

Vector3 ObjDB::elementNormal(int i) const {
    const Plane plane = elementPlane(i);
    return {plane.a, plane.b, plane.c};
}

int ObjDB::joinGroups(DynArray<int>& parents, int a, int b) {
    const int n = parents.count();
    if (a < 0 || a >= n || b < 0 || b >= n) return -1;
    const int ra = obj_db_smoothing::rootOf(parents, a);
    const int rb = obj_db_smoothing::rootOf(parents, b);
    if (ra < rb) {
        parents[rb] = ra;
    } else if (rb < ra) {
        parents[ra] = rb;
    }
    return 0;
}

int ObjDB::assignSmoothingGroups(double angle) {
    using obj_db_smoothing::CornerRecord;
    const double limit = obj_db_smoothing::cosineLimit(angle);
    const DynArray<Vector3> normals = obj_db_smoothing::faceNormals(*this);
    const DynArray<CornerRecord> corners = obj_db_smoothing::sortedCorners(*this);

    const int n = elements_.count();
    DynArray<int> parents(n, DynArray<int>::kDefaultStep);
    for (int i = 0; i < n; ++i) {
        parents.append(i);
        elements_[i].tag = -1;
    }
    const int cornerCount = corners.count();
    for (int a = 0; a < cornerCount; ++a) {
        const CornerRecord& ra = corners[a];
        for (int b = a + 1; b < cornerCount && corners[b].position == ra.position; ++b) {
            const CornerRecord& rb = corners[b];
            if (Vector3::dot(normals[ra.element], normals[rb.element]) >= limit)
                joinGroups(parents, ra.element, rb.element);
        }
    }
    for (int i = 0; i < n; ++i)
        elements_[i].tag = obj_db_smoothing::rootOf(parents, i);
    return 0;
}

int ObjDB::computeNormals(double angle) {
    using obj_db_smoothing::CornerRecord;
    const double limit = obj_db_smoothing::cosineLimit(angle);

    // Every element gets a normal list of its own, all entries -1 until assigned.
    DynArray<int> unset;
    for (ElementRecord& e : elements_) {
        if (e.count <= 0) continue;
        if (e.normals == nullptr) {
            if (unset.count() < e.count) unset.setCount(e.count);
            e.normals = pool_.allocate(unset.data(), e.count);
        }
        std::fill(e.normals, e.normals + e.count, -1);
    }

    const DynArray<Vector3> faces = obj_db_smoothing::faceNormals(*this);
    DynArray<CornerRecord> corners = obj_db_smoothing::sortedCorners(*this);
    normals_.setCount(0);

    const int cornerCount = corners.count();
    for (int a = 0; a < cornerCount; ++a) {
        CornerRecord& ra = corners[a];
        if (ra.used != 0) continue;
        const Vector3& face = faces[ra.element];
        Vector3 sum = face;
        const int index = normals_.count();
        elements_[ra.element].normals[ra.corner] = index;
        ra.used = 1;
        // Each later corner is compared with this first one only, not with the
        // whole group.
        for (int b = a + 1; b < cornerCount && corners[b].position == ra.position; ++b) {
            CornerRecord& rb = corners[b];
            if (rb.used != 0) continue;
            if (Vector3::dot(face, faces[rb.element]) >= limit) {
                sum = sum + faces[rb.element];
                elements_[rb.element].normals[rb.corner] = index;
                rb.used = 1;
            }
        }
        normals_.append(sum);
    }
    for (Vector3& normal : normals_)
        normal = normal.normalized();
    return 0;
}

void ObjDB::resetDistanceKeys() {
    for (ElementRecord& e : elements_)
        e.distanceKey = -1.0;
}

void ObjDB::sortElementsByDistanceFrom(const Vector3& point, const Matrix4& matrix) {
    resetDistanceKeys();
    const int n = elements_.count();
    // An order of one element needs no keys.
    if (n < 2) return;
    // The keys are worked out once per element before the sort, and the context
    // (point, matrix) belongs to this call, so orderings on several threads do
    // not disturb one another.
    for (ElementRecord& e : elements_) {
        if (e.count <= 0 || e.positions == nullptr) {
            e.distanceKey = 0.0;
            continue;
        }
        Vector3 sum;
        for (int k = 0; k < e.count; ++k)
            sum = sum + Matrix4::transformPoint(matrix, vertex(e.positions[k]));
        const Vector3 d = sum * (1.0 / e.count) - point;
        const double d2 = Vector3::dot(d, d);
        e.distanceKey = d2 > 0.0 ? std::sqrt(d2) : 0.0;
    }
    // Farthest first; a strict order, so equal keys keep their element order.
    std::stable_sort(elements_.begin(), elements_.end(),
                     [](const ElementRecord& a, const ElementRecord& b) {
                         return sort_compare::compareAscending(b.distanceKey, a.distanceKey) < 0;
                     });
}

int ObjDB::diceIntoTiles(const ObjDB& source, ObjDB& target, double sizeX, double sizeY,
                         double sizeZ, double originX, double originY, double originZ) {
    // Room for the tiles at once rather than growing step by step.
    target.positions_.reserve(target.positions_.count() + 2 * source.positions_.count());
    target.normals_.reserve(target.normals_.count() + 2 * source.normals_.count());
    target.texCoords_.reserve(target.texCoords_.count() + 2 * source.texCoords_.count());
    target.elements_.reserve(target.elements_.count() + 2 * source.elements_.count());

    TileGrid grid;
    grid.cellSize[0] = sizeX;
    grid.cellSize[1] = sizeY;
    grid.cellSize[2] = sizeZ;
    grid.origin[0] = originX;
    grid.origin[1] = originY;
    grid.origin[2] = originZ;
    grid.callback = addDicedPiece;
    grid.context = &target;

    // One piece for the whole run; its lists grow with the largest element, so no
    // polygon is cut short whatever its size.
    TilePolygon piece;
    // Elements are read from a snapshot count: dicing a store into itself adds
    // elements.
    const int n = source.elements_.count();
    for (int i = 0; i < n; ++i) {
        const ElementRecord& e = source.elements_[i];
        if (e.kind != kPolygon || e.count <= 0 || e.positions == nullptr) continue;
        piece.clear();
        piece.attributeA = static_cast<uint32_t>(e.material);
        piece.attributeB = static_cast<uint32_t>(e.tag);
        for (int k = 0; k < e.count; ++k) {
            piece.positions.append(source.vertex(e.positions[k]));
            if (e.texCoords != nullptr) piece.texCoords.append(source.texCoord(e.texCoords[k]));
            if (e.normals != nullptr) piece.normals.append(source.normal(e.normals[k]));
        }
        tilePolygon(0, piece, grid);
    }
    return 0;
}

void ObjDB::addDicedPiece(void* target, const TilePolygon& piece) {
    if (target == nullptr) return;
    ObjDB& db = *static_cast<ObjDB*>(target);
    const int n = piece.vertexCount();
    if (n <= 0) return;
    const bool tex = piece.hasTexCoords();
    const bool nrm = piece.hasNormals();
    DynArray<int> positions(n, DynArray<int>::kDefaultStep);
    DynArray<int> texCoords(tex ? n : 0, DynArray<int>::kDefaultStep);
    DynArray<int> normals(nrm ? n : 0, DynArray<int>::kDefaultStep);
    for (int k = 0; k < n; ++k) {
        positions.append(db.addVertex(piece.positions[k]));
        if (tex) texCoords.append(db.addTexCoord(piece.texCoords[k]));
        if (nrm) normals.append(db.addNormal(piece.normals[k]));
    }
    db.addElement(kPolygon, static_cast<int>(piece.attributeA), n, positions.data(),
                  texCoords.count(), texCoords.data(), normals.count(), normals.data(), -1);
}
