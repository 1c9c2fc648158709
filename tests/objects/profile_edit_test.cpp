/*
 * Checks picking, selecting, inserting, pen drawing, deleting and tidying on the outline of a
 * ProfileI, using small outlines whose distances can be worked out by hand. Curve builders supply
 * the shapes, make() puts the outline into a new profile of the fixture's scene, and p->outline()
 * reaches the shapes and points the profile holds. Pointer expectations compare addresses inside
 * that outline, so a returned copy would fail them. Several output variables start at values no
 * result should have, so that a call which leaves them unwritten is noticed.
 */
#include "objects/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/vector3.h"
#include "objects/profile_classes.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/objects/profile_fixture.h"

namespace profile_edit_test {

using namespace curve_builders;
using ProfileEditTest = profile_fixture::ProfileSceneTest;

// Opposite corners of an axis-aligned pick box. The brace initialisers below depend on lo being
// declared before hi.
struct Box {
    Vector2 lo;
    Vector2 hi;
};

// A pick box of half-width r around c.
Box around(Vector2 c, double r = 2.0) {
    // With the default r, around({50, 50}) gives (48, 48) to (52, 52).
    return {{c.x - r, c.y - r}, {c.x + r, c.y + r}};
}

// Counts stored points, not positions: a joint of two curves is held once by each of them, so
// selecting it adds two.
int selectedPointCount(InputProfile2& o) {
    int n = 0;
    for (const CompositeCurve2& s : o.shapes) {
        for (const Curve2& c : s.baseCurves) {
            for (const CurvePoint2& p : c.points)
                n += p.selected ? 1 : 0;
        }
    }
    return n;
}

TEST_F(ProfileEditTest, PickShapesTestsTheFlattenedOutlineAgainstTheBox) {
    // An open L from (0, 100) down to (0, 0) and right to (100, 0): its flattened
    // walk also crosses the chord between its ends, which is no drawn edge.
    const CompositeCurve2 el = shapeOf({linear({{0, 100}, {0, 0}, {100, 0}})});
    // Only the type changes; the points stay those of a square. Its lower edge runs from (200, 0)
    // to (250, 0), which is why the preset cases aim at (225, 0).
    CompositeCurve2 star = square(200, 0, 50);
    star.shapeType = ShapePreset::STAR;
    struct Case {
        const char* what;
        Box box;
        bool includePresets;
        bool firstOnly;
        // Expected shape indices in outline order. An empty list also means that pickShapes must
        // return false.
        std::vector<int> indices;
    };
    const Case cases[] = {
        {"on the chord between the open ends", around({50, 50}), true, false, {}},
        {"around an end anchor", around({100, 0}), true, false, {0}},
        {"on a drawn edge", around({0, 50}), true, false, {0}},
        {"on nothing", around({150, 150}), true, false, {}},
        {"preset excluded", around({225, 0}), false, false, {}},
        {"preset included", around({225, 0}), true, false, {1}},
        {"box over both shapes", {{90, -2}, {210, 2}}, true, false, {0, 1}},
        {"box over both shapes, first only", {{90, -2}, {210, 2}}, true, true, {0}},
    };
    // The order fixes the indices used in the cases: the L is 0 and the preset is 1.
    ProfileI* p = make(outlineOf({el, star}));
    InputProfile2* o = p->outline();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynArray<CompositeCurve2*> shapes(0, 2);
        DynArray<int> indices(0, 2);
        // 5.0 is no fraction and not the miss value either, so the -1.0 check below proves that a
        // miss writes the output.
        double fraction = 5.0;
        const bool hit = p->pickShapes(c.includePresets, c.box.lo, c.box.hi, shapes, indices,
                                       &fraction, c.firstOnly);
        EXPECT_EQ(hit, !c.indices.empty());
        // Fatal on a mismatch, because the loop uses the returned count to index the expected
        // list.
        ASSERT_EQ(indices.count(), static_cast<int>(c.indices.size()));
        for (int i = 0; i < indices.count(); ++i) {
            EXPECT_EQ(indices[i], c.indices[static_cast<size_t>(i)]);
            // The two output arrays run in parallel, and the shapes are pointers into the outline
            // itself.
            EXPECT_EQ(shapes[i], &o->shapes[indices[i]]);
        }
        if (!hit) {
            EXPECT_EQ(fraction, -1.0);
        }
    }
}

