#pragma once

#include <cstdint>

#include "core/box2.h"
#include "core/dyn_array.h"
#include "core/vector2.h"
#include "geometry/geo2_interface.h"

// One contour: a polyline through the store's points in travel order, with one normal and one
// texture coordinate per vertex.
struct ContourRecord {
    double length = 0.0;      // arc length without the closing edge; 0 until computeContourLength
    int32_t type = 0;         // Geo2Interface::kClosed, kOpen or kExcluded
    int32_t shapeNumber = 0;  // 1-based number of the outline shape the contour came from
    DynArray<int32_t> pointIndices;
    DynArray<int32_t> normalIndices;
    DynArray<int32_t> texCoordIndices;
};

// The contour store: flattened outlines as flat vector lists and contour records indexing them.
// `clear` keeps every capacity, so an outline flattened again and again reuses its storage.
class Shape2DB : public Geo2Interface {
  public:
    Shape2DB() = default;
    Shape2DB(const Shape2DB& other) = default;
    Shape2DB& operator=(const Shape2DB& other) = default;
    ~Shape2DB() override = default;

    // Counts to 0, storage kept.
    int clear() override;
    // The adders are final: addFlattenedContour stands for them.
    int addPoint(const Vector2& point) final;
    int addNormal(const Vector2& normal) final;
    int addTexCoord(const Vector2& texCoord) final;
    // Indices are not checked against the lists (readers treat a stray index as (0, 0)); -1 for a
    // negative count or a missing list with a positive count.
    int addContour(int type, int shapeNumber, int pointCount, const int32_t* pointIndices,
                   int normalCount, const int32_t* normalIndices, int texCoordCount,
                   const int32_t* texCoordIndices) final;
    // The flatteners' bulk path: n vertices with their normals and texture coordinates (u, 0)
    // and one contour through them, leaving the store exactly as addPoint and addNormal per vertex,
    // addTexCoord per vertex and addContour would. Index of the new contour; -1 for n < 0.
    int addFlattenedContour(int type, int shapeNumber, int n, const Vector2* points,
                            const Vector2* normals, const double* u);
    int numPoints() const override { return points_.count(); }
    int numTexCoords() const override { return texCoords_.count(); }
    int numNormals() const override { return normals_.count(); }
    int numContours() const override { return contours_.count(); }
    // An index outside the list gives the shared (0, 0) of the base.
    const Vector2* point(int i) const override;
    const Vector2* texCoord(int i) const override;
    const Vector2* normal(int i) const override;
    // Contours of any length read back whole. An index outside the contours reports as the base.
    const ContourRecord* getContour(int i, int& type, int& shapeNumber,
                                    DynArray<int32_t>* pointIndices,
                                    DynArray<int32_t>* normalIndices,
                                    DynArray<int32_t>* texCoordIndices) const override;

    // The record of contour i, or null outside the contours.
    const ContourRecord* contour(int i) const;

    // Range of the contour's points; the empty box for no points or a bad index.
    Box2 contourBounds(int i) const;
    // Stores the sum of the distances between consecutive vertices (no closing edge). Excluded
    // contours and bad indices are left alone.
    void computeContourLength(int i);
    // Nearest point of the contour to p and the unit normal there (blended between the segment's
    // ends). 0; -1 for an excluded contour, a bad index or a contour without vertices.
    int closestPointOnContour(int i, const Vector2& p, Vector2& outPoint, Vector2& outNormal) const;
    // Where the nearest point lies as a fraction of the stored length (0 when that length is 0).
    // 0; -1 as closestPointOnContour.
    int fractionAtClosestPoint(int i, const Vector2& p, double& outFraction) const;
    // Appends the stretch of the contour between the length fractions from and to. 0; -1 for a bad
    // index, an excluded contour or a contour without vertices.
    int appendContourSection(int i, double from, double to, DynArray<Vector2>& out) const;

  private:
    static constexpr int kVectorStep = 20;
    static constexpr int kContourStep = 4;

    // Vertex k of a record; a stray index reads as (0, 0).
    Vector2 vertexOf(const ContourRecord& c, int k) const;
    Vector2 normalOf(const ContourRecord& c, int k) const;
    // The segment walk shared by the closest-point queries; false when the contour has no vertex.
    struct Nearest {
        int segment = 0;            // start vertex of the winning segment
        double t = 0.0;             // parameter on it
        double lengthBefore = 0.0;  // summed length of the segments before it
    };
    bool findNearest(const ContourRecord& c, const Vector2& p, Nearest& out) const;
    // Null for a bad index or an excluded contour.
    const ContourRecord* measurable(int i) const;

    DynArray<Vector2> points_{0, kVectorStep};
    DynArray<Vector2> normals_{0, kVectorStep};
    DynArray<Vector2> texCoords_{0, kVectorStep};
    DynArray<ContourRecord> contours_{0, kContourStep};
};
