/*
 * Exercises Shape2DB, which keeps points, normals and texture coordinates in shared lists and
 * contours as runs of indices into them. addRing and addSquare fill a store through that
 * interface, and the tests then query bounds, length, closest point, fraction and sections.
 * Lengths are not computed on insertion: computeContourLength has to run before a test reads a
 * length or uses fractions of it. Contours are walked as open chains even when their type is
 * kClosed, so the expected values include no edge back to the start.
 */
#include "geometry/shape2_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace shape2_db_test {

// Adds one contour whose vertex k has point, normal and texture coordinate of the same index.
int addRing(Shape2DB& db, int type, int shape, const std::vector<Vector2>& pts,
            const std::vector<Vector2>& nrm = {}) {
    // The indices come from the add calls, not from k, so a ring can be added to a store that
    // already holds data. An empty pts still adds a contour, one with no vertices.
    std::vector<int32_t> pi, ni, ti;
    for (size_t k = 0; k < pts.size(); ++k) {
        pi.push_back(db.addPoint(pts[k]));
        ni.push_back(db.addNormal(k < nrm.size() ? nrm[k] : Vector2{0, 1}));
        ti.push_back(db.addTexCoord({1.0 - static_cast<double>(k), 0}));
    }
    const int n = static_cast<int>(pts.size());
    return db.addContour(type, shape, n, pi.data(), n, ni.data(), n, ti.data());
}

// The closed square of the examples, with the outward normal of the edge leaving each corner.
int addSquare(Shape2DB& db, int type = Geo2Interface::kClosed) {
    // The normals have length 2, so a query that returned them without normalising would fail the
    // unit-length expectations.
    return addRing(db, type, 1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                   {{0, -2}, {2, 0}, {0, 2}, {-2, 0}});
}

void expectVec(const Vector2& v, double x, double y, double eps = 1e-12) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
}

// A store that overrides nothing shows the base behaviour.
class BareStore : public Geo2Interface {};

TEST(Geo2Interface, DefaultsStoreNothing) {
    BareStore bare;
    EXPECT_EQ(bare.clear(), 0);
    EXPECT_EQ(bare.addPoint({1, 2}), -1);
    EXPECT_EQ(bare.addNormal({1, 2}), -1);
    EXPECT_EQ(bare.addTexCoord({1, 2}), -1);
    const int32_t idx[] = {0};
    EXPECT_EQ(bare.addContour(0, 1, 1, idx, 1, idx, 1, idx), -1);
    EXPECT_EQ(bare.numPoints() + bare.numNormals() + bare.numTexCoords() + bare.numContours(), 0);
    // Pointers are compared, not values: the three getters share one zero vector whatever index is
    // given.
    EXPECT_EQ(bare.point(7), bare.normal(-3));
    EXPECT_EQ(bare.point(7), bare.texCoord(0));
    expectVec(*bare.point(7), 0, 0);

    DynArray<int32_t> pts;
    pts.append(42);
    int type = 5, shape = 5;
    // A failed lookup still writes its outputs: type and shape become -1, and the array that held
    // 42 is emptied.
    EXPECT_EQ(bare.getContour(0, type, shape, &pts, nullptr, nullptr), nullptr);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(shape, -1);
    EXPECT_EQ(pts.count(), 0);
}

TEST(Shape2DB, ClearRestartsIndicesAndKeepsStorage) {
    Shape2DB db;
    addSquare(db);
    addSquare(db);
    ASSERT_EQ(db.numContours(), 2);
    const Vector2* before = db.point(0);

    EXPECT_EQ(db.clear(), 0);
    EXPECT_EQ(db.numPoints(), 0);
    EXPECT_EQ(db.numNormals(), 0);
    EXPECT_EQ(db.numTexCoords(), 0);
    EXPECT_EQ(db.numContours(), 0);

    EXPECT_EQ(db.addPoint({3, 4}), 0);
    EXPECT_EQ(db.addNormal({0, 1}), 0);
    EXPECT_EQ(db.addTexCoord({1, 0}), 0);
    // Two squares left room for eight points, so adding one can't force a reallocation; a
    // different address would mean that clear released the list. The old pointer is only compared,
    // not read through.
    EXPECT_EQ(db.point(0), before);  // same storage
    const int32_t idx[] = {0};
    EXPECT_EQ(db.addContour(2, 9, 1, idx, 1, idx, 1, idx), 0);
    EXPECT_EQ(db.numContours(), 1);

    // The reused record slot carries nothing of the contour it held before.
    DynArray<int32_t> p, n, t;
    int type = 0, shape = 0;
    const ContourRecord* rec = db.getContour(0, type, shape, &p, &n, &t);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(shape, 9);
    EXPECT_EQ(rec->length, 0.0);
    // The slot held four of each index before, so a count above 1 would be a leftover.
    EXPECT_EQ(p.count(), 1);
    EXPECT_EQ(n.count(), 1);
    EXPECT_EQ(t.count(), 1);
}

