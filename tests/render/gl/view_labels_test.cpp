#include "render/gl/view_labels.h"

#include <gtest/gtest.h>

#include "scene/render_view.h"

TEST(ViewLabels, WidthsAddTwoPixelGapsAndSkipBytesPastAscii) {
    int table[256] = {};
    for (int& w : table)
        w = 1000;  // bytes past 127 must not be looked up
    for (int c = 0; c < 128; ++c)
        table[c] = 10;
    table[32] = 4;  // the space
    setGlyphWidths(table);
    RenderView view;
    view.worldPerPixel = 0.5;
    struct Case {
        const char* text;
        double pixels;
    };
    const Case cases[] = {
        {"", 0.0},
        {"A", 10.0},              // no gap after a single character
        {"AB", 22.0},             // 10 + 2 + 10
        {"A B", 4.0 + 2 * 12.0},  // the space is 4 wide
        {"\xC3\x96l", 10.0},      // "Öl" in UTF-8: the two bytes of Ö are skipped
        {"\xE2\x82\xAC", 0.0},    // "€" alone
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(labelTextWidth(view, c.text, false), c.pixels) << c.text;
        EXPECT_DOUBLE_EQ(labelTextWidth(view, c.text, true), c.pixels * 0.5) << c.text;
    }
    setGlyphWidths({});
}

TEST(ViewLabels, ContrastColourByLuminance) {
    struct Case {
        float background[3];
        float grey;
    };
    const Case cases[] = {{{0.5f, 0.5f, 0.5f}, 0.15f},  // exactly mid-grey: dark
                          {{0.49f, 0.49f, 0.49f}, 1.0f},
                          {{1.0f, 1.0f, 0.0f}, 0.15f},
                          {{0.0f, 0.0f, 1.0f}, 1.0f}};
    for (const Case& c : cases) {
        float out[4];
        labelContrastColor(out, c.background);
        EXPECT_FLOAT_EQ(out[0], c.grey);
        EXPECT_FLOAT_EQ(out[3], 1.0f);
    }
}
