#include "objects/extrusion_caps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "objects/head_tail_caps.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/objects/mesh_checks.h"
#include "tests/support/started_program.h"

namespace extrusion_caps_test {

using namespace curve_builders;
using mesh_checks::checkClosedMesh;

// Out by 20 of the 100 box on a quarter round, then straight back.
InputProfile2 roundBevel() {
    Curve2 round = cubic({0, 0}, {11, 0}, {20, 9}, {20, 20});
    Curve2 straight = linear({{20, 20}, {20, 80}, {0, 100}});
    return outlineOf({shapeOf({round, straight})});
}

CompositeCurve2 circleOf(double size) {
    CompositeCurve2 circle;
    circle.shapeType = ShapePreset::CIRCLE;
    circle.shapeWidth = size;
    circle.shapeHeight = size;
    circle.rebuildShape();
    return circle;
}

class ExtrusionCapsTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    ProfileI* profile(const char* name, const InputProfile2& outline) {
        auto* p = new ProfileI(&scene, name);
        p->profilePort()->setOutline(outline);
        return p;
    }

    ObjectX* object(const std::string& name, const char* face, const char* styleName) {
        auto* x = new ObjectX(&scene, name.c_str());
        x->setFace(face);
        x->setStyle(styleName);
        return x;
    }

    SceneX scene;
};

// The cap polygons (at the front or back face, facing straight out) and whether each lies within
// one tile.
struct CapTiles {
    int polygons = 0;
    int straddling = 0;
};

CapTiles capTiles(const PackedObjDB& mesh, double depth, double tile) {
    CapTiles out;
    // A vertex the side rings leave at an edge's end may sit a little past its tile line.
    constexpr double kSlack = 0.05;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* r = mesh.elementRecord(e);
        if (r == nullptr || r->count < 3) continue;
        double lo[2] = {1e30, 1e30};
        double hi[2] = {-1e30, -1e30};
        bool cap = true;
        for (int k = 0; k < r->count; ++k) {
            const int index = mesh.indexList()[r->first + k];
            const Vector3 p = mesh.vertex(index);
            cap = cap && std::fabs(std::fabs(p.z) - depth / 2) < 1e-6 &&
                  std::fabs(mesh.normal(index).z) == 1.0;
            lo[0] = std::fmin(lo[0], p.x);
            hi[0] = std::fmax(hi[0], p.x);
            lo[1] = std::fmin(lo[1], p.y);
            hi[1] = std::fmax(hi[1], p.y);
        }
        if (!cap) continue;
        ++out.polygons;
        for (int axis = 0; axis < 2; ++axis) {
            const double cell = std::floor((lo[axis] + hi[axis]) / 2 / tile);
            if (lo[axis] < cell * tile - kSlack || hi[axis] > (cell + 1) * tile + kSlack) {
                ++out.straddling;
                break;
            }
        }
    }
    return out;
}

