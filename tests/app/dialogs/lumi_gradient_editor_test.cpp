// The gradient editor window headless: what it opens with, the type boxes and the undo history
// (the type comes back with the stops), the preview drags and what OK and Cancel hand back.

#include "app/dialogs/lumi_gradient_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/lumi_shader_block.h"
#include "materials/shaders/shader_block.h"
#include "materials/shaders/shader_gradient.h"
#include "platform/window/native_window.h"
#include "tests/support/started_program.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_color_opacity_picker.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_gradient_editor_test {

// Drives the gradient editor without a screen, by handing hand-built events straight to its
// handlers and then reading the gradient, the controls and the undo history. The editor is built
// on a source unit and a history that the fixture owns, so a test can count undo levels from
// outside while the editor works on its own copy. Tests of a dialog run to its end install a
// dialog hook first, which plays the user while the call that opened the dialog is still running.
// Expected colours, positions and selections rest on the two stops made in the set-up.
class GradientEditorTest : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        started_program::start();
        plat::resetInputState();
        // The unit's own stops go first, so that colour stop 0 is black at position 0 and colour
        // stop 1 is red at position 1. The tests address stops by these indices, and a black to
        // red gradient has no green or blue at any point, which the pixel check uses.
        source_.gradient().clearStops();
        ColorStop a, b;
        a.setRGB(0, 0, 0);
        a.position = 0;
        b.setRGB(0xFFFF, 0, 0);
        b.position = 1;
        source_.gradient().addStop(false, a);
        source_.gradient().addStop(false, b);
    }
    // The hooks capture local variables of the test by reference, and those are gone by now.
    // Clearing the hook keeps a dialog opened later from calling into them.
    void TearDown() override { setDialogHook(nullptr); }

    // Calls the handler directly, so no control changes its own state on the way. A test whose
    // command makes the editor read a control, such as the blend menu, must set that control
    // first.
    static void command(LumiGradientEditor& e, int32_t id, int32_t value = 0) {
        vlEvent ev(&e, 0, 0, 0);
        ev.id = id;
        ev.value = value;
        e.onCommand(ev);
    }
    static void key(LumiGradientEditor& e, uint32_t k, bool control) {
        vlEvent ev(&e, 0, 0, 0);
        ev.key = k;
        ev.control = control;
        e.onKeyDown(ev);
    }
    static vlEvent mouse(LumiGradientEditor& e, int x, int y, bool alt, bool control) {
        vlEvent ev(&e, 0, 0, 0);
        ev.point.set(x, y);
        ev.alt = alt;
        ev.control = control;
        return ev;
    }
    // Reads the six type boxes in type order as one list, so a comparison shows both that the
    // right box is checked and that the other five are not.
    static std::vector<bool> boxes(const LumiGradientEditor& e) {
        std::vector<bool> out;
        for (int t = 0; t < 6; ++t)
            out.push_back(e.typeBox(t)->isChecked());
        return out;
    }

    GradientUnit source_{"Gradient"};
    GradientUndoHistory history_;
};

TEST_F(GradientEditorTest, OpensOnACopyFramedForItsType) {
    source_.gradient().type = Gradient::circle;
    source_.rotation = 30;
    LumiGradientEditor e(source_, history_);
    EXPECT_EQ(e.unit().name, "Editor Gradient");
    EXPECT_EQ(boxes(e), (std::vector<bool>{false, false, false, true, false, false}));
    // The framing follows from the preview's 176 x 142 pixels: the start position (88, 71) is its
    // centre, and 86.24 is 0.98 times the half width of 88. The source's rotation of 30, by
    // contrast, is carried over into the preview angle.
    EXPECT_NEAR(e.unit().size, 86.24, 1e-9);
    EXPECT_EQ(e.unit().startPosition[0], 88);
    EXPECT_EQ(e.unit().startPosition[1], 71);
    EXPECT_EQ(e.previewAngle(), 30);
    EXPECT_EQ(e.previewZoom(), 100);
    EXPECT_EQ(e.gradientControl()->gradient(), &e.gradient());
    vlRect r;
    e.clientRect(&r);
    EXPECT_EQ(r.width(), 544);
    EXPECT_EQ(r.height(), 687);
    // The preview shows the opaque gradient inside a black border.
    ASSERT_NE(e.previewPicture(), nullptr);
    EXPECT_EQ(e.previewPicture()->width(), 176);
    EXPECT_EQ(e.previewPicture()->height(), 142);
    const uint8_t* px = e.previewPicture()->pixels();
    // Four bytes a pixel, rows of 176 pixels, with c choosing the channel: 0 is red and 1 is
    // green. The point (100, 71) lies 12 pixels right of the centre, far enough from the black
    // middle to have some red, and any green there could not come from the gradient.
    const auto at = [&](int x, int y, int c) { return px[(y * 176 + x) * 4 + c]; };
    EXPECT_EQ(at(0, 0, 0), 0) << "black border";
    EXPECT_GT(at(100, 71, 0), 0) << "red of the circles";
    EXPECT_EQ(at(100, 71, 1), 0) << "no checkerboard grey shows through";
}

