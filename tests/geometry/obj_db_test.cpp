/*
 * Checks an indexed mesh store, the interface it implements and the block pool that holds its
 * index lists. The ObjDB tests add attributes and elements, then read the elements back as copies
 * through readElement or as pointers through elementLists and elementRecord, and compare them with
 * what went in. Elements name positions, texture coordinates and normals by zero-based index, so
 * the order in which attributes are added decides what an index means. Preset values in the
 * outputs, such as -7 for the tag and -5 in the buffers, let a test tell an output that was left
 * alone from one that was written. The storage tests also pin block sizes and list addresses, and
 * what copy, assign and clear leave behind.
 */
#include "geometry/obj_db.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "geometry/geometry_interface.h"
#include "geometry/index_block_pool.h"
#include "tests/geometry/element_view.h"

namespace obj_db_test {

using geometry_test::ElementView;
using geometry_test::head;
using geometry_test::iota;
using geometry_test::readElement;

// A store that overrides nothing.
class BareStore : public GeometryInterface {};

// Unit square in z = 0 (positions 0-3), two normals, three texture coordinates.
void fillSquare(ObjDB& db) {
    // The order fixes the indices that callers rely on: vertex 2 is the corner (1, 1, 0), normal 1
    // points down and texture coordinate 2 is (0.5, 1, 0). A test that adds more entries continues
    // at vertex 4, normal 2 and texture coordinate 3.
    db.addVertex({0, 0, 0});
    db.addVertex({1, 0, 0});
    db.addVertex({1, 1, 0});
    db.addVertex({0, 1, 0});
    db.addNormal({0, 0, 1});
    db.addNormal({0, 0, -1});
    db.addTexCoord({0, 0, 0});
    db.addTexCoord({1, 0, 0});
    db.addTexCoord({0.5, 1, 0});
}

TEST(GeometryInterface, DefaultsStoreNothingAndReportEmpty) {
    // This compiles only while the interface has no pure virtual methods, so the calls below run
    // the base defaults.
    BareStore s;
    EXPECT_EQ(s.addVertex({1, 2, 3}), -1);
    EXPECT_EQ(s.addNormal({1, 2, 3}), -1);
    EXPECT_EQ(s.addTexCoord({1, 2, 3}), -1);
    const int list[3] = {0, 1, 2};
    EXPECT_EQ(s.addElement(0, 0, 3, list, 3, list, 3, list, 5), -1);
    EXPECT_EQ(s.vertexCount(), 0);
    EXPECT_EQ(s.texCoordCount(), 0);
    EXPECT_EQ(s.normalCount(), 0);
    EXPECT_EQ(s.elementCount(), 0);
    // The base holds no entries, so 0 is as far out of range as -1 or 99, and all three must give
    // a zero vector.
    for (int i : {-1, 0, 99}) {
        EXPECT_EQ(s.vertex(i), Vector3{});
        EXPECT_EQ(s.texCoord(i), Vector3{});
        EXPECT_EQ(s.normal(i), Vector3{});
    }

    const ElementView v = readElement(s, 3);
    EXPECT_EQ(v.kind, -1);
    EXPECT_EQ(v.material, -1);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.texCoordCount, 0);
    EXPECT_EQ(v.normalCount, 0);
    EXPECT_EQ(v.tag, -7) << "tag left untouched";
    EXPECT_EQ(v.positions[0], -5) << "buffers left untouched";

    // Outputs start at 9 and the pointers at a sentinel, so a write shows up as a change. If the
    // three counts were skipped, their sum would be 27 rather than 0. The tag and the pointers, in
    // contrast, must keep what the caller put there.
    int kind = 9, material = 9, count = 9, tc = 9, nc = 9, tag = 9;
    const int sentinel = 42;
    const int *p = &sentinel, *t = &sentinel, *n = &sentinel;
    s.elementLists(0, kind, material, count, p, tc, t, nc, n, &tag);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(material, -1);
    EXPECT_EQ(count + tc + nc, 0);
    EXPECT_EQ(tag, 9);
    EXPECT_EQ(p, &sentinel);
    EXPECT_EQ(t, &sentinel);
    EXPECT_EQ(n, &sentinel);
}

