#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "objects/object_classes.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "objects/profile.h"
#include "objects/profile_i.h"
#include "scene/scene_x.h"
#include "tests/geometry/curve_builders.h"
#include "tests/support/started_program.h"

namespace object_x_meshing_test {

using namespace curve_builders;

// Objects meshed together on several threads must come out exactly as when each is pulled in
// turn, and leave their ports as current as pulling would: nothing is built twice.

// A quarter-round bevel and a straight drop: curve samples and a crease.
InputProfile2 roundBevel() {
    Curve2 round = cubic({0, 0}, {11, 0}, {20, 9}, {20, 20});
    Curve2 straight = linear({{20, 20}, {20, 80}, {0, 100}});
    return outlineOf({shapeOf({round, straight})});
}

CompositeCurve2 circle(double size) {
    CompositeCurve2 c;
    c.shapeType = ShapePreset::CIRCLE;
    c.shapeWidth = size;
    c.shapeHeight = size;
    c.rebuildShape();
    return c;
}

// One scene of objects of every kind the pipeline treats apart: plain and bevelled sides, holes
// and islands, curves, a notch the offsetting repairs, a lathe cut to a sector, a noodle, tiles.
struct World {
    SceneX scene;
    std::vector<ObjectX*> objects;

    World() {
        started_program::start();
        face("bevel", roundBevel());
        face("square", outlineOf({square(0, 0, 40)}));
        face("ring", outlineOf({square(0, 0, 40), square(10, 10, 20)}));
        face("island", outlineOf({square(0, 0, 60), square(10, 10, 40), square(20, 20, 20)}));
        face("circle", outlineOf({circle(50)}));
        face("notch",
             outlineOf({ring(
                 {{0, 0}, {40, 0}, {40, 30}, {22, 30}, {22, 10}, {18, 10}, {18, 30}, {0, 30}})}));
        auto* flat = new ObjectXStyle(&scene, "flat", ObjectXStyle::kAllParts);
        flat->setDepth(20.0);
        auto* round = new ObjectXStyle(&scene, "round", ObjectXStyle::kAllParts);
        round->setDepth(20.0);
        round->setPerimProfile("bevel");
        round->setHoleProfile("bevel");
        auto* lathe = new ObjectXStyle(&scene, "lathe", ObjectXStyle::kAllParts);
        lathe->setExtrusionStyle(2);
        lathe->setPerimProfile("bevel");
        lathe->setBuildAngleStart(30.0);
        lathe->setBuildAngleEnd(300.0);
        auto* noodle = new ObjectXStyle(&scene, "noodle", ObjectXStyle::kAllParts);
        noodle->setExtrusionStyle(1);
        const char* const faces[] = {"square", "ring", "island", "circle", "notch"};
        for (const char* f : faces) {
            add(f, "flat");
            add(f, "round");
        }
        add("circle", "lathe");
        add("ring", "lathe");
        face("path", outlineOf({ring({{0, 0}, {40, 0}, {40, 30}})}));
        add("path", "noodle");
        ObjectX* tiled = add("ring", "round");
        tiled->setMeshingOn(true);
        tiled->setDraftTileResolution(7.0, 7.0);
        tiled->setBestTileResolution(7.0, 7.0);
        // Letters of a text: each its own outline and its own copy of a bevelled style, so no
        // other object reads their flattened outlines and bevels.
        face("letter o", outlineOf({circle(30), square(10, 10, 10)}));
        face("letter l", outlineOf({square(0, 0, 12)}));
        for (const char* f : {"letter o", "letter l"}) {
            const std::string own = std::string("style of ") + f;
            auto* s = new ObjectXStyle(&scene, own.c_str(), ObjectXStyle::kAllParts);
            s->setDepth(15.0);
            s->setPerimProfile("bevel");
            s->setHoleProfile("bevel");
            add(f, own.c_str());
        }
    }
    void face(const char* name, const InputProfile2& outline) {
        auto* p = new ProfileI(&scene, name);
        p->profilePort()->setOutline(outline);
    }
    ObjectX* add(const char* faceName, const char* styleName) {
        auto* x = new ObjectX(&scene, numberedName("x", static_cast<int>(objects.size())).c_str());
        x->setFace(faceName);
        x->setStyle(styleName);
        x->pushPortSettings();
        objects.push_back(x);
        return x;
    }
    ObjectXStyle* style(const char* name) {
        return dynamic_cast<ObjectXStyle*>(scene.findObjectStyle(name));
    }
};

// Exact sameness, bit for bit where floats are stored.
::testing::AssertionResult sameMesh(const PackedObjDB& a, const PackedObjDB& b) {
    if (a.vertexCount() != b.vertexCount())
        return ::testing::AssertionFailure()
               << "vertices " << a.vertexCount() << " vs " << b.vertexCount();
    if (a.vertexCount() > 0 &&
        std::memcmp(&a.vertices()[0], &b.vertices()[0],
                    sizeof(PackedVertex) * static_cast<size_t>(a.vertexCount())) != 0)
        return ::testing::AssertionFailure() << "vertex values differ";
    if (a.indexList().count() != b.indexList().count())
        return ::testing::AssertionFailure() << "index counts differ";
    for (int i = 0; i < a.indexList().count(); ++i) {
        if (a.indexList()[i] != b.indexList()[i])
            return ::testing::AssertionFailure() << "index " << i << " differs";
    }
    if (a.elementCount() != b.elementCount())
        return ::testing::AssertionFailure()
               << "elements " << a.elementCount() << " vs " << b.elementCount();
    for (int i = 0; i < a.elementCount(); ++i) {
        const PackedElement& x = *a.elementRecord(i);
        const PackedElement& y = *b.elementRecord(i);
        if (x.kind != y.kind || x.count != y.count || x.first != y.first ||
            x.material != y.material || x.secondMaterial != y.secondMaterial || x.tag != y.tag ||
            x.cap != y.cap || x.severalLoops != y.severalLoops)
            return ::testing::AssertionFailure() << "element " << i << " differs";
    }
    if (a.flags() != b.flags()) return ::testing::AssertionFailure() << "flags differ";
    return ::testing::AssertionSuccess();
}

struct Counts {
    int face = 0;
    int caps = 0;
    int geometry = 0;
};

Counts countsOf(ObjectX& x, int quality) {
    return {x.facePort(quality).computeCount(), x.frontBackPort(quality).computeCount(),
            x.geometryPort(quality).computeCount()};
}

// pulled: each object's mesh pulled in turn; shared: built together. Both worlds are then
// pulled once more in turn (objects whose face profile another object asks for differently
// rebuild, alike in both).
void expectSameWorlds(World& pulled, World& shared, int quality) {
    ASSERT_EQ(pulled.objects.size(), shared.objects.size());
    for (ObjectX* x : pulled.objects)
        ASSERT_NE(x->dynGeometry(quality, nullptr), nullptr);
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < pulled.objects.size(); ++i) {
            SCOPED_TRACE("object " + std::to_string(i) + (round == 0 ? "" : ", pulled again"));
            ObjectX& a = *pulled.objects[i];
            ObjectX& b = *shared.objects[i];
            const Counts ca = countsOf(a, quality);
            const Counts cb = countsOf(b, quality);
            EXPECT_EQ(ca.face, cb.face);
            EXPECT_EQ(ca.caps, cb.caps);
            EXPECT_EQ(ca.geometry, cb.geometry);
            EXPECT_TRUE(sameMesh(a.geometryPort(quality).mesh(), b.geometryPort(quality).mesh()));
            const auto* capsA =
                static_cast<const PackedObjDB*>(a.frontBackPort(quality).getOutput());
            const auto* capsB =
                static_cast<const PackedObjDB*>(b.frontBackPort(quality).getOutput());
            ASSERT_NE(capsA, nullptr);
            ASSERT_NE(capsB, nullptr);
            EXPECT_TRUE(sameMesh(*capsA, *capsB));
            EXPECT_EQ(a.geometryPort(quality).lastBuildComplete(),
                      b.geometryPort(quality).lastBuildComplete());
        }
        for (size_t i = 0; i < pulled.objects.size(); ++i) {
            const PackedObjDB* meshA = pulled.objects[i]->dynGeometry(quality, nullptr);
            const PackedObjDB* meshB = shared.objects[i]->dynGeometry(quality, nullptr);
            ASSERT_NE(meshA, nullptr);
            ASSERT_NE(meshB, nullptr);
            EXPECT_TRUE(sameMesh(*meshA, *meshB));
        }
    }
}

