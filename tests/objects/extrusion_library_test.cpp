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

namespace extrusion_library_test {

using namespace curve_builders;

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
    return outlineOf({letterD(0, 0, 70, 100), letterD(20, 20, 30, 60)});
}

constexpr double kDepth = 10.0;

// Bevels whose meshes are known not to close exactly, and how they fail.
enum class Known {
    // The cross-section starts and ends 0.0049 of the 0..100 box off the front and back (the
    // entry's design data), so the first and last rings lie 0.00049 (at depth 10) off the caps;
    // with those rings moved onto the cap planes the solid must close.
    capGap,
    // The lobe in front of the face runs round the other way, so its sides face inward: closed
    // and consistently wound, but the solid's volume comes out negative.
    insideOut,
};
struct KnownFailure {
    const char* bevel;
    Known kind;
};
const KnownFailure kKnownFailures[] = {
    {"Basic, Flat Sides", Known::capGap},
    {"Bevel, Small Front", Known::capGap},
    {"Bevel, Small", Known::capGap},
    {"Wacko", Known::insideOut},
};

const KnownFailure* knownFailure(const std::string& bevel) {
    for (const KnownFailure& k : kKnownFailures) {
        if (bevel == k.bevel) return &k;
    }
    return nullptr;
}

// The mesh with every vertex within 0.001 of a cap plane moved onto it.
PackedObjDB withRingsOnCaps(const PackedObjDB& mesh) {
    PackedObjDB out = mesh;
    for (PackedVertex& v : out.vertices()) {
        for (double plane : {kDepth / 2, -kDepth / 2}) {
            if (std::fabs(v.z - plane) < 0.001) v.z = static_cast<float>(plane);
        }
    }
    return out;
}

// The faults of one mesh in words; empty when it is a closed, outward-facing solid.
std::string faultsOf(const PackedObjDB& mesh, bool complete, bool expectInsideOut = false) {
    const auto report = mesh_checks::checkClosedMesh(mesh);
    const int against = mesh_checks::normalsAgainstWinding(mesh);
    const bool volumeRight = expectInsideOut ? report.volume < 0.0 : report.volume > 0.0;
    if (report.watertight() && volumeRight && against == 0 && mesh_checks::allFinite(mesh) &&
        complete)
        return {};
    return report.describe() + numberedName(", normals against winding ", against) +
           (mesh_checks::allFinite(mesh) ? "" : ", not finite") + (complete ? "" : ", incomplete");
}

class ExtrusionLibraryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        registerObjectClasses();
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
        profile->setLibIdx(i);
        ASSERT_EQ(profile->loadFromLibrary(), 0);
        style->setPerimProfile(profile->name());
        style->setHoleProfile(profile->name());
        const KnownFailure* known = knownFailure(bevel);
        std::string faults;
        std::string knownFaults;
        for (ObjectX* x : objects) {
            for (int quality : {kQualityPreview, kQualityRender}) {
                const PackedObjDB* mesh = x->dynGeometry(quality, nullptr);
                const std::string where =
                    std::string(x->name()) + (quality == kQualityRender ? " Render" : " Preview");
                if (mesh == nullptr) {
                    faults += where + ": no mesh; ";
                    continue;
                }
                const bool complete = x->geometryPort(quality).lastBuildComplete();
                const std::string f = faultsOf(*mesh, complete);
                if (!f.empty()) faults += where + ": " + f + "; ";
                if (known == nullptr) continue;
                // A known failure must fail only the known way.
                const std::string k = known->kind == Known::capGap
                                          ? faultsOf(withRingsOnCaps(*mesh), complete)
                                          : faultsOf(*mesh, complete, /*expectInsideOut=*/true);
                if (!k.empty()) knownFaults += where + ": " + k + "; ";
            }
        }
        if (known == nullptr) {
            EXPECT_EQ(faults, "");
        } else {
            EXPECT_EQ(knownFaults, "");
            EXPECT_NE(faults, "") << "closes now: take it off the known failures";
        }
    }
}

}  // namespace extrusion_library_test
