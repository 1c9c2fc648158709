// The dialogs start-up registers for the libraries below: the shader blocks' transform, blur and
// number prompts, and the vector views' numeric transform, each driven through its real opener.

#include "app/dialogs/lumi_channel_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/controls/lumi_shader_block.h"
#include "app/dialogs/lumi_prompts.h"
#include "app/dialogs/lumi_transform_dialog.h"
#include "app/vector/numeric_transform.h"
#include "materials/shaders/shader_color.h"
#include "scene/node_transform.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_checkbox.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/controls/vl_slider.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"

namespace lumi_channel_dialogs_test {

using D = LumiTransformDialog;

// Sets the text and then commits it, so the dialog takes up the value as a finished entry. The
// assertion returns only from this helper, so a missing field is reported and the calling test
// goes on.
void type(vlEditField* f, const char* text) {
    ASSERT_NE(f, nullptr);
    f->setText(text);
    f->commit();
}

// Each test sets a hook first and then triggers the real opener. The hook runs while the dialog is
// open, reads and fills it, and ends it, so results can be checked as soon as the opener returns.
class ChannelDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        // The scale lock is static state shared by all transform dialogs. The shader case needs it
        // on, because typing the X factor must also change Y.
        D::setScaleLocked(true);
    }
    void TearDown() override {
        // The hooks capture locals of the test by reference, so they must be gone before a later
        // dialog could call them.
        setDialogHook(nullptr);
        setModalDialogHook(nullptr);
        D::setScaleLocked(true);
    }
    // Calls the mouse handlers directly, without an event queue. A dialog opened by the button has
    // therefore been answered by the time this returns.
    void click(vlWindow* w) {
        vlEvent e = mouseAt(w, 2, 2);
        w->onMouseDown(e);
        w->onMouseUp(e);
    }
    ReportingParent parent{vlRect(0, 0, 500, 300)};
};

TEST_F(ChannelDialogsTest, StartUpRegistersTheDialogs) {
    // The cast checks which class is registered, and a null registration fails it too.
    EXPECT_NE(dynamic_cast<LumiChannelDialogs*>(registeredMaterialChannelDialogs()), nullptr);
    EXPECT_NE(transformDialogRunner(), nullptr);
}

TEST_F(ChannelDialogsTest, ShaderTransformShowsPercentsAndAppliesLive) {
    struct Case {
        const char* what;
        bool ok;
        Vector3 scaleAfter;
        double translateAfter;
    };
    // Typing 400 % with the lock down makes both factors 4, which the block stores as 1/4.
    const Case cases[] = {
        {"ok", true, {0.25, 0.25, 1}, -0.1},
        // Cancel puts back what the live updates changed.
        {"cancel", false, {0.5, 0.5, 1}, 0.25},
    };
    for (const Case& c : cases) {
        LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
        ShaderBlock layer;
        auto* s = new ShaderColor();
        NodeTransform t;
        t.setTranslate(0.25, 0, 0);
        t.setScale(0.5, 0.5, 1);
        s->setTransform(t);
        layer.setRgbShader(s);
        b.refresh(layer, false);
        // No case can produce -1, so a hook that did not run fails the checks below.
        Vector3 live{-1, -1, -1};
        setDialogHook([&](vlWindow& shown) {
            auto* d = dynamic_cast<D*>(&shown);
            ASSERT_NE(d, nullptr);
            EXPECT_STREQ(d->name(), "Transform");
            // The offset is shown as a percent with its sign turned: the stored 0.25 reads -25,
            // and the 10 typed below is stored as -0.1.
            EXPECT_EQ(d->field(D::kTranslateXId)->getText(), "-25");
            // The block shows a texture scale s as 100 / s.
            EXPECT_EQ(d->field(D::kScaleXId)->getText(), "200");
            EXPECT_TRUE(d->autoApply());
            // This opener offers no part boxes, unlike the one of the vector views.
            EXPECT_EQ(d->checkBox(D::kTranslateBoxId), nullptr);
            type(d->field(D::kScaleXId), "400");
            type(d->field(D::kTranslateXId), "10");
            // Read before OK or Cancel, which proves the live update: 100 / 400 gives 0.25 on both
            // axes, even in the case that is cancelled afterwards and returns to 0.5.
            live = b.block().rgbShader()->transform().scale();
            shown.sendCommand(c.ok ? D::kOkId : D::kCancelId, 0, kEventOther);
        });
        click(b.button(17));
        EXPECT_NEAR(live.x, 0.25, 1e-12) << c.what;
        EXPECT_NEAR(live.y, 0.25, 1e-12) << c.what;
        const NodeTransform after = b.block().rgbShader()->transform();
        EXPECT_NEAR(after.scale().x, c.scaleAfter.x, 1e-12) << c.what;
        EXPECT_NEAR(after.scale().y, c.scaleAfter.y, 1e-12) << c.what;
        EXPECT_NEAR(after.scale().z, c.scaleAfter.z, 1e-12) << c.what;
        EXPECT_NEAR(after.translate().x, c.translateAfter, 1e-12) << c.what;
    }
}

