/*
 * Checks AnimPose, a track segment for posing scene objects, both as a saved record and as part of
 * a scene. A pose holds nested settings, a path action, a visibility change, element caches,
 * groups and an optional warp; tests fill these, write them as lines and read them into a second
 * pose. Others cover copying, capturing the start state from the scene's objects, and the values
 * converted while reading older files. The alert text lives in one global, so a test that listens
 * for alerts clears it and sets the handler first.
 */
#include "anim/anim_pose.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_group.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/segment_factory.h"
#include "core/alert_message.h"
#include "objects/object_p.h"
#include "scene/camera_x.h"
#include "scene/scene_x.h"
#include "tests/anim/track_segment_test_io.h"
#include "tests/support/started_program.h"

namespace anim_pose_test {

using anim_record_test::loadRecordLines;
using anim_record_test::savedRecordLines;

// The handler is a plain function pointer without a context argument, so the text it receives has
// to be kept at namespace scope.
std::string poseAlertText;
void capturePoseAlert(const char* text, vlWindow*) {
    poseAlertText = text;
}

// A pose whose every own field and nested record differs from its defaults.
void changeEverything(AnimPose& pose, SceneX& scene) {
    pose.setStartFrame(60);
    pose.setLength(30);
    pose.setDescription("hold");
    pose.startCenter = Vector3{1.5, -2, 3};
    // Listed as minimum and maximum per axis, x then y then z. The saved line instead puts the
    // three minimums first, so this becomes 0 0 0 and then 1 2 3.
    pose.startBounds = {0, 1, 0, 2, 0, 3};
    pose.poseSettings.moveToCenter = true;
    pose.poseSettings.spread = 25;
    pose.poseSettings.shuffleSeed = 77;
    pose.poseSettings.shuffleType = -1;
    pose.poseSettings.distributeType = static_cast<int32_t>(DistributeType::CircleZ);
    pose.poseSettings.distributeSize = 120;
    pose.poseSettings.distributeSeed = 9;
    pose.poseSettings.distributeParam2b = 270;
    pose.poseSettings.randomizeDistance = 4;
    pose.poseSettings.randomizeSeed = 5;
    pose.poseSettings.globalScale[1] = 50;
    pose.poseSettings.localCenterRotation[2] = 45;
    pose.pathAction.actionType = kActionPoseSpin;
    pose.pathAction.startTime = 20;
    pose.pathAction.endTime = 80;
    pose.pathAction.amount[0] = 2;
    pose.pathAction.useCommonCenter = true;
    pose.vis.visType = AnimVis::kFadeOn;
    pose.vis.startTime = 10;
    pose.vis.endTime = 40;
    pose.fragmentation().Enabled = true;
    auto* a = new ObjectP(&scene, "A");
    pose.elementCaches().push_back(pose.newElementCache());
    pose.elementCaches().back()->setObject(a);
    pose.elementCaches().back()->startTransform().setTranslate(4, 5, 6);
    pose.groups().push_back(std::make_unique<AnimGroup>(&scene, "Word", 1));
    pose.groups().back()->addMember(a);
}

TEST(AnimPose, EveryRecordChangedRoundTripsByteForByte) {
    anim_record_test::prepareObjectClasses();
    for (const bool withWarp : {false, true}) {
        SCOPED_TRACE(withWarp ? "warp pose" : "pose");
        SceneX scene;
        AnimPose pose(&scene, nullptr);
        changeEverything(pose, scene);
        if (withWarp) {
            WarpInstance warp;
            warp.Style = 5;
            warp.Amount = 40;
            pose.setWarp(warp);
        }
        const std::string first = savedRecordLines(pose);
        EXPECT_NE(first.find("startCenter 1.5 -2 3\nstartBounds 0 0 0  1 2 3\n"),
                  std::string::npos);
        // A warp pose keeps its settings, action and visibility change as well.
        for (const char* block : {"begin AnimPoseSettings", "begin AnimPathAction", "begin AnimVis",
                                  "begin AnimElementCache", "begin AnimGroup"})
            EXPECT_NE(first.find(block), std::string::npos) << block;
        EXPECT_EQ(first.find("begin WarpInstance") != std::string::npos, withWarp);

        // The second pose uses the same scene, so the object A named in the text can be found
        // there.
        AnimPose back(&scene, nullptr);
        ASSERT_EQ(loadRecordLines(back, first), 0);
        EXPECT_EQ(savedRecordLines(back), first);
        EXPECT_EQ(back.startFrame(), 60);
        EXPECT_EQ(back.length(), 30);
        EXPECT_EQ(back.startBounds.xMax, 1);
        EXPECT_EQ(back.startBounds.zMax, 3);
        EXPECT_EQ(back.poseSettings.shuffleSeed, 77);
        EXPECT_EQ(back.pathAction.actionType, kActionPoseSpin);
        EXPECT_EQ(back.vis.visType, AnimVis::kFadeOn);
        EXPECT_EQ(back.warp() != nullptr, withWarp);
        if (withWarp) {
            EXPECT_EQ(back.warp()->Style, 5);
        }
        EXPECT_TRUE(back.isDirty());
    }
}

TEST(AnimPose, NewPoseDefaults) {
    SceneX scene;
    AnimPose pose(&scene, nullptr);
    EXPECT_EQ(pose.pathAction.actionType, kActionNone);  // not PoseNone
    EXPECT_EQ(pose.warp(), nullptr);
    // The fresh box is inside out, so growing it by a first point gives just that point: for x =
    // 4, min(1e20, 4) and max(-1e20, 4) are both 4.
    EXPECT_EQ(pose.startBounds.xMin, 1e20);
    EXPECT_EQ(pose.startBounds.xMax, -1e20);
    // Defined before the first pass computes one.
    EXPECT_EQ(pose.poseCenter.x, 0);
    EXPECT_EQ(pose.poseCenter.z, 0);
    EXPECT_STREQ(pose.className(), "AnimPose");
    EXPECT_EQ(pose.isTransition(), 0);
}

TEST(AnimPose, ReaderCases) {
    struct Case {
        const char* body;
        bool accepted;
        bool alert;
    };
    // Versions 4.1 and 5.5 are read, while 5.7 and 6.0 are refused with an alert. Damaged lines
    // and unknown blocks also fail, but without an alert.
    const Case cases[] = {
        {"animVersion \"5.5\"\n", true, false},
        {"animVersion \"5.7\"\n", false, true},
        {"animVersion \"6.0\"\n", false, true},
        {"animVersion \"4.1\"\n", true, false},
        {"startCenter 1 2\n", false, false},
        {"startBounds 0 0 0 1 2 x\n", false, false},
        {"begin Teapot\n", false, false},
        {"begin AnimVis\nvisType FadeOff\nend AnimVis\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        poseAlertText.clear();
        // The handler is global state, set just before the read and taken out right after. No
        // ASSERT may come between, since its early return would leave the handler in place for
        // later tests.
        setAlertMessageHandler(capturePoseAlert);
        SceneX scene;
        AnimPose pose(&scene, nullptr);
        pose.setLength(1);
        // The line with two numbers must not store its 1 and 2 before the third turns out to be
        // missing, so 7 has to remain.
        pose.startCenter = Vector3{7, 7, 7};
        EXPECT_EQ(loadRecordLines(pose, c.body) == 0, c.accepted);
        setAlertMessageHandler(nullptr);
        EXPECT_EQ(poseAlertText.empty(), !c.alert);
        // Damaged lines leave the field as it was.
        EXPECT_EQ(pose.startCenter.x, 7);
        EXPECT_EQ(pose.startBounds.xMax, -1e20);
    }
    // An unlisted block name still marks the pose dirty before it fails.
    SceneX scene;
    AnimPose pose(&scene, nullptr);
    pose.setLength(1);
    EXPECT_NE(loadRecordLines(pose, "begin Teapot\n"), 0);
    EXPECT_TRUE(pose.isDirty());
    anim_record_test::StringIO io;
    EXPECT_NE(io.load(&pose, "end AnimTransition\n"), 0);
}

TEST(AnimPose, CopiesAndRegistration) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    AnimPose source(&scene, nullptr);
    changeEverything(source, scene);
    source.setSelected(true);

    AnimPose target(&scene, nullptr);
    target.setStartFrame(5);
    target.setLength(3);
    target.setSelected(true);
    // copyContentsFrom() takes the contents but not the place on the timeline: frame 5 and length
    // 3 stay although the source has 60 and 30. The selection is dropped and the pose becomes
    // dirty.
    ASSERT_EQ(target.copyContentsFrom(source), 0);
    EXPECT_EQ(target.startFrame(), 5);
    EXPECT_EQ(target.length(), 3);
    EXPECT_FALSE(target.isSelected());
    EXPECT_TRUE(target.isDirty());
    EXPECT_EQ(target.elementCount(), 1);
    EXPECT_EQ(target.groups().size(), 1u);
    EXPECT_EQ(target.startCenter.y, -2);
    EXPECT_TRUE(target.parentNode().isEmpty());

    // assignFrom() also takes the start frame and length, and in both modes tried the saved text
    // equals the source's.
    for (const int mode : {0, 2}) {
        AnimPose full(&scene, nullptr);
        ASSERT_EQ(full.assignFrom(mode, source), 0);
        EXPECT_EQ(full.startFrame(), 60);
        EXPECT_EQ(full.length(), 30);
        EXPECT_EQ(full.elementCount(), 1);
        EXPECT_EQ(full.elementCaches()[0]->startTransform().translate().z, 6);
        EXPECT_EQ(savedRecordLines(full), savedRecordLines(source));
    }

    started_program::start();
    // The segment is made from its class name, and the caller owns the result, hence the delete
    // below.
    AnimTrackSegment* made = makeSegment("AnimPose", &scene, nullptr, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->className(), "AnimPose");
    delete made;
}

TEST(AnimPose, WarpSettingsAreTakenFromTheTrack) {
    SceneX scene;
    AnimPose pose(&scene, nullptr);
    WarpInstance track;
    track.Style = 7;
    track.NumWaves = 9;
    track.Amount = 99;
    track.extents[3] = 2.5;
    // With true the extents are taken but Style keeps its default of 2. With false Style and
    // NumWaves follow the track, while Amount stays at 25 although the track has 99. A warp is
    // created if the pose has none.
    pose.takeWarpSettings(track, true);
    ASSERT_NE(pose.warp(), nullptr);
    EXPECT_EQ(pose.warp()->Style, 2);
    EXPECT_EQ(pose.warp()->extents[3], 2.5);
    pose.takeWarpSettings(track, false);
    EXPECT_EQ(pose.warp()->Style, 7);
    EXPECT_EQ(pose.warp()->NumWaves, 9);
    EXPECT_EQ(pose.warp()->Amount, 25);  // not among the taken settings
    // Resetting brings Style back from 7 to 2 and keeps the warp itself in place.
    pose.resetSettings();
    EXPECT_EQ(pose.warp()->Style, 2);
}

TEST(AnimPose, CapturesAndHandEdits) {
    anim_record_test::prepareObjectClasses();
    SceneX scene;
    new ObjectP(&scene, "Holder");
    AnimPose pose(&scene, nullptr);
    std::vector<Object*> objects;
    for (const char* name : {"E0", "E1"}) {
        auto* object = new ObjectP(&scene, name);
        object->setParentByName("Holder");
        objects.push_back(object);
        pose.elementCaches().push_back(pose.newElementCache());
        pose.elementCaches().back()->setObject(object);
        pose.elementCaches().back()->setParent(scene.findObject("Holder"));
    }
    objects[0]->localTransform().setTranslate(1, 2, 3);
    objects[1]->localTransform().setTranslate(4, 5, 6);
    // Neither value is what a capture leaves, so its reset of the spread to 0 and of the
    // visibility to kOn can be seen.
    pose.poseSettings.spread = 5;
    pose.vis.visType = AnimVis::kOff;
    // The capture copies each object's local transform twice, into the cache's start transform and
    // into a single frame transform. E1 at (4, 5, 6) gives start z = 6 and frame x = 4.
    pose.captureStartAndPlacement();
    for (size_t i = 0; i < 2; ++i) {
        const AnimElementCache& cache = *pose.elementCaches()[i];
        EXPECT_EQ(cache.startTransform().translate().z, i == 0 ? 3 : 6);
        ASSERT_EQ(cache.frameTransformCount(), 1);
        EXPECT_EQ(cache.firstFrameTransform().translate().x, i == 0 ? 1 : 4);
    }
    EXPECT_EQ(pose.poseSettings.spread, 0);
    EXPECT_EQ(pose.vis.visType, AnimVis::kOn);
    EXPECT_FALSE(pose.isDirty());  // captures do not raise it

    NodeTransform hand("trs", "xyz");
    hand.setTranslate(0, 9, 0);
    // These flags store the transform as a tweak on the element. The second call uses another
    // combination, which writes the start transform, clears the tweak and drops the captured frame
    // transform, so the count falls from 1 to 0.
    pose.setElementTransform(objects[1], hand, false, false, true, false);
    EXPECT_TRUE(pose.hasTweaks());
    EXPECT_EQ(pose.elementCaches()[1]->tweakTransform().translate().y, 9);
    pose.setElementTransform(objects[1], hand, true, false, false, true);
    EXPECT_FALSE(pose.hasTweaks());
    EXPECT_EQ(pose.elementCaches()[1]->startTransform().translate().y, 9);
    EXPECT_EQ(pose.elementCaches()[1]->frameTransformCount(), 0);
}

// A pose that a track inserts captures its whole start state from the scene: the camera's
// settings on a camera track, the centre of its objects on an object track.
TEST(AnimPose, InsertedPoseCapturesItsStart) {
    anim_record_test::prepareObjectClasses();
    started_program::start();
    SceneX scene;
    auto* camera = new CameraX(&scene, "Shot");
    camera->setEye(Vector3{5, 6, 7});
    auto* cameraTrack = new AnimTrack(&scene, "Shot_AnimTrack", AnimTrack::kCameraTrack);
    // The track builds the pose and captures into it during the insert, so the camera's eye has to
    // be set before this call.
    ASSERT_EQ(cameraTrack->insertSegmentForCameras({camera}, 0, 0, 29, nullptr, nullptr), 0);
    const auto* shot = dynamic_cast<const AnimPose*>(cameraTrack->segments()[0]);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->elementCount(), 1);
    const Vector3 eye = shot->elementCaches()[0]->cameraCache().eye;
    EXPECT_EQ(eye.x, 5);
    EXPECT_EQ(eye.y, 6);
    EXPECT_EQ(eye.z, 7);

