#include "sim/warp_fit.h"

#include <gtest/gtest.h>

#include "anim/anim_track.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "core/box3.h"
#include "core/matrix4.h"
#include "objects/object_p.h"
#include "scene/scene_x.h"
#include "tests/support/started_program.h"
#include "tests/timeline/timeline_service_doubles.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace warp_fit_test {

TEST(fitWarpToBox, LimitsByStyleAndAxis) {
    // Extents 40 (x), 10 (y), 70 (z).
    const Box3 box{-20, 20, 0, 10, -35, 35};
    struct Case {
        int style, axis;
        double limits;
    };
    const Case cases[] = {
        {2, 1, 5},  {2, 2, 20},  {2, 3, 20},  {5, 1, 5},   {15, 2, 20}, {6, 1, 20},  {6, 2, 5},
        {6, 3, 35}, {8, 3, 35},  {11, 2, 5},  {9, 1, 5},   {9, 2, 20},  {9, 3, 20},  {12, 1, 20},
        {12, 2, 5}, {12, 3, 20}, {13, 1, 35}, {13, 2, 35}, {13, 3, 20}, {17, 2, 20},
    };
    for (const Case& c : cases) {
        WarpInstance warp;
        warp.Style = c.style;
        warp.Axis = c.axis;
        warp.Amount = 60.0;
        warp.Smoothing = 0.5;
        warp.Center = Vector3{1, 2, 3};
        warp.Direction = 10.0;
        warp.Rotation = 20.0;
        warp.WaveLength = 33.0;
        fitWarpToBox(warp, box);
        EXPECT_EQ(warp.Limits, c.limits) << c.style << "/" << c.axis;
        EXPECT_EQ(warp.Amount, c.style == 17 ? 25.0 : 60.0) << c.style;
        EXPECT_EQ(warp.Smoothing, 0.0);
        EXPECT_EQ(warp.Center, Vector3{});
        EXPECT_EQ(warp.Direction, 0.0);
        EXPECT_EQ(warp.Rotation, 0.0);
        EXPECT_EQ(warp.WaveLength, 33.0);
        EXPECT_EQ(warp.Style, c.style);
        EXPECT_EQ(warp.Axis, c.axis);
    }
}

TEST(fitWarpToBox, SpherifyTakesItsWindowFromTheBox) {
    struct Case {
        int axis;
        double width, height;
    };
    // 40 wide (x), 10 high (y), 6 deep (z).
    for (const Case c : {Case{1, 10, 40}, Case{2, 40, 10}, Case{3, 40, 6}}) {
        for (int style : {14, 16}) {
            WarpInstance warp;
            warp.Style = style;
            warp.Axis = c.axis;
            fitWarpToBox(warp, Box3{0, 40, -5, 5, 0, 6});
            EXPECT_EQ(warp.Limits, 50.0);
            EXPECT_EQ(warp.Amount, 100.0);
            EXPECT_EQ(warp.SpherifyCustomWidth, c.width) << c.axis;
            EXPECT_EQ(warp.SpherifyCustomHeight, c.height) << c.axis;
        }
    }
    // An empty box gives no extent, not a negative one.
    WarpInstance warp;
    fitWarpToBox(warp, Box3{});
    EXPECT_EQ(warp.Limits, 0.0);
}

