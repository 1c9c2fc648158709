// Panels after the program's own start-up: content taller than the panel gets the toolkit's
// scroll bar, and pressing it scrolls the content.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/started_program.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_panel.h"

namespace panel_scrollbars_test {

class Content : public vlPanelChild {
  public:
    Content()
        : vlPanelChild(vlRect(0, 0, 10, 10), nullptr, "content", true, false, false, false, false) {
    }
    void reload(int32_t) override {}
    void onTabActivated(int32_t) override {}
};

class Host : public vlWindow {
  public:
    Host()
        : vlWindow(vlRect(0, 0, 800, 800), nullptr, "host", true, false, false, false, false, false,
                   false) {}
};

int contentTop(const vlWindow& content) {
    vlRect r;
    content.bounds(&r);
    return r.top();
}

TEST(PanelScrollbars, TallContentShowsTheToolkitsBarWhichScrollsIt) {
    started_program::start();
    Host host;
    ASSERT_EQ(host.create(), 0);
    auto panel = std::make_unique<vlPanel>(vlRect(0, 0, 300, 400), &host, "Object Controls", 3);
    auto* content = new Content;
    content->create();
    panel->setContent(content);

    // Content that fits has no bar.
    content->setContentHeight(300, true);
    EXPECT_EQ(panel->verticalBar(), nullptr);

    // 1,000 pixels in a 400-pixel panel: a vertical bar at the right edge, 30 steps of 20.
    content->setContentHeight(1000, true);
    auto* bar = dynamic_cast<vlScrollbar*>(panel->verticalBar());
    ASSERT_NE(bar, nullptr) << "no scroll bar, or not the toolkit's";
    EXPECT_EQ(panel->horizontalBar(), nullptr);
    EXPECT_TRUE(bar->isVertical());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), 30);
    vlRect b;
    bar->bounds(&b);
    EXPECT_EQ(b.left(), 300 - vlPanel::kBarThickness);
    EXPECT_EQ(b.height(), 400);

    // A press on the lower arrow scrolls one step; one in the trough below the thumb a page.
    struct Press {
        int y;
        int position;
    };
    for (const Press& p : {Press{395, 1}, Press{395, 2}, Press{300, 30}}) {
        vlEvent down(bar, 0, 0, 0);
        down.point.set(7, p.y);
        bar->onMouseDown(down);
        bar->onMouseUp(down);
        EXPECT_EQ(bar->position(), p.position) << p.y;
        EXPECT_EQ(contentTop(*content), -vlPanel::kScrollStep * p.position) << p.y;
    }
}

}  // namespace panel_scrollbars_test
