// The program's camera manager: the current camera recorded, and put back by Delete All.

#include "project/camera_view_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exchange/lumi_object_manager.h"
#include "objects/object_p.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera.h"
#include "scene/camera_state.h"
#include "scene/default_scene.h"
#include "scene/group.h"
#include "scene/scene_x.h"
#include "scene/standard_view.h"
#include "tests/support/started_program.h"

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

}  // namespace camera_view_manager_test
