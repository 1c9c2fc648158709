#include "app/views/view_manipulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "anim/track_segment.h"
#include "objects/object_p.h"
#include "project/lumi_scene_manager.h"
#include "render/output/scene_renderer.h"
#include "scene/camera_x.h"
#include "scene/light_x.h"
#include "scene/render_view.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/objects/mesh_object.h"
#include "tests/support/started_program.h"
#include "timeline/track_manager.h"

namespace view_manipulator_test {

using mesh_object::makeBox;
using mesh_object::MeshObject;

// A 200 x 200 view: top above bottom on screen, so top - bottom is -200.
const IntQuad kView(0, 200, 200, 0);

// The program's scene manager and track manager over a scene with the main camera looking down
// -z at the origin from 100 away (orthographic, 200 wide, so one pixel is one unit), two boxes at
// x = -50 and x = 50, and the ambient light with one point light.
class ManipulatorTest : public ::testing::Test {
  protected:
    ManipulatorTest() {
        manager.setScene(scene);
        tracks.setSceneSource([this] { return manager.scene(); });
        manager.setTrackManager(&tracks);
        setSceneManager(&manager);
        camera = new CameraX(scene, "dflt_cam");
        camera->setTarget({0.0, 0.0, 0.0});
        camera->setDistance(100.0);
        camera->setProjection(CameraProjection::orthographic);
        camera->setOrthoWidth(200.0);
        left = box("left", {-50.0, 0.0, 0.0});
        right = box("right", {50.0, 0.0, 0.0});
        ambient = new LightX(scene, "ambient");
        ambient->setType(static_cast<int>(LightType::ambient));
        lamp = new LightX(scene, "lamp");
        view.outputWidth = 200;
        view.outputHeight = 200;
    }
    ~ManipulatorTest() override {
        setSceneManager(kept_);
        manager.setTrackManager(nullptr);
    }

    MeshObject* box(const char* name, const Vector3& at) {
        auto* object = new MeshObject(scene, name, makeBox({0.0, 0.0, 0.0}, 10.0));
        object->localTransform().setTranslate(at.x, at.y, at.z);
        return object;
    }
    // A manipulator on the camera that keeps every selected member (the boxes are plain objects,
    // so only the parent filter applies).
    std::unique_ptr<ViewManipulator> make(int32_t kind, int32_t mode, bool ortho = true) {
        auto vm = std::make_unique<ViewManipulator>(&view, camera, kView, false);
        vm->setTargetKind(kind);
        vm->setMode(mode);
        vm->setOrthographic(ortho);
        return vm;
    }
    // Press, drag in steps to the end point, release.
    static void gesture(ViewManipulator& vm, double x0, double y0, double x1, double y1,
                        bool shift = false, bool control = false, bool alt = false) {
        vm.mouseDown(x0, y0, shift, control, alt);
        for (int i = 1; i <= 4; ++i)
            vm.mouseDrag(x0 + (x1 - x0) * i / 4, y0 + (y1 - y0) * i / 4, shift, control, false, alt,
                         false, 0);
        vm.mouseUp(false, nullptr, false, false, false);
    }
    void select(std::initializer_list<SceneMember*> members) {
        scene->clearSelection(false);
        for (SceneMember* m : members)
            scene->addToSelection(m, false, false, false);
    }
    // The world point under a window point of the camera.
    Vector3 under(double x, double y) {
        Vector3 nearPoint;
        Vector3 farPoint;
        camera->worldRayAt(x / 200.0, (y - 200.0) / -200.0, nearPoint, farPoint);
        return nearPoint;
    }

