/*
 * Exercises the shader classes along the paths their callers take: keyword lines in and out,
 * evaluation of a footprint into four floats, comparison, editing and creation by class name. The
 * text tests go through shader_lines, whose input has to finish with the object's own end line.
 * The editor tests replace entries in the shared shaderEditorHooks(), so they run on a fixture
 * that resets them. rampShader supplies gradients whose red channel follows the ramp position,
 * which lets a test read a placement straight from the colour.
 */
#include "materials/shaders/shader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "materials/shaders/shader_color.h"
#include "materials/shaders/shader_gradient.h"
#include "tests/materials/shaders/shader_lines.h"

namespace shader_test {

// The transform line carries twelve numbers; zeros with a final 1 1 1 (unit scale) must leave the
// shader untransformed.
TEST(ShaderTransform, IdentityWritesNothingAndReadsBackUntransformed) {
    ShaderColor c;
    EXPECT_EQ(shader_lines::linesOf(c), "color 0.8 0.8 0.8 1\n");
    ASSERT_EQ(shader_lines::readInto(c, "transform 0 0 0 0 0 0 0 0 0 1 1 1\nend ShaderColor\n"), 0);
    EXPECT_FALSE(c.transformed());
    // A load result other than 0 means failure: here three numbers instead of twelve, then an end
    // line naming another class.
    EXPECT_NE(shader_lines::readInto(c, "transform 0 0 0\nend ShaderColor\n"), 0);
    EXPECT_NE(shader_lines::readInto(c, "end ShaderGrid\n"), 0);
}

// The centre goes in as the first point and is expected back as the second, so callers cannot rely
// on the ends keeping their order; here the end with the smaller y comes out first.
TEST(ShaderTransform, RotationTurnsAboutTheTileCentre) {
    ShaderColor c;
    NodeTransform t("trs", "xyz");
    t.setRotate(0, 0, 90);
    c.setTransform(t);
    EXPECT_TRUE(c.transformed());
    double x0 = 0.5, y0 = 0.5, x1 = 1.0, y1 = 0.5;
    c.transformFootprint(x0, y0, x1, y1);
    EXPECT_NEAR(x0, 0.5, 1e-7);
    EXPECT_NEAR(y0, 0.0, 1e-7);  // (1, 0.5) went a quarter turn round (0.5, 0.5)
    EXPECT_NEAR(x1, 0.5, 1e-7);
    EXPECT_NEAR(y1, 0.5, 1e-7);
    const std::string text = shader_lines::linesOf(c);
    EXPECT_EQ(text, "transform\n\t0 0 0\n\t0 0 0\n\t0 0 90\n\t1 1 1\ncolor 0.8 0.8 0.8 1\n");
    ShaderColor back;
    // linesOf leaves out the end line, so it is appended before the text can be read back.
    ASSERT_EQ(shader_lines::readInto(back, text + "end ShaderColor\n"), 0);
    EXPECT_TRUE(back.sameTransform(c));
    EXPECT_TRUE(back.equals(c));
}

// With pure red the grey value is just the red weight, kShaderLumR. An alpha of 0.5 reaches out[3]
// in colour mode, yet hasAlpha() stays false and grey mode answers an alpha of 1.
TEST(ShaderColor, EvaluatesColourAndGrey) {
    ShaderColor c;
    ASSERT_EQ(shader_lines::readInto(c, "color 1 0 0 0.5\nend ShaderColor\n"), 0);
    float out[4];
    c.evaluate(out, false, 0, 0, 1, 1, 0, false, 0, 0);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[3], 0.5f);
    EXPECT_FALSE(c.hasAlpha());
    c.evaluate(out, true, 0, 0, 1, 1, 0, false, 0, 0);
    EXPECT_FLOAT_EQ(out[0], kShaderLumR);
    EXPECT_EQ(out[3], 1.0f);
    int w = 0, h = 0;
    c.textureSize(w, h);
    EXPECT_EQ(w, 8);
}