TEST(ObjDB, AttributesComeBackInOrder) {
    ObjDB db;
    fillSquare(db);
    EXPECT_EQ(db.vertexCount(), 4);
    EXPECT_EQ(db.normalCount(), 2);
    EXPECT_EQ(db.texCoordCount(), 3);
    // An add returns the index of the new entry, which equals the count before the call: 4
    // vertices give 4, 2 normals give 2 and 3 texture coordinates give 3.
    EXPECT_EQ(db.addVertex({7, 8, 9}), 4);
    EXPECT_EQ(db.addNormal({1, 0, 0}), 2);
    EXPECT_EQ(db.addTexCoord({0.25, 0.75, 0.5}), 3);

    // Reading through the base type shows that the accessors are overridden; the base versions
    // would return a zero vector here.
    const GeometryInterface& g = db;
    EXPECT_EQ(g.vertex(4), (Vector3{7, 8, 9}));
    EXPECT_EQ(g.vertex(2), (Vector3{1, 1, 0}));
    EXPECT_EQ(g.normal(1), (Vector3{0, 0, -1}));
    EXPECT_EQ(g.texCoord(3), (Vector3{0.25, 0.75, 0.5}));
    // Indices outside the arrays read as the origin instead of past the storage.
    for (int i : {-1, 5, 1000}) {
        // By now there are 5 vertices, 3 normals and 4 texture coordinates, so 5 is the first
        // invalid vertex index and also lies past the end of the other two arrays.
        EXPECT_EQ(g.vertex(i), Vector3{});
        EXPECT_EQ(g.normal(i), Vector3{});
        EXPECT_EQ(g.texCoord(i), Vector3{});
    }
}

