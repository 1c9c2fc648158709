/*
 * Follows an outline through the chain of ports inside a profile: the outline port feeds a
 * flattened port for each of three qualities, and each of those feeds a bounds port. Results are
 * pulled on request and kept in the port, and stamps that grow with a recomputation show whether a
 * call reused them. The outline can be replaced through its port, or edited in place and then
 * announced with updateAutoHandles(). Later tests cover copying, the stored text form and the
 * functions for polygon area and segment crossing.
 */
#include "objects/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/a_file_io.h"
#include "core/command_io.h"
#include "core/numbered_name.h"
#include "geometry/packed_obj_db.h"
#include "objects/profile_classes.h"
#include "objects/profile_i.h"
#include "scene/member_class_registry.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace profile_test {

using namespace curve_builders;

// Several expected numbers rest on this square: perimeter 400 and bounds from 0 to 100 on both
// axes.
InputProfile2 square100() {
    return outlineOf({ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}})});
}

// A contour holds indices into the point store that the contours of a geometry share. The points
// are returned as copies, so they stay as they were when a port later refills the geometry.
std::vector<Vector2> contourPoints(const ProfileGeometry& g, int i) {
    std::vector<Vector2> out;
    for (int32_t k : g.contour(i)->pointIndices)
        out.push_back(*g.point(k));
    return out;
}

// Points of the store that no contour uses (the bounds points).
std::vector<Vector2> loosePoints(const ProfileGeometry& g) {
    // First the indices used by contours are marked, then the rest are taken in store order, so
    // the lower bounds point comes before the upper one in the results compared below.
    std::vector<bool> used(static_cast<size_t>(g.numPoints()), false);
    for (int i = 0; i < g.numContours(); ++i) {
        for (int32_t k : g.contour(i)->pointIndices)
            used[static_cast<size_t>(k)] = true;
    }
    std::vector<Vector2> out;
    for (int i = 0; i < g.numPoints(); ++i) {
        if (!used[static_cast<size_t>(i)]) out.push_back(*g.point(i));
    }
    return out;
}

class ProfileTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    ProfileI* make(const char* name, const InputProfile2& outline) {
        auto* p = new ProfileI(&scene, name);
        p->profilePort()->setOutline(outline);
        return p;
    }

    // A new fixture is built for each test, so profile names cannot clash with those of another
    // test. The scene is constructed before SetUp() runs.
    SceneX scene;
};

// Ports come into being when asked for, so the order of the calls is part of the test: 1 outline
// port at first, 3 once RenderBounds has brought its flattened port, and 7 after all six names
// were asked for (1 outline, 3 flattened, 3 bounds).
TEST_F(ProfileTest, MakesItsSevenPortsOnFirstUseWiredWithinTheMember) {
    ProfileI* p = make("face", square100());
    EXPECT_EQ(p->typeId(), kMemberProfile);
    EXPECT_EQ(p->kind(), kProfileI);
    EXPECT_EQ(p->paintMode, 2);
    EXPECT_EQ(scene.findProfile("face"), p);
    // Only the outline at first: a render asks for its bounds, which bring their flattened port.
    ASSERT_EQ(p->ports().count(), 1);
    EXPECT_STREQ(p->ports()[0].name, "Profile");
    ASSERT_NE(p->findPort("RenderBounds"), nullptr);
    ASSERT_EQ(p->ports().count(), 3);
    EXPECT_STREQ(p->ports()[1].name, "RenderBounds");
    EXPECT_STREQ(p->ports()[2].name, "RenderFlattenedProfile");
    EXPECT_EQ(p->findPort("NoSuchPort"), nullptr);
    for (const char* name :
         {"Preview2DFlattenedProfile", "PreviewFlattenedProfile", "RenderFlattenedProfile",
          "Preview2DBounds", "PreviewBounds", "RenderBounds"}) {
        const OutputPort* port = p->findPort(name);
        ASSERT_NE(port, nullptr) << name;
        EXPECT_STREQ(port->name().c_str(), name);
    }
    EXPECT_EQ(p->ports().count(), 7);
    // Each quality has its own pair: the bounds port reads the flattened port, which reads the one
    // outline port. The calls by quality must find the ports already made by name, hence the
    // second count of 7.
    for (int q : {kProfilePreview2D, kProfilePreview, kProfileRender}) {
        EXPECT_EQ(p->flattenedPort(q)->profileInput.sourcePort(), p->profilePort());
        EXPECT_EQ(p->boundsPort(q)->flattenedInput.sourcePort(), p->flattenedPort(q));
    }
    EXPECT_STREQ(p->flattenedPort(kProfilePreview)->name().c_str(), "PreviewFlattenedProfile");
    EXPECT_STREQ(p->boundsPort(kProfileRender)->name().c_str(), "RenderBounds");
    EXPECT_EQ(p->ports().count(), 7);
}

