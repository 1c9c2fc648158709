/*
 * Keeps a frame that stacks panels behind a row of tabs, with one panel in front, and reports its
 * changes to an optional host. Changes to the panel list or the bounds mostly end in
 * setFrameBounds, which tells the host, measures the tabs and places the panels again. The tab
 * strip's width must be measured by layoutTabs before scrollTabIntoView can turn a scroll offset
 * into a thumb position. The frame holds plain pointers to its panels and does not delete them; a
 * removed panel is hidden and handed to the host to park. Hit testing, hover and drop zones work
 * from the same bounds.
 */
#include "toolkit/vl_frame.h"

#include <algorithm>
#include <cstdlib>

namespace vl_frame_detail {

// The 64-bit sums keep large coordinates from overflowing. Both sides must be positive, since two
// negative gaps would multiply to a false area.
int64_t overlapArea(const vlRect& a, const vlRect& b) {
    const int64_t w = int64_t{std::min(a.right(), b.right())} - std::max(a.left(), b.left());
    const int64_t h = int64_t{std::min(a.bottom(), b.bottom())} - std::max(a.top(), b.top());
    return w > 0 && h > 0 ? w * h : 0;
}

int64_t areaOf(const vlRect& r) {
    return (int64_t{r.right()} - r.left()) * (int64_t{r.bottom()} - r.top());
}

}  // namespace vl_frame_detail

vlFrame::vlFrame(const vlRect& bounds, vlFrameHost* holder) : holder_(holder) {
    // The host must hear of the frame first, because setFrameBounds already calls its framePlaced.
    if (holder_ != nullptr) holder_->frameMade(this);
    setFrameBounds(bounds);
}

// The panels leave before the frame's window goes, which would take their windows with it.
vlFrame::~vlFrame() {
    for (vlFramePanel* panel : panels_) {
        panel->setShown(false);
        if (holder_ != nullptr) holder_->parkPanel(panel);
    }
    if (holder_ != nullptr) holder_->frameGone(this);
}

int32_t vlFrame::tabWidth(int index) const {
    const vlFramePanel* panel = panelAt(index);
    if (panel == nullptr) return 0;
    return kTabCapWidth + kCloseBox + kTabSpacing + panel->titleWidth() + kTabSpacing +
           kTabCapWidth;
}

// Measured in the frame's own coordinates, so it can be negative for a tab scrolled out to the
// left.
int32_t vlFrame::tabLeft(int index) const {
    int32_t x = borderWidth - tabScroll;
    for (int i = 0; i < index && i < panelCount(); ++i)
        x += tabWidth(i) + kTabGap;
    return x;
}

vlRect vlFrame::contentRect() const {
    return vlRect(borderWidth, headerTop() + kTabHeight, width() - borderWidth,
                  height() - borderWidth);
}

int32_t vlFrame::layoutTabs() {
    if (panels_.empty()) return 0;
    // Summed in 64 bits and capped, so very long titles cannot overflow the stored width.
    int64_t strip = 0;
    for (int i = 0; i < panelCount(); ++i)
        strip += tabWidth(i);
    strip += panelCount() - 1;
    tabStripWidth = static_cast<int32_t>(std::min<int64_t>(strip, INT32_MAX));
    const int32_t a = width() - 2 * borderWidth;
    if (a < tabStripWidth) {
        // The thumb takes the same part of the row as the row takes of the strip: a row of 200
        // over a strip of 400 gives 100, and the position can then run from 0 to 100. The minimum
        // width keeps it large enough to grab.
        int32_t t = static_cast<int32_t>(double(a) * double(a) / double(tabStripWidth));
        if (t < kMinThumbWidth) t = kMinThumbWidth;
        thumbWidth = t;
        thumbPosition = std::clamp(thumbPosition, 0, std::max(0, a - thumbWidth));
    } else {
        thumbPosition = 0;
    }
    return tabStripWidth;
}

