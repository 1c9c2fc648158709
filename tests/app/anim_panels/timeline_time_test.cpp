#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/sim_records.h"
#include "tests/app/anim_panels/timeline_fixture.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_picture_button.h"

namespace timeline_time_test {

using timeline_fixture::TimelinePanelTest;
using P = LumiAnimTimelinePanel;

class TimelineTime : public TimelinePanelTest {};

TEST_F(TimelineTime, FrameButtonsStepAndWrapInsideTheWorkAreaWhileLooping) {
    struct Case {
        bool looping;
        int from;
        int32_t button;
        bool shift;
        int to;
    };
    // Range 0-300, work area 10-90.
    const Case cases[] = {
        {true, 85, P::kNextFrame, true, 10},      {true, 85, P::kNextFrame, false, 86},
        {true, 10, P::kPreviousFrame, false, 90}, {true, 50, P::kPreviousFrame, true, 40},
        {true, 50, P::kFirstFrame, false, 10},    {true, 10, P::kFirstFrame, false, 0},
        {true, 50, P::kLastFrame, false, 90},     {true, 90, P::kLastFrame, false, 300},
        {true, 95, P::kPreviousFrame, false, 90}, {false, 85, P::kNextFrame, true, 95},
        {false, 10, P::kPreviousFrame, false, 9}, {false, 50, P::kFirstFrame, false, 0},
        {false, 50, P::kLastFrame, false, 300},
    };
    manager.setSceneWorkFrameStart(10);
    manager.setSceneWorkFrameEnd(90);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " button " << c.button << " shift " << c.shift
                                        << " looping " << c.looping);
        if (c.looping)
            panel->button(P::kLoop)->setDown();
        else
            panel->button(P::kLoop)->setUp();
        panel->setCurrentFrame(c.from, false);
        ASSERT_EQ(rulerFrame(), c.from);
        vlEvent e;
        e.id = c.button;
        e.kind = 22;
        e.shift = c.shift;
        panel->onCommand(e);
        EXPECT_EQ(rulerFrame(), c.to);
        EXPECT_EQ(static_cast<int>(manager.sceneCurrentFrame()), c.to);
    }
}

TEST_F(TimelineTime, StartAndDurationSetTheRangeOrAreRefusedWithTheFieldsRestored) {
    struct Case {
        bool frames;
        const char* start;
        const char* duration;
        int first;  // the range afterwards; 0-300 when refused
        int last;
        int levels;
    };
    const Case cases[] = {
        {true, "10", "50", 10, 60, 1},
        {true, "0", "300", 0, 300, 0},  // unchanged: no undo level
        {true, "10", "0", 0, 300, 0},
        {true, "10", "-5", 0, 300, 0},
        {true, "x", "50", 0, 300, 0},
        {true, "10", "99999999999", 0, 300, 0},
        {false, "0:00:01:00", "0:00:02:00", 30, 90, 1},
        {false, "0:00:01:00", "0:00:00:00", 0, 300, 0},
        {false, "one second", "0:00:02:00", 0, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.duration);
        SetUp();
        manager.setSceneDisplayAsFrames(c.frames);
        open();
        const std::string startShown = panel->startField()->getText();
        const std::string durationShown = panel->durationField()->getText();
        panel->startField()->setText(c.start);
        panel->durationField()->setText(c.duration);
        vlEvent e;
        e.id = P::kDurationField;
        e.kind = 22;
        panel->onCommand(e);
        EXPECT_EQ(manager.sceneFrameStart(), c.first);
        EXPECT_EQ(manager.sceneFrameEnd(), c.last);
        EXPECT_EQ(undoLevels(), c.levels);
        // The visible span stays as it was.
        EXPECT_EQ(manager.sceneVisibleFrameStart(), 0);
        EXPECT_EQ(manager.sceneVisibleFrameEnd(), 100);
        if (c.levels == 0) {
            EXPECT_EQ(panel->startField()->getText(), startShown);
            EXPECT_EQ(panel->durationField()->getText(), durationShown);
        }
        TearDown();
    }
}

// The timeline's own keys while its area has the focus: Control+Up and Down step inside the
// frame range (ten frames with Shift), Home goes to the first frame or (Shift) the work area's.
TEST_F(TimelineTime, TheTimelinesKeysMoveTheFrameInsideTheRange) {
    struct Case {
        int from;
        uint32_t key;
        bool control;
        bool shift;
        int to;
    };
    // Range 10-300, work area 40-90.
    const Case cases[] = {
        {50, kKeyUp, true, false, 49},     {10, kKeyUp, true, false, 10},
        {15, kKeyUp, true, true, 10},      {50, kKeyUp, true, true, 40},
        {100, kKeyDown, true, false, 101}, {291, kKeyDown, true, true, 300},
        {300, kKeyDown, true, false, 300}, {100, kKeyHome, false, false, 10},
        {100, kKeyHome, false, true, 40},  {100, kKeyUp, false, false, 100},
        {100, kKeyDown, false, true, 100},
    };
    track("Logo", "P10-39 T40-69 P70-99");
    manager.setSceneFrameStart(10);
    manager.setSceneWorkFrameStart(40);
    manager.setSceneWorkFrameEnd(90);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key << " control " << c.control
                                        << " shift " << c.shift);
        panel->setCurrentFrame(c.from, false);
        ASSERT_EQ(rulerFrame(), c.from);
        vlEvent e;
        e.key = c.key;
        e.control = c.control;
        e.shift = c.shift;
        EXPECT_TRUE(area().onKeyDown(e));
        EXPECT_EQ(rulerFrame(), c.to);
        EXPECT_EQ(static_cast<int>(manager.sceneCurrentFrame()), c.to);
    }
    EXPECT_EQ(spans(0), "P10-39 T40-69 P70-99");
    EXPECT_EQ(undoLevels(), 0);
}

