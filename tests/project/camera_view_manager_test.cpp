// The program's camera manager: the current camera recorded, and put back by Delete All.

#include "project/camera_view_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "anim/anim_track.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "project/lumi_scene_manager.h"
#include "project/project_blocks.h"
#include "scene/camera.h"
#include "scene/camera_state.h"
#include "scene/default_scene.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace camera_view_manager_test {

class CameraViewManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        views_ = dynamic_cast<LumiCameraManager*>(cameraViewService());
        ASSERT_NE(views_, nullptr) << "the start-up registers no camera manager";
        scenes_ = std::make_unique<LumiSceneManager>();
        scenes_->setScene(buildDefaultScene("Untitled", true));
        setSceneManager(scenes_.get());
        objectManager()->resetSelectionCache();
        new Group(scenes_->scene(), "Track Node");
        (new ObjectP(scenes_->scene(), "Ball"))->setParentByName("Track Node");
        camera_ = scenes_->mainCamera();
        ASSERT_NE(camera_, nullptr);
    }
    void TearDown() override {
        // The program's manager outlives the test: nothing recorded here reaches the next.
        if (views_ != nullptr) views_->resetCurrentView();
        objectManager()->resetSelectionCache();
        setSceneManager(nullptr);
        scenes_.reset();
    }
    // A camera placement and lens unlike the default scene's.
    void moveCamera() {
        camera_->setEye({10.0, -20.0, 300.0});
        camera_->setTarget({5.0, 6.0, 7.0});
        camera_->setDistance(420.0);
        camera_->setTumbleLeftRight(33.0);
        camera_->setTumbleUpDown(-12.0);
        camera_->setRoll(4.5);
        camera_->setOrthoWidth(250.0);
        setCameraLensType(camera_, "#85");
    }

    LumiCameraManager* views_ = nullptr;
    std::unique_ptr<LumiSceneManager> scenes_;
    Camera* camera_ = nullptr;
};

TEST_F(CameraViewManagerTest, DeleteAllPutsTheCameraBackAtTheRecordedView) {
    moveCamera();
    ASSERT_TRUE(views_->refreshCurrentView());
    const LumiCameraView* recorded = views_->currentView();
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->name, LumiCameraManager::kCurrentViewName);
    EXPECT_EQ(recorded->lensType, "#85");
    EXPECT_EQ(recorded->lens, 85.0);

    setCameraLensPreset(camera_, 4);
    setCameraStandardView(camera_, 3, false, false, false, false);
    camera_->setRoll(-30.0);
    camera_->setOrthoWidth(900.0);
    scenes_->deleteAllObjects();
    EXPECT_EQ(scenes_->scene()->findObject("Ball"), nullptr);

    char lensType[16] = {};
    camera_->lensType(lensType, sizeof lensType);
    EXPECT_STREQ(lensType, "#85");
    EXPECT_EQ(camera_->lens(), 85.0);
    EXPECT_EQ(camera_->projection(), CameraProjection::perspective);
    EXPECT_EQ(camera_->eye(), (Vector3{10.0, -20.0, 300.0}));
    EXPECT_EQ(camera_->target(), (Vector3{5.0, 6.0, 7.0}));
    EXPECT_EQ(camera_->distance(), 420.0);
    EXPECT_EQ(camera_->tumbleLeftRight(), 33.0);
    EXPECT_EQ(camera_->tumbleUpDown(), -12.0);
    EXPECT_EQ(camera_->roll(), 4.5);
    EXPECT_EQ(camera_->orthoWidth(), 250.0);
}

