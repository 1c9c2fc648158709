#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/vector2.h"

struct ContourRecord;

// Abstract store of flattened 2D contours: flat lists of points, normals and texture coordinates,
// and contour records that string indices into them. Producers write through it and consumers
// read through it without knowing the layout. Every operation has a harmless default, so a store
// overrides only what it keeps.
class Geo2Interface {
  public:
    // Contour types.
    static constexpr int kClosed = 0;
    static constexpr int kOpen = 2;
    static constexpr int kExcluded = 3;

    // The adders go point, normal, texture coordinate; the counts and getters go point, texture
    // coordinate, normal. The slot order below is the interface.

    // Default: nothing; 0.
    virtual int clear();
    // Index of the new entry. Defaults: nothing stored, -1.
    virtual int addPoint(const Vector2& point);
    virtual int addNormal(const Vector2& normal);
    virtual int addTexCoord(const Vector2& texCoord);
    // Index of the new contour. Default: nothing stored, -1.
    virtual int addContour(int type, int shapeNumber, int pointCount, const int32_t* pointIndices,
                           int normalCount, const int32_t* normalIndices, int texCoordCount,
                           const int32_t* texCoordIndices);
    // Defaults: 0.
    virtual int numPoints() const;
    virtual int numTexCoords() const;
    virtual int numNormals() const;
    virtual int numContours() const;
    // Defaults: one shared (0, 0) for every index.
    virtual const Vector2* point(int i) const;
    virtual const Vector2* texCoord(int i) const;
    virtual const Vector2* normal(int i) const;
    // Copies the contour's type, shape number and three index lists into the caller's arrays,
    // which are resized to the contour (a null array is skipped); an array the caller keeps from
    // call to call is reused, so repeated reads do not allocate. Returns the record. Default: type
    // -1, shape number -1, the arrays emptied, null.
    virtual const ContourRecord* getContour(int i, int& type, int& shapeNumber,
                                            DynArray<int32_t>* pointIndices,
                                            DynArray<int32_t>* normalIndices,
                                            DynArray<int32_t>* texCoordIndices) const;
    virtual ~Geo2Interface() = default;

  protected:
    Geo2Interface() = default;
    Geo2Interface(const Geo2Interface&) = default;
    Geo2Interface& operator=(const Geo2Interface&) = default;

    // The vector that the default getters hand out.
    static const Vector2* zeroVector();
};