// The tolerance lies between the two steps tried: 0.0005 away from the default 0.8 still counts as
// equal, 0.002 does not. A shader of another class is unequal.
TEST(ShaderColor, ComparesWithinATolerance) {
    ShaderColor a;
    ShaderColor b;
    b.setColor(0.8005f, 0.8f, 0.8f, 1.0f);
    EXPECT_TRUE(a.equals(b));
    b.setColor(0.802f, 0.8f, 0.8f, 1.0f);
    EXPECT_FALSE(a.equals(b));
    ShaderGradient g;
    EXPECT_FALSE(a.equals(g));
}

// The hooks outlive a single test, and the lambdas stored in them capture locals by reference.
// Resetting them keeps a later test from calling into a dead stack frame.
class ShaderEditors : public ::testing::Test {
  protected:
    void TearDown() override { shaderEditorHooks() = ShaderEditorHooks(); }
};

TEST_F(ShaderEditors, ColourPickerOutcomes) {
    ShaderColor c;
    c.setColor(1.0f, 0.5f, 0.0f, 0.3f);
    // No toolkit: nothing changes.
    EXPECT_FALSE(c.edit(nullptr, 0, false, false));
    EXPECT_EQ(c.color()[3], 0.3f);
    uint8_t seen[3] = {};
    // The picker works in bytes: 1.0 arrives as 255, 0.5 as 128 and 0 as 0. Cancelling must keep
    // the stored 0.5 exactly, not a value converted back from 128.
    shaderEditorHooks().pickColor = [&](uint8_t rgb[3], uint8_t(*)[3]) {
        for (int k = 0; k < 3; ++k)
            seen[k] = rgb[k];
        return EditorResult::cancelled;
    };
    EXPECT_FALSE(c.edit(nullptr, 0, false, false));
    EXPECT_EQ(seen[0], 255);
    EXPECT_EQ(seen[1], 128);
    EXPECT_EQ(seen[2], 0);
    EXPECT_EQ(c.color()[1], 0.5f);
    // Accepted bytes are divided by 255, so 51 becomes 0.2. The picker has no alpha channel, and
    // accepting replaces the earlier 0.3 with 1.
    shaderEditorHooks().pickColor = [](uint8_t rgb[3], uint8_t(*)[3]) {
        rgb[0] = 255;
        rgb[1] = 0;
        rgb[2] = 51;
        return EditorResult::accepted;
    };
    EXPECT_TRUE(c.edit(nullptr, 0, false, false));
    EXPECT_EQ(c.color()[0], 1.0f);  // full intensity, not 255/256
    EXPECT_FLOAT_EQ(c.color()[2], 0.2f);
    EXPECT_EQ(c.color()[3], 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(c.luminance()), kShaderLumR + 0.2f * kShaderLumB);
}

// The editor is handed the shader itself (its unit and the state it keeps with it); what it
// answers is what edit answers, and a copy of the shader starts without the editor's state.
TEST_F(ShaderEditors, GradientEditorIsHandedTheShader) {
    ShaderGradient g;
    ShaderGradient* seen = nullptr;
    for (const EditorResult result : {EditorResult::cancelled, EditorResult::accepted}) {
        shaderEditorHooks().gradientEditor = [&](ShaderGradient& shader, bool) {
            seen = &shader;
            return result;
        };
        EXPECT_EQ(g.edit(nullptr, 0, false, false), result == EditorResult::accepted);
        EXPECT_EQ(seen, &g);
    }
    // The shader owns its editor state through the unique_ptr; the copy must not share it.
    struct Kept : ShaderEditorState {};
    g.setEditorState(std::make_unique<Kept>());
    ShaderGradient copy(g);
    EXPECT_NE(g.editorState(), nullptr);
    EXPECT_EQ(copy.editorState(), nullptr);
}

// A gradient whose ramp runs from black at 0 to white at 1, straight.
ShaderGradient rampShader(int type) {
    ShaderGradient s;
    Gradient& g = s.gradientUnit().gradient();
    g.clear();
    g.type = type;
    g.interpType = Gradient::interpRGB;
    g.interpSmoothness = 0.0;
    // This stop sets no position and relies on the default being 0.
    ColorStop a;
    a.setRGB(0, 0, 0);
    ColorStop b;
    b.position = 1.0;
    b.setRGB(0xFFFF, 0xFFFF, 0xFFFF);
    g.colorStops = {a, b};
    return s;
}

