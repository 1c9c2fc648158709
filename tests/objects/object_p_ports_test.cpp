/*
 * Follows an ObjectP through its ports: settings requests are compared, pushed to the source ports
 * and turned into meshes, which bounds, shading and scaling then use. The usual pattern is to
 * change a field, call pushPortSettings, pull with dynGeometryMesh and compare computeCount, so
 * both a missing and a needless computation show. The later tests call prepareShading before
 * shadeHit, because the hit is answered from the record prepared there. Objects are locals or held
 * by unique_ptr, so they are destroyed before the scene they were made in.
 */
#include "objects/object_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "objects/object_classes.h"
#include "scene/scene_x.h"
#include "tests/objects/mesh_object.h"
#include "tests/support/started_program.h"

namespace object_p_ports_test {

// Provides a started program and a scene per test; it needs no folder, as nothing here touches
// files.
class ObjectPPortsTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }

    // The member and port name the input of a port is connected to.
    std::string sourceOf(ObjectP& object, const char* port, const char* input) {
        // The result is the port's name. A failed lookup gives "no port" or "no input", and an
        // input with nothing connected gives "none", so a failed comparison tells which step went
        // wrong.
        OutputPort* p = object.findPort(port);
        if (p == nullptr) return "no port";
        for (PortInput* in : p->inputs()) {
            if (in->name() == input)
                return in->sourcePort() != nullptr ? in->sourcePort()->name().c_str() : "none";
        }
        return "no input";
    }

    // The tolerance is absolute, which suits the box coordinates of about 1 used here.
    static void expectNear(const Vector3& a, const Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-6);
        EXPECT_NEAR(a.y, b.y, 1e-6);
        EXPECT_NEAR(a.z, b.z, 1e-6);
    }

    // As a fixture member it outlives the objects that a test body creates.
    SceneX scene;
};

TEST(ObjectPRequests, DifferencesFollowTheFields) {
    PrimitiveSettings a;
    PrimitiveSettings b;
    EXPECT_FALSE(a.differs(b));
    b.faceOn4 = false;
    EXPECT_TRUE(a.differs(b));
    // Copying first makes the forced flag the only difference, and it must count from either side.
    b = a;
    b.forceRebuild = true;
    EXPECT_TRUE(a.differs(b));
    EXPECT_TRUE(b.differs(a));

    ObjectP::CustomGeometrySettings c;
    ObjectP::CustomGeometrySettings d;
    EXPECT_FALSE(c.differs(d));
    d.shadingAngle = 30.0;
    EXPECT_TRUE(c.differs(d));
    d = c;
    c.forceRebuild = true;
    EXPECT_TRUE(d.differs(c));
    auto copy = c.clone();
    // clone has to carry the flag, or a forced request would lose its force when copied.
    EXPECT_TRUE(static_cast<ObjectP::CustomGeometrySettings&>(*copy).forceRebuild);
}

TEST(ObjectPRequests, WorldSettingsIgnoreTranslationButNotRotationOrAngle) {
    Object::WorldCoordinateSettings a;
    Object::WorldCoordinateSettings b;
    a.hardShadingAngle = b.hardShadingAngle = 30.0;
    // A shift leaves directions such as normals unchanged, and the comparison treats the two
    // requests as equal.
    b.worldMatrix = Matrix4::translationMatrix(5.0, -2.0, 7.0);
    EXPECT_FALSE(ObjectP::worldSettingsDiffer(a, b));
    // This assignment also drops the translation, so the small turn of 1e-3 is all that differs.
    b.worldMatrix = Matrix4::rotationFromVector({0.0, 0.0, 1.0}, 1e-3);
    EXPECT_TRUE(ObjectP::worldSettingsDiffer(a, b));
    b = a;
    b.hardShadingAngle = 31.0;
    EXPECT_TRUE(ObjectP::worldSettingsDiffer(a, b));
    // NaN is not equal even to itself, so two requests that both hold it count as different.
    b.hardShadingAngle = a.hardShadingAngle = std::nan("");
    EXPECT_TRUE(ObjectP::worldSettingsDiffer(a, b));
}

