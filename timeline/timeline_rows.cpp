/*
 * Keeps the timeline's rows and bars in step with the tracks and segments they show, and turns
 * pixels into frames and back. Selecting, labelling, deleting and sorting start at a bar and are
 * written through to its segment or track. Bar and segment share one index, and deletion relies on
 * this, so a segment list changed from elsewhere needs rebuildBars before further edits by index.
 * The rows own their bars through unique pointers but only point at tracks and segments, so bar
 * pointers end with a rebuild or deletion.
 */
#include "timeline/timeline_rows.h"

#include <algorithm>
#include <cmath>

#include "anim/anim_track.h"
#include "anim/track_segment.h"

// Takes the selection over from the segment, which is how it survives a rebuild that replaces the
// bars.
LumiTrackSegmentControl::LumiTrackSegmentControl(AnimTrackSegment* segment) : segment_(segment) {
    if (segment_ != nullptr) selected_ = segment_->isSelected();
}

void LumiTrackSegmentControl::select(bool on) {
    selected_ = on;
    if (segment_ != nullptr) segment_->setSelected(on);
}

void LumiTrackSegmentControl::setCurrent(bool on) {
    current_ = on;
}

// An edit to empty text is still an edit and clears the label, because only a missing optional
// means there is nothing to commit. The pending text is dropped even when the bar has no segment.
void LumiTrackSegmentControl::commitLabel() {
    if (!pendingLabel_) return;
    if (segment_ != nullptr) segment_->setDescription(pendingLabel_->c_str());
    pendingLabel_.reset();
}

bool LumiTrackSegmentControl::isPose() const {
    return segment_ != nullptr && segment_->isTransition() == 0;
}

LumiTrackControl::LumiTrackControl(AnimTrack* track) : track_(track) {
    rebuildBars();
}

LumiTrackSegmentControl* LumiTrackControl::segmentControl(int i) const {
    return i >= 0 && i < barCount() ? bars_[static_cast<size_t>(i)].get() : nullptr;
}

int LumiTrackControl::indexOfSegmentControl(const LumiTrackSegmentControl* bar) const {
    for (int i = 0; i < barCount(); ++i)
        if (bars_[static_cast<size_t>(i)].get() == bar) return i;
    return -1;
}

int LumiTrackControl::firstSelectedSegment() const {
    for (int i = 0; i < barCount(); ++i)
        if (bars_[static_cast<size_t>(i)]->isSelected()) return i;
    return -1;
}

int LumiTrackControl::lastSelectedSegment() const {
    for (int i = barCount() - 1; i >= 0; --i)
        if (bars_[static_cast<size_t>(i)]->isSelected()) return i;
    return -1;
}

int LumiTrackControl::selectedSegmentCount() const {
    return static_cast<int>(
        std::count_if(bars_.begin(), bars_.end(), [](const auto& b) { return b->isSelected(); }));
}

bool LumiTrackControl::hasSelectedSegment() const {
    return (track_ != nullptr && track_->isActive()) || firstSelectedSegment() >= 0;
}

// Switching the row on leaves its bars' selection as it is; only switching off reaches them.
void LumiTrackControl::setSelected(bool on) {
    if (track_ != nullptr) track_->setActive(on);
    if (!on) selectAllBars(false);
}

void LumiTrackControl::selectAllBars(bool on) {
    for (auto& bar : bars_)
        bar->select(on);
}

// Makes new bar objects, so uncommitted label edits and drag data of the old ones are lost.
void LumiTrackControl::rebuildBars() {
    // The bar whose segment the Animation Controls show keeps its mark while the segment stays.
    const AnimTrackSegment* current = nullptr;
    // The marked segment must be noted before the bars are cleared. Its pointer is only compared,
    // never followed, so it may belong to a segment that has since gone.
    for (const auto& bar : bars_)
        if (bar->isCurrent()) current = bar->segment();
    bars_.clear();
    if (track_ == nullptr) return;
    for (AnimTrackSegment* s : track_->segments()) {
        bars_.push_back(std::make_unique<LumiTrackSegmentControl>(s));
        if (s == current) bars_.back()->setCurrent(true);
    }
}

void LumiTrackControl::deleteSegmentBarAt(int i) {
    if (i < 0 || i >= barCount()) return;
    // The bar shows segment i: both go together so row and track stay in step.
    bars_.erase(bars_.begin() + i);
    if (track_ != nullptr && i < track_->segmentCount()) track_->removeSegmentAt(i);
}

void LumiTrackControl::deleteSelectedSegmentBars() {
    // Runs from the end, since erasing bar i shifts the later ones down. Going upwards with bars 1
    // and 2 selected, bar 2 would slip into place 1 and be passed over.
    for (int i = barCount() - 1; i >= 0; --i)
        if (bars_[static_cast<size_t>(i)]->isSelected()) deleteSegmentBarAt(i);
}

void LumiTrackControl::deleteSegmentsInRange(int first, int last) {
    for (int i = barCount() - 1; i >= 0; --i) {
        const AnimTrackSegment* s = bars_[static_cast<size_t>(i)]->segment();
        // Both ends are inclusive: a segment over frames 10 to 20 is deleted for the range 20 to
        // 30 but kept for 21 to 30.
        if (s != nullptr && s->startFrame() <= last && s->endFrame() >= first)
            deleteSegmentBarAt(i);
    }
}

