#include "objects/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "objects/profile_classes.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/objects/profile_fixture.h"

namespace profile_stroke_test {

using namespace curve_builders;
using ProfileStrokeTest = profile_fixture::ProfileSceneTest;

constexpr double kPi = 3.14159265358979323846;
constexpr double kSnap = 2.0;

// n + 1 samples of a path over t in 0..1.
DynArray<Vector2> sampled(int n, const std::function<Vector2(double)>& path) {
    DynArray<Vector2> out(0, 64);
    for (int i = 0; i <= n; ++i)
        out.append(path(static_cast<double>(i) / n));
    return out;
}

// A half circle of radius r from a to b bulging to the left of a->b (a and b
// included).
DynArray<Vector2> arc(Vector2 a, Vector2 b, int n = 40) {
    const Vector2 centre = (a + b) * 0.5;
    const double r = (b - a).length() * 0.5;
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    return sampled(n, [=](double t) {
        const double angle = start - t * kPi;
        return Vector2{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
    });
}

Vector2 firstOf(const CompositeCurve2& s) {
    return s.baseCurves[0].points[0].position();
}

Vector2 lastOf(const CompositeCurve2& s) {
    return s.baseCurves[s.baseCurves.count() - 1].lastPoint()->position();
}

bool hasPointAt(const CompositeCurve2& s, Vector2 at) {
    for (const Curve2& c : s.baseCurves) {
        for (const CurvePoint2& p : c.points) {
            if (Vector2::equals(p.position(), at)) return true;
        }
    }
    return false;
}

TEST_F(ProfileStrokeTest, AStrokeInEmptySpaceBecomesANewShapeOfFittedCubics) {
    ProfileI* p = make(InputProfile2{});
    // An S-bend: two arcs, smooth where they meet.
    DynArray<Vector2> stroke = arc({0, 0}, {100, 0});
    const DynArray<Vector2> second = arc({100, 0}, {200, 0});
    for (int i = 1; i < second.count(); ++i)
        stroke.append({second[i].x, -second[i].y});
    CompositeCurve2* s = p->addStroke(stroke, kSnap, 0.5);
    ASSERT_NE(s, nullptr);
    InputProfile2* o = p->outline();
    ASSERT_EQ(o->shapes.count(), 1);
    EXPECT_EQ(s, &o->shapes[0]);
    EXPECT_EQ(s->shapeType, ShapePreset::CUSTOM);
    EXPECT_FALSE(s->isClosed());
    ASSERT_GE(s->baseCurves.count(), 2);
    EXPECT_NEAR(distance2D(firstOf(*s), {0, 0}), 0.0, 1.0);
    EXPECT_NEAR(distance2D(lastOf(*s), {200, 0}), 0.0, 1.0);
    for (const Curve2& c : s->baseCurves) {
        ASSERT_EQ(c.type, Curve2::Bezier);
        ASSERT_EQ(c.pointCount(), 4);
        EXPECT_EQ(c.points[0].pType, CurvePoint2::ANCHOR);
        EXPECT_EQ(c.points[3].pType, CurvePoint2::ANCHOR);
        EXPECT_EQ(c.points[0].pPointTightness, CurvePoint2::kDefaultTightness);
    }
    // Handles at the open ends turn away from each other: broken.
    EXPECT_EQ(s->baseCurves[0].points[1].pType, CurvePoint2::HANDLE_BROKEN);
    EXPECT_EQ(s->baseCurves[s->baseCurves.count() - 1].points[2].pType, CurvePoint2::HANDLE_BROKEN);
    // The fitted chain is smooth: handles meeting at an inner joint continue each
    // other.
    for (int i = 0; i + 1 < s->baseCurves.count(); ++i) {
        EXPECT_EQ(s->baseCurves[i].points[2].pType, CurvePoint2::HANDLE_FIXED);
        EXPECT_EQ(s->baseCurves[i + 1].points[1].pType, CurvePoint2::HANDLE_FIXED);
    }
}

TEST_F(ProfileStrokeTest, ALoopBackToItsStartClosesExactly) {
    ProfileI* p = make(InputProfile2{});
    // A circle whose last sample stops 1 unit short of the first.
    DynArray<Vector2> stroke = sampled(60, [](double t) {
        const double angle = t * (2 * kPi - 0.02);
        return Vector2{50 * std::cos(angle), 50 * std::sin(angle)};
    });
    CompositeCurve2* s = p->addStroke(stroke, kSnap, 0.5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(firstOf(*s), lastOf(*s));
    EXPECT_TRUE(s->isClosed());
    EXPECT_EQ(p->outline()->shapes.count(), 1);
}

TEST_F(ProfileStrokeTest, AStrokeTooShortToFitBecomesOneLinearCurve) {
    ProfileI* p = make(outlineOf({shapeOf({linear({{0, 0}, {100, 0}})})}));
    // An empty stroke adds nothing.
    const InputProfile2 before = *p->outline();
    EXPECT_EQ(p->addStroke(DynArray<Vector2>(0, 8), kSnap, 0.5), nullptr);
    EXPECT_TRUE(*p->outline() == before);
    // Fewer points than the fitting needs: one Linear curve of anchors through all of them, as
    // a new shape away from the outline.
    for (int n : {1, 2, 5}) {
        SCOPED_TRACE(n);
        const int shapesBefore = p->outline()->shapes.count();
        DynArray<Vector2> stroke(0, 8);
        for (int i = 0; i < n; ++i)
            stroke.append({200.0 + 10 * i, 200.0 + 7 * i});
        CompositeCurve2* s = p->addStroke(stroke, kSnap, 0.5);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(p->outline()->shapes.count(), shapesBefore + 1);
        ASSERT_EQ(s->baseCurves.count(), 1);
        const Curve2& c = s->baseCurves[0];
        EXPECT_EQ(c.type, Curve2::Linear);
        ASSERT_EQ(c.points.count(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.points[i].pType, CurvePoint2::ANCHOR);
            EXPECT_EQ(c.points[i].x, 200.0 + 10 * i);
        }
    }
}

TEST_F(ProfileStrokeTest, AStrokeBetweenTheEndsOfAnOpenShapeClosesIt) {
    // An open U from (0, 0) up and over to (100, 0); the second case ends with a
    // Bezier stub whose last point is a handle.
    Curve2 stub;
    stub.type = Curve2::Bezier;
    stub.appendPoint({100, 0});
    stub.appendPoint({100, -10});
    stub.point(1)->pType = CurvePoint2::HANDLE_FIXED;
    const Curve2 u = linear({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    struct Case {
        const char* what;
        CompositeCurve2 shape;
    };
    const Case cases[] = {{"plain", shapeOf({u})}, {"ending with a handle", shapeOf({u, stub})}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileI* p = make(outlineOf({c.shape}));
        // Drawn from near the start, under the U, to near the end.
        DynArray<Vector2> stroke = arc({0, 0.5}, {100, 0.5});
        for (Vector2& q : stroke)
            q.y = -q.y;
        CompositeCurve2* s = p->addStroke(stroke, kSnap, 0.5);
        InputProfile2* o = p->outline();
        ASSERT_EQ(o->shapes.count(), 1);
        ASSERT_EQ(s, &o->shapes[0]);
        EXPECT_TRUE(s->isClosed());
        EXPECT_FALSE(hasPointAt(*s, {100, -10}));
        EXPECT_EQ(firstOf(*s), lastOf(*s));
        // The shape follows the stroke's direction: from (0, 0) down under and back
        // over the U.
        EXPECT_TRUE(hasPointAt(*s, {0, 100}));
        EXPECT_EQ(s->baseCurves[0].type, Curve2::Bezier);
    }
}

TEST_F(ProfileStrokeTest, AStrokeFromAnOpenEndIntoSpaceExtendsTheShape) {
    struct Case {
        const char* what;
        DynArray<Vector2> stroke;
        Vector2 first;  // the extended shape's first and last points
        Vector2 last;
    };
    // Line from (0, 0) to (100, 0).
    const Case cases[] = {
        {"from the end outward", arc({100.5, 0.5}, {200, 0.5}), {0, 0}, {200, 0.5}},
        {"from outside into the start", arc({-100, 0.5}, {-0.5, 0.5}), {-100, 0.5}, {100, 0}},
        {"from the start outward", arc({-0.5, 0.5}, {-100, 0.5}), {100, 0}, {-100, 0.5}},
        {"from outside into the end", arc({200, 0.5}, {100.5, 0.5}), {200, 0.5}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileI* p = make(outlineOf({shapeOf({linear({{0, 0}, {100, 0}})})}));
        CompositeCurve2* s = p->addStroke(c.stroke, kSnap, 0.5);
        InputProfile2* o = p->outline();
        ASSERT_EQ(o->shapes.count(), 1);
        ASSERT_EQ(s, &o->shapes[0]);
        EXPECT_FALSE(s->isClosed());
        EXPECT_LT(distance2D(firstOf(*s), c.first), 1.0);
        EXPECT_LT(distance2D(lastOf(*s), c.last), 1.0);
        // The stroke's end at the shape sits exactly on the shape's old end anchor.
        int joined = 0;
        for (int i = 0; i + 1 < s->baseCurves.count(); ++i) {
            const Vector2 end = s->baseCurves[i].lastPoint()->position();
            const Vector2 start = s->baseCurves[i + 1].points[0].position();
            if (end == start) ++joined;
        }
        EXPECT_EQ(joined, s->baseCurves.count() - 1);
    }
}

TEST_F(ProfileStrokeTest, AStrokeBetweenTwoPlacesOfASelectedShapeBridgesThem) {
    const Curve2 line = linear({{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}});
    struct Case {
        const char* what;
        DynArray<Vector2> stroke;
        Vector2 from;  // where the bridge leaves and rejoins the line
        Vector2 to;
    };
    const Case cases[] = {
        {"anchor to anchor", arc({100, 0.5}, {200, 0.5}), {100, 0}, {200, 0}},
        {"drawn backwards", arc({200, 0.5}, {100, 0.5}), {200, 0}, {100, 0}},
        {"between plain places of the line", arc({150, 0.5}, {250, 0.5}), {150, 0}, {250, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileI* p = make(outlineOf({shapeOf({line})}));
        InputProfile2* o = p->outline();
        o->shapes[0].selected = 1;
        CompositeCurve2* s = p->addStroke(c.stroke, kSnap, 0.5);
        ASSERT_EQ(o->shapes.count(), 1);
        ASSERT_EQ(s, &o->shapes[0]);
        EXPECT_EQ(firstOf(*s), (Vector2{0, 0}));
        EXPECT_EQ(lastOf(*s), (Vector2{400, 0}));
        // The straight stretch between the two places is gone; the arc replaced it.
        const Vector2 middle = (c.from + c.to) * 0.5;
        EXPECT_FALSE(hasPointAt(*s, middle));
        EXPECT_TRUE(hasPointAt(*s, c.from));
        EXPECT_TRUE(hasPointAt(*s, c.to));
        double top = -1e9;
        for (const Curve2& k : s->baseCurves) {
            for (const CurvePoint2& q : k.points)
                top = std::max(top, std::fabs(q.y));
        }
        EXPECT_GT(top, 40.0);
    }
}

TEST_F(ProfileStrokeTest, AStrokeWhoseEndsFindOneAnchorIsANewShape) {
    ProfileI* p = make(outlineOf({shapeOf({linear({{0, 0}, {100, 0}, {200, 0}})})}));
    InputProfile2* o = p->outline();
    o->shapes[0].selected = 1;
    // A loop over the line whose ends lie 3 units apart, both within the snap
    // distance of the anchor (100, 0).
    const Vector2 centre{100, 30.5};
    const double a0 = std::atan2(-30.0, -1.5);
    const double a1 = std::atan2(-30.0, 1.5);
    const double radius = std::hypot(30.0, 1.5);
    const DynArray<Vector2> stroke = sampled(60, [&](double t) {
        const double angle = a0 - t * (2 * kPi - (a1 - a0));
        return Vector2{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
    });
    CompositeCurve2* s = p->addStroke(stroke, kSnap, 0.5);
    ASSERT_EQ(o->shapes.count(), 2);
    EXPECT_EQ(s, &o->shapes[1]);
    EXPECT_EQ(o->shapes[0].baseCurves.count(), 1);
    EXPECT_EQ(o->shapes[0].baseCurves[0].pointCount(), 3);
}

}  // namespace profile_stroke_test
