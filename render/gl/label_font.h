#pragma once

#include <cstdint>
#include <vector>

// The viewport label font: a 256 x 256 one-channel bitmap, rows from the top, of 16 x 16 cells
// (cell = code, column code % 16, row code / 16). Printable ASCII glyphs are 5 x 7 dots drawn two
// texels to the dot from texel (1, 1) of their cell; every other cell is empty.
inline constexpr int kLabelFontSize = 256;
std::vector<uint8_t> labelFontBitmap();
