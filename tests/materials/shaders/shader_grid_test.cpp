/*
 * Checks the grid shader from its line coverage up to its editor. Coverage is tested alone with
 * numbers; the pattern tests then sample points on and between lines, rings and spokes. The
 * remaining tests change the same settings through three routes: keyword text, parameter rows and
 * the editor dialog, which works through the rows. The editor tests replace global hooks, which
 * have to be put back afterwards.
 */
#include "materials/shaders/shader_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/materials/shaders/shader_lines.h"

namespace shader_grid_test {

std::vector<float> at(const ShaderGrid& g, double x0, double y0, double x1, double y1,
                      bool grey = false) {
    std::vector<float> out(4);
    g.evaluate(out.data(), grey, x0, y0, x1, y1, 0, false, 0, 0);
    return out;
}

// Only three components of the wanted colour are read; alpha is passed separately.
void expectColour(const std::vector<float>& got, const float* want, float alpha) {
    EXPECT_NEAR(got[0], want[0], 1e-6);
    EXPECT_NEAR(got[1], want[1], 1e-6);
    EXPECT_NEAR(got[2], want[2], 1e-6);
    EXPECT_NEAR(got[3], alpha, 1e-6);
}

TEST(ShaderGrid, Coverage) {
    struct Case {
        double p0, p1, h;
        bool spokes;
        double want;
    };
    // Lines sit at whole numbers and reach h to either side. From 0.85 to 0.95, the line at 1
    // covers 0.9 to 0.95, half the span. From -0.3 to 0.1, the line at 0 covers 0.2 of 0.4, again
    // half. A span of no length is either on a line or off it, so it gives 1 or 0.
    const Case cases[] = {{0.95, 1.05, 0.1, false, 1.0},  {0.85, 0.95, 0.1, false, 0.5},
                          {0.5, 0.5, 0.1, false, 0.0},    {0.0, 0.0, 0.1, false, 1.0},
                          {-0.05, 0.05, 0.1, false, 1.0}, {0.2, 0.3, 0.1, false, 0.0},
                          {-0.3, 0.1, 0.1, true, 0.5}};
    for (const Case& c : cases) {
        EXPECT_NEAR(ShaderGrid::coverage(c.p0, c.p1, c.h, c.spokes), c.want, 1e-12)
            << c.p0 << ".." << c.p1;
    }
}

TEST(ShaderGrid, DefaultPattern) {
    ShaderGrid g;
    const GridSettings& s = g.settings();
    // Lines of both families cross here. Their default colours are equal, so hColor matches
    // whichever is on top.
    expectColour(at(g, 0.5, 0.5, 0.5, 0.5), s.hColor, 1.0f);
    // Halfway between lines (a period is 0.1 of the tile).
    expectColour(at(g, 0.55, 0.55, 0.55, 0.55), s.fillColor, 1.0f);
    // On an H line only, between V lines.
    expectColour(at(g, 0.55, 0.6, 0.55, 0.6), s.hColor, 1.0f);
    EXPECT_FALSE(g.hasAlpha());
    // An opaque grid answers a grey request with luminance; once the fill is partly clear, as in
    // the next test, the answer is its alpha.
    const std::vector<float> grey = at(g, 0.55, 0.55, 0.55, 0.55, true);
    EXPECT_FLOAT_EQ(grey[0], shaderLuminance(s.fillColor));
    EXPECT_FLOAT_EQ(grey[3], grey[0]);
}

TEST(ShaderGrid, HiddenFamiliesGiveTheFill) {
    ShaderGrid g;
    g.settings().hVisible = false;
    g.settings().vVisible = false;
    g.settings().fillColor[3] = 0.25f;
    // This point is a line crossing in the default pattern, so only hiding both families can bring
    // out the fill.
    expectColour(at(g, 0.5, 0.5, 0.5, 0.5), g.settings().fillColor, 0.25f);
    EXPECT_TRUE(g.hasAlpha());
    EXPECT_EQ(at(g, 0.5, 0.5, 0.5, 0.5, true), std::vector<float>(4, 0.25f));
}

TEST(ShaderGrid, ZeroScaleIsOpaqueBlack) {
    ShaderGrid g;
    GridSettings s;
    s.scaleY = 0.0;
    g.setKey(s);
    // A zero scale cannot be divided by, so a fixed colour is expected. The exact comparison would
    // also fail on a NaN.
    EXPECT_EQ(at(g, 0.3, 0.3, 0.4, 0.4), std::vector<float>({0, 0, 0, 1}));
}

TEST(ShaderGrid, RadialPresetsDrawRingsAndSpokes) {
    ShaderGrid g;
    g.setKey(ShaderGrid::presets()[4]);  // "Target": red rings every 0.24 of the tile
    // A ring at distance 0.24 from the centre, the fill at 0.12.
    EXPECT_NEAR(at(g, 0.74, 0.5, 0.74, 0.5)[1], 0.0f, 1e-6);
    EXPECT_NEAR(at(g, 0.62, 0.5, 0.62, 0.5)[1], 1.0f, 1e-6);
    g.setKey(ShaderGrid::presets()[7]);                     // "Sub Sight": spokes every 90 degrees
    EXPECT_NEAR(at(g, 0.5, 0.8, 0.5, 0.8)[0], 0.0f, 1e-6);  // on the spoke at 0 degrees
    // The offset from the centre is (0.1, 0.15): about 34 degrees from the spoke and 0.18 out.
    EXPECT_NEAR(at(g, 0.6, 0.65, 0.6, 0.65)[0], 1.0f, 1e-6);  // between spokes and rings
}

TEST(ShaderGrid, ReadClampsAndWritesBack) {
    ShaderGrid g;
    ASSERT_EQ(shader_lines::readInto(g,
                                     "Style \"RadialTriangles\"\nHLineSpacing 0\n"
                                     "VWidth 1e300\nHVisible off\nLineRotation 720\n"
                                     "end ShaderGrid\n"),
              0);
    EXPECT_EQ(g.settings().style, GridSettings::radialTriangles);
    // The lower limit keeps the line period above zero.
    EXPECT_EQ(g.settings().hSpacing, 0.1);
    EXPECT_EQ(g.settings().vWidth, 100.0);
    EXPECT_FALSE(g.settings().hVisible);
    // The angle is limited, not wrapped: wrapping 720 would give 0.
    EXPECT_EQ(g.settings().rotation, 360.0);
    const std::string text = shader_lines::linesOf(g);
    EXPECT_EQ(text,
              "Style \"RadialTriangles\"\nHVisible 0\nHColor 0.2 0.2 0.62 1\nHWidth 2\n"
              "HLineSpacing 0.1\nHCenter 0\nHShift 0\nVVisible 1\nVColor 0.2 0.2 0.62 1\n"
              "VWidth 100\nVLineSpacing 10\nVCenter 0\nVShift 0\nFillColor 0.5 0.5 1 1\n"
              "LineRotation 360\n");
    EXPECT_EQ(shader_lines::rewritten(g), text);
    // An unknown style name does not fail the read; it selects style 1.
    ASSERT_EQ(shader_lines::readInto(g, "Style \"Plaid\"\nend ShaderGrid\n"), 0);
    EXPECT_EQ(g.settings().style, 1);
}

TEST(ShaderGrid, PresetMenuLoadsAndClearsItsSelection) {
    ShaderGrid g;
    ShaderParamRows rows = g.buildParams();
    ASSERT_EQ(rows.size(), 24u);
    auto* presets = dynamic_cast<LumiShaderParamMenu*>(rows[0].get());
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->items.size(), 11u);
    EXPECT_EQ(presets->label, "Presets");
    EXPECT_FALSE(presets->showCaption);
    EXPECT_EQ(rows[23]->label, "Line Rotation");
    presets->selected = 3;  // "Dashed Squares"
    // The rows were built before the choice, yet the preset's values win over theirs. The
    // selection must then go back to -1, or the next apply would load the preset again and discard
    // the slider change made below.
    g.applyParams(rows);
    EXPECT_EQ(presets->selected, -1);
    EXPECT_EQ(g.settings().style, GridSettings::radialSquares);
    EXPECT_EQ(g.settings().rotation, 45.0);
    EXPECT_EQ(g.settings().hWidth, 9.0);
    // The preset changed settings behind the other rows, so they ask to be redrawn.
    EXPECT_TRUE(rows[5]->needsRefresh);
    auto* width = dynamic_cast<LumiShaderParamSlider*>(rows[16].get());
    ASSERT_NE(width, nullptr);
    width->value = 7.5;
    g.applyParams(rows);
    EXPECT_EQ(g.settings().vWidth, 7.5);
}