TEST_F(ObjectPPortsTest, ResolutionComesFromTheSmoothnessOfTheGeometryQuality) {
    ObjectP custom(&scene, "c");
    std::unique_ptr<ObjectP> sphere(ObjectP::createSphere(&scene, "s", 10.0));
    for (ObjectP* o : {&custom, sphere.get()}) {
        o->setSmoothnessPreview(20.0);
        o->setSmoothnessRender(50.0);
    }
    // A custom object answers with the preview smoothness, 20, even for quality 1, while the
    // sphere uses the render value, 50. This fits the wiring, where both qualities of a custom
    // object share one geometry port.
    EXPECT_EQ(custom.resolution(1), 20);
    EXPECT_EQ(sphere->resolution(1), 50);
    // 0.5 is raised to the lowest resolution, 1, and 50.9 is cut to 50, not rounded up.
    sphere->setSmoothnessPreview(0.5);
    sphere->setSmoothnessRender(50.9);
    EXPECT_EQ(sphere->resolution(0), 1);
    EXPECT_EQ(sphere->resolution(1), 50);
    // The pushed requests must carry the same numbers that resolution returns.
    sphere->pushPortSettings();
    auto* preview = static_cast<PrimitiveSettings*>(sphere->primitivePort(0).settings());
    auto* render = static_cast<PrimitiveSettings*>(sphere->primitivePort(1).settings());
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(preview->resolution, 1);
    EXPECT_EQ(render->resolution, 50);
    // Values no int holds are clamped, not cast.
    sphere->setSmoothnessRender(1e300);
    EXPECT_EQ(sphere->resolution(1), kMaxPrimitiveResolution);
    sphere->setSmoothnessRender(std::nan(""));
    // NaN compares false with both limits, so its result depends on how the clamp is written; the
    // lowest resolution is expected.
    EXPECT_EQ(sphere->resolution(1), 1);
}

TEST_F(ObjectPPortsTest, TypeChangesRewireTheTwelveObjectInputs) {
    // A port's name is the quality prefix followed by one of these kinds: two qualities times six
    // kinds make the twelve inputs.
    const char* kinds[6] = {"Bounds",      "DisplayGeometry", "WorldVertex",
                            "WorldNormal", "Gradients",       "ElementInterp"};
    ObjectP object(&scene, "o");
    for (const char* q : {"Preview", "Render"}) {
        for (const char* kind : kinds) {
            const std::string port = std::string(q) + kind;
            EXPECT_EQ(sourceOf(object, port.c_str(), "GeometryInput"), "CustomGeometryDyn") << port;
        }
    }
    // From here each quality has a geometry source of its own, instead of the one shared by both.
    object.setPrimitiveType(kPrimitiveSphere);
    for (const char* q : {"Preview", "Render"}) {
        for (const char* kind : kinds) {
            const std::string port = std::string(q) + kind;
            EXPECT_EQ(sourceOf(object, port.c_str(), "GeometryInput"),
                      std::string(q) + "PrimitiveDyn")
                << port;
        }
        // Besides the geometry, this port takes world vertices and gradients, which must come from
        // the same quality or their indices would belong to another mesh.
        const std::string interp = std::string(q) + "ElementInterp";
        EXPECT_EQ(sourceOf(object, interp.c_str(), "WorldVerticesInput"),
                  std::string(q) + "WorldVertex");
        EXPECT_EQ(sourceOf(object, interp.c_str(), "GradientsInput"), std::string(q) + "Gradients");
    }
    // The custom chain stays connected while the object is a sphere.
    EXPECT_EQ(sourceOf(object, "CustomGeometryDyn", "GeometryInput"), "CustomGeometry");
    // The Preview2D ports stay unconnected.
    EXPECT_EQ(sourceOf(object, "Preview2DBounds", "GeometryInput"), "none");
}

