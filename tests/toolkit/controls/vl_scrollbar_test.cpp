/*
 * Tests the scrollbar's geometry, its reports while a part is held, thumb dragging and the limits
 * of its position. Events go straight to the bar's handlers, and the parent records what the bar
 * sends. Repeats depend on time, so a test moves the bar's clock and then calls onIdle() itself.
 */
#include "toolkit/controls/vl_scrollbar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"

namespace {

using Reports = std::vector<std::string>;

// A bar whose clock the test moves.
class ClockedBar : public vlScrollbar {
  public:
    using vlScrollbar::vlScrollbar;
    int64_t clock = 1000;

  protected:
    // The bar reads the time through this virtual, so a test can pass the repeat delay without
    // waiting.
    int64_t now() const override { return clock; }
};

// Reports as "kind:value".
class ScrollParent : public ReportingParent {
  public:
    using ReportingParent::ReportingParent;
    // The kind tells which part or action caused a report, so it is recorded in place of the id.
    bool onCommand(vlEvent& e) override {
        reports.push_back(std::to_string(e.kind) + ":" + std::to_string(e.value));
        return false;
    }
};

std::unique_ptr<ClockedBar> makeBar(vlWindow* parent, int length, int32_t min, int32_t max,
                                    int32_t pos) {
    return std::make_unique<ClockedBar>(vlRect(0, 0, 16, length), parent, 3, true, min, max, pos);
}

// Only the position along the bar matters to these tests; x 8 is the middle of its 16-pixel width.
vlEvent at(vlWindow* w, int p, bool alt = false) {
    vlEvent e = mouseAt(w, 8, p);
    e.alt = alt;
    return e;
}

TEST(VlScrollbarTest, LayoutScalesTheThumb) {
    ScrollParent parent(vlRect(0, 0, 100, 400));
    // Two 16-pixel arrows leave length - 32 for the trough. If an equal share per position is at
    // least 16 pixels, it is both scale and thumb length: (112 - 32) / 2 = 40. Otherwise the thumb
    // stays 16 long and the rest is spread over the range: (192 - 48) / 99. Offsets count from the
    // end of the first arrow.
    const struct {
        int length;
        int32_t max;
        int32_t pos;
        bool tooShort;
        double scale;
        int thumb;
        int offset;
    } cases[] = {
        {192, 9, 0, false, 16.0, 16, 0},
        {192, 9, 9, false, 16.0, 16, 144},
        {192, 99, 0, false, 144.0 / 99, 16, 0},
        {192, 99, 99, false, 144.0 / 99, 16, 144},
        {112, 1, 0, false, 40.0, 40, 0},
        {20, 5, 0, true, (20.0 - 48) / 5, 16, -12},  // drawn from 0
    };
    for (const auto& c : cases) {
        auto bar = makeBar(&parent, c.length, 0, c.max, c.pos);
        const vlScrollbar::Layout l = bar->layout();
        EXPECT_EQ(l.tooShort, c.tooShort) << c.length << " " << c.max;
        EXPECT_DOUBLE_EQ(l.scale, c.scale) << c.length << " " << c.max;
        EXPECT_EQ(l.thumbLength, c.thumb) << c.length << " " << c.max;
        EXPECT_EQ(l.thumbOffset, c.offset) << c.length << " " << c.max;
    }
}

TEST(VlScrollbarTest, PressesReportByPartAndRepeatWhileHeld) {
    ScrollParent parent(vlRect(0, 0, 100, 400));
    struct Case {
        const char* what;
        int length;
        int p;
        bool alt;
        Reports atPress;
        Reports afterRepeat;  // the position at the press is 50, page step 10; a held thumb
                              // repeats its position
    };
    // At length 132 the trough runs from 16 to 116 and the scale is 84 / 100, so at position 50
    // the thumb covers 58 to 74. Alt measures the pointer against the whole trough instead: 110 -
    // 16 = 94 and 68 - 16 = 52. The page step after 94 would reach 104 and is held at 100.
    const Case cases[] = {
        {"first arrow", 132, 5, false, {"15:50"}, {"15:49"}},
        {"second arrow", 132, 128, false, {"14:50"}, {"14:51"}},
        {"trough before", 132, 30, false, {"17:50"}, {"17:40"}},
        {"trough after", 132, 110, false, {"16:50"}, {"16:60"}},
        {"thumb", 132, 68, false, {}, {"18:50"}},
        {"alt in the trough", 132, 110, true, {"18:94"}, {"16:100"}},
        {"alt on the thumb", 132, 68, true, {"19:52"}, {"18:52"}},
        {"short bar, first half", 20, 5, false, {"15:50"}, {"15:49"}},
        {"short bar, second half", 20, 12, false, {"14:50"}, {"14:51"}},
    };
    for (const Case& c : cases) {
        auto bar = makeBar(&parent, c.length, 0, 100, 50);
        bar->setPageStep(10);
        parent.reports.clear();
        vlEvent e = at(bar.get(), c.p, c.alt);
        bar->onMouseDown(e);
        EXPECT_EQ(parent.reports, c.atPress) << c.what;
        parent.reports.clear();
        bar->clock += vlScrollbar::kRepeatMs;  // not yet
        bar->onIdle();
        EXPECT_TRUE(parent.reports.empty()) << c.what;
        // The repeat needs more than kRepeatMs to pass; exactly that long is too early.
        bar->clock += 1;
        bar->onIdle();
        EXPECT_EQ(parent.reports, c.afterRepeat) << c.what;
        bar->onMouseUp(e);
        EXPECT_EQ(bar->pressedPart(), 0) << c.what;
    }
}

TEST(VlScrollbarTest, ThumbDragsToThePointer) {
    ScrollParent parent(vlRect(0, 0, 100, 400));
    auto bar = makeBar(&parent, 192, 0, 9, 0);  // scale 16: a unit per 16 pixels
    vlEvent down = at(bar.get(), 20);
    bar->onMouseDown(down);
    ASSERT_EQ(bar->pressedPart(), vlScrollbar::kThumb);
    parent.reports.clear();
    // The thumb starts at 16, so the press is 4 pixels into it. Only the travel counts: 48 / 16 =
    // 3 units.
    vlEvent move = at(bar.get(), 20 + 16 * 3);
    bar->onMouseMove(move);
    EXPECT_EQ(bar->position(), 3);
    vlEvent far = at(bar.get(), 1000);
    bar->onMouseMove(far);
    EXPECT_EQ(bar->position(), 9);
    bar->onMouseUp(far);
    EXPECT_EQ(parent.reports, (Reports{"18:3", "18:9"}));
}

TEST(VlScrollbarTest, SingleValueRangeReportsNothingAndDrawsATrough) {
    ScrollParent parent(vlRect(0, 0, 100, 400));
    auto bar = makeBar(&parent, 100, 5, 5, 9);
    EXPECT_EQ(bar->position(), 5);
    vlEvent e = at(bar.get(), 50, true);
    bar->onMouseDown(e);
    vlEvent move = at(bar.get(), 70);
    bar->onMouseMove(move);
    EXPECT_TRUE(parent.reports.empty());
    plat::Surface* s = paintedSurface(bar.get());
    ASSERT_NE(s, nullptr);
    // With a first arrow this pixel would lie inside it, so its colour shows that the trough
    // covers the arrow's place too.
    EXPECT_EQ(s->pixel(8, 5), (plat::Rgb{102, 102, 102}));
    bar->onMouseUp(e);
}

TEST(VlScrollbarTest, PositionKeptInRangeWithoutOverflow) {
    ScrollParent parent(vlRect(0, 0, 100, 400));
    auto bar = makeBar(&parent, 100, 0, 100, 50);
    bar->setPageStep(INT32_MAX);
    // Two page steps of INT32_MAX do not fit in 32 bits, yet the position must end at the maximum.
    bar->stepBy(2);
    EXPECT_EQ(bar->position(), 100);
    bar->moveBy(INT32_MIN);
    EXPECT_EQ(bar->position(), 0);
    // So 3 is first lowered to -20 and then raised to -10.
    bar->set(-10, -20, 3);  // the maximum wins over the minimum first, then the minimum
    EXPECT_EQ(bar->position(), -10);
    // This range spans 4294967295, more than an int32_t holds; a difference wrapped to -1 would
    // turn the scale negative.
    auto wide = makeBar(&parent, 100, INT32_MIN, INT32_MAX, 0);
    EXPECT_GT(wide->layout().scale, 0);
}

}  // namespace
