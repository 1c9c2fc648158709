/*
 * Checks a cellular noise shader at three levels: parameters carried into the noise object it
 * holds, colours sampled at single points or baked into images, and settings written as keyword
 * text and read back. Many tests take a copy of the parameters, change it and hand it back through
 * setParams, because editing the copy alone leaves the shader as it was. The noise object has to
 * follow the parameters, so it is also inspected after assign and after reading text, not just
 * after setParams.
 */
#include "materials/noise/shader_noise_worley.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tests/materials/noise/noise_bake.h"
#include "tests/scene/keyword_lines.h"

namespace {

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;

TEST(ShaderNoiseWorley, NamesAndDefaults) {
    const ShaderNoiseWorley s;
    EXPECT_EQ(s.kind(), Shader::kNoiseWorley);
    EXPECT_STREQ(s.className(), "ShaderNoiseWorley");
    EXPECT_STREQ(s.typeName(), "Cellular");
    EXPECT_STREQ(s.displayName(), "Cellular");
    EXPECT_EQ(s.hint(), "Double-click to open the Cellular Noise Editor");
    EXPECT_TRUE(s.hasEditor());
    EXPECT_FALSE(s.hasAlpha());
    // In the numbering of the keyword table below, the default mode and metric are Soft and
    // Euclidean. The scale is the reciprocal of Size, so 0.2 stands for a default Size of 5.
    const CellularNoise& n = s.noise();
    EXPECT_EQ(n.mode(), 1);
    EXPECT_EQ(n.metric(), 1);
    EXPECT_EQ(n.scale(), 0.2f);
    EXPECT_EQ(n.seed(), 50);
    EXPECT_EQ(n.octaves(), 5);
    EXPECT_EQ(n.exponent(), 0.55f);
    EXPECT_EQ(n.samples(), 1);
}

TEST(ShaderNoiseWorley, ParametersReachTheNoise) {
    ShaderNoiseWorley s;
    CellularParams p = s.params();
    p.Type = 3;
    p.Method = 4;
    p.Size = 10;
    p.Seed = 72;
    p.RingComplexity = 9;
    p.Exponent = 2;
    p.FlatQuality = 3;
    // One call has to update the whole noise object. Size 10 becomes 1 / 10 = 0.1, RingComplexity
    // 9 shows up both as the octave count and as the Perlin frequency, and Exponent 2 arrives as
    // 0.4 instead of being passed through unchanged.
    s.setParams(p);
    const CellularNoise& n = s.noise();
    EXPECT_EQ(n.mode(), 3);
    EXPECT_EQ(n.metric(), 4);
    EXPECT_EQ(n.scale(), 0.1f);
    EXPECT_EQ(n.seed(), 72);
    EXPECT_EQ(n.octaves(), 9);
    EXPECT_EQ(n.perlin().frequency(), 9.0f);
    EXPECT_EQ(n.exponent(), 0.4f);  // star-shaped cells
    EXPECT_EQ(n.samples(), 3);
}

// The sample is the noise at (x, y / Stretch, 0) through the tone curve.
TEST(ShaderNoiseWorley, EvaluateMapsTheNoiseValue) {
    ShaderNoiseWorley s;
    CellularParams p = s.params();
    p.Stretch = 2;
    p.BlackPoint = 0.1;
    p.WhitePoint = 0.7;
    s.setParams(p);
    for (int i = 0; i < 40; ++i) {
        const double x = 0.05 * i - 0.6;
        const double y = 0.3 + 0.021 * i;
        // The expected point is rounded to float before the lookup, so the noise is taken at a
        // single-precision position although value() receives doubles.
        double q[3] = {static_cast<float>(x), static_cast<float>(y / 2), 0.0};
        const double v = s.noise().value(q);
        // The divisor 0.6 is WhitePoint minus BlackPoint. A noise value of 0.4 gives (0.4 - 0.1) /
        // 0.6 = 0.5, and values outside 0.1 to 0.7 are held at 0 or 1. Comparing t directly with
        // red relies on the default colours running from 0 to 1 in that channel.
        const double t = std::fmin(1.0, std::fmax(0.0, (v - 0.1) / 0.6));
        float out[4];
        s.evaluate(out, false, x, y, x, y, 0, true, 0, 0);
        EXPECT_NEAR(out[0], t, 1e-6) << i;
        EXPECT_EQ(out[3], 1.0f);
    }
}

// Doubling Size halves the cells: Size 10 at (x, y) samples what Size 5 samples at (2x, 2y).
TEST(ShaderNoiseWorley, SizeCountsCellsPerUnit) {
    for (int32_t type = 1; type <= 4; ++type) {
        ShaderNoiseWorley five;
        ShaderNoiseWorley ten;
        CellularParams p = five.params();
        p.Type = type;
        // This shader keeps the default Size, so the test depends on that default being 5. The
        // same struct is then reused for the other shader, which leaves Size as the only
        // difference between them.
        five.setParams(p);
        p.Size = 10;
        ten.setParams(p);
        for (int i = 0; i < 100; ++i) {
            const double x = 0.0173 * i - 0.4;
            const double y = 0.9 - 0.0119 * i;
            float a[4];
            float b[4];
            ten.evaluate(a, false, x, y, x, y, 0, true, 0, 0);
            // Doubling a coordinate is exact in binary floating point, which is why the two
            // results can be compared without a tolerance. The second coordinate pair differs
            // between the two calls and must not affect the colour here.
            five.evaluate(b, false, 2 * x, 2 * y, 0, 0, 0, true, 0, 0);
            ASSERT_EQ(a[0], b[0]) << type << " " << i;
        }
    }
}

// Hard cells with a low white point: wide Color2 cells with thin Color1 borders.
TEST(ShaderNoiseWorley, TilePresetDrawsThinBorders) {
    ShaderNoiseWorley s;
    // The preset is picked by position, so the name check below stops the test if the table is
    // reordered.
    s.setParams(ShaderNoiseWorley::presets()[3]);
    ASSERT_EQ(s.params().name, "Tile");
    const auto pixels = noise_bake::bake(s, 128, 4);
    int cell = 0;
    int border = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // The step of four visits only the red channel. Exact equality with 0.9 counts pixels of
        // pure Color2, where the tone curve has reached its upper limit; blended pixels fall in
        // neither count unless they are darker than 0.3.
        cell += pixels[i] == 0.9f ? 1 : 0;
        border += pixels[i] < 0.3f ? 1 : 0;
    }
    // With 16384 pixels, more than 8192 must be pure cell, and the border must lie between 163 and
    // 3276, so it is present but thin.
    const int total = 128 * 128;
    EXPECT_GT(cell, total / 2);
    EXPECT_GT(border, total / 100);
    EXPECT_LT(border, total / 5);
}