// Each type box has its icon beside it: a 20 x 16 grey sample of the type's pattern, so the six
// boxes can be told apart; no two icons alike.
TEST_F(GradientEditorTest, EveryTypeBoxHasItsOwnIcon) {
    LumiGradientEditor e(source_, history_);
    std::vector<std::vector<uint8_t>> shown;
    for (int t = 0; t < 6; ++t) {
        SCOPED_TRACE(t);
        ASSERT_NE(e.typeIcon(t), nullptr);
        const vlPicture* p = e.typeIcon(t)->chosenPicture();
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->hasPixels());
        EXPECT_EQ(p->width(), 20);
        EXPECT_EQ(p->height(), 16);
        // The bytes are copied, 20 * 16 * 4 = 1280 for each icon, so that later icons can be
        // compared with them by content and not by picture object.
        shown.emplace_back(p->pixels(), p->pixels() + 20 * 16 * 4);
        for (size_t k = 0; k < shown.back().size(); k += 4) {
            EXPECT_EQ(shown.back()[k], shown.back()[k + 1]) << "grey at byte " << k;
        }
        // Compares only with the icons already collected, so each pair is checked once.
        for (int u = 0; u < t; ++u)
            EXPECT_NE(shown[static_cast<size_t>(u)], shown.back()) << "alike type " << u;
    }
}

TEST_F(GradientEditorTest, TypeChangesAreUndoneWithTheirType) {
    LumiGradientEditor e(source_, history_);
    // Each type owns two neighbouring ids: kFirstTypeId plus twice the type is its box, and one
    // more is its icon. Both must lead to the same type change.
    command(e, LumiGradientEditor::kFirstTypeId + 2 * Gradient::square);
    EXPECT_EQ(e.gradient().type, Gradient::square);
    EXPECT_EQ(boxes(e), (std::vector<bool>{false, false, false, false, true, false}));
    command(e, LumiGradientEditor::kFirstTypeId + 2 * Gradient::radial + 1);  // the icon
    EXPECT_EQ(e.gradient().type, Gradient::radial);
    // The types so far run linear, square, radial. Two undos step back to square and then linear,
    // and one redo returns to square; the boxes are compared again because they have to follow the
    // restored gradient. Small and capital letters both work with Control.
    key(e, 'z', true);
    EXPECT_EQ(e.gradient().type, Gradient::square);
    EXPECT_EQ(boxes(e), (std::vector<bool>{false, false, false, false, true, false}));
    key(e, 'Z', true);
    EXPECT_EQ(e.gradient().type, Gradient::linear);
    key(e, 'y', true);
    EXPECT_EQ(e.gradient().type, Gradient::square);
    EXPECT_EQ(boxes(e), (std::vector<bool>{false, false, false, false, true, false}));
}

TEST_F(GradientEditorTest, TwentyOneEditsLeaveTwentyUndos) {
    LumiGradientEditor e(source_, history_);
    // Taking i modulo 6 makes neighbouring commands ask for different types. One command more than
    // the history holds must leave the count at its limit of 20.
    for (int i = 0; i < 21; ++i)
        command(e, LumiGradientEditor::kFirstTypeId + 2 * (i % 6));
    EXPECT_EQ(history_.count(), 20);
    int undos = 0;
    // The current level falls below zero once nothing is left to undo, which ends the loop; the
    // number of key presses must then agree with the count.
    while (history_.current() >= 0) {
        key(e, 'z', true);
        ++undos;
    }
    EXPECT_EQ(undos, 20);
    // A stop drag records one level when it starts; Delete records none.
    history_.clear();
    // The events go straight to the stop control. Two moves follow the press to show that the
    // level belongs to the start of the drag and not to each step; the history was emptied just
    // before, so the count of 1 is this drag's alone.
    LumiGradient* c = e.gradientControl();
    vlEvent down = mouse(e, 12, 20, false, false);
    c->onMouseDown(down);
    vlEvent step = mouse(e, 100, 20, false, false);
    c->onMouseMove(step);
    c->onMouseMove(step);
    c->onMouseUp(step);
    EXPECT_EQ(history_.count(), 1);
    key(e, kKeyDelete, false);
    EXPECT_EQ(history_.count(), 1);
    EXPECT_EQ(e.gradient().colorStops.size(), 1u);
}