TEST_F(ObjectPPortsTest, SphereMeshesPerQualityAndRecomputeOnlyOnChange) {
    std::unique_ptr<ObjectP> sphere(ObjectP::createSphere(&scene, "s", 10.0));
    sphere->setHardShadingAngle(30.0, false);
    PackedObjDB* preview = sphere->dynGeometryMesh(0);
    PackedObjDB* render = sphere->dynGeometryMesh(1);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(render, nullptr);

    // The same counts as the mesh builder gives for the requests' resolutions.
    for (int q = 0; q < 2; ++q) {
        PrimitiveSettings request;
        request.primitiveType = kPrimitiveSphere;
        request.primVal1 = request.primVal2 = request.primVal3 = 10.0;
        // These are the default smoothness values, which the test has not changed. The size and
        // angle repeat those of the sphere above.
        request.resolution = q == 0 ? 20 : 50;
        request.shadingAngle = 30.0;
        PackedObjDB expected;
        ASSERT_EQ(buildPrimitiveMesh(request, expected, nullptr), 0);
        const PackedObjDB* mesh = q == 0 ? preview : render;
        EXPECT_EQ(mesh->vertexCount(), expected.vertexCount()) << q;
        EXPECT_EQ(mesh->elementCount(), expected.elementCount()) << q;
    }
    EXPECT_LT(preview->elementCount(), render->elementCount());
    EXPECT_FALSE(sphere->hasChangeBits(0x4));
    EXPECT_FALSE(sphere->needsRecompute(0));
    EXPECT_EQ(sphere->availableQuality(1), 1);

    // Later checks count from here, so they do not depend on how many computations came before.
    const int builds = sphere->primitivePort(0).computeCount();
    sphere->setPrimVal1(10.0);   // equal: nothing pushed
    sphere->pushPortSettings();  // an identical request
    sphere->dynGeometryMesh(0);
    EXPECT_EQ(sphere->primitivePort(0).computeCount(), builds);

    sphere->setPrimVal1(12.0);
    // The change only marks the port as out of date; the computation happens at the next pull.
    EXPECT_TRUE(sphere->needsRecompute(0));
    sphere->dynGeometryMesh(0);
    EXPECT_EQ(sphere->primitivePort(0).computeCount(), builds + 1);
    double xMax = 0.0;
    const PackedObjDB* grown = sphere->dynGeometryMesh(0);
    for (int i = 0; i < grown->vertexCount(); ++i)
        xMax = std::max(xMax, grown->vertex(i).x);
    // A sphere about the origin reaches its radius along x, so 12 shows that the new size came
    // through and not just a new count.
    EXPECT_NEAR(xMax, 12.0, 1e-3);

    // A forced rebuild recomputes once; the next identical push does not.
    sphere->addDirtyBits(0x4);
    sphere->pushPortSettings();
    sphere->dynGeometryMesh(0);
    EXPECT_EQ(sphere->primitivePort(0).computeCount(), builds + 2);
    // This request is no longer forced. By differs alone it would count as different from the
    // forced one, yet it must not cause another computation.
    sphere->pushPortSettings();
    sphere->dynGeometryMesh(0);
    EXPECT_EQ(sphere->primitivePort(0).computeCount(), builds + 2);

    // Bounds of a null object collapse onto its translation.
    std::unique_ptr<ObjectP> null(ObjectP::createNullObject(&scene, "n", 0));
    Box3 box;
    null->localBounds(box, 1);
    EXPECT_EQ(box.xMin, box.xMax);
}

