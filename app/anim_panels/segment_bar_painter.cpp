/*
 * Paints timeline rows and segment bars on a canvas, and converts between frames and pixels.
 * drawSegmentBar lays its parts over one another in a fixed order (fill, edges, blocked mark,
 * selection frame, label, warp marker), so a later part covers an earlier one. segmentBarRect
 * turns frames into a bar's place and frameAtRowX turns a pixel back into a frame. What changes
 * between calls is the shared selection pattern, whose phase a caller passes in with the bar's
 * look.
 */
#include "app/anim_panels/segment_bar_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace segment_bar_painter {

// Fill, light edge and dark edge by track kind, pose first, then transition.
constexpr SegmentBarColours kColours[4][2] = {
    {{{96, 113, 145}, {202, 214, 236}, {63, 74, 95}},
     {{159, 169, 194}, {213, 220, 236}, {118, 125, 143}}},
    {{{117, 145, 110}, {202, 214, 236}, {63, 74, 95}},
     {{158, 186, 153}, {213, 220, 236}, {118, 125, 143}}},
    {{{193, 160, 99}, {202, 214, 236}, {63, 74, 95}},
     {{224, 205, 158}, {213, 220, 236}, {118, 125, 143}}},
    {{{120, 88, 132}, {207, 185, 216}, {78, 58, 87}},
     {{169, 145, 177}, {211, 195, 216}, {126, 108, 131}}},
};

constexpr plat::Rgb kWhite{255, 255, 255};
constexpr plat::Rgb kBlack{0, 0, 0};
constexpr plat::Rgb kCurrentFrame{255, 0, 0};
constexpr plat::Rgb kSelectedFrame{0, 168, 47};
constexpr plat::Rgb kPaletteGrey8{119, 119, 119};
constexpr plat::Rgb kPaletteGrey6{153, 153, 153};
constexpr plat::Rgb kPaletteGrey4{187, 187, 187};
constexpr plat::Rgb kYellow{255, 255, 0};
constexpr plat::Rgb kMarkerGrey{92, 92, 92};

void line(plat::Canvas& c, int x0, int y0, int x1, int y1) {
    c.moveTo(x0, y0);
    c.lineTo(x1, y1);
}

// The slashed circle of a blocked copy: a dark ring and slash, then a lighter one up and left.
void drawConflictMark(plat::Canvas& c, int l, int t, int r, int b, bool pose) {
    const int cx = static_cast<int>(std::trunc(l + (r - l) * 0.5));
    const int cy = static_cast<int>(std::trunc(t + (b - t) * 0.5));
    // A bar from x 100 to 140 has its centre at 120, so the first ring's box runs from 115 to 125
    // and its radius is 4.
    int bl = cx - 5, bt = cy - 4, br = cx + 5, bb = cy + 6;
    for (int pass = 0; pass < 2; ++pass) {
        const plat::Rgb pen = pass == 0 ? (pose ? kPaletteGrey8 : kPaletteGrey6)
                                        : (pose ? kPaletteGrey4 : kPaletteGrey8);
        c.setPen(pen, 2);
        c.circle((bl + br) / 2, (bt + bb) / 2, (br - bl) / 2 - 1);
        // The pass is subtracted on top of the box's own shift, so the second slash lies one pixel
        // to the left of the first but two pixels higher.
        line(c, bl + 2, bb - 1 - pass, br - 3, bt + 2 - pass);
        --bl;
        --bt;
        --br;
        --bb;
    }
}

// Byte offsets where the text's UTF-8 characters end.
std::vector<size_t> characterEnds(std::string_view text) {
    // A UTF-8 continuation byte has the bits 10xxxxxx, so a character ends before each byte that
    // is not one, and at the end of the text. "a" followed by a two-byte character gives 1 and 3.
    std::vector<size_t> ends;
    for (size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ends.push_back(i);
    return ends;
}

}  // namespace segment_bar_painter

using namespace segment_bar_painter;

SegmentBarColours segmentBarColours(int trackType, bool pose) {
    const int kind = trackType >= 0 && trackType <= 3 ? trackType : 0;
    return kColours[kind][pose ? 0 : 1];
}

const plat::FontChoice& segmentLabelFont() {
    static const plat::FontChoice font{"Arial", 11, false, false};
    return font;
}

