/*
 * Checks how a material is written as text, read back, copied and queried. Most tests feed keyword
 * lines to a material with readInto, where 0 means success, or take its written form from linesOf
 * and search that. The style is the thread through them: it decides which channel blocks and extra
 * lines are written, which keywords take effect and which channels the queries look at. The last
 * test sends whole scenes through files instead.
 */
#include "materials/material_x.h"

#include <gtest/gtest.h>

#include <string>

#include "materials/material_channel_bump.h"
#include "materials/material_channel_color.h"
#include "materials/material_channel_highlight.h"
#include "materials/material_channel_reflectivity.h"
#include "materials/material_channel_transparency.h"
#include "scene/scene_x.h"
#include "tests/materials/material_test_support.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"

namespace material_x_test {

using material_test_support::linesOf;
using material_test_support::readInto;

class MaterialXTest : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override { started_program::start(); }
    SceneX scene;
};

TEST_F(MaterialXTest, NewMaterialWritesStyleSizesAndFiveChannels) {
    MaterialX m(&scene, "plain");
    const std::string text = linesOf(m);
    // Searching backwards from position 0 can match only at the start, so this fixes the order of
    // the opening lines as well as their content.
    EXPECT_EQ(text.rfind("name \"plain\"\nmaterialStyle \"Standard\"\nshaderTextureWidth -1\n"
                         "shaderTextureHeight -1\nbegin MaterialChannelColor 0\n",
                         0),
              0u)
        << text;
    for (const char* block : {"begin MaterialChannelColor 0", "begin MaterialChannelSpecular 0",
                              "begin MaterialChannelBump 0", "begin MaterialChannelTransparency 0",
                              "begin MaterialChannelReflectivity 0"})
        EXPECT_NE(text.find(block), std::string::npos) << block;
    // Looks for a block header ending in index 1 with a color line under it: a Standard material
    // must not write a second colour channel.
    EXPECT_EQ(text.find(" 1\n  color"), std::string::npos);
}

TEST_F(MaterialXTest, ChannelBlocksFollowTheStyle) {
    struct Case {
        int32_t style;
        int blocks;
        bool specular;
        const char* styleLines;
    };
    // Absolute drops the specular block from the usual five, the matte and shadow catcher styles
    // write none, and Fresnel writes two of each kind, 5 x 2 = 10.
    const Case cases[] = {
        {kStyleStandard, 5, true, ""},
        {kStyleAbsolute, 4, false, ""},
        {kStyleMatte, 0, false, ""},
        {kStyleShadowCatcher, 0, false, ""},
        {kStyleWireframe, 5, true, "respondToLighting 1\nlineWidth 1.000000\n"},
        {kStyleHiddenLine, 5, true,
         "useHiddenFillMaterial 0\nhiddenFillColor 1 1 1 1\nrespondToLighting 1\n"
         "lineWidth 1.000000\n"},
        {kStyleFresnel, 10, true, "fresnelStart 0\nfresnelEnd 1\nfresnelBlend 0.5\n"},
    };
    for (const Case& c : cases) {
        MaterialX m(&scene, "styled");
        m.setMaterialStyle(c.style);
        const std::string text = linesOf(m);
        int blocks = 0;
        // Stepping on by one character after each hit counts every header once; the leading
        // "begin" keeps other mentions of a channel out of the count.
        for (size_t at = text.find("begin MaterialChannel"); at != std::string::npos;
             at = text.find("begin MaterialChannel", at + 1))
            ++blocks;
        EXPECT_EQ(blocks, c.blocks) << materialStyleName(c.style);
        EXPECT_EQ(text.find("MaterialChannelSpecular") != std::string::npos, c.specular)
            << materialStyleName(c.style);
        // Joined to the height line, the style's own lines are found only if they follow it
        // directly and in this order.
        EXPECT_NE(text.find(std::string("shaderTextureHeight -1\n") + c.styleLines),
                  std::string::npos)
            << text;
        if (c.style == kStyleFresnel) {
            EXPECT_NE(text.find("begin MaterialChannelReflectivity 1"), std::string::npos);
        }
    }
}

TEST_F(MaterialXTest, StyleNames) {
    for (int32_t s = 0; s < 8; ++s)
        EXPECT_EQ(materialStyleFromName(materialStyleName(s)), s);
    // A number outside the known styles falls back to the Standard name.
    EXPECT_STREQ(materialStyleName(12), "Standard");
    EXPECT_EQ(materialStyleFromName("standard"), 0);
    MaterialX m(&scene, "old");
    EXPECT_EQ(readInto(m, "style SHADOW_CATCHER\n"), 0);
    EXPECT_EQ(m.materialStyle(), kStyleShadowCatcher);
    // The older style keyword has no Fresnel: the line reads without error, yet the style goes to
    // Standard and does not stay at the shadow catcher set just before.
    EXPECT_EQ(readInto(m, "style FRESNEL\n"), 0);
    EXPECT_EQ(m.materialStyle(), kStyleStandard);
}

