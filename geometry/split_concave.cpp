/*
 * Splits non-convex polygons in two dimensions while keeping the mesh's own indices. The attribute
 * lists are copied whole and in order, so element indices pass on unshifted, which fits a target
 * that starts empty. Each element is then flattened into its plane; a strictly convex one goes
 * across as it is, another is handed to the shape as a loop. The pieces come back as corner
 * numbers of that element, are cleaned, and are mapped back to its positions, texture coordinates
 * and normals.
 */
#include "geometry/split_concave.h"

#include <cmath>

#include "core/dyn_array.h"
#include "core/vector2.h"
#include "core/vector3.h"
#include "geometry/element_lists.h"
#include "geometry/plane.h"
#include "geometry/poly_shape2.h"

namespace split_concave_detail {

constexpr int kMaxPieceVertices = 4096;

// The corners in a frame of their plane, counter-clockwise seen from the side the plane faces;
// false when the corners span no plane.
bool flatten(const DynArray<Vector3>& corners, DynArray<Vector2>& flat) {
    Plane plane;
    if (planeOfPoints(plane, corners) != 0) return false;
    const Vector3 n{plane.a, plane.b, plane.c};
    // Crossing with whichever of x and y the normal leans on less keeps u from vanishing. For n =
    // (0, 0, 1) the tie picks x, giving u = (0, -1, 0) and v = (1, 0, 0); u cross v is n again,
    // which makes the frame counter-clockwise.
    const Vector3 axis =
        std::fabs(n.x) <= std::fabs(n.y) ? Vector3{1.0, 0.0, 0.0} : Vector3{0.0, 1.0, 0.0};
    const Vector3 u = Vector3::cross(axis, n).normalized();
    const Vector3 v = Vector3::cross(n, u).normalized();
    const Vector3 origin = corners[0];
    flat.setCount(0);
    for (const Vector3& p : corners) {
        const Vector3 d = p - origin;
        flat.append(Vector2{Vector3::dot(d, u), Vector3::dot(d, v)});
    }
    return true;
}

bool strictlyConvex(const DynArray<Vector2>& flat) {
    const int n = flat.count();
    for (int i = 0; i < n; ++i) {
        const Vector2 a = flat[(i + 1) % n] - flat[i];
        const Vector2 b = flat[(i + 2) % n] - flat[(i + 1) % n];
        // Written as a negated test so that NaN fails along with right turns. Corners (0, 0), (1,
        // 0), (2, 0) give 0 and fail too, so a straight or repeated corner sends the polygon to
        // the splitter.
        if (!(a.x * b.y - a.y * b.x > 0.0)) return false;
    }
    return true;
}

// Cleans a piece of corner numbers: spikes A B A become A A A, then corners that coincide with the
// one before (and a last one coinciding with the first) go.
void cleanPiece(DynArray<int>& ids, const DynArray<Vector2>& flat) {
    const int n = ids.count();
    // For example 1 2 5 2 3 becomes 1 2 2 2 3 here, and the pass below leaves 1 2 3.
    for (int i = 0; i < n; ++i)
        if (ids[i] == ids[(i + 2) % n]) ids[(i + 1) % n] = ids[i];
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        // Compares places, not numbers, so two different corners at the same point also merge into
        // the first.
        if (kept > 0 && flat[ids[i]] == flat[ids[kept - 1]]) continue;
        ids[kept++] = ids[i];
    }
    if (kept > 1 && flat[ids[kept - 1]] == flat[ids[0]]) --kept;
    ids.setCount(kept);
}

void addPiece(GeometryInterface& target, const ElementLists& e, const DynArray<int>& ids,
              bool withTex, bool withNormals) {
    const int n = ids.count();
    DynArray<int> positions;
    DynArray<int> texCoords;
    DynArray<int> normals;
    for (const int id : ids) {
        // One corner number indexes all three lists, which keeps a corner's position, texture
        // coordinate and normal together.
        positions.append(e.positions[id]);
        if (withTex) texCoords.append(e.texCoords[id]);
        if (withNormals) normals.append(e.normals[id]);
    }
    target.addElement(GeometryInterface::kPolygon, e.material, n, positions.data(), withTex ? n : 0,
                      withTex ? texCoords.data() : nullptr, withNormals ? n : 0,
                      withNormals ? normals.data() : nullptr, -1);
}

}  // namespace split_concave_detail

int splitConcavePolygons(const GeometryInterface& source, GeometryInterface& target) {
    using namespace split_concave_detail;
    const int vertexCount = source.vertexCount();
    const int texCount = source.texCoordCount();
    const int normalCount = source.normalCount();
    for (int i = 0; i < vertexCount; ++i)
        target.addVertex(source.vertex(i));
    for (int i = 0; i < texCount; ++i)
        target.addTexCoord(source.texCoord(i));
    for (int i = 0; i < normalCount; ++i)
        target.addNormal(source.normal(i));

    ElementLists e;
    DynArray<Vector3> corners;
    DynArray<Vector2> flat;
    DynArray<Vector2> noNormals;
    DynArray<int> ids;
    PolyShape2 shape;
    for (int i = 0, n = source.elementCount(); i < n; ++i) {
        e.read(source, i);
        // An element naming attributes the source does not have is left out.
        if (!indicesInRange(e.positions, e.count, vertexCount) ||
            !indicesInRange(e.texCoords, e.texCount, texCount) ||
            !indicesInRange(e.normals, e.normalCount, normalCount))
            continue;
        corners.setCount(0);
        for (int k = 0; k < e.count; ++k)
            corners.append(source.vertex(e.positions[k]));
        if (!flatten(corners, flat)) continue;
        if (strictlyConvex(flat)) {
            target.addElement(GeometryInterface::kPolygon, e.material, e.count, e.positions.data(),
                              e.texCount, e.texCoords.data(), e.normalCount, e.normals.data(), -1);
            continue;
        }
        // Per-corner lists shorter than the element cannot follow its corners.
        const bool withTex = e.texCount > 0 && e.texCount >= e.count;
        const bool withNormals = e.normalCount > 0 && e.normalCount >= e.count;
        shape.clear();
        // The shape holds just this loop, so the numbers it returns index flat and the element's
        // lists alike.
        shape.addLoop(flat, noNormals);
        shape.buildVertexGrid();
        bool convexPieces = true;
        for (;;) {
            int result = 0;
            if (convexPieces) {
                result = shape.extractConvexPolygon(ids, kMaxPieceVertices);
                // Any result but 1 ends the convex cutting for this element for good; what is left
                // of the outline then comes out through extractLoop until that returns 0.
                if (result != 1) {
                    convexPieces = false;
                    continue;
                }
            } else {
                // Whole loops in one piece, however long the element.
                const int most =
                    shape.prec.count() > kMaxPieceVertices ? shape.prec.count() : kMaxPieceVertices;
                result = shape.extractLoop(ids, most);
                if (result == 0) break;
            }
            cleanPiece(ids, flat);
            // Cleaning can shrink a piece to a point or a line, which is dropped here.
            if (ids.count() >= 3) addPiece(target, e, ids, withTex, withNormals);
        }
    }
    return 0;
}