TEST_F(ProfileEditTest, TwoContoursOfOneShapeAreOneShapeWithOneFraction) {
    // Two unjoined lines in one open shape flatten into two contours.
    ProfileI* p =
        make(outlineOf({shapeOf({linear({{0, 0}, {100, 0}}), linear({{0, 50}, {100, 50}})})}));
    // The fractions below hold only if the lines stay separate contours, so this is settled before
    // picking.
    ASSERT_EQ(p->flattenedProfile(kProfilePreview2D)->numContours(), 2);
    struct Case {
        Vector2 at;
        double fraction;  // contour walks: closing edge first, each contour 200 long
    };
    // Both contours together are 400 long. The drawn edge of the first starts after its closing
    // edge, at 100 / 400 = 0.25; that of the second starts at (200 + 100) / 400 = 0.75. The
    // expected values thus match the start of the hit edge, not the box's place halfway along it.
    for (const Case& c : {Case{{50, 50}, 0.75}, Case{{50, 0}, 0.25}}) {
        SCOPED_TRACE(c.at.y);
        DynArray<CompositeCurve2*> shapes(0, 2);
        DynArray<int> indices(0, 2);
        double fraction = -5.0;
        const Box b = around(c.at);
        ASSERT_TRUE(p->pickShapes(true, b.lo, b.hi, shapes, indices, &fraction, false));
        // The shape is listed once however many contours it flattens into.
        EXPECT_EQ(indices.count(), 1);
        EXPECT_NEAR(fraction, c.fraction, 1e-9);
    }
    // pickShape leaves the shape alone on a miss.
    CompositeCurve2* shape = &p->outline()->shapes[0] + 1;
    // The pointer one past the only shape serves as a marker: it can't be a valid result and is
    // only compared here.
    CompositeCurve2* const before = shape;
    int index = 7;
    // Halfway between the lines: the box covers y from 23 to 27 and reaches neither y = 0 nor y =
    // 50.
    const Box miss = around({50, 25});
    EXPECT_FALSE(p->pickShape(true, miss.lo, miss.hi, &shape, &index, nullptr));
    // The index is reset on a miss while the shape pointer keeps its old value, so a caller has to
    // go by the return value or the index.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(shape, before);
    const Box hit = around({50, 0});
    EXPECT_TRUE(p->pickShape(true, hit.lo, hit.hi, &shape, &index, nullptr));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(shape, &p->outline()->shapes[0]);
}

TEST_F(ProfileEditTest, ContoursLongerThanAnyFixedBufferArePickedAtTheirFarEnd) {
    // Points step by 1 in x while y alternates between 0 and 1, giving 5999 short diagonal edges.
    std::vector<Vector2> zigzag;
    for (int i = 0; i < 6000; ++i)
        zigzag.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
    ProfileI* p = make(outlineOf({shapeOf({linear(zigzag)})}));
    DynArray<CompositeCurve2*> shapes(0, 2);
    DynArray<int> indices(0, 2);
    double fraction = -1.0;
    // Edge 5500 climbs from (5500, 0) to (5501, 1) and passes through (5500.25, 0.25), inside this
    // small box.
    const Box b = {{5500.2, 0.2}, {5500.4, 0.3}};
    ASSERT_TRUE(p->pickShapes(true, b.lo, b.hi, shapes, indices, &fraction, false));
    // Each edge is about 1.414 long and the closing edge about 5999. Counting the closing edge
    // first gives roughly (5999 + 7778) / 14483 = 0.95; a walk cut short would not get there.
    EXPECT_GT(fraction, 0.9);
}

