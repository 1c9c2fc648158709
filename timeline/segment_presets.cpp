// Single-segment presets: the settings blocks of one pose or transition written to a preset file
// and read back into the selected segment of a row.
#include <cmath>
#include <string>
#include <vector>

#include "anim/anim_path.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/path_action.h"
#include "anim/pose_settings.h"
#include "anim/sequence_params.h"
#include "anim/sim_records.h"
#include "anim/track_segment.h"
#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/command_io.h"
#include "core/gathered_notices.h"
#include "timeline/animation_presets.h"
#include "timeline/preset_text_writer.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace segment_presets_detail {

// The blocks in order; every block but the last closes with its end line and an empty line.
std::string presetText(const std::vector<std::pair<CommandEnabler*, const char*>>& blocks) {
    std::string text;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // A fresh writer is bound to each block, so no block's text starts from what the one
        // before it left in the writer.
        PresetTextWriter out(blocks[i].first, false);
        blocks[i].first->writeCommands(&out);
        text += out.text;
        // Two blocks give the first block's commands, "end AnimPoseSettings", an empty line, then
        // the second block's commands with nothing after them. A single block therefore has no end
        // line at all, and readPresetBlocks has to notice the end of the last block in another
        // way.
        if (i + 1 < blocks.size()) text += std::string("end ") + blocks[i].second + "\n\n";
    }
    return text;
}

// Reads the file into the blocks (first block first): 0, -1 when it cannot be opened, or the
// reader's failing result.
int readPresetBlocks(const std::string& path, const std::vector<CommandEnabler*>& blocks) {
    // Calling front() on an empty vector is undefined, so this check has to stay ahead of the
    // reader's construction.
    if (blocks.empty()) return -1;
    AFileIO io(blocks.front(), false);
    if (io.openRead(path.c_str()) != 0) return -1;
    // Taken before the pushes, so that the loop can tell the preset's own blocks from whatever the
    // reader already holds. With two blocks the loop starts two levels above this depth, and the
    // first end line brings it down to one.
    const int depth = io.stackDepth();
    // A damaged file tells its lines in one notice.
    GatheredNotices notices(path);
    // Pushed last to first, so that each end line moves on to the next block.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        io.pushObject(*it);
    while (io.stackDepth() > depth) {
        // The error text is a global that outlives one call. Left as it was, a message from an
        // earlier word would be shown again after each later one.
        commandErrorText[0] = 0;
        const int before = io.bytePosition();
        const int r = io.processNext();
        if (commandErrorText[0] != 0) alertMessage(commandErrorText);
        // A result of -3 ends the reading as a success, while any other non-zero result goes to
        // the caller. Some blocks may hold values from the file by then, so the callers read into
        // locals and not into a live segment.
        if (r == -3) break;
        if (r != 0) return r;
        // The end of the input reached without a word read: the last block is complete.
        if (io.bytePosition() == before) break;
    }
    return 0;
}

}  // namespace segment_presets_detail

using namespace segment_presets_detail;

// The text is built in memory, and a file is written only when there is some. The result is 0
// after a write and also when the first selected bar has no segment of the fitting kind; -1 means
// no row, no usable path or a failed write.
int LumiTrackManager::saveSegmentPreset(LumiTrackControl* row, const std::string& name,
                                        SegmentPreset kind) {
    if (row == nullptr) return -1;
    LumiTrackSegmentControl* bar = row->firstSelectedBar();
    // A null segment stays null through both casts, so without a selected bar every case below
    // leaves the text empty.
    AnimTrackSegment* segment = bar != nullptr ? bar->segment() : nullptr;
    auto* pose = dynamic_cast<AnimPose*>(segment);
    auto* transition = dynamic_cast<AnimTransition*>(segment);
    std::string text;
    const char* category = nullptr;
    switch (kind) {
        // The order of the blocks is part of the file format: applySegmentPreset has to list the
        // same blocks in the same order to read them back.
        case SegmentPreset::Pose:
            category = kPosePresets;
            if (pose != nullptr)
                text = presetText({{&pose->poseSettings, "AnimPoseSettings"},
                                   {&pose->pathAction, "AnimPathAction"}});
            break;
        case SegmentPreset::PoseAction:
            category = kPoseActionPresets;
            if (pose != nullptr) text = presetText({{&pose->pathAction, "AnimPathAction"}});
            break;
        case SegmentPreset::Transition:
            category = kTransitionPresets;
            if (transition != nullptr)
                text = presetText({{&transition->sequence, "AnimSequenceParams"},
                                   {&transition->path, "AnimPath"},
                                   {&transition->pathAction, "AnimPathAction"}});
            break;
        case SegmentPreset::PathAction:
            category = kPathActionPresets;
            if (transition != nullptr)
                text = presetText({{&transition->pathAction, "AnimPathAction"}});
            break;
        // The fragmentation settings are reached through the segment itself, so a pose and a
        // transition both qualify here.
        case SegmentPreset::Fragmentation:
            category = kFragmentationPresets;
            if (segment != nullptr)
                text = presetText({{&segment->fragmentation(), "FragmentationParams"}});
            break;
    }
    // The wrong kind of segment, or none: nothing is written.
    if (text.empty()) return 0;
    std::string why;
    const std::string path = animationPresetPath(presetRoot_, category, name, &why);
    // An empty path stops before the write is tried. Both steps are handed the same string for the
    // reason, so one message serves either failure.
    if (path.empty() || writePresetFile(path, text, &why) != 0) {
        alertMessage(("\rThe preset could not be saved: " + why).c_str());
        return -1;
    }
    timelineUserInterface().refreshPanel(TimelinePanel::animationControls);
    return 0;
}

