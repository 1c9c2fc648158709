#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/vector3.h"
#include "geometry/corner_link.h"
#include "geometry/geometry_interface.h"
#include "geometry/packed_element.h"
#include "geometry/packed_vertex.h"
#include "geometry/plane.h"
#include "geometry/ray_triangle.h"
#include "geometry/vector3f.h"

class MaterialStackOwner;
class ObjDB;
struct Matrix4;

// The mesh of the whole system: packed float vertices (texture coordinate, normal and position in
// one record) and elements that are runs of vertex indices in one shared index list.
//
// Built through GeometryInterface (each corner's position/texture/normal index triple resolved to
// a packed vertex, shared when the same triple comes again) or directly from packed vertices and
// index runs.
class PackedObjDB : public GeometryInterface {
  public:
    // Bits of flags().
    static constexpr uint32_t kHasTexCoords = 1u;
    static constexpr uint32_t kHasNormals = 2u;
    // Largest vertex count and kind a PackedElement can record.
    static constexpr int kMaxElementCount = 0xFFFF;
    static constexpr int kMaxElementKind = 0xFF;

    struct TexPair {
        float u = 0.0f;
        float v = 0.0f;
    };

    PackedObjDB() = default;
    // Deep copies of every array, building scratch included.
    PackedObjDB(const PackedObjDB&) = default;
    PackedObjDB& operator=(const PackedObjDB&) = default;
    PackedObjDB(PackedObjDB&&) = default;
    PackedObjDB& operator=(PackedObjDB&&) = default;
    ~PackedObjDB() = default;

    // Storage for n default-constructed stores; null for n <= 0.
    static std::unique_ptr<PackedObjDB[]> allocateArray(int n);

    // Copies everything except the building scratch (input arrays and corner links).
    PackedObjDB& assign(const PackedObjDB& other);
    // Empties vertices, index list, elements, ray-tracing fields, weld map, input arrays and corner
    // links with their storage kept; bounds become empty. Flags, texture-coordinate sets and vertex
    // values stay.
    void clear();

    // Building through the interface. addElement returns -1, changing nothing, for a kind outside
    // 0..kMaxElementKind, a count outside 0..kMaxElementCount, a missing position list or a
    // position index that names no input position.
    int addVertex(const Vector3& position) override;
    int addNormal(const Vector3& normal) override;
    int addTexCoord(const Vector3& texCoord) override;
    int addElement(int kind, int material, int count, const int* positions, int texCoordCount,
                   const int* texCoords, int normalCount, const int* normals, int tag) override;

    int vertexCount() const override { return vertices_.count(); }
    int texCoordCount() const override;
    int normalCount() const override;
    int elementCount() const override { return elements_.count(); }

    // An index outside the vertices reads as (0, 0, 0).
    Vector3 vertex(int i) const override;
    Vector3 texCoord(int i) const override;
    Vector3 normal(int i) const override;

    // An element of more than kElementBufferSize vertices reports all counts 0 and copies nothing;
    // an index outside the elements reports as the base does.
    void element(int i, int& kind, int& material, int& count, int* positions, int& texCoordCount,
                 int* texCoords, int& normalCount, int* normals, int* tag) const override;
    // All three pointers name the element's one run; for more than kElementBufferSize vertices
    // the counts are 0 and the pointers null.
    void elementLists(int i, int& kind, int& material, int& count, const int*& positions,
                      int& texCoordCount, const int*& texCoords, int& normalCount,
                      const int*& normals, int* tag) const override;

    // Packed-vertex index for a corner (t and n -1 when absent); the same triple gives the same
    // vertex. -1 for a p that names no input position.
    int resolveCorner(int p, int t, int n);
    // One vertex per corner link, when the store has no vertices yet.
    void packStaged();

    // Room for at least this many vertices, indices and elements in all, so that a builder that
    // knows its sizes grows each array once. Nothing is lost; smaller figures change nothing.
    void reserve(int vertices, int indices, int elements);
    // Direct building: no welding, no bounds, no flags. Inline: the extrusion's rings and caps
    // add tens of thousands of vertices a text, one call each.
    int addPackedVertex(float x, float y, float z, float u, float v, float nx, float ny, float nz) {
        return vertices_.append(PackedVertex{u, v, nx, ny, nz, x, y, z});
    }
    // These return -1, changing nothing, for a kind outside 0..kMaxElementKind, a count outside
    // 0..kMaxElementCount, a missing list or an index that names no vertex.
    int appendElement(int kind, int material, int count, const int* indices, int tag);
    // Inline for the quads and small pieces the extrusion's bands and caps add by the thousand,
    // where the call cost as much as the record: the same checks, the same record. Longer runs
    // and runs inside the index list itself take the general path.
    int appendPolygon(int count, const int* indices, int material, int secondMaterial, int tag) {
        if (count < 1 || count > kInlineRun || indices == nullptr)
            return pushElement(kPolygon, material, secondMaterial, count, indices, tag);
        const auto most = static_cast<uint32_t>(vertices_.count());
        for (int k = 0; k < count; ++k) {
            if (static_cast<uint32_t>(indices[k]) >= most) return -1;
        }
        const std::less<const int32_t*> before;
        if (indices_.data() != nullptr && !before(indices, indices_.data()) &&
            before(indices, indices_.data() + indices_.capacity()))
            return pushElement(kPolygon, material, secondMaterial, count, indices, tag);
        const int first = indices_.count();
        indices_.setCount(first + count);
        int32_t* run = indices_.data() + first;
        for (int k = 0; k < count; ++k)
            run[k] = indices[k];
        const int at = elements_.count();
        elements_.setCount(at + 1);
        PackedElement& e = elements_[at];
        e.triangles = ElementTriangles();
        e.kind = kPolygon;
        e.cap = 0;
        e.severalLoops = 0;
        e.count = static_cast<uint16_t>(count);
        e.first = first;
        e.material = static_cast<int16_t>(material);
        e.secondMaterial = static_cast<int16_t>(secondMaterial);
        e.tag = tag;
        return at;
    }
    // Copies the whole record, triangles included; -1 when its run is not inside the index list.
    int appendElementRecord(const PackedElement& record);

