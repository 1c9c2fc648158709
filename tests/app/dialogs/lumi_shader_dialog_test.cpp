// The shader dialog and its parameter rows without a display: where each kind of row puts its
// controls and how many ids it takes, how values go into the controls and back, the preset menu's
// command behaviour, the preview modes, Apply, OK and Cancel, and the noise editors opened through
// the started program.

#include "app/dialogs/lumi_shader_dialog.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "materials/noise/shader_noise_perlin.h"
#include "materials/noise/shader_noise_worley.h"
#include "tests/support/started_program.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_picture_frame.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_shader_dialog_test {

using D = LumiShaderDialog;

std::string xywh(const vlWindow* w) {
    if (w == nullptr) return "none";
    vlRect r;
    w->bounds(&r);
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.width()) + "," + std::to_string(r.height());
}

template <class Row>
Row* add(ShaderParamRows& rows, const char* label) {
    auto row = std::make_unique<Row>();
    row->label = label;
    Row* raw = row.get();
    rows.push_back(std::move(row));
    return raw;
}

// One row of each kind, in an order that shows the ids and heights adding up.
ShaderParamRows everyKind() {
    ShaderParamRows rows;
    auto* presets = add<LumiShaderParamMenu>(rows, "Presets");
    presets->showCaption = false;
    presets->items = {{"First", 1}, {"Second", 2}};
    presets->selected = -1;
    presets->presetMenu = true;
    add<LumiShaderParamDivider>(rows, "");
    auto* color = add<LumiShaderParamColor>(rows, "Tint");
    color->swatchWidth = 0;
    color->color[0] = 0.5f;
    color->color[1] = 1.0f;
    color->color[2] = 0.0f;
    color->color[3] = 0.25f;
    auto* choice = add<LumiShaderParamMenu>(rows, "Kind");
    choice->items = {{"A", 1}, {"C", 3}, {"B", 2}};
    choice->selected = 3;
    auto* slider = add<LumiShaderParamSlider>(rows, "Size");
    slider->minimum = 0;
    slider->maximum = 10;
    slider->value = 4;
    auto* pair = add<LumiShaderParamDoubleSlider>(rows, "Points");
    pair->low = 0.8;
    pair->high = 0.3;
    auto* box = add<LumiShaderParamCheckbox>(rows, "Show");
    box->checked = false;
    return rows;
}

TEST(ShaderDialogTest, RowsLayOutDownTheRightWithTheirIdsHeightsAndTabStops) {
    ShaderParamRows rows = everyKind();
    D dialog(vlRect(0, 0, 485, 620), "Grid Editor", nullptr, &rows, nullptr, 0);
    const auto& c = dialog.rowControls();
    ASSERT_EQ(c.size(), 7u);
    struct Expect {
        size_t row;
        int32_t firstId;
        int height;
        const vlWindow* control;
        const char* rect;
    };
    const Expect expects[] = {
        // Without a caption the menu takes the whole band.
        {0, 100, 25, c[0]->menu(), "265,5,200,17"},
        {1, 101, 20, c[1]->divider(), "265,44,200,2"},
        // A label width of 0: the swatch at x + 10, the dropper at x + 41.
        {2, 102, 30, c[2]->swatch(), "275,60,26,20"},
        {2, 102, 30, c[2]->dropper(), "306,60,20,20"},
        // Colour rows take two ids, and so does a menu with its caption beside it.
        {3, 104, 25, c[3]->caption(), "275,97,90,17"},
        {3, 104, 25, c[3]->menu(), "365,95,100,17"},
        {4, 106, 28, c[4]->slider(), "265,125,200,28"},
        {5, 107, 28, c[5]->slider(), "265,158,200,28"},
        {6, 108, 25, c[6]->checkbox(), "265,191,200,17"},
    };
    for (const Expect& e : expects) {
        EXPECT_EQ(c[e.row]->firstId(), e.firstId) << e.row;
        EXPECT_EQ(c[e.row]->rowHeight(), e.height) << e.row;
        EXPECT_EQ(xywh(e.control), e.rect) << e.row;
    }
    EXPECT_EQ(c[2]->dropper()->commandId(), 103);
    EXPECT_EQ(c[3]->menu()->commandId(), 104);
    // Dividers, sliders and check boxes are in the tab order; menus and swatches are not.
    const std::vector<vlWindow*> tabs = {c[1]->divider(), c[4]->slider(), c[5]->slider(),
                                         c[6]->checkbox()};
    EXPECT_EQ(dialog.tabOrder(), tabs);
    EXPECT_EQ(xywh(dialog.previewFrame()), "5,5,250,250");
    EXPECT_EQ(xywh(dialog.modeBox(D::kShowAlphaId)), "180,260,84,15");
}

