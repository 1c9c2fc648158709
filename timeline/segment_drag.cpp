// Moving and resizing segments from the timeline: edge drags, group moves, scaling a selected
// run, snapping to markers, and the agreement of several dragged rows on one movement. Every
// step starts again from the frames recorded when the drag began, so the result depends only on
// where the pointer is, never on the path it took.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "anim/track_segment.h"
#include "timeline/timeline_rows.h"
#include "timeline/timeline_services.h"
#include "timeline/track_manager.h"

namespace drag_detail {

// A frame that is NaN or infinite becomes 0, because casting such a value to int is undefined.
// Fractions are cut toward zero, so 12.9 gives 12.
int dragFrame(double frame) {
    return std::isfinite(frame) ? static_cast<int>(std::trunc(frame)) : 0;
}

// Limits the value to the int range before the cast, so a huge scale factor saturates at INT_MAX
// or INT_MIN instead of overflowing. Within the range it cuts toward zero: callers that want
// rounding add 0.5 first.
int dragInt(double v) {
    return v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : static_cast<int>(std::trunc(v));
}

// Both ends are inclusive, so 10 to 14 has length 5. A last frame of first - 1 is a legal way to
// write an empty segment: 10 to 9 gives length 0, which the edge drags use when a segment is
// squeezed away.
void setSpan(AnimTrackSegment* s, int first, int last) {
    s->setStartFrame(first);
    s->setLength(last - first + 1);
}

// The segment covering the frame other than the bar's, else the nearest one ending before it.
LumiTrackSegmentControl* previousNeighbour(const LumiTrackControl& row,
                                           const LumiTrackSegmentControl* bar, int frame) {
    // Stays null when nothing lies before the frame, so callers must test the result. Bars without
    // a segment are passed over.
    LumiTrackSegmentControl* best = nullptr;
    for (int i = 0; i < row.barCount(); ++i) {
        LumiTrackSegmentControl* b = row.segmentControl(i);
        if (b == bar || b->segment() == nullptr) continue;
        const AnimTrackSegment* s = b->segment();
        // A covering segment wins at once over one that ends earlier. This matters during a drag:
        // if a bar recorded at 20 has been pulled to 25, its linked neighbour now runs to 24 and
        // covers frame 20, yet it is still the previous one.
        if (s->startFrame() <= frame && s->endFrame() >= frame) return b;
        if (s->endFrame() < frame &&
            (best == nullptr || s->endFrame() > best->segment()->endFrame()))
            best = b;
    }
    return best;
}

// The segment covering the frame other than the bar's, else the nearest one starting after it.
LumiTrackSegmentControl* nextNeighbour(const LumiTrackControl& row,
                                       const LumiTrackSegmentControl* bar, int frame) {
    // Mirror of previousNeighbour: a following segment whose start was pulled left during the drag
    // covers the recorded end frame and is found by the covering test, the others by the nearest
    // start.
    LumiTrackSegmentControl* best = nullptr;
    for (int i = 0; i < row.barCount(); ++i) {
        LumiTrackSegmentControl* b = row.segmentControl(i);
        if (b == bar || b->segment() == nullptr) continue;
        const AnimTrackSegment* s = b->segment();
        if (s->startFrame() <= frame && s->endFrame() >= frame) return b;
        if (s->startFrame() > frame &&
            (best == nullptr || s->startFrame() < best->segment()->startFrame()))
            best = b;
    }
    return best;
}

// The agreed pointer has three states. Null means the bar decides for itself and acts at once,
// kUndecided asks the handler to write its answer and change nothing lasting, and another value is
// the movement or scale it has to apply.
bool decided(const int* agreed) {
    return agreed != nullptr && *agreed != LumiTrackManager::kUndecided;
}

}  // namespace drag_detail

using namespace drag_detail;

int LumiTrackManager::snapToMarker(int frame) const {
    // The reach is a fiftieth of the visible frame range. With 500 frames in view it is 10, so a
    // marker 9 frames away attracts and one exactly 10 away does not, since the comparison below
    // is strict. With fewer than 50 frames in view the reach is 0 and nothing snaps.
    const int distance = (sceneVisibleFrameEnd() - sceneVisibleFrameStart()) / 50;
    long best = distance;
    int snapped = frame;
    for (int marker : markerFrames_) {
        const long d = std::labs(static_cast<long>(marker) - frame);
        if (d < best) {
            best = d;
            snapped = marker;
            if (d == 0) break;
        }
    }
    return snapped;
}

