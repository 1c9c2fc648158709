#pragma once

#include "core/dyn_array.h"
#include "geometry/geometry_interface.h"
#include "geometry/unique_comparables.h"

// Collects the index lists of one element (polygon, polyline or point set) and hands it to a
// store. Readers call clear and setMaterial, add the indices of each corner, then emit.
class PolygonBuilder {
  public:
    PolygonBuilder() = default;

    // Target (not owned) and kind set, material -1, the lists emptied.
    void init(GeometryInterface* target, int kind);
    void initPolygon(GeometryInterface* target) { init(target, GeometryInterface::kPolygon); }
    void initLine(GeometryInterface* target) { init(target, GeometryInterface::kPolyline); }
    void initPoints(GeometryInterface* target) { init(target, GeometryInterface::kPointSet); }

    void setKind(int kind) { kind_ = kind; }
    void setMaterial(int material) { material_ = material; }
    // Material back to -1 and the lists emptied with their storage kept; kind and target stay.
    void clear();

    void addVertexIndex(int index) { vertexIndices_.append(index); }
    void addTexCoordIndex(int index) { texCoordIndices_.append(index); }
    void addNormalIndex(int index) { normalIndices_.append(index); }

    // Hands the element to the target and returns what its addElement returns (-1 without a
    // target). The lists stay as they are.
    int emit();

    GeometryInterface* target() const { return target_; }
    int kind() const { return kind_; }
    int material() const { return material_; }
    const DynArray<int>& vertexIndices() const { return vertexIndices_; }
    const DynArray<int>& texCoordIndices() const { return texCoordIndices_; }
    const DynArray<int>& normalIndices() const { return normalIndices_; }

  private:
    GeometryInterface* target_ = nullptr;
    int kind_ = GeometryInterface::kPolygon;
    int material_ = -1;
    DynArray<int> vertexIndices_;
    DynArray<int> texCoordIndices_;
    DynArray<int> normalIndices_;
};

// One corner's combination of position, texture-coordinate and normal indices (-1 for none).
class UnifiedVertex : public Comparable {
  public:
    UnifiedVertex() = default;
    UnifiedVertex(int position, int texCoord, int normal)
        : positionIndex(position), texCoordIndex(texCoord), normalIndex(normal) {}

    // By position, then texture coordinate, then normal, ascending.
    int compare(const Comparable& other) const override;

    int positionIndex = 0;
    int texCoordIndex = -1;
    int normalIndex = -1;
};

// Appends to target the polygons of source (3 vertices or more; other elements are dropped) with
// one index per corner: every distinct (position, texture coordinate, normal) combination becomes
// one vertex carrying all three, and each element uses the same list for all three attributes.
// A missing texture coordinate or normal becomes (0, 0, 0).
void buildUnifiedVertices(const GeometryInterface& source, GeometryInterface& target);