    bool started = (started_program::start(), true);
    LumiSceneManager* kept_ = sceneManager();
    LumiSceneManager manager;
    LumiTrackManager tracks;
    SceneX* scene = new SceneX("Manipulated");
    RenderView view;
    CameraX* camera = nullptr;
    MeshObject* left = nullptr;
    MeshObject* right = nullptr;
    LightX* ambient = nullptr;
    LightX* lamp = nullptr;
};

void expectNear(const Vector3& a, const Vector3& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(ViewManipulatorTools, ToolsAndShelfModesMapToModesAndTargets) {
    // Tools 4 to 19 in order; any other tool picks.
    const int32_t modes[] = {0, 1, 2, 2, 3, 4, 4, 6, 5, 5, 5, 5, 5, 5, 5, 7};
    for (int32_t tool = 4; tool <= 19; ++tool)
        EXPECT_EQ(ViewManipulator::modeForTool(tool), modes[tool - 4]) << tool;
    EXPECT_EQ(ViewManipulator::modeForTool(3), ViewManipulator::kPick);
    EXPECT_EQ(ViewManipulator::modeForTool(42), ViewManipulator::kPick);
    const int32_t kinds[] = {2, 0, 0, 1};
    for (int32_t shelf = 0; shelf < 4; ++shelf)
        EXPECT_EQ(ViewManipulator::targetKindForShelfMode(shelf), kinds[shelf]) << shelf;
}

TEST_F(ManipulatorTest, StartsOnTheCameraAimingTheFirstLightAfterTheAmbientOne) {
    ViewManipulator vm(nullptr, camera, kView, false);
    EXPECT_EQ(vm.targetKind(), ViewManipulator::kTargetCamera);
    EXPECT_EQ(vm.mode(), ViewManipulator::kTrack);
    EXPECT_EQ(vm.activeKind(), -1);
    EXPECT_TRUE(vm.clickDeselects());
    EXPECT_EQ(vm.minDistance(), 1.0);
    EXPECT_EQ(vm.minOrthoWidth(), 2.0);
    // Without a view of its own it works with the scene renderer's.
    EXPECT_EQ(vm.renderView(), &manager.sceneRenderer().renderView());
    ASSERT_NE(vm.lightDragger(), nullptr);
    EXPECT_EQ(vm.lightDragger()->light(), lamp);
    vm.selectLightByIndex(7);
    EXPECT_EQ(vm.lightDragger()->light(), ambient);
    // Choosing the light target turns the mode to tumble.
    vm.setTargetKind(ViewManipulator::kTargetLight);
    EXPECT_EQ(vm.mode(), ViewManipulator::kTumble);
    vm.setObjectAxisMode(1);
    EXPECT_TRUE(manager.objectAxisMode);
}

TEST_F(ManipulatorTest, TheRubberBandSpansPressAndPointerWhicheverWayItIsDragged) {
    auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kPick);
    ViewManipulator& vm = *held;
    vm.mouseDown(120.7, 30.2, false, false, false);
    EXPECT_EQ(vm.mouseDrag(40.5, 90.9, false, false, false, false, false, 0), 1);
    EXPECT_EQ(vm.bandMinCorner(2).x(), 38);
    EXPECT_EQ(vm.bandMinCorner(2).y(), 28);
    EXPECT_EQ(vm.bandMaxCorner(2).x(), 122);
    EXPECT_EQ(vm.bandMaxCorner(2).y(), 92);
    EXPECT_EQ(vm.startPoint().x(), 120);
    EXPECT_EQ(vm.currentPoint().y(), 90);
}

// A full-width tumble turns the selection 3 radians about the world vertical through the common
// pivot; dragging back restores every placement exactly.
TEST_F(ManipulatorTest, ObjectTumbleTurnsAboutTheCommonPivotAndComesBackExactly) {
    select({left, right});
    const Matrix4 leftBefore = left->localTransform().matrix();
    const Matrix4 rightBefore = right->localTransform().matrix();
    auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kTumble);
    ViewManipulator& vm = *held;
    vm.mouseDown(0.0, 100.0, false, false, false);
    vm.mouseDrag(200.0, 100.0, false, false, false, false, false, 0);
    expectNear(vm.pivot(), {0.0, 0.0, 0.0}, 1e-12, "pivot");
    const Matrix4 turn = Matrix4::fromRotationVector({0.0, 3.0, 0.0});
    expectNear(right->worldMatrix().translation(), Matrix4::transformPoint(turn, {50.0, 0.0, 0.0}),
               1e-9, "right box");
    expectNear(left->worldMatrix().translation(), Matrix4::transformPoint(turn, {-50.0, 0.0, 0.0}),
               1e-9, "left box");
    EXPECT_LT(Matrix4::distance3x3(right->worldMatrix(), turn), 1e-9);
    EXPECT_TRUE(vm.objectsChanged());

    vm.mouseDrag(0.0, 100.0, false, false, false, false, false, 0);
    EXPECT_EQ(left->localTransform().matrix(), leftBefore);
    EXPECT_EQ(right->localTransform().matrix(), rightBefore);
    EXPECT_TRUE(vm.moved());
}

// An axis request locks one pointer axis and turns the gesture into a tumble (4: a roll).
TEST_F(ManipulatorTest, AxisRequestsTurnAboutOneAxis) {
    struct Case {
        int32_t request;
        Vector3 turn;
    };
    const Case cases[] = {
        {1, {-1.5, 0.0, 0.0}},  // x held: the upward half height pitches
        {2, {0.0, 3.0, 0.0}},   // y held: the full width yaws
        {4, {0.0, 0.0, -3.0}},  // y held, rolled about the view axis
    };
    for (const Case& c : cases) {
        select({right});
        right->localTransform().setMatrix(Matrix4::translationMatrix(50.0, 0.0, 0.0));
        auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
        held->mouseDown(0.0, 100.0, false, false, false);
        held->mouseDrag(200.0, 0.0, false, false, false, false, false, c.request);
        EXPECT_LT(Matrix4::distance3x3(right->worldMatrix(), Matrix4::fromRotationVector(c.turn)),
                  1e-9)
            << c.request;
        expectNear(right->worldMatrix().translation(), {50.0, 0.0, 0.0}, 1e-9, "about the pivot");
        held->mouseUp(false, nullptr, false, false, false);
    }
}

