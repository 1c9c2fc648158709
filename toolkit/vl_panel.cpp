/*
 * Keeps a panel, its content window and its scrollbars in step: it decides which bars the
 * content's size calls for and turns their positions into an offset of the content. The paths meet
 * in layoutIn: scrollbar commands and the mouse wheel move a bar and then call layout, and content
 * that changes its size can come back through relayoutParent. The bar positions are the only
 * scroll state, so the content's bounds are worked out afresh on each pass. Bars are made through
 * the function given to setScrollbarMaker, and none appear until it is set.
 */
#include "toolkit/vl_panel.h"

#include "toolkit/vl_device.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_window.h"

namespace {

ScrollbarMaker gScrollbarMaker = nullptr;

}  // namespace

void setScrollbarMaker(ScrollbarMaker maker) {
    gScrollbarMaker = maker;
}

ScrollbarMaker scrollbarMaker() {
    return gScrollbarMaker;
}

vlPanel::vlPanel(const vlRect& bounds, vlWindow* parent, const char* name, int32_t panelNumber)
    : vlTabbedWindow(bounds, parent, name, true, false, false, false, false, false, false),
      panelNumber_(panelNumber) {
    create();
    // Measured once here, so titleWidth() keeps the width of the name passed to the constructor.
    titleWidth_ = textWidthInUIFont(this, name, true);
}

vlPanel::~vlPanel() {
    // A panel deleted while a frame shows it leaves the frame first: the frame would otherwise
    // keep a dangling tab.
    if (auto* frameWindow = dynamic_cast<vlFrameControl*>(parent())) {
        if (vlFrame* frame = frameWindow->frame()) frame->removePanel(this);
    }
    delete content_;
    delete horizontalBar_;
    delete verticalBar_;
}

// The panel deletes this child in its destructor, so it must come from new and have no other
// owner.
void vlPanel::setContent(vlPanelChild* child) {
    content_ = child;
    if (child) child->setParent(this, false);
}

// Only stores the choice; the bars follow at the next layoutIn.
void vlPanel::setScrollBars(bool horizontal, bool vertical) {
    horizontalEnabled_ = horizontal;
    verticalEnabled_ = vertical;
}

void vlPanel::setLayoutValues(double left, double top, double right, double bottom) {
    layoutValues_[0] = left;
    layoutValues_[1] = top;
    layoutValues_[2] = right;
    layoutValues_[3] = bottom;
}

int32_t vlPanel::contentWidth() const {
    return content_ ? content_->contentWidth() : 0;
}

int32_t vlPanel::contentHeight() const {
    return content_ ? content_->contentHeight() : 0;
}

// The content goes with its panel.
void vlPanel::setShown(bool shown) {
    if (shown) {
        show();
        if (content_) content_->show();
    } else {
        hide();
    }
}

void vlPanel::onTabActivated() {
    if (content_) content_->onTabActivated(0);
}

void vlPanel::layout() {
    vlRect r;
    bounds(&r);
    // The panel's present bounds go back in unchanged, so only the bars and the content are
    // rearranged.
    layoutIn(r, !isHidden());
    if (content_) content_->markForRedraw();
}

void vlPanel::resetScroll() {
    if (horizontalBar_) horizontalBar_->setPosition(0);
    if (verticalBar_) verticalBar_->setPosition(0);
}