TEST_F(ChannelDialogsTest, ShaderBlurShowsItsValueLiveAndKeepsItOnlyOnOk) {
    struct Case {
        bool ok;
        double after;
    };
    // The block starts at 2.0 and the slider moves to 6.0, so OK must leave 6.0 and Cancel must
    // bring back 2.0.
    const Case cases[] = {{true, 6.0}, {false, 2.0}};
    for (const Case& c : cases) {
        LumiShaderBlock b(vlRect(0, 0, 320, 80), &parent, 100000, false);
        ShaderBlock layer;
        layer.setRgbShader(new ShaderColor());
        layer.setRgbBlur(2.0);
        b.refresh(layer, false);
        double during = -1;
        setDialogHook([&](vlWindow& shown) {
            auto* d = dynamic_cast<LumiValueDialog*>(&shown);
            ASSERT_NE(d, nullptr);
            EXPECT_STREQ(d->name(), "Shader Blur");
            EXPECT_DOUBLE_EQ(d->slider()->currentValue(), 2.0);
            // The slider reports a move to the dialog, which passes it on.
            d->slider()->setCurrentValue(6.0);
            shown.sendCommand(LumiValueDialog::kSliderId, 0, kEventOther);
            // Taken while the dialog is still open, so the 6.0 comes from the slider's report and
            // not from OK.
            during = b.block().rgbBlur();
            shown.sendCommand(c.ok ? LumiValueDialog::kOkId : LumiValueDialog::kCancelId, 0,
                              kEventOther);
        });
        click(b.button(18));
        EXPECT_DOUBLE_EQ(during, 6.0);
        EXPECT_DOUBLE_EQ(b.block().rgbBlur(), c.after);
    }
}

TEST_F(ChannelDialogsTest, NumberPromptIsTitledByItsPrompt) {
    struct Case {
        const char* typed;
        int pressed;
        bool answered;
        double answer;
    };
    // Item 1 accepts and item 2 cancels. Text that is no number still counts as an answer and
    // gives 0.0, while a cancelled prompt returns false and hands back the initial 1.33.
    const Case cases[] = {{"1.7", 1, true, 1.7}, {"abc", 1, true, 0.0}, {"2", 2, false, 1.33}};
    for (const Case& c : cases) {
        std::string title;
        setModalDialogHook([&](vlModalDialog& d) {
            title = d.title();
            EXPECT_EQ(d.itemText(1003), "1.33");
            d.setItemText(1003, c.typed);
            d.press(c.pressed);
        });
        // Starts at -1 so that the 1.33 of the cancelled case must have been written by the call.
        double answer = -1;
        EXPECT_EQ(materialChannelDialogs().askNumber(nullptr, "Refraction Index:", 1.33, &answer),
                  c.answered)
            << c.typed;
        EXPECT_DOUBLE_EQ(answer, c.answer) << c.typed;
        // The title is the prompt without its closing colon.
        EXPECT_EQ(title, "Refraction Index");
    }
}

