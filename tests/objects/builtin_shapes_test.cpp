#include "objects/builtin_shapes.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/profile_i.h"
#include "tests/geometry/curve_builders.h"
#include "tests/objects/profile_fixture.h"

namespace builtin_shapes_test {

using namespace curve_builders;
using profile_fixture::ProfileSceneTest;

std::vector<Vector2> points(const Curve2& c) {
    std::vector<Vector2> out;
    for (int i = 0; i < c.pointCount(); ++i)
        out.push_back(c.point(i)->position());
    return out;
}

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
        EXPECT_LE(box.xMax - box.xMin, c.w + 1e-6);
        EXPECT_LE(box.yMax - box.yMin, c.h + 1e-6);
        if (c.preset != ShapePreset::CUSTOM) {
            EXPECT_DOUBLE_EQ(s.shapeWidth, c.w);
            EXPECT_DOUBLE_EQ(s.shapeHeight, c.h);
            // The kept preset description rebuilds the same curves.
            CompositeCurve2 rebuilt = s;
            rebuilt.rebuildShape();
            ASSERT_EQ(rebuilt.baseCurves.count(), s.baseCurves.count());
            for (int k = 0; k < s.baseCurves.count(); ++k)
                EXPECT_EQ(points(rebuilt.baseCurves[k]), points(s.baseCurves[k])) << "curve " << k;
        }
    }
}

TEST_F(BuiltinShapesTest, CustomShapesHaveTheirPoints) {
    ProfileI* p = make(InputProfile2{});
    makeBuiltinShape(p, 1, 20, 100);
    EXPECT_EQ(p->outline()->shapes[0].baseCurves[0].type, Curve2::Bezier);
    expectPoints(p->outline()->shapes[0].baseCurves[0],
                 {{0, 0}, {20, 100.0 / 3}, {20, 200.0 / 3}, {0, 100}});
    makeBuiltinShape(p, 1, 100, 20);
    expectPoints(p->outline()->shapes[0].baseCurves[0],
                 {{-50, 0}, {-50.0 / 3, 20}, {50.0 / 3, 20}, {50, 0}});

    makeBuiltinShape(p, 2, 0, 100);
    EXPECT_EQ(p->outline()->shapes[0].baseCurves[0].type, Curve2::Linear);
    expectPoints(p->outline()->shapes[0].baseCurves[0], {{0, -50}, {0, 50}});
    EXPECT_EQ(p->paintMode, 0);
    makeBuiltinShape(p, 3, 0, 100);
    EXPECT_EQ(p->outline()->shapes[0].baseCurves[0].type, Curve2::Bezier);
    expectPoints(p->outline()->shapes[0].baseCurves[0],
                 {{0, -50}, {0, -50.0 / 3}, {0, 50.0 / 3}, {0, 50}});
    EXPECT_EQ(p->paintMode, 2);

    makeBuiltinShape(p, 7, 40, 30);
    std::vector<Vector2> triangle;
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
    InputProfile2 two = outlineOf({ring({{0, 0}, {1, 0}, {1, 1}}), ring({{5, 5}, {6, 5}, {6, 6}})});
    ProfileI* p = make(two);
    const uint64_t before = p->outlineStamp();
    makeBuiltinShape(p, 6, 50, 50);
    EXPECT_EQ(p->outline()->shapes.count(), 1);
    EXPECT_GT(p->outlineStamp(), before);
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

}  // namespace builtin_shapes_test