TEST_F(ProfileTest, DefaultRequestsAddBoundsPointsOnlyAtPreview2D) {
    ProfileI* p = make("sq", square100());
    auto* request2d = static_cast<Profile::FlattenedProfileSettings*>(
        p->flattenedPort(kProfilePreview2D)->settings());
    ASSERT_NE(request2d, nullptr);
    EXPECT_EQ(request2d->tolerance, 0.1);
    EXPECT_EQ(request2d->shadingAngle, 30.0);
    EXPECT_TRUE(request2d->applyPointModification);
    EXPECT_TRUE(request2d->addBoundsPoints);
    for (int q : {kProfilePreview, kProfileRender}) {
        auto* r = static_cast<Profile::FlattenedProfileSettings*>(p->flattenedPort(q)->settings());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->tolerance, 1.5);
        EXPECT_FALSE(r->addBoundsPoints);
    }

    ProfileGeometry* flat2d = p->flattenedProfile(kProfilePreview2D);
    ASSERT_NE(flat2d, nullptr);
    ASSERT_EQ(flat2d->numContours(), 1);
    EXPECT_EQ(flat2d->contour(0)->type, Geo2Interface::kClosed);
    // The two extra points are the lower and upper corners of the bounds. They are in the point
    // store but in no contour, so they leave the contour's length of 400 unchanged.
    const std::vector<Vector2> loose = loosePoints(*flat2d);
    ASSERT_EQ(loose.size(), 2u);
    EXPECT_EQ(loose[0], (Vector2{0, 0}));
    EXPECT_EQ(loose[1], (Vector2{100, 100}));
    // The two points were appended last.
    EXPECT_EQ(*flat2d->point(flat2d->numPoints() - 1), (Vector2{100, 100}));

    ProfileGeometry* flat = p->flattenedProfile(kProfilePreview);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->numContours(), 1);
    EXPECT_TRUE(loosePoints(*flat).empty());
    EXPECT_NE(p->flattenedProfile(kProfileRender), nullptr);
    // Every contour that enters a result has its length.
    EXPECT_NEAR(flat->contour(0)->length, 400.0, 1e-9);
    EXPECT_NEAR(flat2d->contour(0)->length, 400.0, 1e-9);

    ProfileBounds b;
    p->bounds(b);
    EXPECT_EQ(b, (ProfileBounds{0, 100, 0, 100}));
}

