// The noise editors without a window: the rows each shader hands the shader dialog, presets loaded
// through the "Presets" row, values read back from the rows, Cancel restoring the shader exactly,
// and the remembered position of each editor.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"
#include "tests/materials/noise/noise_bake.h"

namespace noise_editors_test {

// "kind:label" of every row, one line each.
std::string layout(const ShaderParamRows& rows) {
    std::string out;
    for (const auto& row : rows) {
        const char* kind = "";
        switch (row->kind()) {
            case LumiShaderParam::Kind::divider:
                kind = "-";
                break;
            case LumiShaderParam::Kind::checkbox:
                kind = "box";
                break;
            case LumiShaderParam::Kind::color:
                kind = "color";
                break;
            case LumiShaderParam::Kind::slider:
                kind = "slider";
                break;
            case LumiShaderParam::Kind::doubleSlider:
                kind = "double";
                break;
            case LumiShaderParam::Kind::menu:
                kind = "menu";
                break;
        }
        // A row without a label prints its kind alone, so a plain divider becomes "-" with no
        // colon after it.
        out += std::string(kind) + (row->label.empty() ? "" : ":" + row->label) + "\n";
    }
    return out;
}

// Returns a reference into the row list, so a test that writes through it changes what
// applyParams() reads next. An index past the end or a row of another kind throws, which fails the
// test at once instead of touching the wrong control.
template <class Row>
Row& at(ShaderParamRows& rows, size_t i) {
    auto* r = dynamic_cast<Row*>(rows.at(i).get());
    if (r == nullptr) throw std::runtime_error("row " + std::to_string(i) + " of another kind");
    return *r;
}

// The order matters beyond this test: the tests below address rows by number, such as Perlin's
// Size at 8 and Random Seed at 17. A row inserted or moved in an editor shifts those numbers and
// has to be followed there.
TEST(NoiseEditorRows, EachEditorListsItsRowsInOrderWithTheirRanges) {
    const ShaderNoisePerlin perlin;
    ShaderParamRows p = perlin.buildParams();
    EXPECT_EQ(layout(p),
              "menu:Presets\n-\nmenu:Noise Type\ncolor:Color 1\nslider:Color 1 Opacity\n"
              "color:Color 2\nslider:Color 2 Opacity\n-\nslider:Size\nslider:Complexity\n"
              "double:Black/White Points\nslider:Smoothing\nslider:Gamma\nslider:Persistence\n"
              "slider:Stretch\nslider:Marble - Stripe Width\nslider:Marble - Num Stripes\n"
              "slider:Random Seed\n");
    const ShaderNoiseWorley worley;
    ShaderParamRows w = worley.buildParams();
    EXPECT_EQ(layout(w),
              "menu:Presets\n-\nmenu:Noise Type\nmenu:Noise Method\ncolor:Color 1\n"
              "slider:Color 1 Opacity\ncolor:Color 2\nslider:Color 2 Opacity\n-\nslider:Size\n"
              "double:Black/White Points\nslider:Smoothing\nslider:Gamma\nslider:Stretch\n-\n"
              "slider:Ring Complexity\nslider:Starry Size\nslider:Flat Cell Quality (Slow)\n-\n"
              "slider:Random Seed\n");

    // Ranges, decimals and the knee of a few sliders of each editor.
    struct Range {
        // Points at p or w above, so one table covers both editors; the row numbers count dividers
        // too.
        ShaderParamRows* rows;
        size_t row;
        double lo, hi;
        int decimals;
        double knee;  // 0: none
    };
    const Range ranges[] = {
        {&p, 8, 0.1, 200, 1, 25}, {&p, 9, 1, 20, 0, 0},   {&p, 13, 0.1, 0.9, 2, 0},
        {&p, 15, 0.01, 1, 2, 0},  {&p, 17, 1, 100, 0, 0}, {&w, 9, 0.1, 200, 1, 25},
        {&w, 16, 0, 10, 1, 0},    {&w, 17, 1, 5, 0, 0},   {&w, 19, 1, 100, 0, 0},
    };
    for (const Range& r : ranges) {
        auto& s = at<LumiShaderParamSlider>(*r.rows, r.row);
        EXPECT_EQ(s.minimum, r.lo) << s.label;
        EXPECT_EQ(s.maximum, r.hi) << s.label;
        EXPECT_EQ(s.decimals, r.decimals) << s.label;
        // A knee of 0 in the table stands for a slider without one, and s.knee is then left
        // unchecked.
        EXPECT_EQ(s.kneeOn, r.knee != 0) << s.label;
        if (r.knee != 0) {
            EXPECT_EQ(s.knee, r.knee) << s.label;
        }
    }

    // The preset menu: no caption, nothing chosen, ids 1, 2, 3 ... in list order.
    auto& presets = at<LumiShaderParamMenu>(p, 0);
    EXPECT_FALSE(presets.showCaption);
    // -1 is the menu's "nothing chosen" state; preset ids start at 1, so it cannot match an item.
    EXPECT_EQ(presets.selected, -1);
    ASSERT_EQ(presets.items.size(), 20u);
    EXPECT_EQ(presets.items[1].name, "Camo");
    EXPECT_EQ(presets.items[1].id, 2);
    EXPECT_EQ(at<LumiShaderParamMenu>(w, 0).items.size(), 8u);
    // The type menu lists Lava before Marble under their own codes.
    auto& type = at<LumiShaderParamMenu>(p, 2);
    ASSERT_EQ(type.items.size(), 3u);
    EXPECT_EQ(type.items[1].name, "Lava");
    EXPECT_EQ(type.items[1].id, 3);
    EXPECT_TRUE(type.showCaption);
    EXPECT_EQ(at<LumiShaderParamColor>(p, 3).swatchWidth, 45);
    EXPECT_EQ(at<LumiShaderParamColor>(w, 4).hint.rfind("Select the pattern colors.", 0), 0u);
}

TEST(NoiseEditorRows, ChoosingAPresetLoadsItIntoRowsAndShaderEveryTime) {
    ShaderNoisePerlin s;
    ShaderParamRows rows = s.buildParams();
    // Two rounds, because a menu that kept its choice or compared it with the last one could pass
    // the first round and still ignore the second "Camo".
    for (int round = 0; round < 2; ++round) {
        at<LumiShaderParamMenu>(rows, 0).selected = 2;  // "Camo"
        s.applyParams(rows);
        const PerlinParams& p = s.params();
        EXPECT_DOUBLE_EQ(p.Size, 6.8);
        EXPECT_DOUBLE_EQ(p.Complexity, 1);
        EXPECT_DOUBLE_EQ(p.BlackPoint, 0.52);
        EXPECT_DOUBLE_EQ(p.WhitePoint, 0.53);
        EXPECT_EQ(p.Seed, 57u);
        // The generator has to follow the parameters: Complexity 1 becomes one octave.
        EXPECT_EQ(s.noise().octaves(), 1);
        // The rows show the preset and ask the dialog to refresh; the menu keeps no choice.
        EXPECT_EQ(at<LumiShaderParamMenu>(rows, 0).selected, -1);
        EXPECT_DOUBLE_EQ(at<LumiShaderParamSlider>(rows, 8).value, 6.8);
        EXPECT_DOUBLE_EQ(at<LumiShaderParamDoubleSlider>(rows, 10).high, 0.53);
        EXPECT_DOUBLE_EQ(at<LumiShaderParamSlider>(rows, 17).value, 57);
        EXPECT_TRUE(rows[8]->needsRefresh);
        // The user moves on; choosing "Camo" again applies it again.
        at<LumiShaderParamSlider>(rows, 8).value = 50;
        // With the menu back at -1, this call reads the sliders. Had the choice stayed at 2,
        // "Camo" would be loaded again and Size would return to 6.8 instead of 50.
        s.applyParams(rows);
        EXPECT_DOUBLE_EQ(s.params().Size, 50);
    }

    ShaderNoiseWorley c;
    ShaderParamRows cells = c.buildParams();
    // Ids are list positions plus one, so 8 picks the last of the eight cellular presets.
    at<LumiShaderParamMenu>(cells, 0).selected = 8;  // "Starry Night"
    c.applyParams(cells);
    EXPECT_EQ(c.params().Method, 4);
    EXPECT_DOUBLE_EQ(c.params().Gamma, -0.75);
    EXPECT_EQ(c.params().RingComplexity, 20);
    EXPECT_FLOAT_EQ(c.params().Color2[0], 0.0f);
    // Row 3 is the Noise Method menu. It must show the preset's method as well, or the next
    // applyParams() would read the old one back from the row.
    EXPECT_EQ(at<LumiShaderParamMenu>(cells, 3).selected, 4);
}

TEST(NoiseEditorRows, RowValuesReadBackTruncatedClampedAndWithoutTheSwatchAlpha) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        size_t row;
        double value;
        uint32_t seed;
        double size;
    };
    // Each case changes one slider of a fresh shader, and the other value must stay at its
    // default, seed 50 or size 5. The seed drops its fraction and is held to 1..100: 37.9 gives
    // 37, -5 gives 1, 1e12 gives 100. NaN leaves the parameter as it was.
    const Case cases[] = {
        {"seed truncated", 17, 37.9, 37, 5},
        // Values the slider never gives must not convert out of the seed's range.
        {"seed below the range", 17, -5, 1, 5},
        {"seed above the range", 17, 1e12, 100, 5},
        {"seed not a number", 17, nan, 50, 5},
        {"size not a number", 8, nan, 50, 5},
        {"size", 8, 12.5, 50, 12.5},
    };
    for (const Case& c : cases) {
        ShaderNoisePerlin s;
        ShaderParamRows rows = s.buildParams();
        at<LumiShaderParamSlider>(rows, c.row).value = c.value;
        s.applyParams(rows);
        EXPECT_EQ(s.params().Seed, c.seed) << c.what;
        EXPECT_DOUBLE_EQ(s.params().Size, c.size) << c.what;
    }

    // The colour row's own alpha counts for nothing: the opacity slider below it decides.
    ShaderNoiseWorley w;
    ShaderParamRows rows = w.buildParams();
    // Still refers to the row in the list, so the two writes below reach applyParams(). The alpha
    // of 0.1 is a decoy: the 0.5 set on row 5 must win.
    auto& color = at<LumiShaderParamColor>(rows, 4);
    color.color[0] = 0.25f;
    color.color[3] = 0.1f;
    at<LumiShaderParamSlider>(rows, 5).value = 0.5;
    // A menu id no item has, and a preset id past the list, change nothing.
    at<LumiShaderParamMenu>(rows, 2).selected = 77;
    // The cellular list ends at id 8, so 9 is the first id past it.
    at<LumiShaderParamMenu>(rows, 0).selected = 9;
    // Row 17 is Flat Cell Quality in this editor, not the seed as in the Perlin one; 3.7 is cut to
    // 3.
    at<LumiShaderParamSlider>(rows, 17).value = 3.7;
    w.applyParams(rows);
    EXPECT_FLOAT_EQ(w.params().Color1[0], 0.25f);
    EXPECT_FLOAT_EQ(w.params().Color1[3], 0.5f);
    // The premultiplied copy must be renewed along with the colour: 0.25 * 0.5 opacity = 0.125.
    EXPECT_FLOAT_EQ(w.params().color1Pre[0], 0.125f);
    EXPECT_EQ(w.params().Type, 1);
    EXPECT_EQ(w.params().FlatQuality, 3);
    // The menu is cleared even when its id matched no preset.
    EXPECT_EQ(at<LumiShaderParamMenu>(rows, 0).selected, -1);
}