class GridEditor : public ::testing::Test {
  protected:
    // The hooks are global and would otherwise carry a test's dialog into later tests, even when
    // an assertion ends the test early.
    void TearDown() override { shaderEditorHooks() = ShaderEditorHooks(); }
};

TEST_F(GridEditor, CancelRestoresAndOkKeeps) {
    ShaderGrid g;
    // Cancelling comes first because both rounds share one grid: after an accepted 30, a cancel
    // would return to 30 and not to 0.
    for (EditorResult result : {EditorResult::cancelled, EditorResult::accepted}) {
        shaderEditorHooks().shaderDialog = [result](ShaderDialogRequest& r) {
            EXPECT_STREQ(r.title, "Grid Editor");
            auto* rotation = dynamic_cast<LumiShaderParamSlider*>((*r.rows)[23].get());
            rotation->value = 30.0;
            // The grid already holds 30 when the dialog closes, so a cancel has to restore the
            // earlier settings.
            r.shader->applyParams(*r.rows);  // as the dialog does on every change
            r.x = 12;
            return result;
        };
        const bool accepted = g.edit(nullptr, 0, false, false);
        EXPECT_EQ(accepted, result == EditorResult::accepted);
        EXPECT_EQ(g.settings().rotation, accepted ? 30.0 : 0.0);
    }
    shaderEditorHooks() = ShaderEditorHooks();
    // With no dialog installed the edit reports false. The value 5 is not the default, so a reset
    // in place of a restore would show.
    g.settings().rotation = 5.0;
    EXPECT_FALSE(g.edit(nullptr, 0, false, false));
    EXPECT_EQ(g.settings().rotation, 5.0);
}

}  // namespace shader_grid_test