TEST_F(MaterialXTest, FresnelRangeScale) {
    MaterialX m(&scene, "fresnel");
    // The scale is 1 / (end - start). Equal ends would divide by zero and give 1 instead; 0.2 to
    // 0.7 gives 1 / 0.5 = 2.
    m.setFresnelStart(0.4);
    m.setFresnelEnd(0.4);
    EXPECT_EQ(m.fresnelRangeScale(), 1.0);
    m.setFresnelStart(0.2);
    m.setFresnelEnd(0.7);
    EXPECT_DOUBLE_EQ(m.fresnelRangeScale(), 2.0);
}

TEST_F(MaterialXTest, RespondToLightingNeedsTheLineStyleFirst) {
    MaterialX before(&scene, "before");
    // The lighting line comes while the style is still Standard, so it is accepted but changes
    // nothing, and the later style line does not bring it back. Writers must therefore put
    // materialStyle first.
    EXPECT_EQ(readInto(before, "respondToLighting 0\nmaterialStyle \"Wireframe\"\n"), 0);
    EXPECT_FALSE(before.lightingOff());
    MaterialX after(&scene, "after");
    EXPECT_EQ(readInto(after, "materialStyle \"Wireframe\"\nrespondToLighting 0\n"), 0);
    EXPECT_TRUE(after.lightingOff());
    EXPECT_FALSE(after.respondsToLighting(-1));
}

TEST_F(MaterialXTest, OlderKeywords) {
    MaterialX m(&scene, "old");
    EXPECT_EQ(readInto(m,
                       "ambient 0.1 0.1 0.1\ndiffuse 0.2 0.4 0.6\nspecular 40 0.7\n"
                       "transparency 0.3\nreflectivity 0.5\nreflectionMap \"sky\"\n"
                       "lineWidth2 3\nthickenSilhouette 1\ndiffuseFlag on\n"),
              0);
    // The diffuse line gives three numbers, and the fourth colour component ends up as 1.
    EXPECT_FLOAT_EQ(m.colorChannel(0).color()[1], 0.4f);
    EXPECT_FLOAT_EQ(m.colorChannel(0).color()[3], 1.0f);
    EXPECT_EQ(m.specularChannel(0).sharpness, 40.0);
    EXPECT_EQ(m.specularChannel(0).brightness, 0.7);
    EXPECT_EQ(m.transparencyChannel(0).amount, 0.3);
    // The map line sets the amount to 0 after the reflectivity line set it to 0.5.
    EXPECT_EQ(m.reflectivityChannel(0).amount, 0.0);
    // The layer is added even though this test makes no map called "sky".
    EXPECT_EQ(m.reflectivityChannel(0).layerCount(), 1);
}

TEST_F(MaterialXTest, FailedValueReadsKeepTheFieldAndFail) {
    struct Case {
        const char* line;
        double (*field)(const MaterialX&);
    };
    // Each line must fail and leave its field alone, be it a word, a missing value, or nan and
    // inf, which parse as numbers in many readers but are refused here. In the last case 10 is a
    // good sharpness, but the bad brightness after it must keep that from being stored too.
    const Case cases[] = {
        {"fresnelStart x\n", [](const MaterialX& m) { return m.fresnelStart(); }},
        {"fresnelBlend nan\n", [](const MaterialX& m) { return m.fresnelBlend(); }},
        {"lineWidth inf\n", [](const MaterialX& m) { return m.lineWidth(); }},
        {"transparency\n", [](const MaterialX& m) { return m.transparencyChannel(0).amount; }},
        {"shaderTextureWidth wide\n",
         [](const MaterialX& m) { return static_cast<double>(m.shaderTextureWidth()); }},
        {"specular 10 bright\n", [](const MaterialX& m) { return m.specularChannel(0).sharpness; }},
    };
    for (const Case& c : cases) {
        MaterialX m(&scene, "keep");
        // Taken from the fresh material, so the comparison holds whatever the default is.
        const double before = c.field(m);
        EXPECT_NE(readInto(m, c.line), 0) << c.line;
        EXPECT_EQ(c.field(m), before) << c.line;
    }
    MaterialX m(&scene, "bad");
    // An unknown channel block is an error and is not skipped.
    EXPECT_NE(readInto(m, "begin MaterialChannelGlow 0\n"), 0);
}

TEST_F(MaterialXTest, MatteKeepsChannelsItDoesNotWrite) {
    MaterialX source(&scene, "matte");
    source.setMaterialStyle(kStyleMatte);
    // A matte material writes no channel blocks, so this 0.9 is lost on writing and must not turn
    // up in the target.
    source.specularChannel(0).brightness = 0.9;
    const std::string text = linesOf(source);
    MaterialX target(&scene, "reader");
    target.specularChannel(0).brightness = 0.6;
    // Cuts off the first line, which holds the name, and reads the rest.
    ASSERT_EQ(readInto(target, text.substr(text.find('\n') + 1)), 0);
    EXPECT_EQ(target.materialStyle(), kStyleMatte);
    EXPECT_EQ(target.specularChannel(0).brightness, 0.6);
}

