/*
 * Drives the track manager's editing commands through a scene with rows, the way a user's actions
 * would: making tracks, deleting and flipping selected segments, and moving members. A test
 * describes a track as spans such as "P0-9 T10-19", rebuilds the timeline so that rows and bars
 * exist, selects bars and runs the command. It then compares the spans, the alert text, the log of
 * the segments or the recorded drawing calls. Rows must exist before bars can be selected, and
 * rowsMatchTracks is checked after many commands because the manager relies on row i showing track
 * i.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "anim/anim_pose.h"
#include "anim/anim_transition.h"
#include "core/alert_message.h"
#include "scene/group.h"
#include "scene/scene_loader.h"
#include "scene/undo_checkpoints.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/timeline_rows.h"

namespace track_commands_test {

using timeline_test::ManagerScene;

using timeline_test::TimelineScene;

TEST(TimelineRows, RowIShowsTrackIAfterRebuildAndCameraRowsComeFirst) {
    TimelineScene m;
    m.addTrack("Cam", AnimTrack::kCameraTrack);
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    m.addTrack("W", AnimTrack::kWarpTrack);
    // Selected on the segment before there is a row; the rebuild has to carry it over to the bar.
    // The track is in row 1 because the camera track takes row 0.
    a->segmentAt(1)->setSelected(true);
    m.rebuild();
    EXPECT_TRUE(m.manager.rowsMatchTracks());
    EXPECT_TRUE(m.control.row(1)->segmentControl(1)->isSelected());
    // Three tracks fill rows 0 to 2, so 3 is the first index past the end; it gives null just as
    // -1 does.
    EXPECT_EQ(m.manager.trackRowAt(3), nullptr);
    EXPECT_EQ(m.manager.trackRowAt(-1), nullptr);
    // A new camera track goes to the front of the scene and of the rows.
    ManagerScene plain;
    std::vector<SceneMember*> none;
    TimelineScene t;
    t.trackOf("O", "P0-9");
    t.rebuild();
    t.manager.newTrack("Camera Track", none, AnimTrack::kCameraTrack, true, true, false, false, -1);
    EXPECT_EQ(t.manager.sceneTrackAt(0)->trackType(), AnimTrack::kCameraTrack);
    EXPECT_TRUE(t.manager.rowsMatchTracks());
}

// TimelineScene attaches a control in its constructor, so tests built on it run with keep-in-range
// off, while a plain ManagerScene starts with it on.
TEST(TimelineRows, AttachingTheControlSwitchesKeepInRangeOff) {
    ManagerScene m;
    EXPECT_TRUE(m.manager.keepInRange());
    LumiMultiTrackControl control;
    m.manager.setTimelineControl(&control);
    EXPECT_FALSE(m.manager.keepInRange());
}

TEST(NewTrack, NamesAreMadeUniqueIgnoringCaseAndCappedBeforeTheSuffix) {
    ManagerScene m;
    std::vector<SceneMember*> members;
    struct Case {
        std::string asked;
        std::string node;
    };
    // The cases share one scene and depend on their order. The second finds .1 taken and moves on
    // to .2; the third clashes with both when case is ignored, becomes .3 and keeps its own
    // lower-case spelling.
    const Case cases[] = {
        {"Object Track.1", "Object Track.1"},
        {"Object Track.1", "Object Track.2"},
        {"object track.1", "object track.3"},
    };
    for (const Case& c : cases) {
        AnimTrack* t = m.manager.newTrack(c.asked.c_str(), members, AnimTrack::kObjectTrack, true,
                                          false, false, false, -1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::string(t->displayName()), c.node);
        EXPECT_EQ(std::string(t->name()), c.node + "_AnimTrack");
    }
    // The suffix "_AnimTrack" is 10 characters, so at most 245 of the 255 can stay for the whole
    // to fit. The node's name is cut in the same way, or the last check would fail.
    const std::string longName(255, 'x');
    AnimTrack* t = m.manager.newTrack(longName.c_str(), members, AnimTrack::kObjectTrack, true,
                                      false, false, false, -1);
    ASSERT_NE(t, nullptr);
    const std::string name = t->name();
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(name.size() - 10), "_AnimTrack");
    EXPECT_EQ(std::string(t->displayName()) + "_AnimTrack", name);
}

TEST(NewTrack, GroupsStandForTheirChildrenAndTheNodeComesFirst) {
    ManagerScene m;
    auto* group = new Group(&m.scene, "G");
    ObjectP* a = m.object("a");
    ObjectP* b = m.object("b");
    a->setParentByName("G");
    b->setParentByName("G");
    std::vector<SceneMember*> members = {group};
    AnimTrack* t = m.manager.newTrack("Object Track.1", members, AnimTrack::kObjectTrack, true,
                                      false, false, false, -1);
    // The group was the one member passed, but its children are listed and G itself is not.
    EXPECT_EQ(anim_track_test::memberNames(*t), "Object Track.1,a,b");
}

TEST(NewTrack, TheSelectedRowIsTheOnlyOneAndItsNodeTheSelection) {
    TimelineScene m;
    m.trackOf("A", "P0-9 T10-19 P20-29");
    m.rebuild();
    m.selectBars(0, {1});
    ObjectP* x = m.object("x");
    m.scene.select(x, false);
    // The rebuild may have logged too, so the log is emptied to count just what newTrack causes.
    timeline_test::segmentLog().clear();
    std::vector<SceneMember*> members = {x};
    AnimTrack* t = m.manager.newTrack("Object Track.1", members, AnimTrack::kObjectTrack, true,
                                      true, false, true, -1, true);
    // Every track was recomputed before the new one took its members.
    int recomputes = 0;
    for (const std::string& line : timeline_test::segmentLog())
        recomputes += line.rfind("recompute", 0) == 0 ? 1 : 0;
    // A has three segments, which account for the three lines.
    EXPECT_EQ(recomputes, 3);
    EXPECT_FALSE(m.control.row(0)->hasSelectedSegment());
    EXPECT_TRUE(m.control.row(1)->hasSelectedSegment());
    ASSERT_EQ(m.scene.selectionCount(), 1);
    EXPECT_EQ(m.scene.selected(0), t->node());
    EXPECT_TRUE(m.manager.rowsMatchTracks());
}

TEST(NewTrack, FirstPoseLastsOneSecondWhenTheSceneIsLongEnough) {
    struct Case {
        int frameEnd;
        float fps;
        int last;
    };
    // One second is the rate rounded to whole frames, counted from frame 0, so 30 gives 29 as the
    // last frame. 23.976 counts as 24 frames and ends on 23, where cutting it to 23 frames would
    // end on 22. When the scene ends sooner, its last frame is used, as with 10.
    const Case cases[] = {
        {100, 30.0f, 29}, {10, 30.0f, 10}, {100, 25.0f, 24}, {100, 23.976f, 23}, {100, 24.0f, 23}};
    for (const Case& c : cases) {
        ManagerScene m;
        m.globals().setFrameEnd(c.frameEnd);
        m.globals().setFramesPerSecond(c.fps);
        std::vector<SceneMember*> members = {m.object("x")};
        AnimTrack* t = m.manager.newTrack("Object Track.1", members, AnimTrack::kObjectTrack, true,
                                          true, true, true, -1);
        ASSERT_EQ(t->segmentCount(), 1) << c.fps;
        EXPECT_EQ(t->segmentAt(0)->startFrame(), 0);
        EXPECT_EQ(t->segmentAt(0)->endFrame(), c.last) << c.frameEnd << " " << c.fps;
    }
}

TEST(SegmentDeletion, RepairKeepsPosesAndTransitionsAlternating) {
    struct Case {
        const char* before;
        std::vector<int> selected;
        const char* after;
    };
    const Case cases[] = {
        // The middle pose: the two transitions merge, ending before the last pose.
        {"P0-9 T10-19 P20-29 T30-39 P40-49", {2}, "P0-9 T10-39 P40-49"},
        // A pose with its transition: nothing dangles.
        {"P0-9 T10-19 P20-29", {1, 2}, "P0-9"},
        {"P0-9 T10-19 P20-29", {0, 1}, "P20-29"},
        // A gap between poses gets a transition from the frame after the first.
        {"P0-9 T10-19 P20-29 P40-49", {1, 2}, "P0-9 T10-39 P40-49"},
        {"P0-9 P20-29 P40-49", {1}, "P0-9 T10-39 P40-49"},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        AnimTrack* t = m.trackOf("A", c.before);
        m.rebuild();
        for (int b : c.selected)
            m.selectBars(0, {b});
        // Segments that survive keep their frames: with the first pose and its transition gone,
        // the other pose stays at 20-29. Where two poses are left with a gap, a transition fills
        // it exactly, here from 10 to 39.
        EXPECT_EQ(m.manager.deleteSelectedSegments(false), 0);
        EXPECT_EQ(TimelineScene::spans(t), c.after) << c.before;
        EXPECT_TRUE(m.manager.rowsMatchTracks()) << c.before;
    }
}

TEST(SegmentDeletion, ZeroLengthAndTrailingTransitionsGoAndTheFrameStaysExact) {
    TimelineScene m;
    // T10-9 has length 9 - 10 + 1 = 0. The transitions at the start and the end have a pose on one
    // side only, so they go as well.
    AnimTrack* t = m.trackOf("A", "T0-4 P5-9 T10-9 P10-19 T20-29");
    m.rebuild();
    // A fractional frame shows that the repair does not round the current frame.
    m.globals().setCurrFrame(12.5);
    EXPECT_TRUE(m.manager.repairSegmentSequence());
    EXPECT_EQ(TimelineScene::spans(t), "P5-9 P10-19");
    EXPECT_DOUBLE_EQ(m.globals().currFrame(), 12.5);
    // The result tells whether something was changed; a second pass finds nothing left to repair.
    EXPECT_FALSE(m.manager.repairSegmentSequence());
}

TEST(SegmentDeletion, AOnlyTransitionSelectionIsRefusedInEveryRow) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    AnimTrack* b = m.trackOf("B", "P0-9 T10-19 P20-29");
    m.rebuild();
    m.selectBars(0, {0});
    m.selectBars(1, {1});
    // Row A's selection could be deleted by itself, but the transition-only selection in B stops
    // the whole command, so A keeps its three segments too. The alert names B alone.
    m.manager.deleteSelectedSegments(false);
    EXPECT_EQ(TimelineScene::alert(),
              "\rBefore deleting, you must select more than just a transition in track: B");
    EXPECT_EQ(a->segmentCount(), 3);
    EXPECT_EQ(b->segmentCount(), 3);
}

TEST(SegmentDeletion, AnEmptiedTrackGetsOnePoseAtTheCurrentFrameAndItsRowIsSelected) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    m.rebuild();
    m.globals().setCurrFrame(40.0);
    m.selectBars(0, {0, 1, 2});
    m.manager.deleteSelectedSegments(false);
    // The scripted windows refuse the panel command while no test fills that slot, so the manager
    // places the pose itself: 30 frames from the current one, 40 to 69.
    EXPECT_EQ(TimelineScene::spans(a), "P40-69");
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(m.manager.rowsMatchTracks());
}

// With the timeline panel open, the panel places the emptied track's pose (on the row selected
// for it, taking an undo level when asked) and the manager places none itself; the panel then
// shows the current frame, truncated.
TEST(SegmentDeletion, AnOpenPanelPlacesTheEmptiedTracksPose) {
    struct Case {
        bool snapshot;
        bool panelTakesIt;
        const char* command;
        const char* after;
    };
    const Case cases[] = {
        {false, true, "panel command 10049 1 22", ""},
        {true, true, "panel command 10049 5 22", ""},
        // A panel that refuses the command: the manager places the pose itself.
        {false, false, "panel command 10049 1 22", "P40-69"},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
        m.trackOf("B", "P0-9");
        m.rebuild();
        m.globals().setCurrFrame(40.5);
        m.selectBars(0, {0, 1, 2});
        bool rowSelectedFirst = false;
        // Looks at the rows at the moment the command arrives, because the order matters: the
        // panel works on the selected row, so A must already be selected and B must not.
        m.ui.panelCommand = [&](int command, int, int) {
            if (command == 10049)
                rowSelectedFirst = a->isActive() && !m.control.row(1)->hasSelectedSegment();
            return c.panelTakesIt;
        };
        m.ui.drawn.clear();
        EXPECT_EQ(m.manager.deleteSelectedSegments(c.snapshot), 0);
        // The scripted panel accepts the command without placing a pose, so an empty track proves
        // that the manager left the job to it.
        EXPECT_EQ(TimelineScene::spans(a), c.after) << c.command;
        EXPECT_TRUE(rowSelectedFirst) << c.command;
        const auto& d = m.ui.drawn;
        const auto sent = std::find(d.begin(), d.end(), std::string(c.command));
        ASSERT_NE(sent, d.end()) << c.command;
        // Each search starts where the one before it ended, so this checks the order as well: the
        // command, then the frame shown, then the panel refresh.
        const auto shown = std::find(sent, d.end(), std::string("show 40 notify"));
        ASSERT_NE(shown, d.end()) << c.command;
        EXPECT_NE(std::find(shown, d.end(), std::string("panel 3")), d.end()) << c.command;
        EXPECT_EQ(d.back(), "refresh all") << c.command;
    }
}

TEST(FlipSegments, SelectedRunsPlayBackwardsFromWhereTheyBegan) {
    struct Case {
        const char* before;
        std::vector<int> selected;
        int result;
        const char* after;
    };
    // A run reaches from the first selected bar to the last, including those between. Lengths 10,
    // 10, 20 from frame 10 become 20, 10, 10, giving 10-29, 30-39 and 40-49. A run from a pose to
    // a transition is refused, since reversing it would break the alternation with its neighbours,
    // and so is a single bar.
    const Case cases[] = {
        {"P10-19 T20-29 P30-49", {0, 2}, 0, "P10-29 T30-39 P40-49"},
        {"P0-9 T10-19 P20-29 T30-39 P40-49", {0, 3}, -1, "P0-9 T10-19 P20-29 T30-39 P40-49"},
        {"P0-9 T10-19 P20-29 T30-49 P50-59", {1, 3}, 0, "P0-9 T10-29 P30-39 T40-49 P50-59"},
        {"P0-9 T10-19 P20-29", {1}, -1, "P0-9 T10-19 P20-29"},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        AnimTrack* t = m.trackOf("A", c.before);
        m.rebuild();
        for (int b : c.selected)
            m.selectBars(0, {b});
        timeline_test::segmentLog().clear();
        EXPECT_EQ(m.manager.flipSelectedSegments(), c.result) << c.before;
        EXPECT_EQ(TimelineScene::spans(t), c.after) << c.before;
        // A flip recomputes the track and shows the scene at its frame again; a refusal does
        // neither.
        bool evaluated = false;
        for (const std::string& line : timeline_test::segmentLog())
            evaluated = evaluated || line.rfind("eval", 0) == 0;
        EXPECT_EQ(evaluated, c.result == 0) << c.before;
        EXPECT_EQ(!TimelineScene::alert().empty(), c.result != 0);
        EXPECT_TRUE(m.manager.rowsMatchTracks());
    }
}

}  // namespace track_commands_test

namespace track_commands_test {

TEST(MoveTrackMember, ReordersMembersAndElementsWithinBounds) {
    // Positions count from the track's node, which heads the list and stays there.
    struct Case {
        int from;
        int to;
        int result;
        const char* order;
    };
    // The member ends up at index to - 1, with the node as 0: moving 1 to 4 puts "first" at index
    // 3, and moving 4 to 2 puts "fourth" at index 1. That is why a target of 1 would mean the
    // node's own place and is refused.
    const Case cases[] = {
        {1, 4, 0, "T,second,third,first,fourth"},
        {4, 2, 0, "T,fourth,first,second,third"},
        {5, 2, -1, "T,first,second,third,fourth"},
        {0, 3, -1, "T,first,second,third,fourth"},  // the node itself
        {1, 1, -1, "T,first,second,third,fourth"},  // before the node
        {1, -1, -1, "T,first,second,third,fourth"},
        {1, 6, -1, "T,first,second,third,fourth"},
    };
    for (const Case& c : cases) {
        ManagerScene m;
        AnimTrack* t = m.addTrack("T", AnimTrack::kObjectTrack);
        std::vector<Object*> members;
        for (const char* name : {"first", "second", "third", "fourth"})
            members.push_back(m.object(name));
        t->setMembers(members);
        EXPECT_EQ(m.manager.moveTrackMember(0, c.from, c.to), c.result) << c.from << c.to;
        EXPECT_EQ(anim_track_test::memberNames(*t), c.order) << c.from << " " << c.to;
    }
    ManagerScene m;
    // This scene has no tracks, so row 3 does not exist and the call fails instead of reaching
    // past the end.
    EXPECT_EQ(m.manager.moveTrackMember(3, 0, 1), -1);
}

}  // namespace track_commands_test