// The dialog hooks are shared by the whole process, and the tests install lambdas that hold
// references to their own locals. Resetting the hooks after each test keeps a later edit() from
// calling a lambda whose locals are gone.
class NoiseEditorRun : public ::testing::Test {
  protected:
    void TearDown() override { shaderEditorHooks() = ShaderEditorHooks(); }
};

TEST_F(NoiseEditorRun, CancelAfterAPresetRestoresTheShaderExactlyAndOkKeepsTheRows) {
    struct Case {
        const char* what;
        EditorResult result;
        bool accepted;
    };
    const Case cases[] = {
        {"Cancel", EditorResult::cancelled, false},
        {"no dialog", EditorResult::unavailable, false},
        {"OK", EditorResult::accepted, true},
    };
    for (const Case& c : cases) {
        ShaderNoisePerlin s;
        PerlinParams start = s.params();
        start.Gamma = 0.0;
        start.Seed = 11;
        s.setParams(start);
        // Taken before edit() as the exact reference: 16 x 16 samples of four floats from the
        // starting parameters.
        const std::vector<float> before = noise_bake::bake(s, 16, 1);
        const GammaCurve curveBefore = s.gammaCurve();
        // Plays the user's part in place of a dialog: picks a preset, applies the rows to the
        // shader being edited, then closes with the result of the case. The shader has therefore
        // already changed when edit() learns of a Cancel.
        shaderEditorHooks().shaderDialog = [&](ShaderDialogRequest& r) {
            EXPECT_STREQ(r.title, "Cloudy Noise Editor");
            // "Dense Brushing": another seed, octave count and a gamma curve.
            dynamic_cast<LumiShaderParamMenu&>(*(*r.rows)[0]).selected = 6;
            r.shader->applyParams(*r.rows);
            return c.result;
        };
        // The return value is true for OK alone; a dialog that could not be opened counts like
        // Cancel.
        EXPECT_EQ(s.edit(nullptr, 0, false, false), c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(s.params().Gamma, 0.23) << c.what;
            EXPECT_EQ(s.params().Seed, 50u) << c.what;
            continue;
        }
        EXPECT_TRUE(s.params().sameAs(start)) << c.what;
        // Checked apart from the pixels: at gamma 0 the curve is not used for drawing, so one left
        // over from the preset would not show in the baked image.
        EXPECT_TRUE(s.gammaCurve() == curveBefore) << c.what;
        EXPECT_EQ(noise_bake::bake(s, 16, 1), before) << c.what;
    }
}