TEST_F(ProfileTest, BoundsPointsFollowTheStoredAnchors) {
    struct Case {
        const char* what;
        InputProfile2 outline;
        std::vector<Vector2> expected;
    };
    // A Bezier bulge whose handles reach x = 80: only the anchors count.
    Curve2 bulge;
    bulge.type = Curve2::Bezier;
    for (Vector2 v : {Vector2{0, 0}, Vector2{80, 10}, Vector2{80, 90}, Vector2{10, 100}})
        bulge.appendPoint(v);
    bulge.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
    bulge.point(2)->pType = CurvePoint2::HANDLE_BROKEN;
    // An outline without width or height is widened by 2 on all sides: x from 0 to 0 and y from 0
    // to 100 becomes (-2, -2) to (2, 102), and y at 7 with x from 5 to 25 becomes (3, 5) to (27,
    // 9). The bulge has extent on both axes, so its anchors (0, 0) and (10, 100) are taken as they
    // are. An empty outline gets no points.
    const Case cases[] = {
        {"zero width", outlineOf({shapeOf({linear({{0, 0}, {0, 100}})})}), {{-2, -2}, {2, 102}}},
        {"zero height", outlineOf({shapeOf({linear({{5, 7}, {25, 7}})})}), {{3, 5}, {27, 9}}},
        {"handles outside", outlineOf({shapeOf({bulge})}), {{0, 0}, {10, 100}}},
        {"empty outline", InputProfile2{}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileI* p = make((numberedName("p", n++)).c_str(), c.outline);
        ProfileGeometry* g = p->flattenedProfile(kProfilePreview2D);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(loosePoints(*g), c.expected);
    }
    Box2 box;
    // The counter starts at 0, so p2 is the bulge. With false, outlineBounds() counts the handles
    // as well: 80, where the anchors reach only x = 10. The box is both filled in and returned.
    EXPECT_EQ(static_cast<ProfileI*>(scene.findProfile("p2"))->outlineBounds(box, false).xMax, 80);
    EXPECT_EQ(box.xMax, 80);
}

// An empty outline is valid input: the result is a geometry with nothing in it, whereas a failed
// flattening returns null. Callers have to tell the two apart.
TEST_F(ProfileTest, EmptyOutlineFlattensToNothingWithEmptyBounds) {
    ProfileI* p = new ProfileI(&scene, "empty");
    ProfileGeometry* g = p->flattened(true, false, false, 1.5, 30.0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->numContours(), 0);
    EXPECT_EQ(g->numPoints(), 0);
    ProfileBounds b;
    p->bounds(b);
    EXPECT_EQ(b, ProfileBounds{});
    Box2 box;
    EXPECT_EQ(p->outlineBounds(box, true), Box2{});
}

TEST_F(ProfileTest, SmallContoursAreDroppedOnlyInAdaptiveMode) {
    // Areas: 4 (2 x 2), 25 (5 x 5), a two-point line, 1 (exactly the minimum below), 0.5.
    InputProfile2 outline = outlineOf({
        ring({{0, 0}, {2, 0}, {2, 2}, {0, 2}}),
        ring({{10, 0}, {15, 0}, {15, 5}, {10, 5}}),
        shapeOf({linear({{20, 0}, {20, 1}})}),
        ring({{30, 0}, {31, 0}, {31, 1}, {30, 1}}),
        ring({{40, 0}, {41, 0}, {40.5, 1}}),
    });
    ProfileI* p = make("areas", outline);
    Profile::FlattenedProfilePort* port = p->flattenedPort(kProfileRender);
    Profile::FlattenedProfileSettings request;
    // Of the areas 4, 25, 1 and 0.5 only 25 reaches the minimum of 5. The two-point line encloses
    // nothing, yet it is kept: the minimum is not applied to it.
    request.minContourArea = 5.0;
    auto* g = static_cast<ProfileGeometry*>(port->evaluate(&request));
    ASSERT_NE(g, nullptr);
    // Shapes 2 and 3 remain, the 5 x 5 square took the first place.
    ASSERT_EQ(g->numContours(), 2);
    // Shape numbers start at 1 and count the shapes of the outline, not of the result, so they
    // still lead back to the source shape after others were dropped.
    EXPECT_EQ(g->contour(0)->shapeNumber, 2);
    EXPECT_EQ(g->contour(1)->shapeNumber, 3);
    EXPECT_EQ(g->contour(1)->pointIndices.count(), 2);
    EXPECT_NEAR(g->contour(0)->length, 20.0, 1e-9);
    EXPECT_NEAR(g->contour(1)->length, 1.0, 1e-9);
    EXPECT_EQ(contourPoints(*g, 0).front(), (Vector2{10, 0}));

    // The limit itself passes: the contour of area exactly 1 stays and only smaller ones are
    // dropped.
    request.minContourArea = 1.0;
    g = static_cast<ProfileGeometry*>(port->evaluate(&request));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->numContours(), 4);  // only the 0.5 triangle goes
    EXPECT_EQ(g->contour(3)->shapeNumber, 4);

    // The minimum is 5 again, but with fixed steps it is not applied and all five contours come
    // through.
    request.minContourArea = 5.0;
    request.fixedSteps = true;
    request.stepCount = 2;
    g = static_cast<ProfileGeometry*>(port->evaluate(&request));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->numContours(), 5);
}

// The line runs down from y = 100 to y = 0. The flag reverses it in the result only, as the stored
// first point and a second flattening without the flag both show.
TEST_F(ProfileTest, OrientUpwardWorksOnACopy) {
    ProfileI* p = make("down", outlineOf({shapeOf({linear({{0, 100}, {0, 0}})})}));
    ProfileGeometry* g = p->flattened(true, false, true, 1.5, 30.0);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->numContours(), 1);
    EXPECT_EQ(contourPoints(*g, 0).front(), (Vector2{0, 0}));
    EXPECT_EQ(p->outline()->shapes[0].baseCurves[0].point(0)->y, 100);
    g = p->flattened(true, false, false, 1.5, 30.0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(contourPoints(*g, 0).front(), (Vector2{0, 100}));
}

