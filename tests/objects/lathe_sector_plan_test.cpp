#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/bearings.h"
#include "objects/outline_parameters.h"

namespace lathe_sector_plan_test {

// A ring outline (first point repeated at the end) of an axis-aligned square, counter-clockwise
// for an outer contour and clockwise for a hole.
DynArray<Vector2> squareRing(double x0, double y0, double size, bool hole) {
    std::vector<Vector2> corners = {
        {x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (hole) corners = {corners[0], corners[3], corners[2], corners[1]};
    DynArray<Vector2> out;
    for (const Vector2& p : corners)
        out.append(p);
    out.append(corners[0]);
    return out;
}

// The ring with a point added on every edge that crosses x = 0, as a tile line there adds one:
// off the line by `drift` (a rounding error of the split) on edges going right, by -drift on
// edges going left.
DynArray<Vector2> splitOnYAxis(const DynArray<Vector2>& ring, double drift) {
    DynArray<Vector2> out;
    for (int i = 0; i + 1 < ring.count(); ++i) {
        const Vector2& a = ring[i];
        const Vector2& b = ring[i + 1];
        out.append(a);
        if ((a.x < 0.0) != (b.x < 0.0) && a.x != 0.0 && b.x != 0.0) {
            const double t = a.x / (a.x - b.x);
            out.append({b.x > a.x ? drift : -drift, a.y + (b.y - a.y) * t});
        }
    }
    out.append(ring[0]);
    return out;
}

// How a hole is cut depends on where it lies from its outer contour's centre (the origin here)
// and on the sector: round the centre it is cut open and closes the outer contour's cut faces;
// clear of both boundaries it is kept or dropped whole; crossed by one boundary elsewhere it is
// cut open about the centre; crossed by both it keeps its own pie.
TEST(PlanSectorCuts, HolesByWhereTheyLie) {
    struct Case {
        std::string name;
        DynArray<Vector2> hole;
        double start;
        double end;
        SectorCut cut;
    };
    // A C opening right that the boundary straight up crosses four times, and a diamond whose
    // right corner only touches it.
    DynArray<Vector2> cShape;
    for (const Vector2& p : std::vector<Vector2>{{-10, 40},
                                                 {-10, 80},
                                                 {10, 80},
                                                 {10, 70},
                                                 {-5, 70},
                                                 {-5, 50},
                                                 {10, 50},
                                                 {10, 40},
                                                 {-10, 40}})
        cShape.append(p);
    DynArray<Vector2> diamond;
    for (const Vector2& p :
         std::vector<Vector2>{{-20, 60}, {-10, 70}, {0, 60}, {-10, 50}, {-20, 60}})
        diamond.append(p);
    const Case cases[] = {
        {"round the centre", squareRing(-20, -20, 40, true), 0.0, 270.0, SectorCut::kOpenRun},
        {"round the centre, decreasing", squareRing(-20, -20, 40, true), 200.0, 20.0,
         SectorCut::kOpenRun},
        {"inside the sector", squareRing(40, 40, 20, true), 0.0, 90.0, SectorCut::kWhole},
        {"outside the sector", squareRing(40, 40, 20, true), 180.0, 360.0, SectorCut::kNone},
        {"outside, sector through 0", squareRing(40, -60, 20, true), -60.0, 60.0, SectorCut::kNone},
        {"crossed by the start", squareRing(-10, 40, 20, true), 0.0, 270.0, SectorCut::kCrossedRun},
        {"crossed by the end", squareRing(-10, 40, 20, true), 90.0, 360.0, SectorCut::kCrossedRun},
        {"crossed by both", squareRing(-10, 40, 20, true), -5.0, 5.0, SectorCut::kRefused},
        {"crossed four times", cShape, 90.0, 360.0, SectorCut::kRefused},
        {"touched at a corner", diamond, 90.0, 360.0, SectorCut::kRefused},
        // Tiles split the hole on the boundary: the split points count once each, whichever side
        // of the line rounding leaves them.
        {"split on the boundary", splitOnYAxis(squareRing(-10, 40, 20, true), 0.0), 90.0, 360.0,
         SectorCut::kCrossedRun},
        {"split just right of it", splitOnYAxis(squareRing(-10, 40, 20, true), 1.7e-15), 90.0,
         360.0, SectorCut::kCrossedRun},
        {"split just left of it", splitOnYAxis(squareRing(-10, 40, 20, true), -1.7e-15), 0.0, 270.0,
         SectorCut::kCrossedRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynArray<DynArray<Vector2>> contours;
        contours.append(squareRing(-100, -100, 200, false));
        contours.append(c.hole);
        DynArray<int> depths;
        depths.append(0);
        depths.append(1);
        DynArray<SectorPlanEntry> plan;
        EXPECT_EQ(planSectorCuts(contours, depths, c.start, c.end, plan),
                  c.cut != SectorCut::kRefused);
        ASSERT_EQ(plan.count(), 2);
        EXPECT_EQ(plan[0].cut, SectorCut::kPie);
        EXPECT_EQ(plan[1].cut, c.cut);
        const bool joined = c.cut == SectorCut::kOpenRun || c.cut == SectorCut::kCrossedRun;
        EXPECT_EQ(plan[0].hole, joined ? 1 : -1);

        // The outer contour: its cut faces end on the hole's run ends, on the same boundaries.
        DynArray<Vector2> points = contours[0];
        DynArray<Vector2> offsets = points;
        DynArray<double> params;
        DynArray<Vector3> normals;
        DynArray<Vector3> tangents;
        for (int i = 0; i < points.count(); ++i) {
            params.append(i);
            normals.append({0.0, 0.0, 0.0});
            tangents.append({0.0, 0.0, 0.0});
        }
        const int outer = clipContourToSector(plan, 0, false, c.start, c.end, points, offsets,
                                              params, normals, tangents);
        if (c.cut == SectorCut::kCrossedRun) {
            // The outer contour's cut face on the crossed boundary starts again at the far
            // crossing (y = 60); the hole's run reaches from the centre through the near one
            // (y = 40) round the sector's side of the hole to the far one.
            ASSERT_TRUE(outer == kSectorCrossedFront || outer == kSectorCrossedBack) << outer;
            const Vector2 far = outer == kSectorCrossedFront ? points[0] : *points.fromEnd(0);
            const Vector2 hub = outer == kSectorCrossedFront ? *points.fromEnd(0) : points[0];
            EXPECT_NEAR(far.x, 0.0, 1e-9);
            EXPECT_NEAR(far.y, 60.0, 1e-9);
            EXPECT_EQ(hub.x, 0.0);
            EXPECT_EQ(hub.y, 0.0);
            DynArray<Vector2> run = c.hole;
            DynArray<Vector2> runOffsets = run;
            params.setCount(run.count());
            normals.setCount(run.count());
            tangents.setCount(run.count());
            const int cut = clipContourToSector(plan, 1, false, c.start, c.end, run, runOffsets,
                                                params, normals, tangents);
            // The hole joins the outer contour where the outer contour leaves off: the centre.
            const bool front = outer == kSectorCrossedFront;
            ASSERT_EQ(cut, front ? kSectorCrossedRunFront : kSectorCrossedRunBack);
            const int r = run.count();
            const Vector2 centre = front ? run[0] : run[r - 1];
            const Vector2 nearCopy = front ? run[1] : run[r - 2];
            const Vector2 last = front ? run[r - 1] : run[0];
            EXPECT_EQ(centre.x, 0.0);
            EXPECT_EQ(centre.y, 0.0);
            EXPECT_NEAR(nearCopy.x, 0.0, 1e-9);
            EXPECT_NEAR(nearCopy.y, 40.0, 1e-9);
            EXPECT_EQ(last.x, far.x);
            EXPECT_EQ(last.y, far.y);
            // Between the crossings only the hole's corners on the sector's side (x > 0 for a
            // sector from 0 turning clockwise, x < 0 for one ending at 360).
            for (int i = 0; i < r; ++i) {
                if (std::fabs(run[i].x) < 1e-9) continue;
                EXPECT_EQ(run[i].x > 0.0, c.start == 0.0) << i;
            }
            continue;
        }
        if (c.cut != SectorCut::kOpenRun) {
            EXPECT_EQ(outer, kSectorPie);
            EXPECT_EQ(points[0].x, 0.0);
            EXPECT_EQ(points[0].y, 0.0);
            continue;
        }
        ASSERT_EQ(outer, kSectorHoleEnds);
        const int m = points.count();
        EXPECT_EQ(points[0].x, offsets[0].x);
        EXPECT_EQ(points[m - 1].y, offsets[m - 1].y);
        const Vector2 centre{0.0, 0.0};
        EXPECT_NEAR(turnBetween(angleAbout(points[0], centre), angleAbout(points[1], centre)), 0.0,
                    1e-6);
        EXPECT_NEAR(
            turnBetween(angleAbout(points[m - 1], centre), angleAbout(points[m - 2], centre)), 0.0,
            1e-6);
        // And the hole's own cut is open: it starts on the outer contour's back end and ends on
        // its front end, so the two make one closed boundary.
        DynArray<Vector2> run = contours[1];
        DynArray<Vector2> runOffsets = run;
        params.setCount(run.count());
        normals.setCount(run.count());
        tangents.setCount(run.count());
        ASSERT_EQ(clipContourToSector(plan, 1, false, c.start, c.end, run, runOffsets, params,
                                      normals, tangents),
                  kSectorOpenRun);
        EXPECT_EQ(run[0].x, points[m - 1].x);
        EXPECT_EQ(run[0].y, points[m - 1].y);
        EXPECT_EQ(run.fromEnd(0)->x, points[0].x);
        EXPECT_EQ(run.fromEnd(0)->y, points[0].y);
    }
}

// An outer contour's cut faces close on one hole: a second hole that needs them is refused, one
// clear of both boundaries is kept or dropped whole beside the joined one.
TEST(PlanSectorCuts, OneHoleJoinsEachOuterContour) {
    struct Case {
        std::string name;
        DynArray<Vector2> first;
        DynArray<Vector2> second;
        double start;
        double end;
        SectorCut firstCut;
        SectorCut secondCut;
    };
    const Case cases[] = {
        {"two crossed by one boundary", squareRing(-5, 20, 10, true), squareRing(-10, 60, 20, true),
         90.0, 360.0, SectorCut::kCrossedRun, SectorCut::kRefused},
        {"round the centre, then crossed", squareRing(-20, -20, 40, true),
         squareRing(-10, 40, 20, true), 90.0, 360.0, SectorCut::kOpenRun, SectorCut::kRefused},
        {"crossed, then round the centre", squareRing(-10, 40, 20, true),
         squareRing(-20, -20, 40, true), 90.0, 360.0, SectorCut::kCrossedRun, SectorCut::kRefused},
        {"round the centre, and one inside", squareRing(-20, -20, 40, true),
         squareRing(40, 40, 20, true), 0.0, 270.0, SectorCut::kOpenRun, SectorCut::kWhole},
        {"crossed, and one outside", squareRing(-10, 40, 20, true), squareRing(40, 40, 20, true),
         90.0, 360.0, SectorCut::kCrossedRun, SectorCut::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynArray<DynArray<Vector2>> contours;
        contours.append(squareRing(-100, -100, 200, false));
        contours.append(c.first);
        contours.append(c.second);
        DynArray<int> depths;
        depths.append(0);
        depths.append(1);
        depths.append(1);
        DynArray<SectorPlanEntry> plan;
        EXPECT_EQ(planSectorCuts(contours, depths, c.start, c.end, plan),
                  c.secondCut != SectorCut::kRefused);
        ASSERT_EQ(plan.count(), 3);
        EXPECT_EQ(plan[1].cut, c.firstCut);
        EXPECT_EQ(plan[2].cut, c.secondCut);
        EXPECT_EQ(plan[0].hole, 1);
    }
}

// Faces without holes, islands and equal angles keep every contour on its own pie.
TEST(PlanSectorCuts, WithoutHolesEveryContourIsItsOwnPie) {
    DynArray<DynArray<Vector2>> contours;
    contours.append(squareRing(-100, -100, 200, false));
    contours.append(squareRing(150, 0, 20, false));
    DynArray<int> depths;
    depths.append(0);
    depths.append(0);
    for (double end : {270.0, 0.0}) {
        DynArray<SectorPlanEntry> plan;
        planSectorCuts(contours, depths, 0.0, end, plan);
        ASSERT_EQ(plan.count(), 2);
        for (const SectorPlanEntry& e : plan) {
            EXPECT_EQ(e.cut, SectorCut::kPie);
            EXPECT_EQ(e.hole, -1);
        }
        EXPECT_EQ(plan[1].centre.x, 160.0);
        EXPECT_EQ(plan[1].centre.y, 10.0);
    }
}

}  // namespace lathe_sector_plan_test
