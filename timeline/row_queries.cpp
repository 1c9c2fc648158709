// Questions about the timeline's rows and bars, and the small row commands built on them: which
// row shows a bar or an object, which segments are selected, the frames the rows span, the
// marker frames drags snap to, clearing a row's range and resetting tracks.
#include <algorithm>
#include <cmath>
#include <limits>

#include "anim/anim_globals.h"
#include "anim/anim_track.h"
#include "anim/track_segment.h"
#include "core/alert_message.h"
#include "scene/object.h"
#include "scene/scene_x.h"
#include "timeline/animation_presets.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

// Gives -1 for a null row and for one no longer on the timeline; resetTracks uses that to pass
// over such rows.
int LumiTrackManager::indexOfTrackRow(const LumiTrackControl* row) const {
    if (timelineControl_ == nullptr || row == nullptr) return -1;
    for (int i = timelineControl_->rowCount() - 1; i >= 0; --i)
        if (timelineControl_->row(i) == row) return i;
    return -1;
}

// Asks the rows in turn for the bar. A failed search writes -1 to indexOut, but a missing timeline
// or a null bar returns before anything is written, so the caller should initialise it.
LumiTrackControl* LumiTrackManager::trackRowOfSegmentBar(const LumiTrackSegmentControl* bar,
                                                         int* indexOut) const {
    if (timelineControl_ == nullptr || bar == nullptr) return nullptr;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        if (row->indexOfSegmentControl(bar) >= 0) {
            if (indexOut != nullptr) *indexOut = r;
            return row;
        }
    }
    if (indexOut != nullptr) *indexOut = -1;
    return nullptr;
}

LumiTrackSegmentControl* LumiTrackManager::segmentBarOfRow(const LumiTrackControl* row,
                                                           int index) const {
    return row != nullptr ? row->segmentControl(index) : nullptr;
}

// Appends to out and returns the same vector. The members are collected into a local vector first,
// so what out already holds is kept however collectMembers treats its argument.
std::vector<Object*>& LumiTrackManager::trackMembersAtFrame(const LumiTrackControl* row,
                                                            std::vector<Object*>& out,
                                                            double frame) const {
    if (row != nullptr && row->track() != nullptr) {
        std::vector<Object*> members;
        row->track()->collectMembers(members, frame, false);
        out.insert(out.end(), members.begin(), members.end());
    }
    return out;
}

int LumiTrackManager::indexOfSegmentBar(const LumiTrackControl* row,
                                        const LumiTrackSegmentControl* bar) const {
    return row != nullptr ? row->indexOfSegmentControl(bar) : -1;
}

int LumiTrackManager::firstSelectedSegmentOfRow(const LumiTrackControl* row) const {
    return row != nullptr ? row->firstSelectedSegment() : -1;
}

int LumiTrackManager::lastSelectedSegmentOfRow(const LumiTrackControl* row) const {
    return row != nullptr ? row->lastSelectedSegment() : -1;
}

// Takes the topmost row with a selected segment and that row's first one. The outputs are written
// on success only, each of them if its pointer is given.
LumiTrackControl* LumiTrackManager::firstSelectedSegmentPosition(int* rowOut, int* barOut) const {
    if (timelineControl_ == nullptr) return nullptr;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        const int bar = row->firstSelectedSegment();
        if (bar < 0) continue;
        if (rowOut != nullptr) *rowOut = r;
        if (barOut != nullptr) *barOut = bar;
        return row;
    }
    return nullptr;
}

LumiTrackSegmentControl* LumiTrackManager::selectedSegmentBar(int* rowOut, int* barOut) const {
    // A local index is needed even when the caller passes no barOut, because the bar itself is
    // looked up with it.
    int bar = -1;
    const LumiTrackControl* row = firstSelectedSegmentPosition(rowOut, &bar);
    if (barOut != nullptr && row != nullptr) *barOut = bar;
    return row != nullptr ? row->segmentControl(bar) : nullptr;
}

LumiTrackControl* LumiTrackManager::firstCurrentSegmentPosition(int* rowOut, int* barOut) const {
    if (timelineControl_ == nullptr) return nullptr;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        for (int i = 0; i < row->barCount(); ++i) {
            const LumiTrackSegmentControl* b = row->segmentControl(i);
            // Both flags are required: a current bar that is not selected, or a selected one that
            // is not current, is passed over.
            if (!b->isSelected() || !b->isCurrent()) continue;
            if (rowOut != nullptr) *rowOut = r;
            if (barOut != nullptr) *barOut = i;
            return row;
        }
    }
    return nullptr;
}

