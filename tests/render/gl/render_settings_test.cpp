/*
 * Checks how render settings are written as keyword lines and read back, and how out-of-range
 * values are limited or refused. Text passes through an in-memory command stream: the writer fills
 * one, and the reader is handed a keyword and takes that keyword's values from the stream itself.
 * The reader returns 1 for a keyword it handled, 0 for one it does not know and -1 for a value it
 * refuses. Later tests call the preset and pass-limit helpers directly on a view, without any
 * text.
 */
#include "render/gl/render_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/render/gl/string_command_io.h"

namespace {

// Works on its own copy of the settings, so a case can name its starting state and no case affects
// the next. The keyword goes in as an argument and only the value is put in the stream. A value
// that is ignored still has to return 1, since the keyword itself was known.
RenderSettings readLine(const std::string& keyword, const std::string& value,
                        RenderSettings settings = {}) {
    StringCommandIO io;
    io.setInput(value);
    EXPECT_EQ(readRenderSetting(settings, keyword.c_str(), &io), 1) << keyword;
    return settings;
}

TEST(RenderSettingsTest, ProjectSettingsRoundTripThroughTheirLines) {
    // Many of these values differ from the defaults seen in the other tests, such as 512 x 512, 72
    // DPI and shadow size 1024, so a line that is not written or not read shows up as a mismatch.
    RenderSettings s;
    RenderView& v = s.view;
    v.glRenderMode = 1;
    v.outputWidth = v.viewWidth = 720;
    v.outputHeight = v.viewHeight = 486;
    s.renderResolution = 2;
    v.renderType = 3;
    v.renderWhat = 2;
    v.renderFields = 6;
    v.pixelAspect = 0.91;
    v.motionBlurPasses = 8;
    v.motionBlurShutter = 0.25;
    s.renderDPI = 300;
    // Level and softness share one line in the file, the preset index, so the pair must be one
    // that a preset can express or it could not come back.
    setAntiAliasPreset(v, 11);  // 4x4 +0.6
    v.renderAlphaCheckers = 1;
    v.render4x3Inside16x9 = 1;
    v.flattenOntoBackground = 1;
    v.renderShadows = 1;
    v.shadowsHaveTransparency = 1;
    v.rayTraceShadows = 1;
    v.numShadowRays = 12;
    v.ambientOcclusion = 3;
    v.numAmbientRays = 32;
    v.ambientDistance = 7.5;
    v.ambientDarkness = 0.25;
    v.displayPathType = 2;
    v.backgroundColor[0] = 0.25f;
    v.backgroundColor[1] = 0.5f;
    v.backgroundColor[2] = 0.75f;
    v.useBackgroundMedia = 1;
    v.backgroundOpacity = 0.5;
    v.shadowMapSize = 2048;
    v.showFloor = 0;
    v.floorHeight = -30;

    StringCommandIO out;
    ASSERT_EQ(writeRenderSettings(s, &out, RenderSettingsMode::project), 0);
    // Feed every written line back through the reader, keyword by keyword.
    StringCommandIO in;
    in.setInput(out.output());
    RenderSettings r;
    std::string keyword;
    // Each call must take exactly its own values. If one were left over, the loop would read it as
    // the next keyword and the reader would answer 0, which stops the test with that token shown.
    while (in.readTokenText(keyword) == 0) {
        ASSERT_EQ(readRenderSetting(r, keyword.c_str(), &in), 1) << keyword;
    }
    const RenderView& w = r.view;
    EXPECT_EQ(w.glRenderMode, 1);
    EXPECT_EQ(w.outputWidth, 720);
    EXPECT_EQ(w.viewHeight, 486);
    EXPECT_EQ(r.renderResolution, 2);
    EXPECT_EQ(w.renderType, 3);
    EXPECT_EQ(w.renderWhat, 2);
    EXPECT_EQ(w.renderFields, 6);
    // Exact equality works although 0.91 has no exact binary form: the line carries a preset
    // index, and the reader sets the aspect from the preset. The same holds for the softness of
    // 0.6.
    EXPECT_EQ(w.pixelAspect, 0.91);
    EXPECT_EQ(w.motionBlurPasses, 8);
    // The file holds the shutter in degrees, so 0.25 is written as 90 and turned back by 360; the
    // comparison leaves room for rounding.
    EXPECT_DOUBLE_EQ(w.motionBlurShutter, 0.25);
    EXPECT_EQ(r.renderDPI, 300);
    EXPECT_EQ(w.antiAliasLevel, 4);
    EXPECT_EQ(w.antiAliasSoftness, 0.6);
    EXPECT_EQ(w.renderAlphaCheckers, 1);
    // Not set above, so it must still be off after its neighbours were read.
    EXPECT_EQ(w.renderActionSafe, 0);
    EXPECT_EQ(w.render4x3Inside16x9, 1);
    EXPECT_EQ(w.flattenOntoBackground, 1);
    EXPECT_EQ(w.renderShadows, 1);
    EXPECT_EQ(w.shadowsHaveTransparency, 1);
    EXPECT_EQ(w.rayTraceShadows, 1);
    EXPECT_EQ(w.numShadowRays, 12);
    EXPECT_EQ(w.ambientOcclusion, 3);
    EXPECT_EQ(w.numAmbientRays, 32);
    EXPECT_EQ(w.ambientDistance, 7.5);
    EXPECT_EQ(w.ambientDarkness, 0.25);
    EXPECT_EQ(w.displayPathType, 2);
    EXPECT_EQ(w.backgroundColor[2], 0.75f);
    // The line carries three components only; alpha is expected to be 1 without being in the file.
    EXPECT_EQ(w.backgroundColor[3], 1.0f);
    EXPECT_EQ(w.useBackgroundMedia, 1);
    EXPECT_EQ(w.backgroundOpacity, 0.5);
    EXPECT_EQ(w.shadowMapSize, 2048);
    EXPECT_EQ(w.showFloor, 0);
    EXPECT_EQ(w.floorHeight, -30);
}

TEST(RenderSettingsTest, LinesAreWrittenInTheirFormsAndModes) {
    RenderSettings s;
    // Turned on so that the two modes differ: the project gets the real value, while the
    // preferences get 0 whatever is set here.
    s.view.useBackgroundMedia = 1;
    StringCommandIO project;
    ASSERT_EQ(writeRenderSettings(s, &project, RenderSettingsMode::project), 0);
    StringCommandIO prefs;
    ASSERT_EQ(writeRenderSettings(s, &prefs, RenderSettingsMode::preferences), 0);
    struct Case {
        const char* line;
        bool inProject;
        bool inPrefs;
    };
    // The newline ends the match, so "RenderDPI 72" cannot be satisfied by 720. The last row has
    // no value or newline because that keyword must not appear in either mode at all.
    const Case cases[] = {
        {"GLRenderMode \"2\"\n", true, true},     {"RenderSize 512 512\n", true, true},
        {"RenderMethod \"1\"\n", true, true},     {"PixelAspect \"1\"\n", true, true},
        {"MotionBlurPasses 1\n", true, false},    {"MotionBlurShutter 180\n", true, false},
        {"MotionBluroffset 0\n", true, false},    {"RenderDPI 72\n", true, true},
        {"AntiAliasLevel \"6\"\n", true, true},   {"UseAlphaMask \"1\"\n", true, false},
        {"AmbientDarkness 0.8\n", true, false},   {"BackgroundColor 0.9 0.9 0.9\n", true, true},
        {"UseBackgroundMedia 1\n", true, false},  {"UseBackgroundMedia 0\n", false, true},
        {"CompBackgroundMedia 0\n", false, true}, {"ShadowQuality \"1024\"\n", true, true},
        {"GroundPlane 1 0\n", true, true},        {"HighQualityGLTextures", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project.output().find(c.line) != std::string::npos, c.inProject) << c.line;
        EXPECT_EQ(prefs.output().find(c.line) != std::string::npos, c.inPrefs) << c.line;
    }
    // File order: the size before the method, the colour before the shadow size.
    EXPECT_LT(project.output().find("RenderSize"), project.output().find("RenderMethod"));
    // find() gives npos, the largest value, for a missing word, so the order checks rely on the
    // table above having found these lines.
    EXPECT_LT(project.output().find("BackgroundColor"), project.output().find("ShadowQuality"));
}

TEST(RenderSettingsTest, ReadingAppliesTheKeysRulesAndLimits) {
    // Level 3 means 9 samples per pass, which limits motion blur to 4096 / 9 = 455 passes. It also
    // differs from 1, so the rows where a bad preset index ends at level 1 show a reset and not a
    // kept value.
    RenderSettings aa3;
    aa3.view.antiAliasLevel = 3;
    struct Case {
        const char* keyword;
        const char* value;
        double RenderView::*field;
        double expected;
    };
    // The number in a PixelAspect or AntiAliasLevel line is a preset index, not the quantity: 6
    // reads as an aspect of 1.33, and 15 as level 5 with softness 0.6. The two RenderSize rows
    // check one field of the view size and one of the output size, since a single line sets both.
    const Case realCases[] = {
        {"PixelAspect", "-3", &RenderView::pixelAspect, 1.0},
        {"PixelAspect", "6", &RenderView::pixelAspect, 1.33},
        {"PixelAspect", "9", &RenderView::pixelAspect, 1.0},  // kept
        {"MotionBlurShutter", "90", &RenderView::motionBlurShutter, 0.25},
        {"MotionBlurShutter", "junk", &RenderView::motionBlurShutter, 0.5},  // kept
        {"AntiAliasLevel", "15", &RenderView::antiAliasSoftness, 0.6},
        {"RenderSize", "640 480", &RenderView::viewWidth, 640},
        {"RenderSize", "640 480", &RenderView::outputHeight, 480},
        {"GroundPlane", "1 25", &RenderView::floorHeight, 25},
    };
    for (const Case& c : realCases) {
        // Starts from fresh defaults each time, so a kept value is the default: 1.0 for the
        // aspect, 0.5 for the shutter.
        const RenderSettings s = readLine(c.keyword, c.value);
        EXPECT_EQ(s.view.*c.field, c.expected) << c.keyword << " " << c.value;
    }
    struct IntCase {
        const char* keyword;
        const char* value;
        int32_t RenderView::*field;
        int32_t expected;
    };
    // What a bad value turns into depends on the key. RenderMethod 0 becomes 1 but RenderFields 0
    // becomes 4; a shadow size is pulled to the nearer limit, while text that is no number leaves
    // it at 1024.
    const IntCase intCases[] = {
        {"RenderMethod", "0", &RenderView::renderType, 1},
        {"RenderMethod", "3", &RenderView::renderType, 3},
        {"RenderWhat", "-2", &RenderView::renderWhat, 1},
        {"RenderFields", "0", &RenderView::renderFields, 4},
        {"RenderFields", "5", &RenderView::renderFields, 5},
        {"AntiAliasLevel", "0", &RenderView::antiAliasLevel, 1},
        {"AntiAliasLevel", "18", &RenderView::antiAliasLevel, 1},
        {"AntiAliasLevel", "17", &RenderView::antiAliasLevel, 5},
        {"NumShadowRays", "36", &RenderView::numShadowRays, 36},
        {"NumShadowRays", "off", &RenderView::numShadowRays, 0},
        // Shadow maps stay within what a renderer can allocate.
        {"ShadowQuality", "512", &RenderView::shadowMapSize, 512},
        {"ShadowQuality", "2000000000", &RenderView::shadowMapSize, kMaxShadowMapSize},
        {"ShadowQuality", "-8", &RenderView::shadowMapSize, kMinShadowMapSize},
        {"ShadowQuality", "junk", &RenderView::shadowMapSize, 1024},
        // Motion-blur passes times the 3 x 3 samples stay within the pass limit.
        {"MotionBlurPasses", "16", &RenderView::motionBlurPasses, 16},
        {"MotionBlurPasses", "2000000000", &RenderView::motionBlurPasses, 455},
        {"MotionBlurPasses", "-4", &RenderView::motionBlurPasses, 1},
    };
    for (const IntCase& c : intCases) {
        const RenderSettings s = readLine(c.keyword, c.value, aa3);
        EXPECT_EQ(s.view.*c.field, c.expected) << c.keyword << " " << c.value;
    }

    // The line states the opposite of the field: a mask of 1 means no flattening, and 0 means
    // flattening.
    const RenderSettings masked = readLine("UseAlphaMask", "1");
    EXPECT_EQ(masked.view.flattenOntoBackground, 0);
    EXPECT_EQ(readLine("UseAlphaMask", "0").view.flattenOntoBackground, 1);
    const RenderSettings colour = readLine("BackgroundColor", "0.1 0.2 0.3");
    EXPECT_EQ(colour.view.backgroundColor[1], 0.2f);
    EXPECT_EQ(colour.view.backgroundColor[3], 1.0f);
    // A colour cut short changes nothing.
    EXPECT_EQ(readLine("BackgroundColor", "0.1 0.2").view.backgroundColor[0], 0.9f);
    // Starts at 0 and reads 0, yet must end at 1: the keyword is accepted but the value given does
    // not decide the result.
    RenderSettings texturesOff;
    texturesOff.view.highQualityGLTextures = 0;
    EXPECT_EQ(readLine("HighQualityGLTextures", "0", texturesOff).view.highQualityGLTextures, 1);
    // A second keyword for the same field as UseBackgroundMedia; the preferences form writes this
    // one too.
    EXPECT_EQ(readLine("CompBackgroundMedia", "0").view.useBackgroundMedia, 0);
    EXPECT_EQ(readLine("CompBackgroundMedia", "1").view.useBackgroundMedia, 1);

    // Returning 0 has to leave the stream where it was, so that the caller can still hand the
    // keyword and its value to another reader.
    RenderSettings untouched;
    StringCommandIO io;
    io.setInput("7");
    EXPECT_EQ(readRenderSetting(untouched, "ViewerTool", &io), 0);
    std::string next;
    ASSERT_EQ(io.readTokenText(next), 0);
    EXPECT_EQ(next, "7");  // an unknown keyword reads nothing
}

TEST(RenderSettingsTest, PresetsMapIndicesBothWays) {
    struct AaCase {
        int index;
        int32_t level;
        double softness;
    };
    // From index 2 on, these rows fit groups of four per level: 7 is 5 past the start, so one
    // group up, level 3, and second in it, softness 0.6. Indices 0 and 18 lie outside the presets
    // and give level 1 with no softness.
    const AaCase aaCases[] = {{0, 1, 0.0}, {1, 1, 0.0},  {2, 2, 0.0},  {5, 2, 1.5},
                              {7, 3, 0.6}, {10, 4, 0.0}, {17, 5, 1.5}, {18, 1, 0.0}};
    for (const AaCase& c : aaCases) {
        RenderView v;
        setAntiAliasPreset(v, c.index);
        EXPECT_EQ(v.antiAliasLevel, c.level) << c.index;
        EXPECT_EQ(v.antiAliasSoftness, c.softness) << c.index;
    }
    struct AaIndexCase {
        int32_t level;
        double softness;
        int index;
    };
    // Softness needs only to be close: 0.62 finds the 0.6 preset and 1.48 the 1.5 one. With no
    // preset near enough, as for 0.8, or an unknown level such as 6, the answer is index 1.
    const AaIndexCase indexCases[] = {{3, 0.62, 7}, {3, 0.0, 6}, {5, 1.48, 17},
                                      {1, 0.0, 1},  {6, 0.0, 1}, {2, 0.8, 1}};
    for (const AaIndexCase& c : indexCases) {
        RenderView v;
        v.antiAliasLevel = c.level;
        v.antiAliasSoftness = c.softness;
        EXPECT_EQ(antiAliasPresetIndex(v), c.index) << c.level << " " << c.softness;
    }
    struct AspectCase {
        double aspect;
        int index;
    };
    // An aspect need not equal a preset: 1.32 gives 6, the index that reads back as 1.33, and 0.95
    // gives 1, the index written for 1.0.
    const AspectCase aspectCases[] = {{1.32, 6}, {0.95, 1}, {2.0, 8}, {1.09, 4}, {1.5, 7}};
    for (const AspectCase& c : aspectCases) {
        RenderView v;
        v.pixelAspect = c.aspect;
        EXPECT_EQ(pixelAspectPresetIndex(v), c.index) << c.aspect;
    }
}

TEST(RenderSettingsTest, PassLimitsBoundEveryCombination) {
    struct Case {
        int32_t aa;
        double dof;
        int32_t passes;
        int32_t aaOut;
        double dofOut;
        int32_t passesOut;
    };
    // When the product is too large, motion-blur passes give way while the other two keep their
    // limited values. One pass more would break the limit: 164 x 25 = 4100 and 29 x 144 = 4176.
    // NaN and values below 1 become 1, so no factor can turn the product into zero or NaN.
    const Case cases[] = {
        {9, 1.0, 1, 5, 1.0, 1},                                  // past the sample patterns
        {-3, 1.0, 1, 1, 1.0, 1},    {5, 1.0, 200, 5, 1.0, 163},  // 163 x 25 <= 4096
        {1, 100.0, 50, 1, 64.0, 1},                              // 64² = 4096
        {3, 4.0, 30, 3, 4.0, 28},                                // 28 x 16 x 9 <= 4096
        {3, NAN, 2, 3, 1.0, 2},     {2, 0.5, 0, 2, 1.0, 1},
    };
    for (const Case& c : cases) {
        RenderView v;
        v.antiAliasLevel = c.aa;
        v.depthOfFieldSamples = c.dof;
        v.motionBlurPasses = c.passes;
        clampRenderPasses(v);
        EXPECT_EQ(v.antiAliasLevel, c.aaOut) << c.aa << " " << c.dof << " " << c.passes;
        EXPECT_EQ(v.depthOfFieldSamples, c.dofOut) << c.aa << " " << c.dof << " " << c.passes;
        EXPECT_EQ(v.motionBlurPasses, c.passesOut) << c.aa << " " << c.dof << " " << c.passes;
        // Evaluated left to right, the second factor is a double, so the whole product is computed
        // in double and cannot overflow an int. A NaN would fail the comparison below.
        const double product = v.motionBlurPasses * v.depthOfFieldSamples * v.depthOfFieldSamples *
                               v.antiAliasLevel * v.antiAliasLevel;
        EXPECT_LE(product, kMaxRenderPassProduct);
    }
}

}  // namespace