// A camera a camera track places stands where the frame shown puts it: Delete All leaves it
// there and the recorded view as it was (it once put the camera at the recorded view, which a
// click does not record while a track places the camera, and the next evaluation of the track
// moved it back). With the Offline Camera switch on, or a track with no segment, the user
// places the camera, and the recorded view comes back.
TEST_F(CameraViewManagerTest, DeleteAllLeavesACameraATrackPlaces) {
    struct Case {
        const char* what;
        bool segment;
        bool offline;
        bool restored;
    };
    const Case cases[] = {
        {"a camera track with a pose", true, false, false},
        {"the Offline Camera switch on", true, true, true},
        {"a camera track without segments", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scenes_->setScene(buildDefaultScene("Untitled", true));
        camera_ = scenes_->mainCamera();
        ASSERT_NE(camera_, nullptr);
        LumiTrackManager tracks;
        tracks.setSceneSource([this] { return scenes_->scene(); });
        scenes_->setTrackManager(&tracks);
        moveCamera();
        ASSERT_TRUE(views_->refreshCurrentView());
        auto* track =
            new AnimTrack(scenes_->scene(), "Camera Track_AnimTrack", AnimTrack::kCameraTrack);
        if (c.segment) track->appendPose();
        track->setCameras({camera_});
        setOfflineCamera(c.offline);
        // Where the track's pose puts the camera at the frame shown.
        setCameraStandardView(camera_, 3, false, false, false, false);
        camera_->setRoll(-30.0);
        const Vector3 placed = camera_->eye();
        scenes_->deleteAllObjects();
        setOfflineCamera(false);
        EXPECT_EQ(camera_->eye(), (c.restored ? Vector3{10.0, -20.0, 300.0} : placed));
        EXPECT_EQ(camera_->roll(), c.restored ? 4.5 : -30.0);
        const LumiCameraView* recorded = views_->currentView();
        ASSERT_NE(recorded, nullptr);
        EXPECT_EQ(recorded->eye, (Vector3{10.0, -20.0, 300.0}));
        EXPECT_EQ(recorded->roll, 4.5);
        scenes_->setTrackManager(nullptr);
    }
}

// Nothing recorded, or the record forgotten: the camera stays where the user left it. Without a
// current camera nothing is recorded.
TEST_F(CameraViewManagerTest, WithoutARecordTheCameraStays) {
    ASSERT_TRUE(views_->refreshCurrentView());
    views_->resetCurrentView();
    EXPECT_EQ(views_->currentView(), nullptr);
    moveCamera();
    scenes_->deleteAllObjects();
    EXPECT_EQ(camera_->eye(), (Vector3{10.0, -20.0, 300.0}));
    EXPECT_EQ(camera_->roll(), 4.5);
    EXPECT_EQ(camera_->lens(), 85.0);

    setSceneManager(nullptr);
    EXPECT_FALSE(views_->refreshCurrentView());
    EXPECT_EQ(views_->currentView(), nullptr);
    views_->restoreCurrentView();
}

// The views' record and the animation's camera record carry the same placement of a camera, and
// putting either back gives the same camera.
TEST_F(CameraViewManagerTest, TheViewRecordPlacesTheCameraAsTheCameraRecordDoes) {
    moveCamera();
    ASSERT_TRUE(views_->refreshCurrentView());
    const LumiCameraView* recorded = views_->currentView();
    ASSERT_NE(recorded, nullptr);
    CameraState state;
    state.fromCamera(*camera_);
    EXPECT_EQ(recorded->eye, state.eye);
    EXPECT_EQ(recorded->target, state.target);
    EXPECT_EQ(recorded->distance, state.distance);
    EXPECT_EQ(recorded->tumbleLeftRight, state.tumbleLeftRight);
    EXPECT_EQ(recorded->tumbleUpDown, state.tumbleUpDown);
    EXPECT_EQ(recorded->roll, state.roll);
    EXPECT_EQ(recorded->orthoWidth, state.orthoWidth);

    setCameraStandardView(camera_, 3, false, false, false, false);
    camera_->setRoll(-30.0);
    views_->restoreCurrentView();
    const Vector3 eye = camera_->eye();
    const double roll = camera_->roll();
    setCameraStandardView(camera_, 3, false, false, false, false);
    camera_->setRoll(-30.0);
    state.applyViewToCamera(*camera_);
    EXPECT_EQ(camera_->eye(), eye);
    EXPECT_EQ(camera_->roll(), roll);
    EXPECT_EQ(camera_->target(), (Vector3{5.0, 6.0, 7.0}));
    EXPECT_EQ(camera_->distance(), 420.0);
    EXPECT_EQ(camera_->tumbleLeftRight(), 33.0);
    EXPECT_EQ(camera_->tumbleUpDown(), -12.0);
}

// The views' block: every line the writer gives, in its order, read back as one view.
TEST_F(CameraViewManagerTest, ViewBlocksRoundTripAndJoinTheListOnceWhole) {
    moveCamera();
    LumiCameraView view(camera_, "Hero \"wide\" shot");
    text_command_stream::TextIO out;
    ASSERT_EQ(view.writeObject(&out), 0);
    // A quote in the name is written with a backslash before it.
    EXPECT_NE(out.text.find("Name \"Hero \\\"wide\\\" shot\""), std::string::npos) << out.text;
    for (const char* keyword : {"Lens-type", "Eye", "Target", "Distance", "Tumble-left-right",
                                "Tumble-up-down", "Roll", "OrthoWidth"})
        EXPECT_NE(out.text.find(std::string(" ") + keyword + " "), std::string::npos) << keyword;

    // Two "Name" lines in one block make one view, named by the last; it joins at its end.
    ProjectBlockOwner* owner = projectBlockOwner("LumiCameraView");
    ASSERT_NE(owner, nullptr) << "nobody reads camera views from projects";
    views_->resetCurrentView();
    std::string block = out.text.substr(out.text.find('\n') + 1);
    block = "  Name \"First\"\n" + block;
    text_command_stream::TextIO in(block);
    ASSERT_EQ(owner->readBlock(in, *scenes_), 0);
    ASSERT_EQ(views_->count(), 1);
    const LumiCameraView& read = *views_->view(0);
    EXPECT_EQ(read.name, "Hero \"wide\" shot");
    EXPECT_EQ(read.lensType, view.lensType);
    EXPECT_EQ(read.eye.x, 10.0);
    EXPECT_EQ(read.target.z, 7.0);
    EXPECT_EQ(read.distance, 420.0);
    EXPECT_EQ(read.roll, 4.5);
    EXPECT_EQ(read.orthoWidth, 250.0);
    // A block cut short adds nothing.
    text_command_stream::TextIO cut("  Name \"Cut\"\n  Roll 2\n");
    EXPECT_NE(owner->readBlock(cut, *scenes_), 0);
    EXPECT_EQ(views_->count(), 1);
}

// The service takes the view menu's indexes, as a new project does when it points the main camera
// at "High Right": from above, not from below the floor. Signs of the eye's world position.
TEST_F(CameraViewManagerTest, TheServicePlacesTheCameraByMenuIndex) {
    struct Case {
        int index;
        int x, y, z;
    };
    const Case cases[] = {
        {0, 0, 0, 1}, {1, 0, 0, -1}, {4, 0, 1, 0}, {5, 1, 1, 1}, {6, 1, -1, 1}, {7, -1, 1, 1},
    };
    // Rounding leaves the on-axis coordinates of the turned views a hair off zero.
    const auto sign = [](double v) { return v > 1e-3 ? 1 : v < -1e-3 ? -1 : 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        static_cast<CameraViewService*>(views_)->setCameraView(c.index);
        const Vector3 eye = camera_->worldMatrix().translation();
        EXPECT_EQ(sign(eye.x), c.x);
        EXPECT_EQ(sign(eye.y), c.y);
        EXPECT_EQ(sign(eye.z), c.z);
    }
}

TEST_F(CameraViewManagerTest, ViewMenuIndexesSkipTheCurrentViewEntry) {
    EXPECT_EQ(LumiCameraView().name, "tempname");
    ASSERT_TRUE(views_->refreshCurrentView());
    moveCamera();
    views_->addCameraView("Saved");
    camera_->setRoll(0.0);
    camera_->setEye({0.0, 0.0, 50.0});
    views_->refreshCurrentView();
    // 11 would address the current-view entry: nothing moves.
    views_->setCameraViewIndex(11, false);
    EXPECT_EQ(camera_->roll(), 0.0);
    views_->setCameraViewIndex(12, false);
    EXPECT_EQ(camera_->roll(), 4.5);
    EXPECT_EQ(camera_->eye().z, 300.0);
    // Past the end nothing happens.
    views_->setCameraViewIndex(13, false);
    EXPECT_EQ(camera_->roll(), 4.5);
    views_->removeCameraView("Saved");
    EXPECT_EQ(views_->findCameraView("Saved"), nullptr);
}

TEST_F(CameraViewManagerTest, TheMainCameraTakesTheWindowsAspect) {
    setNamedCameraAspects(800, 400);
    EXPECT_DOUBLE_EQ(camera_->aspect(), 2.0);
    // A window of no height leaves the aspect as it was.
    setNamedCameraAspects(800, 0);
    EXPECT_DOUBLE_EQ(camera_->aspect(), 2.0);
}

TEST_F(CameraViewManagerTest, FitAllHasOneIdWithOrWithoutSavedViews) {
    views_->refreshCurrentView();
    views_->addCameraView("Saved");
    for (bool withSaved : {false, true}) {
        SCOPED_TRACE(withSaved);
        const auto items = views_->viewMenuItems(withSaved, nullptr);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front().id, 10512);
        EXPECT_EQ(items.front().text, "Front");
        int fitAll = 0, saved = 0;
        for (const auto& item : items) {
            if (item.text == "Fit All") fitAll = item.id;
            if (item.text == "Saved") saved = item.id;
        }
        EXPECT_EQ(fitAll, withSaved ? 10522 : 10523);
        EXPECT_EQ(saved, withSaved ? 10526 : 0);
    }
}

}  // namespace camera_view_manager_test