// Caps cut into tiles meet the sides point for point: closed, outward, and every cap piece in
// one tile, whatever the tile size does at the outline (lines through corners, lines a hair
// inside an edge, lines crossing curves at many places).
TEST_F(ExtrusionCapsTest, TiledCapsAreWatertightOutwardAndWithinTiles) {
    profile("bevel", roundBevel());
    profile("square", outlineOf({square(0, 0, 40)}));
    profile("ring", outlineOf({square(0, 0, 40), square(10, 10, 20)}));
    profile("circle", outlineOf({circleOf(50)}));
    profile("donut", outlineOf({circleOf(50), ring({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}})}));
    profile("island", outlineOf({square(0, 0, 60), square(10, 10, 40), square(20, 20, 20)}));
    const char* faces[] = {"square", "ring", "circle", "donut", "island"};
    // 10 puts lines 0.03 inside the offset square's edges, 7 and 3.3 cut across everything.
    const double tiles[] = {10.0, 7.0, 3.3};
    int n = 0;
    for (const char* face : faces) {
        for (bool bevel : {false, true}) {
            for (double tile : tiles) {
                for (int quality : {kQualityPreview, kQualityRender}) {
                    SCOPED_TRACE(std::string(face) + (bevel ? " bevelled" : " flat") + " tile " +
                                 std::to_string(tile) +
                                 (quality == kQualityRender ? " Render" : " Preview"));
                    auto* s = new ObjectXStyle(&scene, numberedName("s", n).c_str(),
                                               ObjectXStyle::kAllParts);
                    s->setDepth(20.0);
                    if (bevel) {
                        s->setPerimProfile("bevel");
                        s->setHoleProfile("bevel");
                    }
                    ObjectX* x = object(numberedName("x", n), face, s->name());
                    ++n;
                    x->setMeshingOn(true);
                    x->setDraftTileResolution(tile, tile);
                    x->setBestTileResolution(tile, tile);
                    const PackedObjDB* mesh = x->dynGeometry(quality, nullptr);
                    ASSERT_NE(mesh, nullptr);
                    const auto report = checkClosedMesh(*mesh);
                    EXPECT_TRUE(report.watertight()) << report.describe();
                    EXPECT_GT(report.volume, 0.0);
                    EXPECT_EQ(mesh_checks::normalsAgainstWinding(*mesh), 0);
                    const CapTiles caps = capTiles(*mesh, 20.0, tile);
                    EXPECT_GT(caps.polygons, 8);
                    EXPECT_EQ(caps.straddling, 0);
                }
            }
        }
    }
}

// Tiling only divides the caps: the solid keeps the volume it has without tiles.
TEST_F(ExtrusionCapsTest, TilingKeepsTheVolume) {
    profile("ring", outlineOf({square(0, 0, 40), square(10, 10, 20)}));
    profile("circle", outlineOf({circleOf(50)}));
    auto* s = new ObjectXStyle(&scene, "s", ObjectXStyle::kAllParts);
    s->setDepth(20.0);
    for (const char* face : {"ring", "circle"}) {
        SCOPED_TRACE(face);
        ObjectX* plain = object(std::string("plain_") + face, face, "s");
        ObjectX* tiled = object(std::string("tiled_") + face, face, "s");
        tiled->setMeshingOn(true);
        tiled->setDraftTileResolution(6.0, 9.0);
        const PackedObjDB* a = plain->dynGeometry(kQualityPreview, nullptr);
        const PackedObjDB* b = tiled->dynGeometry(kQualityPreview, nullptr);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(checkClosedMesh(*b).volume, checkClosedMesh(*a).volume, 1e-3);
        EXPECT_GT(b->elementCount(), a->elementCount());
    }
}

// A lathe of a square face swept along a straight wall 50 out, from height 0 to 40: a box of
// 100 by 100 by 40 whose ends take the shaped caps.
class HeadTailCapsTest : public ExtrusionCapsTest {
  protected:
    void SetUp() override {
        ExtrusionCapsTest::SetUp();
        profile("sq", outlineOf({square(0, 0, 20)}));
        profile("wall", outlineOf({shapeOf({linear({{50, 0}, {50, 40}})}, false)}));
    }

    ObjectX* lathe(int32_t capType, double scale, double angleEnd, int32_t axis = 3,
                   double tile = 0.0, const char* face = "sq", double angleStart = 0.0,
                   const char* wall = "wall") {
        auto* s =
            new ObjectXStyle(&scene, numberedName("lathe", n_).c_str(), ObjectXStyle::kAllParts);
        s->setExtrusionStyle(kExtrusionLathe);
        s->setPerimProfile(wall);
        s->setHeadCapType(capType);
        s->setTailCapType(capType);
        s->setHeadCapScale(scale);
        s->setTailCapScale(scale);
        s->setBuildAngleStart(angleStart);
        s->setBuildAngleEnd(angleEnd);
        s->setBuildAxis(axis);
        s->rewirePorts();
        ObjectX* x = object(numberedName("lx", n_++), face, s->name());
        if (tile > 0.0) {
            x->setMeshingOn(true);
            x->setDraftTileResolution(tile, tile);
        }
        return x;
    }

    int n_ = 0;
};