    auto* a = new ObjectP(&scene, "A");
    a->localTransform().setTranslate(4, 0, 0);
    auto* objectTrack = new AnimTrack(&scene, "A_AnimTrack", AnimTrack::kObjectTrack);
    ASSERT_EQ(objectTrack->insertSegmentForObjects({a}, 0, 0, 29, nullptr, nullptr), 0);
    const auto* hold = dynamic_cast<const AnimPose*>(objectTrack->segments()[0]);
    ASSERT_NE(hold, nullptr);
    // With one object the centre is that object's own position, 4 on x.
    EXPECT_EQ(hold->startCenter.x, 4);
    EXPECT_EQ(hold->elementCaches()[0]->startTransform().translate().x, 4);

    // The track hands an object's group type to its element in the pose at the frame.
    a->setElementGrouping(1);
    // Frame 12 lies inside the pose inserted above, so that pose's element for A is the one that
    // gets group type 1.
    objectTrack->takeGroupTypeFrom(a, 12);
    EXPECT_EQ(hold->elementCaches()[0]->groupType(), 1);
}

}  // namespace anim_pose_test

namespace anim_pose_test {

// Older files stored "none" as distribution 0 and a pose's "Hold Still" as the path action
// "None": a read pose holds the current values; a transition keeps its path action "None", and
// other values stay as they were read.
TEST(AnimPose, ReadingMigratesOlderDisplayValues) {
    struct Case {
        const char* body;
        int32_t action;
    };
    // "None", an unheard name and an absent block end as kActionPoseNone, because a new pose
    // starts with kActionNone and reading converts it. PoseSpin names a real action and stays.
    const Case cases[] = {
        {"begin AnimPathAction\nactionType \"None\"\nend AnimPathAction\n", kActionPoseNone},
        {"begin AnimPathAction\nactionType \"Unheard\"\nend AnimPathAction\n", kActionPoseNone},
        {"begin AnimPathAction\nactionType \"PoseSpin\"\nend AnimPathAction\n", kActionPoseSpin},
        {"", kActionPoseNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SceneX scene;
        AnimPose pose(&scene, nullptr);
        pose.setLength(1);
        ASSERT_EQ(loadRecordLines(pose, c.body), 0);
        EXPECT_EQ(pose.pathAction.actionType, c.action);
    }
    SceneX scene;
    AnimPose pose(&scene, nullptr);
    // The old 0 becomes the number of DistributeType::None, while a current value such as CircleZ
    // passes through the same call unchanged.
    pose.poseSettings.distributeType = 0;
    pose.migrateLegacyValues();
    EXPECT_EQ(pose.poseSettings.distributeType, static_cast<int32_t>(DistributeType::None));
    pose.poseSettings.distributeType = static_cast<int32_t>(DistributeType::CircleZ);
    pose.migrateLegacyValues();
    EXPECT_EQ(pose.poseSettings.distributeType, static_cast<int32_t>(DistributeType::CircleZ));

    // The same text is read into a transition, where kActionNone is a valid action of its own and
    // is not converted.
    AnimTransition transition(&scene, nullptr, 0);
    transition.setLength(1);
    ASSERT_EQ(loadRecordLines(transition,
                              "begin AnimPathAction\nactionType \"None\"\nend AnimPathAction\n"),
              0);
    EXPECT_EQ(transition.pathAction.actionType, kActionNone);
}

}  // namespace anim_pose_test
