/*
 * Lays out, hit-tests and paints a window's border, title bar and close box, keeping nothing about
 * a window between calls: results follow from the size passed in and the header's constants.
 * partAt and draw both take the close box from closeBox, so the clickable area matches the painted
 * one. Rectangles include their left and top edges but not their right and bottom ones. draw
 * paints only the frame; the content is left to the caller.
 */
#include "platform/window/document_frame.h"

#include <algorithm>
#include <string>

#include "platform/draw/canvas.h"

namespace plat {

namespace {

const Rgb kFrameGrey{0xC0, 0xC0, 0xC0};
const Rgb kLight{0xFF, 0xFF, 0xFF};
const Rgb kShadow{0x80, 0x80, 0x80};
const Rgb kDark{0x40, 0x40, 0x40};
const Rgb kActiveTitle{0x24, 0x3C, 0x6C};
const Rgb kIdleTitle{0x80, 0x80, 0x80};
const Rgb kCross{0x00, 0x00, 0x00};

// Shared by measuring and drawing: a title fitted in one font and drawn in another could overrun
// the close box.
const FontChoice& titleFont() {
    static const FontChoice font{"Arial", 11, true, false};
    return font;
}

// The title as far as it fits in the width, ending in "..." when cut.
std::string fittedTitle(Canvas& canvas, std::string_view title, int width) {
    std::string text(title);
    if (width <= 0) return std::string();
    if (canvas.textWidth(text, titleFont()) <= width) return text;
    // Cut whole UTF-8 characters until the text and its dots fit.
    while (!text.empty()) {
        text.pop_back();
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (canvas.textWidth(text + "...", titleFont()) <= width) return text + "...";
    }
    // Reached when not even the dots fit: the last pass tried them alone.
    return std::string();
}

}  // namespace

// A 200 by 100 window gives 3, 21, 197, 97. At width 4 the right edge would be 1, so it is raised
// to 3 and the box is empty.
DocumentFrame::Box DocumentFrame::content(int width, int height) {
    Box box;
    box.left = kBorder;
    box.top = kBorder + kTitleHeight;
    box.right = std::max(width - kBorder, box.left);
    box.bottom = std::max(height - kBorder, box.top);
    return box;
}

DocumentFrame::Box DocumentFrame::closeBox(int width) {
    Box box;
    box.right = width - kBorder - 3;
    box.left = box.right - kCloseSize;
    // Centres the box in the bar: 3 + (18 - 12) / 2 = 6, so it spans rows 6 to 17.
    box.top = kBorder + (kTitleHeight - kCloseSize) / 2;
    box.bottom = box.top + kCloseSize;
    return box;
}

DocumentFrame::Part DocumentFrame::partAt(int width, int height, int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return Part::outside;
    if (content(width, height).contains(x, y)) return Part::content;
    // Tested before the title bar, which encloses the close box and would otherwise claim its
    // points.
    if (closeBox(width).contains(x, y)) return Part::closeBox;
    if (x >= kBorder && x < width - kBorder && y >= kBorder && y < kBorder + kTitleHeight)
        return Part::titleBar;
    return Part::border;
}

void DocumentFrame::draw(Canvas& c, int width, int height, std::string_view title, bool active,
                         bool closePressed) {
    if (width <= 0 || height <= 0) return;
    // The border: grey with a light outer top-left edge and a dark bottom-right one.
    c.fillRect(0, 0, width, kBorder, kFrameGrey);
    c.fillRect(0, height - kBorder, width, height, kFrameGrey);
    c.fillRect(0, 0, kBorder, height, kFrameGrey);
    c.fillRect(width - kBorder, 0, width, height, kFrameGrey);
    c.fillRect(0, 0, width, 1, kLight);
    c.fillRect(0, 0, 1, height, kLight);
    // Drawn after the light lines, so the top-right and bottom-left corner pixels end up dark.
    c.fillRect(0, height - 1, width, height, kDark);
    c.fillRect(width - 1, 0, width, height, kDark);
    // The title bar and its title.
    const int barBottom = kBorder + kTitleHeight;
    c.fillRect(kBorder, kBorder, width - kBorder, barBottom, active ? kActiveTitle : kIdleTitle);
    const Box close = closeBox(width);
    const int textLeft = kBorder + 4;
    // Leaves 4 pixels before the close box: at width 200 that is 182 - 4 - 7 = 171.
    const std::string text = fittedTitle(c, title, close.left - 4 - textLeft);
    c.drawText(text, titleFont(), kLight, textLeft, kBorder + 3, close.left - 4, barBottom, 0);
    // The close box: a raised (or, held, sunken) button with a cross.
    c.fillRect(close.left, close.top, close.right, close.bottom, kFrameGrey);
    // Swapping the two edge colours is what turns the raised button into a sunken one.
    const Rgb topLeft = closePressed ? kDark : kLight;
    const Rgb bottomRight = closePressed ? kLight : kDark;
    c.fillRect(close.left, close.top, close.right, close.top + 1, topLeft);
    c.fillRect(close.left, close.top, close.left + 1, close.bottom, topLeft);
    c.fillRect(close.left, close.bottom - 1, close.right, close.bottom, bottomRight);
    c.fillRect(close.right - 1, close.top, close.right, close.bottom, bottomRight);
    const int shift = closePressed ? 1 : 0;
    const int l = close.left + 3 + shift;
    const int t = close.top + 3 + shift;
    const int r = close.right - 4 + shift;
    const int b = close.bottom - 4 + shift;
    // Each row paints one two-pixel run per stroke. At width 200, unpressed, l is 185 and r is
    // 190: six rows, the strokes meeting on the third at 187 and 188.
    for (int k = 0; k <= r - l && k <= b - t; ++k) {
        c.fillRect(l + k, t + k, l + k + 2, t + k + 1, kCross);
        c.fillRect(r - k - 1, t + k, r - k + 1, t + k + 1, kCross);
    }
    // The line between the bar and the content.
    c.fillRect(kBorder, barBottom - 1, width - kBorder, barBottom, kShadow);
}

}  // namespace plat