TEST_F(ChannelDialogsTest, VectorNumericTransformAppliesTheCheckedParts) {
    struct Case {
        const char* what;
        int hitKind;  // 9: inside the frame, all parts offered; 11: the rotation handle
        bool uncheckScale;
        bool ok;
        bool accepted;
        double tx, rotation, sx;
    };
    // The same values are typed in every case; a part that is not applied comes back neutral, 0
    // for an offset or angle and 1 for a scale. For the rotation handle the typed 5 and 200 are
    // thus ignored and only the 30 counts.
    const Case cases[] = {
        {"all parts", 9, false, true, true, 5, 30, 2},
        // An unchecked part is applied as no change.
        {"scale unchecked", 9, true, true, true, 5, 30, 1},
        {"rotation only", 11, false, true, true, 0, 30, 1},
        {"cancel", 9, false, false, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Forgets the position of the previous round, which would otherwise satisfy the check
        // against -10000 at the end of this one.
        resetTransformDialogPosition();
        NumericTransform numeric;
        bool boxesAsOffered = false;
        setDialogHook([&](vlWindow& shown) {
            auto* d = dynamic_cast<D*>(&shown);
            ASSERT_NE(d, nullptr);
            vlRect client;
            d->clientRect(&client);
            EXPECT_EQ(client.width(), 300);
            EXPECT_EQ(client.height(), 167);
            // Hit kind 9 must start with the translate box checked and 11 with it unchecked; the
            // rotate box is checked in both. The flag starts false, so it also fails if no dialog
            // opened.
            boxesAsOffered = d->checkBox(D::kTranslateBoxId)->isChecked() == (c.hitKind == 9) &&
                             d->checkBox(D::kRotateBoxId)->isChecked();
            type(d->field(D::kTranslateXId), "5");
            // The third rotation field is the one returned as values.rotation.
            type(d->field(D::kRotateXId + 2), "30");
            type(d->field(D::kScaleXId), "200");
            if (c.uncheckScale) d->checkBox(D::kScaleBoxId)->uncheck();
            vlEvent e(&shown, 0, 0, 0);
            // Return (13) and Escape (27) end the dialog here, so the keyboard route is tested
            // instead of the button commands.
            e.key = c.ok ? 13 : 27;
            shown.onKeyDown(e);
        });
        const NumericTransformResult r = numeric.ask(c.hitKind, Vector2{0, 0}, 0.0);
        EXPECT_TRUE(boxesAsOffered) << c.what;
        EXPECT_EQ(r.accepted, c.accepted) << c.what;
        EXPECT_DOUBLE_EQ(r.values.tx, c.tx) << c.what;
        EXPECT_DOUBLE_EQ(r.values.rotation, c.rotation) << c.what;
        EXPECT_DOUBLE_EQ(r.values.sx, c.sx) << c.what;
        // Where the dialog stood is remembered, accepted or not.
        EXPECT_NE(transformDialogPosition().x(), -10000) << c.what;
    }
    resetTransformDialogPosition();
}

TEST_F(ChannelDialogsTest, TheTransformDialogOpensWhereItWasLastClosed) {
    resetTransformDialogPosition();
    NumericTransform numeric;
    std::vector<vlPoint> shownAt;
    setDialogHook([&](vlWindow& shown) {
        int x = 0;
        int y = 0;
        shown.screenPosition(&x, &y);
        shownAt.emplace_back(x, y);
        // Moved by the user before it is cancelled.
        shown.moveTo(x + 40, y + 30);
        shown.sendCommand(D::kCancelId, 0, kEventOther);
    });
    numeric.ask(9, Vector2{0, 0}, 0.0);
    // Copied before the second run, whose hook moves the dialog again. If it first opens at (100,
    // 80) it closes at (140, 110), must reopen there, and is then remembered at (180, 140).
    const vlPoint closedAt = transformDialogPosition();
    EXPECT_EQ(closedAt.x(), shownAt[0].x() + 40);
    EXPECT_EQ(closedAt.y(), shownAt[0].y() + 30);
    numeric.ask(9, Vector2{0, 0}, 0.0);
    ASSERT_EQ(shownAt.size(), 2u);
    EXPECT_EQ(shownAt[1].x(), closedAt.x());
    EXPECT_EQ(shownAt[1].y(), closedAt.y());
    // Leaves no remembered position behind for tests that run later in the same process.
    resetTransformDialogPosition();
}

}  // namespace lumi_channel_dialogs_test
