/*
 * Checks that a selection of bars and objects captured before a timeline rebuild can be put back
 * after it. CaptureScene selects on two tracks and two objects, captures, then wipes the
 * selection, so what a test finds selected afterwards comes from restoreTimelineSelection. The
 * tests restore into an unchanged scene, after an object is deleted, and after a segment or a
 * track is added.
 */
#include <gtest/gtest.h>

#include "scene/scene_x.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/timeline_rows.h"

namespace selection_capture_test {

using timeline_test::ManagerScene;

struct CaptureScene : ManagerScene {
    LumiMultiTrackControl control;
    AnimTrack* a;
    AnimTrack* b;
    ObjectP* x;
    ObjectP* y;
    CaptureScene() {
        manager.setTimelineControl(&control);
        a = addTrack("A", AnimTrack::kObjectTrack);
        b = addTrack("B", AnimTrack::kObjectTrack);
        // The extra pose gives each row a bar 1 beside bar 0, so a restore that picks the wrong
        // bar can be told apart.
        for (AnimTrack* t : {a, b}) {
            AnimTrackSegment* s = t->appendPose();
            s->setStartFrame(200);
            s->setLength(5);
        }
        x = object("x");
        y = object("y");
        manager.rebuildTimeline();
        control.row(1)->segmentControl(1)->select(true);
        control.row(1)->segmentControl(1)->setCurrent(true);
        control.row(0)->segmentControl(0)->select(true);
        scene.addToSelection(x, false, false, false);
        scene.addToSelection(y, false, false, false);
        // Captured here: bar 0 of row 0, bar 1 of row 1 with the current mark, and the objects x
        // and y in that order.
        manager.captureTimelineSelection();
        // A rebuild makes new bars; the selection is gone from the scene too.
        for (AnimTrack* t : {a, b})
            for (AnimTrackSegment* s : t->segments())
                s->setSelected(false);
        manager.rebuildTimeline();
        scene.clearSelection(false);
    }
};

TEST(SelectionCapture, RestoreAfterARebuildFindsTheSameBarsAndObjects) {
    CaptureScene m;
    m.manager.restoreTimelineSelection();
    EXPECT_TRUE(m.control.row(0)->segmentControl(0)->isSelected());
    EXPECT_FALSE(m.control.row(0)->segmentControl(1)->isSelected());
    EXPECT_TRUE(m.control.row(1)->segmentControl(1)->isSelected());
    EXPECT_TRUE(m.control.row(1)->segmentControl(1)->isCurrent());
    ASSERT_EQ(m.scene.selectionCount(), 2);
    EXPECT_EQ(m.scene.selected(0), m.x);
    EXPECT_EQ(m.scene.selected(1), m.y);
}

TEST(SelectionCapture, DeletedObjectsAreLeftOutAndChangedTracksStopTheRestore) {
    {
        CaptureScene m;
        deleteSceneMember(m.x);
        m.manager.restoreTimelineSelection();
        ASSERT_EQ(m.scene.selectionCount(), 1);
        EXPECT_EQ(std::string(m.scene.selected(0)->name()), "y");
    }
    {
        // A segment more on track 1: track 0 comes back, nothing after it.
        CaptureScene m;
        AnimTrackSegment* s = m.b->appendPose();
        s->setStartFrame(300);
        s->setLength(5);
        m.manager.rebuildTimeline();
        m.manager.restoreTimelineSelection();
        EXPECT_TRUE(m.control.row(0)->segmentControl(0)->isSelected());
        EXPECT_FALSE(m.control.row(1)->segmentControl(1)->isSelected());
        // Once the restore stops at a changed track, the objects are not selected again either.
        EXPECT_EQ(m.scene.selectionCount(), 0);
    }
    {
        CaptureScene m;
        // Three tracks against the two captured: nothing is restored, not even on row 0, whose own
        // segments are unchanged.
        m.addTrack("C", AnimTrack::kObjectTrack);
        m.manager.rebuildTimeline();
        m.manager.restoreTimelineSelection();
        EXPECT_FALSE(m.control.row(0)->segmentControl(0)->isSelected());
        EXPECT_EQ(m.scene.selectionCount(), 0);
    }
}

}  // namespace selection_capture_test
