/*
 * Tests makeBuiltinShape, which replaces a ProfileI's outline with the shape a number from 1 to 10
 * picks, fitted to a width and height. The first tests look at the outline in memory: size, preset
 * description and paint mode, then exact point positions, then what happens to earlier shapes and
 * to numbers outside the range. The last test sends each shape through a scene file and back, and
 * compares it field by field with the one built. Numbers in the file are rounded, so there the
 * expected values pass through asWritten first.
 */
#include "objects/builtin_shapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "objects/profile_i.h"
#include "scene/scene_loader.h"
#include "tests/geometry/curve_builders.h"
#include "tests/objects/profile_fixture.h"
#include "tests/support/scene_files.h"

namespace builtin_shapes_test {

using namespace curve_builders;
using profile_fixture::ProfileSceneTest;

std::vector<Vector2> points(const Curve2& c) {
    std::vector<Vector2> out;
    for (int i = 0; i < c.pointCount(); ++i)
        out.push_back(c.point(i)->position());
    return out;
}

// Compares positions in order, within 1e-9 because coordinates such as 100.0 / 3 have no exact
// binary form. The size is asserted first, since the loop indexes both lists by want's size. A
// failed ASSERT leaves only this helper, so the calling test still runs its remaining checks.
void expectPoints(const Curve2& c, const std::vector<Vector2>& want) {
    const std::vector<Vector2> got = points(c);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "point " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "point " << i;
    }
}

using BuiltinShapesTest = ProfileSceneTest;