TEST_F(ProfileTest, RequestsDifferInEveryField) {
    using S = Profile::FlattenedProfileSettings;
    const S base;
    // A row names a field and a function that changes it alone. A field added to the settings
    // needs a row here and a place in differs(), or a request changed in that field only could be
    // answered with the stored result.
    struct Change {
        const char* field;
        void (*apply)(S&);
    };
    const Change changes[] = {
        {"tolerance", [](S& s) { s.tolerance = 0.2; }},
        {"shadingAngle", [](S& s) { s.shadingAngle = 31; }},
        {"applyPointModification",
         [](S& s) { s.applyPointModification = !s.applyPointModification; }},
        {"applyMirror", [](S& s) { s.applyMirror = true; }},
        {"orientUpward", [](S& s) { s.orientUpward = true; }},
        {"minContourArea", [](S& s) { s.minContourArea = 1; }},
        {"fixedSteps", [](S& s) { s.fixedSteps = true; }},
        {"stepCount", [](S& s) { s.stepCount = 3; }},
        {"keepJointPoints", [](S& s) { s.keepJointPoints = true; }},
        {"addBoundsPoints", [](S& s) { s.addBoundsPoints = true; }},
        {"NaN tolerance", [](S& s) { s.tolerance = std::numeric_limits<double>::quiet_NaN(); }},
    };
    EXPECT_FALSE(base.differs(base));
    for (const Change& c : changes) {
        S changed = base;
        c.apply(changed);
        EXPECT_TRUE(changed.differs(base)) << c.field;
        EXPECT_TRUE(base.differs(changed)) << c.field;
        const auto copy = changed.clone();
        if (std::string(c.field) != "NaN tolerance") {
            EXPECT_FALSE(copy->differs(changed)) << c.field;
        }
    }
    // NaN is unequal to itself, so a request with a NaN tolerance differs even from itself and can
    // never count as a repeat. That is why the clone check above leaves it out.
    S nan = base;
    nan.tolerance = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(nan.differs(nan));
}

TEST_F(ProfileTest, FlattenedResultIsCachedUntilTheOutlineOrTheRequestChanges) {
    ProfileI* p = make("cache", square100());
    uint64_t first = 0, again = 0;
    // The geometry lives inside the port, so the same pointer can come back even after a
    // recomputation. The stamp is what proves that nothing was computed.
    ProfileGeometry* g = p->flattened(true, false, false, 1.5, 30.0, &first);
    ASSERT_NE(g, nullptr);
    // The same request: the stored result, not recomputed.
    EXPECT_EQ(p->flattened(true, false, false, 1.5, 30.0, &again), g);
    EXPECT_EQ(again, first);
    EXPECT_EQ(p->flattenedProfile(kProfilePreview), g);
    EXPECT_EQ(p->flattenedPort(kProfilePreview)->timestamp(), first);

    // Pulling the other qualities does not touch the Preview port.
    p->flattenedProfile(kProfileRender);
    p->flattenedProfile(kProfilePreview2D);
    p->flattened(true, false, false, 1.5, 30.0, &again);
    EXPECT_EQ(again, first);

    // A new outline: recomputed, with the new contour.
    p->profilePort()->setOutline(outlineOf({ring({{0, 0}, {10, 0}, {10, 10}})}));
    uint64_t afterEdit = 0;
    g = p->flattened(true, false, false, 1.5, 30.0, &afterEdit);
    ASSERT_NE(g, nullptr);
    EXPECT_GT(afterEdit, first);
    EXPECT_NEAR(g->contour(0)->length, 10 + 10 + std::sqrt(200.0), 1e-9);

    // An in-place edit followed by the change notice: recomputed, and the outline gets a fresh
    // stamp on its next read.
    const uint64_t outlineBefore = p->outlineStamp();
    // The edit goes straight into the stored point, so the ports learn of it through the
    // updateAutoHandles() call that follows.
    p->outline()->shapes[0].baseCurves[0].point(1)->x = 20;
    p->updateAutoHandles();
    ASSERT_NE(p->outline(), nullptr);
    EXPECT_GT(p->outlineStamp(), outlineBefore);
    uint64_t afterNotice = 0;
    g = p->flattened(true, false, false, 1.5, 30.0, &afterNotice);
    EXPECT_GT(afterNotice, afterEdit);
    EXPECT_EQ(contourPoints(*g, 0)[1], (Vector2{20, 0}));

    // A request differing in one flag only recomputes too.
    Profile::FlattenedProfilePort* port = p->flattenedPort(kProfilePreview);
    Profile::FlattenedProfileSettings request =
        *static_cast<Profile::FlattenedProfileSettings*>(port->settings());
    request.addBoundsPoints = true;
    port->evaluate(&request);
    EXPECT_GT(port->timestamp(), afterNotice);
    const uint64_t withPoints = port->timestamp();
    port->evaluate(&request);
    EXPECT_EQ(port->timestamp(), withPoints);
}

