#include "geometry/input_profile2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/knot_fractions.h"
#include "geometry/outline_joints.h"
#include "tests/geometry/curve_builders.h"

namespace input_profile2_bevel_test {

using curve_builders::linear;
using curve_builders::shapeOf;

// A Bezier curve of the given points, all anchors until normalised.
Curve2 bezier(std::initializer_list<Vector2> pts) {
    Curve2 c = linear(pts);
    c.type = Curve2::Bezier;
    c.computeLength();
    return c;
}

Vector2 at(const CompositeCurve2& s, int curve, int point) {
    return s.baseCurves[curve].points[point].position();
}

TEST(InputProfile2Bevel, OrientBevelReversesADownwardOutlineWhole) {
    InputProfile2 outline;
    outline.shapes.append(shapeOf({linear({{20, 60}, {30, 40}})}));  // upward enough to be kept
    outline.shapes.append(shapeOf({linear({{0.02, 99.97}, {10, 50}}), linear({{10, 50}, {0, 0}})}));
    outline.orientBevel();
    // The second shape ran down: every shape is reversed and the ends snap.
    EXPECT_EQ(at(outline.shapes[1], 0, 0).y, 0);
    EXPECT_EQ(at(outline.shapes[1], 1, 1).x, 0);
    EXPECT_EQ(at(outline.shapes[1], 1, 1).y, 100);
    EXPECT_EQ(at(outline.shapes[0], 0, 0).x, 30);
    EXPECT_EQ(outline.shapes[1].baseCurves[1].length, distance2D({10, 50}, {0, 100}));

    // An open shape with an end below y = 0 never makes the outline turn.
    InputProfile2 low;
    low.shapes.append(shapeOf({linear({{0, 100}, {0, -5}})}));
    low.orientBevel();
    EXPECT_EQ(at(low.shapes[0], 0, 0).y, 100);

    // Closed shapes are not looked at.
    InputProfile2 closedOnly;
    closedOnly.shapes.append(shapeOf({linear({{0, 90}, {50, 10}, {0, 10}, {0, 90}})}));
    closedOnly.orientBevel();
    EXPECT_EQ(at(closedOnly.shapes[0], 0, 0).y, 90);
}

TEST(InputProfile2Bevel, SnapBoundsAreInclusive) {
    struct Case {
        Vector2 in;
        Vector2 out;
    };
    const Case cases[] = {
        {{0.05, -0.05}, {0, 0}},  {{-0.03, 100.05}, {0, 100}}, {{0.06, 0}, {0.06, 0}},
        {{0, 0.051}, {0, 0.051}}, {{0, 99.95}, {0, 100}},      {{-0.05, 99.94}, {-0.05, 99.94}},
        {{50, 0}, {50, 0}},
    };
    for (const Case& c : cases) {
        InputProfile2 outline;
        Curve2 curve = bezier({{40, 40}, c.in});
        curve.points[1].pType = CurvePoint2::HANDLE_BROKEN;  // handles snap as well
        outline.shapes.append(shapeOf({curve}));
        outline.snapBevelEndpoints();
        const Vector2 p = at(outline.shapes[0], 0, 1);
        EXPECT_EQ(p.x, c.out.x) << c.in.x << ", " << c.in.y;
        EXPECT_EQ(p.y, c.out.y) << c.in.x << ", " << c.in.y;
    }
}

TEST(InputProfile2Bevel, EndPointsOfOpenShapesLowerFirst) {
    DynArray<Vector2> lower;
    DynArray<Vector2> upper;
    InputProfile2 empty;
    EXPECT_EQ(empty.bevelEndPoints(lower, upper), -1);
    InputProfile2 onePoint;
    onePoint.shapes.append(shapeOf({linear({{0, 0}})}));
    EXPECT_EQ(onePoint.bevelEndPoints(lower, upper), -1);

    InputProfile2 outline;
    outline.shapes.append(shapeOf({linear({{0, 0}, {5, 50}, {0, 100}})}));
    outline.shapes.append(shapeOf({linear({{0, 0}, {10, 0}, {10, 10}, {0, 0}})}));  // closed
    outline.shapes.append(shapeOf({linear({{3, 80}, {4, 20}})}));
    ASSERT_EQ(outline.bevelEndPoints(lower, upper), 0);
    ASSERT_EQ(lower.count(), 2);
    ASSERT_EQ(upper.count(), 2);
    EXPECT_EQ(upper[0].y, 100);
    EXPECT_EQ(lower[1].y, 20);  // swapped
    EXPECT_EQ(upper[1].y, 80);
}

TEST(InputProfile2Bevel, NormalizeRaisesQuadraticsToTheSameCurve) {
    InputProfile2 outline;
    Curve2 quad = bezier({{0, 0}, {3, 6}, {9, 0}});
    quad.points[1].pType = CurvePoint2::HANDLE_FIXED;
    outline.shapes.append(shapeOf({quad}));
    outline.normalizeCurves();
    const Curve2& c = outline.shapes[0].baseCurves[0];
    ASSERT_EQ(c.pointCount(), 4);
    EXPECT_EQ(c.points[0].pType, CurvePoint2::ANCHOR);
    EXPECT_NE(c.points[1].pType, CurvePoint2::ANCHOR);
    // The point inserted by the raise is a handle, not an anchor.
    EXPECT_NE(c.points[2].pType, CurvePoint2::ANCHOR);
    EXPECT_EQ(c.points[3].pType, CurvePoint2::ANCHOR);
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        const Vector2 q = quad.evaluate(t, nullptr);
        const Vector2 r = c.evaluate(t, nullptr);
        EXPECT_NEAR(q.x, r.x, 1e-9) << t;
        EXPECT_NEAR(q.y, r.y, 1e-9) << t;
    }
}

