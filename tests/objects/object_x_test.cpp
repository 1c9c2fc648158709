#include "objects/object_x.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/mem_cmd_io.h"
#include "core/name_table.h"
#include "core/numbered_name.h"
#include "objects/object_classes.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/objects/mesh_checks.h"
#include "tests/scene/keyword_lines.h"
#include "tests/support/started_program.h"

namespace object_x_test {

using namespace curve_builders;
using mesh_checks::checkClosedMesh;

// A quarter-round bevel from the face's edge out by 20 and back by 20 of the 100 box, then
// straight down: many curve samples and one crease.
InputProfile2 roundBevel() {
    Curve2 round = cubic({0, 0}, {11, 0}, {20, 9}, {20, 20});
    Curve2 straight = linear({{20, 20}, {20, 80}, {0, 100}});
    return outlineOf({shapeOf({round, straight})});
}

class ObjectXTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        style = new ObjectXStyle(&scene, "st", ObjectXStyle::kAllParts);
        style->setDepth(20.0);
    }

    ProfileI* profile(const char* name, const InputProfile2& outline) {
        auto* p = new ProfileI(&scene, name);
        p->profilePort()->setOutline(outline);
        return p;
    }

    ObjectX* object(const char* name, const char* face, const char* styleName = "st") {
        auto* x = new ObjectX(&scene, name);
        x->setFace(face);
        x->setStyle(styleName);
        return x;
    }

    SceneX scene;
    ObjectXStyle* style = nullptr;
};

struct Box {
    double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30, z0 = 1e30, z1 = -1e30;
};

Box boxOf(const PackedObjDB& mesh) {
    Box b;
    for (const PackedVertex& v : mesh.vertices()) {
        b.x0 = std::fmin(b.x0, v.x);
        b.x1 = std::fmax(b.x1, v.x);
        b.y0 = std::fmin(b.y0, v.y);
        b.y1 = std::fmax(b.y1, v.y);
        b.z0 = std::fmin(b.z0, v.z);
        b.z1 = std::fmax(b.z1, v.z);
    }
    return b;
}

TEST_F(ObjectXTest, SquareWithFlatSidesHasItsVertexCountAndCapDepths) {
    profile("face", outlineOf({square(0, 0, 10)}));
    ObjectX* x = object("x", "face");
    const PackedObjDB* mesh = x->dynGeometry(kQualityPreview, nullptr);
    ASSERT_NE(mesh, nullptr);
    // Caps: 4 points each. Sides: two rings of the 4 corners doubled plus the repeated first.
    EXPECT_EQ(mesh->vertexCount(), 4 + 4 + 2 * 9);
    int front = 0;
    int back = 0;
    for (int i = 0; i < 8; ++i) {
        const Vector3 p = mesh->vertex(i);
        const Vector3 n = mesh->normal(i);
        if (p.z == 10.0 && n.z == 1.0) ++front;
        if (p.z == -10.0 && n.z == -1.0) ++back;
    }
    EXPECT_EQ(front, 4);
    EXPECT_EQ(back, 4);
    // The face is offset outward by 0.03 on every side.
    const Box b = boxOf(*mesh);
    EXPECT_NEAR(b.x0, -0.03, 1e-5);
    EXPECT_NEAR(b.x1, 10.03, 1e-5);
    EXPECT_NEAR(b.y1, 10.03, 1e-5);
    const auto report = checkClosedMesh(*mesh);
    EXPECT_TRUE(report.watertight()) << report.describe();
    EXPECT_NEAR(report.volume, 10.06 * 10.06 * 20.0, 1e-2);
    EXPECT_EQ(mesh_checks::normalsAgainstWinding(*mesh), 0);
    EXPECT_TRUE(x->geometryPort(kQualityPreview).lastBuildComplete());
}