TEST_F(GradientEditorTest, BlendingAndThePickerEditTheSelectedStops) {
    LumiGradientEditor e(source_, history_);
    struct Blend {
        int32_t item;
        int interp;
        int fieldMode;
    };
    for (const Blend& b :
         {Blend{LumiGradientEditor::kBlendRGB, Gradient::interpRGB, 0},
          Blend{LumiGradientEditor::kBlendColorWheel, Gradient::interpColorWheel, 1},
          Blend{LumiGradientEditor::kBlendColor, Gradient::interpSpecialRGB, 1}}) {
        const int levels = history_.count();
        // The item is chosen before the command is sent, because the command carries no item and
        // the editor has to take it from the menu. RGB blending puts the picker in field mode 0,
        // the other two in mode 1.
        e.blendMenu()->selectIndex(e.blendMenu()->indexOfId(b.item));
        command(e, LumiGradientEditor::kBlendMenuId);
        EXPECT_EQ(e.gradient().interpType, b.interp) << b.item;
        EXPECT_EQ(e.picker()->fieldMode(), b.fieldMode) << b.item;
        EXPECT_EQ(history_.count(), levels + 1) << b.item;
    }

    // The picker's colour goes to every selected colour stop; its start records one level.
    e.gradient().colorStops[0].selected = true;
    e.gradient().colorStops[1].selected = true;
    const int levels = history_.count();
    // A value of 1 announces the start of a picker change and records the level; the later command
    // with 0 applies the colour without adding another. One undo therefore takes back a whole
    // picker drag.
    command(e, LumiGradientEditor::kPickerId, 1);
    EXPECT_EQ(history_.count(), levels + 1);
    e.picker()->setFromColor(vlColor(0, 0xFFFF, 0, vlColor::kModelRGB), true, true);
    command(e, LumiGradientEditor::kPickerId, 0);
    for (const ColorStop& s : e.gradient().colorStops) {
        EXPECT_EQ(s.color().rgbGreen(), 0xFFFF);
        EXPECT_EQ(s.color().rgbRed(), 0);
    }
    EXPECT_EQ(history_.count(), levels + 1);
    // With only opacity stops selected it sets their grey from the picker's opacity.
    e.gradient().clearSelection();
    ColorStop o(true);
    o.setRGB(0xFFFF, 0xFFFF, 0xFFFF);
    o.selected = true;
    e.gradient().addStop(true, o);
    // Half of 65535 is 32767.5, which is cut to 32767. The colour stops were deselected above,
    // since the picker's opacity is used for the grey only when no colour stop is selected.
    e.picker()->setOpacity(0.5);
    command(e, LumiGradientEditor::kPickerId, 0);
    EXPECT_EQ(e.gradient().opacityStops.at(0).color().rgbRed(), 32767);
}

