/*
 * Exercises the editing operations on outlines: computing handles automatically, turning an anchor
 * into a Bezier point, joining two open ends, and joining whole shapes. Each test builds shapes
 * from literal coordinates, calls one operation, then inspects the resulting curves, point types,
 * flags and selection. Operations on an outline take pointers to points inside its own curve
 * lists, and identify the point by that address. Since an edit can add, split or remove curves,
 * the tests fetch the lists again afterwards, and conversion updates the caller's pointer through
 * a second level of indirection.
 */
#include "geometry/input_profile2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/geometry/curve_builders.h"

namespace outline_edit_test {

using curve_builders::cubic;
using curve_builders::linear;
using curve_builders::shapeOf;

constexpr int16_t A = CurvePoint2::ANCHOR;
constexpr int16_t HF = CurvePoint2::HANDLE_FIXED;
constexpr int16_t HB = CurvePoint2::HANDLE_BROKEN;

void expectAt(const CurvePoint2& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

InputProfile2 outlineOf(std::initializer_list<CompositeCurve2> shapes) {
    InputProfile2 outline;
    for (const CompositeCurve2& s : shapes)
        outline.shapes.append(s);
    return outline;
}

// The unit square as four cubic curves from (0, 0) counter-clockwise, handles on the anchors.
CompositeCurve2 cubicSquare() {
    const Vector2 a[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CompositeCurve2 s;
    for (int i = 0; i < 4; ++i) {
        const Vector2 p = a[i];
        // The index wraps, so the fourth curve runs from (0, 1) back to (0, 0) and closes the
        // ring.
        const Vector2 q = a[(i + 1) % 4];
        s.baseCurves.append(cubic(p, p, q, q));
    }
    // Links are derived from the complete list, so this comes after the last append; the test
    // using the square first asserts that it is closed.
    s.updateLinks();
    return s;
}

TEST(OutlineEditAutoHandles, ClosedSquareFollowsTheNeighbourDiagonals) {
    CompositeCurve2 s = cubicSquare();
    ASSERT_TRUE(s.isClosed());
    EXPECT_EQ(s.computeAutoHandles(), 1);
    const Vector2 a[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The tangent at an anchor runs parallel to the line from its previous to its next
        // neighbour; adding 3 modulo 4 steps back by one. At k = 0 the neighbours are (1, 0) and
        // (0, 1), so u is (1, -1) scaled to unit length.
        const Vector2 u = (a[(k + 1) % 4] - a[(k + 3) % 4]).normalized();
        const Vector2 out = s.baseCurves[k].points[1].position() - a[k];
        const Vector2 in = s.baseCurves[(k + 3) % 4].points[2].position() - a[k];
        EXPECT_NEAR(out.length(), 1.0 / 3.0, 1e-9);
        EXPECT_NEAR(in.length(), 1.0 / 3.0, 1e-9);
        // A projection as long as the handle itself means the handle lies exactly along u. The
        // incoming handle gives the negative value, so the two are opposite and the anchor is
        // smooth.
        EXPECT_NEAR(Vector2::dot(out, u), 1.0 / 3.0, 1e-9);
        EXPECT_NEAR(Vector2::dot(in, u), -1.0 / 3.0, 1e-9);
    }
    // A square of lines becomes straight cubics whose handles stay on their anchors.
    CompositeCurve2 lines =
        shapeOf({linear({{0, 0}, {1, 0}, {1, 1}}), linear({{1, 1}, {0, 1}, {0, 0}})});
    lines.computeAutoHandles();
    // Two linear curves of two segments each give four cubics, one per segment.
    ASSERT_EQ(lines.baseCurves.count(), 4);
    for (const Curve2& c : lines.baseCurves) {
        EXPECT_EQ(c.type, Curve2::Bezier);
        EXPECT_EQ(c.points[1].position(), c.points[0].position());
        EXPECT_EQ(c.points[2].position(), c.points[3].position());
    }
}

TEST(OutlineEditAutoHandles, OpenPathEndsFollowTheirOwnChords) {
    CompositeCurve2 s =
        shapeOf({cubic({0, 0}, {0, 0}, {3, 0}, {3, 0}), cubic({3, 0}, {3, 0}, {3, 3}, {3, 3})});
    s.computeAutoHandles();
    // The middle anchor's neighbours are (0, 0) and (3, 3), so its tangent is the diagonal. A
    // handle of length 1, a third of the side of 3, then has components of about 0.707. The end
    // handles lie a third of the way along their own chords, as at (1, 0).
    const double r = std::sqrt(0.5);
    expectAt(s.baseCurves[0].points[1], 1, 0);
    expectAt(s.baseCurves[0].points[2], 3 - r, -r);
    expectAt(s.baseCurves[1].points[1], 3 + r, r);
    expectAt(s.baseCurves[1].points[2], 3, 2);

    // The outline runs them only with its autoHandle option; the links follow either way.
    InputProfile2 outline = outlineOf({shapeOf({cubic({0, 0}, {0, 0}, {3, 0}, {3, 0})}, false)});
    // With the option off, the call reports false and the handle stays on its anchor at (0, 0).
    EXPECT_FALSE(outline.computeAutoHandles());
    expectAt(outline.shapes[0].baseCurves[0].points[1], 0, 0);
    outline.refreshHandlesAndLinks();
    expectAt(outline.shapes[0].baseCurves[0].points[1], 0, 0);
    outline.autoHandle = 1;
    EXPECT_TRUE(outline.computeAutoHandles());
    expectAt(outline.shapes[0].baseCurves[0].points[1], 1, 0);
}

TEST(OutlineEditConvert, MiddleAnchorOfAPolyline) {
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken);
        const int16_t h = broken ? HB : HF;
        InputProfile2 outline = outlineOf({shapeOf({linear({{0, 0}, {1, 0}, {2, 1}})})});
        CurvePoint2* p = &outline.shapes[0].baseCurves[0].points[1];
        outline.convertCurveAtPoint(&p, broken, false);
        const DynArray<Curve2>& curves = outline.shapes[0].baseCurves;
        ASSERT_EQ(curves.count(), 2);
        // The middle point was index 1 of a three-point line and is now the last of the four
        // points of the first cubic. The caller's pointer must follow it there.
        EXPECT_EQ(p, &curves[0].points[3]);
        for (const CurvePoint2* handle : {&curves[0].points[2], &curves[1].points[1]}) {
            expectAt(*handle, 1, 0);
            EXPECT_EQ(handle->pType, h);
            EXPECT_EQ(handle->pPointTightness, CurvePoint2::kDefaultTightness);
        }
        // The split must leave the two halves linked, or the path would fall apart at the
        // converted anchor.
        EXPECT_TRUE(curves[0].hasFlag(Curve2::attachedTail));
    }
}

TEST(OutlineEditConvert, OpenEndsGetDanglingHandles) {
    // The last anchor: a dangling handle curve is appended and the reference moves onto it.
    InputProfile2 outline = outlineOf({shapeOf({cubic({0, 0}, {1, 1}, {2, 1}, {3, 0})})});
    CurvePoint2* p = &outline.shapes[0].baseCurves[0].points[3];
    outline.convertCurveAtPoint(&p, false, false);
    DynArray<Curve2>* curves = &outline.shapes[0].baseCurves;
    ASSERT_EQ(curves->count(), 2);
    // The trailing curve holds the anchor first and its handle second, so the reference moves to
    // index 0 of the new curve.
    EXPECT_EQ(p, &(*curves)[1].points[0]);
    // Without keepHandles the incoming handle is pulled from (2, 1) onto the anchor.
    expectAt((*curves)[0].points[2], 3, 0);
    EXPECT_EQ((*curves)[1].points[0].pType, A);
    EXPECT_EQ((*curves)[1].points[1].pType, HF);
    expectAt((*curves)[1].points[1], 3, 0);

    // The first anchor: one is prepended; keepHandles leaves the outgoing handle in place.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        InputProfile2 first = outlineOf({shapeOf({cubic({0, 0}, {1, 1}, {2, 1}, {3, 0})})});
        p = &first.shapes[0].baseCurves[0].points[0];
        first.convertCurveAtPoint(&p, true, keep);
        curves = &first.shapes[0].baseCurves;
        ASSERT_EQ(curves->count(), 2);
        // A leading curve stores its handle first, so the anchor is at index 1, the mirror image
        // of the trailing case.
        EXPECT_EQ(p, &(*curves)[0].points[1]);
        EXPECT_EQ((*curves)[0].points[0].pType, HB);
        // Kept, the outgoing handle remains at (1, 1); otherwise it collapses onto the anchor at
        // (0, 0). Its type changes to broken in both cases.
        expectAt((*curves)[1].points[1], keep ? 1 : 0, keep ? 1 : 0);
        EXPECT_EQ((*curves)[1].points[1].pType, HB);
    }
}