void vlFrame::scrollTabIntoView(int index) {
    const int32_t a = width() - 2 * borderWidth;
    // When all tabs fit, any old offset is dropped. This return also keeps the divisor strip minus
    // row below from being zero or negative.
    if (a >= tabStripWidth) {
        thumbPosition = 0;
        tabScroll = 0;
        return;
    }
    if (index < 0 || index >= panelCount()) return;
    const int32_t x = tabLeft(index);
    const int32_t e = x + tabWidth(index);
    if (x <= borderWidth) {
        // Moves the offset so that the tab starts exactly at the border: with a border of 4 and
        // the tab at -46, the offset drops by 50.
        tabScroll += x - borderWidth;
    } else if (e > a) {
        tabScroll += e - a - 1;
    } else {
        return;
    }
    const int32_t range = a - thumbWidth;
    // Maps the scroll offset onto the thumb's range, rounded: row 200, strip 400, thumb 100 and
    // offset 100 give 50.
    const int32_t pos = static_cast<int32_t>(double(tabScroll) * range / (tabStripWidth - a) + 0.5);
    thumbPosition = std::clamp(pos, 0, std::max(0, range));
}

vlFramePanel* vlFrame::panelAt(int index) const {
    return index >= 0 && index < panelCount() ? panels_[static_cast<size_t>(index)] : nullptr;
}

int vlFrame::indexOf(const vlFramePanel* panel) const {
    for (int i = 0; i < panelCount(); ++i) {
        if (panels_[static_cast<size_t>(i)] == panel) return i;
    }
    return -1;
}

bool vlFrame::containsPanel(const vlFramePanel* panel, bool* isSelected) const {
    const int i = indexOf(panel);
    // Written for a panel that is not here too, as false, so callers need not preset it.
    if (isSelected != nullptr) *isSelected = i >= 0 && i == selectedTab;
    return i >= 0;
}

void vlFrame::placePanels() {
    const vlRect content = contentRect();
    vlRect area = holder_ != nullptr ? holder_->layoutArea() : vlRect(0, 0, 1, 1);
    // An empty layout area divides by 1 instead of 0.
    const double aw = area.width() != 0 ? area.width() : 1;
    const double ah = area.height() != 0 ? area.height() : 1;
    // The bounds as fractions of the layout area: from 250 to 500 in an area 1000 wide starting at
    // 0 gives 0.25 and 0.5. One negative value resets all four to 0.
    double v[4] = {(bounds_.left() - area.left()) / aw, (bounds_.top() - area.top()) / ah,
                   (bounds_.right() - area.left()) / aw, (bounds_.bottom() - area.top()) / ah};
    if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0) v[0] = v[1] = v[2] = v[3] = 0;
    for (int i = 0; i < panelCount(); ++i) {
        vlFramePanel* panel = panels_[static_cast<size_t>(i)];
        panel->layoutIn(content, i == selectedTab);
        panel->setLayoutValues(v[0], v[1], v[2], v[3]);
    }
}

// Also called with the current bounds to lay everything out again after the panels or the host
// change.
void vlFrame::setFrameBounds(const vlRect& r) {
    bounds_ = r;
    if (holder_ != nullptr) holder_->framePlaced(this);
    layoutTabs();
    placePanels();
}

void vlFrame::addPanel(vlFramePanel* panel, bool select) {
    if (panel == nullptr) return;
    if (holder_ != nullptr) holder_->panelJoined(this, panel);
    panels_.push_back(panel);
    if (select) selectTab(panelCount() - 1, false);
    // selectTab has scrolled with the strip width from before this tab was added, so the strip is
    // measured and scrolled again.
    layoutTabs();
    scrollTabIntoView(selectedTab);
    for (int i = 0; i + 1 < panelCount(); ++i)
        panels_[static_cast<size_t>(i)]->setShown(false);
    panel->setShown(true);
    setFrameBounds(bounds_);
}

