/*
 * Tests vlCheckbox in its layout, its clicks, its stored text and its painted looks. Clicks pass
 * through the down, move and up handlers in that order, and ReportingParent keeps what they send;
 * check() and uncheck() change the state without a report. The looks are read from the surface,
 * which is painted again after each change of state.
 */
#include "toolkit/controls/vl_checkbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"

namespace {

using Reports = std::vector<std::string>;

TEST(VlCheckboxTest, LayoutPlacesTheBoxByHeightAndSide) {
    ReportingParent parent(vlRect(0, 0, 300, 100));
    struct Case {
        int height;
        bool boxOnLeft;
        vlRect box;
        vlRect text;
    };
    // The box is 13 pixels square with its top at (height - 13) / 2 + 1: height 20 gives 3 + 1 =
    // 4. At height 10 the half is -1, so the top is 0; rounding down would make it -1. The text
    // keeps 2 pixels away from the box on either side.
    const Case cases[] = {
        {20, true, vlRect(0, 4, 13, 17), vlRect(15, 2, 120, 20)},
        {16, true, vlRect(0, 2, 13, 15), vlRect(15, 2, 120, 16)},
        {32, false, vlRect(107, 10, 120, 23), vlRect(0, 2, 105, 32)},
        // Narrower than the box: (10 - 13) / 2 truncates toward zero.
        {10, true, vlRect(0, 0, 13, 13), vlRect(15, 2, 120, 10)},
    };
    for (const Case& c : cases) {
        vlCheckbox box(vlRect(0, 0, 120, c.height), &parent, "On", 5, c.boxOnLeft, false, nullptr,
                       false);
        EXPECT_TRUE(box.boxRect().equals(c.box)) << c.height;
        EXPECT_TRUE(box.textRect().equals(c.text)) << c.height;
    }
}

TEST(VlCheckboxTest, ClicksToggleAndReportOnlyWhenReleasedInside) {
    struct Case {
        const char* what;
        bool radio;
        bool startChecked;
        int releaseX;
        bool disabled;
        bool checkedAfter;
        Reports reports;
    };
    // A toggle sends two reports, -12345 and then 0, and the comparison holds them to that order.
    // A radio that is already on stays on and sends nothing, unlike a plain box, which a second
    // click clears.
    const Case cases[] = {
        {"click", false, false, 5, false, true, {"7=-12345", "7=0"}},
        {"click unchecks", false, true, 5, false, false, {"7=-12345", "7=0"}},
        {"release outside", false, false, 500, false, false, {}},
        {"disabled", false, false, 5, true, false, {}},
        {"radio on", true, false, 5, false, true, {"7=-12345", "7=0"}},
        {"checked radio", true, true, 5, false, true, {}},
    };
    for (const Case& c : cases) {
        ReportingParent parent(vlRect(0, 0, 300, 100));
        vlCheckbox box(vlRect(10, 10, 110, 26), &parent, "Shadow", 7, true, c.radio, nullptr,
                       false);
        // Set by the program, which reports nothing, so the list holds only what the click sends.
        if (c.startChecked) box.check();
        if (c.disabled) box.disable();
        vlEvent down = mouseAt(&box, 5, 5);
        box.onMouseDown(down);
        // The move goes before the release even when the pointer stays inside; at x = 500 it has
        // left the 100-pixel box, and the release then changes nothing.
        vlEvent move = mouseAt(&box, c.releaseX, 5);
        box.onMouseMove(move);
        vlEvent up = mouseAt(&box, c.releaseX, 5);
        box.onMouseUp(up);
        EXPECT_EQ(box.isChecked(), c.checkedAfter) << c.what;
        EXPECT_EQ(parent.reports, c.reports) << c.what;
        // The press must end in every case, also when it was refused or let go outside.
        EXPECT_FALSE(box.isPressed()) << c.what;
    }
}

TEST(VlCheckboxTest, ProgramChangesAndDoubleClicksNeverReport) {
    ReportingParent parent(vlRect(0, 0, 300, 100));
    vlCheckbox box(vlRect(0, 0, 100, 16), &parent, "A", 3, true, false, nullptr, false);
    box.check();
    // A second check() leaves the box checked: it sets the state and does not toggle it.
    box.check();
    EXPECT_TRUE(box.isChecked());
    box.uncheck();
    vlEvent dbl = mouseAt(&box, 5, 5);
    // The double click is answered with true, yet the box stays unchecked.
    EXPECT_TRUE(box.onDoubleClick(dbl));
    EXPECT_FALSE(box.isChecked());
    EXPECT_TRUE(parent.reports.empty());
}

TEST(VlCheckboxTest, TextOfAnyLengthIsKeptWhole) {
    ReportingParent parent(vlRect(0, 0, 300, 100));
    // 400 letters cannot fit in a box 100 pixels wide, so this shows that text() gives the stored
    // string and not the part that can be drawn.
    const std::string longText(400, 'w');
    vlCheckbox box(vlRect(0, 0, 100, 16), &parent, longText.c_str(), 3, true, false, nullptr,
                   false);
    EXPECT_EQ(box.text(), longText);
    const std::string other = longText + "-tail";
    box.setText(other.c_str());
    EXPECT_EQ(box.text(), other);
}

TEST(VlCheckboxTest, PressedAndCheckedLooksOfTheSquareBox) {
    ReportingParent parent(vlRect(0, 0, 300, 100));
    vlCheckbox box(vlRect(0, 0, 100, 20), &parent, "", 3, true, false, nullptr, false);
    // The box is (0, 4, 13, 17); its inner face is (3, 6, 12, 15).
    plat::Surface* s = paintedSurface(&box);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixel(9, 12), (plat::Rgb{255, 255, 255}));
    EXPECT_EQ(s->pixel(2, 6), (plat::Rgb{128, 128, 128}));   // grey line down the left
    EXPECT_EQ(s->pixel(3, 9), (plat::Rgb{0, 0, 0}));         // black line inside it
    EXPECT_EQ(s->pixel(13, 9), (plat::Rgb{255, 255, 255}));  // white right edge
    EXPECT_EQ(s->pixel(30, 2), (plat::Rgb{140, 140, 140}));  // window grey beside it

    vlEvent down = mouseAt(&box, 5, 5);
    box.onMouseDown(down);
    s = paintedSurface(&box);
    // The held press turns the face from white to 128 grey. Dragging out brings the white back
    // while the button is still down.
    EXPECT_EQ(s->pixel(9, 12), (plat::Rgb{128, 128, 128}));
    vlEvent away = mouseAt(&box, 500, 5);
    box.onMouseMove(away);
    s = paintedSurface(&box);
    EXPECT_EQ(s->pixel(9, 12), (plat::Rgb{255, 255, 255}));
    // Ends the press, so that the check mark below is painted on an unpressed box.
    box.onMouseUp(away);

    box.check();
    s = paintedSurface(&box);
    int dark = 0;
    // Columns start at 4 because the black line in column 3 would be counted as part of the mark.
    // The limit of 100 leaves out the 128 grey as well.
    for (int y = 6; y < 15; ++y)
        for (int x = 4; x < 12; ++x)
            dark += s->pixel(x, y).r < 100 ? 1 : 0;
    EXPECT_GT(dark, 6);  // the check mark
}

}  // namespace