// Unlike pickShapes, the fraction here leaves out the closing edge and gives the exact place along
// the edge. The polyline is 200 long, so (100, 50) lies at (100 + 50) / 200 = 0.75 and (25, 0.5)
// projects to 25 / 200 = 0.125.
TEST_F(ProfileEditTest, PickOutlineFractionMeasuresAlongTheOpenPolyline) {
    ProfileI* p = make(outlineOf({shapeOf({linear({{0, 0}, {100, 0}, {100, 100}})})}));
    struct Case {
        Vector2 at;
        double tolerance;
        bool hit;
        double fraction;
    };
    const Case cases[] = {
        {{100, 50}, 1.0, true, 0.75},
        {{25, 0.5}, 1.0, true, 0.125},
        {{50, 50}, 1.0, false, -1.0},  // near only the chord between the ends
        {{103, 50}, 3.0, true, 0.75},  // tolerance bound included
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        CompositeCurve2* shape = nullptr;
        int index = 9;
        double fraction = 9.0;
        EXPECT_EQ(p->pickOutlineFraction(false, c.at, c.tolerance, &shape, &index, &fraction),
                  c.hit);
        EXPECT_EQ(index, c.hit ? 0 : -1);
        EXPECT_NEAR(fraction, c.fraction, 1e-9);
        // Only a hit promises a shape; the test leaves open what a miss does to the pointer.
        if (c.hit) {
            EXPECT_EQ(shape, &p->outline()->shapes[0]);
        }
    }
}

TEST_F(ProfileEditTest, PickPointOrHandleFindsAnchorsTwinsAndHandles) {
    // A corner at (50, 0) shared by two curves; a cubic whose second handle lies
    // on its end.
    const CompositeCurve2 lines = shapeOf({linear({{0, 0}, {50, 0}}), linear({{50, 0}, {100, 0}})});
    // The first cubic's second handle and its end anchor are both at (100, 200), and the second
    // cubic starts there too, so three stored points compete for one box.
    const CompositeCurve2 bump = shapeOf({cubic({0, 200}, {30, 230}, {100, 200}, {100, 200}),
                                          cubic({100, 200}, {130, 170}, {170, 170}, {200, 200})});
    ProfileI* p = make(outlineOf({lines, bump}));
    InputProfile2* o = p->outline();
    // These have no initial value, so they may be read only after a pick has filled them in.
    CurvePoint2 *hit, *anchor, *twin, *before, *after;
    CompositeCurve2* shape = nullptr;
    // Presets are always included and selected points are never skipped here; only the box, the
    // anchorsOnly switch and the margin vary.
    const auto pick = [&](Box b, bool anchorsOnly, double margin = 0.0) {
        return p->pickPointOrHandle(true, anchorsOnly, b.lo, b.hi, margin, &hit, &anchor, &twin,
                                    &before, &after, &shape, false);
    };

    ASSERT_TRUE(pick(around({50, 0}, 0.5), false));
    EXPECT_EQ(hit, o->shapes[0].baseCurves[0].point(1));
    EXPECT_EQ(anchor, hit);
    // The joint is stored twice: the hit is the end of the earlier curve, the twin the start of
    // the next.
    EXPECT_EQ(twin, o->shapes[0].baseCurves[1].point(0));
    EXPECT_EQ(shape, &o->shapes[0]);

    // The handle lying on its anchor yields to the anchor.
    ASSERT_TRUE(pick(around({100, 200}, 0.5), false));
    Curve2& first = o->shapes[1].baseCurves[0];
    Curve2& second = o->shapes[1].baseCurves[1];
    EXPECT_EQ(hit, first.point(3));
    EXPECT_EQ(twin, second.point(0));
    // The handle leaving the joint belongs to the second curve, so it is reported although the hit
    // lies in the first.
    EXPECT_EQ(after, second.point(1));

    // A handle picked on its own reports the anchor it belongs to.
    ASSERT_TRUE(pick(around({130, 170}, 0.5), false));
    EXPECT_EQ(hit, second.point(1));
    EXPECT_EQ(anchor, second.point(0));
    // With anchorsOnly set, a box holding just a handle finds nothing.
    EXPECT_FALSE(pick(around({130, 170}, 0.5), true));

    // A rounded corner of the second kind reports no handles.
    second.point(0)->pCornerType = CurvePoint2::ROUND2;
    // The corner type sits on the anchor, not on the handle in the box. The pick still succeeds
    // and only the neighbouring handles are withheld.
    ASSERT_TRUE(pick(around({130, 170}, 0.5), false));
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, nullptr);

    // Nothing in the box, but the widened box crosses an outline: only the shape
    // is set.
    ASSERT_TRUE(pick(around({75, 3}, 0.5), false, 3.0));
    // The box covers y from 2.5 to 3.5; widened by the margin of 3 it reaches down to -0.5 and
    // crosses the line at y = 0.
    EXPECT_EQ(hit, nullptr);
    EXPECT_EQ(shape, &o->shapes[0]);
    // Here the widened box stops at y = 26.5, above the line, and the shape pointer is cleared on
    // the miss.
    EXPECT_FALSE(pick(around({75, 30}, 0.5), false, 3.0));
    EXPECT_EQ(shape, nullptr);
}

