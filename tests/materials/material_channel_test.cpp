/*
 * Checks material channels from composition to text form. The composition tests stack flat-colour
 * layers on a channel, sample it at one point with or without a base colour, and compare the
 * premultiplied result. The tests of the separate kinds cover what each returns without layers or
 * light, how ray counts shape the direction table, and how bump treats the normal. The file tests
 * write a channel as text, read it back and compare, then feed it bad values that must leave its
 * fields alone.
 */
#include "materials/material_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "materials/colour_blend.h"
#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/material_channel_transparency.h"
#include "materials/shaders/shader_color.h"
#include "materials/shading_record.h"
#include "tests/materials/material_test_support.h"

namespace material_channel_test {

using material_test_support::linesOf;
using material_test_support::readInto;

// A layer of one flat colour with a blending style and amount.
ShaderBlock& addColourLayer(MaterialChannel& channel, float r, float g, float b, float a,
                            int style = 1, double amount = 1.0) {
    // Appending with null adds a fresh layer below those already there: index 0 is the top of the
    // stack. The shader created next is handed to the layer and is not deleted here.
    ShaderBlock& layer = channel.appendLayer(nullptr);
    auto* shader = new ShaderColor();
    shader->setColor(r, g, b, a);
    layer.setRgbShader(shader);
    layer.blendingStyle = style;
    layer.blendingAmount = amount;
    return layer;
}

// The checks are EXPECT, not ASSERT, so a failing case reports every wrong component, each
// labelled with the case's name.
void expectRgba(const float* got, float r, float g, float b, float a, const std::string& what) {
    EXPECT_NEAR(got[0], r, 1e-6) << what;
    EXPECT_NEAR(got[1], g, 1e-6) << what;
    EXPECT_NEAR(got[2], b, 1e-6) << what;
    EXPECT_NEAR(got[3], a, 1e-6) << what;
}

float* pointSample(const MaterialChannel& c, float out[4], bool scalar, const float* base,
                   bool lumAlpha = false, bool allLayers = false) {
    // Both corners are 0.3, so the box has no extent; with flat colours the position does not
    // affect the result.
    return c.sampleBox(out, scalar, 0.3, 0.3, 0.3, 0.3, 0.0, base, lumAlpha, 0, 0, allLayers, true);
}

TEST(MaterialChannelComposition, EmptyAndBaseColour) {
    MaterialChannelColor c;
    float out[4];
    pointSample(c, out, false, nullptr);
    expectRgba(out, 0, 0, 0, 0, "no layers");
    pointSample(c, out, true, nullptr);
    EXPECT_EQ(out[3], 0.0f);
    // The base colour alone goes through the final step: premultiplied, clamped.
    const float base[4] = {0.8f, 0.4f, 0.2f, 0.5f};
    // Each colour is multiplied by alpha 0.5, so 0.8 becomes 0.4; the luminance alpha flag below
    // leaves 0.8 as it is.
    pointSample(c, out, false, base);
    expectRgba(out, 0.4f, 0.2f, 0.1f, 0.5f, "base only");
    pointSample(c, out, false, base, true);
    expectRgba(out, 0.8f, 0.4f, 0.2f, 0.5f, "base with luminance alpha");
    // An inactive channel gives transparent black even when a base colour is passed in.
    c.setActive(false);
    pointSample(c, out, false, base);
    expectRgba(out, 0, 0, 0, 0, "inactive");
}

TEST(MaterialChannelComposition, OpaqueNormalLayerHidesTheRest) {
    MaterialChannelColor c;
    // The first layer appended is the top one. At alpha 1 with the normal style it covers the
    // three half-transparent blue layers added after it.
    addColourLayer(c, 1, 0, 0, 1);
    for (int i = 0; i < 3; ++i)
        addColourLayer(c, 0, 0, 1, 0.5f, 1);
    float out[4];
    pointSample(c, out, false, nullptr);
    expectRgba(out, 1, 0, 0, 1, "top layer only");
    // All layers: the bottom one is taken as it is, each one above blended over it.
    pointSample(c, out, false, nullptr, false, true);
    expectRgba(out, 1, 0, 0, 1, "opaque top still wins");
    // Screen does not stop the evaluation: the layer below shows through.
    c.layerAt(0)->blendingStyle = kBlendScreen;
    c.layerAt(0)->rgbShader();
    static_cast<ShaderColor*>(c.layerAt(0)->rgbShader())->setColor(0.5f, 0, 0, 1);
    pointSample(c, out, false, nullptr);
    // The top colour has no blue of its own, so a blue above zero can only come from the layers
    // below.
    EXPECT_GT(out[2], 0.0f);
}

TEST(MaterialChannelComposition, AmountsAndBottomLayer) {
    struct Case {
        const char* what;
        double amount;
        bool withBase;
        float want[4];
    };
    const float base[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // A red Multiply layer: its amount scales its alpha only below 1.
    const Case cases[] = {
        {"half amount over blue", 0.5, true, {0.0f, 0.0f, 0.5f, 1.0f}},
        {"double amount over blue", 2.0, true, {0.0f, 0.0f, 0.0f, 1.0f}},
        // Without a base colour the bottom layer is taken unchanged: its style is not applied.
        {"half amount alone", 0.5, false, {0.5f, 0.0f, 0.0f, 0.5f}},
    };
    for (const Case& k : cases) {
        MaterialChannelColor c;
        // Red times blue is black. At amount 0.5 the layer's alpha is 0.5 and half the blue stays,
        // giving (0, 0, 0.5); at 2.0 the alpha stays 1 and no blue is left. Alone, red with alpha
        // 0.5 premultiplies to (0.5, 0, 0, 0.5).
        addColourLayer(c, 1, 0, 0, 1, kBlendMultiply, k.amount);
        float out[4];
        pointSample(c, out, false, k.withBase ? base : nullptr);
        expectRgba(out, k.want[0], k.want[1], k.want[2], k.want[3], k.what);
    }
}

TEST(MaterialChannelComposition, FinalStep) {
    struct Case {
        const char* what;
        float colour[4];
        bool scalar;
        float want[4];
    };
    // Scalar mode puts value times alpha in all four components: white at alpha 0.5 gives 0.5
    // throughout. In the last case red 2.0 must end at 0.8, the alpha; multiplying first and then
    // clamping to 1 would give 1.
    const Case cases[] = {
        {"scalar grey", {0.5f, 0.5f, 0.5f, 1.0f}, true, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"scalar half alpha", {1.0f, 1.0f, 1.0f, 0.5f}, true, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"premultiplied and clamped", {2.0f, 0.5f, 0.0f, 0.8f}, false, {0.8f, 0.4f, 0.0f, 0.8f}},
    };
    for (const Case& k : cases) {
        MaterialChannelColor c;
        c.setUseBaseColor(false);
        // A layer without shaders is white; the base colour carries the value through.
        float out[4];
        c.sampleBox(out, k.scalar, 0, 0, 0, 0, 0, k.colour, false, 0, 0, false, true);
        expectRgba(out, k.want[0], k.want[1], k.want[2], k.want[3], k.what);
    }
}

TEST(MaterialChannelLayers, CopiesAreDeepAndIndexesChecked) {
    MaterialChannelColor c;
    ShaderBlock source;
    auto* shader = new ShaderColor();
    shader->setColor(0.1f, 0.2f, 0.3f, 1.0f);
    source.setRgbShader(shader);
    ShaderBlock& copy = c.appendLayer(&source);
    // Recolouring the copy must not reach the source. If the two layers shared one shader, the
    // check below would read 1 instead of 0.1.
    static_cast<ShaderColor*>(copy.rgbShader())->setColor(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(static_cast<ShaderColor*>(source.rgbShader())->color()[0], 0.1f);
    EXPECT_EQ(c.layerAt(-1), nullptr);
    EXPECT_EQ(c.layerAt(1), nullptr);
    // The reference returned by appendLayer is the stored layer itself, so changes made through it
    // act on the channel.
    EXPECT_EQ(c.layerAt(0), &copy);
}

TEST(MaterialChannelKinds, EmptinessAndInactiveValues) {
    MaterialChannelSpecular s;
    s.brightness = 0.0;
    EXPECT_TRUE(s.isEmpty());
    s.brightness = 0.2;
    ShadingRecord record;
    float out[4];
    s.evaluateAtSurface(out, nullptr, record, 0, true, 0, 0);
    // The result is full white although brightness is 0.2, so brightness is not multiplied in at
    // this stage.
    expectRgba(out, 1, 1, 1, 1, "lit specular without layers");
    s.evaluateAtSurface(out, nullptr, record, 0, false, 0, 0);
    expectRgba(out, 0, 0, 0, 0, "unlit specular");

    MaterialChannelTransparency t;
    EXPECT_TRUE(t.isEmpty());
    t.refraction = 1.33;
    EXPECT_FALSE(t.isEmpty());

    MaterialChannelReflectivity r;
    r.amount = 0.5;
    r.evaluateAtSurface(out, nullptr, record, 0, true, 0, 0);
    // Unlike specular, which gives white when lit, reflectivity without layers gives nothing, even
    // with an amount of 0.5.
    expectRgba(out, 0, 0, 0, 0, "reflectivity without layers");
    EXPECT_TRUE(MaterialChannelBump().isEmpty());
    EXPECT_FALSE(MaterialChannelColor().isEmpty());
}

TEST(MaterialChannelKinds, ColourOverBaseColourAtTexCoord) {
    MaterialChannelColor c;
    c.setColor(0.0f, 0.0f, 1.0f, 1.0f);
    // Alpha 0.5 lets half of the channel's own blue through: blue is 1 * 0.5 = 0.5, and alpha is
    // 0.5 + 1 * 0.5 = 1.
    addColourLayer(c, 1, 0, 0, 0.5f);
    float out[4];
    c.evaluateAtTexCoord(out, false, 0.5, 0.5, 0.0);
    // The premultiplied layer (0.5, 0, 0, 0.5) over blue.
    expectRgba(out, 0.5f, 0.0f, 0.5f, 1.0f, "layer over colour");
}

TEST(MaterialChannelKinds, RayCountsAreClampedAndTablesFollow) {
    struct Case {
        const char* text;
        int rays;
        int directions;
    };
    // The ray count is held to 1 to 256 and otherwise kept as read, while the table holds a square
    // number of directions near it. The root of 5 is about 2.24, giving 2 * 2 = 4; the root of 7
    // is about 2.65, giving 3 * 3 = 9.
    const Case cases[] = {
        {"numRays 9\nspread 10\n", 9, 9}, {"numRays 5\nspread 10\n", 5, 4},
        {"numRays 7\nspread 10\n", 7, 9}, {"numRays 100000000\n", 256, 256},
        {"numRays -5\n", 1, 1},           {"numRays 0\n", 1, 1},
    };
    for (const Case& k : cases) {
        MaterialChannelReflectivity r;
        // A count out of range is not a read error: reading still returns 0 and the value is
        // clamped.
        EXPECT_EQ(readInto(r, k.text), 0) << k.text;
        EXPECT_EQ(r.numRays(), k.rays) << k.text;
        EXPECT_EQ(r.sampleDirections().count(), k.directions) << k.text;
        MaterialChannelTransparency t;
        EXPECT_EQ(readInto(t, k.text), 0) << k.text;
        EXPECT_EQ(t.numRays(), k.rays) << k.text;
    }
}

TEST(MaterialChannelKinds, SampleDirectionsAreUnitAndWidenWithSpread) {
    DynArray<Vector3> narrow;
    DynArray<Vector3> wide;
    coneSampleDirections(narrow, 9, 10.0);
    coneSampleDirections(wide, 9, 500.0);
    // This has to be an ASSERT, because the loop indexes nine entries.
    ASSERT_EQ(narrow.count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(narrow[i].length(), 1.0, 1e-12);
        // For a unit vector y is the cosine of its angle to the y axis, so a wider cone gives a
        // smaller y. The small slack lets directions that are equal in both tables pass.
        EXPECT_GT(narrow[i].y, wide[i].y - 1e-12);
    }
    EXPECT_LT(wide[8].y, 0.99);
}

TEST(MaterialChannelKinds, BumpWithAConstantLayerKeepsTheNormal) {
    MaterialChannelBump b;
    b.amount = 1.0;
    addColourLayer(b, 0.5f, 0.5f, 0.5f, 1.0f);
    ShadingRecord record;
    record.normal = Vector3{0, 0, 1};
    record.surfaceU = Vector3{1, 0, 0};
    record.surfaceV = Vector3{0, 1, 0};
    float out[4];
    // The call may rewrite the record's normal, so the checks read it back from there. A constant
    // layer has no slope in u or v, and the normal must keep both its direction and its unit
    // length.
    b.evaluateAtSurface(out, nullptr, record, 0, true, 0, 0);
    EXPECT_NEAR(record.normal.z, 1.0, 1e-12);
    EXPECT_NEAR(record.normal.length(), 1.0, 1e-12);
    EXPECT_NEAR(out[3], 0.5, 1e-6);
}

TEST(MaterialChannelFile, EveryKindRoundTripsByteForByte) {
    std::unique_ptr<MaterialChannel> channels[] = {
        std::make_unique<MaterialChannelColor>(), std::make_unique<MaterialChannelSpecular>(),
        std::make_unique<MaterialChannelBump>(), std::make_unique<MaterialChannelTransparency>(),
        std::make_unique<MaterialChannelReflectivity>()};
    for (auto& c : channels)
        addColourLayer(*c, 0.25f, 0.5f, 0.75f, 1.0f, kBlendScreen, 0.5);
    // The casts rely on reflectivity being the fifth entry of the array; reordering the array
    // would make them undefined behaviour.
    static_cast<MaterialChannelReflectivity&>(*channels[4]).amount = 0.5;
    static_cast<MaterialChannelReflectivity&>(*channels[4]).setNumRays(16);
    static_cast<MaterialChannelReflectivity&>(*channels[4]).setSpread(20);
    for (auto& c : channels) {
        const std::string first = linesOf(*c);
        // Cloning gives an object of the same kind without naming its type. The reset matters:
        // without it, values left from the clone could hide lines that are not read back.
        std::unique_ptr<MaterialChannel> back(c->clone(nullptr, nullptr, 2));
        back->reset();
        ASSERT_EQ(readInto(*back, first), 0) << c->className();
        EXPECT_EQ(linesOf(*back), first) << c->className();
        EXPECT_TRUE(back->equals(*c)) << c->className();
    }
    // The kind's own lines come before "active".
    const std::string reflectivity = linesOf(*channels[4]);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with these lines.
    EXPECT_EQ(reflectivity.rfind("amount 0.5\nraytraceAmount 0\nnumRays 16\nspread 20\n"
                                 "falloffStart 0\nfalloffEnd 0\nactive 1\nbegin ShaderBlock\n",
                                 0),
              0u)
        << reflectivity;
    EXPECT_EQ(static_cast<MaterialChannelReflectivity&>(*channels[4]).sampleDirections().count(),
              16);
}

TEST(MaterialChannelFile, BadValuesFailAndKeepTheField) {
    MaterialChannelTransparency t;
    t.amount = 0.25;
    EXPECT_NE(readInto(t, "amount nan\n"), 0);
    // The failed read must leave the earlier value; 0.25 is exact in binary, so plain equality is
    // enough.
    EXPECT_EQ(t.amount, 0.25);
    MaterialChannelColor c;
    // A channel expects ShaderBlock here, so another block name is refused and no layer may be
    // left behind.
    EXPECT_NE(readInto(c, "begin ShaderColor 0\n"), 0);
    EXPECT_EQ(c.layerCount(), 0);
    EXPECT_NE(readInto(c, "active maybe\n"), 0);
    EXPECT_TRUE(c.active());
}

}  // namespace material_channel_test