// Multiplies the start and end of each segment in all rows by the factor, then repairs collisions
// row by row. The new spans are worked out in a list first and written back last, so sorting and
// comparing see the old frames.
int LumiTrackManager::scaleSegmentTimes(double factor) {
    if (timelineControl_ == nullptr || !std::isfinite(factor)) return 0;
    struct Span {
        AnimTrackSegment* segment;
        int first;
        int last;
    };
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        std::vector<Span> spans;
        for (int i = 0; i < row->barCount(); ++i) {
            AnimTrackSegment* s = row->segmentControl(i)->segment();
            if (s == nullptr) continue;
            // Adding 0.5 before the cut rounds to the nearest frame. At factor 0.5, spans 0-9 and
            // 10-19 become 0-5 and 5-10, which share frame 5 and are separated below into 0-4 and
            // 5-10.
            spans.push_back({s, dragInt(s->startFrame() * factor + 0.5),
                             dragInt(s->endFrame() * factor + 0.5)});
        }
        // The collision pass compares each span with the one before it in the list, so the list
        // has to be in time order whatever the order of the bars. The stable sort keeps bar order
        // for equal starts.
        std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
            return a.segment->startFrame() < b.segment->startFrame();
        });
        // Rounding alone lets neighbours meet on one frame and short segments vanish under
        // them at a low rate: an earlier segment gives up its end to the next one's start while
        // it keeps a frame, otherwise the next one starts after it; every segment keeps a frame.
        for (size_t i = 0; i < spans.size(); ++i) {
            Span& here = spans[i];
            if (i > 0) {
                Span& before = spans[i - 1];
                if (here.first <= before.last) {
                    // Two one-frame segments at 1 and 2 scaled by 0.1 both round to frame 0. The
                    // earlier one cannot give up its single frame, so the second is moved to start
                    // at 1.
                    if (here.first > before.first)
                        before.last = here.first - 1;
                    else if (before.last < INT_MAX)
                        here.first = before.last + 1;
                }
            }
            // A start pushed to the right may have passed its own end, and an empty segment has
            // its end before its start; either way the span is widened to one frame. The next
            // round relies on this corrected end.
            here.last = std::max(here.last, here.first);
        }
        for (const Span& s : spans)
            setSpan(s.segment, s.first, s.last);
    }
    return 0;
}

// Searches row by row for the bar's owner. Returns null for a null bar, a missing timeline or a
// bar that is in no row, and writes indexOut only when the bar is found.
LumiTrackControl* LumiTrackManager::rowOfBar(const LumiTrackSegmentControl* bar,
                                             int* indexOut) const {
    if (timelineControl_ == nullptr || bar == nullptr) return nullptr;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        const int i = row->indexOfSegmentControl(bar);
        if (i >= 0) {
            if (indexOut != nullptr) *indexOut = i;
            return row;
        }
    }
    return nullptr;
}

// Works from the recorded span startAt to endAt, while the segment itself may already have been
// changed by earlier steps of the same drag. Returns -1 when the bar has no row or no segment,
// otherwise 0. The end stays at endAt; the touching or pushed previous segment gives up or gains
// the frames at the start.
int LumiTrackManager::moveSegmentStart(LumiTrackSegmentControl* bar, int startAt, int endAt,
                                       int previousStart, int previousEnd, bool linkedPrevious,
                                       bool pushPrevious, int offset, int explicitStart, bool snap,
                                       bool scale, int* agreed) {
    (void)previousStart;
    (void)previousEnd;
    LumiTrackControl* row = rowOfBar(bar, nullptr);
    if (row == nullptr || bar->segment() == nullptr) return -1;
    if (scale) return scaleSelectedRun(*row, true, offset, agreed);
    AnimTrackSegment* s = bar->segment();
    // The live start and length, as the last step left them. They are needed to restore the
    // segment after an asking pass, to see whether the previous segment touches it now, and to add
    // just this step's shift to the pixel offset.
    const int before = s->startFrame();
    const int beforeLength = s->length();
    setSpan(s, startAt, endAt);
    int start = 0;
    // A start given as a frame skips pixels, snapping and any agreed movement, and leaves the
    // segment at least one frame.
    if (explicitStart >= 0) {
        start = std::min(explicitStart, endAt);
    } else {
        const int left = timelineControl_->pixelOfFrame(startAt) + offset;
        start = timelineControl_->frameAtPixel(left);
        if (snap) start = snapToMarker(start);
        // The agreed value is a distance from the recorded start, not from the live one: with
        // startAt 20 and -3 agreed, the start becomes 17 on each repeated step.
        if (decided(agreed)) start = startAt + *agreed;
        // The current frame near the edge wins over markers.
        const double current = sceneCurrentFrame();
        if (current >= timelineControl_->frameAtPixel(left - 5) &&
            current <= timelineControl_->frameAtPixel(left + 5))
            start = dragFrame(current);
        // The start may go one frame past the end, which leaves the segment empty. A pose has to
        // keep one frame, so its start stops at endAt.
        start = std::min(start, endAt + 1);
        if (bar->isPose()) start = std::min(start, endAt);
    }
    start = std::max(start, 0);
    // The search uses the recorded start, so the same neighbour is found wherever the edge has
    // been dragged since.
    LumiTrackSegmentControl* previous = previousNeighbour(*row, bar, startAt);
    AnimTrackSegment* p = previous != nullptr ? previous->segment() : nullptr;
    bool follows = false;
    if (p != nullptr) {
        // The neighbour gives way when it is linked and touches the live start, or when pushing is
        // allowed and the new start has reached its end. Otherwise it is a wall, and the start
        // stops on the frame after it.
        follows = (p->endFrame() == before - 1 && linkedPrevious) ||
                  (pushPrevious && p->endFrame() >= start);
        // A neighbour that gives way can be shrunk down to nothing, with the start landing on its
        // own start, but a pose keeps one frame.
        if (follows)
            start = std::max(start, p->startFrame() + (previous->isPose() ? 1 : 0));
        else
            start = std::max(start, p->endFrame() + 1);
    }
    // The answer is taken after the limits have been applied, so it tells how far this row can
    // really go.
    if (agreed != nullptr && *agreed == kUndecided) {
        *agreed = start - startAt;
        // Undoes the reset to the recorded span. The applying pass compares the neighbour with the
        // live start, and would misjudge whether they touch if this pass left the segment changed.
        s->setStartFrame(before);
        s->setLength(beforeLength);
        return 0;
    }
    // Makes the neighbour end on the frame before the new start: one starting at 10 with a new
    // start of 25 gets length 15 and covers 10-24.
    if (follows) p->setLength(start - p->startFrame());
    setSpan(s, start, endAt);
    // The offset is a running sum over the drag, so each step adds the distance from the live
    // start it found, not from the recorded one.
    bar->drag.pixelOffset +=
        timelineControl_->pixelOfFrame(start) - timelineControl_->pixelOfFrame(before);
    refreshTimeline(row);
    return 0;
}