// An index out of range selects nothing and hides all panels. Otherwise the panel is laid out
// before it is shown, and onTabActivated is called just for the user's own choice, not for changes
// made by adding or removing.
void vlFrame::selectTab(int index, bool fromUser) {
    if (index < 0 || index >= panelCount()) {
        selectedTab = -1;
    } else {
        if (vlFramePanel* front = panelAt(selectedTab)) front->setShown(false);
        selectedTab = index;
        vlFramePanel* panel = panels_[static_cast<size_t>(index)];
        panel->layoutIn(contentRect(), true);
        panel->setShown(true);
        if (fromUser) panel->onTabActivated();
        if (holder_ != nullptr) holder_->focusFrameWindow();
        scrollTabIntoView(index);
    }
    // Catches panels still shown although they were not at the old selected index, as after a
    // removal has shifted the list.
    for (int i = 0; i < panelCount(); ++i) {
        vlFramePanel* panel = panels_[static_cast<size_t>(i)];
        if (i != selectedTab && panel->isShown()) panel->setShown(false);
    }
    if (fromUser) requestRedraw();
}

void vlFrame::selectPanel(vlFramePanel* panel) {
    const int i = indexOf(panel);
    if (i >= 0) selectTab(i, true);
}

vlFramePanel* vlFrame::removePanelAt(int index) {
    vlFramePanel* panel = panelAt(index);
    if (panel == nullptr) return nullptr;
    panels_.erase(panels_.begin() + index);
    panel->setShown(false);
    if (holder_ != nullptr) holder_->parkPanel(panel);
    if (panels_.empty()) tabStripWidth = 0, thumbWidth = 0, thumbPosition = 0, tabScroll = 0;
    // The panel in front stays in front when another tab goes; when the front tab goes, the
    // one that takes its index (or the new last one) comes forward.
    const int front =
        index < selectedTab ? selectedTab - 1 : std::min(selectedTab, panelCount() - 1);
    selectTab(front, false);
    setFrameBounds(bounds_);
    scrollTabIntoView(selectedTab);
    return panel;
}

void vlFrame::removePanel(vlFramePanel* panel) {
    const int i = indexOf(panel);
    if (i >= 0) removePanelAt(i);
}

void vlFrame::setHolder(vlFrameHost* holder) {
    vlFrameHost* old = holder_;
    holder_ = holder;
    // The new host learns of the frame and its panels before the old one lets the frame go.
    // Setting the same host again skips both and just repeats the layout.
    if (holder_ != nullptr && holder_ != old) {
        holder_->frameMade(this);
        for (vlFramePanel* panel : panels_)
            holder_->panelJoined(this, panel);
    }
    if (old != nullptr && old != holder_) old->frameGone(this);
    setFrameBounds(bounds_);
    visible = true;
    for (int i = 0; i < panelCount(); ++i)
        panels_[static_cast<size_t>(i)]->setShown(i == selectedTab);
}

void vlFrame::moveTab(int from, int to) {
    if (from < 0 || from >= panelCount() || to < 0 || to >= panelCount() || from == to) return;
    vlFramePanel* selected = panelAt(selectedTab);
    vlFramePanel* moved = panels_[static_cast<size_t>(from)];
    panels_.erase(panels_.begin() + from);
    // The target index counts after the removal, so it is the tab's final place: moving 0 to 2
    // turns A B C into B C A.
    panels_.insert(panels_.begin() + to, moved);
    // Found again by pointer, since the move may have shifted its index; with nothing selected
    // this stays -1.
    selectedTab = indexOf(selected);
}

bool vlFrame::containsLocalPoint(const vlPoint& p) const {
    return p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() < height();
}

bool vlFrame::inTabRow(const vlPoint& p) const {
    const int32_t h0 = headerTop();
    return p.x() > borderWidth && p.x() < width() - borderWidth && p.y() >= h0 &&
           p.y() <= h0 + kTabHeight;
}