TEST_F(ManipulatorTest, ADragBackToThePressPointIsAClick) {
    select({left});
    auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
    ViewManipulator& vm = *held;
    vm.mouseDown(150.0, 100.0, false, false, false);
    vm.mouseDrag(150.0, 100.0, false, false, false, false, false, 0);
    EXPECT_FALSE(vm.moved());
    // Released where it was pressed: the click picks the right box.
    vm.mouseUp(false, nullptr, false, false, false);
    ASSERT_EQ(scene->selectionCount(), 1);
    EXPECT_EQ(scene->selected(0), right);
    expectNear(left->localTransform().translate(), {-50.0, 0.0, 0.0}, 0.0, "left unmoved");
}

// In this view a pixel is a world unit: a track drag moves the selection with the pointer, Shift
// keeps it on the nearer axis, Control dollies along the view.
TEST_F(ManipulatorTest, ObjectTrackFollowsThePointerAndShiftKeepsOneAxis) {
    struct Case {
        const char* what;
        double x, y;
        bool shift, control;
        Vector3 moved;
    };
    const Case cases[] = {
        {"free", 30.0, -20.0, false, false, {30.0, 20.0, 0.0}},
        {"shift, nearer horizontal", 30.0, -20.0, true, false, {30.0, 0.0, 0.0}},
        {"shift, nearer vertical", 10.0, -40.0, true, false, {0.0, 40.0, 0.0}},
        // Depth raised to 50: a 20-pixel drag up is 0.2 of 50 x aperture / lens.
        {"control dollies along the view",
         0.0,
         -20.0,
         false,
         true,
         {0.0, 0.0, -0.2 * 50.0 * 35.0 / 50.0}},
    };
    for (const Case& c : cases) {
        select({right});
        right->localTransform().setTranslate(50.0, 0.0, 0.0);
        auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
        ViewManipulator& vm = *held;
        gesture(vm, 100.0, 100.0, 100.0 + c.x, 100.0 + c.y, c.shift, c.control);
        expectNear(right->localTransform().translate(), Vector3{50.0, 0.0, 0.0} + c.moved, 1e-9,
                   c.what);
    }
}

TEST_F(ManipulatorTest, ScaleGrowsAlongTheObjectsAxesByTheModifiers) {
    struct Case {
        const char* what;
        bool shift, control;
        Vector3 scale;
    };
    // Half the view width to the right and a quarter of its height up.
    const double ex = std::exp(1.0);
    const double ey = std::exp(0.5);
    // Shift keeps a scale on the nearest diagonal, (0.707, -0.707) for this drag.
    const double ed = std::exp(0.707 * 0.707 * 2.0);
    const Case cases[] = {
        {"X and Y", false, false, {ex, ey, 1.0}},
        {"Z alone", false, true, {1.0, 1.0, ey}},
        {"uniform on a diagonal", true, true, {ed, ed, ed}},
    };
    for (const Case& c : cases) {
        select({right});
        right->localTransform().setMatrix(Matrix4::translationMatrix(50.0, 0.0, 0.0));
        auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kScale);
        ViewManipulator& vm = *held;
        vm.mouseDown(100.0, 100.0, c.shift, c.control, false);
        // Shift is applied with the diagonals; this drag lies off them, so it runs unconstrained
        // only without Shift.
        vm.mouseDrag(200.0, c.shift ? 0.0 : 50.0, c.shift, c.control, false, false, false, 0);
        const Matrix4 m = right->localTransform().matrix();
        EXPECT_NEAR(m.row(0).length(), c.scale.x, 1e-9) << c.what;
        EXPECT_NEAR(m.row(1).length(), c.scale.y, 1e-9) << c.what;
        EXPECT_NEAR(m.row(2).length(), c.scale.z, 1e-9) << c.what;
        // About its own pivot, which stays in place.
        expectNear(m.translation(), {50.0, 0.0, 0.0}, 1e-9, c.what);
        vm.mouseUp(false, nullptr, false, false, false);
    }
}

TEST_F(ManipulatorTest, ASelectedParentCarriesItsSelectedChild) {
    auto* holder = box("holder", {0.0, 0.0, 0.0});
    left->reparent(holder->nameHandle());
    select({left, holder});
    auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
    ViewManipulator& vm = *held;
    vm.mouseDown(100.0, 100.0, false, false, false);
    ASSERT_EQ(vm.members().count(), 1);
    EXPECT_EQ(vm.members()[0], holder);
    vm.mouseDrag(110.0, 100.0, false, false, false, false, false, 0);
    expectNear(holder->worldMatrix().translation(), {10.0, 0.0, 0.0}, 1e-9, "holder");
    expectNear(left->worldMatrix().translation(), {-40.0, 0.0, 0.0}, 1e-9, "carried child");
}

