/*
 * Checks the curves that CompositeCurve2 builds for its preset shapes, along with the sliders, the
 * saved text and a few library shapes. The usual path is preset(), which sets type, size and
 * parameters and calls rebuildShape; the tests then compare baseCurves with coordinates worked out
 * by hand. Sharp outlines come out as one closed Linear curve that repeats its first point,
 * rounded ones as a ring of separate curves attached head to tail, which expectChained walks.
 * Parameter counts are limited on rebuild and on writing, so out-of-range values are tested on
 * both routes.
 */
#include "geometry/shape_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/composite_curve2.h"
#include "tests/scene/keyword_lines.h"

namespace shape_presets_test {

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;

constexpr double kTol = 1e-6;

void expectPoint(const CurvePoint2& p, double x, double y) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

// The point at radius r, a degrees counter-clockwise from +y.
Vector2 polar(double r, double a) {
    // Angle 0 is the top and 90 is (-r, 0), the direction in which polygon, star and gear vertices
    // are laid out.
    const double rad = a * 3.14159265358979 / 180;
    return {-r * std::sin(rad), r * std::cos(rad)};
}

CompositeCurve2 preset(ShapePreset type, double w, double h, std::vector<double> params) {
    CompositeCurve2 s;
    s.shapeType = type;
    s.shapeWidth = w;
    s.shapeHeight = h;
    // Parameters not given keep their defaults. The index is not checked, so params must not be
    // longer than presetParams.
    for (size_t i = 0; i < params.size(); ++i)
        s.presetParams[i] = params[i];
    // The curves follow the fields only through this call; a test that changes a field afterwards
    // has to rebuild again.
    s.rebuildShape();
    return s;
}

int countType(const CompositeCurve2& s, int16_t type) {
    int n = 0;
    for (const Curve2& c : s.baseCurves)
        n += c.type == type ? 1 : 0;
    return n;
}

// Consecutive curves meet and the last returns to the first (within what degrees turned with
// pi as 3.1415927 leave over a full turn).
void expectChained(const CompositeCurve2& s) {
    const int n = s.baseCurves.count();
    // Every curve needs at least one point, because lastPoint is dereferenced and points[0] read
    // without a check. The modulo pairs the last curve with the first.
    for (int i = 0; i < n; ++i) {
        const CurvePoint2* end = s.baseCurves[i].lastPoint();
        const CurvePoint2& start = s.baseCurves[(i + 1) % n].points[0];
        EXPECT_NEAR(end->x, start.x, 1e-5) << i;
        EXPECT_NEAR(end->y, start.y, 1e-5) << i;
    }
}

TEST(ShapePresets, NamesAndValues) {
    const char* names[] = {"CUSTOM",  "SQUARE", "RECT", "ROUND_RECT", "CIRCLE",
                           "ELLIPSE", "POLY",   "STAR", "PLUS",       "GEAR"};
    // The position in names is also the enumerator's value, so reordering either one breaks the
    // match. The lookups after the loop show that out-of-range values, lower case and empty text
    // fall back to CUSTOM.
    for (int i = 0; i < 10; ++i) {
        EXPECT_STREQ(CompositeCurve2::presetName(static_cast<ShapePreset>(i)), names[i]);
        EXPECT_EQ(CompositeCurve2::presetFromName(names[i]), static_cast<ShapePreset>(i));
    }
    EXPECT_STREQ(CompositeCurve2::presetName(static_cast<ShapePreset>(12)), "CUSTOM");
    EXPECT_STREQ(CompositeCurve2::presetName(static_cast<ShapePreset>(-1)), "CUSTOM");
    EXPECT_EQ(CompositeCurve2::presetFromName("star"), ShapePreset::CUSTOM);
    EXPECT_EQ(CompositeCurve2::presetFromName(""), ShapePreset::CUSTOM);
}

TEST(ShapePresets, RectanglesAndRoundedRectangles) {
    // SQUARE takes width and height as given, 4 by 2 here, and does not force equal sides. The
    // outline runs clockwise from the lower left and repeats its first corner as the fifth point.
    const CompositeCurve2 rect = preset(ShapePreset::SQUARE, 4, 2, {});
    ASSERT_EQ(rect.baseCurves.count(), 1);
    const Curve2& r = rect.baseCurves[0];
    ASSERT_EQ(r.pointCount(), 5);
    expectPoint(r.points[0], -2, -1);
    expectPoint(r.points[1], -2, 1);
    expectPoint(r.points[2], 2, 1);
    expectPoint(r.points[3], 2, -1);
    expectPoint(r.points[4], -2, -1);
    EXPECT_EQ(r.flags, Curve2::closed);

    // 100 x 50 at roundness 0.5: r = 25, no straight sides left and right.
    const CompositeCurve2 round = preset(ShapePreset::ROUND_RECT, 100, 50, {0.5});
    // The radius is 0.5 times the short side and so uses up the full height of 50. Four corner
    // arcs and the top and bottom lines remain, each line being 100 - 2 * 25 = 50 long.
    ASSERT_EQ(round.baseCurves.count(), 6);
    EXPECT_EQ(countType(round, Curve2::Bezier), 4);
    const Curve2& topLeft = round.baseCurves[0];
    const double q = 25 * kCircleHandleFactor;
    expectPoint(topLeft.points[0], -50, 0);
    expectPoint(topLeft.points[1], -50, q);
    expectPoint(topLeft.points[2], -25 - q, 25);
    expectPoint(topLeft.points[3], -25, 25);
    EXPECT_EQ(topLeft.points[1].pType, CurvePoint2::HANDLE_FIXED);
    const Curve2& top = round.baseCurves[1];
    EXPECT_EQ(top.type, Curve2::Linear);
    EXPECT_NEAR(top.length, 50, kTol);
    for (const Curve2& c : round.baseCurves)
        EXPECT_EQ(c.flags, Curve2::attachedHead | Curve2::attachedTail);
    expectChained(round);

    // Roundness 0 is the plain rectangle; a roundness beyond half the short side is held.
    const CompositeCurve2 sharp = preset(ShapePreset::ROUND_RECT, 100, 50, {0});
    ASSERT_EQ(sharp.baseCurves.count(), 1);
    EXPECT_EQ(sharp.baseCurves[0].pointCount(), 5);
    const CompositeCurve2 full = preset(ShapePreset::ROUND_RECT, 50, 50, {3});
    // With the radius held at 25, the arcs use up both sides of 50 and no straight line is left.
    EXPECT_EQ(full.baseCurves.count(), 4);

    // The builder records the preset, also at roundness 0.
    CompositeCurve2 built;
    // Called directly, the builder takes the absolute value of the width. A negative width set as
    // shapeWidth fares differently: the star in RebuildPlacesAndGuards gets no points from it.
    built.buildRoundRect(-30, 20, 0);
    EXPECT_EQ(built.shapeType, ShapePreset::ROUND_RECT);
    EXPECT_EQ(built.shapeWidth, 30);
    EXPECT_EQ(built.presetParams[0], 0);
}

TEST(ShapePresets, Ellipse) {
    const CompositeCurve2 e = preset(ShapePreset::ELLIPSE, 4, 2, {});
    ASSERT_EQ(e.baseCurves.count(), 4);
    const Curve2& first = e.baseCurves[0];
    // Four quarters run clockwise from the top. Each handle lies kCircleHandleFactor times a half
    // axis from its end point: the half width 2 for the handle at the top, the half height 1 for
    // the one at the right.
    expectPoint(first.points[0], 0, 1);
    expectPoint(first.points[1], 2 * kCircleHandleFactor, 1);
    expectPoint(first.points[2], 2, kCircleHandleFactor);
    expectPoint(first.points[3], 2, 0);
    expectPoint(e.baseCurves[2].points[3], -2, 0);
    expectChained(e);
    // A circle's quarter is within 0.03% of the true arc.
    const CompositeCurve2 c = preset(ShapePreset::CIRCLE, 2, 2, {});
    const Vector2 mid = c.baseCurves[1].evaluate(0.5, nullptr);
    EXPECT_NEAR(mid.length(), 1, 3e-4);
}

TEST(ShapePresets, RegularPolygons) {
    struct Case {
        int sides;
        double firstAngle;
    };
    // With an even count the first vertex is turned by half a step, 180 / n: 30 degrees for 6
    // sides and 10 for 18. With an odd count it stands at the top.
    for (const Case k : {Case{6, 30}, Case{5, 0}, Case{3, 0}, Case{18, 10}}) {
        SCOPED_TRACE(k.sides);
        const CompositeCurve2 s = preset(ShapePreset::POLY, 20, 10, {double(k.sides)});
        ASSERT_EQ(s.baseCurves.count(), 1);
        const Curve2& c = s.baseCurves[0];
        ASSERT_EQ(c.pointCount(), k.sides + 1);
        const Vector2 p = polar(5, k.firstAngle);
        // The polygon is laid out on a circle of half the height, 5, and x is then stretched by
        // width / height = 2.
        expectPoint(c.points[0], p.x * 2, p.y);
        EXPECT_EQ(c.points[k.sides].position(), c.points[0].position());
        EXPECT_EQ(c.flags, Curve2::closed);
    }
    // An even polygon has a flat top edge.
    const CompositeCurve2 hex = preset(ShapePreset::POLY, 10, 10, {6});
    EXPECT_NEAR(hex.baseCurves[0].points[0].y, hex.baseCurves[0].points[5].y, 1e-6);
    // Negative or zero sides build a curve without points.
    for (int n : {-2, 0}) {
        CompositeCurve2 s;
        // Calling buildPoly directly bypasses the limit that rebuildShape puts on the count, which
        // would have made a triangle of a count of 0.
        s.buildPoly(10, 10, n);
        ASSERT_EQ(s.baseCurves.count(), 1);
        EXPECT_EQ(s.baseCurves[0].pointCount(), 0);
    }
}

TEST(ShapePresets, Stars) {
    const CompositeCurve2 sharp = preset(ShapePreset::STAR, 10, 10, {5, 0.5, 0, 0});
    ASSERT_EQ(sharp.baseCurves.count(), 1);
    const Curve2& s = sharp.baseCurves[0];
    ASSERT_EQ(s.pointCount(), 11);
    // Depth 0.5 becomes 0.5 * 0.9 + 0.02 = 0.47 of the radius, leaving the valleys at 0.53 * 5 =
    // 2.65. Five tips, five valleys and the repeated first point make the 11 points.
    const double valleyRadius = (1 - (0.5 * 0.9 + 0.02)) * 5;
    expectPoint(s.points[0], 0, 5);
    const Vector2 v1 = polar(valleyRadius, 36);
    expectPoint(s.points[1], v1.x, v1.y);
    EXPECT_EQ(s.flags, Curve2::closed);  // the link update closes it

    const CompositeCurve2 round = preset(ShapePreset::STAR, 20, 10, {5, 0.5, 0.1, 0});
    // A tip roundness of 0.1 turns the single outline into one Bezier curve per edge, two for each
    // of the five tips. The handle distance d at a tip is 0.1 times the radius 5.
    ASSERT_EQ(round.baseCurves.count(), 10);
    EXPECT_EQ(countType(round, Curve2::Bezier), 10);
    const Curve2& tipToValley = round.baseCurves[0];
    // Leaving the tip: offset -d = -0.5 sideways, then x stretched by 2.
    expectPoint(tipToValley.points[0], 0, 5);
    expectPoint(tipToValley.points[1], -0.5 * 2, 5);
    // Arriving at a valley of roundness 0: the handle sits on the vertex.
    EXPECT_NEAR(tipToValley.points[2].x, tipToValley.points[3].x, 1e-12);
    EXPECT_NEAR(tipToValley.points[2].y, tipToValley.points[3].y, 1e-12);
    const Curve2& valleyToTip = round.baseCurves[1];
    const Vector2 tip = polar(5, 72);
    // At 72 degrees the sideways direction is (cos 72, sin 72). The handle sits 0.5 along it from
    // the tip, on the clockwise side that the curve comes from, and x is stretched only after the
    // addition.
    const Vector2 arriving = Vector2{0.5 * std::cos(72 * 3.14159265358979 / 180),
                                     0.5 * std::sin(72 * 3.14159265358979 / 180)} +
                             tip;
    expectPoint(valleyToTip.points[2], arriving.x * 2, arriving.y);
    expectChained(round);
    // The closing joint has to match exactly, a stricter demand than the 1e-5 of expectChained.
    EXPECT_TRUE(round.baseCurves[9].lastPoint()->position() ==
                round.baseCurves[0].points[0].position());
}

TEST(ShapePresets, PlusSigns) {
    const CompositeCurve2 plus = preset(ShapePreset::PLUS, 10, 20, {0.5, 0.5, 0.5, 0.5});
    ASSERT_EQ(plus.baseCurves.count(), 1);
    const Curve2& c = plus.baseCurves[0];
    // Twelve corners and the repeated first one. The vertical bar spans half the width of 10, from
    // -2.5 to 2.5, and the horizontal one half the height of 20, from -5 to 5.
    ASSERT_EQ(c.pointCount(), 13);
    // a = b = 0.25: centred bars half the size wide.
    expectPoint(c.points[0], -2.5, -10);
    expectPoint(c.points[2], 2.5, -5);
    expectPoint(c.points[3], 5, -5);
    expectPoint(c.points[9], -5, 5);
    expectPoint(c.points[12], -2.5, -10);
    // An offset of 1 moves the vertical bar right by half its free room.
    const CompositeCurve2 moved = preset(ShapePreset::PLUS, 10, 20, {0.5, 0.5, 1, 0.5});
    // The free room is 10 - 5 = 5, so the bar's left edge moves from -2.5 to 0 and its right edge
    // reaches the outline at 5. An offset of 0.5 is the centred position.
    expectPoint(moved.baseCurves[0].points[0], 0, -10);
    expectPoint(moved.baseCurves[0].points[1], 5, -10);
}

TEST(ShapePresets, Gears) {
    struct Case {
        const char* what;
        double tipWidth, valleyWidth;
        int curvesPerTooth, bezierPerTooth;
    };
    // A full tooth is a tip arc, a flank, a valley arc and another flank. Tip width 0 drops the
    // tip arc, while it is valley width 1, not 0, that drops the valley arc. Flanks are straight,
    // so only the arcs count as Bezier curves.
    const Case cases[] = {
        {"tips and valleys", 0.5, 0.5, 4, 2},
        {"no tips", 0, 0.5, 3, 1},
        {"no valleys", 0.5, 1, 3, 1},
        {"neither", 0, 1, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const CompositeCurve2 g =
            preset(ShapePreset::GEAR, 10, 10, {8, k.tipWidth, k.valleyWidth, 0.3, 0.7});
        ASSERT_EQ(g.baseCurves.count(), 8 * k.curvesPerTooth);
        EXPECT_EQ(countType(g, Curve2::Bezier), 8 * k.bezierPerTooth);
        expectChained(g);
        for (const Curve2& c : g.baseCurves)
            EXPECT_EQ(c.flags, Curve2::attachedHead | Curve2::attachedTail);
    }
    // Without tips the last flank ends exactly on the first flank's start.
    const CompositeCurve2 g = preset(ShapePreset::GEAR, 10, 10, {7, 0, 0.5, 0.3});
    EXPECT_EQ(g.baseCurves.fromEnd(0)->lastPoint()->position(),
              g.baseCurves[0].points[0].position());
    // Tip of tooth 0: centred on +y at the outer radius; valley at the inner one.
    const CompositeCurve2 t = preset(ShapePreset::GEAR, 10, 10, {4, 0.5, 0.5, 0.4});
    const Curve2& tip = t.baseCurves[0];
    // Four teeth have a pitch of 90 degrees, and tip width 0.5 gives an arc of 45, from -22.5 to
    // 22.5. The valley is centred on 45 and begins at 22.5 as well, so the flank between them is
    // radial. Depth 0.4 puts the valley at 5 * (1 - 0.4) = 3. Curve 1 is that flank, hence index 2
    // for the valley.
    const Vector2 start = polar(5, -22.5);
    expectPoint(tip.points[0], start.x, start.y);
    const Vector2 valleyStart = polar(3, 45 - 22.5);
    expectPoint(t.baseCurves[2].points[0], valleyStart.x, valleyStart.y);
}

TEST(ShapePresets, RebuildPlacesAndGuards) {
    CompositeCurve2 s = preset(ShapePreset::RECT, 4, 2, {});
    s.shapeX = 10;
    s.shapeY = 5;
    s.rotAngle = 90;
    s.closed = 0;
    s.rebuildShape();
    const Curve2& c = s.baseCurves[0];
    // Rotated first, then moved: (-2, -1) turns to (1, -2).
    expectPoint(c.points[0], 11, 3);
    // The opposite corner (2, 1) turns to (-1, 2) before the move by (10, 5).
    expectPoint(c.points[2], 9, 7);
    EXPECT_EQ(s.closed, 0u);  // the shape's own bit is the caller's

    // A width that is not greater than zero, NaN included, still yields one Linear curve without
    // points, so reading baseCurves[0] stays valid.
    for (double w : {0.0, -3.0, std::nan("")}) {
        CompositeCurve2 flat = preset(ShapePreset::STAR, w, 5, {5, 0.5, 0, 0});
        ASSERT_EQ(flat.baseCurves.count(), 1);
        EXPECT_EQ(flat.baseCurves[0].type, Curve2::Linear);
        EXPECT_EQ(flat.baseCurves[0].pointCount(), 0);
    }

    // Counts set by code outside the sliders' ranges build the nearest allowed shape.
    struct Case {
        ShapePreset type;
        double count;
        int curves, points;
    };
    // Counts are held to 3..18 sides for POLY, 3..38 points for STAR and 2..37 teeth for GEAR, and
    // NaN gives the minimum. A sharp star of n points has 2n + 1 curve points, so 38 gives 77.
    // 1e300 does not fit an int, so the limit has to be applied before any conversion. An expected
    // points value of 0 means that the number is not compared.
    const Case cases[] = {
        {ShapePreset::POLY, 0, 1, 4},
        {ShapePreset::POLY, 1e9, 1, 19},
        {ShapePreset::POLY, std::nan(""), 1, 4},
        {ShapePreset::STAR, -7, 1, 7},
        {ShapePreset::STAR, 1e300, 1, 77},
        {ShapePreset::GEAR, 0, 2 * 4, 0},
        {ShapePreset::GEAR, 1e12, 37 * 4, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        const CompositeCurve2 p = preset(k.type, 10, 10, {k.count, 0.5, 0, 0});
        EXPECT_EQ(p.baseCurves.count(), k.curves);
        if (k.points) {
            EXPECT_EQ(p.baseCurves[0].pointCount(), k.points);
        }
    }
}

TEST(ShapePresets, Sliders) {
    struct Case {
        ShapePreset type;
        std::vector<double> params;
        std::vector<double> positions;
        std::vector<const char*> labels;
    };
    // Positions run from 0 to 1 over a parameter's range: 9 sides give (9 - 3) / (18 - 3) = 0.4,
    // and 10 star points give (10 - 3) / (38 - 3) = 0.2. Roundness is doubled because its largest
    // value is 0.5. The two PLUS thicknesses run backwards, so 0.75 reads as 0.25.
    const Case cases[] = {
        {ShapePreset::ROUND_RECT, {0.25}, {0.5}, {"Roundness"}},
        {ShapePreset::POLY, {9}, {0.4}, {"Number of Sides"}},
        {ShapePreset::STAR,
         {10, 0.1, 0.2, 0.3},
         {0.2, 0.1, 0.2, 0.3},
         {"Number of Sides", "Valley Depth", "Tip Roundness", "Valley Roundness"}},
        {ShapePreset::PLUS,
         {0.75, 0.25, 0.5, 0.1},
         {0.25, 0.75, 0.5, 0.1},
         {"Horizontal Thickness", "Vertical Thickness", "Horizontal Offset", "Vertical Offset"}},
        {ShapePreset::GEAR,
         {9, 0.1, 0.2, 0.3, 0.4},
         {0.2, 0.1, 0.2, 0.3, 0.4},
         {"Number of Teeth", "Tip Width", "Valley Width", "Valley Depth", "Hole Size"}},
        {ShapePreset::ELLIPSE, {}, {}, {}},
        {ShapePreset::CUSTOM, {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(CompositeCurve2::presetName(k.type));
        CompositeCurve2 s;
        s.shapeType = k.type;
        for (size_t i = 0; i < k.params.size(); ++i)
            s.presetParams[i] = k.params[i];
        double positions[kPresetParamCount];
        const char* labels[kPresetParamCount];
        ASSERT_EQ(s.getPresetSliders(positions, labels), static_cast<int>(k.labels.size()));
        for (int i = 0; i < kPresetParamCount; ++i) {
            if (i < static_cast<int>(k.labels.size())) {
                EXPECT_NEAR(positions[i], k.positions[i], 1e-12) << i;
                EXPECT_STREQ(labels[i], k.labels[i]);
            } else {
                // Unused slots get -1 and a null label. As -1 is also the value that
                // setPresetSliders skips, the whole array can be handed back below.
                EXPECT_EQ(positions[i], -1) << i;
                EXPECT_EQ(labels[i], nullptr);
            }
        }
        // Setting the positions read gives the parameters back.
        CompositeCurve2 t;
        t.shapeType = k.type;
        t.setPresetSliders(positions);
        for (size_t i = 0; i < k.params.size(); ++i)
            EXPECT_NEAR(t.presetParams[i], k.params[i], 1e-12) << i;
    }

    // Only positions other than -1 are stored.
    CompositeCurve2 star = preset(ShapePreset::STAR, 10, 10, {5, 0.5, 0, 0});
    const double positions[kPresetParamCount] = {0.5, -1, -1, -1, -1};
    star.setPresetSliders(positions);
    // The stored value is 3 + 0.5 * 35, kept with its fraction; the builder makes 20 points of it,
    // hence 2 * 20 + 1 curve points.
    EXPECT_EQ(star.presetParams[0], 20.5);
    EXPECT_EQ(star.presetParams[1], 0.5);
    star.rebuildShape();
    EXPECT_EQ(star.baseCurves[0].pointCount(), 41);  // 20 points
}

TEST(ShapePresets, SavedGearKeepsItsParameters) {
    CompositeCurve2 g = preset(ShapePreset::GEAR, 10, 10, {12, 0.4, 0.3, 0.2, 0.9});
    g.updateLinks();
    const std::string text = writeLines(g);
    EXPECT_NE(text.find("gearNumSides 12\n"), std::string::npos);
    // Any number in the text that contained these digits would fail the search too, so changing
    // the size or another parameter may call for a different hole value. As the hole size is not
    // written, it reads back as 0.
    EXPECT_EQ(text.find("0.9"), std::string::npos);  // no hole size
    CompositeCurve2 back;
    ASSERT_EQ(readLines(back, plainLines(text) + "end CompositeCurve2\n"), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back.presetParams[i], g.presetParams[i]) << i;
    EXPECT_EQ(back.presetParams[4], 0);
    EXPECT_EQ(back.baseCurves.count(), g.baseCurves.count());
    EXPECT_EQ(writeLines(back), text);

    // Every preset survives write, read, write byte for byte.
    for (int type = 1; type <= 9; ++type) {
        SCOPED_TRACE(type);
        // One list serves every type, so 5 is a side count for some and an oversized roundness or
        // thickness for others. Position and rotation take part in the round trip as well.
        CompositeCurve2 s =
            preset(static_cast<ShapePreset>(type), 7.5, 3.25, {5, 0.35, 0.15, 0.05, 0.5});
        s.shapeX = -2;
        s.rotAngle = 33;
        s.rebuildShape();
        s.updateLinks();
        const std::string first = writeLines(s);
        CompositeCurve2 r;
        ASSERT_EQ(readLines(r, plainLines(first) + "end CompositeCurve2\n"), 0);
        EXPECT_EQ(writeLines(r), first);
        EXPECT_EQ(r.isClosed(), s.isClosed());
    }
}

// A count never set (0) or beyond the slider's range is written as the builders use it, so the
// file reads back to the same text.
TEST(ShapePresets, CountsOutsideTheirRangeRoundTrip) {
    const struct {
        ShapePreset type;
        double count;
        const char* line;
    } cases[] = {
        {ShapePreset::STAR, 0, "starNumSides 3\n"},
        {ShapePreset::POLY, 0, "polyNumSides 3\n"},
        {ShapePreset::GEAR, -4, "gearNumSides 2\n"},
        {ShapePreset::POLY, 1e9, "polyNumSides "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CompositeCurve2 s;
        s.shapeType = c.type;
        s.shapeWidth = 4;
        s.shapeHeight = 4;
        s.presetParams[0] = c.count;
        // rebuildShape has not run, so the writer itself has to apply the limits. Reading then
        // stores the limited count, and the second text equals the first. For 1e9 only the key is
        // searched for, not the number.
        const std::string first = writeLines(s);
        EXPECT_NE(first.find(c.line), std::string::npos) << first;
        CompositeCurve2 back;
        ASSERT_EQ(readLines(back, plainLines(first) + "end CompositeCurve2\n"), 0);
        EXPECT_EQ(writeLines(back), first);
    }
}

TEST(ShapePresets, BuiltinLibraryShapes) {
    CompositeCurve2 s;
    buildBuiltinShape1(s, 6, 3);
    ASSERT_EQ(s.baseCurves.count(), 1);
    const Curve2& arch = s.baseCurves[0];
    EXPECT_EQ(arch.type, Curve2::Bezier);
    expectPoint(arch.points[1], -1, 3);
    EXPECT_EQ(arch.points[1].pType, CurvePoint2::ANCHOR);
    EXPECT_NEAR(arch.evaluate(0.5, nullptr).y, 2.25, 1e-12);  // highest point 3h/4

    // The narrow width takes another case: the handle is HANDLE_FIXED and sits at y = 2, below the
    // height of 3. Each call replaces the curves of the one before, which is why s can be reused
    // and index 0 read throughout.
    buildBuiltinShape1(s, 1, 3);
    expectPoint(s.baseCurves[0].points[2], 1, 2);
    EXPECT_EQ(s.baseCurves[0].points[2].pType, CurvePoint2::HANDLE_FIXED);

    buildBuiltinShape2(s, 4, 0, 0);
    ASSERT_EQ(s.baseCurves[0].pointCount(), 2);
    expectPoint(s.baseCurves[0].points[1], 2, 0);
    buildBuiltinShape2(s, 0, 4, 0);
    expectPoint(s.baseCurves[0].points[0], 0, -2);
    // A last argument of 1 adds two inner points at the thirds: a length of 6 runs from -3 through
    // -1 and 1 to 3. The inner point checked is HANDLE_FIXED on the vertical line but ANCHOR on
    // the horizontal one.
    buildBuiltinShape2(s, 0, 6, 1);
    ASSERT_EQ(s.baseCurves[0].pointCount(), 4);
    expectPoint(s.baseCurves[0].points[1], 0, -1);
    EXPECT_EQ(s.baseCurves[0].points[1].pType, CurvePoint2::HANDLE_FIXED);
    buildBuiltinShape2(s, 6, 0, 1);
    expectPoint(s.baseCurves[0].points[2], 1, 0);
    EXPECT_EQ(s.baseCurves[0].points[2].pType, CurvePoint2::ANCHOR);

    s.shapeType = ShapePreset::STAR;
    buildBuiltinShape7(s, 2, 2);
    // The builder resets the type, since STAR would no longer describe the curves it leaves
    // behind.
    EXPECT_EQ(s.shapeType, ShapePreset::CUSTOM);
    // Three corners and the repeated first one, which is what makes isClosed hold below.
    ASSERT_EQ(s.baseCurves[0].pointCount(), 4);
    expectPoint(s.baseCurves[0].points[1], 1, -1);
    EXPECT_TRUE(s.isClosed());
}

}  // namespace shape_presets_test
