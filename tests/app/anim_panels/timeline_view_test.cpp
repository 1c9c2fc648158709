#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "app/anim_panels/timeline_motion_paths.h"
#include "core/dyn_array.h"
#include "project/lumi_scene_manager.h"
#include "project/panel_registry.h"
#include "project/project_undo.h"
#include "render/gl/motion_paths.h"
#include "render/output/scene_renderer.h"
#include "scene/render_view.h"
#include "tests/app/anim_panels/timeline_fixture.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_alert.h"

namespace timeline_view_test {

using timeline_fixture::TimelinePanelTest;

// The "FPS:" prompt answered with the text (none: cancelled); each question is kept as its title,
// prompt and starting text.
struct AnsweringPrompt {
    void operator()(vlModalDialog& dialog) {
        asked.push_back(std::string(dialog.title()) + "|" + dialog.itemText(1004) + "|" +
                        dialog.itemText(1003));
        if (answer == nullptr) {
            dialog.press(2);
            return;
        }
        dialog.setItemText(1003, answer);
        dialog.press(1);
    }
    const char* answer = nullptr;
    std::vector<std::string> asked;
};

class TimelineView : public TimelinePanelTest {
  protected:
    void SetUp() override {
        TimelinePanelTest::SetUp();
        prompt.asked.clear();
        setModalDialogHook([this](vlModalDialog& dialog) { prompt(dialog); });
    }
    void TearDown() override {
        setModalDialogHook(nullptr);
        TimelinePanelTest::TearDown();
    }
    void undo() {
        DynArray<SceneMember*> list(4, 4);
        undoStep(scene.get(), list);
        panel->refreshPanel();
    }
    // A command as the track area's children send it: through the area to the panel.
    void fromArea(int32_t id, int32_t value, int32_t kind, bool shift = false) {
        vlEvent e;
        e.id = id;
        e.value = value;
        e.kind = kind;
        e.shift = shift;
        area().onCommand(e);
    }
    std::string visible() const {
        return std::to_string(manager.sceneVisibleFrameStart()) + "-" +
               std::to_string(manager.sceneVisibleFrameEnd());
    }
    std::string rulerView() {
        return std::to_string(area().ruler()->viewStartFrame()) + "-" +
               std::to_string(area().ruler()->viewEndFrame());
    }
    void chooseRate(int32_t id) {
        vlMenu* menu = panel->frameRateMenu();
        menu->applyChoice(id);
        panel->sendCommand(LumiAnimTimelinePanel::kFrameRateMenu, id, kEventCommand);
    }