TEST(ObjDB, ElementsOfEachKindReadBack) {
    ObjDB db;
    fillSquare(db);
    const int quad[4] = {0, 1, 2, 3};
    const int quadTex[4] = {0, 1, 2, 1};
    const int quadNormals[4] = {0, 0, 0, 0};
    const int line[2] = {3, 1};
    const int points[3] = {2, 2, 0};
    // Material and tag come back as given, -1 included. The point set reuses its positions {2, 2,
    // 0} as normals although only normals 0 and 1 exist: addElement stores indices without
    // requiring that they name an entry, and repeats are kept.
    EXPECT_EQ(
        db.addElement(GeometryInterface::kPolygon, 4, 4, quad, 4, quadTex, 4, quadNormals, 17), 0);
    EXPECT_EQ(db.addElement(GeometryInterface::kPolyline, -1, 2, line, 0, nullptr, 0, nullptr, -1),
              1);
    EXPECT_EQ(db.addElement(GeometryInterface::kPointSet, 2, 3, points, 0, nullptr, 3, points, 8),
              2);
    ASSERT_EQ(db.elementCount(), 3);

    struct Want {
        int kind, material, tag;
        std::vector<int> positions, texCoords, normals;
    };
    // The kinds are spelled as 0, 1 and 2 to pin the values of kPolygon, kPolyline and kPointSet,
    // since other tests here pass the bare numbers.
    const Want want[3] = {{0, 4, 17, {0, 1, 2, 3}, {0, 1, 2, 1}, {0, 0, 0, 0}},
                          {1, -1, -1, {3, 1}, {}, {}},
                          {2, 2, 8, {2, 2, 0}, {}, {2, 2, 0}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Want& w = want[i];
        const ElementView v = readElement(db, i);
        EXPECT_EQ(v.kind, w.kind);
        EXPECT_EQ(v.material, w.material);
        EXPECT_EQ(v.tag, w.tag);
        // A wrong count ends the test here, before it serves as a length in the comparisons below.
        ASSERT_EQ(v.count, static_cast<int>(w.positions.size()));
        ASSERT_EQ(v.texCoordCount, static_cast<int>(w.texCoords.size()));
        ASSERT_EQ(v.normalCount, static_cast<int>(w.normals.size()));
        EXPECT_EQ(head(v.positions, v.count), w.positions);
        EXPECT_EQ(head(v.texCoords, v.texCoordCount), w.texCoords);
        EXPECT_EQ(head(v.normals, v.normalCount), w.normals);

        // elementLists gives pointers instead of filling buffers. The pointer for an attribute the
        // element lacks must be null, so callers can test either the pointer or the count.
        int kind = 0, material = 0, count = 0, tc = 0, nc = 0;
        const int *p = nullptr, *t = nullptr, *n = nullptr;
        db.elementLists(i, kind, material, count, p, tc, t, nc, n, nullptr);
        EXPECT_EQ(kind, w.kind);
        EXPECT_EQ(std::vector<int>(p, p + count), w.positions);
        EXPECT_EQ(t == nullptr, w.texCoords.empty());
        EXPECT_EQ(n == nullptr, w.normals.empty());
        EXPECT_EQ(tc, static_cast<int>(w.texCoords.size()));
    }

    // A null tag pointer is allowed.
    int kind = 0, material = 0, count = 0, tc = 0, nc = 0;
    int buf[3][GeometryInterface::kElementBufferSize];
    db.element(0, kind, material, count, buf[0], tc, buf[1], nc, buf[2], nullptr);
    EXPECT_EQ(count, 4);
}

TEST(ObjDB, MismatchedAttributeCountsDropTheList) {
    ObjDB db;
    fillSquare(db);
    const int tri[3] = {0, 1, 2};
    const int two[2] = {0, 1};
    db.addElement(0, 0, 3, tri, 2, two, 3, tri, -1);          // 3 positions, 2 texture coordinates
    db.addElement(0, 0, 3, tri, 3, tri, 4, tri, -1);          // normals counted 4
    db.addElement(0, 0, 3, tri, 3, nullptr, 0, nullptr, -1);  // count right, list missing
    // Each row holds the expected texture coordinate and normal counts. The two lists are judged
    // separately against the 3 positions: the first element loses its 2 texture coordinates but
    // keeps its 3 normals, giving {0, 3}. A mismatch drops only that list, and the element itself
    // is still stored.
    const int want[3][2] = {{0, 3}, {3, 0}, {0, 0}};
    for (int i = 0; i < 3; ++i) {
        const ElementView v = readElement(db, i);
        EXPECT_EQ(v.count, 3) << i;
        EXPECT_EQ(v.texCoordCount, want[i][0]) << i;
        EXPECT_EQ(v.normalCount, want[i][1]) << i;
    }
}

TEST(ObjDB, BadElementInputIsRefused) {
    ObjDB db;
    fillSquare(db);
    const int tri[3] = {0, 1, 2};
    // A negative count, or a positive count without a list, must be refused before anything is
    // recorded. The count stays 0, so the next valid element gets index 0.
    EXPECT_EQ(db.addElement(0, 0, -1, tri, 0, nullptr, 0, nullptr, -1), -1);
    EXPECT_EQ(db.addElement(0, 0, 3, nullptr, 0, nullptr, 0, nullptr, -1), -1);
    EXPECT_EQ(db.elementCount(), 0);

    // An empty element is a valid record.
    EXPECT_EQ(db.addElement(0, 1, 0, nullptr, 0, nullptr, 0, nullptr, 3), 0);
    const ElementView empty = readElement(db, 0);
    EXPECT_EQ(empty.kind, 0);
    EXPECT_EQ(empty.count + empty.texCoordCount + empty.normalCount, 0);

    // Element indices outside the store report as the base does.
    for (int i : {-1, 1, 500}) {
        // Only element 0 exists, so 1 is the first invalid index. The tag must stay at the preset
        // -7 and not pick up the 3 stored with element 0.
        const ElementView v = readElement(db, i);
        EXPECT_EQ(v.kind, -1) << i;
        EXPECT_EQ(v.count, 0) << i;
        EXPECT_EQ(v.tag, -7) << i;
        EXPECT_EQ(db.elementRecord(i), nullptr) << i;
    }
}

TEST(ObjDB, ElementBeyondTheBufferReportsNoIndices) {
    // Longer than any pool block, so it also exercises the oversized list.
    const int n = GeometryInterface::kElementBufferSize + 1;
    ObjDB db;
    const std::vector<int> list = iota(n);
    ASSERT_EQ(db.addElement(1, 3, n, list.data(), n, list.data(), n, list.data(), 6), 0);
    // One index more than the buffer holds is the shortest list that cannot be copied. Kind,
    // material and tag are still reported, but the counts are zero, so a caller that loops up to
    // count does not read entries that were not filled.
    const ElementView v = readElement(db, 0);
    EXPECT_EQ(v.kind, 1);
    EXPECT_EQ(v.material, 3);
    EXPECT_EQ(v.tag, 6);
    EXPECT_EQ(v.count + v.texCoordCount + v.normalCount, 0);
    EXPECT_EQ(v.positions[0], -5) << "nothing copied";

    // elementLists has no such limit.
    int kind = 0, material = 0, count = 0, tc = 0, nc = 0;
    const int *p = nullptr, *t = nullptr, *nl = nullptr;
    db.elementLists(0, kind, material, count, p, tc, t, nc, nl, nullptr);
    EXPECT_EQ(count, n);
    EXPECT_EQ(std::vector<int>(p, p + n), list);

    // Exactly the buffer size still fits.
    ObjDB fits;
    const int m = GeometryInterface::kElementBufferSize;
    fits.addElement(0, 0, m, list.data(), 0, nullptr, 0, nullptr, -1);
    const ElementView w = readElement(fits, 0);
    EXPECT_EQ(w.count, m);
    // The list counts up from 0, so its last entry equals its own index. A copy that stopped one
    // short would leave the preset there.
    EXPECT_EQ(w.positions[m - 1], m - 1);
}

TEST(IndexBlockPool, ListsShareABlockUntilFull) {
    IndexBlockPool pool;
    // Blocks of 10 keep the sums small: lists of 4 and 5 leave 1 int free, so the list of 3 opens
    // a second block and leaves 7. A list must lie in one block because it is read through a
    // single pointer.
    pool.setBlockSize(10);
    const std::vector<int> src = iota(10, 100);
    int* a = pool.allocate(src.data(), 4);
    int* b = pool.allocate(src.data() + 4, 5);
    EXPECT_EQ(pool.blockCount(), 1);
    EXPECT_EQ(b, a + 4);
    EXPECT_EQ(pool.freeCount(), 1);
    int* c = pool.allocate(src.data(), 3);  // does not fit the 1 left
    EXPECT_EQ(pool.blockCount(), 2);
    EXPECT_EQ(pool.freeCount(), 7);
    // The last free int of the first block is at a + 9; a list begun there would run past the
    // block's end.
    EXPECT_NE(c, a + 9);
    EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{100, 101, 102, 103}));
    EXPECT_EQ(std::vector<int>(b, b + 5), (std::vector<int>{104, 105, 106, 107, 108}));
    EXPECT_EQ(std::vector<int>(c, c + 3), (std::vector<int>{100, 101, 102}));

    // A list longer than a block gets one of its own; the newest block keeps its free ints.
    const std::vector<int> big = iota(25, 7);
    int* d = pool.allocate(big.data(), 25);
    EXPECT_EQ(pool.blockCount(), 3);
    EXPECT_EQ(std::vector<int>(d, d + 25), big);
    // The 7 ints behind c are still available after the oversized list, so this one starts at c +
    // 3 and fills the second block exactly.
    EXPECT_EQ(pool.allocate(src.data(), 7), c + 3);

    EXPECT_EQ(pool.allocate(src.data(), 0), nullptr);
    EXPECT_EQ(pool.allocate(src.data(), -3), nullptr);
    EXPECT_EQ(pool.allocate(nullptr, 3), nullptr);

    // Clearing drops the blocks but keeps the configured size, so the next list of 2 opens a block
    // of 10 with 8 ints left.
    pool.clear();
    EXPECT_EQ(pool.blockCount(), 0);
    EXPECT_EQ(pool.freeCount(), 0);
    EXPECT_EQ(pool.blockSize(), 10);
    pool.allocate(src.data(), 2);
    EXPECT_EQ(pool.blockCount(), 1);
    EXPECT_EQ(pool.freeCount(), 8);

    // A size of 0 is ignored and the old size stays, since a block without room could hold no
    // list.
    pool.setBlockSize(0);
    EXPECT_EQ(pool.blockSize(), 10);
}

