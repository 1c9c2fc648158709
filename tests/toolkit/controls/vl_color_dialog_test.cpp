#include "toolkit/controls/vl_color_dialog.h"

#include <gtest/gtest.h>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_color_control.h"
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