std::string shortenLabel(std::string_view text, int width,
                         const std::function<int(std::string_view)>& measure) {
    // Empty text returns here, so the list of ends below has at least one entry and its size minus
    // one cannot wrap around.
    if (text.empty() || measure(text) <= width) return std::string(text);
    const std::vector<size_t> ends = characterEnds(text);
    auto fits = [&](size_t characters) {
        std::string candidate(text.substr(0, ends[characters - 1]));
        candidate += "...";
        return measure(candidate) <= width;
    };
    // The most characters, fewer than all, that fit with "..." after them.
    size_t lo = 0;
    size_t hi = ends.size() - 1;
    while (lo < hi) {
        // Rounding up keeps mid above lo: with lo 2 and hi 3 it tries 3, where rounding down would
        // try 2 forever. It also keeps mid at 1 or more, which fits needs for its index.
        const size_t mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    // A text of one character gets here without any search, so "..." has not been measured alone
    // yet.
    if (lo == 0) return measure("...") <= width ? std::string("...") : std::string();
    return std::string(text.substr(0, ends[lo - 1])) + "...";
}

void drawSegmentBar(plat::Canvas& c, int l, int t, int r, int b, const SegmentBarLook& look) {
    // Only a bar with both edges left of zero is dropped; one that starts there and reaches into
    // the row is drawn.
    if (l < 0 && r < 0) return;
    const SegmentBarColours colours = segmentBarColours(look.trackType, look.pose);
    c.fillRect(l, t, r, b, colours.fill);
    c.setPen(colours.light, 1);
    line(c, l, t, r, t);
    line(c, l, t + 1, r, t + 1);
    line(c, l, t + 2, l, b);
    c.setPen(colours.dark, 1);
    line(c, r - 1, t, r - 1, b);
    // In a bar of no width these lines would run backwards, from l + 1 to l.
    if (r != l) {
        line(c, l + 1, b - 2, r, b - 2);
        line(c, l + 1, b - 1, r, b - 1);
    }
    if (look.blocked) drawConflictMark(c, l, t, r, b, look.pose);
    if (look.selected)
        c.hatchedFrame(l, t, r, b, kWhite, look.current ? kCurrentFrame : kSelectedFrame, 0,
                       look.patternPhase);
    if (!look.label.empty() && r > l) {
        // The 13 pixels are the label's insets, 8 on the left and 5 on the right: a bar 40 wide
        // leaves 27. In a bar under 13 wide this is negative, and shortenLabel returns an empty
        // string.
        const int available = r - l - 13;
        const plat::FontChoice& font = segmentLabelFont();
        const std::string shown = shortenLabel(
            look.label, available, [&](std::string_view s) { return c.textWidth(s, font); });
        if (!shown.empty())
            c.drawText(shown, font, kBlack, l + 8, t + 3, r - 5, b, plat::kTextWrap);
    }
    if (look.trackType == 3 && look.warpTarget >= look.firstFrame &&
        look.warpTarget <= look.firstFrame + look.length - 1 && look.length > 0) {
        // With first frame 10, length 20 and a bar 100 pixels wide, a frame takes 5 pixels, so
        // target 20 lies 50 pixels into the bar. The test on length above keeps the division from
        // zero.
        const double d = (look.warpTarget - look.firstFrame) *
                         (static_cast<double>(r - l) / static_cast<double>(look.length));
        const int h = (b - t) / 2;
        const int x = static_cast<int>(std::trunc(l + d));
        const int x2 = static_cast<int>(std::trunc(l + d + 1.0));
        c.setPen(kYellow, 1);
        line(c, x, b, x, h);
        c.setPen(kMarkerGrey, 1);
        line(c, x2, b, x2, h + 1);
    }
}

void drawTrackRow(plat::Canvas& c, int left, int top, int width, int height, bool selected) {
    if (width <= 0 || height <= 0) return;
    const int right = left + width;
    const int bottom = top + height;
    c.frameRect(left, top, right, bottom, kBlack);
    const plat::Rgb interior = selected ? plat::Rgb{0xC0, 0xA7, 0xA7} : plat::Rgb{0xCC, 0xCC, 0xCC};
    c.fillRect(left + 1, top + 1, right - 1, bottom - 1, interior);
    c.setPen(plat::Rgb{0x64, 0x64, 0x64}, 1);
    // Lies on the outline's top edge, so it has to be drawn after frameRect.
    line(c, left + 1, top, right - 2, top);
    c.setPen(selected ? plat::Rgb{0x80, 0x80, 0x80} : plat::Rgb{0xDC, 0xDC, 0xDC}, 1);
    // One path makes both sides of the bevel: along the bottom, then up from its right end.
    c.moveTo(left + 2, bottom - 2);
    c.lineTo(right - 2, bottom - 2);
    c.lineTo(right - 2, top + 1);
}

BarRect segmentBarRect(int rowWidth, int rowHeight, int first, int last, int visibleStart,
                       int visibleEnd) {
    const double span = std::max(1.0, static_cast<double>(visibleEnd) - visibleStart);
    const double w = rowWidth - 2.0;
    const int x0 =
        static_cast<int>(std::trunc(w * (first - static_cast<double>(visibleStart)) / span));
    // The edge after the last frame is truncated by the same formula as a first frame's edge, so
    // adjoining segments meet without gap or overlap. In a row 102 wide showing 0 to 50, frames 10
    // to 19 give edges 20 and 40, so x is 21 and the width 20; a segment from frame 20 starts at
    // edge 40.
    const int x1 =
        static_cast<int>(std::trunc(w * (last + 1.0 - static_cast<double>(visibleStart)) / span));
    return BarRect{x0 + 1, 1, x1 - x0, rowHeight - 2};
}

int frameAtRowX(int x, int rowWidth, int visibleStart, int visibleEnd) {
    const double span = static_cast<double>(visibleEnd) - visibleStart;
    const double w = std::max(1, rowWidth - 4);
    // A row 104 wide showing 0 to 50 has frame 25 at x 52. The result is not held to the visible
    // range, so an x outside the row gives a frame outside it.
    return static_cast<int>(std::trunc(span * (x - 2) / w + visibleStart + 0.5));
}

int edgeZoneWidth(int barWidth) {
    // A bar 14 wide gets zones of 4, which leaves 6 in the middle; a negative width gives 0.
    return barWidth < 15 ? std::max(0, barWidth) / 3 : 5;
}

bool SelectionPattern::advance(int64_t nowMillis) {
    // The pattern is shared by every timeline, the clock is not: a time before the last step
    // comes from another clock and starts the pacing again instead of freezing the crawl until
    // that clock catches up.
    if (nowMillis >= tick_ && nowMillis <= tick_ + 50) return false;
    // The phase counts down from 0 to -32766 and then returns to 0, as % keeps the sign of its
    // left side.
    phase_ = (phase_ - 1) % 32767;
    tick_ = nowMillis;
    return true;
}

SelectionPattern& selectionPattern() {
    // One instance for the whole program, so the selected bars of different rows crawl in step.
    static SelectionPattern pattern;
    return pattern;
}