TEST(ShaderNoiseWorleyFile, WriteReadWriteIsIdentical) {
    ShaderNoiseWorley s;
    CellularParams p = s.params();
    p.Type = 4;
    p.Method = 3;
    const float c2[4] = {0.7f, 0.7f, 0.7f, 0.25f};
    p.setColor2(c2);
    p.Size = 20;
    p.Stretch = -3.5;
    p.Gamma = -0.75;
    // BlackPoint lies above WhitePoint on purpose: the pair must be stored and written as given,
    // neither swapped nor clamped.
    p.BlackPoint = 0.5;
    p.WhitePoint = 0.3;
    p.PointSmooth = 0.7;
    p.Seed = 72;
    p.RingComplexity = 12;
    p.Exponent = 2.5;
    p.FlatQuality = 4;
    s.setParams(p);
    const std::string text = writeLines(s);
    EXPECT_EQ(plainLines(text),
              "Type \"Flat\"\n"
              "Method \"Chebyshev\"\n"
              "Color1 0 0 0 1\n"
              "Color2 0.7 0.7 0.7 0.25\n"
              "Size 20\n"
              "Stretch -3.5\n"
              "BlackPoint 0.5\n"
              "WhitePoint 0.3\n"
              "PointSmooth 0.7\n"
              "Gamma -0.75\n"
              "RingComplexity 12\n"
              "Exponent 2.5\n"
              "FlatQuality 4\n"
              "Seed 72\n");
    // The written text has no closing line, so one is appended before reading. The alpha of 0.25
    // in Color2 is what makes hasAlpha true.
    ShaderNoiseWorley back;
    ASSERT_EQ(readLines(back, text + "end ShaderNoiseWorley\n"), 0);
    EXPECT_TRUE(back.equals(s));
    EXPECT_TRUE(back.hasAlpha());
    EXPECT_EQ(writeLines(back), text);
}

