#include "render/gl/view_labels.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/gl/gl_calls.h"
#include "render/gl/gl_context_family.h"
#include "render/gl/offscreen_target.h"
#include "scene/render_view.h"
#include "tests/render/gl/gl_fixture.h"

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

TEST(ViewLabels, WorldQuadsScaleTurnAndStackDown) {
    int table[256] = {};
    table[int{'A'}] = 10;
    table[int{'i'}] = 4;
    setGlyphWidths(table);
    RenderView view;
    view.worldPerPixel = 0.5;
    struct Case {
        const char* text;
        bool vertical;
        double scale;
        // Lower left and upper right of the second glyph.
        double x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"Ai", false, 1.0, 1 + 6.0, 2, 1 + 6.0 + 6.5, 2 + 8.0},   // advance (10 + 2) px
        {"Ai", false, 0.5, 1 + 3.0, 2, 1 + 3.0 + 3.25, 2 + 4.0},  // half glyph, half advance
        {"Ai", true, 1.0, 1 + 3.0, 2 - 6.4, 1 + 3.0 + 6.5, 2 - 6.4 + 8.0},  // centred, 12.8 down
        {"A\xC3\xA9i", false, 1.0, 1 + 6.0, 2, 1 + 6.0 + 6.5, 2 + 8.0},     // UTF-8 skipped
    };
    for (const Case& c : cases) {
        const std::vector<LabelQuad> quads =
            label3DQuads(view, c.text, 1.0, 2.0, 3.0, c.vertical, nullptr, c.scale);
        ASSERT_EQ(quads.size(), 2u) << c.text;
        const LabelQuad& q = quads[1];
        EXPECT_DOUBLE_EQ(q.corner[0].x, c.x0) << c.text << c.vertical << c.scale;
        EXPECT_DOUBLE_EQ(q.corner[0].y, c.y0) << c.text << c.vertical << c.scale;
        EXPECT_DOUBLE_EQ(q.corner[2].x, c.x1) << c.text << c.vertical << c.scale;
        EXPECT_DOUBLE_EQ(q.corner[2].y, c.y1) << c.text << c.vertical << c.scale;
        EXPECT_DOUBLE_EQ(q.corner[2].z, 3.0);
        // 'i' is code 105: column 9, row 6; the left 13 texels of the cell.
        EXPECT_DOUBLE_EQ(q.s0, 9.0 / 16.0);
        EXPECT_DOUBLE_EQ(q.s1, 9.0 / 16.0 + 13.0 / 256.0);
        EXPECT_DOUBLE_EQ(q.t1, 6.0 / 16.0);
        EXPECT_DOUBLE_EQ(q.t0, 7.0 / 16.0);
    }
    EXPECT_TRUE(label3DQuads(view, "", 0, 0, 0, false, nullptr, 1.0).empty());

    // An orientation moves the anchor by the whole matrix and turns the glyph by its rotation
    // only: the scale of 3 leaves the glyph's size alone.
    const Matrix4 orientation = Matrix4::multiply(
        Matrix4::multiply(Matrix4::scaling(3, 3, 3), Matrix4::fromEuler(0, 0, 90)),
        Matrix4::translationMatrix(100, 0, 0));
    const std::vector<LabelQuad> turned =
        label3DQuads(view, "A", 1.0, 0.0, 0.0, false, &orientation, 1.0);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NEAR(turned[0].corner[0].x, 100.0, 1e-6);
    EXPECT_NEAR(turned[0].corner[0].y, 3.0, 1e-6);
    EXPECT_NEAR(turned[0].corner[1].x, 100.0, 1e-6);  // 6.5 across became 6.5 up
    EXPECT_NEAR(turned[0].corner[1].y, 3.0 + 6.5, 1e-6);
    setGlyphWidths({});
}

TEST(ViewLabels, ScreenQuadsCountFromTheViewportsTopLeft) {
    int table[256] = {};
    table[int{'A'}] = 10;
    setGlyphWidths(table);
    const int viewport[4] = {20, 10, 200, 100};
    const std::vector<LabelQuad> across = labelScreenQuads(viewport, "AA", 5, 5, false);
    ASSERT_EQ(across.size(), 2u);
    EXPECT_DOUBLE_EQ(across[0].corner[0].x, 25.0);
    EXPECT_DOUBLE_EQ(across[0].corner[0].y, 10 + 100 - 16 - 5.0);
    EXPECT_DOUBLE_EQ(across[1].corner[0].x, 37.0);
    EXPECT_DOUBLE_EQ(across[1].corner[2].x, 53.0);  // whole 16-pixel cells
    EXPECT_DOUBLE_EQ(across[1].s1 - across[1].s0, 1.0 / 16.0);
    const std::vector<LabelQuad> down = labelScreenQuads(viewport, "AA", 5, 5, true);
    EXPECT_DOUBLE_EQ(down[1].corner[0].x, 25.0 + 3.0);
    EXPECT_DOUBLE_EQ(down[1].corner[0].y, 89.0 - 12.8);
    setGlyphWidths({});
}

TEST_F(GLTest, FontTextureFillsTheWidthsAndDrawsWhiteGlyphs) {
    glyphTexture();
    EXPECT_EQ(glyphWidth(' '), 4);
    EXPECT_EQ(glyphWidth('W'), 10);  // five dots two texels wide from texel 1
    EXPECT_EQ(glyphWidth('i'), 8);   // dots in columns 1-3
    EXPECT_EQ(glyphWidth(200), 0);
    EXPECT_EQ(glLiveObjectCount() > 0, true);

    OffscreenTarget target;
    ASSERT_TRUE(target.create(64, 32, 8, true, 0));
    target.begin(true);
    RenderView view;
    drawLabelScreen(view, "|", 0, 0, false, nullptr);
    target.end();
    std::vector<unsigned char> bytes(64 * 32 * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glReadPixels(0, 0, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const auto alpha = [&](int x, int y) {
        return bytes[(static_cast<size_t>(y) * 64 + x) * 4 + 3];
    };
    // '|' is the middle dot column (texels 5-6) over rows 1-14 of its cell; the cell's top row is
    // the target's row 31.
    EXPECT_EQ(alpha(5, 24), 255);
    EXPECT_EQ(bytes[(24 * 64 + 5) * 4], 255);  // white
    EXPECT_EQ(alpha(2, 24), 0);
    EXPECT_EQ(alpha(5, 10), 0);  // below the 16-pixel cell
}