// Without keepAllSelected a text's null gives way to its characters and a primitive at the top
// does not move; with it every selected member moves.
TEST_F(ManipulatorTest, TextNullsAndTopLevelPrimitivesAreFilteredUnlessAllAreKept) {
    Object* text = ObjectP::createNullObject(scene, "Text", 1);
    Object* ball = ObjectP::createSphere(scene, "Ball", 5.0);
    left->reparent(text->nameHandle());
    right->reparent(text->nameHandle());
    struct Case {
        bool keepAll;
        std::vector<SceneMember*> members;
    };
    // Kept whole, a character selected beside its null moves with the null, not on its own.
    const Case cases[] = {{false, {left, right}}, {true, {text, ball}}};
    for (const Case& c : cases) {
        select({text, ball, left});
        ViewManipulator vm(&view, camera, kView, c.keepAll);
        vm.setTargetKind(ViewManipulator::kTargetObjects);
        vm.mouseDown(100.0, 100.0, false, false, false);
        std::vector<SceneMember*> members(vm.members().begin(), vm.members().end());
        EXPECT_EQ(members, c.members) << c.keepAll;
        vm.mouseUp(false, nullptr, false, false, false);
    }
}

// One undo level per gesture, taken before its first change: a camera that no gesture moves is
// still recorded; a light the dragger cannot aim is not.
TEST_F(ManipulatorTest, EachGestureRecordsOneUndoLevel) {
    setUndoDepth(scene, 10);
    auto levels = [this] {
        int position = 0;
        int redo = 0;
        undoState(scene, position, redo);
        return position;
    };
    select({left, right});
    auto objects = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
    gesture(*objects, 100.0, 100.0, 130.0, 80.0);
    EXPECT_EQ(levels(), 1);
    // The selection is back as it was after the commit.
    EXPECT_EQ(scene->selectionCount(), 2);

    camera->setMode(CameraMode::transform);
    const Matrix4 placed = camera->localTransform().matrix();
    auto cameras = make(ViewManipulator::kTargetCamera, ViewManipulator::kTumble, false);
    gesture(*cameras, 100.0, 100.0, 130.0, 80.0);
    EXPECT_EQ(levels(), 2);
    EXPECT_EQ(camera->localTransform().matrix(), placed);

    auto lights = make(ViewManipulator::kTargetLight, ViewManipulator::kTumble);
    gesture(*lights, 100.0, 100.0, 130.0, 80.0);
    EXPECT_EQ(levels(), 3);
    lights->selectLightByIndex(0);
    gesture(*lights, 100.0, 100.0, 130.0, 80.0);
    EXPECT_EQ(levels(), 3);
    // A pick gesture changes nothing and records nothing.
    auto picks = make(ViewManipulator::kTargetObjects, ViewManipulator::kPick);
    gesture(*picks, 100.0, 100.0, 130.0, 80.0);
    EXPECT_EQ(levels(), 3);
}

// In set mode the release of an object drag or a nudge writes the placements into the pose under
// the frame (each element's start from its object); one with nothing to move writes none. It
// once did, without an undo level: a pose whose layout places its elements about starts at the
// origin took their laid-out placements as starts, and Undo could not give the pose back.
TEST_F(ManipulatorTest, OnlyADragThatMovesSomethingWritesThePose) {
    setUndoDepth(scene, 10);
    auto* track = new AnimTrack(scene, "Boxes", AnimTrack::kObjectTrack);
    AnimTrackSegment* pose = track->appendPose();
    ASSERT_NE(pose, nullptr);
    pose->setLength(10);
    // Set mode first: it gives the track a node and lists that node alone in the pose.
    tracks.setSetMode(true);
    pose->addObjectElements({left, right});
    tracks.setSceneCurrentFrame(0.0);
    AnimElementCache* cache =
        AnimTrackSegment::findElementCache(pose->elementCaches(), left, nullptr);
    ASSERT_NE(cache, nullptr);
    struct Case {
        bool selected;
        bool nudge;
        double startX;
        int levels;
    };
    const Case cases[] = {{false, false, 0.0, 0},
                          {false, true, 0.0, 0},
                          {true, false, -20.0, 1},
                          {true, true, -49.0, 1}};
    for (const Case& c : cases) {
        cache->setStartTransform(NodeTransform("trs", "xyz"));
        left->localTransform().setTranslate(-50.0, 0.0, 0.0);
        clearUndoHistory(scene);
        select({});
        if (c.selected) select({left});
        auto objects = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
        if (c.nudge)
            objects->nudge(1, false, false, false);
        else
            gesture(*objects, 100.0, 100.0, 130.0, 100.0);
        EXPECT_NEAR(cache->startTransform().translate().x, c.startX, 1e-9)
            << c.selected << " " << c.nudge;
        int position = 0;
        int redo = 0;
        undoState(scene, position, redo);
        EXPECT_EQ(position, c.levels) << c.selected << " " << c.nudge;
    }
}