TEST_F(BuiltinShapesTest, TenShapesAtTheirSizes) {
    struct Case {
        int number;
        int w, h;
        ShapePreset preset;
        bool closed;
        int paintMode;
    };
    // Shape 2 is the one row that expects paint mode 0. The lines, 2 and 3, have height 0, so
    // their box is flat and the bounds check below holds them to the axis within 1e-6.
    const Case cases[] = {
        {1, 20, 100, ShapePreset::CUSTOM, false, 2},   {2, 100, 0, ShapePreset::CUSTOM, false, 0},
        {3, 100, 0, ShapePreset::CUSTOM, false, 2},    {4, 40, 30, ShapePreset::RECT, true, 2},
        {5, 40, 30, ShapePreset::ROUND_RECT, true, 2}, {6, 50, 50, ShapePreset::ELLIPSE, true, 2},
        {7, 40, 30, ShapePreset::CUSTOM, true, 2},     {8, 40, 30, ShapePreset::POLY, true, 2},
        {9, 40, 30, ShapePreset::STAR, true, 2},       {10, 40, 30, ShapePreset::PLUS, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ProfileI* p = make(InputProfile2{});
        // No row expects 1, so the paint mode check below passes only if makeBuiltinShape sets the
        // mode itself.
        p->paintMode = 1;
        makeBuiltinShape(p, c.number, c.w, c.h);
        const InputProfile2& o = *p->outline();
        ASSERT_EQ(o.shapes.count(), 1);
        const CompositeCurve2& s = o.shapes[0];
        EXPECT_EQ(s.shapeType, c.preset);
        EXPECT_EQ(s.isClosed(), c.closed);
        EXPECT_EQ(p->paintMode, c.paintMode);
        ASSERT_GE(s.baseCurves.count(), 1);
        // Every shape fits its w x h box.
        Box2 box;
        p->outlineBounds(box, true);
        // Only an upper limit: a shape may be smaller than its box. The curve of shape 1 at 20 x
        // 100 has control points at x = 20 but bows out only to 3/8 * 20 + 3/8 * 20 = 15.
        EXPECT_LE(box.xMax - box.xMin, c.w + 1e-6);
        EXPECT_LE(box.yMax - box.yMin, c.h + 1e-6);
        if (c.preset != ShapePreset::CUSTOM) {
            EXPECT_DOUBLE_EQ(s.shapeWidth, c.w);
            EXPECT_DOUBLE_EQ(s.shapeHeight, c.h);
            // The kept preset description rebuilds the same curves.
            CompositeCurve2 rebuilt = s;
            rebuilt.rebuildShape();
            // The counts must match before the loop indexes both lists. The points are then
            // compared exactly, without a tolerance, so a rebuild has to repeat the same
            // arithmetic as the first build.
            ASSERT_EQ(rebuilt.baseCurves.count(), s.baseCurves.count());
            for (int k = 0; k < s.baseCurves.count(); ++k)
                EXPECT_EQ(points(rebuilt.baseCurves[k]), points(s.baseCurves[k])) << "curve " << k;
        }
    }
}

TEST_F(BuiltinShapesTest, CustomShapesHaveTheirPoints) {
    ProfileI* p = make(InputProfile2{});
    // Taller than wide: the cubic runs up the y axis from 0 to the height, with its control points
    // at thirds of the height and pushed out by the full width.
    makeBuiltinShape(p, 1, 20, 100);
    EXPECT_EQ(p->outline()->shapes[0].baseCurves[0].type, Curve2::Bezier);
    expectPoints(p->outline()->shapes[0].baseCurves[0],
                 {{0, 0}, {20, 100.0 / 3}, {20, 200.0 / 3}, {0, 100}});
    // Wider than tall: the ends now lie on the x axis, centred on 0 at plus and minus half the
    // width. The control points sit at thirds of the span, -50 + 100 / 3 = -50 / 3, raised by the
    // full height.
    makeBuiltinShape(p, 1, 100, 20);
    expectPoints(p->outline()->shapes[0].baseCurves[0],
                 {{-50, 0}, {-50.0 / 3, 20}, {50.0 / 3, 20}, {50, 0}});

    // A zero width turns the centred line upright, from -50 to 50 in y.
    makeBuiltinShape(p, 2, 0, 100);
    EXPECT_EQ(p->outline()->shapes[0].baseCurves[0].type, Curve2::Linear);
    expectPoints(p->outline()->shapes[0].baseCurves[0], {{0, -50}, {0, 50}});
    EXPECT_EQ(p->paintMode, 0);
    // The same upright line as shape 2, but held as a cubic with control points at thirds. Shape 2
    // has just left the paint mode at 0, so finding 2 afterwards shows that shape 3 sets it.
    makeBuiltinShape(p, 3, 0, 100);
    EXPECT_EQ(p->outline()->shapes[0].baseCurves[0].type, Curve2::Bezier);
    expectPoints(p->outline()->shapes[0].baseCurves[0],
                 {{0, -50}, {0, -50.0 / 3}, {0, 50.0 / 3}, {0, 50}});
    EXPECT_EQ(p->paintMode, 2);

    makeBuiltinShape(p, 7, 40, 30);
    std::vector<Vector2> triangle;
    // Neighbouring sides repeat the corner they share, so a position equal to the one before it is
    // dropped. Three sides of two points each give six positions and leave four: the three corners
    // and the start again, which shows that the outline closes.
    for (const Curve2& c : p->outline()->shapes[0].baseCurves)
        for (Vector2 v : points(c))
            if (triangle.empty() || !(triangle.back() == v)) triangle.push_back(v);
    ASSERT_EQ(triangle.size(), 4u);
    EXPECT_EQ(triangle[0], (Vector2{0, 15}));
    EXPECT_EQ(triangle[1], (Vector2{20, -15}));
    EXPECT_EQ(triangle[2], (Vector2{-20, -15}));
    EXPECT_EQ(triangle[3], (Vector2{0, 15}));
}

TEST_F(BuiltinShapesTest, ReplacesEveryShapeAndUnknownNumbersGiveOneEmptyShape) {
    // Starts from two shapes, so a count of 1 afterwards proves that the old ones are replaced
    // rather than added to.
    InputProfile2 two = outlineOf({ring({{0, 0}, {1, 0}, {1, 1}}), ring({{5, 5}, {6, 5}, {6, 6}})});
    ProfileI* p = make(two);
    const uint64_t before = p->outlineStamp();
    makeBuiltinShape(p, 6, 50, 50);
    EXPECT_EQ(p->outline()->shapes.count(), 1);
    EXPECT_GT(p->outlineStamp(), before);
    // 0 and 11 lie just outside the valid range, and -1 covers negative numbers. The outline still
    // gets one shape, but without curves. The paint mode is reset to 0 each time so that the 2
    // must come from the call.
    for (int number : {0, 11, -1}) {
        SCOPED_TRACE(number);
        p->paintMode = 0;
        makeBuiltinShape(p, number, 50, 50);
        ASSERT_EQ(p->outline()->shapes.count(), 1);
        EXPECT_EQ(p->outline()->shapes[0].baseCurves.count(), 0);
        EXPECT_EQ(p->paintMode, 2);
    }
    makeBuiltinShape(nullptr, 1, 20, 100);  // no profile: nothing to do
}

// A number as the scene writer's "%g" carries it.
double asWritten(double v) {
    // "%g" keeps six significant digits, so 100.0 / 3 comes back as 33.3333. An exact comparison
    // with the unrounded value would fail.
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return std::strtod(text, nullptr);
}

using BuiltinShapesFileTest = scene_files::WithSceneFiles<ProfileSceneTest>;

// Every built-in shape, in each of its forms, is read back from a scene file with the point
// positions, corners, curve flags and preset description as written. Point types come back as
// built, except that reading types the two control points of a lone open cubic from its
// positions: the ends of an open curve are corners, so both become broken handles whatever they
// were built as. After that one reading the file is stable: written again it reads back and
// writes the same bytes.
TEST_F(BuiltinShapesFileTest, EveryShapeReadsBackAsWritten) {
    constexpr int16_t kAsBuilt = -1;
    constexpr int16_t A = CurvePoint2::ANCHOR;
    constexpr int16_t F = CurvePoint2::HANDLE_FIXED;
    constexpr int16_t B = CurvePoint2::HANDLE_BROKEN;
    struct Case {
        int number;
        int w, h;
        std::vector<int16_t> built;  // types of the one cubic's points, when it is one
        int16_t middleBack;          // type of its two middle points once read back
    };
    // Shapes 1 and 3 appear in each orientation because their point types depend on it. Number 11
    // is no shape, so its row sends an outline without curves through the file.
    const Case cases[] = {
        {1, 20, 100, {A, F, F, A}, B},  // bulge
        {1, 100, 20, {A, A, A, A}, B},  // arch
        {1, 30, 30, {A, A, A, A}, B},   // arch: h <= w
        {2, 100, 0, {}, kAsBuilt},     {2, 0, 100, {}, kAsBuilt},  {3, 100, 0, {A, A, A, A}, B},
        {3, 0, 100, {A, F, F, A}, B},  {4, 40, 30, {}, kAsBuilt},  {5, 40, 30, {}, kAsBuilt},
        {6, 50, 50, {}, kAsBuilt},     {6, 100, 60, {}, kAsBuilt}, {7, 40, 30, {}, kAsBuilt},
        {8, 40, 30, {}, kAsBuilt},     {9, 40, 30, {}, kAsBuilt},  {10, 40, 30, {}, kAsBuilt},
        {11, 40, 30, {}, kAsBuilt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " at " + std::to_string(c.w) + " x " +
                     std::to_string(c.h));
        SceneX built;
        auto* p = new ProfileI(&built, "shape");
        makeBuiltinShape(p, c.number, c.w, c.h);
        const InputProfile2& want = *p->outline();
        // An empty list means that the row states nothing about the built types. The counts are
        // asserted because the loop reads exactly four points.
        if (!c.built.empty()) {
            ASSERT_EQ(want.shapes.count(), 1);
            ASSERT_EQ(want.shapes[0].baseCurves.count(), 1);
            const Curve2& cubic = want.shapes[0].baseCurves[0];
            ASSERT_EQ(cubic.pointCount(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(cubic.point(i)->pType, c.built[i]) << "built point " << i;
        }
        const std::string file = write(built, "shape.vlscene");

        // Loading into a separate scene means that whatever is found in it came from the file.
        SceneX back;
        ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
        auto* q = dynamic_cast<ProfileI*>(back.findProfile("shape"));
        ASSERT_NE(q, nullptr);
        const InputProfile2& got = *q->outline();
        ASSERT_EQ(got.shapes.count(), want.shapes.count());
        for (int s = 0; s < want.shapes.count(); ++s) {
            const CompositeCurve2& ws = want.shapes[s];
            const CompositeCurve2& gs = got.shapes[s];
            EXPECT_EQ(gs.closed, ws.closed);
            EXPECT_EQ(gs.shapeType, ws.shapeType);
            if (ws.shapeType != ShapePreset::CUSTOM) {
                EXPECT_EQ(gs.shapeX, asWritten(ws.shapeX));
                EXPECT_EQ(gs.shapeY, asWritten(ws.shapeY));
                EXPECT_EQ(gs.shapeWidth, asWritten(ws.shapeWidth));
                EXPECT_EQ(gs.shapeHeight, asWritten(ws.shapeHeight));
                for (int i = 0; i < kPresetParamCount; ++i)
                    EXPECT_EQ(gs.presetParams[i], asWritten(ws.presetParams[i])) << i;
            }
            ASSERT_EQ(gs.baseCurves.count(), ws.baseCurves.count());
            for (int k = 0; k < ws.baseCurves.count(); ++k) {
                SCOPED_TRACE(k);
                const Curve2& wc = ws.baseCurves[k];
                const Curve2& gc = gs.baseCurves[k];
                EXPECT_EQ(gc.type, wc.type);
                EXPECT_EQ(gc.flags, wc.flags);
                ASSERT_EQ(gc.pointCount(), wc.pointCount());
                for (int i = 0; i < wc.pointCount(); ++i) {
                    SCOPED_TRACE(i);
                    const CurvePoint2& a = *wc.point(i);
                    const CurvePoint2& b = *gc.point(i);
                    // Points 1 and 2 are the control points of a four-point cubic. Shape 1 at 20 x
                    // 100 is built as A, F, F, A and must come back as A, B, B, A; rows marked
                    // kAsBuilt expect the built type at every index.
                    const bool middle = i == 1 || i == 2;
                    EXPECT_EQ(b.pType, middle && c.middleBack != kAsBuilt ? c.middleBack : a.pType);
                    EXPECT_EQ(b.pCornerType, a.pCornerType);
                    EXPECT_EQ(b.x, asWritten(a.x));
                    EXPECT_EQ(b.y, asWritten(a.y));
                    EXPECT_EQ(b.pCornerRadius, asWritten(a.pCornerRadius));
                    EXPECT_EQ(b.pPointTightness, asWritten(a.pPointTightness));
                }
            }
        }
        const std::string first = readAll(file);
        const std::string second = readAll(write(back, "second.vlscene"));
        // Where reading changes the middle types, the second file is not held to the first. From
        // the second file on, every row must be stable, which the third file checks.
        if (c.middleBack == kAsBuilt) {
            EXPECT_EQ(second, first);
        }
        SceneX again;
        ASSERT_EQ(loadSceneFile(path("second.vlscene").c_str(), &again, false), 0)
            << commandErrorText;
        EXPECT_EQ(readAll(write(again, "third.vlscene")), second);
    }
}

}  // namespace builtin_shapes_test