TEST(ObjDB, ListsStayPutAsElementsGrow) {
    ObjDB db;
    // A fresh store uses blocks of 2048; stores that were copied, assigned to or cleared use 1024,
    // as later tests check.
    EXPECT_EQ(db.pool().blockSize(), 2048);
    const std::vector<int> list = iota(1000);
    const int* first[3] = {};
    for (int i = 0; i < 3; ++i) {
        db.addElement(0, 0, 1000, list.data(), 0, nullptr, 0, nullptr, -1);
        ObjDB::ElementRecord* r = db.elementRecord(i);
        ASSERT_NE(r, nullptr);
        first[i] = r->positions;
        EXPECT_EQ(r->distanceKey, -1.0);
    }
    // Two lists of 1000 share the first block of 2048; the third starts a new one.
    EXPECT_EQ(first[1], first[0] + 1000);
    EXPECT_EQ(db.pool().blockCount(), 2);
    // Growing the array may move the records, but the lists live in the pool and must keep their
    // addresses. The records are therefore looked up again below, while the saved list pointers
    // are used as they are.
    for (int i = 0; i < 30; ++i)  // grow the element array past its first storage
        db.addElement(0, 0, 3, list.data(), 0, nullptr, 0, nullptr, -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(db.elementRecord(i)->positions, first[i]);
        EXPECT_EQ(std::vector<int>(first[i], first[i] + 1000), list);
    }
}