// Counterpart of moveSegmentStart for the right edge: the start stays at startAt and the next
// segment gives way or blocks. The agreed value is a distance from endAt.
int LumiTrackManager::moveSegmentEnd(LumiTrackSegmentControl* bar, int startAt, int endAt,
                                     int nextStart, int nextEnd, bool linkedNext, bool pushNext,
                                     int offset, int explicitEnd, bool snap, bool scale,
                                     int* agreed) {
    (void)nextStart;
    (void)nextEnd;
    LumiTrackControl* row = rowOfBar(bar, nullptr);
    if (row == nullptr || bar->segment() == nullptr) return -1;
    if (scale) return scaleSelectedRun(*row, false, offset, agreed);
    AnimTrackSegment* s = bar->segment();
    const int before = s->endFrame();
    const int beforeStart = s->startFrame();
    const int beforeLength = s->length();
    setSpan(s, startAt, endAt);
    int end = 0;
    if (explicitEnd >= 0) {
        // The explicit value is the frame after the end, so 30 makes 29 the last frame. A value at
        // or before the start leaves an empty segment.
        end = std::max(explicitEnd - 1, startAt - 1);
    } else {
        // The right edge of a bar is drawn where the following frame begins, so pixels and markers
        // are handled with the frame after the end. Snapping that frame puts the visible edge on
        // the marker; subtracting 1 then gives the inclusive end.
        const int right = timelineControl_->pixelOfFrame(endAt + 1) + offset;
        int after = timelineControl_->frameAtPixel(right);
        if (snap) after = snapToMarker(after);
        end = after - 1;
        if (decided(agreed)) end = endAt + *agreed;
        end = std::max(end, startAt - 1);
        const double current = sceneCurrentFrame();
        if (current >= timelineControl_->frameAtPixel(right - 5) &&
            current <= timelineControl_->frameAtPixel(right + 5))
            end = dragFrame(current);
    }
    // A pose cannot be emptied, even by an explicit end.
    if (bar->isPose()) end = std::max(end, startAt);
    LumiTrackSegmentControl* next = nextNeighbour(*row, bar, endAt);
    AnimTrackSegment* n = next != nullptr ? next->segment() : nullptr;
    bool follows = false;
    if (n != nullptr) {
        follows =
            (n->startFrame() == before + 1 && linkedNext) || (pushNext && end >= n->startFrame());
        // A neighbour that gives way keeps its own end, so the limit lets it shrink to nothing, or
        // to one frame if it is a pose. One that does not give way stops this end on the frame
        // before its start.
        if (follows)
            end = std::min(end, n->endFrame() - (next->isPose() ? 1 : 0));
        else
            end = std::min(end, n->startFrame() - 1);
    }
    if (agreed != nullptr && *agreed == kUndecided) {
        *agreed = end - endAt;
        // Puts back the live span for the applying pass, which tests the neighbour against the
        // live end.
        s->setStartFrame(beforeStart);
        s->setLength(beforeLength);
        return 0;
    }
    if (follows) setSpan(n, end + 1, n->endFrame());
    setSpan(s, startAt, end);
    bar->drag.pixelOffset +=
        timelineControl_->pixelOfFrame(end + 1) - timelineControl_->pixelOfFrame(before + 1);
    refreshTimeline(row);
    return 0;
}