TEST_F(ObjectPPortsTest, CustomMeshCapturesItsCoordinatesOnceAndForcesWhenTheCopyIsEmpty) {
    PackedObjDB box = mesh_object::makeBox({0, 0, 0}, 1.0);
    ObjectP object(&scene, "o");
    object.customGeometryPort().mesh().assign(box);
    // With no change bits left over, the forced request below can only come from the empty dynamic
    // copy.
    object.clearChangeBits(~0u);
    object.pushPortSettings();
    const auto* request =
        static_cast<ObjectP::CustomGeometrySettings*>(object.customGeometryPort().settings());
    ASSERT_NE(request, nullptr);
    EXPECT_TRUE(request->forceRebuild);  // the dynamic copy is still empty
    // Stored as u, v pairs for the box's 24 vertices, so vertex i starts at index 2 * i.
    ASSERT_EQ(object.unmappedTexCoords().count(), 2 * 24);
    EXPECT_EQ(object.unmappedTexCoords()[2], 1.0f);  // vertex 1 of face 0: u = 1

    // A later push keeps the captured coordinates even when the mesh changes.
    object.dynGeometryMesh(0);
    // Writes to the mesh after the capture: the stored u stays 1 while the mesh holds 0.25.
    object.customGeometryPort().mesh().setTexCoord(1, 0.25f, 0.25f);
    object.pushPortSettings();
    EXPECT_EQ(object.unmappedTexCoords()[2], 1.0f);

    // The computation restores them, unless the counts no longer match.
    object.addDirtyBits(0x4);
    // The forced computation puts the captured values back, so u of vertex 1 goes from 0.25 to 1.
    object.pushPortSettings();
    object.dynGeometryMesh(0);
    EXPECT_FLOAT_EQ(static_cast<float>(object.customGeometryPort().mesh().texCoord(1).x), 1.0f);

    PackedObjDB smaller = mesh_object::makeBox({0, 0, 0}, 1.0);
    smaller.setTexCoord(1, 0.5f, 0.5f);
    int idx[3] = {0, 1, 2};
    smaller.appendPolygon(3, idx, 0, 0, 9);
    object.customGeometryPort().mesh().assign(smaller);
    // With this vertex the mesh has 25, which need 50 values against the 48 captured. The counts
    // do not match, so nothing is restored and the 0.5 set above survives.
    const int extra =
        object.customGeometryPort().mesh().addPackedVertex(0, 0, 0, 0.75f, 0.75f, 0, 0, 1);
    EXPECT_EQ(extra, 24);
    object.addDirtyBits(0x4);
    object.pushPortSettings();
    object.dynGeometryMesh(0);
    EXPECT_FLOAT_EQ(static_cast<float>(object.customGeometryPort().mesh().texCoord(1).x), 0.5f);
}

TEST_F(ObjectPPortsTest, HitShadingOfACubeFace) {
    const double h = 1.0;
    std::unique_ptr<ObjectP> object(
        ObjectP::fromPackedGeometry(&scene, "box", mesh_object::makeBox({0, 0, 0}, h)));
    // Three stacks are needed because the +z face, number 4, has front part 0 and back part 2 + 4
    // % 2 = 2.
    for (int i = 0; i < 3; ++i)
        object->drawStackList(true).append(newMaterialStack());
    object->prepareShading(1);
    ASSERT_NE(object->shadingRecord(), nullptr);

    RayHit hit;
    hit.element = mesh_object::kFrontFace;
    hit.triangle = 0;
    hit.requestFlags = 0x1;
    HitShadingData data;
    ASSERT_EQ(object->shadeHit(hit, data), 0);
    EXPECT_EQ(data.object, object.get());
    // Corners of the +z face: (-h,-h,h), (h,-h,h), (h,h,h); the base is the third.
    expectNear(data.worldPosition[0], {-2 * h, -2 * h, 0});
    expectNear(data.worldPosition[1], {0, -2 * h, 0});
    expectNear(data.worldPosition[2], {h, h, h});
    expectNear(data.objectPosition[2], {h, h, h});
    expectNear(data.worldNormal[0], {0, 0, 0});
    expectNear(data.worldNormal[2], {0, 0, 1});
    expectNear(data.objectNormal[2], {0, 0, 1});
    expectNear(data.texCoord[0], {-1, -1, 0});
    expectNear(data.texCoord[2], {1, 1, 0});
    EXPECT_EQ(data.materialStack, object->drawStackList(true).at(0));
    EXPECT_EQ(data.vertexValue[0], -1.0);

    // A back hit with the back material flag: the front list stands in, indexed by the second
    // material (2); the normals turn round.
    object->setFlag(ObjectFlags::backMaterial, true);
    hit.back = true;
    ASSERT_EQ(object->shadeHit(hit, data), 0);
    EXPECT_EQ(data.materialStack, object->drawStackList(true).at(2));
    expectNear(data.worldNormal[2], {0, 0, -1});
    EXPECT_EQ(object->shadingRecord()->materialStackForHit(hit.element, false, true),
              object->drawStackList(true).at(2));
    // Only the list from drawStackList(true) was filled, so with the last argument false the
    // lookup finds no stack and gives null.
    EXPECT_EQ(object->shadingRecord()->materialStackForHit(hit.element, false, false), nullptr);

    // Indices from outside the mesh are refused, not read.
    for (auto [element, triangle] : {std::pair{-1, 0}, {6, 0}, {0, 2}, {0, -1}}) {
        RayHit bad;
        bad.element = element;
        bad.triangle = triangle;
        EXPECT_EQ(object->shadeHit(bad, data), -1) << element << " " << triangle;
    }
}