// Every combination of outline and quality must give a closed, outward-facing solid.
TEST_F(ObjectXTest, ClosedOutlinesGiveWatertightOutwardMeshes) {
    profile("bevel", roundBevel());
    profile("square", outlineOf({square(0, 0, 40)}));
    profile("ring", outlineOf({square(0, 0, 40), square(10, 10, 20)}));
    profile("island", outlineOf({square(0, 0, 60), square(10, 10, 40), square(20, 20, 20)}));
    CompositeCurve2 circle;
    circle.shapeType = ShapePreset::CIRCLE;
    circle.shapeWidth = 50;
    circle.shapeHeight = 50;
    circle.rebuildShape();
    profile("circle", outlineOf({circle}));
    profile("triangle", outlineOf({ring({{0, 0}, {50, 0}, {25, 40}})}));
    struct Case {
        const char* face;
        bool bevel;
        bool meshing;
        double expectedVolume;  // 0: only the sign is checked
    };
    const Case cases[] = {
        {"square", false, false, 40.06 * 40.06 * 20.0},
        {"square", true, false, 0.0},
        {"ring", false, false, (40.06 * 40.06 - 19.94 * 19.94) * 20.0},
        {"ring", true, false, 0.0},
        {"island", true, false, 0.0},
        {"circle", true, false, 0.0},
        {"triangle", true, false, 0.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (int quality : {kQualityPreview, kQualityRender}) {
            SCOPED_TRACE(std::string(c.face) + (c.bevel ? " bevelled" : " flat") +
                         (c.meshing ? " meshed" : "") +
                         (quality == kQualityRender ? " Render" : " Preview"));
            auto* s =
                new ObjectXStyle(&scene, (numberedName("s", n)).c_str(), ObjectXStyle::kAllParts);
            s->setDepth(20.0);
            if (c.bevel) s->setPerimProfile("bevel");
            if (c.bevel) s->setHoleProfile("bevel");
            ObjectX* x = object((numberedName("x", n)).c_str(), c.face, s->name());
            ++n;
            if (c.meshing) {
                x->setMeshingOn(true);
                x->setDraftTileResolution(7.0, 7.0);
                x->setBestTileResolution(7.0, 7.0);
            }
            const PackedObjDB* mesh = x->dynGeometry(quality, nullptr);
            ASSERT_NE(mesh, nullptr);
            const auto report = checkClosedMesh(*mesh);
            EXPECT_TRUE(report.watertight()) << report.describe();
            EXPECT_GT(report.volume, 0.0);
            if (c.expectedVolume > 0.0) {
                EXPECT_NEAR(report.volume, c.expectedVolume, 0.5);
            }
            EXPECT_EQ(mesh_checks::normalsAgainstWinding(*mesh), 0);
            EXPECT_TRUE(x->geometryPort(quality).lastBuildComplete());
        }
    }
}

// A hole gets its own sides and its caps leave it open: no cap polygon covers its middle.
TEST_F(ObjectXTest, HoleHasSidesAndNoCapAcrossIt) {
    profile("o", outlineOf({square(0, 0, 40), square(10, 10, 20)}));
    ObjectX* x = object("x", "o");
    const PackedObjDB* mesh = x->dynGeometry(kQualityRender, nullptr);
    ASSERT_NE(mesh, nullptr);
    int capsOverHole = 0;
    int holeSides = 0;
    for (int e = 0; e < mesh->elementCount(); ++e) {
        const PackedElement* r = mesh->elementRecord(e);
        Vector3 mean{0, 0, 0};
        for (int k = 0; k < r->count; ++k)
            mean = mean + mesh->vertex(mesh->indexList()[r->first + k]) * (1.0 / r->count);
        const bool cap = std::fabs(std::fabs(mean.z) - 10.0) < 1e-6;
        const bool insideHole = mean.x > 10.1 && mean.x < 29.9 && mean.y > 10.1 && mean.y < 29.9;
        if (cap && insideHole) ++capsOverHole;
        const bool onHoleWall =
            (std::fabs(mean.x - 10.03) < 1e-3 || std::fabs(mean.x - 29.97) < 1e-3 ||
             std::fabs(mean.y - 10.03) < 1e-3 || std::fabs(mean.y - 29.97) < 1e-3);
        if (!cap && onHoleWall) ++holeSides;
    }
    EXPECT_EQ(capsOverHole, 0);
    EXPECT_EQ(holeSides, 4);
}

// Across a curved bevel the bands share their ring vertices (one normal per point); across the
// face's square corners and the bevel's crease they do not.
TEST_F(ObjectXTest, ShadingIsSmoothAlongCurvesAndHardAtSharpCorners) {
    profile("bevel", roundBevel());
    profile("square", outlineOf({square(0, 0, 40)}));
    style->setPerimProfile("bevel");
    ObjectX* x = object("x", "square");
    const PackedObjDB* mesh = x->dynGeometry(kQualityRender, nullptr);
    ASSERT_NE(mesh, nullptr);
    // Group vertices by position and collect their distinct normals.
    std::map<std::array<float, 3>, std::vector<std::array<float, 3>>> normals;
    for (const PackedVertex& v : mesh->vertices()) {
        auto& list = normals[{v.x, v.y, v.z}];
        const std::array<float, 3> n{v.nx, v.ny, v.nz};
        bool seen = false;
        for (const auto& m : list)
            seen = seen || (std::fabs(m[0] - n[0]) < 1e-4 && std::fabs(m[1] - n[1]) < 1e-4 &&
                            std::fabs(m[2] - n[2]) < 1e-4);
        if (!seen) list.push_back(n);
    }
    // Side positions (off the caps): along the round part and the straight wall the bevel is
    // smooth, so a square's corner carries the two normals of its two walls and no more; where the
    // bevel turns by 45 degrees (80 of 100 deep, z = -6) it carries four.
    int smoothCorners = 0;
    int creasedCorners = 0;
    for (const auto& [p, list] : normals) {
        if (p[2] > 9.99f || p[2] < -9.99f) continue;
        const bool corner = std::fabs(p[0] - p[1]) < 1e-3f && p[0] < 0.0f;
        if (!corner) continue;
        if (std::fabs(p[2] + 6.0f) < 1e-3f) {
            ++creasedCorners;
            EXPECT_EQ(list.size(), 4u) << p[2];
        } else {
            ++smoothCorners;
            EXPECT_EQ(list.size(), 2u) << p[2];
            for (const auto& n : list)
                EXPECT_GT(n[2], -1e-6f) << p[2];  // the front part faces forward or sideways
        }
    }
    EXPECT_GT(smoothCorners, 3);
    EXPECT_EQ(creasedCorners, 1);
}

TEST_F(ObjectXTest, MeshesAreCachedAndRebuiltOnlyForTheObjectsOfAnEditedStyle) {
    profile("face", outlineOf({square(0, 0, 10)}));
    auto* other = new ObjectXStyle(&scene, "other", ObjectXStyle::kAllParts);
    ObjectX* a = object("a", "face", "st");
    ObjectX* b = object("b", "face", "other");
    ASSERT_NE(a->dynGeometry(kQualityPreview, nullptr), nullptr);
    ASSERT_NE(b->dynGeometry(kQualityPreview, nullptr), nullptr);
    const int aBuilds = a->geometryPort(kQualityPreview).computeCount();
    const int bBuilds = b->geometryPort(kQualityPreview).computeCount();
    a->dynGeometry(kQualityPreview, nullptr);
    EXPECT_EQ(a->geometryPort(kQualityPreview).computeCount(), aBuilds);

    style->setDepth(30.0);
    const PackedObjDB* mesh = a->dynGeometry(kQualityPreview, nullptr);
    b->dynGeometry(kQualityPreview, nullptr);
    EXPECT_EQ(a->geometryPort(kQualityPreview).computeCount(), aBuilds + 1);
    EXPECT_EQ(b->geometryPort(kQualityPreview).computeCount(), bBuilds);
    EXPECT_NEAR(boxOf(*mesh).z1, 15.0, 1e-6);
    // The face did not change, so it was not rebuilt.
    EXPECT_EQ(a->facePort(kQualityPreview).computeCount(), 1);
    (void)other;
}

// A style that drops its bevel (or a letter moved to a style without one) leaves the letter's
// mesh current: asking for it, or for a polygon's stack, does not build it again.
TEST_F(ObjectXTest, AMeshStaysBuiltOnceItsStyleHasNoBevelAnyMore) {
    profile("bevel", roundBevel());
    profile("face", outlineOf({square(0, 0, 10)}));
    new ObjectXStyle(&scene, "plain", ObjectXStyle::kAllParts);
    for (const bool moved : {false, true}) {
        const std::string name = moved ? "moved" : "dropped";
        style->setPerimProfile("bevel");
        style->setHoleProfile("bevel");
        ObjectX* x = object(name.c_str(), "face");
        ASSERT_NE(x->dynGeometry(kQualityRender, nullptr), nullptr) << name;
        if (moved) {
            x->setStyle("plain");
        } else {
            style->setPerimProfile("");
            style->setHoleProfile("");
        }
        uint64_t stamp = 0;
        ASSERT_NE(x->geometryAt(kQualityRender, &stamp), nullptr) << name;
        const int builds = x->geometryPort(kQualityRender).computeCount();
        x->materialStackOfElement(0, true, kQualityRender);
        uint64_t again = 0;
        x->geometryAt(kQualityRender, &again);
        EXPECT_EQ(again, stamp) << name;
        EXPECT_EQ(x->geometryPort(kQualityRender).computeCount(), builds) << name;
        EXPECT_FALSE(x->needsRebuild(kQualityRender)) << name;
    }
}

// An outline of more points than a fixed buffer would hold keeps every one.
TEST_F(ObjectXTest, LongContoursAreKeptWhole) {
    std::vector<Vector2> corners;
    const int n = 6000;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / n;
        // A wavy ring, so no point is collinear with its neighbours.
        const double r = 100.0 + ((i % 2) == 0 ? 0.5 : -0.5);
        corners.push_back({r * std::cos(a), r * std::sin(a)});
    }
    profile("wavy", outlineOf({ring(corners)}));
    ObjectX* x = object("x", "wavy");
    x->setHardShadingAngle(179.0, false);
    const PackedObjDB* mesh = x->dynGeometry(kQualityRender, nullptr);
    ASSERT_NE(mesh, nullptr);
    const auto& faces = x->facePort(kQualityRender).faces();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].prec.count(), n);
    const auto report = checkClosedMesh(*mesh);
    EXPECT_TRUE(report.watertight()) << report.describe();
}