TEST(ObjectXMeshingTest, SharedBuildsMatchPullsAndLeavePortsCurrent) {
    struct Case {
        int quality;
        int threads;
    };
    const Case cases[] = {
        {kQualityRender, 1}, {kQualityRender, 4}, {kQualityPreview, 3}, {kQualityRender, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(c.quality) + ", threads " +
                     std::to_string(c.threads));
        World pulled;
        World shared;
        ObjectX::buildGeometries(shared.objects, c.quality, c.threads);
        expectSameWorlds(pulled, shared, c.quality);

        // Built again with nothing changed: nothing is rebuilt.
        std::vector<Counts> counts;
        for (ObjectX* x : shared.objects)
            counts.push_back(countsOf(*x, c.quality));
        ObjectX::buildGeometries(shared.objects, c.quality, c.threads);
        for (size_t i = 0; i < shared.objects.size(); ++i)
            EXPECT_EQ(countsOf(*shared.objects[i], c.quality).geometry, counts[i].geometry);

        // A style edit rebuilds the caps and meshes of its objects only, not their faces.
        for (World* w : {&pulled, &shared})
            w->style("round")->setDepth(35.0);
        ObjectX::buildGeometries(shared.objects, c.quality, c.threads);
        expectSameWorlds(pulled, shared, c.quality);
        for (size_t i = 0; i < shared.objects.size(); ++i) {
            const Counts now = countsOf(*shared.objects[i], c.quality);
            EXPECT_EQ(now.face, counts[i].face);
            EXPECT_LE(now.geometry, counts[i].geometry + 1);
        }

        // A face edit rebuilds the whole chain of the objects on that face.
        for (World* w : {&pulled, &shared}) {
            auto* p = dynamic_cast<ProfileI*>(w->scene.findProfile("square"));
            ASSERT_NE(p, nullptr);
            p->profilePort()->setOutline(outlineOf({square(0, 0, 30)}));
        }
        ObjectX::buildGeometries(shared.objects, c.quality, c.threads);
        expectSameWorlds(pulled, shared, c.quality);
    }
}

