// Creating poses and transitions on a timeline row.
#include <vector>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/track_segment.h"
#include "scene/dag_node.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_elements.h"
#include "timeline/track_manager.h"

int LumiTrackManager::insertSegment(LumiTrackControl* row, int kind, int first, int last,
                                    LumiTrackSegmentControl* sourceBar, bool select, bool copy,
                                    const AnimTrackSegment* parentSource) {
    if (row == nullptr || row->track() == nullptr) return -1;
    AnimTrack& track = *row->track();
    // A pose may only go inside a transition that holds its whole span.
    if (AnimTrackSegment* under = track.segmentCoveringFrame(first, nullptr);
        under != nullptr && kind == 0 &&
        !(under->isTransition() != 0 && under->startFrame() <= first && under->endFrame() >= last))
        return -1;
    const AnimTrackSegment* source = sourceBar != nullptr ? sourceBar->segment() : nullptr;
    const TrackElements e(track, sceneCurrentFrame());
    // The track hands back a neighbour it had to make beside the new segment; the bars are made
    // again below, that one's included.
    AnimTrackSegment* neighbour = nullptr;
    int neighbourIndex = -1;
    const int index = track.insertSegment(e.objects, e.cameras, e.lights, kind, first, last,
                                          &neighbour, &neighbourIndex);
    AnimTrackSegment* made = track.segmentAt(index);
    if (made == nullptr) return -1;
    if (kind == 0 && track.warpInstance() != nullptr) made->setWarp(*track.warpInstance());
    // Seeds drawn now and saved: left at 0, every copy (undo, redo, paste) would draw new ones
    // and lay the pose out differently.
    if (auto* pose = dynamic_cast<AnimPose*>(made))
        pose->setPoseSettings(AnimPoseSettings(pose->poseSettings));
    if (parentSource != nullptr) made->copyParentFrom(*parentSource);
    if (auto* transition = dynamic_cast<AnimTransition*>(made);
        transition != nullptr && track.trackType() != AnimTrack::kObjectTrack)
        transition->doAutoSmooth = true;
    if (source != nullptr && source != made && track.trackType() != AnimTrack::kCameraTrack &&
        track.trackType() != AnimTrack::kLightTrack) {
        const int start = made->startFrame();
        const int length = made->length();
        const std::vector<SceneMember*> none;
        made->copySettingsFrom(track.node(), track.node(), *source, none, none, nullptr);
        made->setStartFrame(start);
        made->setLength(length);
        made->setDirty(true);
        if (!copy) made->setDescription("");
        // A pose made from another takes its settings, then where its members stand now.
        if (kind == 0 && !copy) {
            recomputeTrack(&track, -1);
            evaluateOneTrackAt(first, sceneTrackIndex(&track));
            adjustAtPose(true, true, true, nullptr, nullptr, false);
        }
    }
    // A bar for every segment, the new one and any neighbour the track had to make included.
    row->rebuildBars();
    recomputeTrack(&track, -1);
    evaluateOneTrackAt(first, sceneTrackIndex(&track));
    if (select) {
        for (int i = 0; i < row->barCount(); ++i)
            if (row->segmentControl(i)->segment() == made)
                selectSegment(row->segmentControl(i), true, false, true);
    }
    return 0;
}

int LumiTrackManager::insertPose(LumiTrackControl* row, int first, int last, int sourceIndex,
                                 bool select) {
    LumiTrackSegmentControl* source =
        row != nullptr && sourceIndex >= 0 ? row->segmentControl(sourceIndex) : nullptr;
    return insertSegment(row, 0, first, last, source, select, false, nullptr);
}

int LumiTrackManager::insertTransition(LumiTrackControl* row, int first, int last,
                                       const AnimTrackSegment* parentSource) {
    return insertSegment(row, 1, first, last, nullptr, false, false, parentSource);
}

int LumiTrackManager::copySegmentToSpan(LumiTrackControl* row, LumiTrackSegmentControl* bar,
                                        bool copy) {
    if (row == nullptr || bar == nullptr || bar->segment() == nullptr ||
        row->indexOfSegmentControl(bar) < 0)
        return -1;
    AnimTrackSegment& dragged = *bar->segment();
    const int first = dragged.startFrame();
    const int last = dragged.endFrame();
    // The dragged segment goes back where it was; the copy takes the span it was dropped on.
    dragged.setStartFrame(bar->drag.start);
    dragged.setLength(bar->drag.end - bar->drag.start + 1);
    return insertSegment(row, dragged.isTransition() != 0 ? 1 : 0, first, last, bar, false, copy,
                         nullptr);
}