TEST(ShaderNoiseWorleyFile, KeywordValues) {
    struct Case {
        const char* text;
        // A pointer to member lets one table check different integer parameters with the same
        // loop.
        int32_t CellularParams::*field;
        int32_t expected;
    };
    // Unknown words for Type and Method give 1 and do not fail the read. For RingComplexity, both
    // on and off give 1 and not the default 5, so the line did take effect. Numbers are limited to
    // at most 20 for RingComplexity and to 1 through 5 for FlatQuality.
    const Case cases[] = {
        {"Type Soft\n", &CellularParams::Type, 1},
        {"Type Hard\n", &CellularParams::Type, 2},
        {"Type Rings\n", &CellularParams::Type, 3},
        {"Type Flat\n", &CellularParams::Type, 4},
        {"Type Bumpy\n", &CellularParams::Type, 1},
        {"Method Euclidean\n", &CellularParams::Method, 1},
        {"Method Manhattan\n", &CellularParams::Method, 2},
        {"Method Chebyshev\n", &CellularParams::Method, 3},
        {"Method Minkovsky\n", &CellularParams::Method, 4},
        {"Method Minkowski\n", &CellularParams::Method, 1},
        {"RingComplexity on\n", &CellularParams::RingComplexity, 1},
        {"RingComplexity 7\n", &CellularParams::RingComplexity, 7},
        // Past the editors' ranges: octaves and supersamples that would stall sampling.
        {"RingComplexity 2000000000\n", &CellularParams::RingComplexity, 20},
        {"RingComplexity off\n", &CellularParams::RingComplexity, 1},
        {"FlatQuality 3\n", &CellularParams::FlatQuality, 3},
        {"FlatQuality 100000\n", &CellularParams::FlatQuality, 5},
        {"FlatQuality -2\n", &CellularParams::FlatQuality, 1},
    };
    for (const Case& c : cases) {
        ShaderNoiseWorley s;
        ASSERT_EQ(readLines(s, std::string(c.text) + "end ShaderNoiseWorley\n"), 0) << c.text;
        EXPECT_EQ(s.params().*c.field, c.expected) << c.text;
        // Reading must refresh the noise object as setParams does, otherwise the shader would go
        // on drawing with its old settings.
        EXPECT_EQ(s.noise().mode(), s.params().Type);
        EXPECT_EQ(s.noise().metric(), s.params().Method);
    }
    ShaderNoiseWorley s;
    // PointSmooth accepts a word as well as a number, and Smooth means 1.
    ASSERT_EQ(readLines(s, "PointSmooth Smooth\nExponent 2\nend ShaderNoiseWorley\n"), 0);
    EXPECT_EQ(s.params().PointSmooth, 1.0);
    EXPECT_EQ(s.noise().exponent(), 0.4f);
    ShaderNoiseWorley bad;
    // A word that is no number makes the read fail here, unlike an unknown Type, and the parameter
    // keeps its default of 1.
    EXPECT_NE(readLines(bad, "FlatQuality many\nend ShaderNoiseWorley\n"), 0);
    EXPECT_EQ(bad.params().FlatQuality, 1);
}

TEST(ShaderNoiseWorley, EqualsCloneAssign) {
    ShaderNoiseWorley a;
    CellularParams p = a.params();
    p.FlatQuality = 2;
    a.setParams(p);
    ShaderNoiseWorley b;
    EXPECT_FALSE(a.equals(b));
    b.assign(a);
    EXPECT_TRUE(b.equals(a));
    // Equal parameters are not enough: the noise object of the target must have followed the
    // assignment too.
    EXPECT_EQ(b.noise().samples(), 2);
    // The caller owns the clone, so it goes straight into a unique_ptr.
    std::unique_ptr<Shader> c(a.clone());
    EXPECT_TRUE(c->equals(a));
    float x[4];
    float y[4];
    a.evaluate(x, false, 0.3, 0.6, 0, 0, 0, true, 0, 0);
    c->evaluate(y, false, 0.3, 0.6, 0, 0, 0, true, 0, 0);
    EXPECT_EQ(x[0], y[0]);
}

TEST(ShaderNoiseWorleyPresets, TableValues) {
    const auto& list = ShaderNoiseWorley::presets();
    ASSERT_EQ(list.size(), 8u);
    // The order matters as much as the names, because presets are fetched by index here and in the
    // Tile test.
    const char* names[] = {"Cellular",   "Spots",          "Gravel",         "Tile",
                           "Multi-Tile", "Trippy Circles", "Trippy Squares", "Starry Night"};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, names[i]);
        EXPECT_EQ(list[i].Stretch, 1.0);
        EXPECT_EQ(list[i].PointSmooth, 0.0);
    }
    const CellularParams& gravel = list[2];
    EXPECT_EQ(gravel.Type, 2);
    EXPECT_EQ(gravel.Color1[0], 0.07f);
    EXPECT_EQ(gravel.Color2[1], 0.7f);
    EXPECT_EQ(gravel.Size, 20);
    EXPECT_EQ(gravel.Gamma, 1);
    EXPECT_EQ(gravel.WhitePoint, 0.3);
    EXPECT_EQ(gravel.Seed, 72u);
    const CellularParams& starry = list[7];
    EXPECT_EQ(starry.Method, 4);
    EXPECT_EQ(starry.Color1[2], 0.9f);
    EXPECT_EQ(starry.Gamma, -0.75);
    EXPECT_EQ(starry.BlackPoint, 0.5);
    EXPECT_EQ(starry.RingComplexity, 20);
    EXPECT_EQ(starry.Exponent, 2);
    EXPECT_EQ(list[6].Method, 3);
    EXPECT_EQ(list[5].Color2[1], 1.0f);
    EXPECT_EQ(list[3].Seed, 56u);
}

TEST(ShaderNoiseWorley, ThreadsGiveTheSameImage) {
    for (const CellularParams& preset : ShaderNoiseWorley::presets()) {
        ShaderNoiseWorley s;
        s.setParams(preset);
        const auto one = noise_bake::bake(s, 80, 1, 2.0);
        const auto eight = noise_bake::bake(s, 80, 8, 2.0);
        // The pixels must match bit for value whatever the thread count. A NaN never equals
        // itself, so it would already fail this comparison; the loop below adds the check for
        // infinities, which do compare equal.
        ASSERT_EQ(one, eight) << preset.name;
        for (float v : one) {
            ASSERT_TRUE(std::isfinite(v)) << preset.name;
        }
    }
}

}  // namespace