void vlPanel::layoutIn(const vlRect& rect, bool visible) {
    setBounds(rect);
    // Without content the panel is still moved, but the bars stay as they are.
    if (!content_) return;
    const int w = rect.width(), h = rect.height();
    const int cw = content_->contentWidth(), ch = content_->contentHeight();
    // A content size of 0 counts as no size and asks for no bar. In a panel of 300 by 200 with
    // content of 290 by 400, only the vertical bar is needed at first, but it leaves 285 pixels
    // across, so the horizontal one becomes needed too.
    bool needH = horizontalEnabled_ && cw > 0 && w < cw;
    bool needV = verticalEnabled_ && ch > 0 && h < ch;
    // Each bar takes its thickness from the other direction.
    if (needV && !needH) needH = horizontalEnabled_ && cw > 0 && w - kBarThickness < cw;
    if (needH && !needV) needV = verticalEnabled_ && ch > 0 && h - kBarThickness < ch;
    vlRect hRect(0, h - kBarThickness, w - (needV ? kBarThickness : 0), h);
    vlRect vRect(w - kBarThickness, 0, w, h - (needH ? kBarThickness : 0));
    for (bool horizontal : {true, false}) {
        const bool needed = horizontal ? needH : needV;
        // A reference to the member pointer, so that a bar made below is stored in the panel.
        vlScrollbarBase*& b = bar(horizontal);
        const vlRect& br = horizontal ? hRect : vRect;
        if (needed) {
            const int length = horizontal ? br.width() : br.height();
            const int size = horizontal ? cw : ch;
            // The hidden part divided by the scroll step, rounded up so that the last pixels can
            // be reached: content of 500 in a length of 285 gives (500 + 19 - 285) / 20 = 11
            // steps, which is 220 pixels for the 215 hidden.
            const int steps = (size + kScrollStep - 1 - length) / kScrollStep;
            if (!b && visible && gScrollbarMaker) {
                b = gScrollbarMaker(br, this, horizontal,
                                    horizontal ? kHorizontalBarId : kVerticalBarId, 0, steps, 0);
                if (b) b->setPageStep(100);
            } else if (b) {
                // The content may have shrunk since the last pass, so an old position of 11 drops
                // to 4 when only 4 steps remain.
                b->set(0, steps, std::min(b->position(), steps));
                b->setBounds(br);
                if (visible && b->isHidden()) b->show();
            }
        } else if (b) {
            b->setBounds(vlRect(-500, -500, -484, -484));
            if (visible && !b->isHidden()) {
                b->hide();
                // The next time the content outgrows the panel, it starts unscrolled.
                b->setPosition(0);
            }
        }
    }
    if (horizontalBar_) horizontalBar_->requestRedraw();
    if (verticalBar_) verticalBar_->requestRedraw();
    vlEvent empty;
    if (visible) {
        const int hp = (horizontalBar_ && needH) ? horizontalBar_->position() : 0;
        const int vp = (verticalBar_ && needV) ? verticalBar_->position() : 0;
        const int visibleW = w - (needV ? kBarThickness : 0);
        const int visibleH = h - (needH ? kBarThickness : 0);
        // With 3 steps scrolled and 285 pixels visible, the content runs from -60 to 285, and its
        // first 60 pixels lie outside the panel.
        const int left = -kScrollStep * hp, top = -kScrollStep * vp;
        // The content reaches the visible right and bottom edges.
        content_->setBounds(vlRect(left, top, left + kScrollStep * hp + visibleW,
                                   top + kScrollStep * vp + visibleH));
    } else {
        content_->setBounds(rect);
    }
    // Sent for a hidden panel too. Content that calls setContentWidth with relayout true from its
    // onSize enters layoutIn again from here.
    content_->onSize(empty);
}

bool vlPanel::onCommand(vlEvent& event) {
    if (event.id != kHorizontalBarId && event.id != kVerticalBarId) return true;
    vlScrollbarBase* b = event.id == kHorizontalBarId ? horizontalBar_ : verticalBar_;
    if (!b) return true;
    switch (event.kind) {
        case kEventScrollLineDown:
            b->moveBy(1);
            break;
        case kEventScrollLineUp:
            b->moveBy(-1);
            break;
        case kEventScrollPageDown:
            b->stepBy(1);
            break;
        case kEventScrollPageUp:
            b->stepBy(-1);
            break;
        case kEventScrollTo:
            b->setPosition(event.value);
            break;
        default:
            return true;
    }
    // So far only the bar has moved; layout reads its new position and shifts the content to
    // match.
    layout();
    show();
    return true;
}

bool vlPanel::onMouseWheel(double dx, float dy) {
    if (!horizontalBar_ && !verticalBar_) return false;
    // The casts drop the fraction, so a turn of 0.7 moves nothing and one of -1.9 moves by -1.
    if (horizontalBar_) horizontalBar_->moveBy(static_cast<int>(dx));
    if (verticalBar_) verticalBar_->moveBy(static_cast<int>(dy));
    layout();
    show();
    return true;
}

bool vlPanel::draw(vlEvent&) {
    vlPaintDevice paint(this);
    vlRect r;
    clientRect(&r);
    vlBrush grey(50632, 50632, 50632);
    // The corner between two bars is all that shows of the panel itself; filling the whole
    // picture keeps stale pixels from flashing while the content repaints. The window's own
    // pixels reach the screen only when the paint ends, so no second picture is needed.
    paint.fillRect(r, grey);
    return true;
}

vlPanelChild::vlPanelChild(const vlRect& bounds, vlWindow* parent, const char* name,
                           bool visibleOnCreate, bool popup, bool mdiChild, bool windowless,
                           bool flagA)
    : vlTabbedWindow(bounds, parent, name, visibleOnCreate, popup, mdiChild, windowless, flagA,
                     false, false) {}

void vlPanelChild::relayoutParent() {
    // A parent that is not a vlPanel is left alone, and the new size is merely stored.
    if (auto* panel = dynamic_cast<vlPanel*>(parent())) panel->layout();
}

// To change both sizes, pass relayout as false in the first call and true in the second, so that
// the panel is laid out once.
void vlPanelChild::setContentWidth(int32_t w, bool relayout) {
    contentWidth_ = w;
    if (relayout) relayoutParent();
}

void vlPanelChild::setContentHeight(int32_t h, bool relayout) {
    contentHeight_ = h;
    if (relayout) relayoutParent();
}