// Deferred, the raised quadratics' lengths are those of the eager normalisation wherever they
// are read: in copies of the outline and in the length walks of its shapes.
TEST(InputProfile2Bevel, NormalizeCanDeferTheRaisedLengths) {
    InputProfile2 outline;
    outline.shapes.append(shapeOf({bezier({{0, 0}, {3, 6}, {9, 0}}), linear({{9, 0}, {0, 0}})}));
    InputProfile2 eager(outline);
    eager.normalizeCurves();
    outline.normalizeCurves(true);
    CompositeCurve2& deferred = outline.shapes[0];
    ASSERT_TRUE(deferred.baseCurves[0].lengthDeferred());
    EXPECT_FALSE(deferred.baseCurves[1].lengthDeferred());  // only raised curves wait
    CompositeCurve2& computed = eager.shapes[0];
    const InputProfile2 copy(outline);
    EXPECT_EQ(copy.shapes[0].baseCurves[0].length, computed.baseCurves[0].length);
    EXPECT_GT(computed.baseCurves[0].length, 0.0);

    Vector2 at{9, 0};
    Vector2 eagerAt = at;
    double fraction = -1;
    double eagerFraction = -2;
    ASSERT_TRUE(deferred.fractionAtPoint(&at, 0.01, &fraction));
    ASSERT_TRUE(computed.fractionAtPoint(&eagerAt, 0.01, &eagerFraction));
    EXPECT_EQ(fraction, eagerFraction);
    for (double t : {0.25, 0.5, 0.75})
        EXPECT_EQ(deferred.pointAtFraction(false, t, nullptr),
                  computed.pointAtFraction(false, t, nullptr));
}

