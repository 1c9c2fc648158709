#include "toolkit/controls/vl_color_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_color_control.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_scrollbar.h"

namespace {

class ColorDialogTest : public ::testing::Test {
  protected:
    void SetUp() override { registerControlServices(); }
    void TearDown() override { setModalDialogHook(nullptr); }
    static void clickSwatch(vlColorControl& c) {
        vlEvent d = mouseAt(&c, 5, 5);
        c.onMouseDown(d);
        vlEvent u = mouseAt(&c, 5, 5);
        c.onMouseUp(u);
    }
    ReportingParent parent{vlRect(0, 0, 200, 100)};
};

TEST_F(ColorDialogTest, SwatchOpensTheDialogAtItsColourAndTakesTheAnswer) {
    vlColorControl swatch(vlRect(10, 10, 40, 32), &parent, "", 7,
                          vlColor(0x1212, 0x3434, 0x5656, vlColor::kModelRGB));
    plat::Rgb opened{};
    setModalDialogHook([&](vlModalDialog& d) {
        auto* dialog = dynamic_cast<vlColorDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        opened = dialog->chosen();
        // The user picks white in the dialog's red, green and blue fields and presses OK.
        for (int i = 0; i < 3; ++i)
            dialog->picker()->field(i)->setText("255");
        dialog->picker()->sendCommand(2, 0, kEventOther);
        d.press(1);
    });
    clickSwatch(swatch);
    EXPECT_EQ(opened, (plat::Rgb{0x12, 0x34, 0x56}));
    EXPECT_EQ(swatch.color().red(), 0xFFFF);
    EXPECT_EQ(swatch.color().blue(), 0xFFFF);
    EXPECT_EQ(parent.reports, (std::vector<std::string>{"7=0"}));
}

// The dialog chooses a colour: every control it shows lies inside its parent's client area, down
// to the picker's arrows, and each field holds a channel of the colour. The picker laid out for a
// colour and an opacity put a blank opacity field, and its arrows past the picker's right edge.
TEST_F(ColorDialogTest, EveryControlLiesInsideTheDialogAndEveryFieldShowsTheColour) {
    vlColorDialog dialog(nullptr, plat::Rgb{0x12, 0x34, 0x56});
    std::vector<std::string> fields;
    const std::function<void(vlWindow&)> walk = [&](vlWindow& window) {
        vlRect client;
        window.clientRect(&client);
        for (vlWindow* child : window.children()) {
            // The dropper's hidden target swatch stands outside on purpose: it is never seen.
            if (child == dialog.picker()->swatch()) continue;
            vlRect b;
            child->bounds(&b);
            EXPECT_TRUE(b.left() >= client.left() && b.top() >= client.top() &&
                        b.right() <= client.right() && b.bottom() <= client.bottom())
                << child->className() << " " << child->commandId() << " at (" << b.left() << ", "
                << b.top() << ", " << b.right() << ", " << b.bottom() << ") in "
                << window.className() << " of " << client.width() << " x " << client.height();
            if (auto* field = dynamic_cast<vlEditField*>(child)) fields.push_back(field->getText());
            walk(*child);
        }
    };
    walk(dialog);
    EXPECT_EQ(fields, (std::vector<std::string>{"18", "52", "86"}));
}

// The picker's arrows step their channel's number in the dialog, by ten with Shift, within
// 0..255, and OK answers the stepped colour. The dialog took their requests and stepped nothing.
TEST_F(ColorDialogTest, ArrowsStepTheirChannelWithinItsRange) {
    vlColorControl swatch(vlRect(10, 10, 40, 32), &parent, "", 7,
                          vlColor(0x1212, 0x3434, 0xFEFE, vlColor::kModelRGB));
    setModalDialogHook([](vlModalDialog& d) {
        auto* dialog = dynamic_cast<vlColorDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        vlColorOpacityPicker& picker = *dialog->picker();
        // Arrow, Shift, then the channel's field.
        const struct {
            int arrow;
            bool shift;
            int field;
            const char* shown;
        } steps[] = {{4, false, 0, "17"},
                     {6, true, 1, "62"},
                     {9, true, 2, "255"},
                     {9, false, 2, "255"},
                     {10, false, 2, "254"}};
        for (const auto& step : steps) {
            vlEvent e(&picker, 0, 0, 0);
            e.id = step.arrow;
            e.value = 0;
            e.shift = step.shift;
            picker.onCommand(e);
            EXPECT_EQ(picker.field(step.field)->getText(), step.shown) << step.arrow;
        }
        d.press(1);
    });
    clickSwatch(swatch);
    EXPECT_EQ(swatch.color().red(), 17 * 257);
    EXPECT_EQ(swatch.color().green(), 62 * 257);
    EXPECT_EQ(swatch.color().blue(), 254 * 257);
}

TEST_F(ColorDialogTest, CancelKeepsTheColour) {
    vlColorControl swatch(vlRect(10, 10, 40, 32), &parent, "", 7, vlColor(5));
    const uint16_t before = swatch.color().red();
    setModalDialogHook([](vlModalDialog& d) {
        auto* dialog = dynamic_cast<vlColorDialog*>(&d);
        dialog->picker()->setFromColor(vlColor(0, 0, 0, vlColor::kModelRGB), true, true);
        d.press(2);
    });
    clickSwatch(swatch);
    EXPECT_EQ(swatch.color().red(), before);
    EXPECT_TRUE(parent.reports.empty());
}

}  // namespace