    // Access and editing.
    const PackedElement* elementRecord(int i) const;
    PackedElement* elementRecord(int i);
    // Appends element i's indices to indices (not emptied first); nothing for an element of more
    // than kElementBufferSize vertices. An index outside the elements reports kind and material -1.
    void elementVertexIndices(int i, int& kind, int& material, DynArray<int>& indices,
                              int* tag = nullptr) const;
    // Both ignore an index outside the vertices.
    void setVertexPosition(int i, const Vector3& position);
    void setTexCoord(int i, float u, float v);
    // Copies set i into the vertices' texture coordinates; ignored for a set index out of range.
    void selectTexCoordSet(int i);

    int stagedPositionCount() const { return inPositions_.count(); }
    int stagedNormalCount() const { return inNormals_.count(); }
    int stagedTexCoordCount() const { return inTexCoords_.count(); }
    // Returns 0; ignored for an index outside the input texture coordinates.
    int setStagedTexCoord(int i, double u, double v);

    // Both ignore an index outside the world vertices.
    void setWorldVertexPosition(int i, const Vector3& position);
    void setWorldVertexNormal(int i, const Vector3& normal);
    void clearElementTriangles();

    // True when at least two extents of the vertex box are below 0.0001 (or inverted); true
    // without vertices.
    bool isDegenerate() const;
    // True without vertices or when some axis has no extent at all.
    bool isFlat() const;
    // True when no corner of element i turns by more than tolerance (squared cross-product
    // length); true for an element without vertices or an index outside the elements.
    bool isElementDegenerate(int i, double tolerance) const;

    // Newell plane through the positions of the listed vertices; the zero plane for fewer than 3
    // indices or a zero normal. Indices outside the vertices read as the origin.
    static Plane planeOfPolygon(const PackedObjDB& db, const int* indices, int count);

    // Cutting by a plane into two new stores with optional caps (see PlaneSlicer).
    bool sliceByPlane(bool caps, int16_t capMaterial, const Plane& plane, PackedObjDB& positive,
                      PackedObjDB& negative) const;
    void finishCaps();

    const DynArray<PackedVertex>& vertices() const { return vertices_; }
    const DynArray<int32_t>& indexList() const { return indices_; }
    const Box3& bounds() const { return bounds_; }
    // For the normal smoothing, which rewrites normals and points corners at split copies.
    DynArray<PackedVertex>& vertices() { return vertices_; }
    DynArray<int32_t>& indexList() { return indices_; }
    // For welded building, which widens the bounds as new vertices arrive.
    void includeInBounds(const Vector3& p) { bounds_.include(p); }
    // Empties the input arrays and corner links, before a welded build.
    void clearBuildingScratch();

    // Vertex normals under a hard shading angle in degrees (see MeshNormals).
    Vector3 elementNormal(int i) const;
    bool smoothNormals(double angle);
    bool accumulateNormals(bool flip);
    int computeNormals(double angle, bool flip);

    // Whole-mesh rework (packed_rebuild.cpp). buildFromObjDB replaces the mesh with a welded copy
    // of source's and returns 0; flags are left as they were.
    int buildFromObjDB(const ObjDB& source);
    // Adds other's vertices and its elements of three or more vertices, indices shifted past this
    // store's vertices. Bounds and flags stay.
    void appendMesh(const PackedObjDB& other);
    // Cuts every element of more than three vertices into a fan of triangles of its own kind.
    void triangulateFans();
    // Fills the triangle list with the fan triangles of every element, and the world copy of each
    // of their vertices not yet marked ready.
    void buildRayTriangles(const Matrix4& world, const Matrix4& normalMatrix);

    // Where a point moving from p0 to p1 first crosses the mesh (segment_collision.cpp): true
    // with out one unit off the crossing along the face normal; false for no crossing beyond
    // 0.001 and before p1, or a step of no length.
    bool segmentHitsMesh(const float p0[3], const float p1[3], float out[3]) const;

