/*
 * Checks the blend mode names, blendPixel and the small RGBA helpers against hand-computed
 * numbers. blendPixel reads a source colour and overwrites the destination in place, so each case
 * works on a fresh copy. Its last argument says whether the colours are straight or already
 * multiplied by alpha, which changes the expected sums. Alpha is the fourth component throughout.
 */
#include "materials/colour_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace colour_blend_test {

struct Colour {
    float c[4];
};

void expectColour(const float* got, const Colour& want, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want.c[i], 1e-6) << what << " component " << i;
}

TEST(ColourBlend, NamesReadAndWrite) {
    EXPECT_STREQ(blendModeName(5), "SoftLight");
    EXPECT_STREQ(blendModeName(0), "Normal");
    // Numbers outside 1 to 9 are named "Normal", on both ends of the range.
    EXPECT_STREQ(blendModeName(10), "Normal");
    EXPECT_EQ(blendModeFromName("SoftLight"), 5);
    EXPECT_EQ(blendModeFromName("Soft Light"), 5);
    // Case matters: an unmatched name falls back to mode 1, as "add" does below.
    EXPECT_EQ(blendModeFromName("soft light"), 1);
    EXPECT_EQ(blendModeFromName("add"), 1);
    EXPECT_EQ(blendModeFromName("MagicGlue3"), 9);
    // Because unknown names read as 1, the round trip also proves that modes 2 to 9 have names of
    // their own.
    for (int mode = 1; mode <= 9; ++mode)
        EXPECT_EQ(blendModeFromName(blendModeName(mode)), mode);
}

TEST(ColourBlend, ModesOnTypicalColours) {
    const Colour s{{0.6f, 0.2f, 0.8f, 0.5f}};
    const Colour d{{0.4f, 0.7f, 0.1f, 1.0f}};
    struct Case {
        int mode;
        // Decides whether the source is scaled by its alpha first. Red in mode 6 is 0.6 x 0.5 +
        // 0.4 = 0.7 when straight, but 0.6 + 0.4 = 1.0 when premultiplied.
        bool straight;
        Colour want;
    };
    // Hand-worked from the mode formulas (f = 0.5, destination alpha 1).
    const Case cases[] = {
        {1,
         true,
         {{0.6f * 0.5f + 0.4f * 0.5f, 0.2f * 0.5f + 0.7f * 0.5f, 0.8f * 0.5f + 0.1f * 0.5f, 1.0f}}},
        {1, false, {{0.4f * 0.5f + 0.6f, 0.7f * 0.5f + 0.2f, 0.1f * 0.5f + 0.8f, 1.0f}}},
        {2,
         true,
         {{1 - (1 - 0.3f) * (1 - 0.4f), 1 - (1 - 0.1f) * (1 - 0.7f), 1 - (1 - 0.4f) * (1 - 0.1f),
           1.0f}}},
        {3,
         true,
         {{0.4f * 0.5f + 0.3f * 0.4f, 0.7f * 0.5f + 0.1f * 0.7f, 0.1f * 0.5f + 0.4f * 0.1f, 1.0f}}},
        {6, true, {{0.7f, 0.8f, 0.5f, 1.0f}}},
        {6, false, {{1.0f, 0.9f, 0.9f, 1.0f}}},
    };
    for (const Case& c : cases) {
        float out[4];
        std::memcpy(out, d.c, sizeof out);
        blendPixel(s.c, c.mode, out, c.straight);
        expectColour(out, c.want, blendModeName(c.mode));
    }
}

