// Every bevel of the built-in library, as perimeter and as hole profile, on a few face outlines:
// each mesh must be a closed solid with consistent winding and outward normals.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "objects/builtin_profile_library.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "objects/profile_l.h"
#include "scene/default_scene.h"
#include "scene/default_scene_services.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/objects/mesh_checks.h"
#include "tests/support/started_program.h"

namespace extrusion_library_test {

using namespace curve_builders;

// The type and both sizes are set before rebuildShape(), which takes no arguments and builds from
// the fields as they stand at the call.
InputProfile2 circleOutline() {
    CompositeCurve2 circle;
    circle.shapeType = ShapePreset::CIRCLE;
    circle.shapeWidth = 80;
    circle.shapeHeight = 80;
    circle.rebuildShape();
    return outlineOf({circle});
}

// A "D" with its counter: straight stem, curved bowl, and a hole of the same form inside.
InputProfile2 glyphOutline() {
    // The box starts at its lower-left corner (x0, y0), and the bowl's radius is half the height.
    // For (0, 0, 70, 100), r is 50, so the curve leaves the bottom edge at (20, 0), passes (70,
    // 50) and returns to the top at (20, 100). Keep w at or above h / 2, or the bowl would start
    // left of the stem.
    const auto letterD = [](double x0, double y0, double w, double h) {
        const double k = 0.5523;  // quarter-circle handle ratio
        const double r = h / 2;
        const Vector2 top{x0 + w - r, y0 + h};
        const Vector2 right{x0 + w, y0 + r};
        const Vector2 bottom{x0 + w - r, y0};
        return shapeOf({linear({{x0, y0}, bottom}),
                        cubic(bottom, {bottom.x + k * r, y0}, {x0 + w, y0 + r - k * r}, right),
                        cubic(right, {x0 + w, y0 + r + k * r}, {top.x + k * r, y0 + h}, top),
                        linear({top, {x0, y0 + h}, {x0, y0}})});
    };
    // Both contours run counter-clockwise, so the hole is not marked by its direction.
    return outlineOf({letterD(0, 0, 70, 100), letterD(20, 20, 30, 60)});
}

constexpr double kDepth = 10.0;

// The faults of one mesh in words; empty when it is a closed, outward-facing solid.
std::string faultsOf(const PackedObjDB& mesh, bool complete) {
    const auto report = mesh_checks::checkClosedMesh(mesh);
    const int against = mesh_checks::normalsAgainstWinding(mesh);
    // The volume test catches a mesh that is closed and consistent but inside out: its signed
    // volume comes out negative.
    if (report.watertight() && report.volume > 0.0 && against == 0 &&
        mesh_checks::allFinite(mesh) && complete)
        return {};
    return report.describe() + numberedName(", normals against winding ", against) +
           (mesh_checks::allFinite(mesh) ? "" : ", not finite") + (complete ? "" : ", incomplete");
}

class ExtrusionLibraryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        started_program::start();
        // A result of 0 means this suite loaded the library and has to release it. On another
        // result the flag stays false and teardown leaves the library alone.
        ownLibrary_ = loadBuiltinLibrary() == 0;
    }
    static void TearDownTestSuite() {
        if (ownLibrary_) releaseLibraryScene();
    }

    static bool ownLibrary_;
};

bool ExtrusionLibraryTest::ownLibrary_ = false;

// One scene, one object per outline; the style's bevel is swapped for every library entry.
TEST_F(ExtrusionLibraryTest, EveryBevelClosesOnEveryOutline) {
    // The loop below indexes entries up to the constant, so a different count has to stop the test
    // here.
    ASSERT_EQ(libraryProfileCount(), kBuiltinProfileCount);
    SceneX scene;
    struct Outline {
        const char* name;
        InputProfile2 outline;
    };
    const Outline outlines[] = {{"circle", circleOutline()},
                                {"square", outlineOf({square(0, 0, 80)})},
                                {"glyph", glyphOutline()}};
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    style->setDepth(kDepth);
    style->setTrackProfile(false);
    std::vector<ObjectX*> objects;
    for (const Outline& o : outlines) {
        // The object and the style find their parts by name, so the face gets a name of its own,
        // such as "circle face" beside the object "circle".
        auto* face = new ProfileI(&scene, (std::string(o.name) + " face").c_str());
        face->profilePort()->setOutline(o.outline);
        auto* x = new ObjectX(&scene, o.name);
        x->setFace(face->name());
        x->setStyle("style");
        objects.push_back(x);
    }

    for (int i = 0; i < kBuiltinProfileCount; ++i) {
        const std::string bevel = ProfileL::libraryEntry(i)->name();
        SCOPED_TRACE(numberedName("bevel ", i) + " \"" + bevel + "\"");
        auto* profile = new ProfileL(&scene, bevel.c_str());
        // The index goes in first because loadFromLibrary() takes no argument saying which entry
        // to load.
        profile->setLibIdx(i);
        ASSERT_EQ(profile->loadFromLibrary(), 0);
        style->setPerimProfile(profile->name());
        style->setHoleProfile(profile->name());
        // Faults from three outlines at two qualities are gathered into one string, so a bad bevel
        // fails once and lists each of its six meshes that went wrong.
        std::string faults;
        for (ObjectX* x : objects) {
            for (int quality : {kQualityPreview, kQualityRender}) {
                const PackedObjDB* mesh = x->dynGeometry(quality, nullptr);
                const std::string where =
                    std::string(x->name()) + (quality == kQualityRender ? " Render" : " Preview");
                if (mesh == nullptr) {
                    faults += where + ": no mesh; ";
                    continue;
                }
                // Read after dynGeometry() for the same quality, so that the flag describes the
                // mesh just checked.
                const bool complete = x->geometryPort(quality).lastBuildComplete();
                const std::string f = faultsOf(*mesh, complete);
                if (!f.empty()) faults += where + ": " + f + "; ";
            }
        }
        EXPECT_EQ(faults, "");
    }
}