// Every lathe is a closed solid facing out, its stored normals agreeing with its winding: flat
// and shaped ends, a full turn and sectors (whose cut faces meet the ends), every build axis,
// with and without tiles.
TEST_F(HeadTailCapsTest, LathesAreClosedAndFaceOutward) {
    const int32_t types[] = {kCapFlat,  kCapBeveled,     kCapPointed,    kCapRounded,
                             kCapDomed, kCapNotchedHead, kCapNotchedTail};
    struct Turn {
        double angleEnd;
        int32_t axis;
        double tile;
    };
    const Turn turns[] = {{360.0, 3, 0.0}, {270.0, 3, 0.0}, {90.0, 3, 0.0},  {360.0, 1, 0.0},
                          {270.0, 2, 0.0}, {360.0, 3, 7.0}, {270.0, 3, 3.3}, {180.0, 1, 7.0}};
    for (int32_t type : types) {
        for (const Turn& turn : turns) {
            SCOPED_TRACE("cap " + std::to_string(type) + " to " + std::to_string(turn.angleEnd) +
                         " axis " + std::to_string(turn.axis) + " tile " +
                         std::to_string(turn.tile));
            ObjectX* x = lathe(type, 50.0, turn.angleEnd, turn.axis, turn.tile);
            const PackedObjDB* mesh = x->dynGeometry(kQualityPreview, nullptr);
            ASSERT_NE(mesh, nullptr);
            const auto report = checkClosedMesh(*mesh);
            EXPECT_TRUE(report.watertight()) << report.describe();
            // At least the box's share of the sector; the shaped ends add to it.
            EXPECT_GT(report.volume, 100.0 * 100.0 * 40.0 * turn.angleEnd / 360.0 - 1.0);
            EXPECT_EQ(mesh_checks::normalsAgainstWinding(*mesh), 0);
            if (turn.tile > 0.0) {
                // The tiles do cut the ends and the sides.
                const PackedObjDB* whole = lathe(type, 50.0, turn.angleEnd, turn.axis)
                                               ->dynGeometry(kQualityPreview, nullptr);
                ASSERT_NE(whole, nullptr);
                EXPECT_GT(mesh->elementCount(), 2 * whole->elementCount());
            }
        }
    }
}

// Faces with holes on a lathe: a square ring (the hole round the lathe's centre) and a square
// with a hole off the centre. Full turns and sectors, on every build axis, with and without tiles:
// the rings of the outer contour and of the hole are closed by the same ends and the same cut
// faces, so the solid is closed and faces out, and the hole stays open. A sector cuts a centred
// hole open and its cut faces run from the hole to the outline; an off-centre hole clear of the
// boundaries is kept whole inside the sector and dropped outside it; one that a boundary crosses
// is cut open and that boundary's cut face runs from the centre to it and on to the outline.
// A tiled lathe numbers the tiles of its flat ends in the plane of the face, before its build
// axis turns it: every axis gives the same tile numbers.
TEST_F(HeadTailCapsTest, TiledLatheEndsNumberTheirTilesInTheFacePlane) {
    const auto capTags = [](const PackedObjDB& mesh) {
        std::vector<int32_t> tags;
        for (int e = 0; e < mesh.elementCount(); ++e) {
            const PackedElement* record = mesh.elementRecord(e);
            if (record != nullptr && record->kind == 0 && record->tag > 0)
                tags.push_back(record->tag);
        }
        std::sort(tags.begin(), tags.end());
        return tags;
    };
    // The flat ends alone, as the caps port makes them.
    const auto ends = [this](int32_t axis) {
        ObjectX* x = lathe(kCapFlat, 1.0, 360.0, axis, 30.0);
        OutputPort* port = x->findPort("PreviewFrontBackGeometry");
        return port != nullptr ? static_cast<const PackedObjDB*>(port->getOutput()) : nullptr;
    };
    const PackedObjDB* upright = ends(3);
    ASSERT_NE(upright, nullptr);
    const std::vector<int32_t> expected = capTags(*upright);
    ASSERT_GT(std::set<int32_t>(expected.begin(), expected.end()).size(), 2u);
    for (int32_t axis : {1, 2}) {
        const PackedObjDB* turned = ends(axis);
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(capTags(*turned), expected) << "axis " << axis;
    }
}