// Callers with different tolerances share one port, so a call must compare its request with the
// last one before it reuses a stored result. Three rounds with the same two requests show that the
// counts do not drift.
TEST_F(ProfileTest, AlternatingCallersEachGetTheirOwnRequest) {
    // A circle of radius 50: a finer tolerance gives more points.
    InputProfile2 outline;
    CompositeCurve2 circle;
    circle.shapeType = ShapePreset::CIRCLE;
    circle.shapeWidth = 100;
    circle.shapeHeight = 100;
    circle.rebuildShape();
    outline.shapes.append(circle);
    ProfileI* p = make("circle", outline);
    int coarse = -1, fine = -1;
    for (int round = 0; round < 3; ++round) {
        ProfileGeometry* a = p->flattened(true, false, false, 2.0, 30.0);
        ASSERT_NE(a, nullptr);
        // The count is taken at once, because the next call may refill the geometry behind this
        // pointer.
        const int na = a->contour(0)->pointIndices.count();
        ProfileGeometry* b = p->flattened(true, false, false, 0.01, 30.0);
        ASSERT_NE(b, nullptr);
        const int nb = b->contour(0)->pointIndices.count();
        if (round == 0) {
            coarse = na;
            fine = nb;
        }
        EXPECT_EQ(na, coarse);
        EXPECT_EQ(nb, fine);
    }
    EXPECT_LT(coarse, fine);
    // Fixed steps: the number of samples follows the step count.
    ProfileGeometry* fixed4 = p->flattenedFixed(true, false, 4, 30.0, false);
    ASSERT_NE(fixed4, nullptr);
    const int n4 = fixed4->contour(0)->pointIndices.count();
    ProfileGeometry* fixed8 = p->flattenedFixed(true, false, 8, 30.0, false);
    ASSERT_NE(fixed8, nullptr);
    EXPECT_GT(fixed8->contour(0)->pointIndices.count(), n4);
}

TEST_F(ProfileTest, AFailedFlatteningIsNoResultAndIsRetried) {
    InputProfile2 outline = square100();
    Curve2 odd = linear({{0, 0}, {1, 1}});
    odd.type = 7;  // no curve type
    outline.shapes.append(shapeOf({odd}));
    ProfileI* p = make("bad", outline);
    // A failure part-way returns null even though the square is already in the port's geometry.
    // The port stays dirty, which makes the next identical request compute again instead of
    // returning the partial result.
    EXPECT_EQ(p->flattened(true, false, false, 1.5, 30.0), nullptr);
    EXPECT_TRUE(p->flattenedPort(kProfilePreview)->dirty());
    // The square before the bad shape was flattened, but nobody is handed a partial outline.
    EXPECT_EQ(p->flattenedPort(kProfilePreview)->geometry.numContours(), 1);
    ProfileBounds b;
    p->bounds(b);
    EXPECT_EQ(b, ProfileBounds{});

    // Mended outline: the same request now succeeds.
    InputProfile2* stored = p->outline();
    stored->shapes[1].baseCurves[0].type = Curve2::Linear;
    p->updateAutoHandles();
    ProfileGeometry* g = p->flattened(true, false, false, 1.5, 30.0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->numContours(), 2);
}

TEST_F(ProfileTest, PortsWithoutASourceFail) {
    // Ports built by hand, with no owner and nothing connected to their input. Pulling them must
    // return null and leave the bounds at their default instead of following a null source.
    Profile::FlattenedProfilePort loose("PreviewFlattenedProfile", nullptr);
    EXPECT_TRUE(loose.hasUnconnectedInput());
    EXPECT_EQ(loose.getOutput(), nullptr);
    Profile::BoundsPort bounds("PreviewBounds", nullptr);
    EXPECT_EQ(bounds.getOutput(), nullptr);
    EXPECT_EQ(bounds.bounds, ProfileBounds{});
}