// Outlines and values no sensible user draws must still give a finite mesh, quickly.
TEST_F(ObjectXTest, BadInputGivesACleanResult) {
    profile("bowtie", outlineOf({ring({{0, 0}, {20, 20}, {20, 0}, {0, 20}})}));
    profile("flat", outlineOf({ring({{0, 0}, {20, 0}, {40, 0}})}));
    profile("dot", outlineOf({ring({{5, 5}, {5, 5}, {5, 5}})}));
    profile("empty", InputProfile2{});
    for (const char* face : {"bowtie", "flat", "dot", "empty", "missing"}) {
        SCOPED_TRACE(face);
        ObjectX* x = object((std::string("x_") + face).c_str(), face);
        for (int q : {kQualityPreview2D, kQualityPreview, kQualityRender}) {
            const PackedObjDB* mesh = x->dynGeometry(q, nullptr);
            if (mesh != nullptr) {
                EXPECT_TRUE(mesh_checks::allFinite(*mesh));
            }
        }
    }
}

// Tiny tiles and edges and huge or endless smoothness are bounded: the mesh stays finite and of
// a size that can be drawn, instead of the work growing without end.
TEST_F(ObjectXTest, ExtremeMeshingValuesStayBounded) {
    profile("square", outlineOf({square(0, 0, 30)}));
    ObjectX* x = object("x_extreme", "square");
    x->setMeshingOn(true);
    x->setDraftTileResolution(0.0, 1e-300);
    x->setBestTileResolution(-5.0, std::nan(""));
    x->setDraftEdgeMeshing(0.0);
    x->setBestEdgeMeshing(-1.0);
    x->setSmoothnessRender(1e300);
    x->setSmoothnessPreview(std::numeric_limits<double>::infinity());
    for (int q : {kQualityPreview, kQualityRender}) {
        const PackedObjDB* mesh = x->dynGeometry(q, nullptr);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh_checks::allFinite(*mesh));
        EXPECT_LT(mesh->vertexCount(), 2000000);
    }
}

