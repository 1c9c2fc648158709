#include "objects/object_picking.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/camera_x.h"
#include "scene/member_class_registry.h"
#include "scene/scene_animation.h"
#include "scene/scene_x.h"
#include "tests/objects/mesh_object.h"
#include "tests/scene/scene_test_members.h"
#include "tests/support/started_program.h"

namespace object_picking_test {

using mesh_object::kFrontFace;
using mesh_object::makeBox;
using mesh_object::MeshObject;

// Index of the -z face of makeBox.
constexpr int kBackFace = 5;

// An animation whose solo switch hides the object named "front" from the views.
class FrontHidden : public SceneAnimation {
  public:
    double currentFrame(Scene& /*scene*/) override { return 0.0; }
    void setCurrentFrame(Scene& /*scene*/, double /*frame*/) override {}
    void updateAnimation(Scene& /*scene*/, double /*frame*/) override {}
    bool snapshotMoved(Scene& /*scene*/) override { return false; }
    bool isObjectDrawn(Object& object) override { return std::string(object.name()) != "front"; }
};

// A camera at (0, 0, 100) looking down -z, a box at the origin and one behind it at z = -20.
class PickingTest : public ::testing::Test {
  protected:
    PickingTest() {
        behind.localTransform().setTranslate(0.0, 0.0, -20.0);
        view.outputWidth = 101;
        view.outputHeight = 101;
        view.pixelAspect = 1.0;
    }
    ~PickingTest() override { setSceneAnimation(kept_); }

    bool pickCentre(Object** object, int* element, const DynArray<Object*>* list = nullptr) {
        return pickObjectAt(view, &camera, 101, 101, 50, 50, object, element, false, list);
    }