TEST_F(ProfileTest, UpdateAutoHandlesSnapsBevelEndsAndRestamps) {
    // The ends lie a little off round values: x = 0.03 and 0.01 both become 0, y = 0.02 becomes 0
    // and 99.98 becomes 100.
    ProfileI* p = make("bevel", outlineOf({shapeOf({linear({{0.03, 0.02}, {0.01, 99.98}})})}));
    const uint64_t before = p->outlineStamp();
    p->updateAutoHandles();
    const InputProfile2* o = p->outline();
    ASSERT_NE(o, nullptr);
    EXPECT_GT(p->outlineStamp(), before);
    const Curve2& c = o->shapes[0].baseCurves[0];
    EXPECT_EQ(c.point(0)->position(), (Vector2{0, 0}));
    EXPECT_EQ(c.point(1)->position(), (Vector2{0, 100}));
}

TEST_F(ProfileTest, CopiesTakePathLayerOutlineAndTheirOwnWiring) {
    ProfileI* src = make("src", square100());
    src->setFilename("C:\\art\\logo.ai");
    src->setLayer("Layer 1");
    EXPECT_STREQ(src->filename().c_str(), "C:/art/logo.ai");

    // Four ways lead to the same content: a clone under a new name, assignment to an existing
    // profile, a copy into another scene that keeps the name, and a clone through the registry.
    ProfileI* clone = ProfileI::cloneNamed(&scene, "clone", *src);
    ProfileI* other = new ProfileI(&scene, "other");
    other->assignFrom(*src);
    SceneX second;
    ProfileI* copy = ProfileI::copyFrom(&second, *src, 0);
    // The scene's factory reaches the same operations by class token.
    auto* viaRegistry = dynamic_cast<ProfileI*>(
        MemberClassRegistry::instance().cloneNamed("ProfileI", &scene, "registered", src));
    ASSERT_NE(viaRegistry, nullptr);
    for (ProfileI* p : {clone, other, copy, viaRegistry}) {
        SCOPED_TRACE(p->name());
        EXPECT_STREQ(p->filename().c_str(), "C:/art/logo.ai");
        EXPECT_STREQ(p->layer(), "Layer 1");
        EXPECT_TRUE(*p->outline() == *src->outline());
        // Content is copied but connections are not: the flattened port of a copy has to read the
        // copy's own outline port, or it would go on following the source.
        EXPECT_EQ(p->flattenedPort(kProfilePreview)->profileInput.sourcePort(), p->profilePort());
        ProfileGeometry* g = p->flattenedProfile(kProfilePreview2D);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(loosePoints(*g).size(), 2u);
    }
    EXPECT_STREQ(copy->name(), "src");
    EXPECT_EQ(second.findProfile("src"), copy);

    // Assigning again after use: the ports recompute from the new outline.
    ASSERT_NE(other->flattened(true, false, false, 1.5, 30), nullptr);
    // A 3-4-5 triangle, perimeter 12. The flattening just before leaves a result of the square
    // (length 400) stored, which the assignment must make stale.
    ProfileI* tri = make("tri", outlineOf({ring({{0, 0}, {4, 0}, {0, 3}})}));
    other->assignFrom(*tri);
    ProfileGeometry* g = other->flattened(true, false, false, 1.5, 30);
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(g->contour(0)->length, 12.0, 1e-9);
}

// ---- the stored form ----

