/*
 * Tests vlButton from its label geometry and colours to its painted faces and click reports. The
 * handlers are called directly with events from mouseAt; the outcome is then read from the painted
 * surface or from the "id=value" strings that ReportingParent collects. A pressed look needs
 * onMouseDown before the paint.
 */
#include "toolkit/controls/vl_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"

namespace {

TEST(VlButtonTest, LabelRectangleIsCentredOnePixelHigh) {
    struct Case {
        vlRect client;
        int textHeight;
        vlRect expected;
    };
    // The rows fit top = (height - textHeight) / 2 - 1 and bottom = top + textHeight + 1. For 16
    // and 11 that is 5 / 2 = 2, so top 1 and bottom 13; text as tall as the button starts at -1.
    const Case cases[] = {
        {vlRect(0, 0, 100, 15), 11, vlRect(0, 1, 100, 13)},
        {vlRect(0, 0, 62, 16), 11, vlRect(0, 1, 62, 13)},
        {vlRect(0, 0, 135, 16), 16, vlRect(0, -1, 135, 16)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(vlButton::labelRect(c.client, c.textHeight).equals(c.expected)) << c.textHeight;
}

TEST(VlButtonTest, PressedFaceIsThreeQuartersOfTheFaceColour) {
    ReportingParent parent(vlRect(0, 0, 200, 100));
    // Components run to 65535, so three quarters of 40000 is 30000 and of 20000 is 15000.
    const vlColor face(40000, 20000, 0, vlColor::kModelRGB);
    vlButton button(vlRect(0, 0, 62, 16), &parent, "Apply", 4, false, &face);
    ASSERT_NE(button.pressedColor(), nullptr);
    EXPECT_EQ(button.pressedColor()->rgbRed(), 30000);
    EXPECT_EQ(button.pressedColor()->rgbGreen(), 15000);
    EXPECT_EQ(button.pressedColor()->rgbBlue(), 0);

    vlEvent down = mouseAt(&button, 10, 8);
    button.onMouseDown(down);
    plat::Surface* s = paintedSurface(&button);
    ASSERT_NE(s, nullptr);
    // The 16-bit components come down to 8 bits by dividing by 257 and truncating: 30000 gives 116
    // and 15000 gives 58. A shift by 8 would give 117 for the red.
    EXPECT_EQ(s->pixel(5, 4), (plat::Rgb{116, 58, 0}));
    vlButton plain(vlRect(0, 0, 62, 16), &parent, "Apply", 5, false, nullptr);
    EXPECT_EQ(plain.pressedColor(), nullptr);
}

TEST(VlButtonTest, FacesByState) {
    struct Case {
        const char* what;
        bool pressed;
        bool disabled;
        plat::Rgb outline, topLine, bottomLine, inside;
    };
    // Pressing turns the light round: the top line goes from lighter than the bottom one to
    // darker. The two disabled rows are alike, so a disabled button does not show its press.
    const Case cases[] = {
        {"raised", false, false, {64, 64, 64}, {255, 255, 255}, {119, 119, 119}, {180, 180, 180}},
        {"pressed", true, false, {64, 64, 64}, {85, 85, 85}, {136, 136, 136}, {102, 102, 102}},
        {"disabled",
         false,
         true,
         {136, 136, 136},
         {180, 180, 180},
         {180, 180, 180},
         {180, 180, 180}},
        {"disabled pressed",
         true,
         true,
         {136, 136, 136},
         {180, 180, 180},
         {180, 180, 180},
         {180, 180, 180}},
    };
    for (const Case& c : cases) {
        ReportingParent parent(vlRect(0, 0, 200, 100));
        // The label is empty so that the sample at (30, 8) meets the face and no letter.
        vlButton button(vlRect(0, 0, 62, 16), &parent, "", 4, false, nullptr);
        if (c.pressed) {
            vlEvent down = mouseAt(&button, 10, 8);
            button.onMouseDown(down);
        }
        // Disabling comes after the press, so the last row has a button that was already down when
        // it was disabled.
        if (c.disabled) button.disable();
        plat::Surface* s = paintedSurface(&button);
        ASSERT_NE(s, nullptr);
        // Columns 0 and 61 are the outer edges of the 62-pixel width; rows 1 and 14 lie just
        // inside the outline of the 16-pixel height.
        EXPECT_EQ(s->pixel(0, 8), c.outline) << c.what;
        EXPECT_EQ(s->pixel(61, 8), c.outline) << c.what;
        EXPECT_EQ(s->pixel(20, 1), c.topLine) << c.what;
        EXPECT_EQ(s->pixel(20, 14), c.bottomLine) << c.what;
        EXPECT_EQ(s->pixel(30, 8), c.inside) << c.what;
    }
}

TEST(VlButtonTest, ClickReportsOnceAndDoubleClickOnlyReleases) {
    ReportingParent parent(vlRect(0, 0, 200, 100));
    vlButton button(vlRect(10, 10, 72, 26), &parent, "OK", 9, false, nullptr);
    vlEvent at = mouseAt(&button, 5, 5);
    button.onMouseDown(at);
    button.onMouseUp(at);
    EXPECT_EQ(parent.reports, std::vector<std::string>{"9=0"});
    button.onMouseDown(at);
    // The double click stands in for the second release: after the press it adds one report,
    // making two in all.
    button.onDoubleClick(at);
    EXPECT_EQ(parent.reports, (std::vector<std::string>{"9=0", "9=0"}));
    // Released outside: nothing.
    button.onMouseDown(at);
    // x = 300 is far beyond the 62-pixel width, so this release adds no report.
    vlEvent away = mouseAt(&button, 300, 5);
    button.onMouseMove(away);
    button.onMouseUp(away);
    EXPECT_EQ(parent.reports.size(), 2u);
    button.setText("A label longer than any fixed buffer would hold, kept whole by the button");
    EXPECT_STREQ(button.name(),
                 "A label longer than any fixed buffer would hold, kept whole by the button");
}

}  // namespace