// A null row or one without a track reports 1, the same as a track whose own lock state is 1.
int LumiTrackManager::lockStateOfRow(const LumiTrackControl* row) const {
    return row != nullptr && row->track() != nullptr ? row->track()->lockState() : 1;
}

LumiTrackControl* LumiTrackManager::firstRowWithSelectedSegment(int* indexOut) const {
    // Set before the timeline is checked, so each way of finding nothing leaves -1 here.
    if (indexOut != nullptr) *indexOut = -1;
    if (timelineControl_ == nullptr) return nullptr;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        if (!row->hasSelectedSegment()) continue;
        if (indexOut != nullptr) *indexOut = r;
        return row;
    }
    return nullptr;
}

int LumiTrackManager::firstSelectedRowIndex(bool singleRowCounts) const {
    if (timelineControl_ == nullptr) return -1;
    const int count = timelineControl_->rowCount();
    // With singleRowCounts a lone row is the answer even if nothing in it is selected; with two or
    // more rows the selection decides.
    if (singleRowCounts && count == 1) return 0;
    for (int r = 0; r < count; ++r)
        if (timelineControl_->row(r)->hasSelectedSegment()) return r;
    return -1;
}

// The mirror of firstSelectedRowIndex, walking up from the bottom. With selected segments in rows
// 2 and 5 the pair gives 2 and 5, though rows 3 and 4 may hold none.
int LumiTrackManager::lastSelectedRowIndex(bool singleRowCounts) const {
    if (timelineControl_ == nullptr) return -1;
    const int count = timelineControl_->rowCount();
    if (singleRowCounts && count == 1) return 0;
    for (int r = count - 1; r >= 0; --r)
        if (timelineControl_->row(r)->hasSelectedSegment()) return r;
    return -1;
}

// Gives a bar only if the first row carries an object track and has exactly one bar; every other
// case is null.
LumiTrackSegmentControl* LumiTrackManager::soleSegmentOfFirstRow() const {
    const LumiTrackControl* row = trackRowAt(0);
    if (row == nullptr || row->track() == nullptr ||
        row->track()->trackType() != AnimTrack::kObjectTrack || row->barCount() != 1)
        return nullptr;
    return row->segmentControl(0);
}

// Without a timeline the outputs keep the caller's values; with one, they become -1 and -1 if no
// bar has a segment.
void LumiTrackManager::segmentsFrameSpan(int& first, int& last) const {
    if (timelineControl_ == nullptr) return;
    first = -1;
    last = -1;
    bool any = false;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        for (int i = 0; i < row->barCount(); ++i) {
            const AnimTrackSegment* s = row->segmentControl(i)->segment();
            if (s == nullptr) continue;
            // The flag any, not the value -1, marks the first segment found; otherwise -1 would
            // win every min. Segments 10 to 40 and 5 to 20 give first 10, then 5, and last 40
            // throughout.
            first = any ? std::min(first, static_cast<int>(s->startFrame())) : s->startFrame();
            last = any ? std::max(last, static_cast<int>(s->endFrame())) : s->endFrame();
            any = true;
        }
    }
}

int LumiTrackManager::lastUsedFrame() const {
    // The scene's end is the lower bound, so tracks can only push the result later. The floor of 0
    // applies only when there is no timeline.
    int last = sceneFrameEnd();
    if (timelineControl_ == nullptr) return std::max(last, 0);
    // The rows stand for the scene's tracks in order; the tracks are read, not the bars.
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const AnimTrack* track = sceneTrackAt(r);
        if (track == nullptr || track->segmentCount() == 0) continue;
        // Only the last segment of each track is read, which relies on segments being stored in
        // time order.
        last = std::max(last,
                        static_cast<int>(track->segmentAt(track->segmentCount() - 1)->endFrame()));
    }
    return last;
}

void LumiTrackManager::collectSelectedSegmentBars(
    std::vector<LumiTrackSegmentControl*>& out) const {
    // Earlier contents are dropped even without a timeline. The bars then come out by row, and
    // within a row by index.
    out.clear();
    if (timelineControl_ == nullptr) return;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        for (int i = 0; i < row->barCount(); ++i)
            if (row->segmentControl(i)->isSelected()) out.push_back(row->segmentControl(i));
    }
}