TEST(ObjDB, CopyDropsTagsAssignKeepsThem) {
    ObjDB src;
    fillSquare(src);
    const int quad[4] = {0, 1, 2, 3};
    const int tex[4] = {2, 1, 0, 1};
    src.addElement(0, 5, 4, quad, 4, tex, 0, nullptr, 11);
    src.addElement(1, -1, 2, quad, 0, nullptr, 2, quad, 12);

    ObjDB copy(src);
    // The source was created with blocks of 2048, so the copy does not take over that setting.
    EXPECT_EQ(copy.pool().blockSize(), 1024);
    EXPECT_EQ(copy.elementGrowStep(), 2);
    EXPECT_EQ(copy.vertexCount(), 4);
    EXPECT_EQ(copy.texCoord(2), (Vector3{0.5, 1, 0}));

    ObjDB assigned;
    // Content goes in first to show that assign() replaces and does not append: afterwards there
    // are 4 vertices, not 5, and vertex 0 is the source's origin, not (9, 9, 9).
    assigned.addVertex({9, 9, 9});
    assigned.addElement(2, 0, 1, quad, 0, nullptr, 0, nullptr, 99);
    assigned.assign(src);
    EXPECT_EQ(assigned.pool().blockSize(), 1024);
    EXPECT_EQ(assigned.vertexCount(), 4);
    EXPECT_EQ(assigned.vertex(0), Vector3{});
    ASSERT_EQ(assigned.elementCount(), 2);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ElementView s = readElement(src, i);
        const ElementView c = readElement(copy, i);
        const ElementView a = readElement(assigned, i);
        // The source tags are 11 and 12. The copy constructor resets both to -1 while assign()
        // carries them over; the other fields must match the source in both results.
        EXPECT_EQ(c.tag, -1);
        EXPECT_EQ(a.tag, s.tag);
        for (const ElementView* v : {&c, &a}) {
            EXPECT_EQ(v->kind, s.kind);
            EXPECT_EQ(v->material, s.material);
            EXPECT_EQ(v->count, s.count);
            EXPECT_EQ(v->texCoordCount, s.texCoordCount);
            EXPECT_EQ(v->normalCount, s.normalCount);
            EXPECT_EQ(head(v->positions, v->count), head(s.positions, s.count));
            EXPECT_EQ(head(v->texCoords, v->texCoordCount), head(s.texCoords, s.texCoordCount));
            EXPECT_EQ(head(v->normals, v->normalCount), head(s.normals, s.normalCount));
        }
    }
    // The lists are the copy's own.
    EXPECT_NE(copy.elementRecord(0)->positions, src.elementRecord(0)->positions);

    // An assign() that emptied its target before reading the source would lose everything here, as
    // both are the same object.
    assigned.assign(assigned);  // assigning to itself keeps everything
    EXPECT_EQ(assigned.elementCount(), 2);
}