void LumiTrackControl::sortSegmentBars() {
    // Every bar must have a segment here, as the comparison reads it unchecked. Bars with the same
    // start frame keep their order.
    std::stable_sort(bars_.begin(), bars_.end(), [](const auto& a, const auto& b) {
        return a->segment()->startFrame() < b->segment()->startFrame();
    });
    if (track_ == nullptr) return;
    std::vector<AnimTrackSegment*> order;
    order.reserve(bars_.size());
    for (const auto& bar : bars_)
        order.push_back(bar->segment());
    // The track takes over the bars' new order, so that bar j shows segment j again.
    track_->reorderSegments(order);
}

LumiTrackControl* LumiMultiTrackControl::row(int i) const {
    return i >= 0 && i < rowCount() ? rows_[static_cast<size_t>(i)].get() : nullptr;
}

int LumiMultiTrackControl::indexOfRow(const LumiTrackControl* row) const {
    for (int i = rowCount() - 1; i >= 0; --i)
        if (rows_[static_cast<size_t>(i)].get() == row) return i;
    return -1;
}

LumiTrackControl* LumiMultiTrackControl::addTrackRow(AnimTrack* track, int index) {
    auto made = std::make_unique<LumiTrackControl>(track);
    LumiTrackControl* row = made.get();
    // The end is the default place; only the two cases below move the row. With four rows and
    // index 1, a light row goes in at place 2.
    size_t at = rows_.size();
    if (track != nullptr && track->trackType() == AnimTrack::kCameraTrack)
        at = 0;
    else if (track != nullptr && track->trackType() != AnimTrack::kObjectTrack && index >= 0 &&
             index < rowCount())
        at = static_cast<size_t>(index) + 1;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
    return row;
}

LumiTrackControl* LumiMultiTrackControl::appendRow(AnimTrack* track) {
    rows_.push_back(std::make_unique<LumiTrackControl>(track));
    return rows_.back().get();
}

void LumiMultiTrackControl::clearRows() {
    rows_.clear();
}

void LumiMultiTrackControl::removeRow(int i) {
    if (i >= 0 && i < rowCount()) rows_.erase(rows_.begin() + i);
}

// Spans touching in a single frame collide: a segment over 10 to 20 blocks 20 to 25 but not 21 to
// 25. The default skip range of -1 to -1 leaves out no bar, since indices start at 0.
bool LumiTrackControl::isSpanFree(int first, int last, int skipFrom, int skipTo) const {
    for (int i = 0; i < barCount(); ++i) {
        if (i >= skipFrom && i <= skipTo) continue;
        const LumiTrackSegmentControl& bar = *bars_[static_cast<size_t>(i)];
        const AnimTrackSegment* s = bar.segment();
        if (s == nullptr) continue;
        // A bar copied by a free move leaves its segment where the drag began.
        const int start = bar.drag.freeMove ? bar.drag.start : s->startFrame();
        const int end = bar.drag.freeMove ? bar.drag.end : s->endFrame();
        if (start <= last && end >= first) return false;
    }
    return true;
}

void LumiMultiTrackControl::setGeometry(int firstVisibleFrame, double pixelsPerFrame) {
    firstVisibleFrame_ = firstVisibleFrame;
    // A zero, negative, infinite or NaN scale is ignored and the last good one stays, because
    // frameAtPixel divides by it.
    if (pixelsPerFrame > 0.0 && std::isfinite(pixelsPerFrame)) pixelsPerFrame_ = pixelsPerFrame;
}

int LumiMultiTrackControl::frameAtPixel(int x) const {
    // Rounds down rather than towards zero, so pixels left of the first visible frame belong to
    // earlier frames. With first frame 10 and 4 pixels per frame, x = 7 gives 11 and x = -1 gives
    // 9; a plain cast would give 10 for the latter.
    return firstVisibleFrame_ + static_cast<int>(std::floor(x / pixelsPerFrame_));
}

int LumiMultiTrackControl::pixelOfFrame(int frame) const {
    // Rounds to the nearest pixel: at 1.5 pixels per frame, the frame after the first visible one
    // begins at pixel 2.
    return static_cast<int>(std::lround((frame - firstVisibleFrame_) * pixelsPerFrame_));
}

// A bar that is not in this row is ignored. The track's own active flag is left untouched.
void LumiTrackControl::selectSegmentBar(LumiTrackSegmentControl* bar, bool select, bool extend) {
    const int at = indexOfSegmentControl(bar);
    if (at < 0) return;
    if (!extend) {
        for (auto& b : bars_)
            b->select(false);
        bar->select(select);
        return;
    }
    if (!select) {
        bar->select(false);
        return;
    }
    // The run covers the old selection's outer ends and the clicked bar, filling gaps. With bars 2
    // and 5 selected, a click on 8 selects 2 to 8 and a click on 3 selects 2 to 5. With nothing
    // selected it is the clicked bar alone.
    const int first = firstSelectedSegment();
    const int last = lastSelectedSegment();
    const int from = first < 0 ? at : std::min(first, at);
    const int to = last < 0 ? at : std::max(last, at);
    for (int i = from; i <= to; ++i)
        bars_[static_cast<size_t>(i)]->select(true);
}
