/*
 * Checks PolyShape2 by building small shapes and comparing what its methods hand out with
 * hand-traced vertex IDs or with areas from a separate cover check. A shape holds points in
 * vertices and loops as entries in prec, each with a vertexID and a next index, where -1 marks a
 * deleted entry or a missing successor. The larger tests add rings, orient them, build the vertex
 * grid, take convex pieces until none comes, then take the remaining loops whole. Extraction uses
 * up the shape, so a test that needs a second run builds or copies another. The diagnostics switch
 * and the environment outlive a single test, so tests that change them put them back.
 */
#include "geometry/poly_shape2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/numbered_name.h"
#include "geometry/diagnostic_print.h"
#include "tests/geometry/loop_rings.h"
#include "tests/geometry/piece_cover_oracle.h"

namespace poly_shape2_test {

using namespace loop_rings;
using Ids = std::vector<int>;

Ids ids(const DynArray<int>& list) {
    return Ids(list.begin(), list.end());
}

// The calling order every user runs: convex pieces, then whole loops once that stops.
struct Pieces {
    // Both lists hold indices into shape.vertices, so the pieces mean nothing without the shape
    // they came from.
    std::vector<Ids> convex;
    std::vector<Ids> whole;
};

// Uses up the loops of the shape it is given. maxVertices limits the convex pieces alone; whole
// loops come in runs of up to 4096, and a longer loop would show up here as several entries in
// whole.
Pieces triangulate(PolyShape2& shape, int maxVertices = 4096) {
    Pieces pieces;
    DynArray<int> out;
    shape.buildVertexGrid();
    // Anything but 1 ends this stage, so an error return of -1 stops it just as 0 does.
    while (shape.extractConvexPolygon(out, maxVertices) == 1)
        pieces.convex.push_back(ids(out));
    // The return value, not the list, says whether to go on: a loop that exactly fills the last
    // run is followed by a call that returns 1 with an empty list. Such lists are skipped so that
    // whole holds real runs.
    while (shape.extractLoop(out, 4096) != 0)
        if (!out.isEmpty()) pieces.whole.push_back(ids(out));
    return pieces;
}

std::vector<Ring> rings(const PolyShape2& shape, const std::vector<Ids>& lists) {
    std::vector<Ring> out;
    for (const Ids& list : lists) {
        Ring ring;
        for (int v : list)
            ring.push_back(shape.vertices[v]);
        out.push_back(ring);
    }
    return out;
}

// Vertex IDs of the loop through start, in order.
Ids walk(const PolyShape2& shape, int start) {
    Ids out;
    int e = start;
    // The body runs before the test because e equals start at the outset, so start must be a valid
    // entry. The size limit ends a walk caught in a cycle that misses start, after at most
    // prec.count() + 1 IDs, which is more than a sound loop could give.
    do {
        out.push_back(shape.prec[e].vertexID);
        e = shape.prec[e].next;
    } while (e != start && e >= 0 && out.size() <= static_cast<size_t>(shape.prec.count()));
    return out;
}

TEST(PolyShape2, AddLoopLinksOneClosedCycle) {
    PolyShape2 shape;
    addRing(shape, square(0, 0, 1));
    DynArray<Vector2> normals;
    // One normal with no points: the call must add neither entries nor the normal, so the count
    // below stays 4 + 3 = 7 and normals stays empty.
    normals.append({0.0, -1.0});
    addRing(shape, {{5, 5}, {6, 5}, {6, 6}});
    shape.addLoop(DynArray<Vector2>(), normals);  // adds nothing
    ASSERT_EQ(shape.prec.count(), 7);
    EXPECT_EQ(walk(shape, 0), (Ids{0, 1, 2, 3}));
    EXPECT_EQ(walk(shape, 4), (Ids{4, 5, 6}));
    EXPECT_TRUE(shape.normals.isEmpty());
    EXPECT_TRUE(shape.isValid());
    // Seven entries are numbered 0 to 6, so 7 is the first index out of range. By contrast, -1 is
    // an accepted value for a missing successor, and isValid passes it.
    shape.prec[2].next = 7;
    EXPECT_FALSE(shape.isValid());
    shape.prec[2].next = -1;
    EXPECT_TRUE(shape.isValid());
    shape.clear();
    EXPECT_EQ(shape.prec.count(), 0);
    EXPECT_EQ(shape.vertices.count(), 0);
}

TEST(PolyShape2, ReverseLoopAndBrokenLoop) {
    PolyShape2 shape;
    addRing(shape, square(0, 0, 1));
    shape.reverseLoop(1);
    EXPECT_EQ(walk(shape, 1), (Ids{1, 0, 3, 2}));
    // A loop that runs into a missing successor stays as it is.
    addRing(shape, {{5, 5}, {6, 5}, {6, 6}});
    // The ring is entries 4, 5 and 6, so the walk from 4 now falls off the end at 6. Nothing may
    // be relinked before that is known, or the loop would be left half reversed.
    shape.prec[6].next = -1;
    shape.reverseLoop(4);
    EXPECT_EQ(shape.prec[4].next, 5);
    EXPECT_EQ(shape.prec[5].next, 6);
    // A walk that runs round a cycle missing the start ends too.
    shape.prec[6].next = 5;
    // Entries 5 and 6 now point at each other and 4 leads into them, so a walk that waited to meet
    // 4 again would not end.
    shape.reverseLoop(4);
    EXPECT_EQ(shape.prec[4].next, 5);
}

TEST(PolyShape2, BridgeJoinsTwoLoopsAndSplitsOne) {
    PolyShape2 shape;
    addRing(shape, square(0, 0, 10));          // entries 0-3
    addRing(shape, {{4, 4}, {6, 4}, {5, 6}});  // entries 4-6
    // A bridge adds two entries, copies of its two ends: 7 repeats vertex 0 and 8 repeats vertex
    // 4. The joined loop goes 0 to 4, round the triangle, back over 8 and 7, then on to 1, so the
    // bridge is passed once in each direction.
    shape.insertBridge(0, 4);
    ASSERT_EQ(shape.prec.count(), 9);
    EXPECT_EQ(walk(shape, 0), (Ids{0, 4, 5, 6, 4, 0, 1, 2, 3}));
    EXPECT_EQ(shape.findPredecessor(4), 0);
    EXPECT_EQ(shape.findPredecessor(8), 6);

    PolyShape2 one;
    addRing(one, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}});
    // With both ends in the same loop, the same relinking cuts it in two. Entries 1, 4, 5, 0 form
    // one loop; the copies 7 and 6 (vertices 4 and 1) close the other with 2 and 3.
    one.insertBridge(1, 4);
    EXPECT_EQ(walk(one, 1), (Ids{1, 4, 5, 0}));
    EXPECT_EQ(walk(one, 7), (Ids{4, 1, 2, 3}));
    // No live predecessor: nothing changes.
    one.prec[3].vertexID = -1;
    const int before = one.prec.count();
    // Entry 3 was the one leading to 7. Once it is marked deleted, findPredecessor gives -1 for 7
    // and the bridge has nowhere to attach its return side.
    one.insertBridge(0, 7);
    EXPECT_EQ(one.prec.count(), before);
    EXPECT_EQ(one.findPredecessor(7), -1);
}