TEST_F(ObjectPPortsTest, HitShadingWithoutNormalsUsesTheFaceNormal) {
    PackedObjDB box = mesh_object::makeBox({0, 0, 0}, 1.0);
    std::unique_ptr<ObjectP> object(ObjectP::fromPackedGeometry(&scene, "box", box));
    // A negative angle keeps the stored normals, so the flag stays as the mesh has it.
    object->setHardShadingAngle(-1.0, false);
    object->customGeometryPort().mesh().setFlags(PackedObjDB::kHasTexCoords);
    object->localTransform().setTransformOrder("trs");
    object->prepareShading(0);
    const ObjectP::ElementInterpResult* record = object->shadingRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->geometry, nullptr);
    // Drops the flag on the evaluated mesh too, after prepareShading, so the hit meets a mesh
    // without normals whatever evaluation did with the flag.
    record->geometry->setFlags(PackedObjDB::kHasTexCoords);
    RayHit hit;
    hit.element = mesh_object::kFrontFace;
    HitShadingData data;
    ASSERT_EQ(object->shadeHit(hit, data), 0);
    // Unlike with stored normals, where slots 0 and 1 are differences, all three slots hold the
    // face normal here.
    for (int i = 0; i < 3; ++i) {
        expectNear(data.worldNormal[i], {0, 0, 1});
        expectNear(data.objectNormal[i], {0, 0, 1});
    }
    // From behind, the face normal is turned round in all three slots.
    hit.back = true;
    ASSERT_EQ(object->shadeHit(hit, data), 0);
    for (int i = 0; i < 3; ++i) {
        expectNear(data.worldNormal[i], {0, 0, -1});
        expectNear(data.objectNormal[i], {0, 0, -1});
    }
}

TEST_F(ObjectPPortsTest, ScaleGeometryAboutACentre) {
    std::unique_ptr<ObjectP> object(
        ObjectP::fromPackedGeometry(&scene, "box", mesh_object::makeBox({0, 0, 0}, 1.0)));
    PackedObjDB* mesh = object->dynGeometryMesh(0);
    ASSERT_NE(mesh, nullptr);
    // Copied by value, because scaling changes the mesh in place behind the same pointer.
    const Vector3 before = mesh->vertex(5);
    ASSERT_EQ(object->scaleGeometryAbout({0, 0, 0}, 1.0), 0);
    expectNear(mesh->vertex(5), before);
    // Factor 0 moves each vertex onto the centre: 0.5 + 0 * (x - 0.5) = 0.5. A scaling about the
    // origin would give 0 and fail.
    ASSERT_EQ(object->scaleGeometryAbout({0.5, 0, 0}, 0.0), 0);
    for (int i = 0; i < mesh->vertexCount(); ++i)
        expectNear(mesh->vertex(i), {0.5, 0, 0});

    // A world matrix of zero scale cannot be inverted: nothing changes.
    std::unique_ptr<ObjectP> flat(
        ObjectP::fromPackedGeometry(&scene, "flat", mesh_object::makeBox({0, 0, 0}, 1.0)));
    flat->localTransform().setScale(0.0, 0.0, 0.0);
    PackedObjDB* flatMesh = flat->dynGeometryMesh(0);
    const Vector3 kept = flatMesh->vertex(3);
    // The failure has to be noticed before the first vertex is written, or the mesh would be left
    // half scaled.
    EXPECT_EQ(flat->scaleGeometryAbout({0, 0, 0}, 2.0), -1);
    expectNear(flatMesh->vertex(3), kept);
}

}  // namespace object_p_ports_test
