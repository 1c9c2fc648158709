/*
 * Checks the path from single corner indices to stored elements and on to unified vertices.
 * PolygonBuilder collects index lists and passes them to a GeometryInterface store on emit; the
 * tests look at the calls through RecordingStore, or read the elements back from ObjDB and
 * PackedObjDB with readElement. UniqueComparables sorts items, drops duplicates and maps each item
 * to its representative. buildUnifiedVertices is tested for giving each distinct combination of
 * position, texture coordinate and normal one vertex, so that one index list serves all three
 * attributes.
 */
#include "geometry/polygon_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/geometry_interface.h"
#include "geometry/obj_db.h"
#include "geometry/packed_obj_db.h"
#include "geometry/unique_comparables.h"

namespace polygon_builder_test {

using List = std::vector<int>;

// Everything a caller learns about one element through `element`.
struct ElementView {
    // No test expects -7, so a field that element leaves unwritten shows up as a failed
    // comparison.
    int kind = -7;
    int material = -7;
    int tag = -7;
    List positions;
    List texCoords;
    List normals;
};

ElementView readElement(const GeometryInterface& store, int i) {
    // The element call receives no buffer size, so the buffers have the full size the interface
    // names. They are filled with -5, which is no valid index, so a count larger than what was
    // written becomes visible in the lists.
    List p(GeometryInterface::kElementBufferSize, -5);
    List t(GeometryInterface::kElementBufferSize, -5);
    List n(GeometryInterface::kElementBufferSize, -5);
    ElementView v;
    int count = 0;
    int tc = 0;
    int nc = 0;
    store.element(i, v.kind, v.material, count, p.data(), tc, t.data(), nc, n.data(), &v.tag);
    // Only the reported counts are copied, which cuts off the filler. The view owns its lists and
    // stays usable when the store changes later.
    v.positions.assign(p.begin(), p.begin() + count);
    v.texCoords.assign(t.begin(), t.begin() + tc);
    v.normals.assign(n.begin(), n.begin() + nc);
    return v;
}

// Records every addElement call as it arrives.
class RecordingStore : public GeometryInterface {
  public:
    int addElement(int kind, int material, int count, const int* positions, int texCoordCount,
                   const int* texCoords, int normalCount, const int* normals, int tag) override {
        ElementView v;
        v.kind = kind;
        v.material = material;
        v.tag = tag;
        // The arrays are copied during the call because the caller may clear or refill its lists
        // afterwards. A null pointer leaves the list empty whatever its count says.
        if (positions) v.positions.assign(positions, positions + count);
        if (texCoords) v.texCoords.assign(texCoords, texCoords + texCoordCount);
        if (normals) v.normals.assign(normals, normals + normalCount);
        calls.push_back(v);
        // The result is the position of the call, counted from 0, so a test can tell whether emit
        // passes the store's return value on.
        return static_cast<int>(calls.size()) - 1;
    }
    std::vector<ElementView> calls;
};

// Exact comparison is right here because the attributes are copied from store to store, not
// computed.
bool sameVector(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// --- PolygonBuilder --------------------------------------------------------------------------

TEST(PolygonBuilder, SetUpsGiveTheirKindAndEmptyState) {
    struct Case {
        void (*setUp)(PolygonBuilder&, GeometryInterface*);
        int kind;
    };
    // The last row goes through the general init with kind 1 and has to give the same state as
    // initLine. The lambdas capture nothing, which is what lets them convert to plain function
    // pointers.
    const Case cases[] = {
        {[](PolygonBuilder& b, GeometryInterface* t) { b.initPolygon(t); }, 0},
        {[](PolygonBuilder& b, GeometryInterface* t) { b.initLine(t); }, 1},
        {[](PolygonBuilder& b, GeometryInterface* t) { b.initPoints(t); }, 2},
        {[](PolygonBuilder& b, GeometryInterface* t) { b.init(t, 1); }, 1},
    };
    for (const Case& c : cases) {
        RecordingStore store;
        PolygonBuilder b;
        // Leftovers of an earlier element must not survive the set-up.
        b.setMaterial(9);
        b.addVertexIndex(4);
        b.addTexCoordIndex(4);
        b.addNormalIndex(4);
        c.setUp(b, &store);
        EXPECT_EQ(b.target(), &store);
        EXPECT_EQ(b.kind(), c.kind);
        EXPECT_EQ(b.material(), -1);
        EXPECT_TRUE(b.vertexIndices().isEmpty());
        EXPECT_TRUE(b.texCoordIndices().isEmpty());
        EXPECT_TRUE(b.normalIndices().isEmpty());
    }
}

TEST(PolygonBuilder, EmitHandsOverListsAndKeepsThem) {
    RecordingStore store;
    PolygonBuilder b;
    b.initPolygon(&store);
    b.setMaterial(3);
    for (int i : {5, 6, 7}) {
        b.addVertexIndex(i);
        // The offsets of 10 and 20 keep the three lists distinct, so an attribute passed in the
        // wrong argument would be noticed.
        b.addTexCoordIndex(i + 10);
        b.addNormalIndex(i + 20);
    }
    EXPECT_EQ(b.emit(), 0);
    EXPECT_EQ(b.emit(), 1);  // lists survive emit, so a second emit repeats the element
    ASSERT_EQ(store.calls.size(), 2u);
    for (const ElementView& v : store.calls) {
        EXPECT_EQ(v.kind, 0);
        EXPECT_EQ(v.material, 3);
        // The builder is given no tag in this test and has to pass -1.
        EXPECT_EQ(v.tag, -1);
        EXPECT_EQ(v.positions, (List{5, 6, 7}));
        EXPECT_EQ(v.texCoords, (List{15, 16, 17}));
        EXPECT_EQ(v.normals, (List{25, 26, 27}));
    }
}

TEST(PolygonBuilder, ClearResetsMaterialButKeepsKindTargetAndStorage) {
    RecordingStore store;
    PolygonBuilder b;
    b.initLine(&store);
    b.setMaterial(4);
    // Thirty indices make the list grow, so that the capacity comparison after clear has some
    // storage to lose.
    for (int i = 0; i < 30; ++i)
        b.addVertexIndex(i);
    b.emit();
    const int capacity = b.vertexIndices().capacity();
    b.clear();
    EXPECT_EQ(b.material(), -1);
    EXPECT_EQ(b.kind(), 1);
    EXPECT_EQ(b.target(), &store);
    EXPECT_TRUE(b.vertexIndices().isEmpty());
    EXPECT_EQ(b.vertexIndices().capacity(), capacity);

    // The next element carries -1 until setMaterial is called.
    b.addVertexIndex(0);
    b.addVertexIndex(1);
    b.emit();
    // Setting the material between two emits changes just the second: the lists are kept, so the
    // third call repeats positions 0 and 1 with material 2.
    b.setMaterial(2);
    b.emit();
    ASSERT_EQ(store.calls.size(), 3u);
    EXPECT_EQ(store.calls[1].material, -1);
    EXPECT_EQ(store.calls[1].positions, (List{0, 1}));
    EXPECT_EQ(store.calls[2].material, 2);
    EXPECT_TRUE(store.calls[1].texCoords.empty());
}

TEST(PolygonBuilder, EmitWithoutTargetFailsQuietly) {
    // A newly made builder has no target, and init with a null target leads to the same state.
    // Both report -1 instead of calling a store.
    PolygonBuilder b;
    b.addVertexIndex(0);
    EXPECT_EQ(b.emit(), -1);
    b.init(nullptr, 0);
    EXPECT_EQ(b.emit(), -1);
}

// A triangle (with per-corner texture coordinates and normals), a polyline and a point set,
// built into each store and read back through the interface.
template <typename Store>
void buildMixed(Store& store) {
    // Vertex i has x = i and texture coordinate i has y = i, so a test can recognise an attribute
    // by its value even if a store numbers it differently.
    for (int i = 0; i < 4; ++i) {
        store.addVertex({double(i), 0, 0});
        store.addTexCoord({0, double(i), 0});
        store.addNormal({0, 0, 1});
    }
    PolygonBuilder b;
    b.initPolygon(&store);
    b.setMaterial(1);
    for (int i : {0, 1, 2}) {
        b.addVertexIndex(i);
        b.addTexCoordIndex(i);
        b.addNormalIndex(0);
    }
    b.emit();
    // The kind is changed before clear, which keeps kind and target but empties the lists and
    // resets the material. The polyline therefore carries material -1 and none of the triangle's
    // indices.
    b.setKind(GeometryInterface::kPolyline);
    b.clear();
    b.addVertexIndex(2);
    b.addVertexIndex(3);
    b.emit();
    // The set-up call drops the polyline's two indices, so the point set holds vertex 3 alone. It
    // also resets the material, which is why setMaterial follows it.
    b.initPoints(&store);
    b.setMaterial(5);
    b.addVertexIndex(3);
    b.emit();
}

TEST(PolygonBuilder, BuildsIntoObjDB) {
    ObjDB db;
    buildMixed(db);
    ASSERT_EQ(db.elementCount(), 3);
    const ElementView tri = readElement(db, 0);
    EXPECT_EQ(tri.kind, 0);
    EXPECT_EQ(tri.material, 1);
    EXPECT_EQ(tri.tag, -1);
    EXPECT_EQ(tri.positions, (List{0, 1, 2}));
    EXPECT_EQ(tri.texCoords, (List{0, 1, 2}));
    // All three corners were given normal 0, and the store must keep the repeats instead of
    // shortening the list.
    EXPECT_EQ(tri.normals, (List{0, 0, 0}));
    const ElementView line = readElement(db, 1);
    EXPECT_EQ(line.kind, 1);
    EXPECT_EQ(line.material, -1);
    EXPECT_EQ(line.positions, (List{2, 3}));
    EXPECT_TRUE(line.texCoords.empty());
    const ElementView points = readElement(db, 2);
    EXPECT_EQ(points.kind, 2);
    EXPECT_EQ(points.material, 5);
    EXPECT_EQ(points.positions, (List{3}));
}

TEST(PolygonBuilder, BuildsIntoPackedObjDB) {
    PackedObjDB db;
    buildMixed(db);
    ASSERT_EQ(db.elementCount(), 3);
    const int kinds[] = {0, 1, 2};
    const int materials[] = {1, -1, 5};
    // These are the x values of the corners, which equal the indices originally added. The loop
    // looks each position up in the store and compares x, so the test does not rely on the packed
    // store keeping the numbering.
    const List xs[] = {{0, 1, 2}, {2, 3}, {3}};
    for (int e = 0; e < 3; ++e) {
        const ElementView v = readElement(db, e);
        EXPECT_EQ(v.kind, kinds[e]);
        EXPECT_EQ(v.material, materials[e]);
        ASSERT_EQ(v.positions.size(), xs[e].size());
        for (size_t k = 0; k < xs[e].size(); ++k)
            EXPECT_EQ(db.vertex(v.positions[k]).x, xs[e][k]) << "element " << e << " corner " << k;
    }
    // The triangle's corners kept their texture coordinates.
    const ElementView tri = readElement(db, 0);
    ASSERT_EQ(tri.texCoords.size(), 3u);
    // Corner 2 was given texture coordinate 2, whose y is 2.
    EXPECT_EQ(db.texCoord(tri.texCoords[2]).y, 2.0);
}

// --- UniqueComparables -------------------------------------------------------------------------

TEST(UniqueComparables, FindsDistinctValuesAndMapsEveryItem) {
    struct Case {
        std::vector<UnifiedVertex> items;
        std::vector<UnifiedVertex> unique;  // expected, ascending
        List mapping;
    };
    // The mapping gives, for each item, its place in the sorted unique list. In the third row (1,
    // 5, 5) sorts before (2, 0, 0), so the items 2, 1, 2, 1 map to 1, 0, 1, 0.
    const Case cases[] = {
        {{}, {}, {}},
        {{{3, -1, -1}}, {{3, -1, -1}}, {0}},
        {{{2, 0, 0}, {1, 5, 5}, {2, 0, 0}, {1, 5, 5}}, {{1, 5, 5}, {2, 0, 0}}, {1, 0, 1, 0}},
        // Position first, then texture coordinate, then normal; -1 sorts before 0.
        {{{1, 0, 1}, {1, 0, 0}, {1, -1, 9}, {0, 9, 9}, {1, 0, 1}},
         {{0, 9, 9}, {1, -1, 9}, {1, 0, 0}, {1, 0, 1}},
         {3, 2, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        // The list of pointers refers into this copy, so the vector must not grow while the
        // pointers are in use.
        std::vector<UnifiedVertex> items = c.items;
        DynArray<Comparable*> pointers;
        for (UnifiedVertex& v : items)
            pointers.append(&v);
        UniqueComparables u;
        u.build(pointers);
        ASSERT_EQ(u.unique().count(), static_cast<int>(c.unique.size()));
        for (int i = 0; i < u.unique().count(); ++i) {
            EXPECT_EQ(u.unique()[i]->compare(c.unique[static_cast<size_t>(i)]), 0) << i;
            // Representatives are the caller's own items.
            bool borrowed = false;
            for (const UnifiedVertex& v : items)
                borrowed = borrowed || u.unique()[i] == &v;
            // Addresses are compared here, not values: the unique list must point at the items
            // passed in rather than at copies.
            EXPECT_TRUE(borrowed);
        }
        EXPECT_EQ(List(u.mapping().begin(), u.mapping().end()), c.mapping);
    }
}

TEST(UniqueComparables, RebuildReplacesEarlierResult) {
    UnifiedVertex a(1, 1, 1);
    UnifiedVertex b(2, 2, 2);
    UniqueComparables u;
    DynArray<Comparable*> items;
    items.append(&a);
    items.append(&b);
    u.build(items);
    // Shrinking the list leaves just the pointer to a. Had the second build added to the first
    // result, the counts would be 3 instead of 1.
    items.setCount(1);
    u.build(items);
    EXPECT_EQ(u.unique().count(), 1);
    EXPECT_EQ(u.mapping().count(), 1);
    u.build(DynArray<Comparable*>());
    EXPECT_TRUE(u.unique().isEmpty());
    EXPECT_TRUE(u.mapping().isEmpty());
}

TEST(UnifiedVertex, ComparesFieldByField) {
    struct Case {
        UnifiedVertex a, b;
        int expected;
    };
    // The first field that differs decides: (0, 9, 9) is below (1, 0, 0) despite its larger later
    // fields. The result has to be exactly -1, 0 or 1, and swapping the operands has to flip its
    // sign.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, 0}, {{0, 9, 9}, {1, 0, 0}, -1},   {{1, 0, 9}, {1, 1, 0}, -1},
        {{1, 1, 1}, {1, 1, 0}, 1}, {{1, -1, 0}, {1, 0, -1}, -1}, {{5, 0, 0}, {4, 9, 9}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.compare(c.b), c.expected);
        EXPECT_EQ(c.b.compare(c.a), -c.expected);
    }
}

// --- buildUnifiedVertices ----------------------------------------------------------------------

// Unit square 0-3 in z = 0 as two triangles sharing the edge 0-2.
void addSquarePositions(GeometryInterface& s) {
    // The order fixes the numbering that kTriA and kTriB rely on, so the store must hold no
    // vertices before this call.
    s.addVertex({0, 0, 0});
    s.addVertex({1, 0, 0});
    s.addVertex({1, 1, 0});
    s.addVertex({0, 1, 0});
}

const List kTriA = {0, 1, 2};
const List kTriB = {0, 2, 3};

void addTriangle(GeometryInterface& s, int material, const List& p, const List& t, const List& n) {
    // An empty list is passed as a null pointer with count 0, which is how a missing attribute is
    // handed to the store.
    s.addElement(0, material, static_cast<int>(p.size()), p.data(), static_cast<int>(t.size()),
                 t.empty() ? nullptr : t.data(), static_cast<int>(n.size()),
                 n.empty() ? nullptr : n.data(), -1);
}

// Checks that every element of the unified target uses one list for all three attributes and
// that its corners read back the source's attributes.
void expectSameCorners(const GeometryInterface& source, const GeometryInterface& target,
                       int sourceElement, int targetElement) {
    const ElementView s = readElement(source, sourceElement);
    const ElementView t = readElement(target, targetElement);
    EXPECT_EQ(t.kind, 0);
    EXPECT_EQ(t.material, s.material);
    EXPECT_EQ(t.tag, -1);
    // The sizes and lists are asserted because the loop below indexes with them. A failed
    // assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(t.positions.size(), s.positions.size());
    // Equal lists are possible only if the target's three attribute counts were equal beforehand,
    // so this helper is for targets that started empty.
    ASSERT_EQ(t.texCoords, t.positions);
    ASSERT_EQ(t.normals, t.positions);
    for (size_t k = 0; k < s.positions.size(); ++k) {
        EXPECT_TRUE(sameVector(target.vertex(t.positions[k]), source.vertex(s.positions[k])));
        // An attribute the source lacks must read back as zero. A source element with a list
        // shorter than its corner count must not be passed in, since the list is indexed for every
        // corner.
        const Vector3 tex =
            s.texCoords.empty() ? Vector3{0, 0, 0} : source.texCoord(s.texCoords[k]);
        const Vector3 nor = s.normals.empty() ? Vector3{0, 0, 0} : source.normal(s.normals[k]);
        EXPECT_TRUE(sameVector(target.texCoord(t.texCoords[k]), tex)) << k;
        EXPECT_TRUE(sameVector(target.normal(t.normals[k]), nor)) << k;
    }
}

TEST(BuildUnifiedVertices, SplitsAndSharesCornersByTheirCombination) {
    struct Case {
        const char* name;
        List normalsA, normalsB;
        int expectedVertices;
    };
    // Per face, positions 0 and 2 appear once with normal 0 and once with normal 1, so 4 positions
    // give 6 combinations. Per position, the shared corners repeat the pairs (0, 0) and (2, 2) and
    // add nothing new, which leaves 4.
    const Case cases[] = {
        // One normal per face splits the shared positions 0 and 2.
        {"per face", {0, 0, 0}, {1, 1, 1}, 6},
        // One normal per position shares them.
        {"per position", {0, 1, 2}, {0, 2, 3}, 4},
        {"no normals", {}, {}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjDB source;
        addSquarePositions(source);
        // The normals differ in y, so a corner that was given the wrong one fails the comparison
        // of values.
        for (int i = 0; i < 4; ++i)
            source.addNormal({0, double(i), 1});
        addTriangle(source, 3, kTriA, {}, c.normalsA);
        addTriangle(source, 4, kTriB, {}, c.normalsB);

        ObjDB unified;
        buildUnifiedVertices(source, unified);
        EXPECT_EQ(unified.vertexCount(), c.expectedVertices);
        EXPECT_EQ(unified.texCoordCount(), c.expectedVertices);
        EXPECT_EQ(unified.normalCount(), c.expectedVertices);
        ASSERT_EQ(unified.elementCount(), 2);
        expectSameCorners(source, unified, 0, 0);
        expectSameCorners(source, unified, 1, 1);

        PackedObjDB packed;
        buildUnifiedVertices(source, packed);
        EXPECT_EQ(packed.vertexCount(), c.expectedVertices);
        ASSERT_EQ(packed.elementCount(), 2);
        EXPECT_EQ(readElement(packed, 1).material, 4);
    }
}

TEST(BuildUnifiedVertices, ShortTexCoordListGivesZeroTexCoordsSharedOnlyWithoutOnes) {
    ObjDB source;
    addSquarePositions(source);
    // The x values run from 1 to 4, never 0, which sets real texture coordinates apart from the
    // zero used for missing ones.
    for (int i = 0; i < 4; ++i)
        source.addTexCoord({double(i) + 1, 0, 0});
    addTriangle(source, -1, kTriA, {0, 1, 2}, {});   // full list
    addTriangle(source, -1, kTriB, {}, {});          // none
    addTriangle(source, -1, {2, 3, 0}, {2, 3}, {});  // short: counts as none
    ObjDB unified;
    buildUnifiedVertices(source, unified);
    // 0, 1, 2 with texture coordinates; 0, 2, 3 without, shared by the last two triangles.
    EXPECT_EQ(unified.vertexCount(), 6);
    ASSERT_EQ(unified.elementCount(), 3);
    const ElementView b = readElement(unified, 1);
    const ElementView c = readElement(unified, 2);
    // The third triangle visits positions 2, 3, 0 and the second 0, 2, 3. Sharing therefore means
    // that c's corners are b's corners 1, 2 and 0.
    EXPECT_EQ(c.positions, (List{b.positions[1], b.positions[2], b.positions[0]}));
    for (int corner : c.positions)
        EXPECT_TRUE(sameVector(unified.texCoord(corner), {0, 0, 0}));
    // The full triangle's corners are not among them.
    for (int corner : readElement(unified, 0).positions) {
        EXPECT_EQ(std::count(b.positions.begin(), b.positions.end(), corner), 0);
        EXPECT_GT(unified.texCoord(corner).x, 0.0);
    }
}

TEST(BuildUnifiedVertices, DropsEverythingButPolygonsOfThreeOrMore) {
    ObjDB source;
    addSquarePositions(source);
    const List two = {0, 1};
    source.addElement(1, 7, 3, kTriA.data(), 0, nullptr, 0, nullptr, 1);  // polyline
    source.addElement(0, 7, 2, two.data(), 0, nullptr, 0, nullptr, 2);    // two-vertex polygon
    source.addElement(2, 7, 3, kTriA.data(), 0, nullptr, 0, nullptr, 3);  // point set
    source.addElement(0, 8, 0, nullptr, 0, nullptr, 0, nullptr, 4);       // empty polygon
    addTriangle(source, 9, kTriB, {}, {});
    ObjDB unified;
    buildUnifiedVertices(source, unified);
    // The remaining triangle uses positions 0, 2 and 3. Position 1 occurs only in dropped
    // elements, so a count of 3 shows that those add no vertices either.
    EXPECT_EQ(unified.vertexCount(), 3);
    ASSERT_EQ(unified.elementCount(), 1);
    expectSameCorners(source, unified, 4, 0);

    ObjDB empty;
    ObjDB none;
    buildUnifiedVertices(empty, none);
    EXPECT_EQ(none.vertexCount(), 0);
    EXPECT_EQ(none.elementCount(), 0);
}

TEST(BuildUnifiedVertices, AppendsBehindWhatTheTargetAlreadyHolds) {
    ObjDB source;
    addSquarePositions(source);
    source.addNormal({0, 0, 1});
    addTriangle(source, 2, kTriA, {}, {0, 0, 0});
    // Uneven attribute counts in the target: each list must be offset by its own count.
    ObjDB target;
    target.addVertex({9, 9, 9});
    target.addVertex({8, 8, 8});
    target.addNormal({0, 1, 0});
    buildUnifiedVertices(source, target);
    // Three unified corners go behind 2 vertices, 1 normal and 0 texture coordinates, giving 5, 4
    // and 3. All three corners share one source normal, yet each gets an entry of its own, because
    // the target lists grow by one entry per unified vertex.
    EXPECT_EQ(target.vertexCount(), 5);
    EXPECT_EQ(target.normalCount(), 4);
    EXPECT_EQ(target.texCoordCount(), 3);
    ASSERT_EQ(target.elementCount(), 1);
    const ElementView t = readElement(target, 0);
    ASSERT_EQ(t.positions.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(sameVector(target.vertex(t.positions[k]), source.vertex(kTriA[k])));
        // The normal already in the target points along y, so an index that forgot the offset of 1
        // would read that one for the first corner.
        EXPECT_TRUE(sameVector(target.normal(t.normals[k]), {0, 0, 1}));
    }
}

TEST(BuildUnifiedVertices, ReadsFromPackedStore) {
    PackedObjDB source;
    addSquarePositions(source);
    source.addNormal({0, 0, 1});
    source.addNormal({0, 0, -1});
    // The triangles use opposite normals, so the two positions they share are split and 4
    // positions become 6 vertices, as with ObjDB as the source.
    addTriangle(source, 0, kTriA, {}, {0, 0, 0});
    addTriangle(source, 1, kTriB, {}, {1, 1, 1});
    ObjDB unified;
    buildUnifiedVertices(source, unified);
    EXPECT_EQ(unified.vertexCount(), 6);
    ASSERT_EQ(unified.elementCount(), 2);
    expectSameCorners(source, unified, 0, 0);
    expectSameCorners(source, unified, 1, 1);
}

}  // namespace polygon_builder_test