TEST_F(GradientEditorTest, KeysDriveTheStopControl) {
    LumiGradientEditor e(source_, history_);
    Gradient& g = e.gradient();
    // One pixel of the stop bar as a fraction of its 529 pixel span. Shift makes the nudge ten
    // times as long, so a stop at 1 moves to 1 - 10/529, about 0.981.
    const double step = 1.0 / 529;
    struct Case {
        const char* what;
        uint32_t key;
        bool control, shift;
        std::vector<double> positions;
        std::vector<bool> selected;
        int levels;  // undo levels recorded by the key
    };
    // The second stop (at 1) starts selected.
    const Case cases[] = {
        {"Tab selects the next, wrapping", kKeyTab, false, false, {0, 1}, {true, false}, 0},
        {"Shift+Tab the previous", kKeyTab, false, true, {0, 1}, {true, false}, 0},
        {"Left nudges by one pixel", kKeyLeft, false, false, {0, 1 - step}, {false, true}, 0},
        {"Shift+Up by ten", kKeyUp, false, true, {0, 1 - 10 * step}, {false, true}, 0},
        {"Down stops at the end", kKeyDown, false, true, {0, 1}, {false, true}, 0},
        {"Control+F reverses", 'f', true, false, {0, 1}, {true, false}, 1},
        {"Control+A selects all", 'A', true, false, {0, 1}, {true, true}, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from the two stops at 0 and 1, the second selected.
        g.colorStops[0].position = 0;
        g.colorStops[1].position = 1;
        g.clearSelection();
        g.colorStops[1].selected = true;
        // Levels are measured as a difference for each key, because the history is not emptied
        // between cases and the Control+F and Control+A rows add to it.
        const int levels = history_.count();
        vlEvent ev(&e, 0, 0, 0);
        ev.key = c.key;
        ev.control = c.control;
        ev.shift = c.shift;
        EXPECT_TRUE(e.onKeyDown(ev)) << c.what;
        std::vector<double> at;
        std::vector<bool> sel;
        for (const ColorStop& s : g.colorStops) {
            at.push_back(s.position);
            sel.push_back(s.selected);
        }
        ASSERT_EQ(at.size(), c.positions.size()) << c.what;
        for (size_t i = 0; i < at.size(); ++i)
            EXPECT_NEAR(at[i], c.positions[i], 1e-9) << c.what << " " << i;
        // After Control+F the positions still read 0 and 1, so the selection is what shows the
        // reversal: the selected stop moves from index 1 to index 0.
        EXPECT_EQ(sel, c.selected) << c.what;
        EXPECT_EQ(history_.count() - levels, c.levels) << c.what;
    }
    // Backspace deletes the selection without recording a level.
    const int levels = history_.count();
    g.clearSelection();
    g.colorStops[0].selected = true;
    key(e, 8, false);
    EXPECT_EQ(g.colorStops.size(), 1u);
    EXPECT_EQ(history_.count(), levels);
}

TEST_F(GradientEditorTest, PreviewDragsZoomTurnAndReset) {
    LumiGradientEditor e(source_, history_);
    struct Case {
        const char* what;
        int x, y;
        bool alt, control;
        double zoom, angle;
    };
    // The preview is (38, 40) to (214, 182), its centre (126, 111).
    const Case cases[] = {
        {"alt far left", -2000, 100, true, false, 5, 0},
        {"alt far right", 2000, 100, true, false, 400, 0},
        {"control above the centre", 126, 50, false, true, 100, 540},
        {"plain drag", 60, 60, false, false, 100, 0},
    };
    for (const Case& c : cases) {
        vlEvent down = mouse(e, 126, 100, false, false);
        // Without this reset a case would start from the zoom and angle the one before it left
        // behind.
        e.onDoubleClick(down);  // back to zoom 100 and, for a linear gradient, angle 180
        EXPECT_EQ(e.previewZoom(), 100) << c.what;
        EXPECT_EQ(e.previewAngle(), 180) << c.what;
        e.onMouseDown(down);
        vlEvent move = mouse(e, c.x, c.y, c.alt, c.control);
        e.onMouseMove(move);
        e.onMouseUp(move);
        EXPECT_EQ(e.previewZoom(), c.zoom) << c.what;
        if (c.control) {
            EXPECT_NEAR(e.previewAngle(), c.angle, 1e-4) << c.what;
        }
    }
    // Outside the preview a press does nothing.
    vlEvent outside = mouse(e, 300, 400, true, false);
    EXPECT_FALSE(e.onMouseDown(outside));
}

TEST_F(GradientEditorTest, OkHandsTheEditedUnitBackAndCancelNothing) {
    struct Case {
        const char* what;
        uint32_t key;
        bool changed;
    };
    for (const Case& c : {Case{"OK", 13, true}, Case{"Cancel", 27, false}}) {
        // A new unit for each case, so the rotation accepted with OK cannot leak into the Cancel
        // case, which expects 0.
        GradientUnit unit("Gradient");
        unit.assign(source_);
        unit.rotation = 0;
        // Runs inside runGradientEditor with the editor as its window: it turns the preview by a
        // Control drag to a point level with the centre and to its right, giving 270, then sends
        // Enter (13) or Escape (27) to end the dialog.
        setDialogHook([&](vlWindow& shown) {
            auto& e = static_cast<LumiGradientEditor&>(shown);
            vlEvent down = mouse(e, 126, 100, false, false);
            e.onMouseDown(down);
            vlEvent turn = mouse(e, 200, 111, false, true);
            e.onMouseMove(turn);
            e.onMouseUp(turn);
            key(e, c.key, false);
        });
        const EditorResult r = runGradientEditor(unit, history_);
        EXPECT_EQ(r == EditorResult::accepted, c.changed) << c.what;
        if (c.changed) {
            EXPECT_NEAR(unit.rotation, 270, 1e-4) << c.what;
        } else {
            EXPECT_EQ(unit.rotation, 0) << c.what;
        }
    }
}

TEST_F(GradientEditorTest, HelpRunsItsOwnWindowAndComesBack) {
    LumiGradientEditor e(source_, history_);
    std::string shown;
    // The hook gets the help window here, not the editor, and must finish it so that the command
    // can return. The editor itself has to be still open afterwards.
    setDialogHook([&](vlWindow& w) {
        shown = w.className() + ":" + std::string(w.name());
        static_cast<LumiDialog&>(w).finish(false);
    });
    command(e, LumiGradientEditor::kHelpId);
    EXPECT_EQ(shown, "LumiHelpDialog:Gradient Editor Help");
    EXPECT_FALSE(e.done());
}

// The Material Editor's layer row opens the Gradient Editor on its gradient shader (the
// start-up unit fills the hook): OK after reversing the stops changes the layer, Cancel leaves it,
// and undo in one shader's editor never brings another shader's gradient.
TEST_F(GradientEditorTest, TheMaterialEditorEditsItsGradientShaderThroughTheEditor) {
    ReportingParent parent(vlRect(0, 0, 600, 200));
    // The layer lives only until this lambda returns, so later checks read the row's own block.
    // The gradient is assigned into the shader, which leaves the source unchanged for the next
    // row.
    auto rowWith = [&](const Gradient& gradient) {
        auto row = std::make_unique<LumiShaderBlock>(vlRect(0, 0, 500, 81), &parent, 7, false);
        ShaderBlock layer;
        auto* shader = new ShaderGradient();
        shader->gradientUnit().gradient().assign(gradient);
        layer.setRgbShader(shader);
        row->refresh(layer, false);
        return row;
    };
    // Returns -1 when the layer's shader is not a gradient, a value no case expects, so a replaced
    // or lost shader fails the comparison.
    auto firstStop = [](const LumiShaderBlock& row) {
        const auto* g = dynamic_cast<const ShaderGradient*>(row.block().rgbShader());
        return g != nullptr ? g->gradientUnit().gradient().colorStops[0].color().rgbRed() : -1;
    };
    auto openSettings = [](LumiShaderBlock& row) {
        vlEvent ev(&row, 0, 0, 0);
        ev.id = LumiShaderBlock::kRgbSettingsId;
        ev.value = 0;
        row.onCommand(ev);
    };
    // What the dialog is made to do: keys, then OK or Cancel.
    std::vector<std::pair<uint32_t, bool>> keys;
    int32_t closeWith = LumiGradientEditor::kOkId;
    int runs = 0;
    // The window is checked by a dynamic cast because the row, not the test, decides which dialog
    // opens. A failed assertion leaves only this lambda, not the whole test.
    setDialogHook([&](vlWindow& shown) {
        auto* e = dynamic_cast<LumiGradientEditor*>(&shown);
        ASSERT_NE(e, nullptr);
        ++runs;
        for (const auto& [k, control] : keys)
            key(*e, k, control);
        command(*e, closeWith);
    });

    const struct {
        int32_t close;
        int firstRed;  // the red of the stop at 0 afterwards: black, or red once reversed
    } cases[] = {{LumiGradientEditor::kCancelId, 0}, {LumiGradientEditor::kOkId, 0xFFFF}};
    for (const auto& c : cases) {
        auto row = rowWith(source_.gradient());
        keys = {{'f', true}};  // Ctrl+F reverses the stops
        closeWith = c.close;
        openSettings(*row);
        EXPECT_EQ(firstStop(*row), c.firstRed) << c.close;
    }
    // Proves that the editor really opened both times; the Cancel case alone would also pass if
    // the settings button did nothing.
    EXPECT_EQ(runs, 2);

    // Another shader's editor has nothing to undo: the reversed gradient above is not its.
    Gradient white;
    white.setWhiteDefault();
    auto other = rowWith(white);
    const int before = firstStop(*other);
    keys = {{'z', true}};
    // Closing with OK matters here: an undo that wrongly reached into the earlier shader's history
    // would then be handed back to this layer and show in its first stop, whereas Cancel would
    // hide it.
    closeWith = LumiGradientEditor::kOkId;
    openSettings(*other);
    EXPECT_EQ(firstStop(*other), before);
}

}  // namespace lumi_gradient_editor_test