// Inside a transition of the track no pose takes a hand move: a drag or a nudge of the box there
// takes no undo level (it took one that gave back what it held), writes into neither pose, and
// the release puts the box back where the transition places it.
TEST_F(ManipulatorTest, AMoveInsideATransitionTakesNoLevelAndTheBoxGoesBack) {
    setUndoDepth(scene, 10);
    auto* track = new AnimTrack(scene, "Boxes", AnimTrack::kObjectTrack);
    tracks.setSetMode(true);
    track->setMembers({left});
    for (int i = 0; i < 3; ++i) {
        AnimTrackSegment* s = i == 1 ? track->appendTransition() : track->appendPose();
        ASSERT_NE(s, nullptr);
        s->setStartFrame(i * 10);
        s->setLength(10);
        s->addObjectElements({left});
    }
    tracks.recomputeTracks(nullptr);
    const auto starts = [track] {
        std::vector<Vector3> out;
        for (int i : {0, 2})
            for (const auto& cache : track->segmentAt(i)->elementCaches())
                out.push_back(cache->startTransform().translate());
        return out;
    };
    for (const bool nudge : {false, true}) {
        tracks.updateAnimation(15.0, true, 0, true);
        const NodeTransform placed = left->localTransform();
        const std::vector<Vector3> before = starts();
        ASSERT_FALSE(before.empty());
        clearUndoHistory(scene);
        select({left});
        auto objects = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
        const char* move = nudge ? "nudge" : "drag";
        if (nudge)
            objects->nudge(1, true, false, false);
        else
            gesture(*objects, 100.0, 100.0, 130.0, 100.0);
        EXPECT_TRUE(objects->putBackByAnimation()) << move;
        int position = 0;
        int redo = 0;
        undoState(scene, position, redo);
        EXPECT_EQ(position, 0) << move;
        EXPECT_EQ(starts(), before) << move;
        EXPECT_TRUE(left->localTransform() == placed) << move;
    }
    // At the pose after it the same drag is written into the pose, in one level.
    tracks.updateAnimation(25.0, true, 0, true);
    clearUndoHistory(scene);
    auto objects = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
    gesture(*objects, 100.0, 100.0, 130.0, 100.0);
    EXPECT_FALSE(objects->putBackByAnimation());
    int position = 0;
    int redo = 0;
    undoState(scene, position, redo);
    EXPECT_EQ(position, 1);
}

// The camera's limits: a dolly never brings the orthographic width below 2 nor an orbiting
// camera nearer than 1, however far the pointer goes; a downward drag widens the view.
TEST_F(ManipulatorTest, CameraDollyKeepsItsLimits) {
    struct Case {
        const char* what;
        double dy;
        double orthoWidth, distance;
    };
    const Case cases[] = {
        {"far up", -5000.0, 2.0, 1.0},
        {"a view height up", -200.0, 200.0 * std::exp(-2.0), 100.0 * std::exp(-2.0)},
        {"a view height down", 200.0, 200.0 * std::exp(2.0), 100.0 * std::exp(2.0)},
    };
    for (const Case& c : cases) {
        camera->setOrthoWidth(200.0);
        camera->setDistance(100.0);
        auto held = make(ViewManipulator::kTargetCamera, ViewManipulator::kDolly);
        ViewManipulator& vm = *held;
        gesture(vm, 100.0, 100.0, 100.0, 100.0 + c.dy);
        EXPECT_NEAR(camera->orthoWidth(), c.orthoWidth, 1e-9) << c.what;
        EXPECT_NEAR(camera->distance(), c.distance, 1e-9) << c.what;
        EXPECT_TRUE(vm.cameraChanged()) << c.what;
    }
}

// Control pressed during a drag switches the worker at once; each worker works from what it
// saved itself, so switching back and forth loses nothing.
TEST_F(ManipulatorTest, AModifierDuringADragSwitchesBetweenWorkersCleanly) {
    auto held = make(ViewManipulator::kTargetCamera, ViewManipulator::kTrack);
    ViewManipulator& vm = *held;
    vm.mouseDown(100.0, 100.0, false, false, false);
    vm.mouseDrag(150.0, 100.0, false, false, false, false, false, 0);
    // Orthographic: half the width per half view, so 50 pixels move the target 50 to the left.
    expectNear(camera->target(), {-50.0, 0.0, 0.0}, 1e-9, "tracked");
    vm.mouseDrag(150.0, 120.0, false, true, false, false, false, 0);
    EXPECT_NEAR(camera->orthoWidth(), 200.0 * std::exp(0.2), 1e-9);
    expectNear(camera->target(), {-50.0, 0.0, 0.0}, 1e-9, "dollied");
    vm.mouseDrag(170.0, 100.0, false, false, false, false, false, 0);
    expectNear(camera->target(), {-70.0, 0.0, 0.0}, 1e-9, "tracked again");
    vm.mouseUp(false, nullptr, false, false, false);
}