TEST(OutlineEditConvert, LinearNeighbourAndUnknownPoints) {
    InputProfile2 outline = outlineOf(
        {shapeOf({cubic({0, 0}, {1, 1}, {2, 1}, {3, 0}), linear({{3, 0}, {5, 0}, {6, 0}})})});
    CurvePoint2* p = &outline.shapes[0].baseCurves[0].points[3];
    outline.convertCurveAtPoint(&p, false, false);
    const DynArray<Curve2>& curves = outline.shapes[0].baseCurves;
    // Only the line's first segment, (3, 0) to (5, 0), becomes a cubic. The rest stays behind as a
    // two-point curve, so two curves turn into three.
    ASSERT_EQ(curves.count(), 3);
    EXPECT_EQ(p, &curves[1].points[0]);
    EXPECT_EQ(curves[1].type, Curve2::Bezier);
    expectAt(curves[1].points[1], 3, 0);
    expectAt(curves[1].points[2], 5, 0);
    expectAt(curves[1].points[3], 5, 0);
    EXPECT_EQ(curves[2].pointCount(), 2);
    expectAt(curves[0].points[2], 3, 0);

    // A point outside the outline, and no point at all, change nothing.
    CurvePoint2 stray(3, 0);
    // This point has the coordinates of a real anchor, so a lookup by position instead of by
    // address would wrongly edit the outline.
    p = &stray;
    const InputProfile2 before = outline;
    outline.convertCurveAtPoint(&p, false, false);
    EXPECT_EQ(p, &stray);
    p = nullptr;
    // Two separate null cases: a reference that holds no point here, and no reference at all on
    // the next line.
    outline.convertCurveAtPoint(&p, false, false);
    outline.convertCurveAtPoint(nullptr, false, false);
    EXPECT_TRUE(outline == before);
}