// Tiles put ring points on a boundary; they only split the surface, so the solid keeps its volume.
TEST_F(HeadTailCapsTest, LathesOfFacesWithHolesAreClosedAndFaceOutward) {
    profile("sqring", outlineOf({square(0, 0, 20), square(5, 5, 10)}));
    profile("corner", outlineOf({square(0, 0, 20), square(12, 12, 5)}));
    // A hole off the centre that the boundary at 0 degrees (straight up from the centre) crosses
    // twice and the ones at 90 and 270 miss.
    profile("crossed", outlineOf({square(0, 0, 20), square(6, 12, 7)}));
    // One the boundary at 30 degrees crosses: the cut faces there run across both tile axes.
    profile("diagonal", outlineOf({square(0, 0, 20), square(12, 14, 5)}));
    // A hole round the centre and one in a corner, clear of the boundaries.
    profile("twoholes", outlineOf({square(0, 0, 20), square(7, 7, 6), square(15, 15, 3)}));
    const int32_t types[] = {kCapFlat,    kCapBeveled, kCapPointed,
                             kCapRounded, kCapDomed,   kCapNotchedTail};
    struct Turn {
        const char* face;
        double angleStart;
        double angleEnd;
        int32_t axis;
        double tile;
        bool holeKept;  // whether the sector holds the hole, so that it takes volume away
    };
    const Turn turns[] = {
        {"sqring", 0.0, 360.0, 3, 0.0, true},    {"sqring", 0.0, 360.0, 1, 0.0, true},
        {"sqring", 0.0, 360.0, 2, 0.0, true},    {"sqring", 0.0, 360.0, 3, 3.3, true},
        {"sqring", 0.0, 270.0, 3, 0.0, true},    {"sqring", 0.0, 90.0, 1, 0.0, true},
        {"sqring", 0.0, 180.0, 2, 0.0, true},    {"sqring", 30.0, 250.0, 3, 0.0, true},
        {"sqring", 200.0, 20.0, 3, 0.0, true},   {"sqring", 0.0, 270.0, 3, 3.3, true},
        {"sqring", 0.0, 180.0, 1, 7.0, true},    {"corner", 0.0, 360.0, 3, 0.0, true},
        {"corner", 0.0, 270.0, 3, 0.0, true},    {"corner", 0.0, 90.0, 2, 3.3, true},
        {"corner", 180.0, 360.0, 3, 0.0, false}, {"corner", 90.0, 360.0, 1, 7.0, false},
        {"crossed", 0.0, 270.0, 3, 0.0, true},   {"crossed", 90.0, 360.0, 3, 0.0, true},
        {"crossed", 0.0, 270.0, 1, 0.0, true},   {"crossed", 90.0, 360.0, 2, 0.0, true},
        {"crossed", 270.0, 0.0, 3, 0.0, true},   {"crossed", 0.0, 270.0, 3, 3.3, true},
        {"crossed", 90.0, 360.0, 1, 7.0, true},  {"crossed", 270.0, 0.0, 2, 3.3, true},
        {"crossed", 0.0, 270.0, 3, 2.0, true},   {"diagonal", 30.0, 250.0, 3, 0.0, true},
        {"diagonal", 30.0, 250.0, 3, 3.3, true}, {"diagonal", 30.0, 250.0, 1, 7.0, true},
        {"diagonal", 250.0, 30.0, 2, 3.3, true}, {"diagonal", 30.0, 250.0, 3, 1.7, true},
        {"twoholes", 0.0, 270.0, 3, 0.0, true},  {"twoholes", 180.0, 360.0, 1, 0.0, true},
        {"twoholes", 0.0, 270.0, 3, 3.3, true},
    };
    for (int32_t type : types) {
        for (const Turn& turn : turns) {
            SCOPED_TRACE(std::string(turn.face) + " cap " + std::to_string(type) + " from " +
                         std::to_string(turn.angleStart) + " to " + std::to_string(turn.angleEnd) +
                         " axis " + std::to_string(turn.axis) + " tile " +
                         std::to_string(turn.tile));
            ObjectX* x =
                lathe(type, 50.0, turn.angleEnd, turn.axis, turn.tile, turn.face, turn.angleStart);
            const PackedObjDB* mesh = x->dynGeometry(kQualityPreview, nullptr);
            ASSERT_NE(mesh, nullptr);
            const auto report = checkClosedMesh(*mesh);
            EXPECT_TRUE(report.watertight()) << report.describe();
            // A notch running back to the centre folds a cut face from the hole over itself:
            // one fold faces against its flat normals, whatever the mesh.
            const bool folded = type == kCapNotchedTail && turn.angleEnd - turn.angleStart != 360.0;
            if (!folded) {
                EXPECT_EQ(mesh_checks::normalsAgainstWinding(*mesh), 0);
            }
            // The hole is a tunnel through the solid, not filled: its share of the face is
            // missing from the volume of the same turn of the solid square.
            const PackedObjDB* solid =
                lathe(type, 50.0, turn.angleEnd, turn.axis, turn.tile, "sq", turn.angleStart)
                    ->dynGeometry(kQualityPreview, nullptr);
            ASSERT_NE(solid, nullptr);
            const double solidVolume = checkClosedMesh(*solid).volume;
            EXPECT_GT(report.volume, 0.0);
            if (turn.holeKept) {
                EXPECT_LT(report.volume, 0.97 * solidVolume);
            } else {
                EXPECT_NEAR(report.volume, solidVolume, 1e-3 * solidVolume);
            }
            if (turn.tile > 0.0) {
                // Tiles only split the surface: the same solid as without them.
                const PackedObjDB* whole =
                    lathe(type, 50.0, turn.angleEnd, turn.axis, 0.0, turn.face, turn.angleStart)
                        ->dynGeometry(kQualityPreview, nullptr);
                ASSERT_NE(whole, nullptr);
                const double wholeVolume = checkClosedMesh(*whole).volume;
                EXPECT_NEAR(report.volume, wholeVolume, 1e-4 * wholeVolume);
            }
        }
    }
}

