#include <gtest/gtest.h>

#include "tests/app/anim_panels/timeline_fixture.h"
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

}  // namespace timeline_time_test
