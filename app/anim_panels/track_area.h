#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/anim_panels/layer_list.h"
#include "app/anim_panels/track_commands.h"
#include "timeline/timeline_rows.h"
#include "toolkit/vl_window.h"

class AnimTrack;
class LumiTrackManager;
class AnimTrackSegment;
class vlEditField;
class vlPictureButton;
class vlScrollbar;
class vlTimeline;
namespace plat {
class Canvas;
}

// The timeline's track area ("Tracks"): the time ruler over the stack of track rows, each row
// drawing its track's segments as bars, the layer column on the left (a layer list of one track
// layer per row, scrolled with the rows), the row scroll bar on the right and, along the bottom,
// the three zoom keys and the time scroll bar. It keeps the rows-and-bars model the track manager
// edits, and turns presses, drags and releases on the bars into the manager's drag protocol: one
// undo level before the first change of a drag.
class LumiTrackArea : public vlWindow {
  public:
    static constexpr int kHeaderHeight = 24;
    static constexpr int kHeaderGap = 5;
    static constexpr int kRowHeight = 20;
    static constexpr int kScrollBarSize = 16;
    static constexpr int kLayerColumnWidth = 200;
    static constexpr int kRowsTop = kHeaderGap + kHeaderHeight;
    static constexpr int32_t kRulerId = 10016;
    static constexpr int32_t kRenameId = 10101;
    static constexpr int32_t kFrameFieldId = 10079;
    static constexpr int32_t kZoomInId = 10013;
    static constexpr int32_t kZoomOutId = 10014;
    static constexpr int32_t kZoomToFitId = 10015;
    static constexpr int32_t kTimeScrollId = 10018;
    static constexpr int32_t kRowScrollId = 10019;
    // The track manager's notice before it changes the row selection: open renames land first.
    static constexpr int32_t kCommitRenamesId = 10026;
    static constexpr int32_t kLayerListId = 10028;

    LumiTrackArea(const vlRect& bounds, vlWindow* parent, LumiTrackManager* manager);
    ~LumiTrackArea() override;
    std::string className() const override { return "LumiMultiTrackControl"; }

    LumiMultiTrackControl& rows() { return rows_; }
    LumiLayerList* layerList() const { return layerList_.get(); }
    vlTimeline* ruler() const { return ruler_.get(); }
    LumiTrackManager* manager() const { return manager_; }

    // Width of every row: the client width less the layer column and the scroll bar.
    int rowWidth() const;
    // Rows at least partly visible in a height (the client height when h < 1).
    int visibleRowCount(int h = 0) const;
    int firstVisibleRow() const { return firstRow_; }
    // Shows the rows from first on (kept within the rows there are); the row scroll bar follows.
    void scrollToRow(int first);
    // The rows the row scroll bar can move over: its maximum less its minimum.
    int scrollRange() const;
    // The row scroll bar's range from the rows; the time scroll bar's from the visible span, up
    // to two seconds past the last used frame; then a redraw.
    void updateScrollBars();
    vlScrollbar* timeScrollBar() const { return timeScroll_.get(); }
    vlScrollbar* rowScrollBar() const { return rowScroll_.get(); }
    vlPictureButton* zoomButton(int32_t id) const;
    // The column pictures over the layer column: visibility, solo and lock.
    vlPictureButton* columnIcon(int i) const {
        return i >= 0 && i < 3 ? columnIcons_[static_cast<size_t>(i)].get() : nullptr;
    }
    // Top of row i in the area (rows above the first visible one lie above the band).
    int rowTop(int i) const;
    // The bar's rectangle in the area's coordinates.
    vlRect barRect(int row, int bar) const;
    // The row and bar under a point of the area (-1 when none).
    void hitTest(int x, int y, int* rowOut, int* barOut) const;

    // Places the ruler and the rows for the client size, and the time scale the drags use.
    void layout();
    // The scene's frame range, work area, visible span and current frame into the ruler.
    void syncRuler();
    // One row per track, one bar per segment, the selection kept; then the layer column and a
    // redraw.
    void rebuild();
    // The layer column afresh from the rows' tracks: one track layer per row, in row order; the
    // track and its node named alike, and an object track without a node given a null as one.
    void rebuildLayers();
    // The layer column rebuilt when the rows' tracks are no longer those it shows, else its rows
    // re-read from their members.
    void syncLayers();
    // Empties the rows and the layer column before the scene they show is deleted (a project
    // closes).
    void forgetScene();
    // Whether some row or bar names a track or segment the scene no longer holds (deleted by a
    // road that did not tell the rows); nothing of them is read until then.
    bool rowsDangle() const;
    // Dangling rows made afresh for the tracks as they stand, before anything reads them.
    void dropDanglingRows();
    // The objects the layer column shows lead the scene's object list, in the column's order.
    void orderObjectsByRows();
    // The current-time field shows the frame: its number, or its time code unless the scene
    // shows frames.
    void showFrameInField(int frame);
    vlEditField* frameField() const { return frameField_.get(); }
    // The frame the field's text names; none for text that is no frame or time code.
    std::optional<int> frameOfFieldText(const std::string& text) const;

