/*
 * Checks that settings saved from one segment as a named preset file come back when the preset is
 * applied to another. Each test builds a fresh PresetRow, selects bars on its one row and calls
 * the manager's save and apply methods; the files land under the fixture's Animator Presets
 * directory, where the tests read them back as raw text. The selected bar decides which segment a
 * call works on, so the selection is set up before the call. Results are judged by the file's
 * bytes, the segments' fields and the log of UI calls.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_pose.h"
#include "anim/anim_transition.h"
#include "anim/sim_records.h"
#include "tests/support/scene_files.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/animation_presets.h"

namespace segment_presets_test {

using Kind = LumiTrackManager::SegmentPreset;
using timeline_test::TimelineScene;

// Opened as binary so that line ends arrive unchanged and two files can be compared byte for byte.
// A file that cannot be opened gives an empty string, not an error, so a caller has to check for
// that itself.
std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Real poses and transitions (the logging stand-ins have no settings blocks) on one row
// "P0-9 T10-19 P20-29 T30-39 P40-49"; the first pose and transition carry settings that differ
// from the defaults.
struct PresetRow : TimelineScene {
    AnimTrack* track;
    // The two classes are registered before trackOf builds the row, because pose() and
    // transition() cast to the real types. The settings come last, after rebuild() has given row()
    // its bars.
    explicit PresetRow(const std::string& root) {
        registerAnimPoseClass();
        registerAnimTransitionClass();
        manager.setPresetRoot(root);
        track = trackOf("A", "P0-9 T10-19 P20-29 T30-39 P40-49");
        rebuild();
        pose(0)->poseSettings.spread = 30;
        pose(0)->pathAction.actionType = kActionSpin;
        pose(0)->pathAction.endTime = 80;
        transition(1)->sequence.overlap = 40;
        // Chosen seeds: a seed of 0 is chosen afresh when the segment is recomputed.
        pose(0)->poseSettings.shuffleSeed = 7;
        pose(0)->poseSettings.distributeSeed = 7;
        pose(0)->poseSettings.randomizeSeed = 7;
        transition(1)->sequence.launchSeed = 7;
        transition(1)->pathAction.startTime = 10;
    }
    // Gives null when segment i is of the other kind: on this row 0, 2 and 4 are poses, 1 and 3
    // transitions.
    AnimPose* pose(int i) { return dynamic_cast<AnimPose*>(track->segmentAt(i)); }
    AnimTransition* transition(int i) { return dynamic_cast<AnimTransition*>(track->segmentAt(i)); }
    LumiTrackControl* row() { return control.row(0); }
    // Clears the row first, since a bar left over from an earlier step would count as selected
    // too. The tests use bar and segment indexes interchangeably.
    void selectOnly(int bar) {
        row()->selectAllBars(false);
        row()->segmentControl(bar)->select(true);
    }
};

class SegmentPresets : public scene_files::WithSceneFiles<> {
  protected:
    // Has to agree with the root handed to PresetRow, as the manager writes each kind of preset
    // into its own category directory below that root.
    std::string file(const char* category, const char* name) {
        return path("Animator Presets") + "/" + category + "/" + name;
    }
};

// Round trip for each kind: save the source, apply to the target, save the target as "Copy" and
// compare the two files. Equal bytes show that what the file holds survived, without a check for
// each setting.
TEST_F(SegmentPresets, WrittenBlockByBlockAndReadBackIntoAnotherSegment) {
    struct Case {
        Kind kind;
        const char* category;
        int source;
        int target;
        const char* endLines;  // the blocks that close with an end line
    };
    // Source and target are different segments of one kind, for example poses 0 and 2 or
    // transitions 1 and 3.
    const Case cases[] = {
        {Kind::Pose, kPosePresets, 0, 2, "end AnimPoseSettings\n\n"},
        {Kind::PoseAction, kPoseActionPresets, 0, 4, ""},
        {Kind::Transition, kTransitionPresets, 1, 3, "end AnimSequenceParams\n\nend AnimPath\n\n"},
        {Kind::PathAction, kPathActionPresets, 1, 3, ""},
    };
    for (const Case& c : cases) {
        PresetRow m(path("Animator Presets"));
        m.selectOnly(c.source);
        ASSERT_EQ(m.manager.saveSegmentPreset(m.row(), "Mine", c.kind), 0);
        const std::string saved = readAll(file(c.category, "Mine"));
        // A save from the wrong kind of segment also returns 0, so only the file's content proves
        // that something was written.
        ASSERT_FALSE(saved.empty()) << c.category;
        // Block lines take one space; the end lines are the listed ones, the last block has none.
        std::string ends;
        std::istringstream lines(saved);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("end ", 0) == 0) {
                // getline drops the line break, so the line's own and that of the blank line after
                // it are put back to match the form used in the table.
                ends += line + "\n\n";
            } else if (!line.empty()) {
                EXPECT_EQ(line[0], ' ') << c.category << ": " << line;
            }
        }
        EXPECT_EQ(ends, c.endLines) << c.category;
        // Applied to another segment of the kind, that segment saves the same bytes; the
        // timeline shows the current frame, truncated, and the rows are drawn again.
        m.selectOnly(c.target);
        m.globals().setCurrFrame(12.5);
        // Emptied just before the call, so that the log holds only what the apply itself draws.
        m.ui.drawn.clear();
        EXPECT_EQ(m.manager.applySegmentPreset(m.row(), "Mine", c.kind), 0);
        const std::vector<std::string> shown{"panel 2", "show 12 notify", "panel 3", "refresh all"};
        EXPECT_EQ(m.ui.drawn, shown) << c.category;
        // A segment of the other kind takes nothing and nothing is drawn.
        m.selectOnly(c.source == 0 ? 1 : 0);
        m.ui.drawn.clear();
        EXPECT_EQ(m.manager.applySegmentPreset(m.row(), "Mine", c.kind), 0);
        EXPECT_TRUE(m.ui.drawn.empty()) << c.category;
        // Back to the target before saving: with the other kind still selected nothing would be
        // written and "Copy" would read as empty.
        m.selectOnly(c.target);
        ASSERT_EQ(m.manager.saveSegmentPreset(m.row(), "Copy", c.kind), 0);
        EXPECT_EQ(readAll(file(c.category, "Copy")), saved) << c.category;
    }
}

// A segment of the wrong kind is no error: the call returns 0 and changes nothing. A missing
// preset or a null row gives -1.
TEST_F(SegmentPresets, TheWrongKindOfSegmentWritesAndTakesNothing) {
    PresetRow m(path("Animator Presets"));
    m.selectOnly(1);
    EXPECT_EQ(m.manager.savePosePreset(m.row(), "Pose"), 0);
    EXPECT_FALSE(std::filesystem::exists(file(kPosePresets, "Pose")));
    m.selectOnly(1);
    ASSERT_EQ(m.manager.saveTransitionPreset(m.row(), "T"), 0);
    m.selectOnly(0);
    EXPECT_EQ(m.manager.applyTransitionPreset(m.row(), "T"), 0);
    EXPECT_DOUBLE_EQ(m.pose(0)->poseSettings.spread, 30);
    // Pose 0 is still selected, so the -1 comes from the absent file and not from the kind of
    // segment.
    EXPECT_EQ(m.manager.applyPosePreset(m.row(), "missing"), -1);
    EXPECT_EQ(m.manager.applyPosePreset(nullptr, "T"), -1);
    EXPECT_EQ(m.manager.savePosePreset(nullptr, "T"), -1);
}

TEST_F(SegmentPresets, APosePresetWithoutItsActionGivesTheDefaultAction) {
    PresetRow m(path("Animator Presets"));
    m.selectOnly(0);
    ASSERT_EQ(m.manager.savePosePreset(m.row(), "Full"), 0);
    const std::string full = readAll(file(kPosePresets, "Full"));
    const size_t end = full.find("end AnimPoseSettings\n\n");
    ASSERT_NE(end, std::string::npos);
    // The temporary stream closes at the end of this statement, so the shortened file is complete
    // on disk before it is applied.
    std::ofstream(file(kPosePresets, "Short"), std::ios::binary)
        << full.substr(0, end + std::string("end AnimPoseSettings\n\n").size());
    m.selectOnly(0);
    EXPECT_EQ(m.manager.applyPosePreset(m.row(), "Short"), 0);
    EXPECT_DOUBLE_EQ(m.pose(0)->poseSettings.spread, 30);
    // The preset goes back onto pose 0, which still held the spin action ending at 80. Seeing the
    // defaults shows that the action was reset, not just left alone.
    EXPECT_EQ(m.pose(0)->pathAction.actionType, AnimPathAction().actionType);
    EXPECT_DOUBLE_EQ(m.pose(0)->pathAction.endTime, 100);
}

// Kept outside the test because the editor's hook is a plain function that cannot reach a test's
// locals. It outlives each case, so the loop has to clear it.
std::vector<Object*>& rebuiltFragments() {
    static std::vector<Object*> objects;
    return objects;
}
// Replaces the list instead of adding to it, so the count checked later is that of the last
// rebuild call.
void noteRebuild(const std::vector<Object*>& objects) {
    rebuiltFragments() = objects;
}

TEST_F(SegmentPresets, FragmentationPresetsCarryTheSettingsToEverySegmentButTheCapMaterial) {
    PresetRow m(path("Animator Presets"));
    FragmentationParams& source = m.transition(1)->fragmentation();
    source.Enabled = true;
    source.Style = 3;
    source.SolidMtlIdx = 4;
    source.levels.resize(FragmentationParams::kLevelCount);
    source.levels[1].NumSlices = 7;
    m.selectOnly(1);
    ASSERT_EQ(m.manager.saveFragmentationPreset(m.row(), "Shards"), 0);
    const std::string text = readAll(file(kFragmentationPresets, "Shards"));
    // One block of keyword lines with its nested levels and no end line of its own.
    EXPECT_EQ(text.rfind(" Enabled 1\n Style Random\n", 0), 0u) << text;
    EXPECT_NE(text.find(" begin ChopParams\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("end FragmentationParams"), std::string::npos) << text;

    struct Case {
        const char* what;
        const char* name;
        int selected;  // -1 none
        bool rebuild;
        bool applied;
    };
    const Case cases[] = {
        {"a selected pose takes it, and so does every segment", "Shards", 2, false, true},
        {"rebuilt: the members' fragments too", "Shards", 0, true, true},
        {"nothing selected: nothing", "Shards", -1, true, false},
        {"no such preset: nothing", "Nothing", 2, true, false},
    };
    for (const Case& c : cases) {
        PresetRow target(path("Animator Presets"));
        ObjectP* member = target.object("member");
        target.track->setMembers({member});
        // The targets hold 2 where the preset's source had 4, so a cap material carried over would
        // show.
        for (AnimTrackSegment* seg : target.track->segments())
            seg->fragmentation().SolidMtlIdx = 2;
        target.row()->selectAllBars(false);
        if (c.selected >= 0) target.selectOnly(c.selected);
        rebuiltFragments().clear();
        timeline_test::ScriptedObjectEditor editor;
        editor.rebuild = noteRebuild;
        target.globals().setCurrFrame(12.5);
        target.ui.drawn.clear();
        target.manager.applyFragmentationPreset(target.row(), c.name, c.rebuild);
        // A rebuild shows the result: the timeline on the current frame, truncated, then the
        // other panels and the rows.
        const std::vector<std::string> shown{"panel 2", "show 12 quiet", "panel 3", "panel 1",
                                             "refresh all"};
        // The first case takes the settings but asks for no rebuild, so even there nothing is
        // drawn.
        EXPECT_EQ(target.ui.drawn, c.applied && c.rebuild ? shown : std::vector<std::string>{})
            << c.what;
        for (AnimTrackSegment* seg : target.track->segments()) {
            const FragmentationParams& f = seg->fragmentation();
            EXPECT_EQ(f.Style == 3 && f.Enabled && f.levels[1].NumSlices == 7, c.applied) << c.what;
            EXPECT_EQ(f.SolidMtlIdx, 2) << c.what;
        }
        // The track's members at the frame: its node and the object.
        EXPECT_EQ(rebuiltFragments().size(), c.applied && c.rebuild ? 2u : 0u) << c.what;
    }
}

}  // namespace segment_presets_test
