/*
 * Tests the Perlin noise shader from its parameters to its pixels, its keyword text and its
 * presets. Most tests copy params(), change some fields, hand them back through setParams(), which
 * also brings the generator and gamma curve up to date, and then compare sampled colours with
 * values worked out by hand or by a second shader. A Complexity below 1 recurs as a tool: it
 * leaves no octaves, so the noise value is exactly 0.5 and the tone curve, stripes and colour
 * mixing can be checked alone. The file tests write, read and rewrite keyword lines, and the last
 * ones cover threads, extreme coordinates and creation by name.
 */
#include "materials/noise/shader_noise_perlin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "materials/noise/noise_shaders.h"
#include "tests/materials/noise/noise_bake.h"
#include "tests/scene/keyword_lines.h"
#include "tests/support/started_program.h"

namespace {

using keyword_lines::plainLines;
using keyword_lines::readLines;
using keyword_lines::writeLines;

// Returns the red channel with grey conversion off. That stands for the whole colour as long as
// both pattern colours are neutral, as the default black and white are.
float grey(const Shader& s, double x, double y) {
    float out[4];
    s.evaluate(out, false, x, y, x, y, 0.0, true, 0, 0);
    return out[0];
}

TEST(ShaderNoisePerlin, NamesAndDefaults) {
    const ShaderNoisePerlin s;
    EXPECT_EQ(s.kind(), Shader::kNoisePerlin);
    EXPECT_STREQ(s.className(), "ShaderNoise");
    EXPECT_STREQ(s.typeName(), "Cloudy");
    EXPECT_STREQ(s.displayName(), "Cloudy Noise");
    EXPECT_EQ(s.hint(), "Double-click to open the Noise Editor");
    EXPECT_TRUE(s.hasEditor());
    EXPECT_FALSE(s.hasAlpha());
    int w = 0;
    int h = 0;
    s.textureSize(w, h);
    EXPECT_EQ(w, 100000);
    // The generator is set up from the parameters: Type gives the mode, Complexity the octaves,
    // Size the frequency.
    const PerlinNoise& n = s.noise();
    EXPECT_EQ(n.mode(), 1);
    EXPECT_EQ(n.octaves(), 5);
    EXPECT_EQ(n.frequency(), 5.0f);
    EXPECT_EQ(n.persistence(), 0.5f);
    EXPECT_EQ(n.seed(), 50);
    EXPECT_EQ(s.gammaCurve(), GammaCurve());
    EXPECT_EQ(s.params().Color2[0], 1.0f);
    EXPECT_EQ(s.params().color2Pre[3], 1.0f);
}

// Wherever Size puts the sample on the lattice every octave lands on a lattice point too: the
// noise is 0 and the default black-to-white mix gives 0.5.
TEST(ShaderNoisePerlin, DefaultsMixBlackAndWhiteAtHalfOnTheLattice) {
    const ShaderNoisePerlin s;
    // At Size 5 these points land on (0, 0), (1, 2) and (-8, 15). Each further octave doubles the
    // coordinates, so they stay whole numbers.
    for (const auto& p : {std::pair{0.0, 0.0}, std::pair{0.2, 0.4}, std::pair{-1.6, 3.0}}) {
        float out[4];
        s.evaluate(out, false, p.first, p.second, 0, 0, 0, true, 0, 0);
        EXPECT_FLOAT_EQ(out[0], 0.5f);
        EXPECT_FLOAT_EQ(out[1], 0.5f);
        EXPECT_FLOAT_EQ(out[3], 1.0f);
    }
    // Elsewhere: the straight mix at (fbm2 + 1) / 2 of the generator the parameters describe.
    const PerlinNoise reference(1, 5, 5.0f, 1.0f, 0.5f, 50);
    for (int i = 0; i < 50; ++i) {
        const double x = 0.0137 * i;
        const double y = 0.71 - 0.023 * i;
        // Built anew for each sample, since fbm2() scales the point it is given in place.
        float p[2] = {static_cast<float>(x), static_cast<float>(y)};
        const float t = (reference.fbm2(p) + 1.0f) * 0.5f;
        EXPECT_FLOAT_EQ(grey(s, x, y), t);
    }
}

// Size is the lattice frequency: Size 10 at (x, y) samples what Size 5 samples at (2x, 2y).
TEST(ShaderNoisePerlin, SizeIsTheFrequency) {
    ShaderNoisePerlin five;
    ShaderNoisePerlin ten;
    PerlinParams p = five.params();
    p.Size = 10;
    ten.setParams(p);
    for (int i = 0; i < 100; ++i) {
        const double x = 0.0173 * i - 0.4;
        const double y = 0.9 - 0.0119 * i;
        // Exact equality is fair here: doubling a float loses nothing, so x * 10 and 2x * 5 round
        // to the same coordinate.
        EXPECT_EQ(grey(ten, x, y), grey(five, 2 * x, 2 * y)) << i;
    }
}

TEST(ShaderNoisePerlin, StretchScalesOneAxis) {
    ShaderNoisePerlin plain;
    ShaderNoisePerlin stretched;
    PerlinParams p = plain.params();
    p.Stretch = 0.0;  // no stretch, not a division by zero
    plain.setParams(p);
    for (double s : {2.0, -2.0}) {
        p.Stretch = s;
        stretched.setParams(p);
        for (int i = 0; i < 20; ++i) {
            const double x = 0.031 * i + 0.2;
            const double y = 0.6 - 0.017 * i;
            // The sign picks the axis: positive divides y, negative divides x. The divisor keeps
            // its sign, so at Stretch -2 an x of 0.2 is sampled at -0.1, mirrored as well as
            // stretched.
            const double ex = s < 0 ? x / s : x;
            const double ey = s > 0 ? y / s : y;
            EXPECT_EQ(grey(stretched, x, y), grey(plain, ex, ey)) << s;
        }
    }
}

// With no octaves (Complexity below 1) t is 0.5, so the marble stripes follow x0 alone:
// m = N/4 sin(2 pi x0) + K x0.
TEST(ShaderNoisePerlin, MarbleStripes) {
    struct Case {
        double narrow, stripes, x0, expected;  // expected < 0: Color1
    };
    const Case cases[] = {
        {1, 5, 0.0, 1.0},
        {1, 5, 0.05, 0.5164471739555859},
        {1, 5, 0.1, 0.4454219217110496},
        {1, 5, 0.3, 0.6794098422775258},
        {1, 5, 0.73, 0.30312111869221764},
        {1, 5, -0.42, 0.7696345674789693},
        {0.64, 10.9, 0.05, -1},
        {0.64, 10.9, 0.1, 0.8953207870139259},
        {0.64, 10, 0.73, 0.7690667938386662},
        {0.64, 10, -0.42, 0.20912508052311438},
        {0, 5, 0.1, -1},
        {0, 5, 0.0, -1},
    };
    ShaderNoisePerlin s;
    PerlinParams p = s.params();
    p.Type = 2;
    // The octave count is the whole part of Complexity, here 0.
    p.Complexity = 0.9;
    const float c1[4] = {0.2f, 0.1f, 0.0f, 1.0f};
    p.setColor1(c1);
    for (const Case& c : cases) {
        p.Narrow = c.narrow;
        p.NumStripes = c.stripes;
        s.setParams(p);
        float out[4];
        s.evaluate(out, false, c.x0, 0.3, 0, 0, 0, true, 0, 0);
        // A negative entry marks a place between stripes, where pure Color1 is expected, so the
        // mix is 0.
        const double mix = c.expected < 0 ? 0.0 : c.expected;
        // Red runs from 0.2 in Color1 to 1 in Color2, hence 0.2 + 0.8 * mix. Blue starts at 0 and
        // shows the mix itself.
        EXPECT_NEAR(out[0], 0.2 + 0.8 * mix, 2e-6) << c.narrow << " " << c.x0;
        EXPECT_NEAR(out[2], mix, 2e-6);
    }
}

TEST(ShaderNoisePerlin, ToneCurveAndFewOctaves) {
    ShaderNoisePerlin s;
    PerlinParams p = s.params();
    p.Complexity = 0.9;  // zero octaves: t = 0.5 before the tone curve
    s.setParams(p);
    EXPECT_FLOAT_EQ(grey(s, 0.123, 0.456), 0.5f);
    p.Gamma = 1.0;
    s.setParams(p);
    // The flat 0.5 goes through the full gamma curve: 1 - (1 - 0.5)^3 = 0.875.
    EXPECT_FLOAT_EQ(grey(s, 0.123, 0.456), 0.875f);
    // Gamma back to 0: the old curve stays but is not used.
    p.Gamma = 0.0;
    s.setParams(p);
    // Setting gamma to 0 does not reset the curve, so comparing curves says nothing about whether
    // one is in use; the colour below shows that it is not.
    EXPECT_NE(s.gammaCurve(), GammaCurve());
    EXPECT_FLOAT_EQ(grey(s, 0.123, 0.456), 0.5f);
    p.BlackPoint = 0.6;
    p.WhitePoint = 0.2;
    s.setParams(p);
    // Black above white inverts the ramp: (0.5 - 0.6) / (0.2 - 0.6) = 0.25.
    EXPECT_FLOAT_EQ(grey(s, 0.9, 0.1), 0.25f);
}

TEST(ShaderNoisePerlin, GreyAndAlpha) {
    ShaderNoisePerlin s;
    PerlinParams p = s.params();
    p.Complexity = 0.9;
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    p.setColor1(red);
    p.setColor2(blue);
    s.setParams(p);
    // One colour with an opacity below 1 is enough to make the shader report alpha.
    EXPECT_TRUE(s.hasAlpha());
    float out[4];
    // Premultiplied red (0.5, 0, 0, 0.5) and blue mixed at 0.5: (0.25, 0, 0.5, 0.75).
    s.evaluate(out, true, 0.3, 0.3, 0, 0, 0, true, 0, 0);
    // The grey result is weighted from the premultiplied mix and is not divided by alpha: about
    // 0.0933 from red plus 0.1533 from blue. The colour result further down is divided by 0.75, so
    // the two calls scale differently at the same point.
    EXPECT_FLOAT_EQ(out[0], 0.3733333349227905f * 0.25f + 0.30666667222976685f * 0.5f);
    EXPECT_FLOAT_EQ(out[1], out[0]);
    EXPECT_FLOAT_EQ(out[3], 0.75f);
    s.evaluate(out, false, 0.3, 0.3, 0, 0, 0, true, 0, 0);
    EXPECT_FLOAT_EQ(out[0], 0.25f / 0.75f);
    EXPECT_FLOAT_EQ(out[2], 0.5f / 0.75f);
    EXPECT_FLOAT_EQ(out[3], 0.75f);
}

TEST(ShaderNoisePerlinFile, WriteReadWriteIsIdentical) {
    ShaderNoisePerlin s;
    PerlinParams p = s.params();
    p.Type = 2;
    const float c1[4] = {0.05098f, 0.0f, 0.72549f, 1.0f};
    p.setColor1(c1);
    p.Size = 14.5;
    p.Complexity = 3;
    p.Stretch = -4.4;
    p.Persistence = 0.35;
    p.Gamma = 0.7;
    p.BlackPoint = 0.1;
    p.WhitePoint = 0.9;
    p.PointSmooth = 0.4;
    p.Narrow = 0.64;
    p.NumStripes = 17;
    // Above the largest signed 32-bit value, 2147483647, so a reader or writer that went through a
    // signed int would change it.
    p.Seed = 4000000000u;
    s.setParams(p);
    const std::string text = writeLines(s);
    EXPECT_EQ(plainLines(text),
              "Type \"Marble\"\n"
              "Color1 0.05098 0 0.72549 1\n"
              "Color2 1 1 1 1\n"
              "Size 14.5\n"
              "Complexity 3\n"
              "Persistence 0.35\n"
              "Stretch -4.4\n"
              "Narrow 0.64\n"
              "NumStripes 17\n"
              "BlackPoint 0.1\n"
              "WhitePoint 0.9\n"
              "PointSmooth 0.4\n"
              "Gamma 0.7\n"
              "Seed 4000000000\n");
    ShaderNoisePerlin back;
    // The written text holds the keyword lines without the closing one, so the test adds the end
    // line that the reader stops at.
    ASSERT_EQ(readLines(back, text + "end ShaderNoise\n"), 0);
    EXPECT_TRUE(back.equals(s));
    EXPECT_EQ(back.params().NumStripes, 17);
    // Writing the copy must give the same text again, so repeated saving does not let values
    // drift.
    EXPECT_EQ(writeLines(back), text);
    EXPECT_EQ(grey(back, 0.3, 0.7), grey(s, 0.3, 0.7));
}

TEST(ShaderNoisePerlinFile, KeywordValues) {
    struct Case {
        const char* text;
        // A pointer to the member lets one loop check a different parameter in each row.
        double PerlinParams::*field;
        double expected;
    };
    // Values from a file are held to limits on reading: Gamma to -1..1, Complexity to 0..20,
    // Persistence to 0.1..0.9, and PointSmooth to at most 1. Complexity 0.9 lies inside its range
    // and is kept as written, although it yields no octaves. The words Smooth and Linear both mean
    // full smoothing.
    const Case cases[] = {
        {"PointSmooth Smooth\n", &PerlinParams::PointSmooth, 1.0},
        {"PointSmooth Linear\n", &PerlinParams::PointSmooth, 1.0},
        {"PointSmooth 0.3\n", &PerlinParams::PointSmooth, 0.3},
        {"PointSmooth 1e300\n", &PerlinParams::PointSmooth, 1.0},
        {"Gamma -0.4\n", &PerlinParams::Gamma, -0.4},
        {"Gamma 1e300\n", &PerlinParams::Gamma, 1.0},
        {"Gamma -7\n", &PerlinParams::Gamma, -1.0},
        // Values past the editor's ranges that would stall or overflow sampling.
        {"Complexity 1e9\n", &PerlinParams::Complexity, 20},
        {"Complexity 0.9\n", &PerlinParams::Complexity, 0.9},
        {"Complexity -4\n", &PerlinParams::Complexity, 0},
        {"Persistence 0\n", &PerlinParams::Persistence, 0.1},
        {"Persistence 7\n", &PerlinParams::Persistence, 0.9},
        {"Persistence 0.25\n", &PerlinParams::Persistence, 0.25},
    };
    for (const Case& c : cases) {
        ShaderNoisePerlin s;
        ASSERT_EQ(readLines(s, std::string(c.text) + "end ShaderNoise\n"), 0) << c.text;
        EXPECT_EQ(s.params().*c.field, c.expected) << c.text;
        EXPECT_TRUE(std::isfinite(grey(s, 0.37, 0.81))) << c.text;
    }
    // An unknown word such as "Turbulent" falls back to the cloud type and does not fail the read.
    const std::pair<const char*, int32_t> types[] = {
        {"Cloud", 1}, {"Marble", 2}, {"Lava", 3}, {"Turbulent", 1}};
    for (const auto& [word, code] : types) {
        ShaderNoisePerlin s;
        ASSERT_EQ(readLines(s, std::string("Type \"") + word + "\"\nend ShaderNoise\n"), 0);
        EXPECT_EQ(s.params().Type, code) << word;
        EXPECT_EQ(s.noise().mode(), code);
    }
}

TEST(ShaderNoisePerlinFile, FailedReadsKeepTheField) {
    // The colour line breaks at its third number, after 0.5 has been read for green. Color1[1]
    // must still be 0, so a colour is stored whole or not at all. The last text ends with the
    // closing line of another class, which has to count as a failure too.
    for (const char* text : {"Size abc\nend ShaderNoise\n", "Color1 1 0.5 x 1\nend ShaderNoise\n",
                             "Seed -x\nend ShaderNoise\n", "end ShaderNoiseWorley\n"}) {
        ShaderNoisePerlin s;
        EXPECT_NE(readLines(s, text), 0) << text;
        EXPECT_EQ(s.params().Size, 5.0);
        EXPECT_EQ(s.params().Color1[1], 0.0f);
        EXPECT_EQ(s.params().Seed, 50u);
    }
}

TEST(ShaderNoisePerlin, EqualsCloneAssign) {
    ShaderNoisePerlin a;
    PerlinParams p = a.params();
    p.Seed = 12;
    a.setParams(p);
    ShaderNoisePerlin b;
    // Differs in the seed alone, 12 against the default 50.
    EXPECT_FALSE(a.equals(b));
    p.Color1[0] += 0.0005f;  // colours match within 0.001
    // The name is no part of the comparison; two shaders that draw alike are equal under different
    // names.
    p.name = "other";
    b.setParams(p);
    EXPECT_TRUE(a.equals(b));
    // clone() hands over a new object that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<Shader> c(a.clone());
    EXPECT_TRUE(c->equals(a));
    EXPECT_EQ(grey(*c, 0.4, 0.1), grey(a, 0.4, 0.1));
    ShaderNoisePerlin d;
    d.assign(a);
    EXPECT_TRUE(d.equals(a));
    // assign() must bring the generator along with the parameters, or the copy would still draw
    // with the tables of seed 50.
    EXPECT_EQ(d.noise().seed(), 12);
    EXPECT_TRUE(a.sameKey(d));
}

TEST(ShaderNoisePerlinPresets, TableValues) {
    const auto& list = ShaderNoisePerlin::presets();
    ASSERT_EQ(list.size(), 20u);
    // The order is part of the contract: the preset menu numbers its items by position, and the
    // index lookups below depend on it too.
    const char* names[] = {
        "Anxiety",        "Camo",           "Cloud Cover",    "Clouds",    "Clouds-Sparse",
        "Dense Brushing", "Drips",          "Erosion",        "Flames",    "Fluffy",
        "Grainy",         "Marble Veins",   "Random Dots",    "Scratches", "Sparse Speckles",
        "Speckles",       "Streaks-Smooth", "Streaks-Sparse", "Torn",      "Torn Frosting"};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].name, names[i]);
        EXPECT_EQ(list[i].Persistence, 0.5);
        EXPECT_EQ(list[i].PointSmooth, 0.0);
    }
    const PerlinParams& camo = list[1];
    EXPECT_EQ(camo.Type, 1);
    EXPECT_EQ(camo.Size, 6.8);
    EXPECT_EQ(camo.Complexity, 1);
    EXPECT_EQ(camo.BlackPoint, 0.52);
    EXPECT_EQ(camo.WhitePoint, 0.53);
    EXPECT_EQ(camo.Seed, 57u);
    const PerlinParams& flames = list[8];
    EXPECT_EQ(flames.Type, 2);
    EXPECT_EQ(flames.Narrow, 0.0);
    EXPECT_EQ(flames.NumStripes, 3);
    EXPECT_EQ(flames.Color1[0], 0.05098f);
    EXPECT_EQ(flames.Color2[2], 0.976471f);
    EXPECT_EQ(flames.color2Pre[1], 0.901961f);
    const PerlinParams& scratches = list[13];
    EXPECT_EQ(scratches.Stretch, -22.2);
    EXPECT_EQ(scratches.Gamma, 0.39);
    EXPECT_EQ(scratches.Seed, 54u);
    // Index 18 is "Torn", and index 6 further down is "Drips", the Lava type.
    EXPECT_EQ(list[18].Narrow, 0.64);
    EXPECT_EQ(list[18].NumStripes, 10);
    EXPECT_EQ(list[6].Type, 3);
}