TEST_F(ProfileEditTest, MalformedCurvesArePickedAndSelectedSafely) {
    // A Bezier curve cut short after its second handle, and a shape without curves.
    Curve2 cut;
    cut.type = Curve2::Bezier;
    // A complete cubic needs four points; this one has a start anchor and two handles but no end
    // anchor.
    for (Vector2 v : {Vector2{0, 0}, Vector2{10, 10}, Vector2{20, 10}})
        cut.appendPoint(v);
    cut.point(1)->pType = CurvePoint2::HANDLE_FIXED;
    cut.point(2)->pType = CurvePoint2::HANDLE_FIXED;
    // The shape without curves comes first, so every walk has to get past it to reach the cut
    // curve at index 1.
    ProfileI* p = make(outlineOf({CompositeCurve2{}, shapeOf({cut})}));
    InputProfile2* o = p->outline();
    CurvePoint2 *hit = nullptr, *anchor = nullptr;
    const Box b = around({20, 10}, 0.5);
    // Null is passed for the outputs this test doesn't need, which the call has to accept.
    ASSERT_TRUE(p->pickPointOrHandle(true, false, b.lo, b.hi, 0.0, &hit, &anchor, nullptr, nullptr,
                                     nullptr, nullptr, false));
    EXPECT_EQ(hit, o->shapes[1].baseCurves[0].point(2));
    // A second handle belongs to the anchor after it. That anchor is absent, so the result is null
    // and no read goes past the last point.
    EXPECT_EQ(anchor, nullptr);
    DynArray<Profile*> profiles(0, 2);
    DynArray<CurvePoint2*> points(0, 4);
    const Box all = {{-1, -1}, {21, 11}};
    EXPECT_EQ(p->selectPointsInBox(profiles, points, all.lo, all.hi, true, false), 1);
    // Boxes far outside the int range are clamped, not overflowed.
    CurvePoint2* inserted = nullptr;
    // These coordinates don't fit an int, and converting such a double is undefined in C++, so the
    // limits must be applied before the conversion.
    EXPECT_FALSE(
        p->insertPointAt({0, 0}, {-1e300, 1e300}, {-1e299, 1e301}, true, false, &inserted, false));
}

TEST_F(ProfileEditTest, PickPointOrHandlePrefersSelectedShapes) {
    // Two shapes with a corner at (10, 10); the second is selected.
    ProfileI* p = make(outlineOf({square(10, 10, 20), square(10, 10, 40)}));
    InputProfile2* o = p->outline();
    CurvePoint2* hit = nullptr;
    CompositeCurve2* shape = nullptr;
    const Box b = around({10, 10}, 0.5);
    const auto pick = [&](bool skipSelected) {
        return p->pickPointOrHandle(true, false, b.lo, b.hi, 0.0, &hit, nullptr, nullptr, nullptr,
                                    nullptr, &shape, skipSelected);
    };
    ASSERT_TRUE(pick(false));
    // With neither shape selected, the first in outline order wins.
    EXPECT_EQ(shape, &o->shapes[0]);
    o->shapes[1].selected = 1;
    ASSERT_TRUE(pick(false));
    EXPECT_EQ(shape, &o->shapes[1]);
    // Skipping selected points: the selected shape's corner is passed over.
    o->shapes[1].baseCurves[0].point(0)->selected = 1;
    ASSERT_TRUE(pick(true));
    EXPECT_EQ(shape, &o->shapes[1]);
    // The closed square stores its start again as point(4). With point(0) selected and skipped,
    // the same corner is found through that second copy.
    EXPECT_EQ(hit, o->shapes[1].baseCurves[0].point(4));
}

