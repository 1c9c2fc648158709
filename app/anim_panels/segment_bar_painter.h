#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/draw/canvas.h"

// How the timeline draws its rows and segment bars, and where they lie: pure functions over a
// canvas, so that the pixels can be checked on image surfaces.

// The colours of a bar by track kind (0 object, 1 camera, 2 light, 3 warp; any other kind draws
// as an object track) and segment kind.
struct SegmentBarColours {
    plat::Rgb fill;
    plat::Rgb light;
    plat::Rgb dark;
};
SegmentBarColours segmentBarColours(int trackType, bool pose);

// What a bar shows besides its frames.
struct SegmentBarLook {
    int trackType = 0;
    bool pose = true;
    bool selected = false;
    bool current = false;
    // A copy drag would land on taken frames: the slashed-circle mark.
    bool blocked = false;
    std::string_view label;
    // The selection hatch's vertical brush origin (SelectionPattern::phase).
    int patternPhase = 0;
    // A warp track's target frame when it lies in the segment's frames, else negative.
    double warpTarget = -1.0;
    int firstFrame = 0;
    int length = 1;
};

// The label font: Arial 11 (Liberation Sans where Arial is not installed).
const plat::FontChoice& segmentLabelFont();

// Paints the bar into the rectangle (left, top, right, bottom; right and bottom exclusive as the
// canvas has it, but the bar's edge lines are drawn up to them as the bar's own rectangle).
void drawSegmentBar(plat::Canvas& canvas, int left, int top, int right, int bottom,
                    const SegmentBarLook& look);

// The longest start of the text (whole UTF-8 characters, at least one dropped) that fits the width
// with "..." after it, "..." alone when not even one character does, or "" when "..." does not
// fit; the text itself when it fits. measure gives a text's width in pixels and must grow with
// the text: the cut is found by halving, not by trying every length.
std::string shortenLabel(std::string_view text, int width,
                         const std::function<int(std::string_view)>& measure);

// A track row's background: outline, interior, top line and the lower-right bevel, in the
// selected look or not.
void drawTrackRow(plat::Canvas& canvas, int left, int top, int width, int height, bool selected);

// The rectangle of a segment of frames first..last in a row width x height over the visible
// frames vs..ve: x = 1 + trunc((width - 2) * (first - vs) / (ve - vs)). A visible span below one
// frame counts as one, so no bad range divides by zero.
struct BarRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
BarRect segmentBarRect(int rowWidth, int rowHeight, int first, int last, int visibleStart,
                       int visibleEnd);
// The frame under x of a row: trunc((ve - vs) * (x - 2) / (width - 4) + vs + 0.5), a row narrower
// than 5 pixels counting as 5 wide.
int frameAtRowX(int x, int rowWidth, int visibleStart, int visibleEnd);
// The width of the end zones where a press drags an edge: 5, or a third of a bar under 15 wide.
int edgeZoneWidth(int barWidth);

// The class-wide crawl of the selected bars' hatch: one pixel up at most every 50 ms.
class SelectionPattern {
  public:
    // Steps when more than 50 ms passed since the last step, or when the time lies before the
    // last step (another clock): true when it stepped.
    bool advance(int64_t nowMillis);
    int phase() const { return phase_; }

  private:
    int phase_ = 0;
    int64_t tick_ = 0;
};
SelectionPattern& selectionPattern();