TEST_F(MaterialXTest, AssignKeepsTheTextureSizes) {
    MaterialX a(&scene, "a");
    MaterialX b(&scene, "b");
    a.setShaderTextureSize(64, 32);
    a.setMaterialStyle(kStyleCartoon);
    b.setShaderTextureSize(512, 512);
    // Set on the second channel, which a leaves untouched, to show that assign overwrites both
    // channels of a kind and not just the first.
    b.reflectivityChannel(1).raytraceAmount = 0.5;
    b.assign(a);
    EXPECT_EQ(b.shaderTextureWidth(), 512);
    EXPECT_EQ(b.materialStyle(), kStyleCartoon);
    EXPECT_EQ(b.reflectivityChannel(1).raytraceAmount, 0.0);
    // Equal despite different names and texture sizes, 512 against 64, so isEqual cannot be used
    // to tell whether sizes match.
    EXPECT_TRUE(b.isEqual(&a));
    // Unlike assign, cloning takes the texture sizes over as well. The caller owns the clone.
    std::unique_ptr<MaterialX> copy(MaterialX::cloneNamed(&scene, "c", a));
    EXPECT_EQ(copy->shaderTextureWidth(), 64);
    EXPECT_TRUE(copy->isEqual(&a));
}

TEST_F(MaterialXTest, QueriesOverTheChannels) {
    MaterialX m(&scene, "q");
    EXPECT_FALSE(m.needsSecondaryRays());
    m.transparencyChannel(0).setNumRays(4);
    EXPECT_TRUE(m.needsSecondaryRays());
    // The 4 rays are still set on the channel, but a matte material does not consult it.
    m.setMaterialStyle(kStyleMatte);
    EXPECT_FALSE(m.needsSecondaryRays());
    m.setMaterialStyle(kStyleFresnel);
    // Back to one ray, so that only the second reflectivity channel can be the reason for the
    // answer below.
    m.transparencyChannel(0).setNumRays(1);
    m.reflectivityChannel(1).raytraceAmount = 0.2;
    EXPECT_TRUE(m.needsSecondaryRays());
    m.transparencyChannel(1).setNumRays(200);
    // Clamping 200 to 16 has to bring the sample directions along, or their number would no longer
    // match the ray count.
    m.clampRayCounts(16);
    EXPECT_EQ(m.transparencyChannel(1).numRays(), 16);
    EXPECT_EQ(m.transparencyChannel(1).sampleDirections().count(), 16);

    bool refracts = false;
    m.setMaterialStyle(kStyleStandard);
    m.transparencyChannel(0).refraction = 1.5;
    // The two results are independent: refraction of 1.5 is reported through the pointer although
    // the material does not count as see-through.
    EXPECT_FALSE(m.isSeeThrough(true, &refracts));
    EXPECT_TRUE(refracts);
    EXPECT_FALSE(m.isSeeThrough(false, &refracts));
    // Turning the base colour off is the only change between the two calls with false, and it
    // alone flips the answer.
    m.colorChannel(0).setUseBaseColor(false);
    EXPECT_TRUE(m.isSeeThrough(false, &refracts));

    int w = 0, h = 0;
    // With no layers added and the texture sizes left at -1, the size comes out as 8 by 8.
    m.textureSizeFor(w, h, 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
}

TEST_F(MaterialXTest, SceneFilesRoundTripByteForByte) {
    // Older keywords read once give the current form; that form reads back unchanged.
    auto* m = new MaterialX(&scene, "shiny");
    // Goes in through the older keywords, while the two materials below use setters; between them
    // they cover plain channels, second channels and the extra lines of a style.
    ASSERT_EQ(readInto(*m,
                       "style CARTOON\ndiffuse 0.5 0.25 0.125\nspecular 20 0.5\n"
                       "transparency 0.25\nshaderTextureWidth 128\n"),
              0);
    auto* f = new MaterialX(&scene, "edge");
    f->setMaterialStyle(kStyleFresnel);
    f->setFresnelStart(0.25);
    f->reflectivityChannel(1).setNumRays(9);
    f->reflectivityChannel(1).setSpread(5);
    auto* h = new MaterialX(&scene, "lines");
    h->setMaterialStyle(kStyleHiddenLine);
    h->setLineWidth(2.5);
    h->setLightingOff(true);
    const std::string first = write(scene, "first.vlscene");
    // Loading into an empty second scene means that everything in the second file must have come
    // from the first.
    SceneX again;
    ASSERT_EQ(loadSceneFile(first.c_str(), &again, false), 0) << commandErrorText;
    const std::string second = write(again, "second.vlscene");
    // Comparing the bytes also catches changes in order or number format, which isEqual would not
    // see.
    EXPECT_EQ(readAll(first), readAll(second));
    auto* back = dynamic_cast<MaterialX*>(again.findMaterial("edge"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqual(f));
    // The directions must be there after loading, 9 to match the ray count set on the original.
    EXPECT_EQ(back->reflectivityChannel(1).sampleDirections().count(), 9);
}

}  // namespace material_x_test