TEST_F(ManipulatorTest, CameraTumbleAndRollTurnByTheViewSpans) {
    camera->setProjection(CameraProjection::perspective);
    auto held = make(ViewManipulator::kTargetCamera, ViewManipulator::kTumble, false);
    ViewManipulator& vm = *held;
    gesture(vm, 0.0, 100.0, 100.0, 50.0);
    EXPECT_NEAR(camera->tumbleLeftRight(), -100.0, 1e-9);
    EXPECT_NEAR(camera->tumbleUpDown(), 50.0, 1e-9);
    // Control turns the tumble tool into roll.
    gesture(vm, 0.0, 100.0, 50.0, 100.0, false, true);
    EXPECT_NEAR(camera->roll(), 50.0, 1e-9);
    // In an orthographic view the tumble tool tracks instead.
    vm.setOrthographic(true);
    gesture(vm, 0.0, 100.0, 100.0, 100.0);
    EXPECT_NEAR(camera->tumbleLeftRight(), -100.0, 1e-9);
    EXPECT_NEAR(camera->target().length(), 100.0 * 0.5 * 35.0 / 50.0, 1e-9);
}

// The roll tool is the tumble tool's mirror: it rolls, Control turns it into tumble, and an
// orthographic view tracks.
TEST_F(ManipulatorTest, CameraRollToolRollsAndControlTumbles) {
    camera->setProjection(CameraProjection::perspective);
    auto held = make(ViewManipulator::kTargetCamera, ViewManipulator::kRoll, false);
    ViewManipulator& vm = *held;
    gesture(vm, 0.0, 100.0, 50.0, 100.0);
    EXPECT_NEAR(camera->roll(), 50.0, 1e-9);
    EXPECT_NEAR(camera->tumbleLeftRight(), 0.0, 1e-9);
    gesture(vm, 0.0, 100.0, 100.0, 50.0, false, true);
    EXPECT_NEAR(camera->tumbleLeftRight(), -100.0, 1e-9);
    EXPECT_NEAR(camera->tumbleUpDown(), 50.0, 1e-9);
    EXPECT_NEAR(camera->roll(), 50.0, 1e-9);
    vm.setOrthographic(true);
    gesture(vm, 0.0, 100.0, 100.0, 100.0);
    EXPECT_NEAR(camera->roll(), 50.0, 1e-9);
    EXPECT_NEAR(camera->target().length(), 100.0 * 0.5 * 35.0 / 50.0, 1e-9);
}

// A zoom click scales the orthographic width by 0.6 (out: 1 / 0.6) and keeps the clicked point
// under the pointer.
TEST_F(ManipulatorTest, OrthographicZoomClickKeepsThePointUnderThePointer) {
    struct Case {
        const char* what;
        bool alt;
        double factor;
    };
    const Case cases[] = {{"in", false, 0.6}, {"out", true, 1.6666666666666667}};
    for (const Case& c : cases) {
        camera->setTarget({0.0, 0.0, 0.0});
        camera->setOrthoWidth(200.0);
        const Vector3 before = under(150.0, 40.0);
        auto held = make(ViewManipulator::kTargetCamera, ViewManipulator::kZoom);
        ViewManipulator& vm = *held;
        vm.mouseDown(150.0, 40.0, false, false, c.alt);
        vm.mouseUp(false, nullptr, false, false, false);
        EXPECT_NEAR(camera->orthoWidth(), 200.0 * c.factor, 1e-9) << c.what;
        const Vector3 after = under(150.0, 40.0);
        EXPECT_NEAR(after.x, before.x, 1e-9) << c.what;
        EXPECT_NEAR(after.y, before.y, 1e-9) << c.what;
    }
}

TEST_F(ManipulatorTest, PerspectiveZoomInHalvesTheDistanceUntilTheLens) {
    camera->setProjection(CameraProjection::perspective);
    auto held = make(ViewManipulator::kTargetCamera, ViewManipulator::kZoom, false);
    ViewManipulator& vm = *held;
    double distances[4] = {};
    for (double& d : distances) {
        vm.mouseDown(100.0, 100.0, false, false, false);
        vm.mouseUp(false, nullptr, false, false, false);
        d = camera->distance();
    }
    EXPECT_NEAR(distances[0], 50.0, 1e-9);
    // 50 is not above the lens (50): no further zoom in.
    EXPECT_NEAR(distances[1], 50.0, 1e-9);
    EXPECT_NEAR(distances[3], 50.0, 1e-9);
    vm.mouseDown(100.0, 100.0, false, false, true);
    vm.mouseUp(false, nullptr, false, false, false);
    EXPECT_NEAR(camera->distance(), 100.0, 1e-9);
}

