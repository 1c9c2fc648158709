#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/anim_panels/timeline_presets.h"
#include "app/views/space_bar_hold.h"
#include "project/panel_registry.h"
#include "scene/undo_services.h"
#include "tests/app/anim_panels/timeline_fixture.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_picture_button.h"

namespace timeline_playback_test {

using timeline_fixture::TimelinePanelTest;

using Panel = LumiAnimTimelinePanel;

class TimelinePlayback : public TimelinePanelTest {
  protected:
    void SetUp() override {
        TimelinePanelTest::SetUp();
        track("Logo", "P0-29 T30-59 P60-89");
        open();
    }
    std::pair<int, int> pictures(int32_t id) {
        const vlPictureButton* b = panel->button(id);
        return {b->pictureIdAt(vlPictureButton::kNormal), b->pictureIdAt(vlPictureButton::kDown)};
    }
    bool timerLeft() { return plat::hasTimer(panel->drawingHandle(), Panel::kPlaybackTimer); }
    void press(int32_t id) { panel->sendCommand(id, 0, kEventCommand); }
    // Moves the clock to ms after the start and runs the ticks that are due.
    void at(int64_t ms) {
        clock.now = start + ms;
        pumpTimers();
    }
    int64_t start = clock.now;
};

TEST_F(TimelinePlayback, PlaysOnTheClockAndStopsOnTheLastFrameWithoutLoop) {
    press(Panel::kLoop);  // released: no loop
    ASSERT_FALSE(panel->button(Panel::kLoop)->isDown());
    press(Panel::kPlayStop);
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_TRUE(timelinePlaying());
    EXPECT_EQ(pictures(Panel::kPlayStop), std::make_pair(1053, 1054));
    EXPECT_EQ(pictures(Panel::kPlayWorkArea), std::make_pair(1040, 1041));
    EXPECT_EQ(plat::timerInterval(panel->drawingHandle(), Panel::kPlaybackTimer), 33);
    at(1000);
    EXPECT_EQ(rulerFrame(), 30);
    EXPECT_EQ(manager.sceneCurrentFrame(), 30.0);
    EXPECT_EQ(manager.sceneVisibleFrameStart(), 0);
    // A slow evaluation skips frames: the clock decides, not the count of ticks.
    at(5000);
    EXPECT_EQ(rulerFrame(), 150);
    // The view (100 frames) scrolled with the ruler to show the frame, the rows with it.
    EXPECT_EQ(area().ruler()->viewStartFrame(), manager.sceneVisibleFrameStart());
    EXPECT_LE(manager.sceneVisibleFrameStart(), 150);
    EXPECT_GE(manager.sceneVisibleFrameEnd(), 150);
    at(10000);
    EXPECT_EQ(rulerFrame(), 300);
    EXPECT_TRUE(panel->isPlaying());
    at(10034);
    EXPECT_EQ(rulerFrame(), 300);
    EXPECT_EQ(area().frameField()->getText(), "0:00:10:00");
    EXPECT_EQ(manager.sceneCurrentFrame(), 300.0);
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_EQ(pictures(Panel::kPlayStop), std::make_pair(1042, 1031));
    EXPECT_FALSE(timerLeft());
}

TEST_F(TimelinePlayback, TheCurrentTimeFieldShowsAndTakesFramesAndRefusesOtherText) {
    struct Case {
        bool frames;
        const char* typed;
        int frame;  // -1: refused, the frame stays
        const char* shown;
    };
    const Case cases[] = {
        {true, "120", 120, "120"},
        {true, "0", 0, "0"},
        {true, "301", -1, "50"},
        {true, "12a", -1, "50"},
        {true, "", -1, "50"},
        {false, "0:00:01:00", 30, "0:00:01:00"},
        {false, "1:x", -1, "0:00:01:20"},
        {true, "99999999999999999999", -1, "50"},
    };
    for (const Case& c : cases) {
        manager.setSceneDisplayAsFrames(c.frames);
        panel->setCurrentFrame(50, false);
        area().frameField()->setText(c.typed);
        panel->sendCommand(LumiTrackArea::kFrameFieldId, 1, kEventCommand);
        EXPECT_EQ(rulerFrame(), c.frame < 0 ? 50 : c.frame) << c.typed;
        EXPECT_EQ(area().frameField()->getText(), c.shown) << c.typed;
    }
}

TEST_F(TimelinePlayback, TimerPeriodIsTheFrameTimeInWholeMillisecondsAndNeverZero) {
    struct Case {
        double fps;
        int interval;
    };
    const Case cases[] = {{30, 33}, {29.97, 33}, {25, 40}, {24, 41}, {15, 66}, {5000, 1}};
    for (const Case& c : cases) {
        manager.setSceneFramesPerSecond(c.fps);
        press(Panel::kPlayStop);
        EXPECT_EQ(plat::timerInterval(panel->drawingHandle(), Panel::kPlaybackTimer), c.interval)
            << c.fps;
        press(Panel::kPlayStop);
        EXPECT_FALSE(timerLeft()) << c.fps;
    }
    // A rate the scene refuses keeps the last good one.
    manager.setSceneFramesPerSecond(std::numeric_limits<double>::infinity());
    press(Panel::kPlayStop);
    EXPECT_EQ(plat::timerInterval(panel->drawingHandle(), Panel::kPlaybackTimer), 1);
}

TEST_F(TimelinePlayback, LoopWithPauseHoldsTheLastFrameForTwoSecondsThenRestarts) {
    press(Panel::kLoopWithPause);
    EXPECT_FALSE(panel->button(Panel::kLoop)->isDown());
    EXPECT_TRUE(panel->button(Panel::kLoopWithPause)->isDown());
    press(Panel::kPlayStop);
    at(10000);
    EXPECT_EQ(rulerFrame(), 300);
    at(10100);  // frame 303 is due: the pause begins, 300 stays
    EXPECT_EQ(rulerFrame(), 300);
    at(11999);  // 359
    EXPECT_EQ(rulerFrame(), 300);
    EXPECT_TRUE(panel->isPlaying());
    // The next tick once frame 360 is due (ticks come every 33 ms) restarts at the first frame.
    at(12000);
    EXPECT_EQ(rulerFrame(), 300);
    at(12032);
    EXPECT_EQ(rulerFrame(), 0);
    at(13032);
    EXPECT_EQ(rulerFrame(), 30);
}

TEST_F(TimelinePlayback, LoopRestartsAtOnceAndAMovedFrameIsFollowed) {
    ASSERT_TRUE(panel->button(Panel::kLoop)->isDown());
    press(Panel::kPlayStop);
    at(10034);
    EXPECT_EQ(rulerFrame(), 0);
    at(11034);
    EXPECT_EQ(rulerFrame(), 30);
    // The user puts the ruler on 200: playback goes on from there.
    panel->setCurrentFrame(200, false);
    at(11100);
    EXPECT_EQ(rulerFrame(), 200);
    at(12100);
    EXPECT_EQ(rulerFrame(), 230);
}

TEST_F(TimelinePlayback, StartsFromTheFirstFrameAtTheEndAndSwitchesModes) {
    manager.setSceneCurrentFrame(300);
    manager.setSceneWorkFrameStart(100);
    manager.setSceneWorkFrameEnd(200);
    press(Panel::kPlayStop);
    EXPECT_EQ(rulerFrame(), 0);
    at(1000);
    EXPECT_EQ(rulerFrame(), 30);
    // Play Work Area while the range plays: the work area from its first frame.
    press(Panel::kPlayWorkArea);
    EXPECT_TRUE(panel->isPlayingWorkArea());
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_EQ(rulerFrame(), 100);
    EXPECT_EQ(pictures(Panel::kPlayStop), std::make_pair(1042, 1031));
    EXPECT_EQ(pictures(Panel::kPlayWorkArea), std::make_pair(1060, 1061));
    // The command of the mode that plays stops.
    press(Panel::kPlayWorkArea);
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_FALSE(timerLeft());
    EXPECT_EQ(pictures(Panel::kPlayWorkArea), std::make_pair(1040, 1041));
}

TEST_F(TimelinePlayback, SuspendedTicksAreSkippedAndTheClockKeepsRunning) {
    press(Panel::kPlayStop);
    panel->suspendPlayback();
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_TRUE(timelinePlaying());
    at(1000);
    EXPECT_EQ(rulerFrame(), 0);
    panel->resumePlayback();
    at(2000);
    EXPECT_EQ(rulerFrame(), 60);
    // Stopping from anywhere: the undo path's service.
    stopTimelinePlayback();
    EXPECT_FALSE(timelinePlaying());
    EXPECT_FALSE(timerLeft());
}

// A project closing resets the panel through its registered hook: playback, a suspension, a
// pending Play Work Area and both last applied presets are all gone, the frame stays.
TEST_F(TimelinePlayback, AClosingProjectResetsPlaybackAndForgetsTheLastAppliedPresets) {
    press(Panel::kPlayStop);
    panel->suspendPlayback();
    at(1000);
    timeline_presets::TimelinePresetState& presets = panel->presetState();
    presets.playWorkAreaPending = true;
    for (timeline_presets::PresetKindState& kind : presets.kinds) {
        kind.lastText = "Spin";
        kind.lastPath = "/presets/Spin";
    }
    ProjectPanel* hook = projectPanel(kTimelinePanel);
    ASSERT_NE(hook, nullptr);
    hook->run(PanelStep::reset, 0);
    EXPECT_FALSE(timelinePlaying());
    EXPECT_FALSE(panel->isPlaybackSuspended());
    EXPECT_FALSE(timerLeft());
    EXPECT_EQ(pictures(Panel::kPlayStop), std::make_pair(1042, 1031));
    EXPECT_FALSE(presets.playWorkAreaPending);
    for (const timeline_presets::PresetKindState& kind : presets.kinds) {
        EXPECT_EQ(kind.lastText, "");
        EXPECT_EQ(kind.lastPath, "");
    }
    // Idle after the reset starts nothing.
    panel->onIdle();
    EXPECT_FALSE(timelinePlaying());
}

// The space bar's press time: the panel keeps it while it lives, stores only a change between
// held and not held and gives the 3D Preview one light refresh for each; a closing project
// forgets it.
TEST_F(TimelinePlayback, TheSpaceBarsPressIsKeptAndEachChangeRefreshesThePreview) {
    struct Preview : ProjectPanel {
        void run(PanelStep step, int argument) override {
            if (step == PanelStep::refresh && argument == 0) ++refreshes;
        }
        int refreshes = 0;
    } preview;
    ProjectPanel* previous = projectPanel(kPreviewPanel);
    registerProjectPanel(kPreviewPanel, &preview);
    ASSERT_EQ(spaceBarHold(), panel.get());
    EXPECT_EQ(panel->spaceHeldSince(), 0u);
    struct Step {
        uint32_t tick;
        uint32_t kept;
        int refreshes;
    };
    // Up while up, down, down again (a repeat), up, up again.
    const Step steps[] = {{0, 0, 0}, {500, 500, 1}, {900, 500, 1}, {0, 0, 2}, {0, 0, 2}};
    for (const Step& step : steps) {
        panel->setSpaceHeld(step.tick);
        EXPECT_EQ(panel->spaceHeldSince(), step.kept) << step.tick;
        EXPECT_EQ(preview.refreshes, step.refreshes) << step.tick;
    }
    EXPECT_NE(spaceDownTick(), 0u);
    panel->setSpaceHeld(spaceDownTick());
    projectPanel(kTimelinePanel)->run(PanelStep::reset, 0);
    EXPECT_EQ(panel->spaceHeldSince(), 0u);
    registerProjectPanel(kPreviewPanel, previous);
    panel.reset();
    EXPECT_EQ(spaceBarHold(), nullptr);
}

TEST_F(TimelinePlayback, AClosedPanelLeavesNoTimerAndNothingPlaying) {
    press(Panel::kPlayStop);
    const size_t timers = plat::timerCount();
    panel.reset();
    EXPECT_EQ(plat::timerCount(), timers - 1);
    EXPECT_FALSE(timelinePlaying());
    EXPECT_EQ(timelinePanel(), nullptr);
}

}  // namespace timeline_playback_test
