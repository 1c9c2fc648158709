/*
 * Forwards each font's measuring requests to one shared, unowned measurer, which must outlive its
 * installation here.
 */
#include "platform/screen_font.h"

namespace plat {

namespace {
ScreenFontMeasurer* gMeasurer = nullptr;
}  // namespace

void setScreenFontMeasurer(ScreenFontMeasurer* measurer) {
    gMeasurer = measurer;
}

ScreenFontMeasurer* screenFontMeasurer() {
    return gMeasurer;
}

bool ScreenFont::textMetrics(ScreenTextMetrics* out) const {
    if (gMeasurer == nullptr || out == nullptr) return false;
    // Filled locally first, so a measurer failing halfway leaves out untouched.
    ScreenTextMetrics metrics;
    if (!gMeasurer->textMetrics(font_, &metrics)) return false;
    *out = metrics;
    return true;
}

bool ScreenFont::charWidths(uint32_t first, uint32_t last, int* widths) const {
    // Rejecting last < first keeps the unsigned last - first from wrapping; 65..90 fills 26
    // widths.
    if (gMeasurer == nullptr || widths == nullptr || last < first) return false;
    return gMeasurer->charWidths(font_, first, last, widths);
}

}  // namespace plat
