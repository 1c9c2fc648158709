#include <gtest/gtest.h>

#include <string>

#include "tests/app/anim_panels/timeline_fixture.h"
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

}  // namespace timeline_time_test