TEST(InputProfile2Bevel, NormalizeTypesHandlesByTheirPartners) {
    struct Case {
        const char* name;
        Vector2 secondHandle;  // the handle leaving the shared anchor (10, 0)
        int16_t expected;
    };
    const Case cases[] = {
        {"collinear", {15, 0}, CurvePoint2::HANDLE_FIXED},
        {"at an angle", {15, 5}, CurvePoint2::HANDLE_BROKEN},
        {"on the anchor", {10, 0}, CurvePoint2::HANDLE_BROKEN},  // no direction to match
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputProfile2 outline;
        outline.shapes.append(shapeOf({bezier({{0, 0}, {0, 5}, {5, 0}, {10, 0}}),
                                       bezier({{10, 0}, c.secondHandle, {20, 5}, {20, 0}})}));
        outline.normalizeCurves();
        const CompositeCurve2& s = outline.shapes[0];
        EXPECT_EQ(s.baseCurves[0].points[2].pType, c.expected);
        EXPECT_EQ(s.baseCurves[1].points[1].pType, c.expected);
        EXPECT_EQ(s.baseCurves[0].points[3].pType, CurvePoint2::ANCHOR);
        EXPECT_EQ(s.baseCurves[0].flags & Curve2::attachedTail, Curve2::attachedTail);
    }

    // The open shape's first handle is paired with its last one as if it were closed: here they
    // line up through the first anchor (0, 0) and through the last one (4, 0).
    InputProfile2 wrap;
    wrap.shapes.append(shapeOf({bezier({{0, 0}, {-5, 0}, {-5, 10}, {0, 10}}),
                                bezier({{0, 10}, {8, 10}, {8, 0}, {4, 0}})}));
    wrap.normalizeCurves();
    EXPECT_EQ(wrap.shapes[0].baseCurves[0].points[1].pType, CurvePoint2::HANDLE_FIXED);
    EXPECT_EQ(wrap.shapes[0].baseCurves[1].points[2].pType, CurvePoint2::HANDLE_FIXED);

    // A joint whose two curves end at different points: seen from the first curve's anchor the
    // handles line up, from the second's they do not. Each handle is judged around its own
    // anchor and the second judgement stands, for both.
    InputProfile2 apart;
    apart.shapes.append(shapeOf(
        {bezier({{0, 0}, {0, 5}, {1, 0}, {2, 0}}), bezier({{2, 0.5}, {3, 0}, {4, 5}, {4, 0}})}));
    apart.normalizeCurves();
    EXPECT_EQ(apart.shapes[0].baseCurves[0].points[2].pType, CurvePoint2::HANDLE_BROKEN);
    EXPECT_EQ(apart.shapes[0].baseCurves[1].points[1].pType, CurvePoint2::HANDLE_BROKEN);
}

// A joint is smooth when the unit vectors of its two handles differ by less than 0.01. Around that
// bound (handles turned by angles within a hair of it either way, at several scales and
// directions) and for handles on their anchor or of no number, the type is the one the distance
// of the unit vectors, root and all, gives.
TEST(InputProfile2Bevel, JointTypeFollowsTheUnitVectorsDistance) {
    auto rooted = [](const Vector2& handle, const Vector2& anchor, const Vector2& partner) {
        const Vector2 d = (handle - anchor).normalized() - (anchor - partner).normalized();
        return d.length() < 0.01 ? CurvePoint2::HANDLE_FIXED : CurvePoint2::HANDLE_BROKEN;
    };
    // Where |u - w| = 0.01 for unit vectors u and w.
    const double bound = 2.0 * std::asin(0.005);
    int fixed = 0;
    int broken = 0;
    // Steps of a billionth of the bound reach a hair either side of it; steps of a millionth
    // reach well past where rounding could matter, both ways. Handles from a thousandth of a unit
    // to over a thousand units long, and of lengths whose squares near the limits of a double.
    for (double scale : {1e-80, 1e-3, 0.37, 1.0, 700.0, 1e70, 1e80}) {
        for (double direction : {0.0, 0.3, 1.1, 2.9, -2.2}) {
            for (int step = -2000; step <= 2000; ++step) {
                for (double stepSize : {1e-9, 1e-6}) {
                    const double turn = bound * (1.0 + step * stepSize);
                    const Vector2 anchor{3.0 * scale, -1.5 * scale};
                    const Vector2 partner =
                        anchor - Vector2{std::cos(direction), std::sin(direction)} * scale;
                    const Vector2 handle =
                        anchor + Vector2{std::cos(direction + turn), std::sin(direction + turn)} *
                                     (2.0 * scale);
                    const int16_t expected = rooted(handle, anchor, partner);
                    ASSERT_EQ(jointHandleType(handle, anchor, partner), expected)
                        << scale << " " << direction << " " << step << " " << stepSize;
                    (expected == CurvePoint2::HANDLE_FIXED ? fixed : broken) += 1;
                }
            }
        }
    }
    // The sweep crosses the bound.
    EXPECT_GT(fixed, 1000);
    EXPECT_GT(broken, 1000);
    // The square the test compares with is the first whose rounded root reaches the bound.
    EXPECT_GE(std::sqrt(kSmoothJointSquare), 0.01);
    EXPECT_LT(std::sqrt(std::nextafter(kSmoothJointSquare, 0.0)), 0.01);
    const double nan = std::nan("");
    const Vector2 o{0.0, 0.0};
    struct Case {
        Vector2 handle, anchor, partner;
    };
    const Case cases[] = {
        {o, o, o}, {o, o, {-1.0, 0.0}}, {{1.0, 0.0}, o, o}, {{nan, 0.0}, o, {-1.0, 0.0}}};
    for (const Case& c : cases)
        EXPECT_EQ(jointHandleType(c.handle, c.anchor, c.partner),
                  rooted(c.handle, c.anchor, c.partner));
}