// A warp of no particular kind: forcing the meshing only asks whether the object has one.
class AnyWarp : public WarpSetting {
  public:
    std::unique_ptr<WarpSetting> clone() const override { return std::make_unique<AnyWarp>(); }
    bool equals(const WarpSetting& other) const override {
        return dynamic_cast<const AnyWarp*>(&other) != nullptr;
    }
};

// Warps need vertices to bend: meshing is forced on and the limits lowered, permanently.
TEST_F(ObjectXTest, WarpsForceMeshingOnAndTheObjectKeepsIt) {
    profile("square", outlineOf({square(0, 0, 30)}));
    const struct {
        Vector2 draft, best;
        Vector2 draftAfter, bestAfter;
    } cases[] = {
        {{25, 25}, {15, 15}, {10, 10}, {5, 5}},
        {{3, 30}, {4, 2}, {3, 10}, {4, 2}},
    };
    int n = 0;
    for (const auto& c : cases) {
        ObjectX* x = object((numberedName("x", n++)).c_str(), "square");
        x->setDraftTileResolution(c.draft.x, c.draft.y);
        x->setBestTileResolution(c.best.x, c.best.y);
        x->setDraftEdgeMeshing(10.0);
        x->setBestEdgeMeshing(5.0);
        ASSERT_FALSE(x->meshing().on);
        x->addWarpInstance(AnyWarp());
        x->pushPortSettings();
        EXPECT_TRUE(x->meshingOn());
        EXPECT_EQ(x->draftTileResolution().x, c.draftAfter.x);
        EXPECT_EQ(x->draftTileResolution().y, c.draftAfter.y);
        EXPECT_EQ(x->bestTileResolution().x, c.bestAfter.x);
        EXPECT_EQ(x->bestTileResolution().y, c.bestAfter.y);
        EXPECT_EQ(x->draftEdgeMeshing(), 5.0);
        EXPECT_EQ(x->bestEdgeMeshing(), 2.0);
        // Written to the file, and not undone when the warps go.
        x->clearWarpInstances();
        x->pushPortSettings();
        const std::string text = keyword_lines::writeLines(*x);
        EXPECT_NE(text.find("meshingOn 1\n"), std::string::npos);
        EXPECT_NE(text.find("draftEdgeMeshing 5.000000\n"), std::string::npos);
        EXPECT_NE(text.find("bestEdgeMeshing 2.000000\n"), std::string::npos);
    }
}

