#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/vl_point.h"
#include "core/vl_rect.h"

// What a frame needs of a docked panel window. The panel window class implements it; the frame
// never owns a panel.
class vlFramePanel {
  public:
    virtual ~vlFramePanel() = default;

    virtual int32_t panelNumber() const = 0;
    // Width of the tab title in pixels, measured when the panel was made.
    virtual int32_t titleWidth() const = 0;
    // The tab's text.
    virtual std::string panelName() const = 0;
    // Size of the panel's content; 0 or less when it has none.
    virtual int32_t contentWidth() const = 0;
    virtual int32_t contentHeight() const = 0;
    // Places the panel (with its content) in r, in its frame's coordinates, shown or hidden.
    virtual void layoutIn(const vlRect& r, bool show) = 0;
    virtual void setShown(bool shown) = 0;
    virtual bool isShown() const = 0;
    // The frame's place as fractions of the layout area (left, top, right, bottom): where the
    // panel comes back when it is shown again.
    virtual void setLayoutValues(double left, double top, double right, double bottom) = 0;
    // The content's hook when the user brings the panel's tab to the front.
    virtual void onTabActivated() = 0;
};

class vlFrame;
class vlFrameTree;
class vlFrameTreeNode;

// What frames need of the window that holds them (the frame holder of a frame window) and of
// its frame window while tabs and borders are dragged. Points are in holder coordinates.
class vlFrameHost {
  public:
    virtual ~vlFrameHost() = default;

    // The rectangle the panels' layout values are fractions of: the layout's root rectangle, or
    // (0, 0, 1, 1) without a root.
    virtual vlRect layoutArea() const = 0;
    // Takes a panel that left its frame: it waits hidden in the holder.
    virtual void parkPanel(vlFramePanel* panel) = 0;
    // The keyboard focus goes to the frame window after a tab is brought to the front.
    virtual void focusFrameWindow() {}
    // The layout the frames belong to; null when there is none.
    virtual vlFrameTree* layoutTree() { return nullptr; }
    // A border press collects the nodes its drag moves, at the anchor on the pressed line:
    // beginRailDrag marks and appends the nodes with an edge or rail on the line (Control held),
    // railDragLimits appends the inner nodes whose rail passes the anchor (the rails that push).
    virtual void beginRailDrag(int32_t, int32_t, std::vector<vlFrameTreeNode*>&) {}
    virtual void railDragLimits(int32_t, int32_t, std::vector<vlFrameTreeNode*>&) {}
    // Within 7 pixels of the holder's outer edge, where borders do not drag.
    virtual bool isNearOuterEdge(const vlPoint&) const { return false; }
    // A torn-off tab moves over the layout, and is dropped.
    virtual void dragOverLayout(const vlPoint&) {}
    virtual void dropPanelOnEdge(vlFrame*, int, const vlPoint&) {}
    // Frames left without panels go.
    virtual void tidyLayout() {}
    // After a border drag step: frames whose rectangles changed are placed and redrawn.
    virtual void relayoutChangedFrames() {}
    virtual void refreshChangedFrames() {}
    // The pointer's shape: a program cursor id, 0 for the arrow.
    virtual void setCursor(int) {}
    // The windows follow the frames: a frame is made, placed (or hidden, when no longer
    // visible), asks to be drawn, takes a panel as its child, or goes.
    virtual void frameMade(vlFrame*) {}
    virtual void framePlaced(vlFrame*) {}
    virtual void frameRedraw(vlFrame*) {}
    virtual void panelJoined(vlFrame*, vlFramePanel*) {}
    virtual void frameGone(vlFrame*) {}
};

// The application's table of panels by number.
class vlPanelSource {
  public:
    virtual ~vlPanelSource() = default;
    // The panel of that number when it exists and may be laid out; null otherwise.
    virtual vlFramePanel* panelWindow(int32_t number) = 0;
};