TEST_F(ProfileEditTest, SelectPointsInBoxSelectsAnchorsWithTheirHandles) {
    const CompositeCurve2 wave = shapeOf({cubic({0, 0}, {10, 20}, {30, 20}, {40, 0}),
                                          cubic({40, 0}, {50, -20}, {70, -20}, {80, 0})});
    ProfileI* p = make(outlineOf({square(200, 200, 20), wave}));
    InputProfile2* o = p->outline();
    Curve2& c0 = o->shapes[1].baseCurves[0];
    Curve2& c1 = o->shapes[1].baseCurves[1];
    DynArray<Profile*> profiles(0, 2);
    DynArray<CurvePoint2*> points(0, 4);
    // Selected in the other shape beforehand, to show that a plain click clears selections outside
    // the box.
    o->shapes[0].baseCurves[0].point(0)->selected = 1;

    // A click on the joint: the anchor, its twin and both handles; other points
    // deselected.
    Box b = around({40, 0}, 0.5);
    EXPECT_EQ(p->selectPointsInBox(profiles, points, b.lo, b.hi, true, false), 1);
    // Points 3 and 0 are the two copies of the joint; points 2 and 1 are the handles on either
    // side of it.
    EXPECT_TRUE(c0.isSelected(3) && c0.isSelected(2) && c1.isSelected(0) && c1.isSelected(1));
    EXPECT_EQ(selectedPointCount(*o), 4);
    EXPECT_FALSE(o->shapes[0].selected);
    EXPECT_TRUE(o->shapes[1].selected);
    // The profile is listed once even though four of its points are selected.
    ASSERT_EQ(profiles.count(), 1);
    EXPECT_EQ(profiles[0], p);
    EXPECT_EQ(points.count(), 4);

    // Toggling the same box deselects all of them: nothing selected, so the shape
    // under the box is picked instead.
    profiles.setCount(0);
    // Both lists are emptied so that the counts below describe the toggling call alone.
    points.setCount(0);
    EXPECT_EQ(p->selectPointsInBox(profiles, points, b.lo, b.hi, true, true), 1);
    EXPECT_EQ(selectedPointCount(*o), 0);
    EXPECT_TRUE(o->shapes[1].selected);
    EXPECT_FALSE(o->shapes[0].selected);
    EXPECT_EQ(points.count(), 0);

    // A box over nothing selects nothing.
    profiles.setCount(0);
    b = around({500, 500});
    // A plain click on empty space returns -1 and also drops the shape selection, as the check on
    // hasSelectedShape shows.
    EXPECT_EQ(p->selectPointsInBox(profiles, points, b.lo, b.hi, true, false), -1);
    EXPECT_EQ(profiles.count(), 0);
    EXPECT_FALSE(p->hasSelectedShape());

    // A handle in the box alone is not selected; a handle that is selected pulls
    // its anchor in.
    b = around({10, 20}, 0.5);
    p->selectPointsInBox(profiles, points, b.lo, b.hi, true, false);
    EXPECT_FALSE(c0.isSelected(1));
    // Point 2 is the second handle of c1, so the anchor it brings in is point 3 at (80, 0).
    c1.setSelected(2, true);
    b = around({500, 500});
    // The box touches nothing, but toggling keeps what is already selected. The handle is enough
    // for the result to be 1, where a plain click on empty space gave -1.
    EXPECT_EQ(p->selectPointsInBox(profiles, points, b.lo, b.hi, true, true), 1);
    EXPECT_TRUE(c1.isSelected(3));
}