// Holes a sector cannot close the solid round: crossed by both boundaries, crossed four times by
// one, two holes crossed by the same boundary, a crossed hole beside one round the centre. The
// build reports itself incomplete instead of handing on an open mesh; the full turn of the same
// faces is built.
TEST_F(HeadTailCapsTest, LathesTheSectorCannotCloseAreReportedIncomplete) {
    profile("both", outlineOf({square(0, 0, 20), square(6, 12, 7)}));
    profile("cshape", outlineOf({square(0, 0, 40), ring({{18, 24},
                                                         {24, 24},
                                                         {24, 26},
                                                         {19, 26},
                                                         {19, 30},
                                                         {24, 30},
                                                         {24, 32},
                                                         {18, 32}})}));
    profile("twocrossed", outlineOf({square(0, 0, 20), square(8, 12, 3), square(8, 16, 3)}));
    profile("centreandcrossed", outlineOf({square(0, 0, 20), square(8, 8, 3), square(8, 14, 3)}));
    struct Turn {
        const char* face;
        double angleStart;
        double angleEnd;
        double tile;
    };
    const Turn turns[] = {
        {"both", -5.0, 5.0, 0.0},
        {"cshape", 90.0, 360.0, 0.0},
        {"twocrossed", 90.0, 360.0, 0.0},
        {"twocrossed", 0.0, 270.0, 3.3},
        {"centreandcrossed", 90.0, 360.0, 0.0},
    };
    for (const Turn& turn : turns) {
        SCOPED_TRACE(std::string(turn.face) + " from " + std::to_string(turn.angleStart) + " to " +
                     std::to_string(turn.angleEnd) + " tile " + std::to_string(turn.tile));
        ObjectX* sector =
            lathe(kCapFlat, 50.0, turn.angleEnd, 3, turn.tile, turn.face, turn.angleStart);
        ASSERT_NE(sector->dynGeometry(kQualityPreview, nullptr), nullptr);
        EXPECT_FALSE(sector->geometryPort(kQualityPreview).lastBuildComplete());
        ObjectX* full = lathe(kCapFlat, 50.0, 360.0, 3, turn.tile, turn.face);
        const PackedObjDB* mesh = full->dynGeometry(kQualityPreview, nullptr);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(full->geometryPort(kQualityPreview).lastBuildComplete());
        EXPECT_TRUE(checkClosedMesh(*mesh).watertight()) << checkClosedMesh(*mesh).describe();
    }
}

