#pragma once

#include <cstdint>
#include <string>

#include "core/vl_rect.h"

// The least a drawing device offers the frame, the holder and the frame window's bars: they
// describe their drawing through it, and the window layer's device carries it out. Rectangles
// are in the drawing window's own coordinates, right and bottom edges exclusive.
class vlFrameCanvas {
  public:
    virtual ~vlFrameCanvas() = default;
    // 8-bit red, green, blue.
    virtual void fillRect(const vlRect& r, uint8_t red, uint8_t green, uint8_t blue) = 0;
    // A bitmap resource drawn once at (x, y), or tiled across length pixels (see vlPicture::draw).
    virtual void drawPicture(int resourceId, int32_t x, int32_t y, int32_t length) = 0;
    // Black text from the rectangle's top left, wrapped at its width, in interface font 0.
    virtual void drawText(const std::string& text, const vlRect& r) = 0;
    // A one-pixel black line from (x0, y) to (x1, y).
    virtual void horizontalLine(int32_t x0, int32_t x1, int32_t y) = 0;
};

// The frames' colours: the dark grey of borders, tab rows and empty frames, and the yellow of
// hover highlights and dock strips.
inline constexpr uint8_t kFrameGrey = 60;
inline constexpr uint8_t kHighlightRed = 255, kHighlightGreen = 232, kHighlightBlue = 0;
