#include "objects/outline_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "core/numbered_name.h"
#include "geometry/line2.h"

namespace outline_offset_test {

using OffsetFn = int (*)(const DynArray<Vector2>&, double, DynArray<Vector2>&);

DynArray<Vector2> outlineOf(std::initializer_list<Vector2> points) {
    DynArray<Vector2> out;
    for (const Vector2& p : points)
        out.append(p);
    return out;
}

DynArray<Vector2> reversed(const DynArray<Vector2>& in) {
    DynArray<Vector2> out;
    for (int i = in.count() - 1; i >= 0; --i)
        out.append(in[i]);
    return out;
}

// Counter-clockwise outer box 0..20 with a notch 4 wide cut down from the top
// edge to y = 10.
DynArray<Vector2> notched() {
    return outlineOf({{0, 0}, {20, 0}, {20, 20}, {12, 20}, {12, 10}, {8, 10}, {8, 20}, {0, 20}});
}

// Counter-clockwise: two 10 x 10 boxes joined by a corridor 4 wide and 20 long
// whose walls have a point every 2 units, so the two walls lie far apart in
// index.
DynArray<Vector2> dumbbell() {
    DynArray<Vector2> out = outlineOf({{0, 0}, {10, 0}});
    for (int x = 10; x <= 30; x += 2)
        out.append({static_cast<double>(x), 3});
    for (const Vector2& p : {Vector2{30, 0}, {40, 0}, {40, 10}, {30, 10}})
        out.append(p);
    for (int x = 30; x >= 10; x -= 2)
        out.append({static_cast<double>(x), 7});
    out.append({10, 10});
    out.append({0, 10});
    return out;
}

void expectPoints(const DynArray<Vector2>& got, std::initializer_list<Vector2> want) {
    ASSERT_EQ(got.count(), static_cast<int>(want.size()));
    int i = 0;
    for (const Vector2& p : want) {
        EXPECT_NEAR(got[i].x, p.x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, p.y, 1e-9) << "point " << i;
        ++i;
    }
}

// Smallest distance from p to the closed outline's edges.
double distanceToOutline(const Vector2& p, const DynArray<Vector2>& outline) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < outline.count(); ++i)
        best = std::fmin(best,
                         pointSegmentDistance(p, outline[i], outline[(i + 1) % outline.count()]));
    return best;
}

TEST(OutlineOffset, OnePointOutPerPointInForEveryInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DynArray<Vector2> inputs[] = {
        {},
        outlineOf({{3, 4}}),
        outlineOf({{0, 0}, {5, 0}}),
        outlineOf({{1, 1}, {1, 1}, {1, 1}}),
        outlineOf({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}, {0, 0}}),
        notched(),
        dumbbell(),
    };
    for (OffsetFn fn : {&offsetOutline, &offsetFaceOutline}) {
        for (const DynArray<Vector2>& in : inputs) {
            for (double d : {-3.0, -1.0, 0.0, 1.0, 3.0, 1e6, nan}) {
                DynArray<Vector2> out = outlineOf({{9, 9},
                                                   {9, 9},
                                                   {9, 9},
                                                   {9, 9},
                                                   {9, 9},
                                                   {9, 9},
                                                   {9, 9},
                                                   {9, 9},
                                                   {9, 9},
                                                   {9, 9},
                                                   {9, 9}});
                testing::internal::CaptureStderr();
                EXPECT_EQ(fn(in, d, out), 0);
                testing::internal::GetCapturedStderr();
                ASSERT_EQ(out.count(), in.count()) << "d " << d;
                if (std::isnan(d)) continue;
                for (const Vector2& p : out) {
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "d " << d;
                }
            }
        }
    }
}