TEST_F(ManipulatorTest, TheMainCameraDoesNotMoveInsideATransitionOfItsTrack) {
    auto* track = new AnimTrack(scene, "dflt_cam_AnimTrack", AnimTrack::kCameraTrack);
    track->setTrackNode(camera->nameHandle());
    for (int i = 0; i < 3; ++i) {
        AnimTrackSegment* s = i == 1 ? track->appendTransition() : track->appendPose();
        ASSERT_NE(s, nullptr);
        s->setStartFrame(i * 10);
        s->setLength(10);
    }
    struct Case {
        double frame;
        bool locked;
        bool moves;
    };
    const Case cases[] = {{15.0, false, false}, {15.0, true, true}, {5.0, false, true}};
    for (const Case& c : cases) {
        camera->setTarget({0.0, 0.0, 0.0});
        tracks.setSceneCurrentFrame(c.frame);
        manager.cameraAnimationLock = c.locked;
        auto held = make(ViewManipulator::kTargetCamera, ViewManipulator::kTrack);
        ViewManipulator& vm = *held;
        vm.mouseDown(100.0, 100.0, false, false, false);
        vm.mouseDrag(150.0, 100.0, false, false, false, false, false, 0);
        EXPECT_EQ(camera->target().length() > 0.0, c.moves) << c.frame << " " << c.locked;
        vm.mouseUp(false, nullptr, false, false, false);
    }
}

// A full-width light drag turns the light 360 degrees about the vertical; the tilt stops at
// +-90; the ambient light, a hidden light and no light do not turn.
TEST_F(ManipulatorTest, LightDragAimsTheLightAndClampsItsTilt) {
    struct Case {
        const char* what;
        double dx, dy;
        Vector3 rotation;
    };
    const Case cases[] = {
        {"full width", 200.0, 0.0, {0.0, 360.0, 0.0}},
        {"half height down", 0.0, 100.0, {90.0, 0.0, 0.0}},
        {"far up", 50.0, -900.0, {-90.0, 90.0, 0.0}},
    };
    for (const Case& c : cases) {
        lamp->localTransform().setRotate(0.0, 0.0, 0.0);
        auto held = make(ViewManipulator::kTargetLight, ViewManipulator::kTumble);
        ViewManipulator& vm = *held;
        gesture(vm, 0.0, 100.0, c.dx, 100.0 + c.dy);
        expectNear(lamp->localTransform().rotate(), c.rotation, 1e-6, c.what);
    }
    auto held = make(ViewManipulator::kTargetLight, ViewManipulator::kTumble);
    ViewManipulator& vm = *held;
    lamp->localTransform().setRotate(10.0, 20.0, 0.0);
    lamp->setVisible(false);
    gesture(vm, 0.0, 100.0, 200.0, 150.0);
    expectNear(lamp->localTransform().rotate(), {10.0, 20.0, 0.0}, 1e-9, "hidden");
    vm.selectLightByIndex(0);
    gesture(vm, 0.0, 100.0, 200.0, 150.0);
    expectNear(ambient->localTransform().rotate(), {0.0, 0.0, 0.0}, 1e-9, "ambient");
    vm.lightDragger()->setLight(nullptr);
    gesture(vm, 0.0, 100.0, 200.0, 150.0);
}

TEST_F(ManipulatorTest, ClicksSelectThePickedObjectOrClearTheSelection) {
    auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kPick);
    ViewManipulator& vm = *held;
    auto click = [&vm](double x, bool shift) {
        vm.mouseDown(x, 100.0, shift, false, false);
        vm.mouseUp(false, nullptr, false, false, false);
    };
    click(50.0, false);
    ASSERT_EQ(scene->selectionCount(), 1);
    EXPECT_EQ(scene->selected(0), left);
    click(150.0, true);
    EXPECT_EQ(scene->selectionCount(), 2);
    // Shift on empty space keeps the selection; a plain click there clears it.
    click(100.0, true);
    EXPECT_EQ(scene->selectionCount(), 2);
    click(100.0, false);
    EXPECT_EQ(scene->selectionCount(), 0);
    // Unless clicks on empty space are told not to deselect.
    click(50.0, false);
    vm.setClickDeselects(false);
    click(100.0, false);
    EXPECT_EQ(scene->selectionCount(), 1);
    // A child of a selected parent selects the parent.
    auto* holder = box("holder", {0.0, 300.0, 0.0});
    right->reparent(holder->nameHandle());
    select({holder});
    click(150.0, false);
    ASSERT_EQ(scene->selectionCount(), 1);
    EXPECT_EQ(scene->selected(0), holder);
    // A locked object cannot be clicked into the selection.
    left->setLocked(true);
    click(50.0, false);
    EXPECT_EQ(scene->selected(0), holder);
}

TEST_F(ManipulatorTest, RectangleSelectionTakesWhatItCatchesInEitherDirection) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1;
        int count;
    };
    const Case cases[] = {
        {"left to right over both", 20.0, 80.0, 180.0, 120.0, 2},
        {"right to left over both", 180.0, 120.0, 20.0, 80.0, 2},
        {"only the left box", 10.0, 10.0, 60.0, 190.0, 1},
        {"between them", 80.0, 10.0, 120.0, 190.0, 0},
    };
    for (const Case& c : cases) {
        scene->clearSelection(false);
        auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kPick);
        ViewManipulator& vm = *held;
        gesture(vm, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(scene->selectionCount(), c.count) << c.what;
    }
}