    // Display preparation (display_mesh.cpp). The store becomes a welded copy of source's
    // polygons cut into the tiles of a grid (a tile size of 0 leaves that axis uncut); polygons
    // whose material uses the Wireframe or HiddenLine style stay whole, polylines and point sets
    // are dropped. With a light direction, the vertices of Cartoon materials get their cartoon
    // coordinate as u and v; the result tells whether any did. A null owner has no stacks. The
    // weld table belongs to the call, so display meshes may be built on several threads at once.
    bool buildDisplayMesh(const PackedObjDB& source, const Vector3& tileSize, const Vector3& origin,
                          const MaterialStackOwner* owner, const Vector3* light,
                          const Matrix4& normalMatrix);
    bool buildDisplayMeshFromObjDB(const ObjDB& source, const Vector3& tileSize,
                                   const Vector3& origin, const MaterialStackOwner* owner,
                                   const Vector3* light, const Matrix4& normalMatrix);
    // Every vertex of an element whose material uses the Cartoon style gets u = v = its cartoon
    // coordinate; nothing without a light direction. Returns 1.
    int applyCartoonTexCoords(const MaterialStackOwner* owner, const Vector3* light,
                              const Matrix4& normalMatrix);
    // Orders the element records from the farthest to the nearest centroid as seen from eye (in
    // world space, the object placed by world); the index runs stay where they are.
    void sortElementsByDistance(const Vector3& eye, const Matrix4& world);
    // Orders the element records by ascending material; equal materials keep their order.
    void sortElementsByMaterial();
    // By vertex count, then kind, then material (signed), each ascending: -1, 0 or 1.
    static int compareElementCountMaterial(const PackedElement& a, const PackedElement& b);

    // Rebuilds the mesh into target with every element a convex polygon (convex_rebuild.cpp):
    // convex elements are copied as they are, the others cut into convex pieces over the same
    // vertices; with splitCaps, a cap joined from several loops is cut as an outline with holes.
    // Elements of fewer than three vertices or without a plane are dropped. Returns 0, leaving
    // target untouched, when nothing needed doing; otherwise target is replaced and 1 returned.
    int convexifyElements(PackedObjDB& target, bool splitCaps) const;

    uint32_t flags() const { return flags_; }
    // For producers that build the vertices themselves.
    void setFlags(uint32_t flags) { flags_ = flags; }

    // Fields the store holds, copies and frees for the renderers and the welding.
    DynArray<DynArray<TexPair>>& texCoordSets() { return texCoordSets_; }
    const DynArray<DynArray<TexPair>>& texCoordSets() const { return texCoordSets_; }
    // Frees the texture-coordinate sets, storage included, when each holds bit for bit the
    // vertices' own coordinates, so that selecting any of them would change nothing. False, with
    // the sets kept, when one differs in a coordinate or in length.
    bool dropUnchangedTexCoordSets();
    DynArray<PackedVertex>& worldVertices() { return worldVertices_; }
    const DynArray<PackedVertex>& worldVertices() const { return worldVertices_; }
    DynArray<uint8_t>& worldVertexReady() { return worldVertexReady_; }
    const DynArray<uint8_t>& worldVertexReady() const { return worldVertexReady_; }
    DynArray<double>& vertexValues() { return vertexValues_; }
    const DynArray<double>& vertexValues() const { return vertexValues_; }
    DynArray<RayTriangle>& triangles() { return triangles_; }
    const DynArray<RayTriangle>& triangles() const { return triangles_; }
    DynArray<int32_t>& weldMap() { return weldMap_; }
    const DynArray<int32_t>& weldMap() const { return weldMap_; }

  private:
    // Longest run appendPolygon copies inline.
    static constexpr int kInlineRun = 8;
    // Appends a vertex from input position p, normal n and pair t (zeros where out of range).
    int packInput(int p, int t, int n);
    int pushElement(int kind, int material, int secondMaterial, int count, const int* indices,
                    int tag);
    Box3 vertexBox() const;

    // Building scratch for one build through the interface.
    DynArray<Vector3f> inPositions_;
    DynArray<Vector3f> inNormals_;
    DynArray<TexPair> inTexCoords_;
    DynArray<CornerLink> links_;       // one per input position
    DynArray<CornerLink> extraLinks_;  // chains of further combinations

    DynArray<PackedVertex> vertices_;
    DynArray<int32_t> indices_;  // packed-vertex indices; each element owns one run
    DynArray<PackedElement> elements_;
    Box3 bounds_;
    uint32_t flags_ = 0;
    DynArray<DynArray<TexPair>> texCoordSets_;  // per part, the coordinates as built
    DynArray<PackedVertex> worldVertices_;      // vertices in world space, for ray casting
    DynArray<uint8_t> worldVertexReady_;        // 1 once a vertex's world copy is made
    DynArray<double> vertexValues_;             // one scalar per vertex for the software renderer
    DynArray<RayTriangle> triangles_;
    DynArray<int32_t> weldMap_;  // per vertex, the vertex whose accumulated normal it shares
};