// Round faces centred on the axis: every shaped end closes on the centre point exactly (a dome's
// tip ring included), with and without a hole, on full turns and a sector.
TEST_F(HeadTailCapsTest, LathesOfRoundFacesAreClosed) {
    profile("disc", outlineOf({circleOf(20)}));
    profile("washer", outlineOf({circleOf(20), ring({{-4, -4}, {4, -4}, {4, 4}, {-4, 4}})}));
    const int32_t types[] = {kCapFlat,  kCapBeveled,     kCapPointed,    kCapRounded,
                             kCapDomed, kCapNotchedHead, kCapNotchedTail};
    struct Turn {
        double angleEnd;
        int32_t axis;
        double tile;
    };
    const Turn turns[] = {{360.0, 3, 0.0}, {360.0, 1, 0.0}, {360.0, 3, 3.3}, {270.0, 2, 0.0}};
    for (const char* face : {"disc", "washer"}) {
        for (int32_t type : types) {
            for (const Turn& turn : turns) {
                SCOPED_TRACE(std::string(face) + " cap " + std::to_string(type) + " to " +
                             std::to_string(turn.angleEnd) + " axis " + std::to_string(turn.axis) +
                             " tile " + std::to_string(turn.tile));
                const PackedObjDB* mesh =
                    lathe(type, 50.0, turn.angleEnd, turn.axis, turn.tile, face)
                        ->dynGeometry(kQualityPreview, nullptr);
                ASSERT_NE(mesh, nullptr);
                const auto report = checkClosedMesh(*mesh);
                EXPECT_TRUE(report.watertight()) << report.describe();
                EXPECT_GT(report.volume, 0.0);
                const bool folded = type == kCapNotchedTail && turn.angleEnd != 360.0 &&
                                    std::string(face) == "washer";
                if (!folded) {
                    EXPECT_EQ(mesh_checks::normalsAgainstWinding(*mesh), 0);
                }
            }
        }
    }
}

// Walls that lean in or out along the lathe: growing the ring moves a hole's wall into the solid,
// so its normals tilt the other way from the outline's. Centred and off-centre holes, full turns
// and sectors: every face's normals agree with its winding.
TEST_F(HeadTailCapsTest, SlopedLathesOfFacesWithHolesFaceOutward) {
    profile("sqring", outlineOf({square(0, 0, 20), square(5, 5, 10)}));
    profile("corner", outlineOf({square(0, 0, 20), square(12, 12, 5)}));
    profile("crossed", outlineOf({square(0, 0, 20), square(6, 12, 7)}));
    profile("washer", outlineOf({circleOf(20), ring({{-4, -4}, {4, -4}, {4, 4}, {-4, 4}})}));
    profile("in", outlineOf({shapeOf({linear({{60, 0}, {30, 40}})}, false)}));
    profile("out", outlineOf({shapeOf({linear({{30, 0}, {60, 40}})}, false)}));
    profile("bulge", outlineOf({shapeOf({cubic({50, 0}, {90, 10}, {90, 30}, {50, 40})}, false)}));
    struct Turn {
        double angleEnd;
        int32_t axis;
        double tile;
    };
    const Turn turns[] = {
        {360.0, 3, 0.0}, {360.0, 1, 0.0}, {360.0, 3, 3.3}, {270.0, 3, 0.0}, {180.0, 2, 0.0}};
    for (const char* face : {"sqring", "corner", "crossed", "washer"}) {
        for (const char* wall : {"in", "out", "bulge"}) {
            for (const Turn& turn : turns) {
                SCOPED_TRACE(std::string(face) + " on " + wall + " to " +
                             std::to_string(turn.angleEnd) + " axis " + std::to_string(turn.axis) +
                             " tile " + std::to_string(turn.tile));
                const PackedObjDB* mesh =
                    lathe(kCapFlat, 50.0, turn.angleEnd, turn.axis, turn.tile, face, 0.0, wall)
                        ->dynGeometry(kQualityPreview, nullptr);
                ASSERT_NE(mesh, nullptr);
                const auto report = checkClosedMesh(*mesh);
                EXPECT_TRUE(report.watertight()) << report.describe();
                EXPECT_GT(report.volume, 0.0);
                EXPECT_EQ(mesh_checks::normalsAgainstWinding(*mesh), 0);
            }
        }
    }
}