    // The ports and the geometry services must be in place before the boxes below are made.
    bool started = (started_program::start(), true);
    SceneAnimation* kept_ = sceneAnimation();
    SceneX scene;
    CameraX camera{&scene, "cam"};
    MeshObject front{&scene, "front", makeBox({0, 0, 0}, 1.0)};
    MeshObject behind{&scene, "behind", makeBox({0, 0, 0}, 1.0)};
    RenderView view;
};

TEST_F(PickingTest, TheNearBoxIsPickedThroughItsFrontFace) {
    Object* object = nullptr;
    int element = -7;
    ASSERT_TRUE(pickCentre(&object, &element));
    EXPECT_EQ(object, &front);
    EXPECT_EQ(element, kFrontFace);
    EXPECT_EQ(pickMemberAt(view, &camera, 101, 101, 50, 50, false, nullptr), &front);
    EXPECT_EQ(pickPartAt(view, &camera, 101, 101, 50, 50, nullptr), kFrontFace % 2);

    // A hidden object is skipped, even in front.
    front.setVisible(false);
    ASSERT_TRUE(pickCentre(&object, &element));
    EXPECT_EQ(object, &behind);
    EXPECT_EQ(element, kFrontFace);
}

TEST_F(PickingTest, MissesAndViewsTooSmallToMapPickNothing) {
    struct Case {
        const char* what;
        int width, height, x, y;
    };
    const Case cases[] = {
        {"empty corner", 101, 101, 0, 0},
        {"one pixel wide", 1, 101, 0, 50},
        {"one pixel high", 101, 1, 50, 0},
        {"no pixels", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Object* object = &front;
        int element = 3;
        EXPECT_FALSE(pickObjectAt(view, &camera, c.width, c.height, c.x, c.y, &object, &element,
                                  true, nullptr))
            << c.what;
        EXPECT_EQ(object, nullptr) << c.what;
        EXPECT_EQ(element, -1) << c.what;
    }
    EXPECT_EQ(pickPartAt(view, &camera, 101, 101, 0, 0, nullptr), -1);
    EXPECT_EQ(camera.aspect(), 1.0);
}

TEST_F(PickingTest, CandidatesComeFromTheListTheViewListOrTheScene) {
    Object* object = nullptr;
    int element = -1;
    DynArray<Object*> list;
    list.append(&behind);
    ASSERT_TRUE(pickCentre(&object, &element, &list));
    EXPECT_EQ(object, &behind);

    view.useObjectList = 1;
    view.objectList.append(behind.nameHandle());
    ASSERT_TRUE(pickCentre(&object, &element));
    EXPECT_EQ(object, &behind);

    // A given list wins over the view's list.
    DynArray<Object*> frontOnly;
    frontOnly.append(&front);
    ASSERT_TRUE(pickCentre(&object, &element, &frontOnly));
    EXPECT_EQ(object, &front);
}

TEST_F(PickingTest, TheTrackManagerHidesObjectsAndEqualHitsKeepTheFirstCandidate) {
    FrontHidden hiding;
    setSceneAnimation(&hiding);
    Object* object = nullptr;
    int element = -1;
    ASSERT_TRUE(pickCentre(&object, &element));
    EXPECT_EQ(object, &behind);
    setSceneAnimation(kept_);

    MeshObject twin(&scene, "twin", makeBox({0, 0, 0}, 1.0));
    DynArray<Object*> list;
    list.append(&twin);
    list.append(&front);
    ASSERT_TRUE(pickCentre(&object, &element, &list));
    EXPECT_EQ(object, &twin);
}

TEST_F(PickingTest, AClusterAnswersWithTheMemberThatWasHit) {
    auto* cluster = new scene_test_members::TestCluster(&scene, "cluster");
    // The cluster owns its members and deletes them with itself.
    new MeshObject(&scene, "piece", makeBox({0, 0, 5}, 1.0));
    ASSERT_EQ(cluster->addMember("piece"), 0);
    DynArray<Object*> list;
    list.append(cluster);
    Object* object = nullptr;
    int element = -1;
    ASSERT_TRUE(pickCentre(&object, &element, &list));
    EXPECT_STREQ(object->name(), "piece");
    EXPECT_EQ(element, kFrontFace);
    delete cluster;
}

TEST_F(PickingTest, AspectFitRestoresTheCameraAndKeepsTheCentre) {
    camera.setAspect(2.0);
    Object* object = nullptr;
    int element = -1;
    // A square view under a wide camera: the centre pixel still maps to the view's centre.
    ASSERT_TRUE(pickObjectAt(view, &camera, 101, 101, 50, 50, &object, &element, false, nullptr));
    EXPECT_EQ(object, &front);
    ASSERT_TRUE(pickObjectAt(view, &camera, 101, 101, 50, 50, &object, &element, true, nullptr));
    EXPECT_EQ(object, &front);
    EXPECT_EQ(camera.aspect(), 2.0);
}

TEST_F(PickingTest, FacingPartTakesTheBackIndexOnlyForFacesTurnedAway) {
    bool isFront = false;
    Object* object = nullptr;
    // Without back indices the front index is reported.
    EXPECT_EQ(pickFacingPartAt(view, &camera, 101, 101, 50, 50, &object, nullptr, &isFront),
              kFrontFace % 2);
    EXPECT_TRUE(isFront);

    front.setFlag(ObjectFlags::backMaterial, true);
    EXPECT_EQ(pickFacingPartAt(view, &camera, 101, 101, 50, 50, &object, nullptr, &isFront),
              kFrontFace % 2);
    EXPECT_TRUE(isFront);

    // Mirrored in z, the box shows its former -z face nearest the camera, wound away from it.
    PackedObjDB& mesh = front.sourceMesh(kQualityPreview);
    for (PackedVertex& v : mesh.vertices())
        v.z = -v.z;
    front.touchSource(kQualityPreview);
    EXPECT_EQ(pickFacingPartAt(view, &camera, 101, 101, 50, 50, &object, nullptr, &isFront),
              2 + kBackFace % 2);
    EXPECT_FALSE(isFront);
}

TEST_F(PickingTest, HitAlongRayFindsTheNearestElementAndItsHitPoint) {
    const Vector3 segment[2] = {{0.25, 0.5, 10.0}, {0.25, 0.5, -10.0}};
    int element = -1;
    double t = 1.0;
    Vector3 point;
    Vector3 uv;
    Vector3 normal;
    ASSERT_TRUE(front.hitAlongRay(segment, element, t, &point, &uv, &normal, false, false));
    EXPECT_EQ(element, kFrontFace);
    EXPECT_NEAR(t, 0.45, 1e-9);
    EXPECT_NEAR(point.z, 1.0, 1e-9);
    EXPECT_NEAR(uv.x, 0.625, 1e-6);
    EXPECT_NEAR(uv.y, 0.75, 1e-6);
    EXPECT_NEAR(normal.z, 1.0, 1e-6);

    // A best-so-far nearer than the box keeps it out; Preview2D has no geometry.
    t = 0.4;
    EXPECT_FALSE(front.hitAlongRay(segment, element, t, nullptr, nullptr, nullptr, false, false));
    EXPECT_EQ(element, -1);
    t = 1.0;
    EXPECT_FALSE(front.hitAlongRay(segment, element, t, nullptr, nullptr, nullptr, false, true));

    // World segment against the moved box, and the same segment taken as local.
    const Vector3 far[2] = {{0, 0, -10}, {0, 0, -30}};
    t = 1.0;
    ASSERT_TRUE(behind.hitAlongRay(far, element, t, nullptr, nullptr, nullptr, false, false));
    EXPECT_EQ(element, kFrontFace);
    EXPECT_NEAR(t, 0.45, 1e-9);
    t = 1.0;
    EXPECT_FALSE(behind.hitAlongRay(far, element, t, nullptr, nullptr, nullptr, true, false));
}

TEST_F(PickingTest, ElementBoxesAreWorldBoxesAndANewBoxDropsThem) {
    behind.updateRayTransforms();
    EXPECT_FALSE(behind.worldIsIdentity());
    EXPECT_FALSE(behind.worldScaled());
    behind.buildElementBoxes();
    ASSERT_EQ(behind.elementBoxes().count(), 6);
    EXPECT_EQ(behind.elementBoxes()[kFrontFace], (Box3{-1, 1, -1, 1, -19, -19}));
    const PackedObjDB* render = behind.geometryAt(kQualityRender, nullptr);
    ASSERT_EQ(render->worldVertices().count(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(render->worldVertexReady()[i], 1);

    behind.touchSource(kQualityRender);
    ASSERT_NE(behind.findPort("RenderBounds")->getOutput(), nullptr);
    EXPECT_EQ(behind.elementBoxes().count(), 0);
}

}  // namespace object_picking_test
