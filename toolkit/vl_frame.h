#pragma once

#include <cstdint>
#include <vector>

#include "core/vl_point.h"
#include "core/vl_rect.h"
#include "toolkit/vl_frame_panel.h"

class vlFrameCanvas;
class vlFrameTreeNode;

// One cell of a split-frame layout: a bordered strip of tabs, one per docked panel, above the
// panel in front. This class keeps the frame's state, the geometry of its strip, its panels and
// its drop questions; the window that draws it and feeds it the mouse wraps it.
class vlFrame {
  public:
    static constexpr int32_t borderWidth = 3;
    static constexpr int32_t minFrameWidth = 50;
    static constexpr int32_t minFrameHeight = 25;
    // Sizes of the tab pictures: caps 10 x 16, middle tile 49 x 16, close box 6 x 6, and the
    // scroller thumb's 3 x 6 ends and 15 x 6 grip.
    static constexpr int32_t kTabCapWidth = 10;
    static constexpr int32_t kTabHeight = 16;
    static constexpr int32_t kCloseBox = 6;
    static constexpr int32_t kTabSpacing = 4;
    static constexpr int32_t kTabGap = 1;
    static constexpr int32_t kThumbEnd = 3;
    static constexpr int32_t kThumbGrip = 15;
    static constexpr int32_t kScrollerHeight = 6;
    static constexpr int32_t kMinThumbWidth = 2 * kThumbGrip + 2 * kThumbEnd + 1;

    // Hit codes of hitTest.
    enum Hit { hitNone = 0, hitFrame = 1, hitLeft = 2, hitRight = 4, hitTop = 8, hitBottom = 16 };

    vlFrame(const vlRect& bounds, vlFrameHost* holder);
    // Panels still in the frame are parked in the holder; none is deleted.
    ~vlFrame();
    vlFrame(const vlFrame&) = delete;
    vlFrame& operator=(const vlFrame&) = delete;

    const vlRect& bounds() const { return bounds_; }
    int32_t width() const { return bounds_.right() - bounds_.left(); }
    int32_t height() const { return bounds_.bottom() - bounds_.top(); }
    vlFrameHost* holder() const { return holder_; }

    // Places the frame and its panels, and records each panel's place as fractions of the
    // holder's layout area.
    void setFrameBounds(const vlRect& r);
    // Recomputes the strip width, the thumb width and clamps the thumb; the strip width (0
    // without panels).
    int32_t layoutTabs();
    void scrollTabIntoView(int index);

    int panelCount() const { return static_cast<int>(panels_.size()); }
    vlFramePanel* panelAt(int index) const;
    int indexOf(const vlFramePanel* panel) const;
    bool containsPanel(const vlFramePanel* panel, bool* isSelected = nullptr) const;
    void addPanel(vlFramePanel* panel, bool select);
    void addPanelAndSelect(vlFramePanel* panel) { addPanel(panel, true); }
    void selectTab(int index, bool fromUser);
    void selectPanel(vlFramePanel* panel);
    // Takes the tab out, parks its panel in the holder and gives it back; null for an index
    // outside the list.
    vlFramePanel* removePanelAt(int index);
    void removePanel(vlFramePanel* panel);
    void setHolder(vlFrameHost* holder);
    // Moves tab `from` to index `to` of the list without it; the selection stays on its panel.
    void moveTab(int from, int to);

    // Geometry of the strip, in frame coordinates.
    int32_t tabWidth(int index) const;
    bool tabsOverflow() const { return width() - 2 * borderWidth < tabStripWidth; }
    // Top of the tab row: 5, or 13 below the scroller row.
    int32_t headerTop() const { return tabsOverflow() ? 13 : 5; }
    vlRect contentRect() const;
    // Left end of tab index, with the strip's scroll.
    int32_t tabLeft(int index) const;

    // Drop questions, points in holder coordinates unless said otherwise.
    bool containsLocalPoint(const vlPoint& p) const;
    bool inTabRow(const vlPoint& local) const;
    int hitTest(const vlPoint& p) const;
    void updateHover(const vlPoint& p);
    void clearHover();
    bool isHovered() const { return hoverZone != 0; }
    // Whether this frame overlaps the dragged rectangle more than best does; then best, zone
    // (0 a tab, 1 above, 2 below, 3 left, 4 right) and share are this frame's answer.
    bool dropZone(const vlRect& dragged, int32_t minWidth, int32_t minHeight, vlRect& best,
                  int& zone, double& share) const;

    // The mouse, points in the frame's own coordinates; each answers whether it handled the event.
    bool onMouseDown(const vlPoint& p, bool control);
    bool onMouseMove(const vlPoint& p);
    bool onMouseUp(const vlPoint& p);
    // Cursor ids of the drags.
    static constexpr int kCursorReorder = 360;
    static constexpr int kCursorTearOff = 361;
    static constexpr int kCursorCorner = 362;
    static constexpr int kCursorLeftRight = 363;
    static constexpr int kCursorTopBottom = 364;

    // Draws the frame: border, scroller, tabs, baseline and hover highlight, in frame
    // coordinates; clears needsLayout.
    void draw(vlFrameCanvas& canvas);

    // Asks for a redraw (the window counts and honours it in its next paint).
    void requestRedraw() {
        ++redrawRequests;
        if (holder_ != nullptr) holder_->frameRedraw(this);
    }

    int32_t selectedTab = -1;
    int32_t tabStripWidth = 0;
    int32_t hoverZone = 0;
    bool thumbDragging = false;
    int32_t thumbPosition = 0;
    int32_t tabScroll = 0;
    int32_t thumbWidth = 0;
    int32_t thumbDragStart = 0;
    int32_t thumbGrabX = 0;
    bool tabReordering = false;
    bool tabTearingOff = false;
    bool tabPressed = false;
    int32_t pressedTab = -1;
    int32_t tabPressX = 0;
    // Border drag state.
    bool borderDragging = false;
    bool pushRails = true;
    int32_t borderMode = 0;
    vlPoint dragStart;
    vlRect dragStartBounds;
    vlPoint railAnchor;
    std::vector<vlFrameTreeNode*> railNodes;
    // The rectangle changed: the panels are laid out again at the next paint.
    bool needsLayout = false;
    bool visible = true;
    int redrawRequests = 0;

  private:
    void placePanels();
    void beginBorderDrag(const vlPoint& p);
    void borderDragStep(const vlPoint& p);
    int borderCursor(const vlPoint& p) const;
    void reorderStep(const vlPoint& p);
    vlPoint toHolder(const vlPoint& p) const {
        return vlPoint(p.x() + bounds_.left(), p.y() + bounds_.top());
    }

    vlRect bounds_;
    vlFrameHost* holder_;
    std::vector<vlFramePanel*> panels_;
};
