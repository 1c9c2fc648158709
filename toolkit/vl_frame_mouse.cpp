// The frame's mouse handling: tabs clicked, closed, reordered and torn off, the scroller thumb,
// and border drags that move the rails of the layout.

#include <algorithm>

#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_tree_node.h"

namespace vl_frame_mouse_detail {

// The values kept in borderMode; a corner moves two edges at once.
enum BorderMode {
    none = 0,
    top = 1,
    bottom = 2,
    left = 3,
    right = 4,
    topRight = 5,
    bottomRight = 6,
    topLeft = 7,
    bottomLeft = 8
};

}  // namespace vl_frame_mouse_detail

// Finds the border or corner under the press and collects the nodes to move in railNodes. It only
// ever switches borderDragging on, so onMouseDown clears that flag beforehand.
void vlFrame::beginBorderDrag(const vlPoint& p) {
    using namespace vl_frame_mouse_detail;
    dragStart = p;
    dragStartBounds = bounds_;
    railNodes.clear();
    borderMode = none;
    const vlPoint hp = toHolder(p);
    if (holder_ == nullptr || holder_->isNearOuterEdge(hp)) return;
    const int32_t w = width(), h = height(), b = borderWidth;
    const vlRect& r = bounds_;
    int mode = none;
    vlPoint anchor;
    // Corners are tested before sides, since a corner point also passes the tests of both its
    // sides. In a frame 200 wide, x below 3 is the left border and x above 197 the right.
    if (p.x() < b && p.y() < b) {
        mode = topLeft, anchor = vlPoint(r.left(), r.top());
    } else if (p.x() < b && p.y() > h - b) {
        mode = bottomLeft, anchor = vlPoint(r.left(), r.bottom());
    } else if (p.x() > w - b && p.y() < b) {
        mode = topRight, anchor = vlPoint(r.right(), r.top());
    } else if (p.x() > w - b && p.y() > h - b) {
        mode = bottomRight, anchor = vlPoint(r.right(), r.bottom());
    } else if (p.x() < b) {
        // The anchor takes the frame's exact edge, not the mouse's x, so a press two pixels inside
        // the border still lies on the rail's line.
        mode = left, anchor = vlPoint(r.left(), hp.y());
    } else if (p.x() > w - b) {
        mode = right, anchor = vlPoint(r.right(), hp.y());
    } else if (p.y() < b) {
        mode = top, anchor = vlPoint(hp.x(), r.top());
    } else if (p.y() > h - b) {
        mode = bottom, anchor = vlPoint(hp.x(), r.bottom());
    }
    if (mode == none) return;
    borderMode = mode;
    railAnchor = anchor;
    borderDragging = true;
    if (pushRails)
        holder_->railDragLimits(anchor.x(), anchor.y(), railNodes);
    else
        holder_->beginRailDrag(anchor.x(), anchor.y(), railNodes);
}

// Moves the collected nodes to where the mouse has taken the anchor, then has the holder place and
// redraw the changed frames.
void vlFrame::borderDragStep(const vlPoint& p) {
    using namespace vl_frame_mouse_detail;
    vlFrameTree* tree = holder_ != nullptr ? holder_->layoutTree() : nullptr;
    if (tree == nullptr || tree->root() == nullptr) return;
    // Both p and dragStart are in frame coordinates, so only their difference counts: anchor x
    // 300, pressed at 1 and now at 11, gives 310.
    vlPoint q(railAnchor.x() + p.x() - dragStart.x(), railAnchor.y() + p.y() - dragStart.y());
    if (pushRails) {
        for (vlFrameTreeNode* n : railNodes)
            n->moveFrameRail(q, tree->root());
    } else {
        // Every node gets to clamp q before the first edge moves, so all marked edges are given
        // the same final point.
        for (vlFrameTreeNode* n : railNodes)
            n->clampDragPoint(q);
        for (vlFrameTreeNode* n : railNodes)
            n->moveMarkedEdges(q);
    }
    holder_->relayoutChangedFrames();
    holder_->refreshChangedFrames();
    // The frame's origin moves with its left or top edge: the anchor follows it.
    const vlRect& b = bounds_;
    // Read after the relayout, when bounds_ is up to date. If the left edge went from 300 to 310,
    // the resting mouse is back at local x 1, and only an anchor of 310 keeps the edge there.
    // Right and bottom drags leave the origin alone, so their anchor stays.
    if (borderMode == left || borderMode == bottomLeft || borderMode == topLeft)
        railAnchor.set(b.left(), railAnchor.y());
    if (borderMode == topRight || borderMode == topLeft || borderMode == top)
        railAnchor.set(railAnchor.x(), b.top());
}