// Stretches or shrinks the selected run of a row around its far edge, always from the recorded
// frames. The rows agree on a factor instead of a frame distance, so runs of different lengths
// scale in proportion. A row without a selected run gives no answer.
int LumiTrackManager::scaleSelectedRun(LumiTrackControl& row, bool atStart, int offset,
                                       int* agreed) {
    const int first = row.firstSelectedSegment();
    const int last = row.lastSelectedSegment();
    if (first < 0 || last < first) return 0;
    auto startOf = [&row](int i) { return row.segmentControl(i)->drag.start; };
    auto endOf = [&row](int i) { return row.segmentControl(i)->drag.end; };
    const int S = startOf(first);
    const int E = endOf(last);
    const int W = E - S + 1;
    if (W <= 0) return 0;
    LumiTrackSegmentControl* previous = first > 0 ? row.segmentControl(first - 1) : nullptr;
    LumiTrackSegmentControl* next =
        last + 1 < row.barCount() ? row.segmentControl(last + 1) : nullptr;
    double r = 1.0;
    if (decided(agreed)) {
        // The agreement is carried in ints, so the factor travels multiplied by 100000: 0.5 is
        // passed as 50000.
        r = *agreed / 100000.0;
    } else if (atStart) {
        int start = timelineControl_->frameAtPixel(timelineControl_->pixelOfFrame(S) + offset);
        // The previous segment keeps at least its first recorded frame; without one, the run may
        // reach frame 0.
        start = std::max(start, previous != nullptr ? previous->drag.start + 1 : 0);
        // Leaves the run one frame more than it has segments, so three segments keep at least four
        // frames.
        start = std::min(start, E - (last - first) - 1);
        // With a run of 10-29 and its start dragged to 20, 10 of 20 frames remain and the factor
        // is 0.5.
        r = static_cast<double>(E - start + 1) / W;
    } else {
        int end =
            timelineControl_->frameAtPixel(timelineControl_->pixelOfFrame(E + 1) + offset) - 1;
        // The next segment keeps at least its last recorded frame; without one, a fixed frame
        // limits the stretch.
        end = std::min(end, next != nullptr ? next->drag.end - 1 : 1000000);
        // The run cannot become shorter than one frame per segment.
        end = std::max(end, S + (last - first));
        r = static_cast<double>(end - S + 1) / W;
    }
    if (agreed != nullptr && *agreed == kUndecided) {
        *agreed = dragInt(r * 100000.0);
        // No span has been touched yet, so unlike the edge handlers there is nothing to restore.
        return 0;
    }
    int previousNewEnd = 0;
    int firstNewStart = 0;
    for (int i = first; i <= last; ++i) {
        LumiTrackSegmentControl* bar = row.segmentControl(i);
        const int s0 = bar->drag.start;
        const int e0 = bar->drag.end;
        // Distances are scaled from the edge that stays put, E when the start is dragged and S
        // when the end is. With S at 10 and factor 0.5, a segment recorded at 20 starts at 15.
        int start = atStart ? dragInt(E - (E - s0) * r) : dragInt(S + (s0 - S) * r);
        int end = atStart ? dragInt(E - (E - e0) * r) : dragInt(S + (e0 - S) * r);
        // Segments that touched keep touching.
        if (i > first && endOf(i - 1) == s0 - 1) start = previousNewEnd + 1;
        // The scaled end may lie before a start that was set right after the previous segment, so
        // the end is raised to keep one frame.
        end = std::max(end, start);
        // Has to be read before the span is written, since the pixel offset adds up the shift of
        // each step.
        const int oldLeft = timelineControl_->pixelOfFrame(bar->segment()->startFrame());
        setSpan(bar->segment(), start, end);
        bar->drag.pixelOffset += timelineControl_->pixelOfFrame(start) - oldLeft;
        if (i == first) firstNewStart = start;
        previousNewEnd = end;
    }
    if (atStart && previous != nullptr) {
        // A neighbour that touched the run follows it both ways. Any other is cut back just while
        // the run reaches into it: recorded at 0-5 it ends at 3 when the run starts at 4, and gets
        // its 5 back when the run retreats to 8.
        const int end = previous->drag.end == S - 1
                            ? firstNewStart - 1
                            : std::min(previous->drag.end, firstNewStart - 1);
        setSpan(previous->segment(), previous->drag.start, end);
    }
    if (!atStart && next != nullptr) {
        // The same rule on the right: a touching neighbour follows the run's new end, another one
        // is trimmed while overlapped and otherwise returns to its recorded start. Its end never
        // changes.
        const int start = next->drag.start == E + 1
                              ? previousNewEnd + 1
                              : std::max(next->drag.start, previousNewEnd + 1);
        setSpan(next->segment(), start, next->drag.end);
    }
    return 0;
}