TEST(OutlineEditJoinEnds, OneShapeBridgedOrNot) {
    struct Case {
        Vector2 end;
        int curves;
    };
    // Ends 5 apart get a bridging curve, while ends 0.5 apart get none: the call still succeeds,
    // but the points stay where they are and the shape remains open.
    for (const Case& c : {Case{{5, 0}, 2}, Case{{0.5, 0}, 1}}) {
        SCOPED_TRACE(c.end.x);
        InputProfile2 outline = outlineOf({shapeOf({cubic({0, 0}, {1, 2}, {4, 2}, c.end)})});
        Curve2& path = outline.shapes[0].baseCurves[0];
        EXPECT_TRUE(outline.joinEndpoints(&path.points[3], &path.points[0]));
        const DynArray<Curve2>& curves = outline.shapes[0].baseCurves;
        ASSERT_EQ(curves.count(), c.curves);
        if (c.curves == 2) {
            // The bridge continues both end tangents.
            const Curve2& bridge = curves[1];
            expectAt(bridge.points[0], 5, 0);
            // Each bridge handle mirrors the neighbouring one through the shared anchor: (5, 0) +
            // ((5, 0) - (4, 2)) = (6, -2), and at the start (0, 0) - (1, 2) = (-1, -2).
            expectAt(bridge.points[1], 6, -2);
            expectAt(bridge.points[2], -1, -2);
            expectAt(bridge.points[3], 0, 0);
            EXPECT_EQ(bridge.points[1].pType, HF);
            for (const CurvePoint2& q : bridge.points)
                EXPECT_TRUE(q.selected);
            EXPECT_TRUE(outline.shapes[0].isClosed());
        } else {
            expectAt(curves[0].points[3], 0.5, 0);
            EXPECT_FALSE(outline.shapes[0].isClosed());
        }
    }
}

