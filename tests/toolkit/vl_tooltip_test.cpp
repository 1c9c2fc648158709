/*
 * Checks how a window's tooltip is composed, sized, shown and taken away. Text is set on a
 * RecordingWindow, then the joined text, the handle or the bounds of the tip are read back.
 * Showing depends on order: a mouse move must be dispatched, the delay must pass, and tooltipIdle
 * must then run for the tip to appear. The last test drives a vlToolTipWindow directly, with no
 * owner window.
 */
#include "toolkit/vl_tooltip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"

namespace {

TEST(TooltipTest, TitleAndBodyComposeWithoutNesting) {
    RecordingWindow w(vlRect(0, 0, 50, 20), nullptr);
    ASSERT_EQ(w.create(), 0);
    w.setTooltip("Lock Background Editing", false);
    w.setTooltipText("Keeps the background\rfrom changing.", false);
    // The title is followed by a rule of 25 underscores and an empty line. A return inside the
    // body comes back as a line feed, while those around the rule stay.
    const std::string expected = "Lock Background Editing\r" + std::string(25, '_') +
                                 "\r\rKeeps the background\nfrom changing.";
    EXPECT_EQ(w.tooltipText(), expected);
    // A second body replaces the first rather than nesting the earlier text as the title.
    w.setTooltipText("Other help.", false);
    EXPECT_EQ(w.tooltipText(),
              "Lock Background Editing\r" + std::string(25, '_') + "\r\rOther help.");
    ASSERT_NE(w.tooltipHandle(), nullptr);
    EXPECT_EQ(plat::windowTitle(w.tooltipHandle()).find('\r'), std::string::npos);
}

// The tooltip window is tall enough for every line it paints: those its text breaks at line
// feeds and those its words wrap into at the 500-pixel width.
TEST(TooltipTest, TheTooltipHoldsEveryLineItShows) {
    plat::Surface scratch(1, 1);
    plat::Canvas c(&scratch);
    const plat::FontChoice font{"Arial", 11, false, false};
    const int lineHeight = c.textHeight("X", font);
    // A word wider than half the width: two never share a line.
    std::string word;
    while (c.textWidth(word, font) < 300)
        word += 'm';
    const std::string threeWords = word + " " + word + " " + word;
    struct Case {
        const char* what;
        std::string title;
        std::string body;
        int lines;
    };
    // A title with a body puts three lines above it: the title, the rule and an empty one. In the
    // second case the body's three returns make four more lines, one of them empty, so 3 + 4 = 7.
    const std::vector<Case> cases = {
        {"one line", "Help", "", 1},
        {"returns in the body", "Queued", "Next batch.\r\rClick the Q\rto change it.", 3 + 4},
        {"long words wrap one to a line", threeWords, "", 3},
        {"wrapped body below a title", "Title", threeWords + "\rlast", 3 + 3 + 1},
    };
    for (const Case& k : cases) {
        RecordingWindow w(vlRect(0, 0, 50, 20), nullptr);
        ASSERT_EQ(w.create(), 0);
        w.setTooltip(k.title.c_str(), false);
        w.setTooltipText(k.body.c_str(), false);
        ASSERT_NE(w.tooltipHandle(), nullptr) << k.what;
        int width = 0, height = 0;
        plat::windowBounds(w.tooltipHandle(), nullptr, nullptr, &width, &height);
        EXPECT_EQ(height, k.lines * lineHeight + 8) << k.what;
        EXPECT_LE(width, 500 + 8) << k.what;
    }
}

TEST(TooltipTest, SameTitleKeepsTheTooltipAndTheSwitchDecides) {
    RecordingWindow w(vlRect(0, 0, 50, 20), nullptr);
    ASSERT_EQ(w.create(), 0);
    const std::string longTitle(300, 't');
    w.setTooltip(longTitle.c_str(), false);
    EXPECT_EQ(std::string(w.tooltipText()), longTitle) << "titles are not cut";
    plat::Window first = w.tooltipHandle();
    w.setTooltip(longTitle.c_str(), false);
    EXPECT_EQ(w.tooltipHandle(), first);

    setTooltipsEnabled(false);
    // With the switch off, a true second argument still gives a tip; false gives none and also
    // empties the text left by the call before.
    w.setTooltip("Shown anyway", true);
    EXPECT_NE(w.tooltipHandle(), nullptr);
    w.setTooltip("Not shown", false);
    EXPECT_EQ(w.tooltipHandle(), nullptr);
    EXPECT_STREQ(w.tooltipText(), "");
    // The switch is not part of the window, so it is turned back on for the tests that run later
    // in the same process.
    setTooltipsEnabled(true);
    EXPECT_FALSE(plat::isWindow(first));
}

TEST(TooltipTest, ShowsAfterTheDelayAndHidesOnPress) {
    RecordingWindow w(vlRect(0, 0, 50, 20), nullptr);
    ASSERT_EQ(w.create(), 0);
    w.setTooltip("Help", false);
    // The tip's window is made when it is first shown, not with the text.
    EXPECT_EQ(w.madeTooltipHandle(), nullptr);
    plat::injectMouseMove(w.handle(), 5, 5);
    dispatchQueued();
    tooltipIdle();
    EXPECT_EQ(visibleTooltip(), nullptr);
    EXPECT_EQ(w.madeTooltipHandle(), nullptr);
    // The next tooltipIdle call comes 50 milliseconds past the delay, clear of the limit; the one
    // before came too early to make or show a window.
    std::this_thread::sleep_for(std::chrono::milliseconds(kTooltipDelayMs + 50));
    tooltipIdle();
    ASSERT_NE(w.madeTooltipHandle(), nullptr);
    EXPECT_EQ(visibleTooltip(), w.madeTooltipHandle());
    EXPECT_EQ(plat::windowTitle(w.madeTooltipHandle()), "Help");
    plat::injectButton(w.handle(), 5, 5, 1, true);
    plat::injectButton(w.handle(), 5, 5, 1, false);
    dispatchQueued();
    EXPECT_EQ(visibleTooltip(), nullptr);
}

TEST(TooltipTest, DrawnTooltipSizesToItsTextAndStaysOnScreen) {
    vlToolTipWindow tip(vlRect(0, 0, 10, 10), nullptr);
    // The given x lies 3 pixels from the right edge, so the tip has to shift left to end at least
    // 5 pixels inside the screen. Its top is 16 below the given y: 100 + 16 = 116.
    tip.showFor(nullptr, "Title", "Body text", plat::screenWidth() - 3, 100, false);
    vlRect b;
    tip.bounds(&b);
    EXPECT_LE(b.right(), plat::screenWidth() - 5);
    EXPECT_EQ(b.top(), 116);
    const int withMark = b.width();
    tip.showFor(nullptr, "Title", "", 100, 100, false);
    tip.bounds(&b);
    EXPECT_EQ(withMark - b.width(), 10) << "the help mark takes 10 pixels";
    EXPECT_EQ(vlToolTipWindow::current(), &tip);
}

}  // namespace