// In group mode a rectangle selects the group of the first object it catches and tells its
// number; a click selects the object's top ancestor.
TEST_F(ManipulatorTest, GroupModeSelectsWholeGroups) {
    auto* group = box("|LUMI_GROUP3", {0.0, 300.0, 0.0});
    left->reparent(group->nameHandle());
    auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kPick);
    ViewManipulator& vm = *held;
    int32_t number = -1;
    vm.mouseDown(10.0, 10.0, false, false, false);
    vm.mouseDrag(190.0, 190.0, false, false, false, false, false, 0);
    vm.mouseUp(true, &number, false, false, false);
    EXPECT_EQ(number, 3);
    ASSERT_EQ(scene->selectionCount(), 1);
    EXPECT_EQ(scene->selected(0), group);

    scene->clearSelection(false);
    vm.mouseDown(50.0, 100.0, false, false, false);
    vm.mouseUp(true, &number, false, false, false);
    EXPECT_EQ(number, 0);
    ASSERT_EQ(scene->selectionCount(), 1);
    EXPECT_EQ(scene->selected(0), group);
}

// A view not laid out yet (or shrunk to nothing) has no units to divide by: every gesture leaves
// the scene as it was.
TEST_F(ManipulatorTest, AViewWithoutSizeChangesNothing) {
    select({right});
    const IntQuad empties[] = {IntQuad(0, 0, 200, 0), IntQuad(0, 200, 0, 0), IntQuad()};
    for (const IntQuad& q : empties) {
        for (int32_t mode : {ViewManipulator::kTumble, ViewManipulator::kTrack,
                             ViewManipulator::kScale, ViewManipulator::kZoom}) {
            for (int32_t kind : {ViewManipulator::kTargetObjects, ViewManipulator::kTargetCamera,
                                 ViewManipulator::kTargetLight}) {
                ViewManipulator vm(&view, camera, q, false);
                vm.setTargetKind(kind);
                vm.setMode(mode);
                gesture(vm, 0.0, 0.0, 30.0, 40.0);
                EXPECT_EQ(vm.pick(0.0, 0.0), nullptr);
            }
        }
    }
    expectNear(right->localTransform().translate(), {50.0, 0.0, 0.0}, 0.0, "object");
    EXPECT_EQ(right->localTransform().matrix(), Matrix4::translationMatrix(50.0, 0.0, 0.0));
    EXPECT_EQ(camera->orthoWidth(), 200.0);
    expectNear(camera->target(), {0.0, 0.0, 0.0}, 0.0, "camera");
    expectNear(lamp->localTransform().rotate(), {0.0, 0.0, 0.0}, 0.0, "light");
}

TEST_F(ManipulatorTest, NudgesStepByFixedAmounts) {
    select({right});
    auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kTrack);
    ViewManipulator& vm = *held;
    vm.nudge(1, false, false, false);
    vm.nudge(2, true, false, false);
    expectNear(right->localTransform().translate(), {51.0, 10.0, 0.0}, 1e-9, "track");
    EXPECT_EQ(vm.activeKind(), -1);

    // Cameras turn by 5 degrees a step (15 with Shift), a looking-at camera about its target.
    camera->setProjection(CameraProjection::perspective);
    auto cameraHeld = make(ViewManipulator::kTargetCamera, ViewManipulator::kTumble, false);
    cameraHeld->nudge(0, false, false, false);
    EXPECT_NEAR(camera->tumbleLeftRight(), 5.0, 1e-12);
    cameraHeld->nudge(3, true, false, false);
    EXPECT_NEAR(camera->tumbleUpDown(), -15.0, 1e-12);
    camera->setMode(CameraMode::lookAt);
    camera->setEye({0.0, 0.0, 100.0});
    camera->setTarget({0.0, 0.0, 0.0});
    cameraHeld->nudge(1, false, false, false);
    const Vector3 eye = camera->eye().normalized();
    EXPECT_NEAR(std::acos(eye.z) * 180.0 / 3.14159265358979323846, 5.0, 1e-9);
    EXPECT_NEAR(camera->eye().length(), 100.0, 1e-9);
}

TEST_F(ManipulatorTest, PickingFindsTheNearerObjectAndNeverALight) {
    auto* front = box("front", {50.0, 0.0, 30.0});
    auto held = make(ViewManipulator::kTargetObjects, ViewManipulator::kPick);
    ViewManipulator& vm = *held;
    EXPECT_EQ(vm.pick(150.0, 100.0), front);
    EXPECT_EQ(vm.pick(50.0, 100.0), left);
    EXPECT_EQ(vm.pick(100.0, 100.0), nullptr);
    DynArray<Object*> only(0, 10);
    only.append(right);
    vm.setPickFilter(only);
    EXPECT_EQ(vm.pick(150.0, 100.0), right);
    EXPECT_EQ(vm.pick(50.0, 100.0), nullptr);
}

}  // namespace view_manipulator_test
