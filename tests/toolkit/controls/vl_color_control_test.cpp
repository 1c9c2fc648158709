/*
 * Clicks a colour swatch with made-up mouse events while a fake chooser is installed as the
 * program's colour chooser. A press and release make the swatch ask the chooser for a colour, and
 * the tests then compare the stored colour, the parent's "id=value" reports and the painted
 * pixels. The last two tests cover the plain fill control and the fixed interface palette, which
 * need no chooser.
 */
#include "toolkit/controls/vl_color_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/swapped_service.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/vl_draw_object.h"

namespace {

using Reports = std::vector<std::string>;

// A stand-in colour dialog: records what it was opened with and answers as told.
struct FakeDialog : ColorChooser {
    static inline int opened = 0;
    static inline plat::Rgb initial{};
    static inline bool accept = true;
    static inline plat::Rgb answer{};
    bool chooseColor(vlWindow*, plat::Rgb start, std::array<uint32_t, 16>&,
                     plat::Rgb* chosen) override {
        ++opened;
        initial = start;
        // On a cancel *chosen is left unwritten, so the caller may use it only after a true
        // result.
        if (accept) *chosen = answer;
        return accept;
    }
};

class ColorControlTest : public ::testing::Test {
  protected:
    // The dialog's statics outlive each fixture. The last start colour and the answer are not
    // reset here, so a test that checks a picked colour must set the answer itself.
    void SetUp() override {
        FakeDialog::opened = 0;
        FakeDialog::accept = true;
    }
    FakeDialog dialog;
    // Declared after dialog, so the dialog exists when its address is taken and is destroyed only
    // after the swap is gone.
    ff_test::SwappedService<ColorChooser> swap{colorChooser, setColorChooser, &dialog};
    void click(vlColorControl& c, int x = 5, int y = 5) {
        vlEvent e = mouseAt(&c, x, y);
        c.onMouseDown(e);
        vlEvent u = mouseAt(&c, x, y);
        c.onMouseUp(u);
    }
    ReportingParent parent{vlRect(0, 0, 200, 100)};
};

TEST_F(ColorControlTest, AcceptedColourIsStoredAsSixteenBitsAndReportedOnce) {
    // An 8-bit channel widens to 16 bits by multiplying by 257, which repeats the byte: 0x12 gives
    // 0x1212, 1 gives 257 and 255 gives 0xFFFF.
    const struct {
        plat::Rgb chosen;
        uint16_t r, g, b;
    } cases[] = {{{0x12, 0x34, 0x56}, 0x1212, 0x3434, 0x5656},
                 {{255, 255, 255}, 0xFFFF, 0xFFFF, 0xFFFF},
                 {{0, 0, 0}, 0, 0, 0},
                 {{1, 128, 254}, 257, 128 * 257, 254 * 257}};
    for (const auto& c : cases) {
        parent.reports.clear();
        vlColorControl swatch(vlRect(10, 10, 40, 32), &parent, "", 7, vlColor(0));
        FakeDialog::answer = c.chosen;
        click(swatch);
        EXPECT_EQ(swatch.color().red(), c.r);
        EXPECT_EQ(swatch.color().green(), c.g);
        EXPECT_EQ(swatch.color().blue(), c.b);
        EXPECT_EQ(rgbOf(swatch.color()), c.chosen);  // shown as chosen: white stays 255
        EXPECT_EQ(parent.reports, (Reports{"7=0"}));
        // Painted in the chosen colour inside a black frame.
        plat::Surface* s = paintedSurface(&swatch);
        // The swatch is 30 by 22, so (15, 11) is its middle, while (0, 0) and (29, 21) are
        // opposite corners of the frame.
        EXPECT_EQ(s->pixel(15, 11), c.chosen);
        EXPECT_EQ(s->pixel(0, 0), (plat::Rgb{0, 0, 0}));
        EXPECT_EQ(s->pixel(29, 21), (plat::Rgb{0, 0, 0}));
    }
}

TEST_F(ColorControlTest, CancelChangesNothingAndReportsNothing) {
    vlColorControl swatch(vlRect(10, 10, 40, 32), &parent, "", 7, vlColor(10));
    FakeDialog::accept = false;
    click(swatch);
    EXPECT_EQ(FakeDialog::opened, 1);
    EXPECT_EQ(swatch.color().red(), 0xFFFF);
    EXPECT_TRUE(parent.reports.empty());
}

TEST_F(ColorControlTest, DialogStartsFromTheRgbFormOfAnHsvColour) {
    // Pure red held as hue, saturation and value.
    vlColorControl swatch(vlRect(10, 10, 40, 32), &parent, "", 7,
                          vlColor(0, 0xFFFF, 0xFFFF, vlColor::kModelHSV));
    FakeDialog::accept = false;
    click(swatch);
    // The chooser takes only 8-bit RGB, so the swatch must convert first: hue 0 at full saturation
    // and value is (255, 0, 0).
    EXPECT_EQ(FakeDialog::initial, (plat::Rgb{255, 0, 0}));
}

TEST_F(ColorControlTest, OnlyAnEnabledReleaseOpensTheDialog) {
    vlColorControl swatch(vlRect(10, 10, 40, 32), &parent, "", 7, vlColor(0));
    vlEvent d = mouseAt(&swatch, 5, 5);
    EXPECT_FALSE(swatch.onDoubleClick(d));
    EXPECT_EQ(FakeDialog::opened, 0);
    // A release outside after a press inside still opens it (the swatch holds the capture).
    vlEvent down = mouseAt(&swatch, 5, 5);
    swatch.onMouseDown(down);
    // The point (90, 60) is well outside the 30 by 22 swatch.
    vlEvent up = mouseAt(&swatch, 90, 60);
    swatch.onMouseUp(up);
    EXPECT_EQ(FakeDialog::opened, 1);

    swatch.disable();
    click(swatch);
    // Still the one opening from the release above: the click on the disabled swatch added none.
    EXPECT_EQ(FakeDialog::opened, 1);
    plat::Surface* s = paintedSurface(&swatch);
    EXPECT_EQ(s->pixel(15, 11), (plat::Rgb{0x8C, 0x8C, 0x8C}));
    EXPECT_EQ(s->pixel(0, 0), (plat::Rgb{128, 128, 128}));
}

TEST_F(ColorControlTest, SetColorRepaintsSetColorValueDoesNot) {
    vlColorControl swatch(vlRect(10, 10, 40, 32), &parent, "", 7, vlColor(0));
    // Cleared by hand so that the flag read below can only come from the call under test.
    swatch.setNeedsRedraw(false);
    // Zero saturation at full value is white. This setter stores the colour converted to RGB,
    // whereas setColor below keeps the HSV model it is given.
    swatch.setColorValue(vlColor(0, 0, 0xFFFF, vlColor::kModelHSV));
    EXPECT_FALSE(swatch.needsRedraw());
    EXPECT_EQ(swatch.color().model(), vlColor::kModelRGB);
    EXPECT_EQ(swatch.color().red(), 0xFFFF);
    swatch.setColor(vlColor(0, 0, 0x8000, vlColor::kModelHSV));
    EXPECT_TRUE(swatch.needsRedraw());
    EXPECT_EQ(swatch.color().model(), vlColor::kModelHSV);
}

TEST(FillTest, OutlineOnlyLeavesTheInsideToTheBackground) {
    ReportingParent parent{vlRect(0, 0, 200, 100)};
    const vlColor red(0xFFFF, 0, 0, vlColor::kModelRGB);
    vlFill solid(vlRect(0, 0, 20, 10), &parent, red, false);
    vlFill outline(vlRect(30, 0, 50, 10), &parent, red, true);
    plat::Surface* s = paintedSurface(&solid);
    EXPECT_EQ(s->pixel(10, 5), (plat::Rgb{255, 0, 0}));
    s = paintedSurface(&outline);
    EXPECT_EQ(s->pixel(0, 0), (plat::Rgb{255, 0, 0}));
    EXPECT_EQ(s->pixel(19, 9), (plat::Rgb{255, 0, 0}));
    // Only "not red" is required, because the inside shows whatever background lies behind the
    // outline.
    EXPECT_NE(s->pixel(10, 5), (plat::Rgb{255, 0, 0}));
    vlEvent e = mouseAt(&outline, 5, 5);
    EXPECT_TRUE(outline.onMouseDown(e));  // the mouse goes on to the default handling
    EXPECT_TRUE(parent.reports.empty());
}

TEST(UiPaletteTest, FixedInterfaceColours) {
    EXPECT_EQ(uiPaletteColor(0), 0xFFFFFFu);
    EXPECT_EQ(uiPaletteColor(13), 0x000000u);
    EXPECT_EQ(uiPaletteColor(19), 0x993333u);
    // Indexes 20 and -1 give 0, the same value as the black at 13, so the result alone does not
    // tell a caller that the index was unusable.
    EXPECT_EQ(uiPaletteColor(20), 0u);
    EXPECT_EQ(uiPaletteColor(-1), 0u);
}

}  // namespace