TEST(PolyShape2, ExtractLoopHandsOutInRunsOfMaxCount) {
    PolyShape2 shape;
    addRing(shape, {{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}});
    addRing(shape, {{5, 5}, {6, 5}, {6, 6}});
    DynArray<int> out;
    // Five entries in runs of three come out as 3 and then 2. The short second run already shows
    // the end of the loop, so the call after it starts on the triangle.
    EXPECT_EQ(shape.extractLoop(out, 3), 1);
    EXPECT_EQ(ids(out), (Ids{0, 1, 2}));
    EXPECT_EQ(shape.extractLoop(out, 3), 1);
    EXPECT_EQ(ids(out), (Ids{3, 4}));
    // A loop of exactly maxCount: one more call with an empty list, then the next loop.
    EXPECT_EQ(shape.extractLoop(out, 3), 1);
    EXPECT_EQ(ids(out), (Ids{5, 6, 7}));
    EXPECT_EQ(shape.extractLoop(out, 3), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(shape.extractLoop(out, 3), 0);
    // An ID naming no vertex is dropped, not handed out.
    addRing(shape, {{0, 0}, {1, 0}, {1, 1}});
    // The third ring has entries 8 to 10 and the shape has 11 vertices, so ID 99 is out of range.
    // The entry is skipped while the loop around it is still followed.
    shape.prec[9].vertexID = 99;
    EXPECT_EQ(shape.extractLoop(out, 10), 1);
    EXPECT_EQ(ids(out), (Ids{8, 10}));
    // maxCount below 1 still makes progress.
    addRing(shape, {{0, 0}, {1, 0}, {1, 1}});
    // Four calls fit one entry per call for the triangle plus the closing empty call. The limit of
    // 10 keeps the test from hanging if a call made no progress.
    int calls = 0;
    while (shape.extractLoop(out, 0) != 0 && calls < 10)
        ++calls;
    EXPECT_EQ(calls, 4);
}

TEST(PolyShape2, ExtractLoopResumesOnItsOwnShapeOnly) {
    PolyShape2 a;
    PolyShape2 b;
    addRing(a, {{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}});
    addRing(b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    DynArray<int> out;
    // Leaves a partway through its loop, with entries 0 and 1 handed out. The call on b must start
    // at b's own beginning, and the next call on a must go on at 2.
    a.extractLoop(out, 2);
    EXPECT_EQ(b.extractLoop(out, 10), 1);
    EXPECT_EQ(ids(out), (Ids{0, 1, 2, 3}));
    EXPECT_EQ(a.extractLoop(out, 10), 1);
    EXPECT_EQ(ids(out), (Ids{2, 3, 4}));
    // extractLoopFrom starts where it is told.
    PolyShape2 c;
    addRing(c, square(0, 0, 1));
    EXPECT_EQ(c.extractLoopFrom(2, out, 10), 1);
    EXPECT_EQ(ids(out), (Ids{2, 3, 0, 1}));
}

// The point in loop test at points level with vertices and edges: a vertex through which
// the outline passes counts once, a local minimum twice, a maximum and a horizontal edge
// not at all.
TEST(PolyShape2, LoopContainsPointAtLevelVertices) {
    struct Case {
        const char* what;
        Ring loop;
        Vector2 point;
        int expected;
    };
    // The expected values fit a rule in which an edge counts at its lower end but not at its upper
    // end, and a horizontal edge is left out. In the first case the diamond's corners (1, 0) and
    // (-1, 0) each count once to the right of the point, giving 2, which is even and so outside.
    const std::vector<Case> cases = {
        {"through two pass-through vertices, outside",
         {{0, -1}, {1, 0}, {0, 1}, {-1, 0}},
         {-2, 0},
         0},
        {"between pass-through vertices, inside", {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}, {0, 0}, 1},
        {"level with a local minimum", {{0, 0}, {2, 2}, {-2, 2}}, {-1, 0}, 0},
        {"level with a local maximum", {{-2, -2}, {2, -2}, {0, 0}}, {-1, 0}, 0},
        {"below a local maximum", {{-2, -2}, {2, -2}, {0, 0}}, {0, -1}, 1},
        {"level with a horizontal edge", square(0, 0, 2), {-1, 0}, 0},
        {"inside level with a horizontal edge", square(0, 0, 2), {1, 0}, 1},
    };
    for (const Case& c : cases) {
        PolyShape2 shape;
        addRing(shape, c.loop);
        // The point goes in as a ring of its own, so its number is the last one in the shape and
        // it adds no edge to the tested loop.
        addRing(shape, {c.point});
        // A disagreement between the left and right counts is printed to stderr, so the output
        // must be empty as well as the result right.
        testing::internal::CaptureStderr();
        EXPECT_EQ(shape.loopContainsPoint(0, shape.vertices.count() - 1), c.expected) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    }
}

TEST(PolyShape2, LoopContainsPointReportsOddCrossings) {
    PolyShape2 shape;
    addRing(shape, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    addRing(shape, {{1, 1}});
    // Without the edge from entry 3 back to 0, the side x = 0 is gone. From (1, 1) there is one
    // crossing on the right, at x = 2, and none on the left, and the answer falls back to 0.
    shape.prec[3].next = -1;  // the loop stops before its closing edge
    testing::internal::CaptureStderr();
    EXPECT_EQ(shape.loopContainsPoint(0, 4), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PolyShape2::loopContainsPoint exception:\nright_crossings 1 left_crossings 0\n");
    // The program keeps such lines from its user.
    setDiagnosticsShown(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(shape.loopContainsPoint(0, 4), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The setting would otherwise last beyond this test and empty the stderr text that other tests
    // compare.
    setDiagnosticsShown(true);
}

TEST(PolyShape2, OrientationAndNesting) {
    PolyShape2 shape;
    addRing(shape, reversed(square(0, 0, 10)));  // outer, clockwise
    addRing(shape, square(2, 2, 6));             // hole, counter-clockwise
    addRing(shape, square(4, 4, 2));             // island in the hole, counter-clockwise
    addRing(shape, square(20, 0, 1));            // separate, counter-clockwise
    EXPECT_EQ(shape.loopIsClockwise(0), 1);
    EXPECT_EQ(shape.loopIsClockwise(4), 0);
    DynArray<int> starts;
    DynArray<int> depths;
    // With false the call reports starts and depths and turns nothing, which the check on loop 0
    // just after confirms.
    shape.findLoops(starts, depths, false);
    EXPECT_EQ(ids(starts), (Ids{0, 4, 8, 12}));
    EXPECT_EQ(ids(depths), (Ids{0, 1, 2, 0}));
    EXPECT_EQ(shape.loopIsClockwise(0), 1);
    // Even depths become counter-clockwise and odd ones clockwise: the outer loop and the hole are
    // turned, while the island at depth 2 and the separate square already fit.
    shape.orientLoops();
    EXPECT_EQ(shape.loopIsClockwise(0), 0);
    EXPECT_EQ(shape.loopIsClockwise(4), 1);
    EXPECT_EQ(shape.loopIsClockwise(8), 0);
    EXPECT_EQ(shape.loopIsClockwise(12), 0);
    // A broken loop counts as clockwise.
    shape.prec[13].next = -1;
    EXPECT_EQ(shape.loopIsClockwise(12), 1);
    EXPECT_EQ(shape.loopIsClockwise(-1), 1);
}

// Loops far longer than 10,000 edges are walked whole, so their nesting is right.
TEST(PolyShape2, NestingOfVeryLongLoops) {
    constexpr int kPoints = 25000;
    Ring circle;
    for (int i = 0; i < kPoints; ++i) {
        const double a = -2.0 * std::numbers::pi * i / kPoints;  // clockwise
        circle.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    PolyShape2 shape;
    addRing(shape, circle);
    // The corner (-1, 8) lies about 8.06 from the centre, inside the radius of 10, while (-1, 10)
    // lies outside. The loop crosses the circle, yet its depth is expected to be 1.
    addRing(shape, square(-1, 8, 2));  // pokes out at the top, vertex (-1, 8) inside
    addRing(shape, square(-1, -1, 1));
    DynArray<int> starts;
    DynArray<int> depths;
    // Passing true also orients the loops: the clockwise circle comes out counter-clockwise, and
    // the square inside it clockwise.
    shape.findLoops(starts, depths, true);
    EXPECT_EQ(ids(depths), (Ids{0, 1, 1}));
    EXPECT_EQ(shape.loopIsClockwise(0), 0);
    EXPECT_EQ(shape.loopIsClockwise(kPoints), 1);
    EXPECT_EQ(shape.loopContainsPoint(0, kPoints + 4), 1);
}

TEST(PolyShape2, SquareComesOutWholeOrAsTwoTriangles) {
    PolyShape2 shape;
    addRing(shape, square(0, 0, 1));
    Pieces pieces = triangulate(shape);
    EXPECT_EQ(pieces.convex, (std::vector<Ids>{{0, 1, 2, 3}}));
    EXPECT_TRUE(pieces.whole.empty());

    PolyShape2 small;
    addRing(small, square(0, 0, 1));
    // A limit of 3 takes 0, 1, 2 first, which leaves 0, 2, 3 as the rest of the loop for the next
    // call.
    pieces = triangulate(small, 3);
    EXPECT_EQ(pieces.convex, (std::vector<Ids>{{0, 1, 2}, {0, 2, 3}}));
    EXPECT_TRUE(pieces.whole.empty());
}

TEST(PolyShape2, RightTurnAtSecondVertexMovesTheStart) {
    // From entry 0 the third vertex (4, 0) turns right at (2, 1): entry 0 cannot start.
    PolyShape2 shape;
    // At (2, 1) the direction changes from (2, 1) to (2, -1), with cross product -4, a right turn.
    // Starting at entry 1 gives four left turns, and the triangle 4, 0, 1 is left over.
    addRing(shape, {{0, 0}, {2, 1}, {4, 0}, {4, 3}, {0, 3}});
    shape.buildVertexGrid();
    DynArray<int> out;
    ASSERT_EQ(shape.extractConvexPolygon(out, 4096), 1);
    EXPECT_NE(out[0], 0);
    EXPECT_EQ(ids(out), (Ids{1, 2, 3, 4}));
}

TEST(PolyShape2, TwoEntryLoopIsDeletedWithoutOutput) {
    PolyShape2 shape;
    addRing(shape, {{0, 0}, {1, 0}});
    shape.buildVertexGrid();
    DynArray<int> out;
    // Two entries enclose no area, so the loop is dropped during the search. Both entries are
    // marked deleted, which is why extractLoop finds nothing to hand out afterwards.
    EXPECT_EQ(shape.extractConvexPolygon(out, 4096), 0);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(shape.prec[0].vertexID, -1);
    EXPECT_EQ(shape.prec[1].vertexID, -1);
    EXPECT_EQ(shape.extractLoop(out, 4096), 0);
}

TEST(PolyShape2, DeletedEntryInsideAChainIsReported) {
    PolyShape2 shape;
    addRing(shape, square(0, 0, 1));
    shape.buildVertexGrid();
    // Marks the entry by hand while entry 1 still links to it, a state that must give -1 and a
    // message rather than a piece.
    shape.prec[2].vertexID = -1;
    DynArray<int> out;
    testing::internal::CaptureStderr();
    EXPECT_EQ(shape.extractConvexPolygon(out, 4096), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ASSERTION: prec list contains deleted entry.\n");
}

TEST(PolyShape2, ClockwiseOuterLoopIsHandedOutWhole) {
    PolyShape2 shape;
    addRing(shape, reversed(square(0, 0, 1)));
    // No orientLoops call here: convex pieces need a counter-clockwise loop, so this one falls
    // through to the second stage with its order unchanged.
    const Pieces pieces = triangulate(shape);
    EXPECT_TRUE(pieces.convex.empty());
    EXPECT_EQ(pieces.whole, (std::vector<Ids>{{0, 1, 2, 3}}));
}

// Triangulates with the calling order and checks the pieces against GEOS.
void expectExactCover(const piece_cover_oracle::PolygonWithHoles& poly, const char* what) {
    PolyShape2 shape;
    addRing(shape, poly.outer);
    for (const Ring& h : poly.holes)
        addRing(shape, h);
    shape.orientLoops();
    const Pieces pieces = triangulate(shape);
    EXPECT_TRUE(pieces.whole.empty()) << what << ": loops handed out whole";
    piece_cover_oracle::Oracle oracle;
    const auto report = oracle.check(poly, rings(shape, pieces.convex));
    // The added 1.0 gives very small polygons an absolute floor. For a 4 by 4 square with a 2 by 2
    // hole the area is 12, so the tolerance is 1.3e-8.
    const double tolerance = 1e-9 * (1.0 + report.polygonArea);
    // The sum alone could match if an overlap made up for a gap elsewhere. Comparing it with the
    // area of the union rules that out, since overlapping pieces have a union smaller than their
    // sum.
    EXPECT_NEAR(report.pieceArea, report.polygonArea, tolerance) << what;
    EXPECT_NEAR(report.unionArea, report.pieceArea, 1e-7 * (1.0 + report.polygonArea))
        << what << ": pieces overlap";
    EXPECT_EQ(report.inverted, 0) << what;
    EXPECT_EQ(report.nonConvex, 0) << what;
    EXPECT_EQ(report.outside, 0) << what;
}

TEST(PolyShape2, SquareWithHoleIsCoveredExactly) {
    piece_cover_oracle::PolygonWithHoles poly;
    poly.outer = square(0, 0, 4);
    poly.holes = {square(1, 1, 2)};  // counter-clockwise: orientLoops turns it round
    expectExactCover(poly, "square ring");
}

Ring scaled(const Ring& ring, double k) {
    Ring out;
    for (const Vector2& p : ring)
        out.push_back(p * k);
    return out;
}

// Also shrunk a hundredfold, so that neighbouring vertices lie closer than 0.03: an ear
// test that passed over vertices near a triangle's corners let pieces overlap there.
TEST(PolyShape2, RandomPolygonsWithHolesAreCoveredExactly) {
    // The fixed seed gives the same polygons on each run, so the number in a failure message names
    // a case that can be repeated.
    piece_cover_oracle::TestRandom rnd(20261213);
    for (int i = 0; i < 150; ++i) {
        const auto poly = piece_cover_oracle::randomPolygon(rnd);
        for (const double k : {1.0, 0.01}) {
            piece_cover_oracle::PolygonWithHoles small{scaled(poly.outer, k), {}};
            for (const Ring& h : poly.holes)
                small.holes.push_back(scaled(h, k));
            const std::string what =
                "polygon " + std::to_string(i) + " at scale " + std::to_string(k);
            expectExactCover(small, what.c_str());
        }
        // Stops at the first polygon that fails, so one fault does not fill the log with up to 300
        // reports.
        if (HasFailure()) break;
    }
}

// Past 10,240 entries a hole is still bridged rather than covered by a piece.
TEST(PolyShape2, HoleInALargeCapIsBridged) {
    piece_cover_oracle::PolygonWithHoles poly;
    for (int i = 0; i < 11000; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 11000;
        poly.outer.push_back({10 * std::cos(a), 10 * std::sin(a)});
    }
    poly.holes = {reversed(square(-1, -1, 2))};
    // A piece laid across the hole would raise the piece area by up to 4, the hole's area, far
    // above the tolerance.
    expectExactCover(poly, "11,000-vertex disc with a hole");
}

TEST(PolyShape2, TriangulationIsRepeatable) {
    piece_cover_oracle::TestRandom rnd(7);
    const auto poly = piece_cover_oracle::randomPolygon(rnd);
    std::vector<Ids> first;
    for (int run = 0; run < 2; ++run) {
        // Each run needs a new shape because extraction uses up the loops. The lists are compared
        // whole, so the order of the pieces and the first vertex of each must agree too.
        PolyShape2 shape;
        addRing(shape, poly.outer);
        for (const Ring& h : poly.holes)
            addRing(shape, h);
        shape.orientLoops();
        const Pieces pieces = triangulate(shape);
        if (run == 0)
            first = pieces.convex;
        else
            EXPECT_EQ(pieces.convex, first);
    }
}

// Shapes triangulated on several threads at once give what they give on one: no state is
// shared between shapes.
TEST(PolyShape2, ShapesOnSeveralThreadsDoNotMeet) {
    piece_cover_oracle::TestRandom rnd(99);
    std::vector<PolyShape2> shapes(8);
    for (PolyShape2& shape : shapes) {
        const auto poly = piece_cover_oracle::randomPolygon(rnd);
        addRing(shape, poly.outer);
        for (const Ring& h : poly.holes)
            addRing(shape, h);
        shape.orientLoops();
    }
    // Small runs of extractLoop, so that every shape keeps a resume position between calls.
    const auto run = [](PolyShape2 shape) {
        Pieces pieces;
        DynArray<int> out;
        shape.buildVertexGrid();
        // Stopping after five pieces can leave part of the polygon for extractLoop, whose runs of
        // three then need a stored position between calls.
        for (int k = 0; k < 5 && shape.extractConvexPolygon(out, 4096) == 1; ++k)
            pieces.convex.push_back(ids(out));
        // Empty lists are kept here, unlike in triangulate, so the exact sequence of calls is
        // compared as well.
        while (shape.extractLoop(out, 3) != 0)
            pieces.whole.push_back(ids(out));
        return pieces;
    };
    std::vector<Pieces> serial;
    for (const PolyShape2& shape : shapes)
        serial.push_back(run(shape));
    // Sized before the threads start, so each one writes to its own element and nothing is
    // reallocated. The index is captured by value because the loop changes it while threads run.
    std::vector<Pieces> parallel(shapes.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < shapes.size(); ++i)
        threads.emplace_back([&, i] { parallel[i] = run(shapes[i]); });
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(parallel[i].convex, serial[i].convex) << i;
        EXPECT_EQ(parallel[i].whole, serial[i].whole) << i;
    }
}

TEST(PolyShape2, ScaleAboutCentre) {
    PolyShape2 shape;
    addRing(shape, {{1, 1}, {5, 1}, {5, 3}, {1, 3}});
    Vector3 centre;
    // The centre is an output: here (3, 2), the middle of the box. The half-width shrinks from 2
    // to 1, a factor of 0.5, so (1, 1) goes to (2, 1.5). With false the shape stays about its
    // centre; with true, as below, the centre also moves to the origin.
    shape.scaleAboutCentre(centre, 1.0, false);
    EXPECT_EQ(centre.x, 3.0);
    EXPECT_EQ(centre.y, 2.0);
    EXPECT_EQ(centre.z, 0.0);
    EXPECT_EQ(shape.vertices[0], (Vector2{2.0, 1.5}));
    EXPECT_EQ(shape.vertices[2], (Vector2{4.0, 2.5}));
    shape.scaleAboutCentre(centre, 2.0, true);
    EXPECT_EQ(shape.vertices[0], (Vector2{-2.0, -1.0}));
    // A shape of no extent is only moved.
    PolyShape2 dot;
    addRing(dot, {{3, 4}});
    // With zero extent there is no factor that would reach 5.0, so the point must come out at the
    // origin and not as a value divided by zero.
    dot.scaleAboutCentre(centre, 5.0, true);
    EXPECT_EQ(dot.vertices[0], (Vector2{0.0, 0.0}));
}

// Sets an environment variable, or unsets it when value is null, for the life of the object and
// then restores what was there. Nested objects undo their changes in reverse order.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old text is copied before setenv or unsetenv runs, since the pointer from getenv may
        // not stay valid after the variable changes.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_;
    std::string old_;
    // Tells a variable that was unset from one set to an empty string, which old_ alone could not
    // do.
    bool had_ = false;
};

TEST(PolyShape2, DumpLoopsOnlyOnRequestAndOnlyItsOwnFile) {
    namespace fs = std::filesystem;
    // The process ID keeps runs at the same time apart. The path is worked out before TMPDIR is
    // redirected to it.
    const fs::path folder = fs::temp_directory_path() / (numberedName("ff_dump_loops_", getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "keep.txt") << "keep";
    ScopedEnv tmp("TMPDIR", folder.c_str());
    PolyShape2 shape;
    addRing(shape, {{0, 0}, {1.5, 0}, {0, 2}});
    // The vertex is still written, but both edges touching the deleted entry are left out. What
    // remains is the edge from 0 to 1, written as "l 1 2" because OBJ numbers vertices from 1.
    shape.prec[2].vertexID = -1;
    {
        ScopedEnv off("FACETFORGE_DUMP_LOOPS", nullptr);
        EXPECT_EQ(shape.dumpLoops(), 0);
        EXPECT_FALSE(fs::exists(folder / "objName"));
    }
    {
        ScopedEnv on("FACETFORGE_DUMP_LOOPS", "1");
        EXPECT_EQ(shape.dumpLoops(), 0);
        std::ifstream in(folder / "objName");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(),
                  "v 0.000000 0.000000 0.0\nv 1.500000 0.000000 0.0\n"
                  "v 0.000000 2.000000 0.0\nl 1 2\n");
        // A folder of that name is left alone.
        fs::remove(folder / "objName");
        fs::create_directory(folder / "objName");
        std::ofstream(folder / "objName" / "inner.txt") << "inner";
        // The return is 0 here as well as when the dump is off or written, so the files on disk
        // are what tell the cases apart.
        EXPECT_EQ(shape.dumpLoops(), 0);
        EXPECT_TRUE(fs::exists(folder / "objName" / "inner.txt"));
    }
    EXPECT_TRUE(fs::exists(folder / "keep.txt"));
    fs::remove_all(folder);
}

}  // namespace poly_shape2_test

namespace poly_shape2_test {

// Cap polygons of sphere fragments: many points on one straight edge (the cuts through a row of
// the sphere's triangles) that rounding leaves a hair off their line, as the convex rebuild hands
// them over. Bridging to them ran until the work bound was spent and left loops running into
// deleted entries; now they come out as pieces that cover the polygon once.
TEST(PolyShape2, LongStraightEdgesLeaveNoDeletedEntryInTheLoop) {
    struct Case {
        const char* what;
        Ring ring;
    };
    const Case cases[] = {
        {"six points on the bottom edge",
         {{0, 0},
          {9.8308391571044904, -4.4788095008943745e-14},
          {11.40304374694824, -5.1950865899415638e-14},
          {12.842245101928709, -5.8507690397686764e-14},
          {15.476087570190428, -7.0507152989020756e-14},
          {18.178224563598629, -8.2817757043659123e-14},
          {18.178224563598658, 5.535785675049067},
          {-1.9073486032148446e-06, 7.4573898315432068}}},
        {"ten points on the top edge",
         {{0, 0},
          {-0.99797439575195046, 5.4030515801592901e-13},
          {-3.0963096618652259, 1.6763476981388968e-12},
          {-4.1738395690917853, 2.2597243551645164e-12},
          {-7.5279502868652139, 4.075646015162627e-12},
          {-8.6889572143554457, 4.7042172832085805e-12},
          {-12.31260299682614, 6.6660657188253779e-12},
          {-16.167625427246051, 8.7531818936382318e-12},
          {-17.509185791015579, 9.4795051213882211e-12},
          {-18.178226470947216, 9.8417249657332037e-12},
          {-18.178226470947358, -0.076704025270602494},
          {0, -0.18432044982418072}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolyShape2 shape;
        addRing(shape, c.ring);
        shape.orientLoops();
        shape.mergeCloseVertices(0.001, 0.0);
        // In the convex rebuild's order: a convex piece, else a whole loop, until neither is left.
        Pieces pieces;
        DynArray<int> out;
        shape.buildVertexGrid();
        testing::internal::CaptureStderr();
        // Bounds the work so that an extraction that never finishes fails the checks below instead
        // of hanging: 8 entries allow 48 rounds.
        for (int rounds = 4 * shape.prec.count() + 16; rounds > 0; --rounds) {
            // Unlike triangulate, this tries for a convex piece again after each whole loop, since
            // taking one loop away may leave others that can still be cut.
            int got = shape.extractConvexPolygon(out, 4096);
            if (got == 1 && !out.isEmpty()) {
                pieces.convex.push_back(ids(out));
                continue;
            }
            if (shape.extractLoop(out, 4096) == 0) break;
            if (!out.isEmpty()) pieces.whole.push_back(ids(out));
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Every point is a corner of some piece, so that the pieces meet their neighbours.
        std::vector<bool> used(c.ring.size());
        for (const std::vector<Ids>* list : {&pieces.convex, &pieces.whole}) {
            for (const Ids& piece : *list) {
                for (const int v : piece) {
                    // Guards the index below and ends the test on a bad ID. The IDs must still
                    // match positions in c.ring after mergeCloseVertices, because used is sized by
                    // that ring.
                    ASSERT_TRUE(v >= 0 && v < static_cast<int>(used.size()));
                    used[static_cast<size_t>(v)] = true;
                }
            }
        }
        EXPECT_EQ(std::count(used.begin(), used.end(), true), static_cast<long>(used.size()));
        // Convex pieces add their signed area, so an inverted one lowers the total. Whole loops
        // may run either way round and count by absolute value.
        double area = 0.0;
        for (const Ring& r : rings(shape, pieces.convex))
            area += signedArea(r);
        for (const Ring& r : rings(shape, pieces.whole))
            area += std::fabs(signedArea(r));
        EXPECT_NEAR(area, std::fabs(signedArea(c.ring)), 1e-9 * std::fabs(signedArea(c.ring)));
    }
}

}  // namespace poly_shape2_test
