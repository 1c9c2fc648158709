#include "objects/face_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "geometry/shape2_db.h"

namespace face_outline_test {

using Loop = std::vector<Vector2>;

DynArray<Vector2> pointsOf(const Loop& loop, bool reversed) {
    DynArray<Vector2> out;
    for (const Vector2& p : loop)
        out.append(p);
    if (reversed) std::reverse(out.begin(), out.end());
    return out;
}

Loop rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

double signedArea(const DynArray<Vector2>& loop) {
    double sum = 0.0;
    for (int i = 0, j = loop.count() - 1; i < loop.count(); j = i++)
        sum += loop[j].x * loop[i].y - loop[i].x * loop[j].y;
    return sum / 2.0;
}

// Overlapping contours become the boundary of what the outline fills by the non-zero rule,
// whichever way the file draws them; contours that do not cross are left as they are.
TEST(FaceOutline, CrossingContoursAreUnitedByTheNonZeroRule) {
    struct Case {
        const char* what;
        std::vector<Loop> loops;
        bool clockwise;  // as TrueType draws outer contours
        int united;
        int loopsAfter;
        double area;  // of the filled region
    };
    const Case cases[] = {
        {"two overlapping squares", {rect(0, 0, 2, 2), rect(1, 1, 3, 3)}, false, 1, 1, 7.0},
        {"the same drawn clockwise", {rect(0, 0, 2, 2), rect(1, 1, 3, 3)}, true, 1, 1, 7.0},
        {"a stem and a crossbar, as in a t", {rect(1, 0, 2, 5), rect(0, 3, 3, 4)}, true, 1, 1, 7.0},
        {"a ring overlapped by a bar keeps its hole",
         {rect(0, 0, 4, 4), {{1, 1}, {1, 3}, {3, 3}, {3, 1}}, rect(3.5, 1.5, 6, 2.5)},
         false,
         1,
         2,
         16.0 - 4.0 + 2.5 * 1.0 - 0.5},
        {"a square with a hole, nothing crossing",
         {rect(0, 0, 4, 4), {{1, 1}, {1, 3}, {3, 3}, {3, 1}}},
         false,
         0,
         2,
         12.0},
        {"squares sharing a side, crossed by a bar",
         {rect(0, 0, 2, 2), rect(2, 0, 4, 2), rect(1, 1.5, 3, 3)},
         true,
         1,
         1,
         10.0},
        {"touching squares are welded later, not united",
         {rect(0, 0, 1, 1), rect(1, 0, 2, 1)},
         false,
         0,
         2,
         2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolyShape2 face;
        const DynArray<Vector2> noNormals;
        for (const Loop& loop : c.loops)
            face.addLoop(pointsOf(loop, c.clockwise), noNormals);
        EXPECT_EQ(uniteCrossingLoops(face), c.united);
        PointLoopList loops;
        ASSERT_EQ(face.toPointLoops(loops), 0);
        EXPECT_EQ(loops.count(), c.loopsAfter);
        double area = 0.0;
        for (const DynArray<Vector2>& loop : loops)
            area += signedArea(loop);
        EXPECT_NEAR(std::fabs(area), c.area, 0.01);
    }
}

double crossOf(const Vector2& o, const Vector2& a, const Vector2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Pairs of edges of the loops that cross inside both.
int crossingEdgePairs(const PointLoopList& loops) {
    std::vector<std::pair<Vector2, Vector2>> edges;
    for (const DynArray<Vector2>& loop : loops)
        for (int i = 0, j = loop.count() - 1; i < loop.count(); j = i++)
            edges.emplace_back(loop[j], loop[i]);
    int crossings = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t k = i + 1; k < edges.size(); ++k) {
            const auto& [a0, a1] = edges[i];
            const auto& [b0, b1] = edges[k];
            if (crossOf(a0, a1, b0) * crossOf(a0, a1, b1) < 0 &&
                crossOf(b0, b1, a0) * crossOf(b0, b1, a1) < 0)
                ++crossings;
        }
    return crossings;
}

// A sharp corner grown by the face offset across a part of the outline too far along it for the
// fold repair (a stroke tip just under another stroke, as in CJK letters) must not leave loops
// that cross: the sides built on them would cut through each other.
TEST(FaceOutline, OffsetLoopsThatComeToCrossAreUnited) {
    // A C-shape whose lower arm ends in a spike 0.07 under the upper arm; the edge it meets is
    // more than five points further along the loop.
    const Loop hook = {{0, 0}, {10, 0}, {10, 1}, {8, 3.93}, {7, 1},  {6, 1},  {5, 1}, {4, 1},
                       {3, 1}, {2, 1},  {1, 1},  {1, 4},    {10, 4}, {10, 5}, {0, 5}};
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "drawn clockwise" : "drawn counter-clockwise");
        PolyShape2 face;
        face.addLoop(pointsOf(hook, clockwise), DynArray<Vector2>());
        ASSERT_EQ(offsetFaceLoops(face, 0.03, 40.0), 0);
        PointLoopList loops;
        ASSERT_EQ(face.toPointLoops(loops), 0);
        EXPECT_EQ(crossingEdgePairs(loops), 0);
        // The tip closes the gap to its left into a hole of the grown face.
        ASSERT_EQ(loops.count(), 2);
        double outer = 0.0;
        double hole = 0.0;
        for (const DynArray<Vector2>& loop : loops) {
            const double a = signedArea(loop);
            (a > 0 ? outer : hole) += a;
        }
        EXPECT_GT(outer, 10.0 + 3.0 + 10.0 + 2.93);
        EXPECT_LT(hole, -3.0);
    }
}

// However the outline draws them, the face's outer loops run counter-clockwise and its holes
// clockwise, offset or not (a noodle's face keeps its points).
TEST(FaceOutline, OuterLoopsTurnCounterClockwiseAndHolesClockwise) {
    for (const bool noodle : {false, true}) {
        for (const bool clockwise : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << (noodle ? "noodle, " : "extruded, ")
                         << (clockwise ? "drawn clockwise" : "drawn counter-clockwise"));
            Shape2DB outline;
            for (const Loop& loop : {rect(0, 0, 10, 10), rect(3, 3, 7, 7)}) {
                const DynArray<Vector2> points = pointsOf(loop, clockwise);
                const Vector2 normals[4] = {};
                const double u[4] = {};
                outline.addFlattenedContour(Geo2Interface::kClosed, 1, points.count(),
                                            points.data(), normals, u);
            }
            FaceLoopRequest request;
            request.noodle = noodle;
            PolyShape2 face;
            ASSERT_EQ(buildFaceLoops(&outline, request, face), 0);
            PointLoopList loops;
            ASSERT_EQ(face.toPointLoops(loops), 0);
            ASSERT_EQ(loops.count(), 2);
            std::vector<double> areas;
            for (const DynArray<Vector2>& loop : loops)
                areas.push_back(signedArea(loop));
            std::sort(areas.begin(), areas.end());
            // Grown by the smallest face offset, 0.03, unless a noodle.
            const double grow = noodle ? 0.0 : 0.06;
            EXPECT_NEAR(areas[0], -(4.0 - grow) * (4.0 - grow), 1e-6);
            EXPECT_NEAR(areas[1], (10.0 + grow) * (10.0 + grow), 1e-6);
        }
    }
}

}  // namespace face_outline_test