// Uses the same bands and outer-edge test as beginBorderDrag, so the pointer changes shape just
// where a press would start a border drag.
int vlFrame::borderCursor(const vlPoint& p) const {
    if (holder_ == nullptr || holder_->isNearOuterEdge(toHolder(p))) return 0;
    const int32_t w = width(), h = height(), b = borderWidth;
    const bool nearX = p.x() < b || p.x() > w - b;
    const bool nearY = p.y() < b || p.y() > h - b;
    if (nearX && nearY) return kCursorCorner;
    if (nearX) return kCursorLeftRight;
    if (nearY) return kCursorTopBottom;
    return 0;
}

bool vlFrame::onMouseDown(const vlPoint& p, bool control) {
    thumbDragging = tabReordering = tabTearingOff = tabPressed = false;
    borderDragging = false;
    pressedTab = -1;
    // Set before beginBorderDrag, which chooses its way of collecting nodes by this flag.
    pushRails = !control;
    beginBorderDrag(p);
    const int32_t w = width();
    if (tabsOverflow() && p.y() >= 5 && p.y() <= 11) {
        const int32_t maxPos = std::max(0, w - 2 * borderWidth - thumbWidth);
        // The thumb is drawn 3 pixels to the right of thumbPosition, hence the offsets. A press on
        // it starts a drag; a press beside it pages by one thumb width, clamped to the track:
        // position 120 with a thumb of 50 and a limit of 150 goes to 150, not 170.
        if (p.x() >= thumbPosition + 3 && p.x() <= thumbPosition + thumbWidth + 3) {
            thumbDragging = true;
            thumbDragStart = thumbPosition;
            thumbGrabX = p.x() - 3;
        } else if (p.x() < thumbPosition + 3) {
            thumbPosition = std::clamp(thumbPosition - thumbWidth, 0, maxPos);
        } else {
            thumbPosition = std::clamp(thumbPosition + thumbWidth, 0, maxPos);
        }
    }
    const int32_t h0 = headerTop();
    if (p.y() >= h0 && p.y() <= h0 + kTabHeight) {
        tabPressX = p.x();
        int32_t x = borderWidth - tabScroll;
        for (int i = 0; i < panelCount(); ++i) {
            // The close box of the front tab does not count as pressing the tab, so no drag can
            // start there; onMouseUp does the closing.
            if (i == selectedTab && p.x() >= x + 10 && p.x() <= x + 16) break;
            if (p.x() >= x && p.x() <= x + tabWidth(i)) {
                tabPressed = true;
                pressedTab = i;
                break;
            }
            x += tabWidth(i) + kTabGap;
        }
    }
    return true;
}

// Moves the pressed tab beside the tab under the mouse, before or after it depending on which half
// the mouse is in.
void vlFrame::reorderStep(const vlPoint& p) {
    int32_t x = borderWidth - tabScroll;
    for (int i = 0; i < panelCount(); ++i) {
        const int32_t w = tabWidth(i);
        if (i != pressedTab && p.x() >= x && p.x() <= x + w) {
            const bool leftHalf = p.x() <= x + w * 0.5;
            // moveTab counts places in the list without the moved tab, so targets to its right
            // shift down by one. Tab 0 over tab 2 goes to 1 on the left half and 2 on the right;
            // tab 3 over tab 1 goes to 1 or 2.
            int to = leftHalf ? (pressedTab < i ? i - 1 : i) : (pressedTab < i ? i : i + 1);
            to = std::clamp(to, 0, panelCount() - 1);
            // Over the near half of a direct neighbour the target is the tab's own place, which
            // keeps two tabs from swapping back and forth.
            if (to != pressedTab) {
                moveTab(pressedTab, to);
                pressedTab = to;
                scrollTabIntoView(pressedTab);
                thumbDragStart = thumbPosition;
                thumbGrabX = p.x() - 3;
            }
            requestRedraw();
            return;
        }
        x += w + kTabGap;
    }
}

