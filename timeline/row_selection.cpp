// Row and bar selection on the timeline and stepping the selection along a row.
#include <cmath>

#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "scene/scene_x.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

// Selects the given row, or with extend the range between it and the rows already selected. The
// unnamed second argument is ignored. Without extend, a null row leaves index at -1, so no row
// matches and all are deselected.
int LumiTrackManager::selectTrackRows(LumiTrackControl* given, int, bool extend,
                                      bool selectObjects) {
    if (timelineControl_ == nullptr) return 0;
    // Label edits still open on the bars land before the rows change.
    timelineUserInterface().timelineCommand(TimelineCommands::commitLabels, -1,
                                            TimelineCommands::kind);
    const int count = timelineControl_->rowCount();
    // The old selection's limits are read before setSelected changes any row.
    int first = -1;
    int last = -1;
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (!timelineControl_->row(i)->hasSelectedSegment()) continue;
        if (first < 0) first = i;
        last = i;
    }
    for (int i = count - 1; i >= 0 && given != nullptr; --i)
        if (timelineControl_->row(i) == given) {
            index = i;
            break;
        }
    int lo = index;
    int hi = index;
    if (extend) {
        // The range grows to include the new row and does not shrink. With rows 2 to 4 selected,
        // row 6 gives 2 to 6, and row 3 keeps 2 to 4.
        lo = index <= first ? index : first;
        hi = index < last ? last : index;
    }
    SceneX* scene = mainScene();
    for (int i = 0; i < count; ++i) {
        LumiTrackControl* row = timelineControl_->row(i);
        const bool on = lo <= i && i <= hi;
        row->setSelected(on);
        if (!on || !selectObjects || scene == nullptr) continue;
        SceneMember* node = row->track() != nullptr ? row->track()->node() : nullptr;
        if (node == nullptr) continue;
        // Without extend a single row is on and select is enough; in a range, the rows after lo
        // are added to the selection one by one.
        if (!extend || i == lo) {
            scene->select(node, true);
        } else {
            scene->addToSelection(node, true, true, true);
        }
    }
    updateAnimation(sceneCurrentFrame(), true, 0, true);
    refreshTimeline(nullptr);
    return 0;
}

// An index outside the rows is ignored. Otherwise the row is selected alone, together with its
// track's node.
int LumiTrackManager::selectTrackRowAt(int index) {
    if (timelineControl_ == nullptr || index < 0 || index >= timelineControl_->rowCount()) return 0;
    return selectTrackRows(timelineControl_->row(index), 1, false, true);
}

int LumiTrackManager::selectSegment(LumiTrackSegmentControl* bar, bool select, bool extend,
                                    bool refreshControls) {
    LumiTrackControl* row = rowOfBar(bar, nullptr);
    // A bar that belongs to no row clears the timeline selection and ends the call. A plain select
    // clears it as well, while extending or deselecting keeps the other bars.
    if (row == nullptr || (select && !extend)) clearTimelineSelection(nullptr);
    if (row == nullptr) return 0;
    // The current bar is noted before the selection changes, because the steps below decide
    // whether it may stay current.
    LumiTrackSegmentControl* previousCurrent = nullptr;
    for (int r = 0; r < timelineControl_->rowCount() && previousCurrent == nullptr; ++r) {
        const LumiTrackControl* each = timelineControl_->row(r);
        for (int i = 0; i < each->barCount(); ++i)
            if (each->segmentControl(i)->isCurrent()) {
                previousCurrent = each->segmentControl(i);
                break;
            }
    }
    row->selectSegmentBar(bar, select, extend);
    if (select) selectTrackRows(row, 1, extend, false);
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* each = timelineControl_->row(r);
        for (int i = 0; i < each->barCount(); ++i)
            if (each->segmentControl(i) != previousCurrent)
                each->segmentControl(i)->setCurrent(false);
    }
    // The current mark stays put while its bar is selected: with A current, extending to B keeps
    // it on A as long as A remains selected. If A is deselected, the mark passes to the first
    // selected bar of this row. If no bar was current, the given one takes the mark.
    if (previousCurrent == nullptr) {
        bar->setCurrent(true);
    } else if (!previousCurrent->isSelected()) {
        previousCurrent->setCurrent(false);
        if (LumiTrackSegmentControl* first = row->firstSelectedBar()) first->setCurrent(true);
    }
    // The Animation Controls show the current bar's segment.
    if (refreshControls) timelineUserInterface().refreshPanel(TimelinePanel::animationControls);
    return 0;
}

int LumiTrackManager::stepSegmentSelection(LumiTrackControl* row, bool extend, int step) {
    if (row == nullptr || row->firstSelectedSegment() < 0) return 0;
    // Starts just outside the selected bars. With bars 2 to 4 selected, a step forward begins at 5
    // and a step back at 1.
    int i = step > 0 ? row->lastSelectedSegment() + 1 : row->firstSelectedSegment() - 1;
    // At either end of the row there is no bar to go to, and the selection stays as it is.
    if (row->segmentControl(i) == nullptr) return 0;
    // Segments shorter than a frame are stepped over.
    for (; row->segmentControl(i) != nullptr; i += step) {
        const AnimTrackSegment* s = row->segmentControl(i)->segment();
        if (s != nullptr && s->endFrame() >= s->startFrame()) break;
    }
    selectSegment(row->segmentControl(i), true, extend, true);
    TimelineUserInterface& ui = timelineUserInterface();
    ui.showFrame(static_cast<int>(std::trunc(sceneCurrentFrame())), true);
    ui.refreshPanel(TimelinePanel::animationControls);
    return 0;
}

int LumiTrackManager::selectNextSegment(LumiTrackControl* row, bool extend) {
    return stepSegmentSelection(row, extend, 1);
}

int LumiTrackManager::selectPreviousSegment(LumiTrackControl* row, bool extend) {
    return stepSegmentSelection(row, extend, -1);
}