TEST(ShaderDialogTest, ApplyButtonOnlyWithAWindowToNotify) {
    struct Case {
        bool notify;
        const char* apply;
    };
    for (const Case& c : {Case{false, "none"}, Case{true, "275,594,60,16"}}) {
        ShaderParamRows rows;
        vlWindow owner(vlRect(0, 0, 10, 10), nullptr, "owner", false, false, false, true, false,
                       false, false);
        D dialog(vlRect(0, 0, 485, 620), "Cloudy Noise Editor", nullptr, &rows,
                 c.notify ? &owner : nullptr, 77);
        EXPECT_EQ(xywh(dialog.applyButton()), c.apply);
        EXPECT_EQ(xywh(dialog.cancelButton()), "345,594,60,16");
        EXPECT_EQ(xywh(dialog.okButton()), "415,594,60,16");
    }
}

TEST(ShaderDialogTest, ControlsShowTheRowValuesAndReadThemBack) {
    ShaderParamRows rows = everyKind();
    D dialog(vlRect(0, 0, 485, 620), "Grid Editor", nullptr, &rows, nullptr, 0);
    const auto& c = dialog.rowControls();
    // Colour channels times 65535, truncated.
    const vlColor& shown = c[2]->swatch()->color();
    EXPECT_EQ(shown.rgbRed(), 32767);
    EXPECT_EQ(shown.rgbGreen(), 65535);
    EXPECT_EQ(shown.rgbBlue(), 0);
    EXPECT_EQ(c[3]->menu()->selectedId(nullptr), 3);
    EXPECT_DOUBLE_EQ(c[4]->slider()->currentValue(), 4);
    // A black point above the white point is shown as it is.
    EXPECT_DOUBLE_EQ(c[5]->slider()->currentValue(), 0.8);
    EXPECT_DOUBLE_EQ(c[5]->slider()->secondValue(), 0.3);
    EXPECT_FALSE(c[6]->checkbox()->isChecked());

    c[4]->slider()->setCurrentValue(7);
    c[6]->checkbox()->check();
    c[3]->menu()->selectId(2);
    dialog.sendCommand(106, 0, 22);
    auto& color = dynamic_cast<LumiShaderParamColor&>(*rows[2]);
    EXPECT_NEAR(color.color[0], 0.5f, 1.0f / 65535);
    // The swatch has no alpha: reading gives 1 whatever the shader put there.
    EXPECT_EQ(color.color[3], 1.0f);
    EXPECT_EQ(dynamic_cast<LumiShaderParamMenu&>(*rows[3]).selected, 2);
    EXPECT_DOUBLE_EQ(dynamic_cast<LumiShaderParamSlider&>(*rows[4]).value, 7);
    EXPECT_TRUE(dynamic_cast<LumiShaderParamCheckbox&>(*rows[6]).checked);
}

