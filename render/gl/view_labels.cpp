#include "render/gl/view_labels.h"

#include <algorithm>

#include "scene/render_view.h"

namespace {

int (&widths())[256] {
    static int table[256] = {};
    return table;
}

}  // namespace

int glyphWidth(unsigned char code) {
    return widths()[code];
}

void setGlyphWidths(const int (&table)[256]) {
    std::copy(std::begin(table), std::end(table), std::begin(widths()));
}

double labelTextWidth(const RenderView& view, std::string_view text, bool inWorldUnits) {
    double width = 0.0;
    int drawn = 0;
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code > 127) continue;
        if (drawn++ > 0) width += 2.0;
        width += glyphWidth(code);
    }
    return inWorldUnits ? width * view.worldPerPixel : width;
}

void labelContrastColor(float out[4], const float background[3]) {
    const float l =
        0.37333334f * background[0] + 0.32f * background[1] + 0.30666667f * background[2];
    const float v = l >= 0.5f ? 0.15f : 1.0f;
    out[0] = out[1] = out[2] = v;
    out[3] = 1.0f;
}