// Orders by timeline row, then by position in the scene, writing back into the same vector.
// Objects without a row, and null entries, have row -1 and come first. With A in row 2 at position
// 5, B in no row and C in row 2 at position 1, the result is B, C, A.
void LumiTrackManager::sortObjectsByTimeline(std::vector<Object*>& objects) const {
    if (objects.size() < 2) return;
    // The scene comes from the first object alone. If there is none, every position is -1 and only
    // the rows decide the order.
    auto* scene =
        objects.front() != nullptr ? dynamic_cast<SceneX*>(objects.front()->scene()) : nullptr;
    struct Keyed {
        int row;
        int position;
        Object* object;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(objects.size());
    for (Object* object : objects) {
        int row = -1;
        // Reset after a failed lookup, so that the key does not depend on what the lookup left in
        // row.
        if (object == nullptr || trackRowOfObject(object, &row) == nullptr) row = -1;
        const int position =
            scene != nullptr && object != nullptr ? scene->indexOfObject(object) : -1;
        keyed.push_back({row, position, object});
    }
    // Stable, so objects agreeing on both keys keep their order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.row != b.row ? a.row < b.row : a.position < b.position;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        objects[i] = keyed[i].object;
}

void LumiTrackManager::commitSegmentLabels() {
    if (timelineControl_ == nullptr) return;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        for (int i = 0; i < row->barCount(); ++i)
            row->segmentControl(i)->commitLabel();
    }
}

// Clears the selection of every row first, then selects the bars of one row, or of all rows for
// -1. rowsToo also switches off the active flag of every track.
int LumiTrackManager::selectRowSegments(int rowIndex, bool rowsToo) {
    if (timelineControl_ == nullptr) return 0;
    const int count = timelineControl_->rowCount();
    for (int r = 0; r < count; ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        row->selectAllBars(false);
        if (rowsToo && row->track() != nullptr) row->track()->setActive(false);
    }
    if (rowIndex == -1) {
        // For -1 the flag rowsToo doubles as the value to set: true selects the bars of every row,
        // false leaves all of them deselected, so (-1, false) is a plain clear.
        for (int r = 0; r < count; ++r)
            timelineControl_->row(r)->selectAllBars(rowsToo);
    } else if (LumiTrackControl* row = timelineControl_->row(rowIndex)) {
        row->selectAllBars(true);
    }
    refreshTimeline(nullptr);
    return 0;
}

void LumiTrackManager::refreshTimeline(LumiTrackControl* row) {
    if (timelineControl_ == nullptr) return;
    timelineUserInterface().refreshRows(row);
}

int LumiTrackManager::syncTimelineRange(LumiTrackControl* row) {
    if (timelineControl_ == nullptr || mainScene() == nullptr) return 0;
    timelineUserInterface().layoutRows(row, sceneVisibleFrameStart(), sceneVisibleFrameEnd(),
                                       sceneFrameStart(), sceneFrameEnd());
    return 0;
}

void LumiTrackManager::updateTimelineLabels() {
    if (timelineControl_ != nullptr) timelineUserInterface().updateRowLabels();
}

void LumiTrackManager::forwardTimelineCommand(int a, int b, int c, int d) {
    if (timelineControl_ != nullptr) timelineUserInterface().forwardedCommand(a, b, c, d);
}

// Evaluates the first segment from fromFrame on that is not a transition, at that segment's own
// start frame and not at fromFrame. Rows without an object track are left alone.
int LumiTrackManager::applyPoseAtFrame(LumiTrackControl* row, int fromFrame, int toFrame) {
    (void)toFrame;
    if (row == nullptr || row->track() == nullptr ||
        row->track()->trackType() != AnimTrack::kObjectTrack)
        return 0;
    const AnimTrack& track = *row->track();
    int index = -1;
    track.segmentAtFrame(fromFrame, false, &index, nullptr);
    // Transitions are stepped over by the segment at the frame after each; every step moves on,
    // so the walk ends.
    for (AnimTrackSegment* s = track.segmentAt(index); s != nullptr;) {
        if (s->isTransition() == 0) {
            s->evaluate(s->startFrame(), true, false);
            break;
        }
        // A transition starting at 30 with length 10 leads to frame 40. One of length 0 leads to
        // 31, so the frame looked up still moves forward.
        const int next = s->startFrame() + std::max(1, static_cast<int>(s->length()));
        AnimTrackSegment* following = track.segmentAtFrame(next, false, &index, nullptr);
        // The next segment must end later than this one. If the lookup returns the same segment
        // again, or one ending no later, the walk stops without evaluating anything.
        if (following == nullptr ||
            following->startFrame() + following->length() <= s->startFrame() + s->length())
            break;
        s = following;
    }
    return 0;
}

int LumiTrackManager::clearRowRange(LumiTrackControl* row, int fromFrame, int toFrame) {
    if (row == nullptr) return -1;
    // Comes before the deletion because it reads the row's segments, some of which the next call
    // may remove.
    applyPoseAtFrame(row, fromFrame, toFrame);
    row->deleteSegmentsInRange(fromFrame, toFrame);
    return 0;
}