TEST(ShaderDialogTest, ColourComponentsBecomeSixteenBitChannelsWithinRange) {
    struct Case {
        float component;
        uint16_t channel;
    };
    const Case cases[] = {
        {0.0f, 0},
        {0.5f, 32767},
        {1.0f, 65535},
        // A colour read from a file can hold anything: it must not wrap around.
        {1.5f, 65535},
        {-0.2f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shaderRowChannel(c.component), c.channel) << c.component;
}

TEST(ShaderDialogTest, ACommandMenuHoldsAChoiceOnlyForItsOwnChange) {
    ShaderParamRows rows = everyKind();
    D dialog(vlRect(0, 0, 485, 620), "Grid Editor", nullptr, &rows, nullptr, 0);
    const auto& c = dialog.rowControls();
    auto& presets = dynamic_cast<LumiShaderParamMenu&>(*rows[0]);
    vlMenu* menu = c[0]->menu();
    EXPECT_EQ(menu->shownText(), "Presets");
    struct Step {
        const char* what;
        int pick;         // 0: no pick
        int32_t command;  // the control that changed; -1 for OK and Apply
        int expected;
    };
    const Step steps[] = {
        {"another control changed", 0, 106, -1},
        {"OK reads every row", 0, -1, -1},
        {"picked from the menu", 2, 100, 2},
    };
    for (const Step& s : steps) {
        presets.selected = -1;
        if (s.pick != 0) menu->selectId(s.pick);
        dialog.readRowValues(s.command);
        EXPECT_EQ(presets.selected, s.expected) << s.what;
        EXPECT_EQ(menu->shownText(), "Presets") << s.what;
    }
    // A choice menu whose value no item has keeps the value it was given.
    auto& choice = dynamic_cast<LumiShaderParamMenu&>(*rows[3]);
    choice.selected = 9;
    c[3]->showValue();
    EXPECT_EQ(choice.selected, 9);
}

TEST(ShaderDialogTest, APresetPickedInTheDialogReachesTheShaderAndEveryControl) {
    ShaderNoisePerlin shader;
    ShaderParamRows rows = shader.buildParams();
    D dialog(vlRect(0, 0, 485, 620), "Cloudy Noise Editor", &shader, &rows, nullptr, 0);
    const auto& c = dialog.rowControls();
    // "Camo", reported as a menu reports a choice: its id as the value (2, the value a Tab
    // report has too).
    c[0]->menu()->selectId(2);
    dialog.sendCommand(c[0]->firstId(), 2, 22);
    EXPECT_DOUBLE_EQ(shader.params().Size, 6.8);
    EXPECT_EQ(shader.params().Seed, 57u);
    EXPECT_DOUBLE_EQ(c[8]->slider()->currentValue(), 6.8);
    EXPECT_DOUBLE_EQ(c[10]->slider()->currentValue(), 0.52);
    EXPECT_DOUBLE_EQ(c[10]->slider()->secondValue(), 0.53);
    EXPECT_DOUBLE_EQ(c[17]->slider()->currentValue(), 57);
    EXPECT_EQ(dynamic_cast<LumiShaderParamMenu&>(*rows[0]).selected, -1);
    EXPECT_EQ(c[0]->menu()->shownText(), "Presets");
    // A slider moved next is read with the preset's other values kept.
    c[9]->slider()->setCurrentValue(4);
    dialog.sendCommand(c[9]->firstId(), 0, 22);
    EXPECT_DOUBLE_EQ(shader.params().Complexity, 4);
    EXPECT_DOUBLE_EQ(shader.params().Size, 6.8);
}

TEST(ShaderDialogTest, PreviewModesActAsOneGroupAndShadeThePicture) {
    struct Case {
        const char* what;
        float alpha;  // of both noise colours (0.2, 0.4, 0.6)
        int32_t mode;
        int x, y;
        int r;
    };
    const Case cases[] = {
        // Alpha 0 over the checkerboard: white cells stay white, grey cells 0.8 grey.
        {"RGBA white cell", 0.0f, D::kShowRgbaId, 0, 0, 255},
        {"RGBA grey cell", 0.0f, D::kShowRgbaId, 8, 0, 204},
        {"RGBA white again", 0.0f, D::kShowRgbaId, 8, 8, 255},
        // Half opaque: over white, over the grey cell, without alpha, and the alpha alone.
        {"RGBA half over white", 0.5f, D::kShowRgbaId, 0, 0, 153},
        {"RGBA half over grey", 0.5f, D::kShowRgbaId, 8, 0, 118},
        {"RGB", 0.5f, D::kShowRgbId, 8, 0, 51},
        {"Alpha", 0.5f, D::kShowAlphaId, 8, 0, 127},
        {"back to RGBA", 0.5f, D::kShowRgbaId, 8, 0, 118},
    };
    ShaderNoisePerlin shader;
    ShaderParamRows rows;
    D dialog(vlRect(0, 0, 485, 620), "Cloudy Noise Editor", &shader, &rows, nullptr, 0);
    for (const Case& c : cases) {
        PerlinParams p = shader.params();
        const float colour[4] = {0.2f, 0.4f, 0.6f, c.alpha};
        p.setColor1(colour);
        p.setColor2(colour);
        shader.setParams(p);
        // A click toggles the box before it reports; on the ticked box it stays ticked.
        vlCheckbox* box = dialog.modeBox(c.mode);
        if (box->isChecked())
            box->uncheck();
        else
            box->check();
        dialog.sendCommand(c.mode, 0, 22);
        for (const int32_t id : {D::kShowRgbaId, D::kShowRgbId, D::kShowAlphaId})
            EXPECT_EQ(dialog.modeBox(id)->isChecked(), id == c.mode) << c.what;
        const vlFloatColor px = dialog.previewFrame()->picture()->getPixel(c.x, c.y);
        EXPECT_NEAR(px.r * 255, c.r, 1) << c.what;
    }
}

// The preview's rows are shaded on several threads: the picture is the same on one, two and eight.
TEST(ShaderDialogTest, ThePreviewIsTheSamePictureOnAnyNumberOfThreads) {
    const int kept = omp_get_max_threads();
    ShaderNoiseWorley cells;
    ShaderNoisePerlin clouds;
    for (Shader* shader : {static_cast<Shader*>(&cells), static_cast<Shader*>(&clouds)}) {
        ShaderParamRows rows;
        D dialog(vlRect(0, 0, 485, 660), "Cellular Noise Editor", shader, &rows, nullptr, 0);
        std::vector<uint8_t> first;
        for (const int threads : {1, 2, 8}) {
            omp_set_num_threads(threads);
            dialog.computePreview();
            const vlPicture* picture = dialog.previewFrame()->picture();
            ASSERT_NE(picture, nullptr);
            const size_t bytes = static_cast<size_t>(picture->width()) * picture->height() * 4;
            std::vector<uint8_t> pixels(picture->pixels(), picture->pixels() + bytes);
            if (first.empty())
                first = pixels;
            else
                EXPECT_TRUE(pixels == first) << threads << " threads";
        }
        // Not a flat picture: the noise varies across it.
        EXPECT_NE(std::memcmp(first.data(), first.data() + first.size() / 2, 4), 0);
    }
    omp_set_num_threads(kept);
}

class Owner : public vlWindow {
  public:
    Owner()
        : vlWindow(vlRect(0, 0, 10, 10), nullptr, "owner", false, false, false, true, false, false,
                   false) {}
    bool onCommand(vlEvent& event) override {
        commands.push_back(event.id);
        return true;
    }
    std::vector<int32_t> commands;
};

TEST(ShaderDialogTest, ApplyTakesTheRowsAndNotifiesOkAndCancelEndTheRun) {
    struct Case {
        const char* what;
        int32_t command;  // 0: a key
        int key;
        bool accepted;
    };
    const Case cases[] = {
        {"OK", D::kOkId, 0, true},
        {"Return", 0, 13, true},
        {"Cancel", D::kCancelId, 0, false},
        {"Escape", 0, 27, false},
    };
    for (const Case& c : cases) {
        ShaderNoiseWorley shader;
        ShaderParamRows rows = shader.buildParams();
        Owner owner;
        D dialog(vlRect(0, 0, 485, 660), "Cellular Noise Editor", &shader, &rows, &owner, 4242);
        dialog.rowControls()[9]->slider()->setCurrentValue(30);  // Size, not yet reported
        dialog.sendCommand(D::kApplyId, 0, 22);
        EXPECT_DOUBLE_EQ(shader.params().Size, 30) << c.what;
        EXPECT_EQ(owner.commands, std::vector<int32_t>{4242}) << c.what;
        EXPECT_FALSE(dialog.done()) << c.what;
        if (c.command == -1) {
            dialog.onCloseRequest();
        } else if (c.command != 0) {
            dialog.sendCommand(c.command, 0, 22);
        } else {
            vlEvent key(&dialog, 0, 0, 0);
            key.key = c.key;
            dialog.onKeyDown(key);
        }
        EXPECT_TRUE(dialog.done()) << c.what;
        EXPECT_EQ(dialog.accepted(), c.accepted) << c.what;
    }
}

// The started program opens the noise editors through the shaders' editing hook, sized by their
// titles; OK keeps the edit, Cancel (also after Apply) restores the shader, and each kind reopens
// where it was closed.
TEST(ShaderDialogTest, TheStartedProgramRunsTheNoiseEditors) {
    started_program::start();
    ASSERT_TRUE(shaderEditorHooks().shaderDialog);
    struct Case {
        const char* what;
        bool cellular;
        int32_t end;
        const char* size;
        bool accepted;
        double shaderSize;
    };
    const Case cases[] = {
        {"cloudy OK", false, D::kOkId, "485,620", true, 6.8},
        {"cloudy Cancel after Apply", false, D::kCancelId, "485,620", false, 5},
        {"cellular OK", true, D::kOkId, "485,660", true, 5},
    };
    int moveTo = 40;
    for (const Case& c : cases) {
        std::unique_ptr<Shader> shader;
        if (c.cellular)
            shader = std::make_unique<ShaderNoiseWorley>();
        else
            shader = std::make_unique<ShaderNoisePerlin>();
        std::string size;
        Owner owner;
        setDialogHook([&](vlWindow& shown) {
            auto* d = dynamic_cast<D*>(&shown);
            ASSERT_NE(d, nullptr);
            vlRect r;
            d->clientRect(&r);
            size = std::to_string(r.width()) + "," + std::to_string(r.height());
            d->rowControls()[0]->menu()->selectId(c.cellular ? 3 : 2);  // "Gravel", "Camo"
            d->sendCommand(d->rowControls()[0]->firstId(), 0, 22);
            d->sendCommand(D::kApplyId, 0, 22);
            d->moveTo(moveTo, moveTo + 5);
            d->sendCommand(c.end, 0, 22);
        });
        EXPECT_EQ(shader->edit(&owner, 9, false, false), c.accepted) << c.what;
        EXPECT_EQ(size, c.size) << c.what;
        EXPECT_EQ(owner.commands, std::vector<int32_t>{9}) << c.what;
        if (c.cellular) {
            EXPECT_DOUBLE_EQ(dynamic_cast<ShaderNoiseWorley&>(*shader).params().Size, 20);
        } else {
            EXPECT_DOUBLE_EQ(dynamic_cast<ShaderNoisePerlin&>(*shader).params().Size, c.shaderSize)
                << c.what;
        }
        moveTo += 40;
    }
    setDialogHook(nullptr);
}

}  // namespace lumi_shader_dialog_test