TEST(ShaderNoisePerlin, ThreadsGiveTheSameImage) {
    for (const PerlinParams& preset : ShaderNoisePerlin::presets()) {
        ShaderNoisePerlin s;
        s.setParams(preset);
        // Covers three units of texture space in each direction. With eight threads, thread t
        // bakes rows t, t + 8, t + 16 and so on from the same shader object, so evaluate() must
        // not keep scratch state in the shader. The images have to match bit for bit.
        const auto one = noise_bake::bake(s, 96, 1, 3.0);
        const auto eight = noise_bake::bake(s, 96, 8, 3.0);
        ASSERT_EQ(one, eight) << preset.name;
        for (float v : one) {
            ASSERT_TRUE(std::isfinite(v)) << preset.name;
        }
    }
}

TEST(ShaderNoisePerlin, WildCoordinatesGiveFiniteColours) {
    ShaderNoisePerlin s;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Covers coordinates beyond the int range, NaN and infinity. A NaN that slipped through would
    // reach the colour channels, so all four are checked.
    for (const auto& [x, y] :
         {std::pair{1e30, 0.5}, std::pair{nan, 0.5}, std::pair{0.5, -inf}, std::pair{-7e9, 3e9}}) {
        float out[4];
        s.evaluate(out, false, x, y, x, y, 0, true, 0, 0);
        for (float v : out) {
            EXPECT_TRUE(std::isfinite(v)) << x << " " << y;
        }
    }
}

TEST(NoiseShaders, CreatedByClassName) {
    started_program::start();
    // Both spellings must give the Perlin shader: "ShaderNoise" is what className() and the file
    // lines use, "ShaderNoisePerlin" is a second accepted name.
    for (const char* name : {"ShaderNoise", "ShaderNoisePerlin"}) {
        std::unique_ptr<Shader> s(createShaderByClassName(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_EQ(s->kind(), Shader::kNoisePerlin);
    }
    std::unique_ptr<Shader> w(createShaderByClassName("ShaderNoiseWorley"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind(), Shader::kNoiseWorley);
    // The lookup is case-sensitive, and a name it does not know yields null.
    EXPECT_EQ(createShaderByClassName("shadernoise"), nullptr);
}

}  // namespace
