#pragma once

#include "core/box3.h"
#include "core/dyn_array.h"
#include "core/vector3.h"
#include "geometry/geometry_interface.h"
#include "geometry/index_block_pool.h"
#include "geometry/plane.h"

struct Matrix4;
struct TilePolygon;

// Mesh store in doubles: each attribute in its own array and each element with its own index list
// per attribute, all lists taken from one pool.
class ObjDB : public GeometryInterface {
  public:
    struct ElementRecord {
        int kind = 0;
        int material = -1;
        int tag = -1;
        int count = 0;
        int* positions = nullptr;
        int* texCoords = nullptr;   // null when the element has none
        int* normals = nullptr;     // null when the element has none
        double distanceKey = -1.0;  // filled in by the ordering by distance
    };

    ObjDB();
    // Does not keep the tags (every copied element gets -1); `assign` does.
    ObjDB(const ObjDB& other);
    ObjDB& operator=(const ObjDB&) = delete;
    ~ObjDB() = default;

    // Empties the store and refills it from other, tags included.
    void assign(const ObjDB& other);
    // Counts to 0 with the storage kept; lists from then on come from blocks of 1024 ints.
    void clear();

    int addVertex(const Vector3& position) override;
    int addNormal(const Vector3& normal) override;
    int addTexCoord(const Vector3& texCoord) override;
    // A texture-coordinate or normal list is kept only when its count equals count. Returns -1
    // for a negative count or a missing position list.
    int addElement(int kind, int material, int count, const int* positions, int texCoordCount,
                   const int* texCoords, int normalCount, const int* normals, int tag) override;

    int vertexCount() const override { return positions_.count(); }
    int texCoordCount() const override { return texCoords_.count(); }
    int normalCount() const override { return normals_.count(); }
    int elementCount() const override { return elements_.count(); }

    // An index outside the array reads as (0, 0, 0).
    Vector3 vertex(int i) const override;
    Vector3 texCoord(int i) const override;
    Vector3 normal(int i) const override;

    // An element of more than kElementBufferSize vertices reports all counts 0 and copies
    // nothing; an index outside the elements reports as the base does.
    void element(int i, int& kind, int& material, int& count, int* positions, int& texCoordCount,
                 int* texCoords, int& normalCount, int* normals, int* tag) const override;
    void elementLists(int i, int& kind, int& material, int& count, const int*& positions,
                      int& texCoordCount, const int*& texCoords, int& normalCount,
                      const int*& normals, int* tag) const override;

    // The record of element i, or null outside the elements.
    ElementRecord* elementRecord(int i);

    // Bounds of the element's positions; the empty box for no vertices or a bad index.
    Box3 elementBounds(int i) const;
    // True when no corner turns by more than tolerance (squared cross-product length); true for an
    // element without vertices or a bad index.
    bool isElementDegenerate(int i, double tolerance) const;
    // The record gets a copy of list when count equals its vertex count, else loses its list.
    // Returns 0, or -1 for a null record.
    int setElementTexCoords(ElementRecord* record, int count, const int* list);

    // Newell plane of element i's positions; the zero plane for fewer than three vertices, a zero
    // normal or an index outside the elements.
    Plane elementPlane(int i) const;
    // The normal part of elementPlane: unit length or zero.
    Vector3 elementNormal(int i) const;

    // Whole-mesh operations (obj_db_smoothing.cpp). Angles are hard shading angles in degrees;
    // below 0 they stand for 89.9. Faces meet only through a shared position index.
    //
    // Every element's tag becomes its smoothing group: the smallest index among the elements it
    // is smoothed with, directly or through others. Returns 0.
    int assignSmoothingGroups(double angle);
    // Rebuilds the normals, one per position and group of faces meeting there, and points every
    // element's normal list at them; positions and texture coordinates stay. Returns 0.
    int computeNormals(double angle);
    // Joins the groups of elements a and b in a parent array whose roots are the smallest
    // indices of their groups. Returns 0, or -1 for an index outside the array.
    static int joinGroups(DynArray<int>& parents, int a, int b);
    // Every element's distance key becomes -1.
    void resetDistanceKeys();
    // Orders the element records from the farthest to the nearest as seen from point, each
    // position carried through matrix first; the keys stay in the records.
    void sortElementsByDistanceFrom(const Vector3& point, const Matrix4& matrix);
    // Adds the grid tiles of source's polygons to target as elements of fresh positions, tag -1;
    // a tile size of 0 leaves that axis uncut. Returns 0.
    static int diceIntoTiles(const ObjDB& source, ObjDB& target, double sizeX, double sizeY,
                             double sizeZ, double originX, double originY, double originZ);
    // The dicer's callback: adds one piece to the ObjDB given as context.
    static void addDicedPiece(void* target, const TilePolygon& piece);

    const IndexBlockPool& pool() const { return pool_; }
    int elementGrowStep() const { return elements_.growStep(); }

  private:
    static constexpr int kAttributeStep = 100;
    static constexpr int kElementStep = 20;
    static constexpr int kFreshBlockSize = 2048;

    IndexBlockPool pool_;
    DynArray<Vector3> positions_{0, kAttributeStep};
    DynArray<Vector3> normals_{0, kAttributeStep};
    DynArray<Vector3> texCoords_{0, kAttributeStep};
    DynArray<ElementRecord> elements_{0, kElementStep};
};
