/*
 * Drives edit fields with key presses, clicks and clipboard traffic from xdotool and xclip, so
 * that input goes the whole way through the X server. Each test waits until the parent window is
 * viewable, then builds a field with id 12 on it. A tool may return before the field has handled
 * its input, so pumpUntil keeps messages moving until the expected text, focus or report is there.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/window/native_window.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_loop.h"

namespace {

XvfbEnvironment* gXvfb = xvfbEnvironment();

TEST(EditFieldX11Test, TypingAndTheClipboardThroughTheXServer) {
    ReportingParent parent(vlRect(100, 80, 400, 200));
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent.handle()); }));
    vlEditField field(vlRect(20, 20, 120, 36), &parent, 12, true, false, false, false, false, false,
                      false, false, false);
    field.setText("0");
    pumpFor(50);
    field.focus();
    pumpFor(50);
    ASSERT_TRUE(field.hasFocus());

    // Typed through the server: the letters and the comma never reach the digits-only field.
    ASSERT_EQ(runTool("xdotool type --delay 20 '12ab,.5'"), 0);
    // The expected text has no 0 left from setText: typing into the freshly focused field replaces
    // the old content instead of adding to it.
    ASSERT_TRUE(pumpUntil([&] { return field.getText() == "12.5"; })) << field.getText();

    ASSERT_EQ(runTool("xdotool key ctrl+a ctrl+c"), 0);
    pumpFor(100);
    // X keeps no copy of the clipboard: the selection's owner answers each request itself. This
    // process must go on pumping while xclip waits for the text, which the callback does.
    EXPECT_EQ(toolOutput("xclip -selection clipboard -o", [] { pumpFor(5); }), "12.5");

    // With -loops 1 xclip serves a single paste and then exits. Pasted text is filtered too: 7x8
    // loses its x and arrives as 78.
    ASSERT_EQ(runTool("printf '7x8' | xclip -selection clipboard -loops 1 -i"), 0);
    ASSERT_EQ(runTool("xdotool key ctrl+a ctrl+v"), 0);
    ASSERT_TRUE(pumpUntil([&] { return field.getText() == "78"; })) << field.getText();

    // Drops the reports of the earlier edits, as the comparison below wants exactly three, in
    // order.
    parent.reports.clear();
    ASSERT_EQ(runTool("xdotool key Return"), 0);
    ASSERT_TRUE(pumpUntil([&] { return parent.reports.size() >= 3; }));
    EXPECT_EQ(parent.reports, (std::vector<std::string>{"12=-12345", "12=1", "12=0"}));
    EXPECT_EQ(field.acceptedText(), "78");
    EXPECT_FALSE(field.hasFocus());
}

// Three clicks through the server: the first focuses, the second is a double click, the third
// selects the line, so that a number typed then replaces the one shown.
TEST(EditFieldX11Test, ATripleClickLetsTypingReplaceTheNumber) {
    ReportingParent parent(vlRect(100, 80, 400, 200));
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent.handle()); }));
    vlEditField field(vlRect(20, 20, 120, 36), &parent, 12, true, false, false, false, false, false,
                      false, false, false);
    field.setText("640");
    pumpFor(50);
    int x = 0, y = 0;
    plat::mapPoint(field.handle(), nullptr, &x, &y);
    ASSERT_EQ(runTool("xdotool mousemove " + std::to_string(x + 80) + " " + std::to_string(y + 8) +
                      " click --repeat 3 --delay 80 1"),
              0);
    ASSERT_TRUE(pumpUntil([&] { return field.hasFocus() && field.selectedText() == "640"; }))
        << field.selectedText();
    ASSERT_EQ(runTool("xdotool type --delay 20 1280"), 0);
    ASSERT_TRUE(pumpUntil([&] { return field.getText() == "1280"; })) << field.getText();
}

TEST(EditFieldX11Test, KeypadEnterCommitsAMultiLineFieldWhereReturnBreaksTheLine) {
    ReportingParent parent(vlRect(100, 80, 400, 200));
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent.handle()); }));
    // Unlike in the tests above, the fourth argument is false and the fifth true: this field takes
    // letters and line breaks.
    vlEditField field(vlRect(20, 20, 220, 70), &parent, 12, false, true, false, false, false, false,
                      false, false, false);
    pumpFor(50);
    field.focus();
    pumpFor(50);
    ASSERT_TRUE(field.hasFocus());
    ASSERT_EQ(runTool("xdotool type --delay 20 'ab'"), 0);
    ASSERT_EQ(runTool("xdotool key Return"), 0);
    ASSERT_EQ(runTool("xdotool type --delay 20 'cd'"), 0);
    ASSERT_TRUE(pumpUntil([&] { return field.getText() == "ab\ncd"; })) << field.getText();
    EXPECT_TRUE(field.hasFocus());
    // Cleared so that a report from the typing above cannot satisfy the wait below.
    parent.reports.clear();
    ASSERT_EQ(runTool("xdotool key KP_Enter"), 0);
    ASSERT_TRUE(pumpUntil([&] { return !parent.reports.empty() && !field.hasFocus(); }));
    EXPECT_EQ(field.getText(), "ab\ncd");
    EXPECT_EQ(field.acceptedText(), "ab\ncd");
}

}  // namespace