    bool draw(vlEvent& event) override;
    bool onMouseDown(vlEvent& event) override;
    bool onMouseMove(vlEvent& event) override;
    bool onMouseUp(vlEvent& event) override;
    bool onDoubleClick(vlEvent& event) override;
    bool onMouseWheel(double dx, float dy) override;
    // The area's own keys, then the panel's (keys reach the area's window while it has the focus).
    bool onKeyDown(vlEvent& event) override;
    // Left and Right step the selection to the neighbouring segment (Shift extends it), Delete
    // and Backspace delete the selected segments: true when the key was used.
    bool handleKey(const vlEvent& event);
    bool onCommand(vlEvent& event) override;
    bool onSize(vlEvent& event) override;
    void onIdle() override;
    // Edit > Cut and Copy copy the selected segments; Paste gives their settings to the
    // selected segments.
    bool handlesEditCommands() override { return true; }
    bool canPaste() override { return segmentScrap_.canPaste(); }
    bool cut() override { return copy(); }
    bool copy() override;
    bool paste(int32_t, int32_t) override;

    // The drag in progress (tests read it): the pressed bar's row and index, the mode (0 none,
    // 1 start edge, 2 end edge, 3 move) and whether it moved (the undo level is taken).
    struct Press {
        int row = -1;
        int bar = -1;
        int mode = 0;
        int x = 0;
        bool shift = false;
        bool alt = false;
        bool control = false;
        bool copy = false;
        bool moved = false;
        bool active = false;
        // A press on the area's own background, off every row.
        bool background = false;
    };
    const Press& press() const { return press_; }
    // Draws everything into a canvas of the area's size (the paint and tests).
    void paint(plat::Canvas& canvas);

    // The inline rename field over a bar, opened by a double click on it. Its text becomes the
    // segment's description when it commits, and only when it was edited: an unchanged long
    // description is never cut to what the field shows.
    void beginRename(int row, int bar);
    void commitRename();
    vlEditField* renameField() const { return renameField_.get(); }
    bool renaming() const { return renaming_ != nullptr; }

  private:
    // The layer column's report: 1 its rows were dragged into a new order, else a row changed.
    void layerListReport(int value);
    // Whether the column was built from the rows' tracks as they stand.
    bool layersMatchRows() const;
    bool rowEditable(int row) const;
    void takeDragUndoLevel();
    void finishCopies();
    void selectClickedBar();
    // A click on the background: no object, row or bar stays selected; the timeline and the
    // Animation Controls refresh.
    void deselectEverything();
    void altClick(const Press& done, int x);
    void followDraggedBar(const LumiTrackSegmentControl& bar);
    void drawRow(plat::Canvas& canvas, int i);
    void drawDisabledRow(plat::Canvas& canvas, int top);

    LumiTrackManager* manager_ = nullptr;
    LumiMultiTrackControl rows_;
    std::unique_ptr<vlTimeline> ruler_;
    int firstRow_ = 0;
    Press press_;
    std::unique_ptr<vlEditField> renameField_;
    std::unique_ptr<vlEditField> frameField_;
    std::array<std::unique_ptr<vlPictureButton>, 3> columnIcons_;
    std::unique_ptr<vlPictureButton> zoomOut_;
    std::unique_ptr<vlPictureButton> zoomIn_;
    std::unique_ptr<vlPictureButton> zoomToFit_;
    std::unique_ptr<vlScrollbar> timeScroll_;
    std::unique_ptr<vlScrollbar> rowScroll_;
    std::unique_ptr<LumiLayerList> layerList_;
    // The tracks of the rows the layer column was built from, in order.
    std::vector<const AnimTrack*> layerTracks_;
    // Set while the column's own report is handled: its rows already show what changed.
    bool holdLayers_ = false;
    bool layersPending_ = false;
    AnimTrackSegment* renaming_ = nullptr;
    std::string renameStart_;
    track_commands::SegmentScrap segmentScrap_;
};
