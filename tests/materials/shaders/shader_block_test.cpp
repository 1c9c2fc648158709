/*
 * Checks how a ShaderBlock merges a colour shader and an alpha shader into one RGBA value, and how
 * its settings survive text, copies and resets. The evaluation tests give a block its shaders and
 * flags, then sample a footprint named by two corners. The text tests send keyword lines through
 * shader_lines and look at the fields that result. The last test shares one block among threads,
 * so evaluate must not change the block in a way that affects another pixel.
 */
#include "materials/shaders/shader_block.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "materials/shaders/shader_color.h"
#include "materials/shaders/shader_gradient.h"
#include "materials/shaders/shader_grid.h"
#include "tests/materials/shaders/shader_lines.h"

namespace shader_block_test {

// The vector has its four elements before the call because evaluate writes through a bare pointer.
// The last two flags stay off, so the block's repeat settings decide what happens outside the
// tile.
std::vector<float> sample(const ShaderBlock& b, double x0, double y0, double x1, double y1,
                          bool grey = false) {
    std::vector<float> out(4);
    b.evaluate(out.data(), grey, x0, y0, x1, y1, 0.0, false, 0, 0, false, false);
    return out;
}

// The caller gets a bare owning pointer; each use here hands it straight to a setter of the block
// and never deletes it.
ShaderColor* colour(float r, float g, float b, float a) {
    auto* c = new ShaderColor();
    c->setColor(r, g, b, a);
    return c;
}

TEST(ShaderBlock, KernelSides) {
    struct Case {
        double radius;
        int side;
    };
    // The sides fit 2 * ceil(radius) + 1: 0.3 and 1.0 both round up to 1 and give 3, while 1.01
    // rounds up to 2 and gives 5. The huge radius stops at 21, and a negative one counts as zero,
    // leaving a single weight.
    const Case cases[] = {{0.3, 3}, {1.0, 3}, {1.01, 5}, {1e9, 21}, {-4.0, 1}};
    for (const Case& c : cases) {
        ShaderBlock b;
        b.setRgbBlur(c.radius);
        EXPECT_EQ(b.rgbKernelSize(), c.side) << c.radius;
        double sum = 0.0;
        for (float w : b.rgbKernel())
            sum += w;
        // Weights that sum to one keep a blur from brightening or darkening the picture.
        EXPECT_NEAR(sum, 1.0, 1e-5);
    }
}

TEST(ShaderBlock, NoShaders) {
    ShaderBlock b;
    EXPECT_EQ(sample(b, 0, 0, 0, 0), std::vector<float>({1, 1, 1, 1}));
    b.alphaInverted = true;
    EXPECT_EQ(sample(b, 0, 0, 0, 0)[3], 0.0f);
    EXPECT_TRUE(b.isEmpty());
}

TEST(ShaderBlock, BoundsLookAtTheSmallerCornerOnly) {
    ShaderBlock b;
    b.setRgbShader(colour(1, 0, 0, 1));
    b.setAlphaShader(colour(0.5f, 0.5f, 0.5f, 1));
    b.rgbRepeat = false;
    // Outside the tile the colour stays white and the alpha comes from the alpha shader.
    std::vector<float> out = sample(b, 1.2, 0.5, 1.3, 0.6);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_NEAR(out[3], 0.5f, 1e-6);
    b.alphaRepeat = false;
    // With neither part repeating, a footprint outside the tile is fully clear.
    EXPECT_EQ(sample(b, 1.2, 0.5, 1.3, 0.6)[3], 0.0f);
    // The footprint reaches past the tile, but its smaller corner (0.9, 0.9) is inside, so both
    // shaders are used: green falls to 0 from the default white.
    out = sample(b, 0.9, 0.9, 1.3, 1.3);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_NEAR(out[3], 0.5f, 1e-6);
    // ignoreBounds samples anywhere.
    float any[4];
    b.evaluate(any, false, 1.2, 0.5, 1.3, 0.6, 0, false, 0, 0, true, false);
    EXPECT_EQ(any[1], 0.0f);
}

TEST(ShaderBlock, InversionAndLuminance) {
    ShaderBlock b;
    b.setRgbShader(colour(0.25f, 0.25f, 0.25f, 1));
    b.rgbInverted = true;
    // A grey request puts one value in all four floats, so the inversion 1 - 0.25 shows in the
    // fourth as well. In the colour request below, alpha stays 1.
    EXPECT_EQ(sample(b, 0, 0, 0, 0, true), std::vector<float>(4, 0.75f));
    std::vector<float> c = sample(b, 0, 0, 0, 0);
    EXPECT_EQ(c, std::vector<float>({0.75f, 0.75f, 0.75f, 1.0f}));
    float lum[4];
    // Here the flag asks for luminance as alpha. The result is 0.75, not 0.25, so the inversion
    // comes before the luminance is taken.
    b.evaluate(lum, false, 0, 0, 0, 0, 0, true, 0, 0, false, false);
    EXPECT_FLOAT_EQ(lum[3], 0.75f);
}

TEST(ShaderBlock, BlurOfAFlatColourIsTheColour) {
    ShaderBlock b;
    b.setRgbShader(colour(0.2f, 0.4f, 0.6f, 1));
    b.setRgbBlur(2.0);
    const std::vector<float> out = sample(b, 0.3, 0.3, 0.31, 0.31);
    EXPECT_NEAR(out[0], 0.2f, 1e-5);
    EXPECT_NEAR(out[2], 0.6f, 1e-5);
}

TEST(ShaderBlock, BlendingStyleNames) {
    struct Case {
        const char* name;
        int code;
    };
    // Spaces do not matter but case does: "softlight" is not recognised and falls back to 1, the
    // code of "Normal", without failing the read.
    const Case cases[] = {
        {"SoftLight", 5}, {"Soft Light", 5}, {"MagicGlue3", 9}, {"softlight", 1}, {"Normal", 1}};
    for (const Case& c : cases) {
        ShaderBlock b;
        const std::string text = std::string("blendingStyle \"") + c.name + "\"\nend ShaderBlock\n";
        ASSERT_EQ(shader_lines::readInto(b, text), 0);
        EXPECT_EQ(b.blendingStyle, c.code) << c.name;
    }
    EXPECT_STREQ(ShaderBlock::blendStyleName(5), "SoftLight");
    EXPECT_STREQ(ShaderBlock::blendStyleName(12), "Normal");
}

TEST(ShaderBlock, ReadsShadersByIndex) {
    ShaderBlock b;
    // Index 0 is the colour slot and 1 the alpha slot. The grid at index 2 fills neither, yet its
    // lines must be consumed up to its end for the second colour to be read.
    const std::string text =
        "begin ShaderColor 0\ncolor 1 0 0 1\nend ShaderColor\n"
        "begin ShaderGrid 2\nStyle \"RadialCircles\"\nHWidth 5\nend ShaderGrid\n"
        "begin ShaderColor 1\ncolor 0 1 0 1\nend ShaderColor\n"
        "rgbBlur 1e300\nalphaInverted on\nend ShaderBlock\n";
    ASSERT_EQ(shader_lines::readInto(b, text), 0);
    ASSERT_NE(b.rgbShader(), nullptr);
    ASSERT_NE(b.alphaShader(), nullptr);
    EXPECT_EQ(static_cast<ShaderColor*>(b.rgbShader())->color()[0], 1.0f);
    EXPECT_EQ(static_cast<ShaderColor*>(b.alphaShader())->color()[1], 1.0f);
    // An oversized radius in a file is limited, not rejected.
    EXPECT_EQ(b.rgbBlur(), ShaderBlock::kMaxBlur);
    EXPECT_TRUE(b.alphaInverted);
    // An unknown class fails and leaves the shaders alone.
    EXPECT_NE(shader_lines::readInto(b, "begin ShaderTeapot 0\nend ShaderBlock\n"), 0);
    EXPECT_STREQ(b.rgbShader()->className(), "ShaderColor");
}

TEST(ShaderBlock, WritesAndReadsBack) {
    ShaderBlock b;
    b.blendingStyle = 5;
    b.blendingAmount = 0.75;
    b.setAlphaBlur(1.5);
    b.useLumForAlpha = true;
    auto* grid = new ShaderGrid();
    NodeTransform t("trs", "xyz");
    t.setScale(2, 2, 1);
    grid->setTransform(t);
    b.setRgbShader(grid);
    b.setAlphaShader(new ShaderGradient());
    const std::string text = shader_lines::linesOf(b);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The colour blur was never set and has no line, whereas the flags are written even when off.
    EXPECT_EQ(text.rfind("active 1\nblendingStyle \"SoftLight\"\nblendingAmount 0.75\n"
                         "alphaBlur 1.5\nrgbInverted 0\nalphaInverted 0\nrgbRepeat 1\n"
                         "alphaRepeat 1\nuseLumForAlpha 1\nbegin ShaderGrid 0\ntransform\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("end ShaderGrid\nbegin ShaderGradient 1\n"), std::string::npos);
    EXPECT_EQ(shader_lines::rewritten(b), text);
    ShaderBlock copy(b);
    EXPECT_TRUE(copy.equals(b));
    EXPECT_TRUE(copy.sameSettings(b));
    copy.rgbInverted = true;
    EXPECT_FALSE(copy.equals(b));
}

TEST(ShaderBlock, ResetKeepsUseLumForAlpha) {
    ShaderBlock b;
    b.useLumForAlpha = true;
    b.blendingStyle = 3;
    b.setRgbBlur(2);
    b.setRgbShader(new ShaderColor());
    // Each field set above differs from its reset value, so one that reset missed would show. The
    // kernel ends with size 0, unlike a radius limited to zero, which leaves one weight.
    b.reset(true);
    EXPECT_TRUE(b.useLumForAlpha);
    EXPECT_EQ(b.blendingStyle, 1);
    EXPECT_EQ(b.rgbShader(), nullptr);
    EXPECT_EQ(b.rgbKernelSize(), 0);
}

// A 96 x 96 bake of the block, rows split over the given number of threads.
std::vector<float> bake(const ShaderBlock& b, int threads) {
    const int n = 96;
    std::vector<float> pixels(static_cast<size_t>(n * n * 4));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop goes on changing it. Thread t
        // takes rows t, t + threads and so on, so no two threads write the same float and no lock
        // is needed.
        pool.emplace_back([&, t] {
            for (int y = t; y < n; y += threads) {
                for (int x = 0; x < n; ++x) {
                    const double d = 1.0 / n;
                    // Each pixel samples its own cell of the tile. Pixel (2, 1) starts at float
                    // (96 + 2) * 4 = 392.
                    b.evaluate(&pixels[static_cast<size_t>((y * n + x) * 4)], false, x * d, y * d,
                               (x + 1) * d, (y + 1) * d, 0, false, 0, 0, false, false);
                }
            }
        });
    }
    for (std::thread& th : pool)
        th.join();
    return pixels;
}

TEST(ShaderBlock, SameResultOnOneAndEightThreads) {
    ShaderBlock b;
    auto* grid = new ShaderGrid();
    grid->setKey(ShaderGrid::presets()[6]);
    b.setRgbShader(grid);
    b.setAlphaShader(new ShaderGradient());
    b.setRgbBlur(0.5);
    // The comparison is exact: a pixel's value may not depend on which thread computes it or in
    // what order.
    EXPECT_EQ(bake(b, 1), bake(b, 8));
}

}  // namespace shader_block_test
