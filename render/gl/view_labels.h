#pragma once

#include <string_view>

struct RenderView;

// The label font's advance widths in pixels, one per character code 0-255 (zero until the
// glyph texture is built; the space is 4 pixels wide then).
int glyphWidth(unsigned char code);
void setGlyphWidths(const int (&widths)[256]);

// Width of a label: the characters' widths plus 2 pixels between neighbours, times the view's
// worldPerPixel in world units. Labels are ASCII: bytes past code 127 (UTF-8 sequences of a
// name) are skipped, not looked up.
double labelTextWidth(const RenderView& view, std::string_view text, bool inWorldUnits);

// A label colour that reads on the background: dark grey on light (weighted luminance 0.5 or
// more), white on dark.
void labelContrastColor(float out[4], const float background[3]);
