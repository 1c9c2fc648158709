/*
 * Checks the queries that relate points and segments to a closed outline, whose last vertex joins
 * back to its first. The edge-line queries look for an edge with length around a vertex,
 * pointNearEdge measures one edge, findEdgeNearPoint searches the outline, and
 * clearancePointOnSegment finds how far along a segment the distance still holds. The last tests
 * cover a float comparison and 3D areas. Each test builds its own outline, so no state passes
 * between them.
 */
#include "objects/outline_proximity.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace outline_proximity_test {

DynArray<Vector2> outlineOf(std::initializer_list<Vector2> points) {
    DynArray<Vector2> out;
    for (const Vector2& p : points)
        out.append(p);
    return out;
}

// Counter-clockwise square from (0, 0) to (10, 10); edge 0 is the bottom, edge 1 the right side.
DynArray<Vector2> square() {
    return outlineOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

// The direction is the whole edge vector, not a unit vector: the edge from (0, 0) to (10, 0) must
// give (10, 0).
void expectLine(const Line2& line, const Vector2& start, const Vector2& direction) {
    EXPECT_DOUBLE_EQ(line.p.x, start.x);
    EXPECT_DOUBLE_EQ(line.p.y, start.y);
    EXPECT_DOUBLE_EQ(line.d.x, direction.x);
    EXPECT_DOUBLE_EQ(line.d.y, direction.y);
}

TEST(OutlineProximity, EdgeLinesSkipZeroLengthEdges) {
    // Vertex 2 repeats vertex 1 and vertex 5 repeats vertex 4: the edges 1 -> 2 and 4 -> 5 have
    // no length.
    const DynArray<Vector2> outline =
        outlineOf({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}});
    // The edge ending at 2 has no length: the one before it, 0 -> 1.
    expectLine(previousEdgeLine(outline, 2), {0, 0}, {10, 0});
    expectLine(previousEdgeLine(outline, 3), {10, 0}, {0, 10});
    // Vertex 0: the closing edge 5 -> 0 wraps round.
    expectLine(previousEdgeLine(outline, 0), {0, 10}, {0, -10});
    // The edge starting at 1 has no length: the one after it, 2 -> 3.
    expectLine(nextEdgeLine(outline, 1), {10, 0}, {0, 10});
    expectLine(nextEdgeLine(outline, 4), {0, 10}, {0, -10});
    expectLine(nextEdgeLine(outline, 5), {0, 10}, {0, -10});
    // Indices wrap.
    expectLine(nextEdgeLine(outline, 6), {0, 0}, {10, 0});
    // With six vertices, -4 wraps to 2, so the answer is that of vertex 2: back past the empty
    // edge 1 -> 2 to 0 -> 1.
    expectLine(previousEdgeLine(outline, -4), {0, 0}, {10, 0});
}

TEST(OutlineProximity, EdgeLinesOfDegenerateOutlines) {
    // When no edge has length, the search must still end, giving the vertex with a zero direction.
    // A caller can't count on being able to normalise the direction.
    const DynArray<Vector2> same = outlineOf({{3, 4}, {3, 4}, {3, 4}});
    expectLine(previousEdgeLine(same, 1), {3, 4}, {0, 0});
    expectLine(nextEdgeLine(same, 1), {3, 4}, {0, 0});
    const DynArray<Vector2> empty;
    expectLine(previousEdgeLine(empty, 0), {0, 0}, {0, 0});
    expectLine(nextEdgeLine(empty, 3), {0, 0}, {0, 0});
}

TEST(OutlineProximity, PointNearEdge) {
    struct Case {
        const char* what;
        Vector2 point;
        double d;
        bool near;
    };
    // Distances are to the segment, not to its endless line: (11, 0.5) is sqrt(1.25), about 1.118,
    // from the end (10, 0), though only 0.5 from the line.
    const Case cases[] = {
        {"exactly at the distance is not near", {5, 1}, 1.0, false},
        {"just inside", {5, 0.999}, 1.0, true},
        {"outside the outline", {5, -0.5}, 1.0, true},
        {"on the edge", {5, 0}, 0.001, true},
        {"beyond the end: measured to the end point", {11, 0.5}, 1.0, false},
        {"beyond the end and close to it", {10.5, 0.5}, 1.0, true},
        {"before the start", {-0.6, -0.6}, 1.0, true},
        {"before the start, exactly at the distance", {-0.6, -0.8}, 1.0, false},
        {"far outside the box", {5, 3}, 1.0, false},
    };
    const DynArray<Vector2> outline = square();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pointNearEdge(outline, 0, c.point, c.d), c.near);
    }
    // Unlike the edge lines, edge numbers don't wrap here: 4 and -1 are refused although the point
    // lies on edge 0.
    EXPECT_FALSE(pointNearEdge(outline, 4, {5, 0}, 1.0));
    EXPECT_FALSE(pointNearEdge(outline, -1, {5, 0}, 1.0));
    // The closing edge 3 -> 0 is the left side.
    EXPECT_TRUE(pointNearEdge(outline, 3, {0.5, 5}, 1.0));
}