// The whole file is read into local settings before the segment is looked up, so a preset that
// fails to read changes nothing on the row. The result speaks only of the reading: a pose preset
// with a transition selected returns 0 and applies nothing.
int LumiTrackManager::applySegmentPreset(LumiTrackControl* row, const std::string& name,
                                         SegmentPreset kind) {
    if (row == nullptr || kind == SegmentPreset::Fragmentation) return -1;
    // Fragmentation was turned away above, so the last branch stands for PathAction.
    const char* category = kind == SegmentPreset::Pose         ? kPosePresets
                           : kind == SegmentPreset::PoseAction ? kPoseActionPresets
                           : kind == SegmentPreset::Transition ? kTransitionPresets
                                                               : kPathActionPresets;
    const std::string path = animationPresetPath(presetRoot_, category, name, nullptr);
    if (path.empty()) return -1;
    // Fresh settings: a keyword missing from the file keeps its default.
    AnimPoseSettings poseSettings;
    AnimPathAction pathAction;
    AnimSequenceParams sequence;
    AnimPath animPath;
    std::vector<CommandEnabler*> blocks;
    switch (kind) {
        case SegmentPreset::Pose:
            blocks = {&poseSettings, &pathAction};
            break;
        case SegmentPreset::Transition:
            blocks = {&sequence, &animPath, &pathAction};
            break;
        // Both action presets hold the same single block; they differ in the category they are
        // found under and in the kind of segment that accepts them below.
        default:
            blocks = {&pathAction};
            break;
    }
    if (const int r = readPresetBlocks(path, blocks); r != 0) return r;
    // The index is kept, not just the segment, because the recompute below is told which segment
    // changed.
    const int index = row->firstSelectedSegment();
    AnimTrackSegment* segment = index >= 0 ? row->segmentControl(index)->segment() : nullptr;
    bool applied = false;
    if (auto* pose = dynamic_cast<AnimPose*>(segment)) {
        if (kind == SegmentPreset::Pose) pose->setPoseSettings(poseSettings);
        // A pose preset carries the path action as well, so both kinds pass through here, and this
        // is where a pose is marked as changed.
        if (kind == SegmentPreset::Pose || kind == SegmentPreset::PoseAction) {
            pose->setPathAction(pathAction);
            applied = true;
        }
    } else if (auto* transition = dynamic_cast<AnimTransition*>(segment)) {
        if (kind == SegmentPreset::Transition) {
            transition->setSequenceParams(sequence);
            transition->setPath(animPath);
        }
        if (kind == SegmentPreset::Transition || kind == SegmentPreset::PathAction) {
            transition->setPathAction(pathAction);
            applied = true;
        }
    }
    // The track is recomputed before the animation is updated, and the panels come last so that
    // they show the finished state.
    if (applied) {
        recomputeTrack(row->track(), index);
        updateAnimation(sceneCurrentFrame(), false, 0, true);
        TimelineUserInterface& ui = timelineUserInterface();
        ui.refreshPanel(TimelinePanel::timeline);
        ui.showFrame(static_cast<int>(std::trunc(sceneCurrentFrame())), true);
        ui.refreshPanel(TimelinePanel::animationControls);
        refreshTimeline(nullptr);
    }
    return 0;
}

// The preset goes to every segment of the track, not just the selected one. A selected bar is
// still required, because it supplies SolidMtlIdx.
void LumiTrackManager::applyFragmentationPreset(LumiTrackControl* row, const std::string& name,
                                                bool rebuild) {
    if (row == nullptr || row->track() == nullptr) return;
    const std::string path = animationPresetPath(presetRoot_, kFragmentationPresets, name, nullptr);
    if (path.empty()) return;
    // Fresh settings: a keyword missing from the file keeps its default.
    FragmentationParams settings;
    if (readPresetBlocks(path, {&settings}) != 0) return;
    const LumiTrackSegmentControl* bar = row->firstSelectedBar();
    if (bar == nullptr || bar->segment() == nullptr) return;
    // The cap material is the segment's own, not the preset's.
    settings.SolidMtlIdx = bar->segment()->fragmentation().SolidMtlIdx;
    AnimTrack& track = *row->track();
    track.setFragmentationOfAllSegments(settings);
    // Without a rebuild the settings are only stored: no fragments are made again and no panel is
    // refreshed.
    if (!rebuild) return;
    std::vector<Object*> members;
    track.collectMembers(members, sceneCurrentFrame(), false);
    // Nulls go first, so that a list holding nothing else counts as empty and the editor is not
    // called for it.
    std::erase(members, nullptr);
    TimelineObjectEditor* editor = timelineObjectEditor();
    if (editor != nullptr && !members.empty()) editor->rebuildFragments(members);
    updateAnimation(sceneCurrentFrame(), false, 0, true);
    TimelineUserInterface& ui = timelineUserInterface();
    ui.refreshPanel(TimelinePanel::timeline);
    ui.showFrame(static_cast<int>(std::trunc(sceneCurrentFrame())), false);
    ui.refreshPanel(TimelinePanel::animationControls);
    ui.refreshPanel(TimelinePanel::preview);
    refreshTimeline(nullptr);
}