// A ruler marker moved with Shift held snaps to a segment end or another marker less than a
// fiftieth of the view away (two frames of a hundred); without Shift it stays where it was put.
TEST_F(TimelineTime, ShiftSnapsTheRulersMarkersToSegmentEnds) {
    struct Case {
        int pressAt;  // the marker's frame, or a free frame for the current frame
        int movedTo;
        bool shift;
        int current, workStart, workEnd;
    };
    // Work area 10-90, current frame 0; segments end at 29, 59 and 89.
    const Case cases[] = {
        {62, 61, true, 60, 10, 90}, {62, 61, false, 61, 10, 90}, {62, 63, true, 63, 10, 90},
        {62, 89, true, 90, 10, 90}, {10, 31, true, 0, 30, 90},   {10, 31, false, 0, 31, 90},
        {90, 59, true, 0, 10, 60},  {90, 58, true, 0, 10, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pressAt << " to " << c.movedTo << " shift " << c.shift);
        TearDown();
        SetUp();
        track("Logo", "P0-29 T30-59 P60-89");
        manager.setSceneWorkFrameStart(10);
        manager.setSceneWorkFrameEnd(90);
        open();
        vlTimeline& ruler = *area().ruler();
        vlRect strip;
        ruler.rulerRect(&strip);
        // The in marker is taken a few pixels right of its frame, the out marker a few left.
        const int grab = c.pressAt == 10 ? 3 : c.pressAt == 90 ? -3 : 0;
        const auto at = [&](int frame) {
            return mouse(
                vlPoint(strip.left() + ruler.frameToOffset(frame) + grab, strip.top() + 5));
        };
        vlEvent down = at(c.pressAt);
        ruler.onMouseDown(down);
        vlEvent move = at(c.movedTo);
        ruler.onMouseMove(move);
        // The ruler's report as it reaches the panel with the keyboard's Shift.
        vlEvent report;
        report.id = P::kCurrentFrameChanged;
        report.kind = 22;
        report.shift = c.shift;
        panel->onCommand(report);
        ruler.onMouseUp(move);
        EXPECT_EQ(ruler.currentFrame(), c.current);
        EXPECT_EQ(ruler.inFrame(), c.workStart);
        EXPECT_EQ(ruler.outFrame(), c.workEnd);
        EXPECT_EQ(static_cast<int>(manager.sceneCurrentFrame()), c.current);
    }
}

// Set Warp Target stands in the panel's top strip, usable while a warp track's segment is selected.
TEST_F(TimelineTime, SetWarpTargetIsUsableForASelectedWarpSegmentOnly) {
    track("Logo", "P0-29 T30-59 P60-89");
    track("Warp", "P0-89", AnimTrack::kWarpTrack);
    open();
    vlButton* warp = panel->warpTargetButton();
    ASSERT_NE(warp, nullptr);
    vlRect r;
    warp->bounds(&r);
    EXPECT_EQ(std::vector<int>({r.left(), r.top(), r.right(), r.bottom()}),
              std::vector<int>({670, 7, 830, 32}));
    EXPECT_STREQ(warp->name(), "Set Warp Target");
    EXPECT_TRUE(warp->isDisabled());
    for (const int row : {1, 0, 1}) {
        manager.selectSegment(area().rows().row(row)->segmentControl(0), true, false, true);
        panel->onIdle();
        EXPECT_EQ(warp->isDisabled(), row != 1) << row;
    }
    manager.clearTimelineSelection(nullptr);
    panel->refreshPanel();
    EXPECT_TRUE(warp->isDisabled());
}

// A click on Set Warp Target aims the selected warp track at the current frame, in one undo level.
TEST_F(TimelineTime, AClickOnSetWarpTargetAimsTheWarpAtTheCurrentFrame) {
    track("Logo", "P0-29 T30-59 P60-89");
    AnimTrack* warpTrack = track("Warp", "P0-89", AnimTrack::kWarpTrack);
    warpTrack->setWarpInstance(std::make_unique<WarpInstance>());
    open();
    panel->setCurrentFrame(40, false);
    manager.selectSegment(area().rows().row(1)->segmentControl(0), true, false, true);
    panel->onIdle();
    vlButton* button = panel->warpTargetButton();
    ASSERT_FALSE(button->isDisabled());
    vlEvent press = mouse(vlPoint(20, 10));
    button->onMouseDown(press);
    button->onMouseUp(press);
    EXPECT_TRUE(warpTrack->warpInstance()->hasTarget);
    EXPECT_EQ(warpTrack->warpInstance()->targetFrame, 40);
    EXPECT_EQ(undoLevels(), 1);
}

}  // namespace timeline_time_test