// "Reset Pose" measures the track node's hierarchy: in its own frame for a local warp (through the
// inverse of the warp's target matrix when it has one), in the world for a global one.
TEST(fitWarpToTrack, MeasuresTheNodeInItsOwnFrameOrInTheWorld) {
    started_program::start();
    SceneX scene;
    // 40 wide, 10 high, 70 deep, turned a quarter about z and moved away: 10 wide, 40 high in
    // the world.
    auto* node = ObjectP::createCube(&scene, "Word", 40.0, 10.0, 70.0);
    node->localTransform().setTranslate(100.0, 0.0, 0.0);
    node->localTransform().setRotate(0.0, 0.0, 90.0);
    // A child 20 further along the node's own x.
    auto* child = ObjectP::createCube(&scene, "Serif", 40.0, 10.0, 70.0);
    child->reparent(node->nameHandle());
    child->localTransform().setMatrix(Matrix4::translationMatrix(20.0, 0.0, 0.0));
    auto* track = new AnimTrack(&scene, "Word_AnimTrack", AnimTrack::kObjectTrack);
    track->setTrackNode(node->nameHandle());
    track->appendPose()->setLength(30);
    track->setMembers({node, child});

    struct Case {
        const char* what;
        int globLoc;
        bool target;
        double limits;  // half the x extent, which a bend about Y fits to
    };
    for (const Case& c : {Case{"local", 1, false, 30.0}, Case{"global", 2, false, 5.0},
                          Case{"local through the target", 1, true, 5.0}}) {
        WarpInstance warp;
        warp.Style = 2;
        warp.Axis = 2;
        warp.GlobLoc = c.globLoc;
        if (c.target) {
            warp.hasTarget = true;
            warp.targetMatrix = Matrix4::fromEuler(0.0, 0.0, -90.0, "xyz");
            warp.inverseTargetMatrix = Matrix4::inverseOf(warp.targetMatrix);
        }
        EXPECT_EQ(fitWarpToTrack(warp, *track, kQualityPreview), 0) << c.what;
        EXPECT_NEAR(warp.Limits, c.limits, 1e-5) << c.what;
    }
    // The node keeps its own placement after being measured in another.
    EXPECT_NEAR(node->worldMatrix().m[12], 100.0, 1e-12);

    auto* bare = new AnimTrack(&scene, "Bare_AnimTrack", AnimTrack::kObjectTrack);
    WarpInstance warp;
    EXPECT_EQ(fitWarpToTrack(warp, *bare, kQualityPreview), -1);
    EXPECT_EQ(warp.Limits, 300.0);
}

// A warp track added below an object track starts out fitted to that track's objects: its first
// pose, placed by the open timeline panel, gets the limits of the objects' box. Without the panel
// or without a fitter nothing is fitted.
TEST(fitWarpToTrack, ANewWarpTrackFitsItsFirstPoseToTheObjectTrackAbove) {
    started_program::start();
    struct Case {
        const char* what;
        bool panel;
        bool fitter;
        int poses;
        bool fitted;
    };
    for (const Case& c :
         {Case{"panel and fitter", true, true, 1, true}, Case{"no fitter", true, false, 1, false},
          Case{"no panel", false, true, 0, false}}) {
        SceneX scene;
        // 40 wide: a bend about Y fits half of it.
        auto* node = ObjectP::createCube(&scene, "Word", 40.0, 10.0, 70.0);
        auto* words = new AnimTrack(&scene, "Word_AnimTrack", AnimTrack::kObjectTrack);
        words->setTrackNode(node->nameHandle());
        words->appendPose()->setLength(30);
        words->setMembers({node});
        LumiTrackManager manager;
        manager.setSceneSource([&scene] { return &scene; });
        LumiMultiTrackControl control;
        manager.setTimelineControl(&control);
        ASSERT_EQ(manager.rebuildTimeline(), 0);
        TimelineWarpFitter* kept = timelineWarpFitter();
        if (!c.fitter) setTimelineWarpFitter(nullptr);
        timeline_test::ScriptedUserInterface ui;
        if (c.panel) {
            // The panel's Add Pose: a pose with a default warp on the selected row.
            ui.panelCommand = [&control](int command, int, int) {
                if (command != 10049) return false;
                for (int r = 0; r < control.rowCount(); ++r) {
                    LumiTrackControl* row = control.row(r);
                    if (!row->hasSelectedSegment()) continue;
                    AnimTrackSegment* pose = row->track()->appendPose();
                    pose->setLength(30);
                    pose->setWarp(WarpInstance{});
                    row->rebuildBars();
                    return true;
                }
                return false;
            };
        }
        std::vector<SceneMember*> none;
        AnimTrack* warps = manager.newTrack("Warp Track.1", none, AnimTrack::kWarpTrack, true, true,
                                            true, false, 0, true);
        setTimelineWarpFitter(kept);
        ASSERT_NE(warps, nullptr) << c.what;
        ASSERT_EQ(warps->segmentCount(), c.poses) << c.what;
        EXPECT_EQ(scene.animTrack(1), warps) << c.what;
        if (c.poses == 0) continue;
        const WarpInstance* warp = warps->segmentAt(0)->warp();
        ASSERT_NE(warp, nullptr) << c.what;
        // The objects as the scene shows them (bent by the track's own warp by now).
        WarpInstance expected;
        if (c.fitted) {
            ASSERT_EQ(fitWarpToTrack(expected, *words, kQualityPreview), 0);
        }
        EXPECT_EQ(warp->Limits, expected.Limits) << c.what;
        EXPECT_EQ(warp->Limits != 300.0, c.fitted) << c.what;
    }
}

}  // namespace warp_fit_test