TEST(ShaderGradient, FootprintAcrossAnEdgeTakesTheEdge) {
    const ShaderGradient s = rampShader(Gradient::linear);
    struct Case {
        double y0, y1;
        float red;  // linear: position 1 - y; a whole 1 repeats as 0.9999
    };
    // The first footprint spans y = 0 and takes position 1, the second spans y = 1 and takes
    // position 0. The third crosses no edge and is read at y0: 1 - 0.25 = 0.75, where the middle
    // of the footprint would give 0.7.
    const Case cases[] = {{-0.2, 0.3, 0.9999f}, {0.8, 1.1, 0.0f}, {0.25, 0.35, 0.75f}};
    for (const Case& c : cases) {
        float out[4];
        s.evaluate(out, false, 0.5, c.y0, 0.5, c.y1, 0, false, 0, 0);
        EXPECT_NEAR(out[0], c.red, 1e-4) << c.y0;
        EXPECT_EQ(out[3], 1.0f);
    }
}

TEST(ShaderGradient, PlacementByType) {
    struct Case {
        int type;
        double x, y;
        float red;
    };
    // Circle: distance from the tile centre in half-tiles; square alike; radial: angle / 360.
    const Case cases[] = {{Gradient::circle, 0.5, 0.5, 0.0f},
                          {Gradient::circle, 0.75, 0.5, 0.5f},
                          {Gradient::square, 0.6, 0.8, 0.6f},
                          {Gradient::radial, 0.25, 0.5, 0.25f},
                          {Gradient::triangle, 0.5, 0.0, 0.5f}};
    // Both corners are the same point, so no edge rule interferes. Square at (0.6, 0.8) takes the
    // larger offset, 0.3, over the half-tile 0.5, giving 0.6.
    for (const Case& c : cases) {
        float out[4];
        rampShader(c.type).evaluate(out, false, c.x, c.y, c.x, c.y, 0, false, 0, 0);
        EXPECT_NEAR(out[0], c.red, 1e-4) << c.type;
    }
}

TEST(ShaderGradient, GreyIsAlphaWhenTransparent) {
    ShaderGradient s;  // the band default has transparent ends
    EXPECT_TRUE(s.hasAlpha());
    float colour[4];
    float grey[4];
    s.evaluate(colour, false, 0.5, 0.1, 0.5, 0.1, 0, false, 0, 0);
    s.evaluate(grey, true, 0.5, 0.1, 0.5, 0.1, 0, false, 0, 0);
    EXPECT_EQ(grey[0], colour[3]);
    EXPECT_EQ(grey[3], 1.0f);
}

TEST(ShaderGradient, WritesAndReadsBack) {
    ShaderGradient s = rampShader(Gradient::circle);
    const std::string text = shader_lines::linesOf(s);
    EXPECT_EQ(
        text.rfind("begin GradientUnit\nName \"Gradient\"\nbegin Gradient\nType \"Circle\"", 0), 0u)
        << text;
    EXPECT_EQ(shader_lines::rewritten(s), text);
    // A Gradient block placed directly in the shader, without its GradientUnit and its own end
    // line, must be refused.
    ShaderGradient bad;
    EXPECT_NE(shader_lines::readInto(bad, "begin Gradient\nend ShaderGradient\n"), 0);
}

TEST(ShaderFactory, CreatesByExactClassName) {
    for (const char* name : {"ShaderColor", "ShaderGradient", "ShaderGrid"}) {
        // The unique_ptr takes ownership of what the factory returns, as the one below does for
        // clone().
        const std::unique_ptr<Shader> s(createShaderByClassName(name));
        ASSERT_NE(s, nullptr) << name;
        EXPECT_STREQ(s->className(), name);
        const std::unique_ptr<Shader> copy(s->clone());
        EXPECT_TRUE(copy->equals(*s));
    }
    EXPECT_EQ(createShaderByClassName("shadercolor"), nullptr);
    EXPECT_EQ(createShaderByClassName("Shader"), nullptr);
}

}  // namespace shader_test
