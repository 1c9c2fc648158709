/*
 * Runs the timeline panel's pose commands against small scenes and checks their effect on
 * segments, undo levels, alert text and current frame. Tracks are written as span texts, a command
 * goes in through the panel or the track manager, and the result is read back in the same
 * notation, so the before and after states compare as strings. Where a command changes something,
 * the test also steps back one undo level and expects the first state again. Refused commands must
 * leave both the segments and the undo count as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/anim_pose.h"
#include "anim/path_action.h"
#include "core/dyn_array.h"
#include "tests/app/anim_panels/timeline_fixture.h"

namespace pose_commands_test {

using timeline_fixture::TimelinePanelTest;

class PoseCommands : public TimelinePanelTest {
  protected:
    // The step back works on the scene, not through the panel, so the panel is refreshed
    // afterwards. The member list is passed in empty.
    void undo() {
        DynArray<SceneMember*> list(4, 4);
        undoStep(scene.get(), list);
        panel->refreshPanel();
    }
    void command(int32_t id, int32_t value = 0) { panel->sendCommand(id, value, kEventCommand); }
    void selectRow(int row) { manager.selectTrackRows(area().rows().row(row), 0, false, false); }
};

TEST_F(PoseCommands, AddTransitionFillsTheGapAroundTheCurrentFrameInOneUndoLevel) {
    struct Case {
        const char* spans;
        int frame;
        bool rowSelected;
        const char* expected;
        int levels;
        const char* message;
    };
    // The frame picks the gap, and only that one is filled: with P0-9 P20-29 P60-89 at frame 40
    // the new transition covers 30-59 while 10-19 stays open. Frame 60 already belongs to the next
    // pose but still counts for the gap before it, whereas frame 10 lies inside the first pose and
    // fills nothing.
    const Case cases[] = {
        // Anywhere from the frame after the first pose to the next pose's first frame.
        {"P0-29 P60-89", 45, true, "P0-29 T30-59 P60-89", 1, ""},
        {"P0-29 P60-89", 30, true, "P0-29 T30-59 P60-89", 1, ""},
        {"P0-29 P60-89", 60, true, "P0-29 T30-59 P60-89", 1, ""},
        {"P0-9 P20-29 P60-89", 40, true, "P0-9 P20-29 T30-59 P60-89", 1, ""},
        // No gap, or nothing after it: nothing to fill and no undo level.
        {"P0-29 T30-59 P60-89", 45, true, "P0-29 T30-59 P60-89", 0, ""},
        {"P0-29", 50, true, "P0-29", 0, ""},
        {"P0-29 P60-89", 10, true, "P0-29 P60-89", 0, ""},
        // No track selected, and no objects either.
        {"P0-29 P60-89", 45, false, "P0-29 P60-89", 0,
         "\rFirst select a track, then use this command."},
    };
    for (const Case& c : cases) {
        // The framework sets the fixture up once per test, so each case rebuilds it by hand.
        // Otherwise the tracks and undo levels of earlier cases would pile up in one scene, and
        // spans(0) and the level count would no longer describe the current case.
        TearDown();
        SetUp();
        track("Logo", c.spans);
        open();
        if (c.rowSelected) selectRow(0);
        manager.setSceneCurrentFrame(c.frame);
        command(LumiAnimTimelinePanel::kAddTransition);
        const std::string where = std::string(c.spans) + " at " + std::to_string(c.frame);
        EXPECT_EQ(spans(0), c.expected) << where;
        EXPECT_EQ(undoLevels(), c.levels) << where;
        EXPECT_EQ(alert(), c.message) << where;
        EXPECT_EQ(manager.sceneCurrentFrame(), c.frame) << where;
        // Only a case that took a level has something to step back over.
        if (c.levels == 1) {
            undo();
            EXPECT_EQ(spans(0), c.spans) << where;
        }
    }
}

TEST_F(PoseCommands, AddTransitionFromTheRepairActsOnlyOnTheRowInRepair) {
    track("Logo", "P0-29 P60-89");
    open();
    selectRow(0);
    manager.setSceneCurrentFrame(45);
    // Outside a repair the repair's value names no row: not taken, nothing changed.
    EXPECT_FALSE(panel->addTransition(TimelineCommands::addTransitionInRepair));
    EXPECT_EQ(spans(0), "P0-29 P60-89");
    EXPECT_EQ(undoLevels(), 0);
}

// The repair's gap pass asks the panel, which fills the gap inside the edit's own undo level.
TEST_F(PoseCommands, TheRepairFillsGapsThroughThePanelsAddTransition) {
    // Stands between the track manager and the registered interface: it notes each command with
    // the frame that was current at that moment, then passes it on so the gap is really filled.
    // The cast keeps decimals out of the noted text.
    struct Recorder : TimelineUserInterface {
        TimelineUserInterface* next = nullptr;
        LumiTrackManager* manager = nullptr;
        std::vector<std::string> sent;
        bool timelineCommand(int command, int value, int kind) override {
            sent.push_back(std::to_string(command) + "/" + std::to_string(value) + " at " +
                           std::to_string(static_cast<int>(manager->sceneCurrentFrame())));
            return next->timelineCommand(command, value, kind);
        }
    } recorder;
    // Must be read before the recorder is registered, or the recorder would forward to itself
    // without end. The same pointer is registered again after the repair, because the recorder is
    // a local that ends with the test.
    recorder.next = registeredTimelineUserInterface();
    recorder.manager = &manager;
    ASSERT_NE(recorder.next, nullptr);
    setTimelineUserInterface(&recorder);
    track("Logo", "P0-29 P50-59 P80-89");
    open();
    manager.setSceneCurrentFrame(7);
    // The test takes the edit's level itself. The count is still 1 after two gaps are filled,
    // which shows that the fills add no levels of their own, and one step back removes both
    // transitions.
    manager.takeUndoLevel();
    EXPECT_TRUE(manager.repairSegmentSequence());
    setTimelineUserInterface(recorder.next);
    EXPECT_EQ(spans(0), "P0-29 T30-49 P50-59 T60-79 P80-89");
    // The repair puts the current frame on the first frame of each gap before asking: 30 for
    // 30-49, then 60 for 60-79. Afterwards the frame is back on 7.
    const std::vector<std::string> expected{"10050/1 at 30", "10050/1 at 60"};
    EXPECT_EQ(recorder.sent, expected);
    EXPECT_EQ(manager.sceneCurrentFrame(), 7);
    EXPECT_EQ(undoLevels(), 1);
    undo();
    EXPECT_EQ(spans(0), "P0-29 P50-59 P80-89");
}

TEST_F(PoseCommands, SetAsStartingPositionResetsThePoseInOneUndoLevel) {
    // Both indices count every segment, transitions included, so 2 in P0-29 T30-59 P60-89 means
    // the pose at 60-89.
    struct Case {
        const char* spans;
        int selected;  // bar selected, -1 none
        int pose;      // the pose reset, -1 refused
    };
    const Case cases[] = {
        {"P0-29 T30-59 P60-89", 2, 2},
        // Nothing selected: the only pose of a first object track.
        {"P0-29", -1, 0},
        // A transition, or nothing selected among several segments: refused.
        {"P0-29 T30-59 P60-89", 1, -1},
        {"P0-29 T30-59 P60-89", -1, -1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        AnimTrack* t = track("Logo", c.spans);
        for (AnimTrackSegment* s : t->segments()) {
            auto* pose = dynamic_cast<AnimPose*>(s);
            if (pose == nullptr) continue;
            // These values all differ from what a reset leaves (no action, 0.25 and 0), so a reset
            // pose can be told from an untouched one. They are written straight into the pose and
            // take no undo level.
            pose->pathAction.actionType = kActionSpin;
            pose->pathAction.blendingRange = 0.7;
            pose->poseSettings.spread = 40;
        }
        open();
        if (c.selected >= 0)
            manager.selectSegment(area().rows().row(0)->segmentControl(c.selected), true, false,
                                  false);
        command(LumiAnimTimelinePanel::kSetStartingPosition);
        const std::string where = std::string(c.spans) + " selected " + std::to_string(c.selected);
        EXPECT_EQ(undoLevels(), c.pose >= 0 ? 1 : 0) << where;
        EXPECT_EQ(alert(), c.pose >= 0 ? "" : "\rPlease select a Pose and try again.") << where;
        for (int k = 0; k < t->segmentCount(); ++k) {
            const auto* pose = dynamic_cast<const AnimPose*>(t->segmentAt(k));
            if (pose == nullptr) continue;
            const bool reset = k == c.pose;
            EXPECT_EQ(pose->pathAction.actionType, reset ? kActionNone : kActionSpin) << where;
            EXPECT_EQ(pose->pathAction.blendingRange, reset ? 0.25 : 0.7) << where;
            EXPECT_EQ(pose->poseSettings.spread, reset ? 0 : 40) << where;
        }
        EXPECT_EQ(spans(0), c.spans) << where;
        if (c.pose >= 0) {
            undo();
            // The pose is looked up again through the manager instead of through t, so the check
            // does not rely on the old track object surviving the undo.
            const auto* pose =
                dynamic_cast<const AnimPose*>(manager.sceneTrackAt(0)->segmentAt(c.pose));
            ASSERT_NE(pose, nullptr);
            EXPECT_EQ(pose->pathAction.actionType, kActionSpin) << where;
            EXPECT_EQ(pose->poseSettings.spread, 40) << where;
        }
    }
}

}  // namespace pose_commands_test
