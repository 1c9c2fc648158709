/*
 * Gives a contour store deep-copy semantics for its optional mesh, and filters contours by
 * rebuilding the store from a snapshot. A separate shoelace function measures polygons given as
 * index lists and shares no state with the class.
 */
#include "geometry/profile_geometry.h"

#include <cmath>

#include "geometry/packed_obj_db.h"

ProfileGeometry::ProfileGeometry() = default;

ProfileGeometry::ProfileGeometry(const ProfileGeometry& other) : Shape2DB(other) {
    if (other.mesh != nullptr) mesh = std::make_unique<PackedObjDB>(*other.mesh);
}

ProfileGeometry& ProfileGeometry::operator=(const ProfileGeometry& other) {
    if (this == &other) return *this;
    Shape2DB::operator=(other);
    if (other.mesh == nullptr) {
        mesh.reset();
    } else if (mesh == nullptr) {
        mesh = std::make_unique<PackedObjDB>(*other.mesh);
    } else {
        // Assigning in place keeps the existing mesh object, so pointers to it stay valid.
        mesh->assign(*other.mesh);
    }
    return *this;
}

// Defined here because destroying the unique_ptr needs the complete PackedObjDB, which the header
// only forward-declares.
ProfileGeometry::~ProfileGeometry() = default;

int ProfileGeometry::removeContours(const DynArray<uint8_t>& drop) {
    const int n = numContours();
    int removed = 0;
    for (int i = 0; i < n && i < drop.count(); ++i) {
        if (drop[i] != 0) ++removed;
    }
    if (removed == 0) return 0;

    // The store offers no removal of its own: rebuild it from a copy, skipping the dropped ones.
    const Shape2DB old(*this);
    Shape2DB::clear();
    // Re-added in their old order, since the kept contours are copied with their indices
    // unchanged.
    for (int i = 0; i < old.numPoints(); ++i)
        addPoint(*old.point(i));
    for (int i = 0; i < old.numNormals(); ++i)
        addNormal(*old.normal(i));
    for (int i = 0; i < old.numTexCoords(); ++i)
        addTexCoord(*old.texCoord(i));
    for (int i = 0; i < n; ++i) {
        if (i < drop.count() && drop[i] != 0) continue;
        const ContourRecord* c = old.contour(i);
        const int k =
            addContour(c->type, c->shapeNumber, c->pointIndices.count(), c->pointIndices.data(),
                       c->normalIndices.count(), c->normalIndices.data(),
                       c->texCoordIndices.count(), c->texCoordIndices.data());
        // The new index k falls behind i once a contour has been dropped.
        if (c->length != 0.0) computeContourLength(k);
    }
    return removed;
}

double polygonArea(const DynArray<int32_t>& indices, const DynArray<Vector2>& points) {
    const int n = indices.count();
    if (n < 3) return 0.0;
    auto at = [&](int k) {
        const int32_t i = indices[k];
        return i >= 0 && i < points.count() ? points[i] : Vector2{0.0, 0.0};
    };
    double sum = 0.0;
    Vector2 a = at(0);
    for (int k = 0; k < n; ++k) {
        // The last vertex pairs with the first, closing the outline. Corners (0,0), (2,0), (2,1),
        // (0,1) add 0, 2, 2, 0, giving area 2.
        const Vector2 b = at(k + 1 < n ? k + 1 : 0);
        sum += a.x * b.y - a.y * b.x;
        a = b;
    }
    return std::fabs(sum) * 0.5;
}