TEST(OutlineProximity, ShortEdgesAreNeverNear) {
    struct Case {
        double length;
        bool near;
    };
    // The limit is a squared length of 0.001, about 0.0316.
    const Case cases[] = {{0.0, false}, {0.03, false}, {0.032, true}, {1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const DynArray<Vector2> outline = outlineOf({{0, 0}, {c.length, 0}, {0, 5}});
        // The point is the middle of the edge, at distance 0, so only the length decides: 0.03
        // squared is 0.0009, under the limit, and 0.032 squared is 0.001024, over it.
        EXPECT_EQ(pointNearEdge(outline, 0, {c.length / 2, 0}, 1.0), c.near);
    }
}

TEST(OutlineProximity, FindEdgeNearPointGivesTheFirst) {
    const DynArray<Vector2> outline = square();
    int edge = -7;
    // Near the bottom and the left side: the bottom comes first.
    EXPECT_TRUE(findEdgeNearPoint({0.5, 0.5}, outline, 1.0, edge));
    EXPECT_EQ(edge, 0);
    EXPECT_TRUE(findEdgeNearPoint({9.5, 5}, outline, 1.0, edge));
    EXPECT_EQ(edge, 1);
    edge = -7;
    EXPECT_FALSE(findEdgeNearPoint({5, 5}, outline, 1.0, edge));
    // A failed search leaves the output as it was, so callers must test the result before using
    // the edge.
    EXPECT_EQ(edge, -7);
    EXPECT_FALSE(findEdgeNearPoint({5, 5}, DynArray<Vector2>(), 1.0, edge));
}

TEST(OutlineProximity, ClearancePointOnSegment) {
    struct Case {
        const char* what;
        Vector2 a;
        Vector2 b;
        Vector2 expected;
        // One more than the index of the edge that stops the segment: the bottom, edge 0, gives 1,
        // and the closing edge 3 gives 4 without wrapping to 0.
        int edge;
    };
    const Case cases[] = {
        {"down to the bottom", {5, 5}, {5, -5}, {5, 1}, 1},
        {"right to the right side", {5, 5}, {15, 5}, {9, 5}, 2},
        {"up to the top", {5, 5}, {5, 12}, {5, 9}, 3},
        {"left to the closing edge", {5, 5}, {-5, 5}, {1, 5}, 4},
    };
    const DynArray<Vector2> outline = square();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vector2 point;
        int edge = -7;
        clearancePointOnSegment(outline, c.a, c.b, 1.0, point, edge);
        EXPECT_EQ(edge, c.edge);
        // Within one bisection step of the segment's length, and never inside the distance.
        EXPECT_NEAR(point.x, c.expected.x, 0.011);
        EXPECT_NEAR(point.y, c.expected.y, 0.011);
        // The bisection has to end on its clear side: a point just past the limit would count as
        // near here.
        int near = -1;
        EXPECT_FALSE(findEdgeNearPoint(point, outline, 1.0, near));
    }
}

TEST(OutlineProximity, ClearSegmentEndsAtItsEnd) {
    // A repeated vertex (a zero-length edge) in the outline changes nothing.
    const DynArray<Vector2> outline = outlineOf({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    Vector2 point;
    int edge = -7;
    clearancePointOnSegment(outline, {3, 3}, {7, 7}, 1.0, point, edge);
    // Nothing stops this segment, so the edge output keeps its old value.
    EXPECT_EQ(edge, -7);
    // The tolerance is a thousandth of the 4 units covered on each axis. The point may fall that
    // little short of the end, but not beyond it.
    EXPECT_NEAR(point.x, 7.0, 0.001 * 4);
    EXPECT_NEAR(point.y, 7.0, 0.001 * 4);
    EXPECT_LE(point.x, 7.0);
}

TEST(OutlineProximity, Vector3fNearlyEqual) {
    struct Case {
        Vector3f a;
        Vector3f b;
        bool equal;
    };
    // The tolerance holds for each component: a change of about 5e-7 passes, while one of about
    // 1e-5 in x, y or z alone fails.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, true},         {{1, 2, 3}, {1, 2, 3.0000005f}, true},
        {{1, 2, 3}, {1.00001f, 2, 3}, false}, {{1, 2, 3}, {1, 1.99999f, 3}, false},
        {{1, 2, 3}, {1, 2, 3.00001f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vector3fNearlyEqual(c.a, c.b), c.equal);
        EXPECT_EQ(vector3fNearlyEqual(c.b, c.a), c.equal);
    }
}

TEST(OutlineProximity, TriangleAndFanAreas) {
    EXPECT_DOUBLE_EQ(triangleArea3D({0, 0, 0}, {2, 0, 0}, {0, 2, 0}), 2.0);
    EXPECT_DOUBLE_EQ(triangleArea3D({0, 0, 0}, {0, 0, 3}, {0, 4, 0}), 6.0);
    // Points on one line, or all in one place, enclose nothing and must give exactly 0.
    EXPECT_EQ(triangleArea3D({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), 0.0);
    EXPECT_EQ(triangleArea3D({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), 0.0);

    DynArray<Vector3> points;
    for (const Vector3& p :
         {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 1, 0}, Vector3{0, 1, 0}})
        points.append(p);
    // The fan cuts the unit square into two triangles of 0.5 each. Fewer than three points make no
    // triangle and give 0.
    EXPECT_DOUBLE_EQ(fanArea3D(points), 1.0);
    DynArray<Vector3> two;
    two.append({0, 0, 0});
    two.append({1, 0, 0});
    EXPECT_EQ(fanArea3D(two), 0.0);
    EXPECT_EQ(fanArea3D(DynArray<Vector3>()), 0.0);
}

}  // namespace outline_proximity_test