// Tiled caps (meshing on) meet the sides point for point where the tile lines cross the outline.
TEST_F(ObjectXTest, TiledCapsStayWatertight) {
    profile("bevel", roundBevel());
    profile("ring", outlineOf({square(0, 0, 40), square(10, 10, 20)}));
    style->setPerimProfile("bevel");
    ObjectX* x = object("x", "ring");
    x->setMeshingOn(true);
    x->setDraftTileResolution(7.0, 7.0);
    const PackedObjDB* mesh = x->dynGeometry(kQualityPreview, nullptr);
    ASSERT_NE(mesh, nullptr);
    const auto report = checkClosedMesh(*mesh);
    EXPECT_TRUE(report.watertight()) << report.describe();
    EXPECT_EQ(mesh_checks::normalsAgainstWinding(*mesh), 0);
}

// An object cloned into another scene names its face and style in that scene's table: the scene
// it came from may be freed first, and the copy must neither lose the names nor release handles
// into the freed table when its own scene goes.
TEST_F(ObjectXTest, ClonesIntoAnotherSceneOutliveTheSourceScene) {
    SceneX target;
    ObjectX* copy = nullptr;
    {
        auto source = std::make_unique<SceneX>();
        new ObjectXStyle(source.get(), "library style", ObjectXStyle::kAllParts);
        auto* x = new ObjectX(source.get(), "letter");
        x->setFace("outline");
        x->setStyle("library style");
        copy = ObjectX::cloneNamed(&target, "twin", *x);
        ASSERT_NE(copy, nullptr);
    }
    for (const char* name : {"outline", "library style"})
        EXPECT_TRUE(target.nameTable()->contains(name, true, false)) << name;
    EXPECT_STREQ(copy->faceName().name(), "outline");
    EXPECT_STREQ(copy->styleName().name(), "library style");
}

}  // namespace object_x_test
