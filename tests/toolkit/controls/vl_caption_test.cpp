/*
 * Checks how vlCaption maps size and alignment numbers, when it paints a background of its own,
 * and that the mouse has no effect on it. The captions sit in a ReportingParent, which records
 * every command it receives, so an empty list shows that none was sent.
 */
#include "toolkit/controls/vl_caption.h"

#include <gtest/gtest.h>

#include "tests/toolkit/controls/controls_test_support.h"

namespace {

TEST(VlCaptionTest, SizesAndAlignmentsMapToFontStylesAndTextFlags) {
    ReportingParent parent(vlRect(0, 0, 200, 100));
    const struct {
        int size;
        // Style 1 is skipped, so the style is not simply the size.
        int style;
    } sizes[] = {{0, 0}, {1, 2}, {2, 3}};
    for (const auto& c : sizes) {
        vlCaption caption(vlRect(0, 0, 80, 15), &parent, "Size", c.size, 1, nullptr, false, 0, 0,
                          nullptr, 0);
        EXPECT_EQ(caption.fontStyle(), c.style) << c.size;
        caption.setSize(7);  // other sizes leave the style
        EXPECT_EQ(caption.fontStyle(), c.style) << c.size;
    }
    // For these four values the flag is the alignment halved in whole numbers: 1 gives 0 and 6
    // gives 3.
    const struct {
        int alignment;
        int flags;
    } alignments[] = {{1, 0}, {2, 1}, {4, 2}, {6, 3}};
    for (const auto& c : alignments)
        EXPECT_EQ(vlCaption::textFlags(c.alignment), c.flags);
}

TEST(VlCaptionTest, BackgroundColourTurnsOnItsOwnBackground) {
    ReportingParent parent(vlRect(0, 0, 200, 100));
    vlCaption caption(vlRect(0, 0, 80, 15), &parent, "", 0, 1, nullptr, false, 0, 0, nullptr, 0);
    EXPECT_FALSE(caption.hasBackground());
    plat::Surface* s = paintedSurface(&caption);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixel(40, 7), (plat::Rgb{140, 140, 140}));
    // 255 * 257 is 65535, the full 16-bit component, which is painted as 255.
    caption.setBackgroundColor(vlColor(255 * 257, 0, 0, vlColor::kModelRGB), true);
    EXPECT_TRUE(caption.hasBackground());
    s = paintedSurface(&caption);
    EXPECT_EQ(s->pixel(40, 7), (plat::Rgb{255, 0, 0}));
    caption.setBackground(nullptr);  // a null colour keeps the one there
    // Still the red set above, so passing null neither clears the colour nor resets it.
    EXPECT_EQ(caption.background().rgbRed(), 255 * 257);
}

TEST(VlCaptionTest, ClicksDoNothing) {
    ReportingParent parent(vlRect(0, 0, 200, 100));
    vlCaption caption(vlRect(0, 0, 80, 15), &parent, "Label", 0, 1, nullptr, false, 0, 0, nullptr,
                      0);
    vlEvent at = mouseAt(&caption, 5, 5);
    caption.onMouseDown(at);
    caption.onMouseUp(at);
    caption.onDoubleClick(at);
    EXPECT_TRUE(parent.reports.empty());
    EXPECT_FALSE(caption.isPressed());
}

}  // namespace