// Moves the group from firstBar to lastBar by one common distance. The target comes from the
// recorded frames and the offset, but the movement is measured from the live frames: recorded at
// 30, now at 27 and wanted at 25, the group moves by -2. The two link flags are references so that
// a jump can clear them for the rest of the drag.
int LumiTrackManager::moveSegments(LumiTrackSegmentControl* bar, int startAt, int endAt,
                                   LumiTrackSegmentControl* firstBar, int firstIndex,
                                   LumiTrackSegmentControl* lastBar, int lastIndex, int offset,
                                   bool& linkedPrevious, int previousStart, int previousEnd,
                                   bool& linkedNext, int nextStart, int nextEnd, bool snap,
                                   int* agreed) {
    int index = -1;
    LumiTrackControl* row = rowOfBar(bar, &index);
    if (row == nullptr || bar->segment() == nullptr) return -1;
    if (offset == 0) return 0;
    // The group is found again through its bars because an earlier jump may have re-sorted the row
    // and made the recorded indexes stale. If an end bar is missing or on the wrong side, the
    // dragged bar itself becomes that end.
    int fi = firstBar != nullptr ? row->indexOfSegmentControl(firstBar) : -1;
    int li = lastBar != nullptr ? row->indexOfSegmentControl(lastBar) : -1;
    if (fi < 0 || fi > index) fi = index;
    if (li < index) li = index;
    AnimTrackSegment* s = bar->segment();
    AnimTrackSegment* firstSeg = row->segmentControl(fi)->segment();
    AnimTrackSegment* lastSeg = row->segmentControl(li)->segment();
    const int ahead = s->startFrame() - firstSeg->startFrame();  // dragged start past the first
    const int behind = lastSeg->endFrame() - s->endFrame();      // last end past the dragged
    // A copy drag: the group moves freely and only tells whether it would land on free frames.
    const bool freeMove = bar->drag.freeMove;
    // Links count only while the group sits at its recorded position in the row; after a change of
    // order the bars beside it are other ones.
    const bool inPlace = fi == firstIndex;
    const bool linkP = linkedPrevious && inPlace;
    const bool linkN = linkedNext && li == lastIndex;
    LumiTrackSegmentControl* previous = fi > 0 ? row->segmentControl(fi - 1) : nullptr;
    LumiTrackSegmentControl* next =
        li + 1 < row->barCount() ? row->segmentControl(li + 1) : nullptr;
    int movement = 0;
    int unconstrained = 0;
    if (offset < 0) {
        int start =
            timelineControl_->frameAtPixel(timelineControl_->pixelOfFrame(startAt) + offset);
        if (snap) start = snapToMarker(start);
        // Keeps the whole group at or after frame 0: if the dragged bar starts 20 frames after the
        // first one, it cannot go below 20.
        start = std::max(start, ahead);
        // The movement before neighbours limit it, kept so the jump test below can tell whether
        // one held the group back.
        unconstrained = start - s->startFrame();
        if (previous != nullptr && !freeMove) {
            const int pose = previous->isPose() ? 1 : 0;
            // A linked previous segment shrinks as the group advances, so the limit is its start,
            // plus one frame for a pose.
            const int limit = linkP ? previousStart + pose : previousEnd + pose;
            start = std::max(start, limit + ahead);
        }
        movement = start - s->startFrame();
    } else {
        const int length = endAt - startAt;
        int end =
            timelineControl_->frameAtPixel(timelineControl_->pixelOfFrame(endAt + 1) + offset) - 1;
        // Snapping tests the dragged segment's start even when moving right. With length 9 and end
        // 34 the start is 25; a marker at 26 within reach moves the end to 35.
        if (snap) end = snapToMarker(end - length) + length;
        unconstrained = end - s->endFrame();
        if (next != nullptr && !freeMove) {
            const int pose = next->isPose() ? 1 : 0;
            const int limit = linkN ? nextEnd - pose : nextStart - pose;
            end = std::min(end, limit - behind);
        }
        movement = end - s->endFrame();
    }
    // Past a neighbour into free room, unless heading off an end of the row.
    bool jumped = false;
    const bool offEnd = (offset < 0 && fi == 0) || (offset > 0 && li == row->barCount() - 1);
    // The two movements differ only when a neighbour stopped the group. A row applying an agreed
    // movement does not jump, since that would take it away from the other rows.
    if (!freeMove && movement != unconstrained && !offEnd && !decided(agreed) &&
        row->isSpanFree(firstSeg->startFrame() + unconstrained,
                        lastSeg->endFrame() + unconstrained)) {
        movement = unconstrained;
        jumped = true;
    }
    if (agreed != nullptr && *agreed == kUndecided) {
        *agreed = movement;
        // A jump found in this pass is reflected in the answer alone; spans, links and bar order
        // stay as they were.
        return 0;
    }
    if (decided(agreed)) movement = *agreed;
    if (freeMove) {
        // The group's own spans at drag start count as taken: the copied segments stay there.
        const bool free =
            row->isSpanFree(firstSeg->startFrame() + movement, lastSeg->endFrame() + movement);
        for (int i = fi; i <= li; ++i)
            row->segmentControl(i)->drag.blocked = !free;
    }
    // The movement is relative to the live frames, so it is added to them and not to the recorded
    // starts. One distance for all keeps the spacing inside the group.
    for (int i = fi; i <= li; ++i) {
        LumiTrackSegmentControl* b = row->segmentControl(i);
        b->segment()->setStartFrame(b->segment()->startFrame() + movement);
        b->drag.pixelOffset +=
            timelineControl_->pixelOfFrame(movement) - timelineControl_->pixelOfFrame(0);
    }
    if (jumped) {
        // Linked neighbours go back where they were; the row is put in time order again.
        if (linkP && previous != nullptr) setSpan(previous->segment(), previousStart, previousEnd);
        if (linkN && next != nullptr) setSpan(next->segment(), nextStart, nextEnd);
        linkedPrevious = false;
        linkedNext = false;
        row->sortSegmentBars();
        return 0;
    }
    // Linked neighbours stretch or shrink to keep touching the group: the previous one keeps its
    // start and the next one its end. This comes after the move because it reads the group's new
    // frames.
    if (inPlace && !freeMove) {
        if (linkP && previous != nullptr)
            setSpan(previous->segment(), previous->segment()->startFrame(),
                    firstSeg->startFrame() - 1);
        if (linkN && next != nullptr)
            setSpan(next->segment(), lastSeg->endFrame() + 1, next->segment()->endFrame());
    }
    return 0;
}