// Takes a point in the coordinates of bounds_, not the frame's own. The sides are tested before
// top and bottom, so a corner counts as left or right.
int vlFrame::hitTest(const vlPoint& p) const {
    const int32_t x = p.x() - bounds_.left();
    const int32_t y = p.y() - bounds_.top();
    const int32_t w = width();
    const int32_t h = height();
    if (x >= 0 && x <= borderWidth && y >= 0 && y < h) return hitLeft;
    if (x >= w - borderWidth && x < w && y >= 0 && y < h) return hitRight;
    if (y >= 0 && y <= borderWidth && x >= 0 && x < w) return hitTop;
    if (y >= h - borderWidth && y < h && x >= 0 && x < w) return hitBottom;
    if (tabTearingOff) return hitNone;
    return containsLocalPoint(vlPoint(x, y)) ? hitFrame : hitNone;
}

void vlFrame::updateHover(const vlPoint& p) {
    const vlPoint local(p.x() - bounds_.left(), p.y() - bounds_.top());
    int zone = 0;
    switch (hitTest(p)) {
        case hitLeft:
            zone = 2;
            break;
        case hitRight:
            zone = 3;
            break;
        case hitTop:
            zone = 4;
            break;
        case hitBottom:
            zone = 5;
            break;
        default:
            // While a tab is torn off, hitTest gives hitNone for the inside, so the tab row is
            // checked here and the rest of the inside does not light up.
            if (tabTearingOff)
                zone = inTabRow(local) ? 1 : 0;
            else
                zone = containsLocalPoint(local) ? 1 : 0;
    }
    if (zone != hoverZone) {
        hoverZone = zone;
        requestRedraw();
    }
}

void vlFrame::clearHover() {
    if (hoverZone == 0) return;
    hoverZone = 0;
    requestRedraw();
}

// Meant to be called on one frame after another with the same best: a frame takes over when it
// overlaps the dragged rectangle more than best does. The share is written just for the edge
// zones, not for zone 0.
bool vlFrame::dropZone(const vlRect& dragged, int32_t minWidth, int32_t minHeight, vlRect& best,
                       int& zone, double& share) const {
    using vl_frame_detail::overlapArea;
    const vlRect& f = bounds_;
    if (dragged.right() - dragged.left() == 0) {
        best = f;
        zone = 0;
        return true;
    }
    const int64_t mine = overlapArea(dragged, f);
    if (mine <= overlapArea(dragged, best)) return false;
    best = f;
    const int64_t area = vl_frame_detail::areaOf(f);
    // An overlap of more than 60 percent of this frame means the whole frame: 45000 of 60000 is
    // 0.75 and gives zone 0.
    if (area > 0 && double(mine) / double(area) > 0.6) {
        zone = 0;
        return true;
    }
    const int32_t fw = width();
    const int32_t fh = height();
    const double dx = (dragged.left() + dragged.right()) / 2.0 - (f.left() + fw / 2);
    const double dy = (dragged.top() + dragged.bottom()) / 2.0 - (f.top() + fh / 2);
    // The larger offset between the two centres picks the axis, with a tie going sideways: 3 is
    // left, 4 right, 1 top and 2 bottom.
    if (std::abs(dx) >= std::abs(dy)) {
        zone = dx >= 0 ? 4 : 3;
        // A width of 400 and a minimum of 100 give 106 / 400 = 0.265. A frame too narrow for two
        // minimum widths plus 6 is halved.
        share = minWidth > 0 && fw > 6 + 2 * minWidth ? double(6 + minWidth) / fw : 0.5;
    } else {
        zone = dy >= 0 ? 2 : 1;
        // The header height in this frame's own width.
        const int32_t header = tabsOverflow() ? 29 : 21;
        share =
            minHeight > 0 && fh > header + 2 * minHeight ? double(header + minHeight) / fh : 0.5;
    }
    return true;
}
