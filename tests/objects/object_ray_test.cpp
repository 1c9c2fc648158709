#include "objects/ray_record.h"

#include <gtest/gtest.h>

#include "objects/object_ports.h"
#include "scene/scene_x.h"
#include "tests/objects/mesh_object.h"
#include "tests/support/started_program.h"

namespace object_ray_test {

using mesh_object::kFrontFace;
using mesh_object::makeBox;
using mesh_object::MeshObject;

// A box of half size 1 moved to z = -20, prepared for ray tracing.
class ObjectRayTest : public ::testing::Test {
  protected:
    ObjectRayTest() {
        object.localTransform().setTranslate(0.0, 0.0, -20.0);
        object.sourceMesh(kQualityRender).vertexValues().setCount(24);
        for (int i = 0; i < 24; ++i)
            object.sourceMesh(kQualityRender).vertexValues()[i] = 2.0;
        object.touchSource(kQualityRender);
        // Gradients first, as the renderer pulls every output before its threads start.
        object.gradients(kQualityRender);
        object.buildRayStructure(nullptr);
    }

    static RayRecord rayFrom(const Vector3& origin) {
        RayRecord ray;
        ray.origin = origin;
        ray.direction = {0.0, 0.0, -1.0};
        return ray;
    }

    bool started = (started_program::start(), true);
    SceneX scene;
    MeshObject object{&scene, "box", makeBox({0, 0, 0}, 1.0)};
};

TEST_F(ObjectRayTest, AHitFillsTheRecordFromTheWorldCopy) {
    ASSERT_EQ(object.elementBoxes().count(), 6);
    RayRecord ray = rayFrom({0.25, 0.5, 0.0});
    ASSERT_TRUE(rayHitsElement(&object, kFrontFace, ray, nullptr));
    EXPECT_NEAR(ray.t, 19.0, 1e-5);
    EXPECT_EQ(ray.object, &object);
    EXPECT_EQ(ray.element, kFrontFace);
    EXPECT_NEAR(ray.hitPoint.z, -19.0, 1e-5);
    EXPECT_NEAR(ray.texCoord.x, 0.625, 1e-5);
    EXPECT_NEAR(ray.texCoord.y, 0.75, 1e-5);
    EXPECT_NEAR(ray.normal.z, 1.0, 1e-5);
    EXPECT_NEAR(ray.uGradient.x, 1.0, 1e-5);
    EXPECT_NEAR(ray.vGradient.y, 1.0, 1e-5);
    EXPECT_NEAR(ray.vertexValue, 2.0, 1e-9);
    EXPECT_TRUE(ray.frontFacing);

    // The back face is met from behind.
    ray = rayFrom({0.25, 0.5, 0.0});
    ASSERT_TRUE(rayHitsElement(&object, 5, ray, nullptr));
    EXPECT_NEAR(ray.t, 21.0, 1e-5);
    EXPECT_FALSE(ray.frontFacing);
}

TEST_F(ObjectRayTest, GrazingHitsLimitsAndOcclusionRays) {
    // t = 0.0005 is below the ray's start distance.
    RayRecord ray = rayFrom({0.25, 0.5, -18.9995});
    EXPECT_FALSE(rayHitsElement(&object, kFrontFace, ray, nullptr));
    // A first hit beyond tMax ends the element; 1e6 and more means no limit.
    ray = rayFrom({0.25, 0.5, 0.0});
    const double shortLimit = 5.0;
    EXPECT_FALSE(rayHitsElement(&object, kFrontFace, ray, &shortLimit));
    const double noLimit = 1e6;
    EXPECT_TRUE(rayHitsElement(&object, kFrontFace, ray, &noLimit));
    // A ray beside the element's box, and elements the object does not have.
    ray = rayFrom({5.0, 0.0, 0.0});
    EXPECT_FALSE(rayHitsElement(&object, kFrontFace, ray, nullptr));
    EXPECT_FALSE(rayHitsElement(&object, 6, ray, nullptr));
    EXPECT_FALSE(rayHitsElement(&object, -1, ray, nullptr));

    ray = rayFrom({0.25, 0.5, 0.0});
    ray.occlusionOnly = 1;
    ASSERT_TRUE(rayHitsElement(&object, kFrontFace, ray, nullptr));
    EXPECT_EQ(ray.element, kFrontFace);
    EXPECT_EQ(ray.vertexValue, -1.0);  // untouched
}

TEST_F(ObjectRayTest, DroppingTheStructureClearsTheRayData) {
    const PackedObjDB* render = object.geometryAt(kQualityRender, nullptr);
    EXPECT_EQ(render->worldVertices().count(), 24);
    object.dropRayStructure();
    EXPECT_EQ(object.elementBoxes().count(), 0);
    RayRecord ray = rayFrom({0.25, 0.5, 0.0});
    EXPECT_FALSE(rayHitsElement(&object, kFrontFace, ray, nullptr));
}

}  // namespace object_ray_test