// Sets a start outside a drag by passing the live span as the recorded one and no agreement, so it
// applies at once. The previous segment follows if it touches and is pushed if overlapped. The
// frame must not be negative, as a negative value counts as no explicit start.
int LumiTrackManager::setRowSegmentStart(LumiTrackSegmentControl* bar, int frame) {
    if (bar == nullptr || bar->segment() == nullptr) return -1;
    const AnimTrackSegment* s = bar->segment();
    return moveSegmentStart(bar, s->startFrame(), s->endFrame(), -1, -1, true, true, 0, frame,
                            false, false, nullptr);
}

// Takes the frame after the end: 30 makes the segment end at 29. A touching next segment follows
// and an overlapped one is pushed. Negative values again count as not given.
int LumiTrackManager::setRowSegmentEnd(LumiTrackSegmentControl* bar, int frameAfterEnd) {
    if (bar == nullptr || bar->segment() == nullptr) return -1;
    const AnimTrackSegment* s = bar->segment();
    return moveSegmentEnd(bar, s->startFrame(), s->endFrame(), -1, -1, true, true, 0, frameAfterEnd,
                          false, false, nullptr);
}

// Picks the answer nearest to zero among answers of one sign, so the most restricted row sets the
// pace: -8, -3, -5 gives -3, and scale factors 150000 and 120000 give 120000. Once an answer is 0
// it stays, holding all rows still. Rows without an answer are skipped.
int LumiTrackManager::combineDragAnswers(const std::vector<int>& answers) {
    int best = kUndecided;
    for (int a : answers) {
        if (a == kUndecided) continue;
        if (best == kUndecided || (best < 0 && a > best) || (best > 0 && a < best)) best = a;
    }
    return best == kUndecided ? 0 : best;
}

// --- the drag protocol ---

