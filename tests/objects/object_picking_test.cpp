#include "objects/object_picking.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/numbered_name.h"
#include "objects/box_volume.h"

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

// The nearest hit over every object of the scene, each asked directly: what a pick must find,
// whichever objects it turns away early.
Object* bruteForcePick(Scene& scene, const Vector3 ray[2], int& elementOut) {
    Object* best = nullptr;
    double bestT = 1.0;
    elementOut = -1;
    for (int i = 0; i < scene.objectCount(); ++i) {
        Object* object = scene.object(i);
        int element = -1;
        double t = bestT;
        if (!object->hitAlongRay(ray, element, t, nullptr, nullptr, nullptr, false, false))
            continue;
        if (!(t < bestT)) continue;
        bestT = t;
        best = object;
        elementOut = element;
    }
    return best;
}

// The volume test done in full: corners to object space, the mesh against the planes.
bool bruteForceTouches(Object& object, const Vector3 corners[8]) {
    const Matrix4 toLocal = Matrix4::inverseOf(object.worldMatrix());
    BoxVolume volume;
    for (int i = 0; i < 8; ++i)
        volume.corners[i] = Matrix4::transformPoint(toLocal, corners[i]);
    volume.computePlanes();
    return volume.touchesGeometry(object.geometryAt(kQualityPreview, nullptr));
}

// Boxes turned, scaled and moved at random, some hung under others, picked along random rays
// and volumes between random changes of placement and mesh: the early box rejection must never
// change the answer.
TEST(PickingBoxRejection, RandomScenesAnswerAsTheFullTest) {
    started_program::start();
    std::mt19937 random(1234);
    std::uniform_real_distribution<double> coordinate(-10.0, 10.0);
    std::uniform_real_distribution<double> angle(0.0, 360.0);
    std::uniform_real_distribution<double> scale(0.3, 2.0);
    SceneX scene;
    std::vector<std::unique_ptr<MeshObject>> boxes;
    for (int i = 0; i < 40; ++i) {
        boxes.push_back(std::make_unique<MeshObject>(&scene, numberedName("box", i).c_str(),
                                                     makeBox({0, 0, 0}, 0.5 + 0.05 * i)));
        // A quarter hang under an earlier box, so that a parent's move moves them too.
        if (i >= 4 && i % 4 == 0)
            boxes.back()->reparent(boxes[static_cast<size_t>(i / 2)]->nameHandle());
    }
    auto place = [&](MeshObject& box) {
        box.localTransform().setTranslate(coordinate(random), coordinate(random),
                                          coordinate(random));
        box.localTransform().setRotate(angle(random), angle(random), angle(random));
        box.localTransform().setScale(scale(random), scale(random), scale(random));
    };
    for (auto& box : boxes)
        place(*box);
    const RenderView view;
    int hits = 0;
    int touches = 0;
    for (int round = 0; round < 8; ++round) {
        for (int r = 0; r < 150; ++r) {
            const Vector3 ray[2] = {{coordinate(random), coordinate(random), 40.0},
                                    {coordinate(random), coordinate(random), -40.0}};
            int expectedElement = -1;
            Object* expected = bruteForcePick(scene, ray, expectedElement);
            Object* picked = nullptr;
            int element = -1;
            pickNearestObject(view, &scene, ray, &picked, &element, nullptr, nullptr, nullptr,
                              nullptr);
            ASSERT_EQ(picked, expected) << "round " << round << " ray " << r;
            ASSERT_EQ(element, expectedElement) << "round " << round << " ray " << r;
            hits += expected != nullptr ? 1 : 0;
        }
        for (int v = 0; v < 30; ++v) {
            const Vector3 a{coordinate(random), coordinate(random), coordinate(random)};
            const Vector3 b{coordinate(random), coordinate(random), coordinate(random)};
            Box3 reach;
            reach.include(a);
            reach.include(b);
            const auto boxCorners = reach.corners();
            Vector3 corners[8];
            for (int i = 0; i < 8; ++i)
                corners[i] = boxCorners[static_cast<size_t>(i)];
            for (auto& box : boxes) {
                const bool expected = bruteForceTouches(*box, corners);
                ASSERT_EQ(box->touchesVolume(corners, false), expected) << box->name();
                touches += expected ? 1 : 0;
            }
        }
        // Between rounds, in turn: some boxes move (parents carry their children) with no port
        // touched; or one mesh is replaced and stamped and another replaced and only marked dirty.
        if (round % 2 == 0) {
            for (int i = 0; i < 10; ++i)
                place(*boxes[random() % boxes.size()]);
            continue;
        }
        MeshObject& stamped = *boxes[random() % boxes.size()];
        stamped.sourceMesh(kQualityPreview) = makeBox({coordinate(random), 0, 0}, 1.5);
        stamped.touchSource(kQualityPreview);
        MeshObject& dirtied = *boxes[random() % boxes.size()];
        dirtied.sourceMesh(kQualityPreview) = makeBox({0, coordinate(random), 0}, 1.5);
        dirtied.source(kQualityPreview).markDirty();
    }
    // The rays and volumes must have met boxes often enough to mean something.
    EXPECT_GT(hits, 300);
    EXPECT_GT(touches, 100);
}

// A mesh that changes under a kept box: the next pick sees the new mesh, whether its source was
// stamped or only marked dirty, and a move of the object moves its box.
TEST_F(PickingTest, AKeptBoxFollowsTheMeshAndThePlacement) {
    Object* object = nullptr;
    int element = -1;
    ASSERT_TRUE(pickCentre(&object, &element));
    EXPECT_EQ(object, &front);

    front.sourceMesh(kQualityPreview) = makeBox({30, 0, 0}, 1.0);
    front.source(kQualityPreview).markDirty();
    ASSERT_TRUE(pickCentre(&object, &element));
    EXPECT_EQ(object, &behind);

    front.localTransform().setTranslate(-30.0, 0.0, 0.0);
    ASSERT_TRUE(pickCentre(&object, &element));
    EXPECT_EQ(object, &front);

    behind.sourceMesh(kQualityPreview) = makeBox({0, 0, 0}, 5.0);
    behind.touchSource(kQualityPreview);
    front.localTransform().setTranslate(0.0, 0.0, 0.0);
    front.sourceMesh(kQualityPreview) = makeBox({0, 0, 0}, 1.0);
    front.source(kQualityPreview).markDirty();
    ASSERT_TRUE(pickCentre(&object, &element));
    EXPECT_EQ(object, &front);
}

}  // namespace object_picking_test