TEST_F(ProfileEditTest, SelectionQueries) {
    CompositeCurve2 preset = square(300, 0, 10);
    preset.shapeType = ShapePreset::SQUARE;
    ProfileI* p = make(outlineOf({square(0, 0, 10), preset}));
    InputProfile2* o = p->outline();
    EXPECT_FALSE(p->hasSelectedShape());
    EXPECT_FALSE(p->isFullySelected());
    // Ownership goes by address: a shape belongs to the profile only if it is an element of its
    // outline.
    EXPECT_TRUE(p->ownsShape(&o->shapes[1]));
    CompositeCurve2 stranger;
    EXPECT_FALSE(p->ownsShape(&stranger));
    EXPECT_FALSE(p->ownsShape(nullptr));

    DynArray<CurvePoint2*> points(0, 4);
    // No shape is selected yet, and with true the call reports failure; with false it selects
    // regardless of the earlier state.
    EXPECT_FALSE(p->selectShapes(&points, true));
    EXPECT_TRUE(p->selectShapes(&points, false));
    // Only the custom shape's points are selected and listed.
    EXPECT_EQ(points.count(), 5);
    EXPECT_TRUE(p->isFullySelected());
    // Clearing one point is enough to lose the fully selected state.
    o->shapes[0].baseCurves[0].setSelected(2, false);
    EXPECT_FALSE(p->isFullySelected());

    DynArray<CurvePoint2*> anchors(0, 4);
    DynArray<CurvePoint2*> all(0, 4);
    DynArray<CompositeCurve2*> shapes(0, 2);
    EXPECT_TRUE(p->collectSelection(anchors, all, shapes));
    // The preset counts as a selected shape even though its points were not listed.
    EXPECT_EQ(shapes.count(), 2);
    EXPECT_GT(anchors.count(), 0);

    p->deselectAll();
    EXPECT_FALSE(p->hasSelectedShape());
    // An outline without shapes counts as fully selected, so callers can't take that answer as
    // proof that something is selected.
    EXPECT_TRUE(make(InputProfile2{})->isFullySelected());
}