int LumiTrackManager::beginSegmentDrag(int pointerX, LumiTrackSegmentControl* clicked, int mode,
                                       bool multiRow, bool freeMove) {
    (void)multiRow;
    dragAnchor_ = pointerX;
    dragMode_ = mode;
    if (timelineControl_ == nullptr) return 0;
    // All bars are recorded, selected or not, because the handlers also need the original frames
    // of the neighbours.
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        LumiTrackControl* row = timelineControl_->row(r);
        const int firstSel = row->firstSelectedSegment();
        const int lastSel = row->lastSelectedSegment();
        for (int i = 0; i < row->barCount(); ++i) {
            LumiTrackSegmentControl* b = row->segmentControl(i);
            const AnimTrackSegment* s = b->segment();
            if (s == nullptr) continue;
            LumiTrackSegmentControl::DragStart& d = b->drag;
            // Starts from a fresh record, which drops the pixel offset and the copy marks of the
            // last drag. It also resets the scale flag, so a caller that wants scaling has to set
            // it after this call.
            d = LumiTrackSegmentControl::DragStart();
            d.start = s->startFrame();
            d.end = s->endFrame();
            d.mode = mode;
            // A selected bar moves with the row's selected run, any other bar alone.
            const bool inRun = b->isSelected() && firstSel >= 0;
            // The run goes from the first to the last selected bar and includes any unselected
            // bars between them.
            d.firstIndex = inRun ? firstSel : i;
            d.lastIndex = inRun ? lastSel : i;
            d.firstBar = row->segmentControl(d.firstIndex);
            d.lastBar = row->segmentControl(d.lastIndex);
        }
        // A second pass, since the record of the bar to the right must be filled in before it can
        // be read here.
        for (int i = 0; i < row->barCount(); ++i) {
            LumiTrackSegmentControl::DragStart& d = row->segmentControl(i)->drag;
            if (const LumiTrackSegmentControl* p = row->segmentControl(d.firstIndex - 1)) {
                d.previousStart = p->drag.start;
                d.previousEnd = p->drag.end;
                // Linked means touching without a gap, as with 0-9 and 10-19. It is fixed at the
                // press, so segments that meet later in the drag do not become linked.
                d.linkedPrevious = p->drag.end == d.firstBar->drag.start - 1;
            }
            if (const LumiTrackSegmentControl* n = row->segmentControl(d.lastIndex + 1)) {
                d.nextStart = n->drag.start;
                d.nextEnd = n->drag.end;
                d.linkedNext = n->drag.start == d.lastBar->drag.end + 1;
            }
        }
    }
    // A copy drag marks the bars that move: the clicked bar's group and, when the clicked bar is
    // selected, the selected runs of the other rows. At the press the copies would land on the
    // segments they copy, so they start blocked.
    if (freeMove && mode == 3 && clicked != nullptr) {
        LumiTrackControl* clickedRow = rowOfBar(clicked, nullptr);
        for (int r = 0; r < timelineControl_->rowCount(); ++r) {
            LumiTrackControl* row = timelineControl_->row(r);
            if (row != clickedRow && !(clicked->isSelected() && row->firstSelectedSegment() >= 0))
                continue;
            // The clicked bar's own group may be that bar alone when it is not selected; in the
            // other rows the first selected bar's record describes the whole run.
            const LumiTrackSegmentControl::DragStart& group =
                row == clickedRow ? clicked->drag : row->firstSelectedBar()->drag;
            for (int i = group.firstIndex; i <= group.lastIndex; ++i) {
                row->segmentControl(i)->drag.freeMove = true;
                row->segmentControl(i)->drag.blocked = true;
            }
        }
    }
    return 0;
}

// Feeds a bar's recorded frames to the handler for the current mode: 1 drags the start, 2 the end,
// 3 moves the group. Edge drags pass -1 for no explicit frame and never push, so an unlinked
// neighbour blocks the edge. The links go to moveSegments by reference and are changed in the
// bar's record.
int LumiTrackManager::runDragHandler(LumiTrackSegmentControl* bar, int offset, bool multiRow,
                                     int* agreed) {
    (void)multiRow;
    LumiTrackSegmentControl::DragStart& d = bar->drag;
    const bool snap = !markerFrames_.empty();
    switch (dragMode_) {
        case 1:
            return moveSegmentStart(bar, d.start, d.end, d.previousStart, d.previousEnd,
                                    d.linkedPrevious, false, offset, -1, snap, d.scale, agreed);
        case 2:
            return moveSegmentEnd(bar, d.start, d.end, d.nextStart, d.nextEnd, d.linkedNext, false,
                                  offset, -1, snap, d.scale, agreed);
        case 3:
            return moveSegments(bar, d.start, d.end, d.firstBar, d.firstIndex, d.lastBar,
                                d.lastIndex, offset, d.linkedPrevious, d.previousStart,
                                d.previousEnd, d.linkedNext, d.nextStart, d.nextEnd, snap, agreed);
        default:
            return 0;
    }
}