class ProfileFileTest : public scene_files::WithSceneFiles<ProfileTest> {
  protected:
    // The stream closes on return, so the text is in the file before a loader opens it. Binary
    // mode keeps the line ends as given.
    void writeText(const std::string& file, const std::string& text) {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
};

TEST_F(ProfileFileTest, WrittenAndReadBackUnchanged) {
    InputProfile2 outline = square100();
    Curve2 bulge;
    bulge.type = Curve2::Bezier;
    for (Vector2 v : {Vector2{0, 0}, Vector2{30.25, 10}, Vector2{60, 90.5}, Vector2{10, 100}})
        bulge.appendPoint(v);
    bulge.point(1)->pType = CurvePoint2::HANDLE_BROKEN;
    bulge.point(2)->pType = CurvePoint2::HANDLE_BROKEN;
    outline.shapes.append(shapeOf({bulge}));
    ProfileI* p = make("logo face", outline);
    p->setFilename("/art/logo.ai");
    p->setLayer("Layer \"2\"");
    const std::string file = write(scene, "roundtrip.vlscene");
    // Kept for the end of the test, where the scene read back is written again and must give the
    // same bytes; that also covers written fields the comparison loop passes over.
    const std::string text = readAll(file);
    EXPECT_NE(text.find("begin ProfileI"), std::string::npos) << text;
    EXPECT_NE(text.find("begin InputProfile2"), std::string::npos) << text;

    SceneX back;
    ASSERT_EQ(loadSceneFile(file.c_str(), &back, false), 0) << commandErrorText;
    auto* q = dynamic_cast<ProfileI*>(back.findProfile("logo face"));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q->filename().c_str(), "/art/logo.ai");
    EXPECT_STREQ(q->layer(), "Layer \"2\"");
    // Positions and point types as written (the writer rounds the handle tightness).
    const InputProfile2& a = *p->outline();
    const InputProfile2& b = *q->outline();
    ASSERT_EQ(b.shapes.count(), a.shapes.count());
    for (int i = 0; i < a.shapes.count(); ++i) {
        EXPECT_EQ(b.shapes[i].closed, a.shapes[i].closed);
        ASSERT_EQ(b.shapes[i].baseCurves.count(), a.shapes[i].baseCurves.count());
        for (int k = 0; k < a.shapes[i].baseCurves.count(); ++k) {
            const Curve2& ca = a.shapes[i].baseCurves[k];
            const Curve2& cb = b.shapes[i].baseCurves[k];
            EXPECT_EQ(cb.type, ca.type);
            ASSERT_EQ(cb.pointCount(), ca.pointCount());
            for (int j = 0; j < ca.pointCount(); ++j) {
                EXPECT_EQ(cb.point(j)->position(), ca.point(j)->position());
                EXPECT_EQ(cb.point(j)->pType, ca.point(j)->pType);
            }
        }
    }
    ProfileGeometry* g = q->flattened(true, false, false, 1.5, 30);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->numContours(), 2);
    // Written again: the same bytes.
    EXPECT_EQ(readAll(write(back, "roundtrip2.vlscene")), text);
}

TEST_F(ProfileFileTest, StoredPathsAndBadLinesRead) {
    struct Case {
        const char* what;
        const char* body;  // lines inside the ProfileI block
        int result;
        const char* filename;
        const char* failure;  // part of commandErrorText, or null
    };
    // This block is added after the case's own lines, so in the failing cases it follows the line
    // that stops the loader.
    const char* outline = "begin InputProfile2\nend InputProfile2\n";
    // Stopping at a line does not undo the earlier ones: after the refused load line the filename
    // x.ai is still there. The stored name ",0,0" is read as no path at all.
    const Case cases[] = {
        {"backslashes", "filename \"C:\\art\\a.ai\"\n", 0, "C:/art/a.ai", nullptr},
        {"library entry", "filename \",0,0\"\n", 0, "", nullptr},
        // The loader stops at a failing handler; what was read before it stays.
        {"load line", "filename \"x.ai\"\nload \"x.ai\"\n", -1, "x.ai",
         "<<load>> for class <<ProfileI>>"},
        {"other block", "begin Curve2\n", -1, "", "unknown class <<Curve2>> in class <<ProfileI>>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("cases.vlscene");
        writeText(file, std::string(" name \"s\"\n begin ProfileI\n  name \"p\"\n") + c.body +
                            outline + " end ProfileI\nend SceneX\n");
        SceneX s;
        commandErrorText[0] = 0;
        EXPECT_EQ(loadSceneFile(file.c_str(), &s, false), c.result);
        auto* p = dynamic_cast<ProfileI*>(s.findProfile("p"));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->filename().c_str(), c.filename);
        if (c.failure != nullptr) {
            EXPECT_NE(std::string(commandErrorText).find(c.failure), std::string::npos)
                << commandErrorText;
        }
    }
}