TEST_F(ProfileEditTest, ShapeEnclosingReturnsTheNearestEnclosingShape) {
    ProfileI* p = make(outlineOf({square(0, 0, 100), square(40, 40, 20)}));
    InputProfile2* o = p->outline();
    struct Case {
        Vector2 at;
        int shape;  // -1 for none
        double distance;
    };
    // The expected distances fit a ray towards larger x. From (50, 50) it leaves the inner square
    // at x = 60 after 10 and the outer one at x = 100 after 50, so the inner wins. From (20, 50)
    // it crosses the inner square at 40 and 60, which cancels out, and leaves the outer one after
    // 80.
    const Case cases[] = {
        {{50, 50}, 1, 10.0},  // inside the hole: the hole is nearer along the ray
        {{20, 50}, 0, 80.0},  // the ray crosses the hole twice
        {{150, 50}, -1, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        double distance = 5.0;
        CompositeCurve2* s = p->shapeEnclosing(c.at, &distance);
        EXPECT_EQ(s, c.shape < 0 ? nullptr : &o->shapes[c.shape]);
        EXPECT_NEAR(distance, c.distance, 1e-9);
    }
}

TEST_F(ProfileEditTest, InsertPointAtTestsTheIntegerRectangle) {
    // Vertical lines at x = 3.5 and x = 7.2: the box (3.7, 5.2)-(6.9, 8.8)
    // becomes the integer rectangle 3..6 x 5..8, which touches the first line and
    // misses the second.
    const CompositeCurve2 left = shapeOf({linear({{3.5, 0}, {3.5, 20}})});
    const CompositeCurve2 right = shapeOf({linear({{7.2, 0}, {7.2, 20}})});
    // The missed line is placed first and selected below, so a selection that stays put or goes by
    // order would be caught.
    ProfileI* p = make(outlineOf({right, left}));
    InputProfile2* o = p->outline();
    o->shapes[0].selected = 1;
    // Starts at a real point so that the null written by the later miss is visible.
    CurvePoint2* inserted = &o->shapes[0].baseCurves[0].points[0];
    p->insertPointAt({5, 7}, {3.7, 5.2}, {6.9, 8.8}, true, false, &inserted, false);
    // The exact box begins at x = 3.7 and would miss the line at 3.5; only rounding its corner
    // down to 3 brings the line in.
    EXPECT_FALSE(o->shapes[0].selected);
    EXPECT_TRUE(o->shapes[1].selected);

    // Nothing under the box: nothing changes.
    EXPECT_FALSE(p->insertPointAt({50, 50}, {49, 49}, {51, 51}, true, false, &inserted, false));
    EXPECT_EQ(inserted, nullptr);
    EXPECT_TRUE(o->shapes[1].selected);
}

TEST_F(ProfileEditTest, InsertPointAtSplitsTheCurveUnderTheBox) {
    ProfileI* p = make(outlineOf({shapeOf({cubic({0, 0}, {0, 50}, {100, 50}, {100, 0})})}));
    InputProfile2* o = p->outline();
    // At t = 0.5 the curve is at x = (3 * 100 + 100) / 8 = 50 and y = (3 * 50 + 3 * 50) / 8 =
    // 37.5.
    const Vector2 top = o->shapes[0].baseCurves[0].evaluate(0.5, nullptr);
    const Box b = around(top);
    CurvePoint2* inserted = nullptr;
    ASSERT_TRUE(p->insertPointAt(top, b.lo, b.hi, true, false, &inserted, false));
    ASSERT_NE(inserted, nullptr);
    // The split replaces one cubic with two that meet at the inserted point.
    EXPECT_EQ(o->shapes[0].baseCurves.count(), 2);
    EXPECT_NEAR(inserted->x, top.x, 0.5);
    EXPECT_NEAR(inserted->y, top.y, 0.5);
    EXPECT_TRUE(o->shapes[0].selected);
}

TEST_F(ProfileEditTest, PenConstrainsToMultiplesOf45Degrees) {
    struct Case {
        double angleDegrees;
        double distance;
        double expectedDegrees;  // NaN: not moved
    };
    const double deg = 3.14159265358979323846 / 180.0;
    // Angles go to the nearest multiple of 45 as seen from the last point at the origin: 20 / 45 =
    // 0.44 gives 0, and -70 / 45 = -1.56 gives -2, or -90 degrees. At a distance of 0.005 the
    // point is left where it is.
    const Case cases[] = {
        {40, 10, 45}, {20, 10, 0}, {-70, 10, -90}, {180, 10, 180}, {40, 0.005, NAN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angleDegrees);
        ProfileI* p = make(outlineOf({shapeOf({linear({{-10, 0}, {0, 0}})})}));
        InputProfile2* o = p->outline();
        // The pen extends a selected open shape, so without this the call would be refused.
        o->shapes[0].selected = 1;
        const Vector2 at{c.distance * std::cos(c.angleDegrees * deg),
                         c.distance * std::sin(c.angleDegrees * deg)};
        Vector3 constrained{99, 99, 99};
        ASSERT_TRUE(p->penAddPoint(at, false, true, &constrained));
        Vector2 expected = at;
        // NaN never compares equal, even to itself, hence isnan. In this case the constrained
        // output isn't written and keeps its 99, yet the point is still added.
        if (std::isnan(c.expectedDegrees)) {
            EXPECT_EQ(constrained.x, 99);
        } else {
            expected = {c.distance * std::cos(c.expectedDegrees * deg),
                        c.distance * std::sin(c.expectedDegrees * deg)};
            EXPECT_NEAR(constrained.x, expected.x, 1e-9);
            EXPECT_NEAR(constrained.y, expected.y, 1e-9);
            EXPECT_EQ(constrained.z, 0.0);
        }
        const CurvePoint2* last = o->shapes[0].baseCurves[0].lastPoint();
        EXPECT_NEAR(last->x, expected.x, 1e-9);
        EXPECT_NEAR(last->y, expected.y, 1e-9);
    }
}

TEST_F(ProfileEditTest, PenStartsAShapeAndRefusesWithoutAnOpenSelectedTarget) {
    ProfileI* p = make(InputProfile2{});
    InputProfile2* o = p->outline();
    ASSERT_TRUE(p->penAddPoint({5, 5}, false, false, nullptr));
    ASSERT_EQ(o->shapes.count(), 1);
    // The new shape is left unselected, which is why the next pen point is refused and not
    // appended.
    EXPECT_EQ(o->shapes[0].shapeType, ShapePreset::CUSTOM);
    // No selected shape.
    EXPECT_FALSE(p->penAddPoint({10, 5}, false, false, nullptr));
    // A closed selected shape.
    ProfileI* closed = make(outlineOf({square(0, 0, 10)}));
    closed->outline()->shapes[0].selected = 1;
    EXPECT_FALSE(closed->penAddPoint({50, 5}, false, false, nullptr));
    EXPECT_EQ(closed->outline()->shapes[0].baseCurves[0].pointCount(), 5);
}

TEST_F(ProfileEditTest, DeletingEveryPointOfAShapeRemovesIt) {
    ProfileI* p =
        make(outlineOf({shapeOf({linear({{0, 0}, {10, 0}, {20, 0}})}), square(50, 0, 10)}));
    InputProfile2* o = p->outline();
    o->shapes[0].selectAllPoints(nullptr, true);
    // Null for the position means that the selected points are the ones deleted.
    EXPECT_TRUE(p->deleteSelectedPoints(nullptr, false));
    ASSERT_EQ(o->shapes.count(), 1);
    // The square moves down to index 0 once the emptied shape is gone.
    EXPECT_EQ(o->shapes[0].baseCurves[0].point(0)->x, 50);
    // Nothing targeted.
    EXPECT_FALSE(p->deleteSelectedPoints(nullptr, false));
    EXPECT_EQ(o->shapes.count(), 1);
}

TEST_F(ProfileEditTest, DeletingAnInnerPointCutsTheShapeInTwo) {
    ProfileI* p =
        make(outlineOf({shapeOf({linear({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}})})}));
    InputProfile2* o = p->outline();
    const Vector2 at{20, 0};
    // The point is named by its position; nothing is selected here. Without (20, 0), two points
    // remain on each side.
    EXPECT_TRUE(p->deleteSelectedPoints(&at, false));
    // The pieces either side of the gap become separate shapes.
    ASSERT_EQ(o->shapes.count(), 2);
    EXPECT_EQ(o->shapes[0].baseCurves.count(), 1);
    EXPECT_EQ(o->shapes[1].baseCurves.count(), 1);
}