// One pointer step. With several rows involved each is asked first, the answers are combined, and
// then all apply the same value; a single bar decides and moves in one call.
int LumiTrackManager::dragSegments(int pointerX, LumiTrackSegmentControl* clicked, bool multiRow) {
    int clickedRowIndex = -1;
    LumiTrackControl* clickedRow = rowOfBar(clicked, &clickedRowIndex);
    if (clickedRow == nullptr) return 0;
    const int offset = pointerX - dragAnchor_;
    std::vector<LumiTrackSegmentControl*> bars = {clicked};
    // Moves take in the selected runs of other rows by themselves, edge drags only in multi-row
    // mode.
    const bool together = dragMode_ == 3 || (dragMode_ != 0 && multiRow);
    if (together && clicked->isSelected()) {
        for (int r = 0; r < timelineControl_->rowCount(); ++r) {
            LumiTrackControl* row = timelineControl_->row(r);
            if (row == clickedRow || !row->hasSelectedSegment()) continue;
            // One bar stands for each further row, because moveSegments and scaleSelectedRun
            // handle the whole run from it.
            if (LumiTrackSegmentControl* b = row->firstSelectedBar()) bars.push_back(b);
        }
    }
    if (bars.size() == 1) {
        runDragHandler(clicked, offset, multiRow, nullptr);
        if (multiRow) spreadBlockedMarks();
        return 0;
    }
    std::vector<int> answers;
    for (LumiTrackSegmentControl* b : bars) {
        // Has to be reset for each bar, since a value left by the row before would make this one
        // apply it instead of answering.
        int answer = kUndecided;
        runDragHandler(b, offset, multiRow, &answer);
        answers.push_back(answer);
    }
    const int agreed = combineDragAnswers(answers);
    for (LumiTrackSegmentControl* b : bars) {
        int value = agreed;
        runDragHandler(b, offset, multiRow, &value);
    }
    if (multiRow) spreadBlockedMarks();
    return 0;
}

// Makes a copy drag blocked as a whole: if one bar would land on taken frames, all bars marked as
// copies are marked blocked. It runs after the handlers, which set the mark for their own row.
void LumiTrackManager::spreadBlockedMarks() {
    bool any = false;
    for (int r = 0; r < timelineControl_->rowCount() && !any; ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        for (int i = 0; i < row->barCount() && !any; ++i)
            any = row->segmentControl(i)->drag.blocked;
    }
    if (!any) return;
    for (int r = 0; r < timelineControl_->rowCount(); ++r) {
        const LumiTrackControl* row = timelineControl_->row(r);
        for (int i = 0; i < row->barCount(); ++i) {
            LumiTrackSegmentControl::DragStart& d = row->segmentControl(i)->drag;
            if (d.freeMove) d.blocked = true;
        }
    }
}

// Finishes the drag: restores time order, recomputes tracks if a span differs from its record, and
// refreshes the display. A press and release without movement skips the recomputing.
int LumiTrackManager::endSegmentDrag(LumiTrackSegmentControl* clicked, bool multiRow) {
    LumiTrackControl* clickedRow = rowOfBar(clicked, nullptr);
    if (clickedRow == nullptr) return 0;
    // A bar changed when its segment no longer has the span it had when the drag began.
    auto moved = [](const LumiTrackSegmentControl* b) {
        const AnimTrackSegment* s = b->segment();
        return s != nullptr && (s->startFrame() != b->drag.start || s->endFrame() != b->drag.end);
    };
    bool changed = false;
    // The same test as in dragSegments, so the rows checked here include those that may have
    // moved.
    if (dragMode_ == 3 || (dragMode_ != 0 && multiRow)) {
        for (int r = 0; r < timelineControl_->rowCount(); ++r) {
            LumiTrackControl* row = timelineControl_->row(r);
            if (row != clickedRow && row->firstSelectedSegment() < 0) continue;
            for (int i = 0; i < row->barCount(); ++i)
                changed = changed || moved(row->segmentControl(i));
            // Sorting is done for each of these rows even after a change was found. It cannot
            // disturb the comparison, as each record belongs to its bar and not to an index.
            row->sortSegmentBars();
        }
    } else {
        changed = moved(clicked);
    }
    if (changed) {
        int first = -1;
        int last = -1;
        for (int r = 0; r < timelineControl_->rowCount(); ++r) {
            if (!timelineControl_->row(r)->hasSelectedSegment()) continue;
            if (first < 0) first = r;
            last = r;
        }
        // Without a selection just the clicked row can have changed. Otherwise the whole range
        // between the first and last selected rows is recomputed, including unselected rows inside
        // it.
        if (first < 0) {
            recomputeTracks(clickedRow);
        } else {
            for (int r = first; r <= last; ++r)
                recomputeTracks(timelineControl_->row(r));
        }
        timelineUserInterface().refreshPanel(TimelinePanel::timeline);
        // The ruler keeps its frame; the panel only updates.
        timelineUserInterface().showFrame(-1, false);
        updateAnimation(sceneCurrentFrame(), true, 0, true);
    }
    // The preview shows the drop whether or not anything moved.
    timelineUserInterface().refreshPanel(TimelinePanel::preview);
    // With mode 0 a late pointer step reaches no handler, until the next beginSegmentDrag sets a
    // mode.
    dragMode_ = 0;
    return 0;
}