// Pointed at scale 50 on a face of half-size 10.03 (the square grown by the face offset): a
// pyramid of four triangles 5.015 deep at each end (the face's 100-unit fit makes each 100 wide).
TEST_F(HeadTailCapsTest, PointedCapIsAPyramid) {
    ObjectX* flat = lathe(kCapFlat, 50.0, 360.0);
    ObjectX* pointed = lathe(kCapPointed, 50.0, 360.0);
    const PackedObjDB* a = flat->dynGeometry(kQualityPreview, nullptr);
    const PackedObjDB* b = pointed->dynGeometry(kQualityPreview, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const double pyramid = 100.0 * 100.0 * 5.015 / 3.0;
    EXPECT_NEAR(std::fabs(checkClosedMesh(*b).volume),
                std::fabs(checkClosedMesh(*a).volume) + 2.0 * pyramid, 1.0);
    // The apexes sit 5.015 below the lower end and above the upper one, along the lathe's axis.
    const Box3& box = b->bounds();
    const double spans[] = {box.xMax - box.xMin, box.yMax - box.yMin, box.zMax - box.zMin};
    EXPECT_NEAR(*std::min_element(std::begin(spans), std::end(spans)), 50.03, 1e-4);
    EXPECT_NEAR(*std::max_element(std::begin(spans), std::end(spans)), 100.0, 1e-4);
    int triangles = 0;
    for (int e = 0; e < b->elementCount(); ++e)
        triangles += b->elementRecord(e)->count == 3 ? 1 : 0;
    EXPECT_EQ(triangles, 8);
}

// Flat, None and unknown cap types build nothing here.
// A square face of the given size at the origin, with a square hole of holeSize in its middle
// unless holeSize is 0.
PolyShape2 squareFace(double size, double holeSize) {
    const auto loop = [](double x0, double extent) {
        DynArray<Vector2> points;
        for (const Vector2& p : {Vector2{x0, x0}, Vector2{x0 + extent, x0},
                                 Vector2{x0 + extent, x0 + extent}, Vector2{x0, x0 + extent}})
            points.append(p);
        return points;
    };
    PolyShape2 face;
    face.addLoop(loop(0.0, size), DynArray<Vector2>());
    if (holeSize > 0.0) face.addLoop(loop((size - holeSize) / 2.0, holeSize), DynArray<Vector2>());
    face.orientLoops();
    return face;
}

// The polygons of one side of the caps (z above or below 0), as corner positions.
std::vector<std::vector<PackedVertex>> capPolygonsAt(const PackedObjDB& mesh, bool front) {
    std::vector<std::vector<PackedVertex>> out;
    for (int e = 0; e < mesh.elementCount(); ++e) {
        const PackedElement* record = mesh.elementRecord(e);
        if (record == nullptr || record->kind != 0 || record->count < 1) continue;
        const PackedVertex& first = mesh.vertices()[mesh.indexList()[record->first]];
        if ((first.z > 0.0f) != front) continue;
        std::vector<PackedVertex>& polygon = out.emplace_back();
        for (int k = 0; k < record->count; ++k)
            polygon.push_back(mesh.vertices()[mesh.indexList()[record->first + k]]);
    }
    return out;
}

double areaOf(const std::vector<std::vector<PackedVertex>>& polygons) {
    double area = 0.0;
    for (const std::vector<PackedVertex>& p : polygons) {
        for (size_t i = 0; i < p.size(); ++i) {
            const PackedVertex& a = p[i];
            const PackedVertex& b = p[(i + 1) % p.size()];
            area += 0.5 * (double{a.x} * b.y - double{b.x} * a.y);
        }
    }
    return area;
}

// The two caps of one face share its triangulation: the back cap is the front one turned over,
// polygon for polygon, with and without tiles. Caps of different faces each cover their own.
TEST(ExtrusionCapMesh, BackCapIsTheFrontTurnedOverAndDifferentFacesKeepTheirOwn) {
    for (const bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "untiled");
        CapRequest request;
        request.caps = 3;
        request.hasDepth = true;
        request.depth = 8.0;
        request.meshingOn = tiled;
        const PolyShape2 face = squareFace(20.0, 10.0);
        request.tile = effectiveTileSize(face, {3.3, 3.3});
        PolyShape2 prepared;
        prepareCapFace(face, request, prepared);
        PackedObjDB mesh;
        buildCapMesh(request, prepared, prepared, mesh);
        const auto front = capPolygonsAt(mesh, true);
        const auto back = capPolygonsAt(mesh, false);
        ASSERT_FALSE(front.empty());
        ASSERT_EQ(front.size(), back.size());
        EXPECT_NEAR(areaOf(front), 300.0, 1e-6);
        EXPECT_NEAR(areaOf(back), -300.0, 1e-6);
        for (size_t k = 0; k < front.size(); ++k) {
            ASSERT_EQ(front[k].size(), back[k].size()) << k;
            const size_t n = front[k].size();
            for (size_t i = 0; i < n; ++i) {
                const PackedVertex& f = front[k][i];
                const PackedVertex& b = back[k][n - 1 - i];
                EXPECT_TRUE(f.x == b.x && f.y == b.y && f.z == -b.z && f.nz == -b.nz)
                    << "polygon " << k << " corner " << i;
            }
        }

        // A back face of its own: a plain square.
        PolyShape2 other;
        prepareCapFace(squareFace(20.0, 0.0), request, other);
        PackedObjDB apart;
        buildCapMesh(request, prepared, other, apart);
        EXPECT_NEAR(areaOf(capPolygonsAt(apart, true)), 300.0, 1e-6);
        EXPECT_NEAR(areaOf(capPolygonsAt(apart, false)), -400.0, 1e-6);
    }
}