TEST(ProfileGeometryTest, PolygonAreaIgnoresOrientationAndNeedsThreeVertices) {
    DynArray<Vector2> pts(0, 10);
    for (Vector2 v : {Vector2{0, 0}, Vector2{4, 0}, Vector2{4, 3}, Vector2{0, 3}})
        pts.append(v);
    struct Case {
        std::vector<int32_t> indices;
        double area;
    };
    // The points form a 4 by 3 rectangle: area 12, and 6 for three of its corners. Going round
    // backwards gives the same 12, as the sign is dropped. Repeating index 0 at the end adds an
    // edge of no length. Index 9 is outside the four points and reads as (0, 0), which is also
    // point 0, so that triangle collapses to 0.
    const Case cases[] = {
        {{0, 1, 2, 3}, 12.0},    {{3, 2, 1, 0}, 12.0}, {{0, 1, 2}, 6.0}, {{0, 1}, 0.0}, {{}, 0.0},
        {{0, 1, 2, 3, 0}, 12.0}, {{0, 1, 9}, 0.0},  // a stray index reads as (0, 0)
    };
    for (const Case& c : cases) {
        DynArray<int32_t> idx(0, 10);
        for (int32_t i : c.indices)
            idx.append(i);
        EXPECT_DOUBLE_EQ(polygonArea(idx, pts), c.area);
    }
}

// Each geometry owns its mesh alone, so a copy gets a new object. clear() takes away the points
// but leaves the mesh, and assigning from a geometry without one removes it.
TEST(ProfileGeometryTest, CopiesCarryTheirOwnMeshAndClearKeepsIt) {
    ProfileGeometry g;
    g.addPoint({1, 2});
    g.mesh = std::make_unique<PackedObjDB>();
    ProfileGeometry copy(g);
    ASSERT_NE(copy.mesh, nullptr);
    EXPECT_NE(copy.mesh.get(), g.mesh.get());
    g.clear();
    EXPECT_EQ(g.numPoints(), 0);
    EXPECT_NE(g.mesh, nullptr);
    ProfileGeometry empty;
    copy = empty;
    EXPECT_EQ(copy.mesh, nullptr);
}

TEST(IntersectSegmentsTest, TouchingParallelAndCollinear) {
    struct Case {
        Vector2 a0, a1, b0, b1;
        bool meets;
        Vector2 at;
    };
    // In the fourth row b runs from 11 back to 3: its overlap with a is 3 to 10, and the answer is
    // the left end whatever the direction of b. In the last row the lines would meet at (3, 3),
    // but a ends at (1, 1).
    const Case cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
        {{0, 0}, {10, 0}, {10, 0}, {10, 5}, true, {10, 0}},  // touching at an end
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},       // parallel
        {{0, 0}, {10, 0}, {11, 0}, {3, 0}, true, {3, 0}},    // collinear: the left end of b
        {{0, 0}, {10, 0}, {2, 0}, {6, 0}, true, {2, 0}},
        {{0, 0}, {1, 1}, {3, 0}, {3, 5}, false, {}},  // lines meet beyond the segments
    };
    for (const Case& c : cases) {
        // Start values that no row expects, so a call that reports a meeting without filling in
        // the point is caught. For segments that do not meet, the point is not looked at.
        Vector2 out{-99, -99};
        EXPECT_EQ(intersectSegments(c.a0, c.a1, c.b0, c.b1, out), c.meets);
        if (c.meets) {
            EXPECT_EQ(out, c.at);
        }
    }
}

// The change notice recomputes the handles of an outline that asks for automatic ones and leaves
// them where they are otherwise.
TEST_F(ProfileTest, ChangeNoticeRecomputesAutomaticHandlesOnlyWhenAsked) {
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        // Two curves that turn a right angle at (30, 0), with each handle lying on its anchor, so
        // that a recomputed handle can be told from an untouched one.
        InputProfile2 outline = outlineOf({shapeOf({cubic({0, 0}, {0, 0}, {30, 0}, {30, 0}),
                                                    cubic({30, 0}, {30, 0}, {30, 30}, {30, 30})})});
        outline.autoHandle = automatic ? 1 : 0;
        ProfileI* p = make(automatic ? "auto" : "fixed", outline);
        EXPECT_EQ(p->updateAutoHandles(), automatic);
        // This is the handle that leaves the first anchor at (0, 0).
        const Vector2 handle = p->outline()->shapes[0].baseCurves[0].points[1].position();
        // Automatic handles leave the anchor; fixed ones stay on it.
        EXPECT_EQ(handle == (Vector2{0, 0}), !automatic);
    }
}

}  // namespace profile_test