TEST_F(ProfileEditTest, TidyingSplitsBreaksAndDropsDegenerateEnds) {
    ProfileI* p = make(outlineOf({shapeOf(
        {linear({{0, 0}, {10, 0}}), linear({{0, 5}, {10, 5}}), linear({{0, 9}, {10, 9}})})}));
    InputProfile2* o = p->outline();
    // Each line ends at x = 10 and the next starts at x = 0, so there is a break at both joins and
    // three shapes result, in their old order.
    p->splitAtBreaks();
    ASSERT_EQ(o->shapes.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(o->shapes[i].baseCurves.count(), 1);
    EXPECT_EQ(o->shapes[2].baseCurves[0].point(0)->y, 9);

    // A shape starting with a Bezier stub of two coincident points loses it.
    Curve2 stub;
    stub.type = Curve2::Bezier;
    stub.appendPoint({0, 0});
    // About 0.014 away from the first point, so the match is made within a tolerance and not by
    // equality.
    stub.appendPoint({0.01, 0.01});
    stub.point(1)->pType = CurvePoint2::HANDLE_FIXED;
    ProfileI* q = make(outlineOf({shapeOf({stub, cubic({0, 0}, {0, 10}, {10, 10}, {10, 0})})}));
    q->removeDegenerateEndCurves();
    EXPECT_EQ(q->outline()->shapes[0].baseCurves.count(), 1);

    EXPECT_TRUE(q->removeShape(&q->outline()->shapes[0]));
    EXPECT_EQ(q->outline()->shapes.count(), 0);
    // The pointer is valid but belongs to the outline of p, so q must refuse it.
    EXPECT_FALSE(q->removeShape(&o->shapes[0]));
}

TEST_F(ProfileEditTest, AutoHandleTurnsPolylinesIntoCubics) {
    ProfileI* p = make(outlineOf({square(0, 0, 10)}));
    p->setAutoHandle(true);
    InputProfile2* o = p->outline();
    EXPECT_EQ(o->autoHandle, 1);
    for (const Curve2& c : o->shapes[0].baseCurves)
        EXPECT_EQ(c.type, Curve2::Bezier);
    // The square's five points form four edges, and each edge becomes a cubic of its own.
    EXPECT_EQ(o->shapes[0].baseCurves.count(), 4);
}

}  // namespace profile_edit_test