bool vlFrame::onMouseMove(const vlPoint& p) {
    const int32_t w = width(), h = height();
    // Tab and border drags go on outside the frame; a torn-off tab has to be followed over the
    // rest of the layout.
    const bool dragging = tabPressed || tabReordering || tabTearingOff || borderDragging;
    if (!dragging && (p.x() < 0 || p.y() < 0 || p.x() > w || p.y() > h)) {
        if (holder_ != nullptr) holder_->setCursor(0);
        return false;
    }
    if (borderDragging) {
        borderDragStep(p);
        return true;
    }
    if (!tabPressed) {
        if (thumbDragging) {
            const int32_t maxPos = std::max(0, w - 2 * borderWidth - thumbWidth);
            // Measured from the grab point rather than the last move: start 20, grabbed at x 33,
            // now at x 53 gives 20 + (50 - 30) = 40.
            thumbPosition = std::clamp(thumbDragStart + (p.x() - 3 - thumbGrabX), 0, maxPos);
            requestRedraw();
            if (holder_ != nullptr) holder_->setCursor(0);
        } else if (holder_ != nullptr) {
            holder_->setCursor(borderCursor(p));
        }
        return true;
    }
    // A press stays a click until the mouse moves sideways. After that each move chooses again
    // between reordering and tearing off, so a tab can leave the strip and come back within one
    // drag.
    if (p.x() != tabPressX || tabReordering || tabTearingOff) {
        // The bottom of the tab row: headerTop plus the tab height, 13 + 16 or 5 + 16.
        const int32_t strip = tabsOverflow() ? 29 : 21;
        if (p.x() >= 3 && p.x() <= w - 3 && p.y() >= 3 && p.y() <= strip) {
            if (holder_ != nullptr) holder_->setCursor(kCursorReorder);
            tabReordering = true;
            tabTearingOff = false;
            if (hoverZone != 1) {
                hoverZone = 1;
                requestRedraw();
            }
        } else {
            if (holder_ != nullptr) holder_->setCursor(kCursorTearOff);
            tabTearingOff = true;
            tabReordering = false;
        }
    }
    if (tabTearingOff && holder_ != nullptr) holder_->dragOverLayout(toHolder(p));
    if (tabReordering) reorderStep(p);
    return true;
}

// Finishes whichever drag is under way. A press that never became a drag is a click, judged by the
// tab under the release point.
bool vlFrame::onMouseUp(const vlPoint& p) {
    if (holder_ != nullptr) holder_->setCursor(0);
    if (!borderDragging) {
        if (tabTearingOff) {
            // pressedTab is still the right index here, because reorderStep updates it with each
            // move.
            if (holder_ != nullptr) holder_->dropPanelOnEdge(this, pressedTab, toHolder(p));
        } else if (tabReordering) {
            hoverZone = 0;
            requestRedraw();
        } else if (!thumbDragging) {
            const int32_t h0 = headerTop();
            int32_t x = borderWidth - tabScroll;
            for (int i = 0; i < panelCount(); ++i) {
                // Tested before the tab's body, which contains the close box.
                if (i == selectedTab && p.x() >= x + 10 && p.x() <= x + 16 && p.y() >= h0 + 6 &&
                    p.y() <= h0 + 12) {
                    removePanelAt(i);
                    if (panelCount() == 0 && holder_ != nullptr) holder_->tidyLayout();
                    requestRedraw();
                    // The walk has to end here: the removal has shifted the indices of the tabs
                    // that follow.
                    break;
                }
                if (p.x() >= x && p.x() <= x + tabWidth(i) && p.y() >= h0 &&
                    p.y() <= h0 + kTabHeight) {
                    if (i != selectedTab) selectTab(i, true);
                    break;
                }
                x += tabWidth(i) + kTabGap;
            }
        }
    }
    thumbDragging = tabTearingOff = tabPressed = tabReordering = borderDragging = false;
    return true;
}