TEST(OutlineOffset, SquareCornersAreTheMovedEdgeLinesMeeting) {
    const DynArray<Vector2> ccw = outlineOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const DynArray<Vector2> cw = reversed(ccw);
    for (OffsetFn fn : {&offsetOutline, &offsetFaceOutline}) {
        DynArray<Vector2> out;
        fn(ccw, 1.0, out);
        expectPoints(out, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
        fn(ccw, -1.0, out);
        expectPoints(out, {{1, 1}, {9, 1}, {9, 9}, {1, 9}});
        fn(cw, 1.0, out);
        expectPoints(out, {{1, 9}, {9, 9}, {9, 1}, {1, 1}});
        // Offsetting in place reads the whole input first.
        DynArray<Vector2> same = ccw;
        fn(same, 1.0, same);
        expectPoints(same, {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    }
}

TEST(OutlineOffset, RepeatedAndCollinearPointsFollowTheirEdges) {
    // (5, 0) sits between parallel edges: it moves along its outgoing edge's
    // normal. The repeated corner points take the corner of the edges around
    // them.
    const DynArray<Vector2> in = outlineOf({{0, 0}, {5, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    DynArray<Vector2> out;
    offsetOutline(in, 2.0, out);
    expectPoints(out, {{-2, -2}, {5, -2}, {12, -2}, {12, -2}, {12, 12}, {-2, 12}});
}

TEST(OutlineOffset, LocalFoldInANotchCollapsesOntoOnePoint) {
    const DynArray<Vector2> in = notched();
    DynArray<Vector2> out;
    testing::internal::CaptureStderr();
    offsetOutline(in, 3.0, out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(out.count(), 8);
    // The two notch-bottom corners fold against the opposite walls: both become
    // the last free point on the way down from the corner before them.
    EXPECT_EQ(out[4], out[5]);
    EXPECT_NEAR(out[4].x, 9.0, 1e-9);
    EXPECT_GT(out[4].y, 20.0);
    EXPECT_LT(out[4].y, 23.0);
    EXPECT_GE(distanceToOutline(out[4], in), 0.999 * 3.0);
    // The bisection stops at 0.001 of the 10 long search, so within 0.01 of the limit.
    EXPECT_LT(distanceToOutline(out[4], in), 3.0 + 0.01);
    // The rest are plain corners.
    EXPECT_EQ(out[3], (Vector2{9, 23}));
    EXPECT_EQ(out[6], (Vector2{11, 23}));
    EXPECT_EQ(out[0], (Vector2{-3, -3}));
}

// A notch turning 107 degrees whose corner point comes twice (as a flattened glyph gives it), at
// the end of walls 168 long: each copy takes its own wall's offset, and the two cross just past
// the corner, a fold so short that the free-point search (steps of 0.001 of the wall) never meets
// the wall that blocks it. The run still collapses onto one point, free of the outline.
TEST(OutlineOffset, ShortFoldAtADoubledCornerCollapses) {
    const DynArray<Vector2> in = outlineOf(
        {{0, 0}, {400, 0}, {400, 200}, {300, 200}, {200, 65}, {200, 65}, {100, 200}, {0, 200}});
    const OffsetFn variants[] = {offsetOutline, offsetFaceOutline};
    for (OffsetFn offset : variants) {
        DynArray<Vector2> out;
        testing::internal::CaptureStderr();
        offset(in, 0.03, out);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_EQ(out.count(), 8);
        EXPECT_EQ(out[4], out[5]);
        EXPECT_GE(distanceToOutline(out[4], in), 0.999 * 0.03);
        // On the way down the first wall's offset, within one search step of its end.
        EXPECT_NEAR(pointSegmentDistance(out[4], in[3], in[4]), 0.03, 1e-9);
        EXPECT_LT((out[4] - in[4]).length(), 0.2);
    }
}

TEST(OutlineOffset, FoldAgainstAFarWallIsKeptQuietly) {
    const DynArray<Vector2> cw = reversed(dumbbell());
    DynArray<Vector2> out;
    // A fold the offset cannot fan is kept as it is, with no word on standard error: a user's
    // render prints nothing of it.
    testing::internal::CaptureStderr();
    offsetOutline(cw, 3.0, out);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "");
    // The corridor's middle keeps its plain offset, too close to the other wall.
    for (int i = 0; i < cw.count(); ++i) {
        if (cw[i] == Vector2{20, 3}) {
            EXPECT_EQ(out[i], (Vector2{20, 6}));
        }
        if (cw[i] == Vector2{20, 7}) {
            EXPECT_EQ(out[i], (Vector2{20, 4}));
        }
    }
    // Shrinking the counter-clockwise twin with a negative distance never
    // repairs.
    testing::internal::CaptureStderr();
    offsetOutline(dumbbell(), -3.0, out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const DynArray<Vector2> ccw = dumbbell();
    for (int i = 0; i < ccw.count(); ++i) {
        if (ccw[i] == Vector2{20, 3}) {
            EXPECT_EQ(out[i], (Vector2{20, 6}));
        }
    }
}

TEST(OutlineOffset, AllFoldedCollapsesToTheCentroid) {
    // A clockwise square of side 4 shrunk by 3 has no free point and no short
    // edge to rescue.
    const DynArray<Vector2> cw = outlineOf({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
    for (OffsetFn fn : {&offsetOutline, &offsetFaceOutline}) {
        DynArray<Vector2> out;
        fn(cw, 3.0, out);
        expectPoints(out, {{2, 2}, {2, 2}, {2, 2}, {2, 2}});
    }
}

TEST(OutlineOffset, SharpCornersWithRepeatedPointsAreRescuedWhenAllFold) {
    // Every corner of this clockwise square of side 6.5 is doubled, so each plain offset point
    // takes one edge's normal and lands on the other edge. The meeting points of the moved edge
    // lines at the first point of each pair are 3 from the outline and rescue both points.
    const DynArray<Vector2> cw =
        outlineOf({{0, 0}, {0, 0}, {0, 6.5}, {0, 6.5}, {6.5, 6.5}, {6.5, 6.5}, {6.5, 0}, {6.5, 0}});
    for (OffsetFn fn : {&offsetOutline, &offsetFaceOutline}) {
        DynArray<Vector2> out;
        fn(cw, 3.0, out);
        expectPoints(
            out, {{3, 3}, {3, 3}, {3, 3.5}, {3, 3.5}, {3.5, 3.5}, {3.5, 3.5}, {3.5, 3}, {3.5, 3}});
    }
}

TEST(OutlineOffset, FaceVariantFollowsTheSignOfTheDistanceAtSharpTurns) {
    // At c the outline turns 45 degrees left just 0.005 after b.
    const Vector2 c{10, 0.005};
    const Vector2 dTop{0, 10};
    const DynArray<Vector2> in = outlineOf({{0, 0}, {10, 0}, c, dTop});
    const Line2 before({10, 0}, c);
    const Line2 after(c, dTop);
    DynArray<Vector2> face;
    DynArray<Vector2> plain;
    offsetFaceOutline(in, -1.0, face);
    offsetOutline(in, -1.0, plain);
    // The face variant takes the outgoing edge's normal...
    EXPECT_NEAR(face[2].x, (c + after.n).x, 1e-12);
    EXPECT_NEAR(face[2].y, (c + after.n).y, 1e-12);
    // ...the plain one the meeting point of the moved edge lines.
    Vector2 meet;
    ASSERT_TRUE(before.offsetCopy(1.0).intersectLine(after.offsetCopy(1.0), meet));
    EXPECT_NEAR(plain[2].x, meet.x, 1e-9);
    EXPECT_NEAR(plain[2].y, meet.y, 1e-9);
    EXPECT_GT(std::fabs(plain[2].y - face[2].y), 0.1);
}

}  // namespace outline_offset_test