TEST(InputProfile2Bevel, NormalizeDanglingHandlesAndPolylines) {
    InputProfile2 outline;
    Curve2 poly = linear({{0, 0}, {1, 1}});
    poly.points[1].pType = CurvePoint2::HANDLE_FIXED;
    outline.shapes.append(
        shapeOf({bezier({{-1, 0}, {0, 0}}), bezier({{0, 0}, {1, 0}, {2, 0}, {3, 0}}),
                 bezier({{3, 0}, {4, 0}})}));
    outline.shapes.append(shapeOf({poly}));
    outline.normalizeCurves();
    const CompositeCurve2& s = outline.shapes[0];
    // The leading dangling curve is (handle, anchor), the trailing one (anchor, handle); the
    // anchors stay anchors.
    EXPECT_NE(s.baseCurves[0].points[0].pType, CurvePoint2::ANCHOR);
    EXPECT_EQ(s.baseCurves[0].points[1].pType, CurvePoint2::ANCHOR);
    EXPECT_EQ(s.baseCurves[2].points[0].pType, CurvePoint2::ANCHOR);
    EXPECT_NE(s.baseCurves[2].points[1].pType, CurvePoint2::ANCHOR);
    // Collinear through the anchor at (3, 0): both handles fixed.
    EXPECT_EQ(s.baseCurves[1].points[2].pType, CurvePoint2::HANDLE_FIXED);
    EXPECT_EQ(s.baseCurves[2].points[1].pType, CurvePoint2::HANDLE_FIXED);
    EXPECT_EQ(outline.shapes[1].baseCurves[0].points[1].pType, CurvePoint2::ANCHOR);
}

TEST(InputProfile2Bevel, OrientShapesUpward) {
    InputProfile2 outline;
    outline.shapes.append(shapeOf({linear({{0, 10}, {0, 0}})}));
    outline.shapes.append(shapeOf({linear({{0, 0}, {0, 10}})}));
    outline.orientShapesUpward();
    EXPECT_EQ(at(outline.shapes[0], 0, 0).y, 0);
    EXPECT_EQ(at(outline.shapes[1], 0, 0).y, 0);
}

TEST(KnotFractions, LengthsAlongTheShape) {
    const CompositeCurve2 two = shapeOf({linear({{0, 0}, {3, 0}}), linear({{3, 0}, {3, 1}})});
    DynArray<double> f;
    knotFractions(two, f);
    EXPECT_EQ(std::vector<double>(f.begin(), f.end()), (std::vector<double>{0, 0.75, 1}));

    Curve2 straight = bezier({{0, 0}, {1, 0}, {2, 0}, {4, 0}});
    const CompositeCurve2 mixed = shapeOf({linear({{-4, 0}, {-2, 0}, {0, 0}}), straight});
    DynArray<double> g;
    knotFractions(mixed, g);
    EXPECT_EQ(std::vector<double>(g.begin(), g.end()), (std::vector<double>{0, 0.25, 0.5, 1}));

    // A first curve of length 0 leaves the following curve at offset 0, so the start rule adds
    // 0.0 once more.
    const CompositeCurve2 lead = shapeOf({linear({{0, 0}, {0, 0}}), linear({{0, 0}, {2, 0}})});
    DynArray<double> z;
    knotFractions(lead, z);
    EXPECT_EQ(std::vector<double>(z.begin(), z.end()), (std::vector<double>{0, 0, 0, 1}));

    // A shape of length 0 gives zeros instead of dividing by zero.
    const CompositeCurve2 dot = shapeOf({linear({{1, 1}, {1, 1}})});
    DynArray<double> h;
    knotFractions(dot, h);
    EXPECT_EQ(std::vector<double>(h.begin(), h.end()), (std::vector<double>{0, 0}));
}

}  // namespace input_profile2_bevel_test
