#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AnimTrack;
class AnimTrackSegment;

// The timeline's rows and bars as a model the timeline panel draws: row i shows the main scene's
// track i, bar j of a row shows segment j of its track. The tracks and segments are the source of
// truth; the bars own the selection and write it through into their segments.

class LumiTrackSegmentControl {
  public:
    explicit LumiTrackSegmentControl(AnimTrackSegment* segment);
    AnimTrackSegment* segment() const { return segment_; }
    void setSegment(AnimTrackSegment* segment) { segment_ = segment; }
    bool isSelected() const { return selected_; }
    bool isCurrent() const { return current_; }
    // Writes through into the segment; the current mark is the bar's alone.
    void select(bool on);
    void setCurrent(bool on);
    bool isPose() const;
    // The bar's inline label editor: text typed there becomes the segment's label only when
    // committed (the panel commits every bar before a command).
    void editLabel(std::string text) { pendingLabel_ = std::move(text); }
    bool hasLabelEdit() const { return pendingLabel_.has_value(); }
    void commitLabel();

    // What a drag starts from: the segment's frames, the moved group's first and last bars and
    // their indices, the neighbours' frames and whether each touched the group, and the bar's
    // running pixel offset. A copy drag moves its bars in free-move mode, blocked while their
    // frames are taken; both marks stay until the next drag begins, for the bars' mouse-up.
    struct DragStart {
        int start = 0;
        int end = -1;
        LumiTrackSegmentControl* firstBar = nullptr;
        int firstIndex = -1;
        LumiTrackSegmentControl* lastBar = nullptr;
        int lastIndex = -1;
        int previousStart = -1;
        int previousEnd = -1;
        bool linkedPrevious = false;
        int nextStart = -1;
        int nextEnd = -1;
        bool linkedNext = false;
        int pixelOffset = 0;
        bool freeMove = false;
        bool blocked = false;
        bool scale = false;
        int mode = 0;
    };
    DragStart drag;

  private:
    AnimTrackSegment* segment_;
    bool selected_ = false;
    bool current_ = false;
    std::optional<std::string> pendingLabel_;
};

class LumiTrackControl {
  public:
    explicit LumiTrackControl(AnimTrack* track);
    AnimTrack* track() const { return track_; }
    int barCount() const { return static_cast<int>(bars_.size()); }
    // None outside 0..count-1.
    LumiTrackSegmentControl* segmentControl(int i) const;
    int indexOfSegmentControl(const LumiTrackSegmentControl* bar) const;
    int firstSelectedSegment() const;
    int lastSelectedSegment() const;
    int selectedSegmentCount() const;
    // Its own selection (the track's active flag) or a selected bar.
    bool hasSelectedSegment() const;
    // Clearing the row's own selection clears its bars' too.
    void setSelected(bool on);
    void selectAllBars(bool on);
    // A click: without extend only the bar takes the select state; with extend and select the
    // run from the row's selection to the bar is selected.
    void selectSegmentBar(LumiTrackSegmentControl* bar, bool select, bool extend);

    // One bar per segment of the track, in segment order, keeping the segments' selection.
    void rebuildBars();
    // Deletes bars with their segments, closing up the track's segment list.
    void deleteSegmentBarAt(int i);
    void deleteSelectedSegmentBars();
    // Every segment overlapping first..last.
    void deleteSegmentsInRange(int first, int last);
    // Puts the bars and the track's segments in start-frame order.
    void sortSegmentBars();
    // Whether no segment of the row meets first..last, the bars from..to left out (none: -1); a
    // bar in free-move mode counts with its span at drag start.
    bool isSpanFree(int first, int last, int skipFrom = -1, int skipTo = -1) const;
    LumiTrackSegmentControl* firstSelectedBar() const {
        return segmentControl(firstSelectedSegment());
    }

  private:
    AnimTrack* track_;
    std::vector<std::unique_ptr<LumiTrackSegmentControl>> bars_;
};

class LumiMultiTrackControl {
  public:
    // The frames under pixels and back: frame f begins at (f - first visible) x pixels per
    // frame; a bar's right edge lies at the frame after its last.
    void setGeometry(int firstVisibleFrame, double pixelsPerFrame);
    int frameAtPixel(int x) const;
    int pixelOfFrame(int frame) const;

    int rowCount() const { return static_cast<int>(rows_.size()); }
    LumiTrackControl* row(int i) const;
    int indexOfRow(const LumiTrackControl* row) const;
    // Camera-track rows become row 0, light and warp rows go after the row at the index (at the
    // end for -1 or an index out of range), object rows at the end.
    LumiTrackControl* addTrackRow(AnimTrack* track, int index);
    // A row at the end whatever the track's kind (the rebuild, which follows the track order).
    LumiTrackControl* appendRow(AnimTrack* track);
    void clearRows();
    void removeRow(int i);

  private:
    std::vector<std::unique_ptr<LumiTrackControl>> rows_;
    int firstVisibleFrame_ = 0;
    double pixelsPerFrame_ = 1.0;
};