// The points of a one-shape outline, in order.
std::vector<Vector2> pointsOf(Profile* p) {
    // Curves are walked in turn without merging, so a point shared by two neighbouring curves
    // would appear twice.
    std::vector<Vector2> out;
    for (const Curve2& c : p->outline()->shapes[0].baseCurves) {
        for (const CurvePoint2& q : c.points)
            out.push_back(q.position());
    }
    return out;
}

// A style that takes a bevel moves ends drawn a hair off the front (0, 0) or the back (0, 100)
// onto them, and tells the profile only when something moved.
TEST_F(ExtrusionLibraryTest, StylesPutBevelEndsOntoTheFrame) {
    struct Case {
        const char* what;
        std::vector<Vector2> drawn;
        std::vector<Vector2> taken;
    };
    // The window is 0.05 on each axis, not a distance: (0.05, -0.05) is about 0.07 from the corner
    // and still moves, while (0.06, 0) stays.
    const Case cases[] = {
        {"both ends off", {{0, 0.0049}, {10, 50}, {0, 99.996101}}, {{0, 0}, {10, 50}, {0, 100}}},
        {"at the edge of the window",
         {{0.05, -0.05}, {10, 50}, {-0.05, 100.05}},
         {{0, 0}, {10, 50}, {0, 100}}},
        {"on the frame already", {{0, 0}, {10, 50}, {0, 100}}, {{0, 0}, {10, 50}, {0, 100}}},
        {"too far to move",
         {{0.06, 0}, {0.04, 0.5}, {0, 100.06}},
         {{0.06, 0}, {0.04, 0.5}, {0, 100.06}}},
    };
    for (const bool asHole : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (asHole ? " (hole)" : " (perimeter)"));
            SceneX scene;
            auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
            style->setTrackProfile(false);
            auto* plain = new ProfileI(&scene, "plain");
            // The other side gets a profile whose ends already lie on the frame, leaving the bevel
            // as the one with something to move.
            plain->profilePort()->setOutline(outlineOf({shapeOf({linear({{0, 0}, {0, 100}})})}));
            auto* bevel = new ProfileI(&scene, "bevel");
            bevel->profilePort()->setOutline(outlineOf({shapeOf({linear(c.drawn)})}));
            // The result is dropped. Asking for the outline first keeps a stamp change caused by
            // building it from being mistaken for a move.
            bevel->outline();
            const uint64_t before = bevel->outlineStamp();
            style->setPerimProfile(asHole ? "plain" : "bevel");
            style->setHoleProfile(asHole ? "bevel" : "plain");
            const std::vector<Vector2> taken = pointsOf(bevel);
            ASSERT_EQ(taken.size(), c.taken.size());
            // The comparison is exact on purpose: a moved end must land on 0 or 100 itself, and an
            // unmoved point must keep its drawn value.
            for (size_t k = 0; k < taken.size(); ++k) {
                EXPECT_EQ(taken[k].x, c.taken[k].x) << k;
                EXPECT_EQ(taken[k].y, c.taken[k].y) << k;
            }
            // Looking at the first point is enough because in each case both ends move or neither
            // does. A new case has to keep to that.
            const bool moved = c.drawn[0].x != c.taken[0].x || c.drawn[0].y != c.taken[0].y;
            EXPECT_EQ(bevel->outlineStamp() != before, moved);
        }
    }

    // A library profile carries the entry's ends as drawn until a style takes it.
    SceneX scene;
    auto* style = new ObjectXStyle(&scene, "style", ObjectXStyle::kAllParts);
    auto* flat = new ProfileL(&scene, "Basic, Flat Sides");
    flat->setLibIdx(0);
    ASSERT_EQ(flat->loadFromLibrary(), 0);
    // This shows that the entry really starts off the frame; otherwise the exact checks after
    // setPerimProfile() would prove nothing.
    EXPECT_NE(pointsOf(flat).front().y, 0.0);
    style->setPerimProfile(flat->name());
    const std::vector<Vector2> ends = pointsOf(flat);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends.front().y, 0.0);
    EXPECT_EQ(ends.back().y, 100.0);
}

}  // namespace extrusion_library_test