TEST(HeadTailCrossSection, OnlyShapedTypesBuild) {
    BevelCrossSection section;
    double d = 0.0;
    double k = 0.0;
    for (int32_t type : {0, int{kCapNone}, int{kCapFlat}, 9}) {
        EXPECT_FALSE(headTailCrossSection(type, 50.0, 10.0, section, d, k)) << type;
    }
    // Beveled at 100: straight from the full ring to the centre at depth h.
    ASSERT_TRUE(headTailCrossSection(kCapBeveled, 100.0, 10.0, section, d, k));
    ASSERT_EQ(section.count(), 2);
    EXPECT_EQ(section.points[1].x, 1.0);
    EXPECT_EQ(section.points[1].y, 0.0);
    EXPECT_EQ(d, 10.0);
    // NotchedTail goes out to a full ring at depth d and back to the centre at depth 0.
    ASSERT_TRUE(headTailCrossSection(kCapNotchedTail, 50.0, 10.0, section, d, k));
    ASSERT_EQ(section.count(), 3);
    EXPECT_EQ(section.points[1].y, 1.0);
    EXPECT_EQ(section.points[2].x, 0.0);
    EXPECT_EQ(section.points[2].y, 0.0);
    EXPECT_EQ(d, 5.0);
    // Domed ends on the centre itself, so its tip ring collapses to one point.
    ASSERT_TRUE(headTailCrossSection(kCapDomed, 50.0, 10.0, section, d, k));
    ASSERT_EQ(section.count(), 22);
    EXPECT_EQ(section.points[21].x, 1.0);
    EXPECT_EQ(section.points[21].y, 0.0);
}

}  // namespace extrusion_caps_test