TEST(Shape2DB, LongContoursReadBackWhole) {
    Shape2DB db;
    std::vector<Vector2> pts;
    for (int k = 0; k < 5000; ++k)
        pts.push_back({static_cast<double>(k), 0});
    addSquare(db);
    ASSERT_EQ(addRing(db, Geo2Interface::kOpen, 3, pts), 1);

    DynArray<int32_t> p, n, t;
    int type = 0, shape = 0;
    db.getContour(1, type, shape, &p, &n, &t);
    EXPECT_EQ(type, Geo2Interface::kOpen);
    EXPECT_EQ(shape, 3);
    ASSERT_EQ(p.count(), 5000);
    ASSERT_EQ(n.count(), 5000);
    ASSERT_EQ(t.count(), 5000);
    // Indices continue after the square's four.
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[4999], 5003);
    expectVec(*db.point(p[4999]), 4999, 0);

    // Reading a shorter contour into the same arrays shrinks them; null arrays are skipped.
    db.getContour(0, type, shape, &p, nullptr, nullptr);
    EXPECT_EQ(p.count(), 4);
    EXPECT_EQ(n.count(), 5000);
}

TEST(Shape2DB, BadArgumentsAreRefusedOrReadAsZero) {
    Shape2DB db;
    const int32_t idx[] = {0, 1};
    // Refused in turn: a negative count, a null point list with a count of 2, and a null normal
    // list with a count of 2. None may leave a partial contour behind, which numContours then
    // confirms.
    EXPECT_EQ(db.addContour(0, 1, -1, idx, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(db.addContour(0, 1, 2, nullptr, 0, nullptr, 0, nullptr), -1);
    EXPECT_EQ(db.addContour(0, 1, 2, idx, 2, nullptr, 0, nullptr), -1);
    EXPECT_EQ(db.numContours(), 0);

    // Indices naming no point read as (0, 0) in every query.
    const int32_t stray[] = {0, 57, -4};
    db.addPoint({5, 5});
    // Index values are not checked on insertion, only resolved when read. The contour therefore
    // reads as (5, 5), (0, 0), (0, 0), which gives a box from 0 to 5 on both axes and a length of
    // sqrt(50) + 0.
    ASSERT_EQ(db.addContour(2, 1, 3, stray, 0, nullptr, 0, nullptr), 0);
    expectVec(*db.point(57), 0, 0);
    expectVec(*db.normal(0), 0, 0);
    const Box2 box = db.contourBounds(0);
    EXPECT_EQ(box, (Box2{0, 5, 0, 5}));
    db.computeContourLength(0);
    EXPECT_NEAR(db.contour(0)->length, std::sqrt(50.0), 1e-12);
    Vector2 at, nrm;
    EXPECT_EQ(db.closestPointOnContour(0, {1, 1}, at, nrm), 0);
    expectVec(nrm, 0, 0);  // no normals stored

    int type = 0, shape = 0;
    EXPECT_EQ(db.getContour(1, type, shape, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(db.contour(-1), nullptr);
    EXPECT_EQ(db.contourBounds(3), Box2{});
}

TEST(Shape2DB, SquareLengthBoundsAndClosestPoint) {
    Shape2DB db;
    addSquare(db);
    db.computeContourLength(0);
    EXPECT_DOUBLE_EQ(db.contour(0)->length, 30.0);  // no closing edge
    EXPECT_EQ(db.contourBounds(0), (Box2{0, 10, 0, 10}));

    Vector2 at, nrm;
    ASSERT_EQ(db.closestPointOnContour(0, {5, -3}, at, nrm), 0);
    expectVec(at, 5, 0);
    // Half-way blend of (0, -2) and (2, 0), made unit.
    expectVec(nrm, std::sqrt(0.5), -std::sqrt(0.5));
    double f = -1;
    ASSERT_EQ(db.fractionAtClosestPoint(0, {5, -3}, f), 0);
    // The closest point lies 5 along the first edge, and the three walked edges total 30.
    EXPECT_DOUBLE_EQ(f, 5.0 / 30.0);

    // The closing edge (0,10)-(0,0) is not walked, so (0, 3) on it is not found.
    ASSERT_EQ(db.closestPointOnContour(0, {-4, 3}, at, nrm), 0);
    // Corner (0, 0) wins at distance 5; the closing edge would have offered (0, 3) at distance 4.
    expectVec(at, 0, 0);
}

TEST(Shape2DB, SharedVertexBelongsToTheEarlierSegment) {
    // A hard corner: the joint point twice, with the normals of its two edges.
    Shape2DB db;
    addRing(db, Geo2Interface::kOpen, 1, {{0, 0}, {10, 0}, {10, 0}, {10, 10}},
            {{0, 1}, {0, 1}, {-1, 0}, {-1, 0}});
    db.computeContourLength(0);
    Vector2 at, nrm;
    // From (12, -2) the first segment's end, the zero-length middle segment and the last segment's
    // start all lie sqrt(8) away. A later segment has to be strictly nearer to replace an earlier
    // one.
    ASSERT_EQ(db.closestPointOnContour(0, {12, -2}, at, nrm), 0);
    expectVec(at, 10, 0);
    expectVec(nrm, 0, 1);  // the first edge's normal: the earlier segment won at t = 1
    double f = 0;
    ASSERT_EQ(db.fractionAtClosestPoint(0, {12, -2}, f), 0);
    // The hit is 10 along a total length of 20; the doubled joint point adds nothing to either
    // number.
    EXPECT_DOUBLE_EQ(f, 0.5);
}

TEST(Shape2DB, ShortSegmentActsAsItsStart) {
    Shape2DB db;
    addRing(db, Geo2Interface::kOpen, 1, {{0, 0}, {0.02, 0}}, {{0, 3}, {3, 0}});
    Vector2 at, nrm;
    // Plain projection would give (0.02, 0) with the second normal. The segment counts as too
    // short to project onto, so its first vertex and that vertex's normal, made unit, are
    // returned.
    ASSERT_EQ(db.closestPointOnContour(0, {0.02, 1}, at, nrm), 0);
    expectVec(at, 0, 0);
    expectVec(nrm, 0, 1);
}

TEST(Shape2DB, ContourSections) {
    struct Case {
        const char* what;
        std::vector<Vector2> ring;
        double from, to;
        std::vector<Vector2> expected;
    };
    // Fractions are of the total length, which is 8 in each ring: 0.25 to 0.75 runs from 2 to 6
    // and picks up the corner at 4. A limit beyond 1 is held at the end without dropping the
    // vertices passed on the way, which is why (4, 4) repeats, and a section starting past the end
    // still yields three points.
    const std::vector<Case> cases = {
        {"inside one segment", {{0, 0}, {8, 0}}, 0.25, 0.5, {{2, 0}, {4, 0}}},
        {"from the start", {{0, 0}, {4, 0}, {4, 4}}, 0.0, 0.25, {{0, 0}, {2, 0}}},
        {"across a vertex", {{0, 0}, {4, 0}, {4, 4}}, 0.25, 0.75, {{2, 0}, {4, 0}, {4, 2}}},
        {"to beyond the end", {{0, 0}, {4, 0}, {4, 4}}, 0.75, 1.5, {{4, 2}, {4, 4}, {4, 4}}},
        {"whole", {{0, 0}, {4, 0}, {4, 4}}, 0.0, 1.0, {{0, 0}, {4, 0}, {4, 4}}},
        {"from beyond the end", {{0, 0}, {4, 0}, {4, 4}}, 2.0, 3.0, {{4, 4}, {4, 4}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape2DB db;
        addRing(db, Geo2Interface::kOpen, 1, c.ring);
        db.computeContourLength(0);
        DynArray<Vector2> out;
        out.append({-99, -99});  // sections append
        ASSERT_EQ(db.appendContourSection(0, c.from, c.to, out), 0);
        // One more than expected, for the filler entry in slot 0; the loop below skips it with k +
        // 1.
        ASSERT_EQ(out.count(), static_cast<int>(c.expected.size()) + 1);
        for (size_t k = 0; k < c.expected.size(); ++k)
            expectVec(out[static_cast<int>(k) + 1], c.expected[k].x, c.expected[k].y);
    }
}

TEST(Shape2DB, ExcludedAndDegenerateContours) {
    Shape2DB db;
    // Contour 0 is excluded, 1 has one vertex, 2 has none and 3 has two equal ones; the calls
    // below refer to them by these numbers.
    addSquare(db, Geo2Interface::kExcluded);
    addRing(db, Geo2Interface::kOpen, 2, {{3, 3}});
    addRing(db, Geo2Interface::kOpen, 2, {});
    addRing(db, Geo2Interface::kOpen, 2, {{1, 1}, {1, 1}});

    db.computeContourLength(0);
    EXPECT_EQ(db.contour(0)->length, 0.0);  // left untouched
    Vector2 at, nrm;
    double f = 0;
    DynArray<Vector2> out;
    EXPECT_EQ(db.closestPointOnContour(0, {1, 1}, at, nrm), -1);
    EXPECT_EQ(db.fractionAtClosestPoint(0, {1, 1}, f), -1);
    EXPECT_EQ(db.appendContourSection(0, 0, 1, out), -1);
    EXPECT_EQ(db.appendContourSection(9, 0, 1, out), -1);
    EXPECT_EQ(out.count(), 0);
    // Bounds do not look at the type.
    EXPECT_EQ(db.contourBounds(0), (Box2{0, 10, 0, 10}));

    // One vertex: that vertex, fraction 0.
    db.computeContourLength(1);
    EXPECT_EQ(db.contour(1)->length, 0.0);
    ASSERT_EQ(db.closestPointOnContour(1, {9, 9}, at, nrm), 0);
    expectVec(at, 3, 3);
    ASSERT_EQ(db.fractionAtClosestPoint(1, {9, 9}, f), 0);
    EXPECT_EQ(f, 0.0);
    ASSERT_EQ(db.appendContourSection(1, 0.2, 0.8, out), 0);
    ASSERT_EQ(out.count(), 1);
    expectVec(out[0], 3, 3);

    // No vertex at all: nothing to find.
    EXPECT_EQ(db.closestPointOnContour(2, {9, 9}, at, nrm), -1);
    EXPECT_EQ(db.contourBounds(2), Box2{});

    // Zero length: fractions are 0 rather than a division by zero.
    db.computeContourLength(3);
    ASSERT_EQ(db.fractionAtClosestPoint(3, {5, 5}, f), 0);
    EXPECT_EQ(f, 0.0);
    // The point appended for contour 1 has to go, or the count below would include it.
    out.setCount(0);
    ASSERT_EQ(db.appendContourSection(3, 0.1, 0.9, out), 0);
    EXPECT_EQ(out.count(), 1);
}

TEST(Shape2DB, LoosePointsBelongToNoContour) {
    // Points added after the contours only widen the point list's extent.
    Shape2DB db;
    addSquare(db);
    // Indices 4 and 5 follow the square's four points, yet no contour refers to them, so box and
    // length stay those of the square.
    EXPECT_EQ(db.addPoint({-2, -2}), 4);
    EXPECT_EQ(db.addPoint({12, 12}), 5);
    EXPECT_EQ(db.numPoints(), 6);
    EXPECT_EQ(db.numNormals(), 4);
    EXPECT_EQ(db.numContours(), 1);
    EXPECT_EQ(db.contourBounds(0), (Box2{0, 10, 0, 10}));
    db.computeContourLength(0);
    EXPECT_DOUBLE_EQ(db.contour(0)->length, 30.0);
}

TEST(Shape2DB, CopiesAreDeep) {
    Shape2DB a;
    addSquare(a);
    a.computeContourLength(0);
    Shape2DB b(a);
    // Since clear keeps its storage, refilling a writes over the memory its square used. A copy
    // that shared the contour record would now report two indices instead of four.
    a.clear();
    addRing(a, Geo2Interface::kOpen, 5, {{7, 7}, {8, 8}});
    ASSERT_EQ(b.numContours(), 1);
    EXPECT_EQ(b.contour(0)->length, 30.0);
    EXPECT_EQ(b.contour(0)->pointIndices.count(), 4);
    expectVec(*b.point(2), 10, 10);
    b = a;
    // Assignment replaces the old contents rather than adding to them: two points, not six.
    EXPECT_EQ(b.contour(0)->shapeNumber, 5);
    EXPECT_EQ(b.numPoints(), 2);
}

}  // namespace shape2_db_test