// The result is true even when the row is null or has no track, so it does not tell whether
// anything was removed.
bool LumiTrackManager::removeObjectsFromRow(const std::vector<Object*>& objects,
                                            LumiTrackControl* row) {
    if (row != nullptr && row->track() != nullptr) row->track()->removeObjects(objects);
    return true;
}

// A null row gives -1 here, and a row without a track gives -1 through recomputeTrack.
int LumiTrackManager::recomputeRowTrack(LumiTrackControl* row, int segmentIndex) {
    return row != nullptr ? recomputeTrack(row->track(), segmentIndex) : -1;
}

int LumiTrackManager::saveAnimationPresetAs(const std::string& category, const std::string& name) {
    std::string why;
    const std::string path = animationPresetPath(presetRoot_, category, name, &why);
    // An empty path means the category or name was not accepted; the reason is then in why, and
    // nothing is written.
    if (path.empty()) {
        alertMessage(("\rThe preset could not be saved: " + why).c_str());
        return -1;
    }
    return saveAnimationPreset(path);
}

// Refills markerFrames_ from the scene's limits and the segment edges. leaveOut names a bar whose
// start is not to be a marker, and skipSelected holds back the edges of selected bars.
void LumiTrackManager::buildMarkerFrames(int frame, bool useFrame, bool skipSelected,
                                         const LumiTrackSegmentControl* leaveOut) {
    markerFrames_.clear();
    // Integer division: a visible span of 49 frames gives 0 and no markers at all, while a span of
    // 50 gives 1 and goes on.
    if ((sceneVisibleFrameEnd() - sceneVisibleFrameStart()) / 50 == 0) return;
    std::vector<int>& out = markerFrames_;
    // Drops a value only if it equals the one added just before. The list is therefore unsorted
    // and may repeat: a scene range and a work range of 0 to 100 each give 0, 100, 0, 100.
    auto add = [&out](int value) {
        if (out.empty() || out.back() != value) out.push_back(value);
    };
    if (useFrame) add(frame);
    add(sceneFrameStart());
    add(sceneFrameEnd());
    if (!useFrame) {
        add(sceneWorkFrameStart());
        add(sceneWorkFrameEnd());
    }
    if (timelineControl_ == nullptr) return;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        for (int i = 0; i < row->barCount(); ++i) {
            const LumiTrackSegmentControl* bar = row->segmentControl(i);
            const AnimTrackSegment* s = bar->segment();
            if (s == nullptr) continue;
            // Only the last bar adds its end; elsewhere the next bar's start stands for it, so
            // that start is held back when the bar before is selected. For bars 0 to 20, 20 to 50
            // and 50 to 80 with the middle one selected, skipSelected leaves 0 and 80.
            const bool previousSelected = i > 0 && row->segmentControl(i - 1)->isSelected();
            if (bar != leaveOut && !(skipSelected && (bar->isSelected() || previousSelected)))
                add(s->startFrame());
            if (i == row->barCount() - 1 && !(skipSelected && bar->isSelected()))
                add(s->startFrame() + s->length());
        }
    }
}

int LumiTrackManager::resetTracks(LumiTrackControl* given) {
    if (timelineControl_ == nullptr || timelineControl_->rowCount() == 0) return 0;
    // The rows are chosen before any of them changes.
    std::vector<AnimTrack*> chosen;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        // A given row is taken whether or not anything in it is selected; without one, the rows
        // with a selected segment are taken.
        if (given != nullptr ? row == given : row->hasSelectedSegment())
            chosen.push_back(row->track());
    }
    // Checked before the undo level is taken, so a command that finds nothing to do adds none.
    if (given == nullptr && chosen.empty()) {
        alertMessage("No Tracks are selected.\r\rSelect a Track and try again.");
        return 0;
    }
    // The command is one undo level, however many tracks it resets.
    takeUndoLevel();
    TimelineObjectEditor* editor = timelineObjectEditor();
    for (AnimTrack* track : chosen) {
        // Rows are looked up again: deleting and re-posing rebuilds their bars.
        const int index = indexOfTrackRow(rowOfTrack(track));
        if (index < 0) continue;
        // deleteSelectedSegments works on the selection, so this row's bars must be the only
        // selected ones; selectRowSegments clears the other rows first.
        selectRowSegments(index, true);
        deleteSelectedSegments(false);
        std::vector<Object*> members;
        track->collectMembers(members, -1.0, false);
        // Null members are removed before the list goes to the editor, and a list left empty is
        // not passed on.
        std::erase(members, nullptr);
        if (editor != nullptr && !members.empty()) editor->rebuildFragments(members);
    }
    return 0;
}