// The face loops as points, normals and the loops' order of points.
::testing::AssertionResult sameFaces(const std::vector<PolyShape2>& a,
                                     const std::vector<PolyShape2>& b) {
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "face counts differ";
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].vertices == b[i].vertices) || !(a[i].normals == b[i].normals) ||
            a[i].prec.count() != b[i].prec.count())
            return ::testing::AssertionFailure() << "face " << i << " differs";
        for (int k = 0; k < a[i].prec.count(); ++k) {
            if (a[i].prec[k].vertexID != b[i].prec[k].vertexID ||
                a[i].prec[k].next != b[i].prec[k].next)
                return ::testing::AssertionFailure() << "face " << i << " entry " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

// Once the whole mesh has taken the caps, the caps' own copy is freed, and after a shared build
// the faces too. Their ports stay current: asked for, or read by a rebuild of the whole mesh,
// caps and faces are built again exactly as they were, and that is not counted as a compute.
TEST(ObjectXMeshingTest, CapsAndFacesGivenToTheWholeMeshAreBuiltAgainAlike) {
    World first;  // caps and faces pulled before any whole mesh took them
    std::vector<PackedObjDB> caps;
    std::vector<std::vector<PolyShape2>> faces;
    for (ObjectX* x : first.objects) {
        const auto* c =
            static_cast<const PackedObjDB*>(x->frontBackPort(kQualityRender).getOutput());
        ASSERT_NE(c, nullptr);
        caps.push_back(*c);
        faces.push_back(x->facePort(kQualityRender).faces());
        ASSERT_FALSE(faces.back().empty());
    }
    for (int threads : {-1, 1, 4}) {  // -1: each object pulled in turn
        SCOPED_TRACE("threads " + std::to_string(threads));
        World world;
        const auto buildAll = [&] {
            if (threads < 0) {
                for (ObjectX* x : world.objects)
                    ASSERT_NE(x->dynGeometry(kQualityRender, nullptr), nullptr);
            } else {
                ObjectX::buildGeometries(world.objects, kQualityRender, threads);
            }
        };
        buildAll();
        std::vector<PackedObjDB> meshes;
        std::vector<Counts> counts;
        for (ObjectX* x : world.objects) {
            const ObjectX::FrontBackGeometryPort& port = x->frontBackPort(kQualityRender);
            EXPECT_TRUE(port.givenAway());
            EXPECT_EQ(port.mesh().vertexCount(), 0);
            EXPECT_EQ(port.mesh().elementCount(), 0);
            // A pull keeps the faces; a shared build gives them away.
            const ObjectX::FacePort& face = x->facePort(kQualityRender);
            EXPECT_EQ(face.givenAway(), threads >= 0);
            EXPECT_EQ(face.faces().empty(), threads >= 0);
            meshes.push_back(x->geometryPort(kQualityRender).mesh());
            counts.push_back(countsOf(*x, kQualityRender));
            x->geometryPort(kQualityRender).markDirty();
        }
        buildAll();
        for (size_t i = 0; i < world.objects.size(); ++i) {
            SCOPED_TRACE("object " + std::to_string(i));
            ObjectX& x = *world.objects[i];
            const Counts now = countsOf(x, kQualityRender);
            EXPECT_EQ(now.caps, counts[i].caps);
            EXPECT_EQ(now.face, counts[i].face);
            EXPECT_EQ(now.geometry, counts[i].geometry + 1);
            EXPECT_TRUE(sameMesh(x.geometryPort(kQualityRender).mesh(), meshes[i]));
            const auto* c =
                static_cast<const PackedObjDB*>(x.frontBackPort(kQualityRender).getOutput());
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(sameMesh(*c, caps[i]));
            const auto* f =
                static_cast<const std::vector<PolyShape2>*>(x.facePort(kQualityRender).getOutput());
            ASSERT_NE(f, nullptr);
            EXPECT_TRUE(sameFaces(*f, faces[i]));
            EXPECT_EQ(countsOf(x, kQualityRender).caps, counts[i].caps);
            EXPECT_EQ(countsOf(x, kQualityRender).face, counts[i].face);
        }
    }
}

// A curved face read by a noodle (flattened in fixed steps) between two objects that flatten it
// by tolerance: each object's face must come from the flattening it asked for, as when pulled.
::testing::AssertionResult sameFlattened(const ProfileGeometry& a, const ProfileGeometry& b) {
    if (a.numPoints() != b.numPoints() || a.numNormals() != b.numNormals() ||
        a.numTexCoords() != b.numTexCoords() || a.numContours() != b.numContours())
        return ::testing::AssertionFailure() << "sizes " << a.numPoints() << "/" << a.numContours()
                                             << " vs " << b.numPoints() << "/" << b.numContours();
    for (int i = 0; i < a.numPoints(); ++i) {
        if (!(*a.point(i) == *b.point(i)) || !(*a.normal(i) == *b.normal(i)) ||
            !(*a.texCoord(i) == *b.texCoord(i)))
            return ::testing::AssertionFailure() << "point " << i << " differs";
    }
    for (int i = 0; i < a.numContours(); ++i) {
        const ContourRecord& x = *a.contour(i);
        const ContourRecord& y = *b.contour(i);
        if (x.length != y.length || x.type != y.type || x.shapeNumber != y.shapeNumber ||
            !(x.pointIndices == y.pointIndices) || !(x.normalIndices == y.normalIndices) ||
            !(x.texCoordIndices == y.texCoordIndices))
            return ::testing::AssertionFailure() << "contour " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

// The flattened outlines of the faces and the flattened bevels the sides were sampled from are
// freed once a shared build is done. Their ports stay current, so nothing is built again; asked
// for, they are flattened again exactly as an object pulled in turn has them.
TEST(ObjectXMeshingTest, FlattenedOutlinesAndBevelsGivenAwayAreFlattenedAgainAlike) {
    constexpr int q = kQualityRender;
    World pulled;
    for (ObjectX* x : pulled.objects)
        ASSERT_NE(x->dynGeometry(q, nullptr), nullptr);
    // The flattened outline and bevels an object reads (a side without a bevel follows the face
    // port itself, which is no flattened outline).
    const auto sources = [](ObjectX& x) {
        ObjectX::GeometryPort& geometry = x.geometryPort(q);
        std::vector<OutputPort*> out;
        for (PortInput* input :
             {&x.facePort(q).flattenedProfileInput, &geometry.flattenedPerimeterProfileInput,
              &geometry.flattenedHoleProfileInput}) {
            OutputPort* port = input->sourcePort();
            const bool flattened =
                dynamic_cast<Profile::FlattenedProfilePort*>(port) != nullptr ||
                dynamic_cast<ObjectXStyle::FlattenedProfilePort*>(port) != nullptr;
            out.push_back(flattened ? port : nullptr);
        }
        return out;
    };
    const auto givenAway = [](OutputPort* port) {
        if (auto* outline = dynamic_cast<Profile::FlattenedProfilePort*>(port))
            return outline->givenAway();
        if (auto* bevel = dynamic_cast<ObjectXStyle::FlattenedProfilePort*>(port))
            return bevel->givenAway();
        return false;
    };
    for (int threads : {1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        World shared;
        ObjectX::buildGeometries(shared.objects, q, threads);
        std::vector<Counts> counts;
        int outlines = 0;
        int bevels = 0;
        for (ObjectX* x : shared.objects) {
            counts.push_back(countsOf(*x, q));
            for (OutputPort* port : sources(*x)) {
                if (port == nullptr || !givenAway(port)) continue;
                auto* outline = dynamic_cast<Profile::FlattenedProfilePort*>(port);
                auto* bevel = dynamic_cast<ObjectXStyle::FlattenedProfilePort*>(port);
                const ProfileGeometry& stored =
                    outline != nullptr ? outline->geometry : bevel->geometry;
                EXPECT_EQ(stored.numPoints(), 0);
                EXPECT_EQ(stored.numContours(), 0);
                EXPECT_TRUE(port->isUpToDate());
                ++(outline != nullptr ? outlines : bevels);
            }
        }
        EXPECT_GT(outlines, 0);
        EXPECT_GT(bevels, 0);

        // Nothing is stale: a second shared build builds nothing.
        ObjectX::buildGeometries(shared.objects, q, threads);
        for (size_t i = 0; i < shared.objects.size(); ++i) {
            const Counts now = countsOf(*shared.objects[i], q);
            EXPECT_EQ(now.face, counts[i].face);
            EXPECT_EQ(now.caps, counts[i].caps);
            EXPECT_EQ(now.geometry, counts[i].geometry);
        }

        for (size_t i = 0; i < shared.objects.size(); ++i) {
            SCOPED_TRACE("object " + std::to_string(i));
            const std::vector<OutputPort*> mine = sources(*shared.objects[i]);
            const std::vector<OutputPort*> theirs = sources(*pulled.objects[i]);
            for (size_t k = 0; k < mine.size(); ++k) {
                if (mine[k] == nullptr || theirs[k] == nullptr) {
                    EXPECT_EQ(mine[k] == nullptr, theirs[k] == nullptr);
                    continue;
                }
                const auto* again = static_cast<const ProfileGeometry*>(mine[k]->getOutput());
                const auto* kept = static_cast<const ProfileGeometry*>(theirs[k]->getOutput());
                ASSERT_NE(again, nullptr);
                ASSERT_NE(kept, nullptr);
                EXPECT_FALSE(givenAway(mine[k]));
                EXPECT_TRUE(sameFlattened(*again, *kept));
            }
            EXPECT_EQ(countsOf(*shared.objects[i], q).face, counts[i].face);
        }
    }
}

TEST(ObjectXMeshingTest, AFaceAskedForInTwoWaysIsReadAsEachObjectAsks) {
    struct Build {
        World world;
        std::vector<ObjectX*> objects;
        Build() {
            world.face("round face", outlineOf({circle(40)}));
            for (const char* style : {"round", "noodle", "flat", "noodle"})
                objects.push_back(world.add("round face", style));
        }
    };
    for (int threads : {1, 4}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        Build pulled;
        Build shared;
        std::vector<PackedObjDB> meshes;
        for (ObjectX* x : pulled.objects) {
            ASSERT_NE(x->dynGeometry(kQualityRender, nullptr), nullptr);
            meshes.push_back(x->geometryPort(kQualityRender).mesh());
        }
        ObjectX::buildGeometries(shared.objects, kQualityRender, threads);
        for (size_t i = 0; i < shared.objects.size(); ++i) {
            SCOPED_TRACE("object " + std::to_string(i));
            EXPECT_TRUE(
                sameMesh(meshes[i], shared.objects[i]->geometryPort(kQualityRender).mesh()));
            EXPECT_EQ(shared.objects[i]->facePort(kQualityRender).computeCount(), 1);
        }
        // The two flattenings differ, or the case shows nothing.
        EXPECT_NE(meshes[0].vertexCount(), 0);
        EXPECT_NE(pulled.objects[0]->facePort(kQualityRender).faces().front().vertices.count(),
                  pulled.objects[1]->facePort(kQualityRender).faces().front().vertices.count());
    }
}

}  // namespace object_x_meshing_test