    AnsweringPrompt prompt;
};

TEST_F(TimelineView, ZoomKeysChangeTheShownSpanWithOneUndoLevel) {
    struct Case {
        int32_t id;
        bool shift;
        int viewStart;
        int viewEnd;
        int current;
        const char* expected;
        int levels;
    };
    using P = LumiAnimTimelinePanel;
    const Case cases[] = {
        // Halved about the current frame, which keeps its place.
        {P::kZoomIn, false, 0, 100, 40, "20-70", 1},
        // Ten frames or fewer: nothing, and no undo level.
        {P::kZoomIn, false, 0, 10, 5, "0-10", 0},
        {P::kZoomOut, false, 0, 100, 0, "0-200", 1},
        // To the segments, or with Shift to the whole frame range.
        {P::kZoomToFit, false, 0, 100, 0, "10-90", 1},
        {P::kZoomToFit, true, 0, 100, 0, "0-300", 1},
        // Already fitted: nothing to record.
        {P::kZoomToFit, false, 10, 90, 20, "10-90", 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        track("Logo", "P10-29 T30-59 P60-89");
        manager.setSceneVisibleFrameStart(c.viewStart);
        manager.setSceneVisibleFrameEnd(c.viewEnd);
        manager.setSceneCurrentFrame(c.current);
        open();
        fromArea(c.id, 0, kEventCommand, c.shift);
        const std::string where = std::to_string(c.id) + (c.shift ? " shift" : "");
        EXPECT_EQ(visible(), c.expected) << where;
        EXPECT_EQ(rulerView(), c.expected) << where;
        EXPECT_EQ(undoLevels(), c.levels) << where;
        // The rows follow the span: the first bar starts where its frame lies.
        const int x =
            LumiTrackArea::kLayerColumnWidth + 1 +
            static_cast<int>((area().rowWidth() - 2) * (10.0 - manager.sceneVisibleFrameStart()) /
                             (manager.sceneVisibleFrameEnd() - manager.sceneVisibleFrameStart()));
        EXPECT_EQ(area().barRect(0, 0).left(), x) << where;
        if (c.levels == 1) {
            undo();
            EXPECT_EQ(manager.sceneVisibleFrameStart(), c.viewStart) << where;
            EXPECT_EQ(manager.sceneVisibleFrameEnd(), c.viewEnd) << where;
        }
    }
}

// Undo's refresh reaches the timeline: the restored span shows in the ruler and the rows without
// anything else refreshing the panel.
TEST_F(TimelineView, AnUndoneZoomShowsAtOnce) {
    LumiSceneManager project;
    setSceneManager(&project);
    project.setTrackManager(&manager);
    track("Logo", "P10-29 T30-59 P60-89");
    manager.setSceneCurrentFrame(40);
    open();
    const int barLeft = area().barRect(0, 0).left();
    fromArea(LumiAnimTimelinePanel::kZoomIn, 0, kEventCommand);
    ASSERT_EQ(rulerView(), "20-70");
    DynArray<SceneMember*> list(4, 4);
    refreshAfterUndo(undoStep(scene.get(), list));
    EXPECT_EQ(visible(), "0-100");
    EXPECT_EQ(rulerView(), "0-100");
    EXPECT_EQ(area().barRect(0, 0).left(), barLeft);
    EXPECT_EQ(area().timeScrollBar()->position(), 0);
    panel.reset();
    project.setTrackManager(nullptr);
    setSceneManager(nullptr);
}

TEST_F(TimelineView, TheTimeScrollsFromFrameZeroToTwoSecondsPastTheLastUsedFrame) {
    struct Case {
        int32_t kind;
        int32_t value;
        int viewStart;
        int viewEnd;
        const char* expected;
        int levels;
    };
    // The last used frame is the range's end, 300; at 30 fps the span may end at 360.
    const Case cases[] = {
        {kEventScrollLineDown, 0, 0, 100, "1-101", 1},
        {kEventScrollLineUp, 0, 0, 100, "0-100", 0},
        {kEventScrollLineUp, 0, 50, 150, "49-149", 1},
        {kEventScrollLineDown, 0, 260, 360, "260-360", 0},
        {kEventScrollPageDown, 0, 0, 100, "100-200", 1},
        {kEventScrollPageDown, 0, 200, 300, "260-360", 1},
        {kEventScrollPageUp, 0, 50, 150, "0-100", 1},
        {kEventScrollTo, 120, 0, 100, "120-220", 1},
        {kEventScrollTo, -40, 10, 110, "0-100", 1},
        {kEventOther, 0, 10, 110, "10-110", 0},
        // A span of no frames scrolls as one frame wide.
        {kEventScrollLineDown, 0, 50, 50, "51-52", 1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        track("Logo", "P0-29 T30-59 P60-89");
        manager.setSceneVisibleFrameStart(c.viewStart);
        manager.setSceneVisibleFrameEnd(c.viewEnd);
        manager.setSceneCurrentFrame(c.viewStart);
        open();
        fromArea(LumiAnimTimelinePanel::kTimeScroll, c.value, c.kind);
        const std::string where = std::to_string(c.kind) + " from " + std::to_string(c.viewStart);
        EXPECT_EQ(visible(), c.expected) << where;
        EXPECT_EQ(rulerView(), c.expected) << where;
        EXPECT_EQ(undoLevels(), c.levels) << where;
        // The bar's thumb stands at the first visible frame; its end keeps the span inside 360.
        const vlScrollbar* bar = area().timeScrollBar();
        EXPECT_EQ(bar->position(), manager.sceneVisibleFrameStart()) << where;
        const int span = manager.sceneVisibleFrameEnd() - manager.sceneVisibleFrameStart();
        EXPECT_EQ(bar->maximum(), std::max(360, manager.sceneVisibleFrameEnd()) - span) << where;
    }
}

TEST_F(TimelineView, TheRowScrollBarMovesTheRowsWithinTheTracks) {
    // Ten rows fit in the panel's track area; twelve tracks leave two to scroll.
    for (int i = 0; i < 12; ++i)
        track(("T" + std::to_string(i)).c_str(), "P0-29");
    open();
    ASSERT_EQ(area().visibleRowCount(), 10);
    EXPECT_EQ(area().scrollRange(), 2);
    struct Step {
        int32_t kind;
        int32_t value;
        int first;
    };
    const Step steps[] = {{kEventScrollLineDown, 0, 1}, {kEventScrollPageDown, 0, 2},
                          {kEventScrollLineDown, 0, 2}, {kEventScrollLineUp, 0, 1},
                          {kEventScrollTo, 7, 2},       {kEventScrollPageUp, 0, 0},
                          {kEventScrollTo, -3, 0}};
    for (const Step& s : steps) {
        fromArea(LumiAnimTimelinePanel::kRowScroll, s.value, s.kind);
        EXPECT_EQ(area().firstVisibleRow(), s.first) << s.kind << " " << s.value;
        EXPECT_EQ(area().rowScrollBar()->position(), s.first);
    }
    EXPECT_EQ(undoLevels(), 0);
    // The wheel scrolls the rows one a notch.
    area().onMouseWheel(0, 1.0f);
    EXPECT_EQ(area().firstVisibleRow(), 1);
}

TEST_F(TimelineView, TheFrameRateMenuKeepsTimesInSecondsAndTheRateUsable) {
    struct Case {
        int32_t item;
        const char* answer;  // the "FPS:" prompt's; none: cancelled
        double fps;
        const char* caption;
        int frameEnd;
        int levels;
    };
    using P = LumiAnimTimelinePanel;
    const Case cases[] = {
        {P::kRate15, nullptr, 15.0, "15 FPS", 150, 1},
        {P::kRate24, nullptr, 24.0, "24 FPS", 240, 1},
        {P::kRate30, nullptr, 30.0, "30 FPS", 300, 0},
        {P::kCustomRate, "50", 50.0, "50 FPS", 500, 1},
        {P::kCustomRate, " 29.97 ", 29.97, "29.97 FPS", 299, 1},
        // At least one frame a second, at most a thousand.
        {P::kCustomRate, "0.5", 1.0, "1 FPS", 10, 1},
        {P::kCustomRate, "5000", 1000.0, "1000 FPS", 10000, 1},
        // Answers that name no usable rate, and Cancel, change nothing.
        {P::kCustomRate, "inf", 30.0, "30 FPS", 300, 0},
        {P::kCustomRate, "nan", 30.0, "30 FPS", 300, 0},
        {P::kCustomRate, "fast", 30.0, "30 FPS", 300, 0},
        {P::kCustomRate, "12abc", 30.0, "30 FPS", 300, 0},
        {P::kCustomRate, nullptr, 30.0, "30 FPS", 300, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        track("Logo", "P0-29 T30-59 P60-89");
        manager.setSceneWorkFrameStart(30);
        manager.setSceneWorkFrameEnd(90);
        manager.setSceneCurrentFrame(200);
        manager.setSceneVisibleFrameEnd(300);
        open();
        prompt.answer = c.answer;
        chooseRate(c.item);
        const std::string where = std::to_string(c.item) + " " + (c.answer ? c.answer : "cancel");
        EXPECT_NEAR(manager.sceneFramesPerSecond(), c.fps, 1e-4) << where;
        EXPECT_EQ(panel->frameRateMenu()->shownText(), c.caption) << where;
        EXPECT_EQ(manager.sceneFrameEnd(), c.frameEnd) << where;
        EXPECT_EQ(undoLevels(), c.levels) << where;
        const double ratio = c.fps / 30.0;
        EXPECT_EQ(manager.sceneWorkFrameStart(), static_cast<int>(std::trunc(30 * ratio))) << where;
        // The current frame keeps its number while the range holds it.
        EXPECT_EQ(manager.sceneCurrentFrame(), std::min(200, c.frameEnd)) << where;
        // The view keeps its seconds too.
        EXPECT_EQ(manager.sceneVisibleFrameEnd(), std::max(1, static_cast<int>(300 * ratio)))
            << where;
        // The pose that started at 60 starts at the same second, and the transition before it
        // keeps at least a frame even at one frame a second.
        ASSERT_EQ(manager.sceneTrackAt(0)->segmentCount(), 3) << where << " " << spans(0);
        EXPECT_EQ(manager.sceneTrackAt(0)->segmentAt(2)->startFrame(),
                  static_cast<int>(60 * ratio + 0.5))
            << where;
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(manager.sceneTrackAt(0)->segmentAt(i)->length(), 1)
                << where << " " << spans(0);
        if (c.item == P::kCustomRate) {
            ASSERT_EQ(prompt.asked.size(), 1u) << where << prompt.asked.back();
        }
        if (c.item == P::kCustomRate) {
            EXPECT_EQ(prompt.asked[0], "Enter FPS|FPS:|30") << where;
        }
        if (c.levels == 1) {
            undo();
            EXPECT_DOUBLE_EQ(manager.sceneFramesPerSecond(), 30.0) << where;
            EXPECT_EQ(spans(0), "P0-29 T30-59 P60-89") << where;
            EXPECT_EQ(manager.sceneFrameEnd(), 300) << where;
            EXPECT_EQ(panel->frameRateMenu()->shownText(), "30 FPS") << where;
        }
    }
}

TEST_F(TimelineView, ShowFramesChangesTheDisplayOnlyAndAnUnusableRateIsRepairedNotRescaled) {
    track("Logo", "P0-29 T30-59 P60-89");
    open();
    chooseRate(LumiAnimTimelinePanel::kShowFrames);
    EXPECT_TRUE(manager.sceneDisplayAsFrames());
    EXPECT_EQ(panel->startField()->getText(), "0");
    EXPECT_EQ(panel->durationField()->getText(), "300");
    EXPECT_EQ(undoLevels(), 1);
    EXPECT_EQ(spans(0), "P0-29 T30-59 P60-89");
    // A rate a file left unusable shows as custom; choosing a rate takes it without rescaling
    // every time by a ratio of thousands or of almost nothing.
    for (const double bad : {0.5, 0.001, 5000.0, 1e30}) {
        ASSERT_EQ(manager.setSceneFramesPerSecond(bad), 0);
        panel->refreshPanel();
        EXPECT_EQ(panel->frameRateMenu()->secondId(), LumiAnimTimelinePanel::kCustomRate) << bad;
        chooseRate(LumiAnimTimelinePanel::kRate25);
        EXPECT_DOUBLE_EQ(manager.sceneFramesPerSecond(), 25.0) << bad;
        EXPECT_EQ(spans(0), "P0-29 T30-59 P60-89") << bad;
        EXPECT_EQ(manager.sceneFrameEnd(), 300) << bad;
        undo();
        EXPECT_FLOAT_EQ(manager.sceneFramesPerSecond(), static_cast<float>(bad)) << bad;
    }
}

TEST_F(TimelineView, TheMotionPathSwitchSetsTheProjectsPathDisplay) {
    LumiSceneManager project;
    setSceneManager(&project);
    RenderView& view = project.sceneRenderer().renderView();
    view.displayPathType = 1;
    // The preview's views copy the project's display when the preview updates.
    struct Preview : ProjectPanel {
        std::vector<std::string> steps;
        void run(PanelStep step, int argument) override {
            if (step == PanelStep::update) steps.push_back("update " + std::to_string(argument));
        }
    } preview;
    ProjectPanel* keptPreview = projectPanel(kPreviewPanel);
    registerProjectPanel(kPreviewPanel, &preview);
    open();
    vlPictureButton* paths = panel->button(LumiAnimTimelinePanel::kMotionPaths);
    EXPECT_TRUE(paths->isDown());
    panel->sendCommand(LumiAnimTimelinePanel::kMotionPaths, 0, kEventCommand);
    EXPECT_FALSE(paths->isDown());
    EXPECT_EQ(view.displayPathType, 4);
    EXPECT_EQ(preview.steps, std::vector<std::string>{"update 1"});
    panel->sendCommand(LumiAnimTimelinePanel::kMotionPaths, 0, kEventCommand);
    EXPECT_TRUE(paths->isDown());
    EXPECT_EQ(view.displayPathType, 3);
    // Giving up on slow paths switches them off; a refresh reads the project's setting.
    panel->hideMotionPaths();
    EXPECT_EQ(view.displayPathType, 4);
    view.displayPathType = 2;
    panel->refreshPanel();
    EXPECT_TRUE(paths->isDown());
    view.displayPathType = 4;
    panel->refreshPanel();
    EXPECT_FALSE(paths->isDown());
    panel.reset();
    registerProjectPanel(kPreviewPanel, keptPreview);
    setSceneManager(nullptr);
}

TEST_F(TimelineView, TheProgramsMotionPathsFollowTheSceneManagersTimeline) {
    // Installed at start-up over the scene manager's track manager as it stands at each call;
    // without one, no rows.
    MotionPathTracks* tracks = &timelineMotionPaths();
    EXPECT_EQ(motionPathTracks(), tracks);
    ASSERT_EQ(sceneManager(), nullptr);
    EXPECT_EQ(tracks->rowCount(), 0);
    LumiSceneManager project;
    setSceneManager(&project);
    LumiSceneManager* scenes = &project;
    EXPECT_EQ(tracks->rowCount(), 0);
    // The fixture's timeline of two tracks as the project's: its rows are the paths' rows.
    track("A", "P0-29");
    track("B", "P0-29 T30-59 P60-89");
    project.setTrackManager(&manager);
    open();
    EXPECT_EQ(tracks->rowCount(), 2);
    int solo = -1;
    int vis = -1;
    int segments = -1;
    EXPECT_TRUE(tracks->rowTrack(1, solo, vis, segments));
    EXPECT_EQ(segments, 3);
    int first = -1;
    int length = -1;
    tracks->segmentFrames(1, 2, first, length);
    EXPECT_EQ(first, 60);
    EXPECT_EQ(length, 30);
    EXPECT_FALSE(tracks->rowTrack(2, solo, vis, segments));
    EXPECT_FALSE(tracks->playing());
    setTimelinePlaying(true);
    EXPECT_TRUE(tracks->playing());
    setTimelinePlaying(false);
    // Hiding the paths goes through the timeline's switch.
    tracks->hidePaths();
    EXPECT_FALSE(panel->motionPathsShown());
    EXPECT_EQ(scenes->sceneRenderer().renderView().displayPathType, 4);
    panel.reset();
    project.setTrackManager(nullptr);
    setSceneManager(nullptr);
    EXPECT_EQ(tracks->rowCount(), 0);
}

}  // namespace timeline_view_test