TEST(ObjDB, ClearEmptiesAndShrinksTheBlocks) {
    ObjDB db;
    fillSquare(db);
    // A list of 1500 fits a block of 2048 but not one of 1024, so it takes the oversized path only
    // after clear() has reduced the block size.
    const std::vector<int> list = iota(1500);
    db.addElement(0, 0, 4, list.data(), 0, nullptr, 0, nullptr, -1);
    db.clear();
    EXPECT_EQ(db.vertexCount() + db.normalCount() + db.texCoordCount() + db.elementCount(), 0);
    EXPECT_EQ(db.pool().blockCount(), 0);
    EXPECT_EQ(db.pool().blockSize(), 1024);
    EXPECT_EQ(db.elementGrowStep(), 20);
    EXPECT_EQ(db.vertex(0), Vector3{});

    // A list over the block size still keeps all its indices.
    EXPECT_EQ(db.addElement(0, 0, 1500, list.data(), 0, nullptr, 0, nullptr, -1), 0);
    const ElementView v = readElement(db, 0);
    EXPECT_EQ(head(v.positions, v.count), list);
    db.addVertex({1, 2, 3});
    EXPECT_EQ(db.vertex(0), (Vector3{1, 2, 3}));
}

TEST(ObjDB, ElementBoundsAndDegeneracy) {
    ObjDB db;
    fillSquare(db);
    db.addVertex({2, 0, 0});  // 4
    db.addVertex({4, 0, 0});  // 5
    db.addVertex({2, 0, 5});  // 6
    const int quad[4] = {0, 1, 2, 3};
    const int line[3] = {4, 1, 5};  // x = 2, 1, 4 along the x axis: collinear
    const int bent[3] = {0, 1, 6};  // leaves the axis at its last corner
    const int repeated[3] = {2, 2, 2};
    db.addElement(0, 0, 4, quad, 0, nullptr, 0, nullptr, -1);
    db.addElement(0, 0, 3, line, 0, nullptr, 0, nullptr, -1);
    db.addElement(0, 0, 3, bent, 0, nullptr, 0, nullptr, -1);
    db.addElement(2, 0, 3, repeated, 0, nullptr, 0, nullptr, -1);
    db.addElement(0, 0, 0, nullptr, 0, nullptr, 0, nullptr, -1);

    EXPECT_EQ(db.elementBounds(0), Box3::fromCorners({0, 0, 0}, {1, 1, 0}));
    EXPECT_EQ(db.elementBounds(1), Box3::fromCorners({1, 0, 0}, {4, 0, 0}));
    EXPECT_EQ(db.elementBounds(2), Box3::fromCorners({0, 0, 0}, {2, 0, 5}));
    EXPECT_EQ(db.elementBounds(4), Box3{});
    EXPECT_EQ(db.elementBounds(-1), Box3{});
    EXPECT_EQ(db.elementBounds(5), Box3{});

    struct Case {
        int element;
        double tolerance;
        bool degenerate;
    };
    // The unit square's corners have a squared cross length of 1.
    const Case cases[] = {{0, 0.0, false}, {0, 0.999, false}, {0, 1.0, true}, {1, 0.0, true},
                          {2, 0.0, false}, {3, 0.0, true},    {4, 0.0, true}, {9, 0.0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(db.isElementDegenerate(c.element, c.tolerance), c.degenerate)
            << c.element << " " << c.tolerance;
}

TEST(ObjDB, SetElementTexCoords) {
    ObjDB db;
    fillSquare(db);
    const int tri[3] = {0, 1, 2};
    const int tex[3] = {2, 0, 1};
    db.addElement(0, 0, 3, tri, 0, nullptr, 0, nullptr, -1);
    ObjDB::ElementRecord* r = db.elementRecord(0);
    EXPECT_EQ(db.setElementTexCoords(r, 3, tex), 0);
    ElementView v = readElement(db, 0);
    ASSERT_EQ(v.texCoordCount, 3);
    EXPECT_EQ(head(v.texCoords, 3), (std::vector<int>{2, 0, 1}));

    // Two entries do not match the element's 3 positions, so the list set above is removed, not
    // kept or shortened. The call still returns 0; a null record is what gives -1.
    EXPECT_EQ(db.setElementTexCoords(r, 2, tex), 0);
    v = readElement(db, 0);
    EXPECT_EQ(v.texCoordCount, 0);
    EXPECT_EQ(r->texCoords, nullptr);

    EXPECT_EQ(db.setElementTexCoords(nullptr, 3, tex), -1);
}

}  // namespace obj_db_test
