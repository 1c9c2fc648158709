// The timeline panel's segment commands besides Add Pose: Add Transition, which fills the gap
// between two segments at the current frame, and Set As Starting Position, which puts a pose back
// to how it started. Each checks first and then takes its undo level, so a refusal leaves none.
#include <cmath>
#include <memory>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "app/anim_panels/timeline_panel.h"
#include "core/alert_message.h"
#include "project/panel_registry.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"
#include "toolkit/controls/vl_timeline.h"

bool LumiAnimTimelinePanel::addTransition(int32_t value) {
    if (manager_ == nullptr) return false;
    // The repair names its row; a repair of another manager's rows is not this panel's.
    const bool inRepair = value == TimelineCommands::addTransitionInRepair;
    LumiTrackControl* row =
        inRepair ? manager_->rowInRepair() : manager_->firstRowWithSelectedSegment(nullptr);
    if (inRepair && row == nullptr) return false;
    if (row == nullptr || row->track() == nullptr) {
        const SceneX* scene = manager_->mainScene();
        if (scene == nullptr || scene->selectionCount() == 0)
            alertMessage("\rFirst select a track, then use this command.", nullptr);
        return false;
    }
    AnimTrack& track = *row->track();
    const double current = manager_->sceneCurrentFrame();
    if (!std::isfinite(current)) return false;
    const int frame = static_cast<int>(std::trunc(current));
    AnimTrackSegment* before = track.segmentAtFrame(frame - 1, true, nullptr, nullptr);
    const AnimTrackSegment* at = track.segmentAtFrame(frame, false, nullptr, nullptr);
    // Only a gap between two segments takes a transition.
    if (before == nullptr || at == nullptr || before == at) return false;
    const int first = before->startFrame() + before->length();
    const int last = at->startFrame() - 1;
    if (last < first) return false;
    if (!inRepair) manager_->takeUndoLevel();
    if (manager_->insertTransition(row, first, last, before) != 0) return false;
    // The repair puts the frame back and refreshes when it is done; a command of its own stays
    // on its frame (inserting evaluates the new segment at its start) and shows the new bar.
    if (!inRepair) {
        manager_->setSceneCurrentFrame(current);
        refreshAfterTrackEdit();
    }
    return true;
}

bool LumiAnimTimelinePanel::setAsStartingPosition() {
    if (manager_ == nullptr) return false;
    int rowIndex = -1;
    int barIndex = -1;
    LumiTrackSegmentControl* bar = manager_->selectedSegmentBar(&rowIndex, &barIndex);
    if (bar == nullptr) {
        // Nothing selected: the only pose of a first object track stands for the selection.
        bar = manager_->soleSegmentOfFirstRow();
        rowIndex = 0;
    }
    auto* pose = bar != nullptr ? dynamic_cast<AnimPose*>(bar->segment()) : nullptr;
    if (pose == nullptr || pose->isTransition() != 0) {
        alertMessage("\rPlease select a Pose and try again.", nullptr);
        return false;
    }
    stopPlayback();
    manager_->takeUndoLevel();
    pose->resetElementsToStart();
    pose->resetPoseSettings();
    pose->pathAction.reset();
    pose->resetGroupStates();
    if (ProjectPanel* controls = projectPanel(kAnimationControlsPanel))
        controls->run(PanelStep::refresh, 0);
    manager_->selectSegment(bar, true, false, true);
    manager_->recomputeTracks(manager_->trackRowAt(rowIndex));
    const int frame = tracks_ != nullptr ? tracks_->ruler()->currentFrame() : -1;
    setCurrentFrame(frame, true);
    manager_->updateAnimation(frame >= 0 ? frame : manager_->sceneCurrentFrame(), true, 0, true);
    if (ProjectPanel* preview = projectPanel(kPreviewPanel)) preview->run(PanelStep::refresh, 1);
    return true;
}
