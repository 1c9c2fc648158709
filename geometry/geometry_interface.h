#pragma once

#include "core/vector3.h"

// Abstract polygon-mesh store: positions, normals, texture coordinates and elements (polygons,
// polylines, point sets) indexing them. Producers add through it and consumers read through it
// without knowing the layout. Every operation has a harmless default, so a store overrides only
// what it keeps. Stores are owned through smart pointers of their own or a base type, so the
// destructor is virtual.
class GeometryInterface {
  public:
    // Element kinds.
    static constexpr int kPolygon = 0;
    static constexpr int kPolyline = 1;
    static constexpr int kPointSet = 2;

    // Size of each index buffer a caller hands to `element`; longer elements report no indices.
    static constexpr int kElementBufferSize = 4096;

    // The adders go position, normal, texture coordinate; the counts and getters go position,
    // texture coordinate, normal. The defaults store nothing and return -1.
    virtual int addVertex(const Vector3& position);
    virtual int addNormal(const Vector3& normal);
    virtual int addTexCoord(const Vector3& texCoord);
    // Each list holds one index per vertex; texCoords and normals may be null with a count of 0.
    virtual int addElement(int kind, int material, int count, const int* positions,
                           int texCoordCount, const int* texCoords, int normalCount,
                           const int* normals, int tag);

    // Defaults: 0.
    virtual int vertexCount() const;
    virtual int texCoordCount() const;
    virtual int normalCount() const;
    virtual int elementCount() const;

    // Defaults: (0, 0, 0). A store that keeps two texture components gives w = 0.
    virtual Vector3 vertex(int i) const;
    virtual Vector3 texCoord(int i) const;
    virtual Vector3 normal(int i) const;

    // Copies the element's lists into caller buffers of kElementBufferSize indices each; tag may
    // be null. Default: kind -1, material -1, all counts 0; buffers and tag untouched.
    virtual void element(int i, int& kind, int& material, int& count, int* positions,
                         int& texCoordCount, int* texCoords, int& normalCount, int* normals,
                         int* tag) const;
    // As `element`, but hands out the store's own lists (null where it has none). Default as
    // `element`, with the list pointers untouched.
    virtual void elementLists(int i, int& kind, int& material, int& count, const int*& positions,
                              int& texCoordCount, const int*& texCoords, int& normalCount,
                              const int*& normals, int* tag) const;

  protected:
    GeometryInterface() = default;
    GeometryInterface(const GeometryInterface&) = default;
    GeometryInterface& operator=(const GeometryInterface&) = default;

  public:
    virtual ~GeometryInterface() = default;
};