// The two chosen ends must become adjacent, so a shape facing the wrong way is reversed. Joining
// start to start turns the first shape into (1, 0), (0, 0); joining end to end turns the second
// into (4, 0), (3, 0).
TEST(OutlineEditJoinEnds, TwoShapesAreTurnedToMeet) {
    struct Case {
        const char* name;
        int fromPoint;
        int toPoint;
        std::vector<Vector2> merged;
    };
    const Case cases[] = {
        {"start to start", 0, 0, {{1, 0}, {0, 0}, {3, 0}, {4, 0}}},
        {"end to end", 1, 1, {{0, 0}, {1, 0}, {4, 0}, {3, 0}}},
        {"end to start", 1, 0, {{0, 0}, {1, 0}, {3, 0}, {4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputProfile2 outline =
            outlineOf({shapeOf({linear({{0, 0}, {1, 0}})}), shapeOf({linear({{3, 0}, {4, 0}})})});
        CurvePoint2* from = &outline.shapes[0].baseCurves[0].points[c.fromPoint];
        CurvePoint2* to = &outline.shapes[1].baseCurves[0].points[c.toPoint];
        EXPECT_TRUE(outline.joinEndpoints(from, to));
        ASSERT_EQ(outline.shapes.count(), 1);
        std::vector<Vector2> got;
        for (const Curve2& curve : outline.shapes[0].baseCurves) {
            for (const CurvePoint2& q : curve.points) {
                // Consecutive equal positions are collected once, so the expectation does not
                // depend on how the merged path is divided into curves.
                if (got.empty() || !(got.back() == q.position())) got.push_back(q.position());
            }
        }
        EXPECT_EQ(got, c.merged);
        EXPECT_TRUE(outline.shapes[0].baseCurves[0].hasFlag(Curve2::attachedTail));
    }
}

TEST(OutlineEditJoinEnds, DanglingHandlesAndMissingEnds) {
    // The end given as the anchor under a trailing dangling handle: that curve goes.
    CompositeCurve2 path = shapeOf({cubic({0, 0}, {1, 2}, {4, 2}, {5, 0})});
    Curve2 dangling;
    dangling.type = Curve2::Bezier;
    // Two points only, an anchor and its handle, form the dangling curve; it lies on the path's
    // last anchor.
    dangling.appendPoint({5, 0});
    CurvePoint2 handle(6, 0);
    handle.pType = HF;
    dangling.appendPointRecord(handle);
    path.baseCurves.append(dangling);
    InputProfile2 outline = outlineOf({path, shapeOf({linear({{5.5, 0}, {9, 0}})})});
    CurvePoint2* from = &outline.shapes[0].baseCurves[1].points[0];
    CurvePoint2* to = &outline.shapes[1].baseCurves[0].points[0];
    EXPECT_TRUE(outline.joinEndpoints(from, to));
    ASSERT_EQ(outline.shapes.count(), 1);
    // The cubic and the second shape's line remain. Were the dangling curve kept, or the 0.5 gap
    // bridged, there would be more than two.
    ASSERT_EQ(outline.shapes[0].baseCurves.count(), 2);
    EXPECT_EQ(outline.shapes[0].baseCurves[1].type, Curve2::Linear);

    CurvePoint2 stray(0, 0);
    EXPECT_FALSE(outline.joinEndpoints(&stray, to));
    EXPECT_FALSE(outline.joinEndpoints(nullptr, nullptr));
    // An inner point is no open end.
    EXPECT_FALSE(outline.joinEndpoints(&outline.shapes[0].baseCurves[0].points[1],
                                       &outline.shapes[0].baseCurves[0].points[0]));
}

TEST(OutlineEditJoinShapes, ClosingOneShape) {
    // A path of lines: its last point moves onto the first and both are selected.
    CompositeCurve2 lines = shapeOf({linear({{0, 0}, {1, 0}, {1, 1}, {0.1, 0.05}})});
    // Starts as true so the check after the call proves that join writes false when a shape is
    // closed onto itself.
    bool merged = true;
    // Passing the shape as its own partner asks for it to be closed; the two positions are left at
    // their defaults.
    EXPECT_TRUE(lines.join(&lines, {}, {}, false, &merged));
    EXPECT_FALSE(merged);
    expectAt(lines.baseCurves[0].points[3], 0, 0);
    EXPECT_TRUE(lines.baseCurves[0].points[0].selected);
    EXPECT_TRUE(lines.baseCurves[0].points[3].selected);
    EXPECT_TRUE(lines.isClosed());

    // A closed shape refuses and stays as it was.
    const CompositeCurve2 before = lines;
    EXPECT_FALSE(lines.join(&lines, {}, {}, false, &merged));
    EXPECT_TRUE(lines == before);

    // Bezier paths: a smooth join turns the last handle along the first one's line.
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken);
        CompositeCurve2 s = shapeOf({cubic({0, 0}, {1, -1}, {2, -1}, {2, 0}, HB),
                                     cubic({2, 0}, {2, 1}, {1, 2}, {0.1, 0.05})});
        EXPECT_TRUE(s.join(&s, {}, {}, broken, &merged));
        // References are taken only after the join, which may rearrange the curves they point
        // into.
        const CurvePoint2& f1 = s.baseCurves[0].points[1];
        const CurvePoint2& handle = s.baseCurves[1].points[2];
        expectAt(s.baseCurves[1].points[3], 0, 0);
        EXPECT_EQ(f1.pType, broken ? HB : HF);
        EXPECT_EQ(handle.pType, broken ? HB : HF);
        if (broken) {
            // A broken join moves only the end anchor: the handle stays at (1, 2), and the
            // tightness on both sides of the seam drops to 0.
            expectAt(handle, 1, 2);
            EXPECT_EQ(s.baseCurves[0].points[0].pPointTightness, 0.0);
            EXPECT_EQ(s.baseCurves[1].points[3].pPointTightness, 0.0);
        } else {
            // The handle keeps its length, the distance from (0.1, 0.05) to (1, 2), about 2.148.
            // It turns opposite to the first handle's direction (1, -1) and is measured from the
            // end's old position, not from (0, 0), which gives about (-1.419, 1.569).
            const double len = std::sqrt(0.9 * 0.9 + 1.95 * 1.95);
            const double r = std::sqrt(0.5);
            expectAt(handle, 0.1 - r * len, 0.05 + r * len);
        }
        EXPECT_TRUE(s.isClosed());
    }
}

TEST(OutlineEditJoinShapes, MergingTwoShapes) {
    struct Case {
        Vector2 otherEnd;
        Vector2 joined;  // the other shape's anchor that this shape's end moves onto
    };
    // The given position picks which end of the other shape is met: (6, 0) and (3, 0) match one
    // each, while (50, 50) matches neither and the other shape's start is used.
    for (const Case& c : {Case{{6, 0}, {6, 0}}, Case{{3, 0}, {3, 0}}, Case{{50, 50}, {3, 0}}}) {
        SCOPED_TRACE(c.otherEnd.x);
        CompositeCurve2 lines = shapeOf({linear({{0, 0}, {1, 0}})});
        CompositeCurve2 other = shapeOf({cubic({3, 0}, {4, 1}, {5, 1}, {6, 0})});
        bool merged = false;
        EXPECT_TRUE(lines.join(&other, {1, 0}, c.otherEnd, false, &merged));
        EXPECT_TRUE(merged);
        // The line became a straight cubic so both shapes share one curve type.
        ASSERT_EQ(lines.baseCurves.count(), 2);
        EXPECT_EQ(lines.baseCurves[0].type, Curve2::Bezier);
        // This shape's end travels from (1, 0) to the chosen anchor, and the other shape's anchor
        // stays in place. For the end at (6, 0), the other shape must run backwards, so its first
        // point is (6, 0).
        expectAt(lines.baseCurves[0].points[3], c.joined.x, c.joined.y);
        expectAt(lines.baseCurves[1].points[0], c.joined.x, c.joined.y);
        EXPECT_TRUE(lines.baseCurves[0].hasFlag(Curve2::attachedTail));
    }
    CompositeCurve2 a = shapeOf({linear({{0, 0}, {1, 0}})});
    CompositeCurve2 empty;
    // Preset to true, so the check below shows that the flag is cleared even when an empty partner
    // is refused.
    bool merged = true;
    EXPECT_FALSE(a.join(&empty, {}, {}, false, &merged));
    EXPECT_FALSE(merged);
    // A null partner is refused as well, here with no flag to write to.
    EXPECT_FALSE(a.join(nullptr, {}, {}, false, nullptr));
}

}  // namespace outline_edit_test
