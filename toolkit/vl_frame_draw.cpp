// How a frame, the frame holder and the frame window's bars are drawn, through vlFrameCanvas.

#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_canvas.h"

namespace vl_frame_draw_detail {

// Turns an origin and a size into the edges vlRect takes: xywh(5, 2, 10, 16) covers x 5 to 15 and
// y 2 to 18, the far edges exclusive.
vlRect xywh(int32_t x, int32_t y, int32_t w, int32_t h) {
    return vlRect(x, y, x + w, y + h);
}

void fillGrey(vlFrameCanvas& c, const vlRect& r) {
    c.fillRect(r, kFrameGrey, kFrameGrey, kFrameGrey);
}

void fillYellow(vlFrameCanvas& c, const vlRect& r) {
    c.fillRect(r, kHighlightRed, kHighlightGreen, kHighlightBlue);
}

}  // namespace vl_frame_draw_detail

// Paints back to front: scroller and grey rows, tabs, baseline, borders, then the hover highlight.
// The tabScroll set here is what the mouse handlers use to find tabs.
void vlFrame::draw(vlFrameCanvas& canvas) {
    using namespace vl_frame_draw_detail;
    const int32_t w = width(), h = height();
    // Has to come first: tabsOverflow compares against the strip width this call refreshes.
    layoutTabs();
    int32_t t0 = 5;
    if (tabsOverflow()) {
        fillGrey(canvas, vlRect(3, 3, w - 3, 13));
        const int32_t a = w - 2 * borderWidth;
        // The thumb's travel is mapped onto the hidden part of the strip. With a = 200, a thumb of
        // 50 at position 75 and a strip of 500, the scroll is 75 / 150 * 300 = 150. A thumb that
        // fills the track has no travel, and the test avoids dividing by zero.
        tabScroll = a - thumbWidth > 0
                        ? static_cast<int32_t>(double(thumbPosition) / (a - thumbWidth) *
                                               (tabStripWidth - a))
                        : 0;
        const int32_t v = thumbWidth - kThumbEnd - kThumbEnd - kThumbGrip;
        int32_t x = 3 + thumbPosition;
        canvas.drawPicture(22000, x, 5, 0);
        x += kThumbEnd;
        const int32_t leftFill = static_cast<int32_t>(v * 0.5);
        if (leftFill > 0) canvas.drawPicture(22001, x, 5, leftFill);
        x += leftFill;
        canvas.drawPicture(22002, x, 5, 0);
        x += kThumbGrip;
        // Rounding the second half up makes both fills add up to v: a thumb of 50 leaves v = 29,
        // split into 14 and 15.
        const int32_t rightFill = static_cast<int32_t>(v * 0.5 + 0.5);
        if (rightFill > 0) canvas.drawPicture(22001, x, 5, rightFill);
        x += rightFill;
        canvas.drawPicture(22003, x, 5, 0);
        t0 = 13;
    } else {
        tabScroll = 0;
        fillGrey(canvas, vlRect(3, 3, w - 3, 5));
    }
    fillGrey(canvas, vlRect(3, t0, w - 3, t0 + kTabHeight));
    if (panels_.empty()) fillGrey(canvas, vlRect(3, t0 + kTabHeight, w - 3, h - 3));
    int32_t x = borderWidth - tabScroll;
    for (int i = 0; i < panelCount(); ++i) {
        const bool front = i == selectedTab;
        const int32_t title = panels_[static_cast<size_t>(i)]->titleWidth();
        canvas.drawPicture(front ? 22004 : 22007, x, t0, 0);
        // For a title of 40 the middle is 6 + 40 + 8 = 54 pixels, from x + 10 to x + 64, exactly
        // where the right cap begins.
        canvas.drawPicture(front ? 22005 : 22008, x + kTabCapWidth, t0,
                           kCloseBox + title + 2 * kTabSpacing);
        if (front) canvas.drawPicture(22010, x + kTabCapWidth, t0 + 6, 0);
        canvas.drawText(panels_[static_cast<size_t>(i)]->panelName(),
                        xywh(x + 20, t0 + 2, title, kTabHeight));
        canvas.drawPicture(front ? 22006 : 22009, x + 20 + title + kTabSpacing, t0, 0);
        x += tabWidth(i) + kTabGap;
    }
    // x already stands one gap past the last tab, so the gap is taken back to start the line at
    // that tab's end.
    const int32_t lineStart = panels_.empty() ? 3 : x - kTabGap;
    if (lineStart < w) canvas.horizontalLine(lineStart, w, t0 + kTabHeight);
    // The borders are drawn after the tabs because a scrolled strip runs underneath them.
    fillGrey(canvas, xywh(0, 0, w, 3));
    fillGrey(canvas, xywh(0, h - 3, w, 3));
    fillGrey(canvas, xywh(0, 0, 3, h));
    fillGrey(canvas, xywh(w - 3, 0, 3, h));
    switch (hoverZone) {
        case 1:
            // Three nested one-pixel outlines of the header.
            for (int k = 0; k < 3; ++k) {
                const vlRect r(k, k, w - k, t0 + kTabHeight - k);
                fillYellow(canvas, vlRect(r.left(), r.top(), r.right(), r.top() + 1));
                fillYellow(canvas, vlRect(r.left(), r.bottom() - 1, r.right(), r.bottom()));
                fillYellow(canvas, vlRect(r.left(), r.top(), r.left() + 1, r.bottom()));
                fillYellow(canvas, vlRect(r.right() - 1, r.top(), r.right(), r.bottom()));
            }
            break;
        case 2:
            fillYellow(canvas, xywh(0, 0, 3, h));
            break;
        case 3:
            fillYellow(canvas, xywh(w - 3, 0, 3, h));
            break;
        case 4:
            fillYellow(canvas, xywh(0, 0, w, 3));
            break;
        case 5:
            fillYellow(canvas, xywh(0, h - 3, w, 3));
            break;
        default:
            break;
    }
    needsLayout = false;
}