TEST(ColourBlend, OverlayAndSoftLightTestDifferentComponents) {
    // Overlay tests the destination component, Soft Light the source component.
    const float s[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float d[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float overlay[4];
    std::memcpy(overlay, d, sizeof overlay);
    blendPixel(s, kBlendOverlay, overlay, true);
    // Source 0.8 and destination 0.2 lie on opposite sides of one half, so testing the wrong one
    // picks the other branch: 0.68 in place of 0.32.
    EXPECT_NEAR(overlay[0], 2 * 0.8f * 0.2f, 1e-6);
    float soft[4];
    std::memcpy(soft, d, sizeof soft);
    blendPixel(s, kBlendSoftLight, soft, true);
    EXPECT_NEAR(soft[0], 2 * 0.2f * (1 - 0.8f) + std::sqrt(0.2f) * (2 * 0.8f - 1), 1e-6);
}

TEST(ColourBlend, EmptyDestinationTakesTheSourceExceptNormalAndScreen) {
    const float s[4] = {0.5f, 0.25f, 0.75f, 0.5f};
    for (int mode : {kBlendMultiply, kBlendOverlay, kBlendSoftLight, kBlendAdd}) {
        // Alpha 0 with a strong colour: none of the 0.9 may leak into the result.
        float d[4] = {0.9f, 0.9f, 0.9f, 0.0f};
        blendPixel(s, mode, d, true);
        expectColour(d, Colour{{0.5f, 0.25f, 0.75f, 0.5f}}, blendModeName(mode));
    }
    // Screen blends as usual: premultiplied, the destination's colour still counts.
    float d[4] = {0.9f, 0.9f, 0.9f, 0.0f};
    blendPixel(s, kBlendScreen, d, false);
    // 1 - (1 - 0.5) x (1 - 0.9) = 0.95, where taking over the source would give 0.5.
    EXPECT_NEAR(d[0], 1.0f - 0.5f * 0.1f, 1e-6);
}

TEST(ColourBlend, TransparentSourceLeavesNormalDestination) {
    const float s[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float d[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    blendPixel(s, kBlendNormal, d, true);
    expectColour(d, Colour{{0.1f, 0.2f, 0.3f, 0.4f}}, "normal");
}

TEST(ColourBlend, AddKeepsAlphaInRange) {
    const float s[4] = {0.5f, 0.5f, 0.5f, 0.8f};
    float pre[4] = {0.5f, 0.5f, 0.5f, 0.7f};
    blendPixel(s, kBlendAdd, pre, false);
    // The two alphas add up to 1.5 and must be held at 1.
    EXPECT_FLOAT_EQ(pre[3], 1.0f);
    float straight[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    // The source brings 0.5 x 0.8 = 0.4 and the destination 0.5 x 0.5 = 0.25; dividing by 0.9
    // gives about 0.722.
    blendPixel(s, kBlendAdd, straight, true);
    // Normalised by d.A x f + s.A = 0.9.
    EXPECT_NEAR(straight[0], (0.4f + 0.25f) / 0.9f, 1e-6);
    EXPECT_NEAR(straight[3], 0.2f * 0.5f + 0.8f, 1e-6);
}

TEST(ColourBlend, HelperOperations) {
    float c[4] = {0.5f, 0.5f, 0.5f, 1.5f};
    // Alpha 1.5 must not brighten the colour: 0.5 stays, not 0.75.
    premultiplyRGBA(c);
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    float h[4] = {0.5f, 0.4f, 0.2f, 0.5f};
    premultiplyRGBA(h);
    EXPECT_FLOAT_EQ(h[1], 0.2f);
    unpremultiplyRGBA(h);
    EXPECT_FLOAT_EQ(h[1], 0.4f);

    const float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float b[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    float mid[4];
    // The output is the second argument, between the two inputs.
    lerpRGBA(a, mid, b, 0.5);
    expectColour(mid, Colour{{0.5f, 0.25f, 0.125f, 0.5f}}, "lerp");

    float front[4] = {0.2f, 0.2f, 0.2f, 0.5f};
    const float behind[4] = {0.8f, 0.6f, 0.4f, 1.0f};
    // The front's missing half is filled from behind: red 0.2 + 0.5 x 0.8 = 0.6, alpha 0.5 + 0.5 x
    // 1 = 1.
    accumulateBehind(front, behind);
    expectColour(front, Colour{{0.6f, 0.5f, 0.4f, 1.0f}}, "accumulate");

    // Exactly the tolerance apart differs; just below it does not.
    const float x[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    // 0.5, 0.625 and 0.125 are exact in binary, so the difference equals the tolerance without
    // rounding.
    const float y[4] = {0.5f, 0.625f, 0.5f, 1.0f};
    const float z[4] = {0.5f, 0.6249f, 0.5f, 1.0f};
    EXPECT_TRUE(colorsDiffer(x, y, 0.125f));
    EXPECT_FALSE(colorsDiffer(x, z, 0.125f));
}

}  // namespace colour_blend_test