TEST_F(NoiseEditorRun, EachKindReopensWhereItWasLastClosed) {
    struct Seen {
        std::string title;
        int x, y;
    };
    std::vector<Seen> seen;
    int closeX = 0;
    // Records where each editor was asked to open, then reports a closing position. y is x plus
    // one, so swapped coordinates would be noticed. Every run ends in a Cancel, which must still
    // remember the position.
    shaderEditorHooks().shaderDialog = [&](ShaderDialogRequest& r) {
        seen.push_back({r.title, r.x, r.y});
        r.x = closeX;
        r.y = closeX + 1;
        return EditorResult::cancelled;
    };
    ShaderNoisePerlin perlin;
    ShaderNoiseWorley worley;
    closeX = 100;
    perlin.edit(nullptr, 0, false, false);
    closeX = 200;
    worley.edit(nullptr, 0, false, false);
    closeX = 300;
    // A new object, yet it must open at 100, where the first Perlin editor closed: the position
    // belongs to the kind of shader, not to the instance. This run closes at 300, and the cellular
    // editor opened next must still see its own 200.
    ShaderNoisePerlin().edit(nullptr, 0, false, false);
    worley.edit(nullptr, 0, false, false);
    ASSERT_EQ(seen.size(), 4u);
    // The first openings of a process see -10000 unless another test opened them before.
    EXPECT_EQ(seen[2].title, "Cloudy Noise Editor");
    EXPECT_EQ(seen[2].x, 100);
    EXPECT_EQ(seen[2].y, 101);
    EXPECT_EQ(seen[3].title, "Cellular Noise Editor");
    EXPECT_EQ(seen[3].x, 200);
    EXPECT_EQ(seen[3].y, 201);
}

}  // namespace noise_editors_test