namespace {

// A picture size no renderer can hold is refused when read, naming the field, and the size
// stays as it was; the largest allowed size is taken.
TEST(RenderSettingsTest, PictureSizesOutOfRangeAreRefused) {
    struct Case {
        const char* value;
        bool taken;
    };
    // 16384 is the last size taken and 16385 the first refused. One bad side is enough to refuse
    // the pair, as in "0 480".
    const Case cases[] = {
        {"16384 16384", true},    {"1 1", true},    {"65535 65535", false},
        {"-5 2147483647", false}, {"0 480", false}, {"640 16385", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RenderSettings settings;
        StringCommandIO io;
        io.setInput(c.value);
        // The error buffer is shared and outlives each row; without clearing it, text from an
        // earlier refusal could satisfy the searches below.
        commandErrorText[0] = 0;
        // -1 and not 0: the keyword is known but its value is refused, which a caller must be able
        // to tell from an unknown keyword.
        EXPECT_EQ(readRenderSetting(settings, "RenderSize", &io), c.taken ? 1 : -1);
        if (c.taken) {
            EXPECT_NE(settings.view.outputWidth, 512.0);
            continue;
        }
        // 512 is the default. Checking one output field and one view field shows that neither size
        // was changed before the refusal.
        EXPECT_EQ(settings.view.outputWidth, 512.0);
        EXPECT_EQ(settings.view.viewHeight, 512.0);
        EXPECT_NE(std::string(commandErrorText).find("RenderSize"), std::string::npos)
            << commandErrorText;
        EXPECT_NE(std::string(commandErrorText).find("at byte"), std::string::npos);
    }
}

}  // namespace
