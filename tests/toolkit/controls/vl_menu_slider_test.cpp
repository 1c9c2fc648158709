/*
 * Checks a control that joins a menu with an optional slider above and below it: where the parts
 * lie, what each slider's value reads, and what the parent hears. Parts are driven directly
 * through their mouse handlers, and the parent keeps reports as text of the form id=value. A menu
 * choice is made by a hook that posts keys for the open popup, so the hook is set before the
 * press.
 */
#include "toolkit/controls/vl_menu_slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_popup_menu.h"
#include "toolkit/controls/vl_slider.h"

namespace {

using Reports = std::vector<std::string>;

class MenuSliderTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::resetInputState(); }
    // The hook is global; one left behind would act in the next test's popup.
    void TearDown() override { setPopupMenuHook(nullptr); }
    ReportingParent parent{vlRect(0, 0, 400, 200)};
};

TEST_F(MenuSliderTest, PartsAreLaidOutAroundTheMenu) {
    struct Case {
        bool top, bottom;
        int menuTop;
    };
    for (const Case& c : {Case{true, true, 7}, Case{false, true, 0}, Case{false, false, 0}}) {
        vlMenuSlider ms(vlRect(10, 10, 160, 41), &parent, 30, 0, 100, 25, c.top, c.bottom);
        vlRect r;
        ms.menu()->bounds(&r);
        // The menu is inset 3 at each side and 17 tall. With both sliders the parts fill the
        // height of 31: 7 + 17 + 7.
        EXPECT_TRUE(r.equals(vlRect(3, c.menuTop, 147, c.menuTop + 17)));
        EXPECT_EQ(ms.topSlider() != nullptr, c.top);
        EXPECT_EQ(ms.bottomSlider() != nullptr, c.bottom);
        if (c.bottom) {
            ms.bottomSlider()->bounds(&r);
            EXPECT_TRUE(r.equals(vlRect(0, c.menuTop + 17, 150, c.menuTop + 24)));
        }
        // An absent slider reads as 0, not as the initial 25.
        EXPECT_DOUBLE_EQ(ms.value(true), c.top ? 25.0 : 0.0);
        EXPECT_DOUBLE_EQ(ms.value(false), c.bottom ? 25.0 : 0.0);
    }
}

TEST_F(MenuSliderTest, ReportsCarryThePartId) {
    vlMenuSlider bare(vlRect(10, 10, 160, 27), &parent, 31, 0, 100, 25, false, false);
    bare.menu()->addItem("Linear", 1);
    bare.menu()->addItem("Smooth", 2);
    bare.menu()->selectIndex(0);
    setPopupMenuHook([](vlPopupMenuTracker& t) {
        // The first Down lands on Linear, the second on Smooth, whose id is 2.
        plat::postMessage(t.panelWindow(0), plat::msg::kKeyDown, plat::key::kDown, 1);
        plat::postMessage(t.panelWindow(0), plat::msg::kKeyDown, plat::key::kDown, 1);
        plat::postMessage(t.panelWindow(0), plat::msg::kKeyDown, plat::key::kReturn, 1);
    });
    vlEvent press = mouseAt(bare.menu(), 5, 5);
    bare.menu()->onMouseDown(press);
    EXPECT_EQ(parent.reports, Reports{"31=5001"});
    EXPECT_EQ(bare.menu()->selectedId(nullptr), 2);

    parent.reports.clear();
    vlMenuSlider ms(vlRect(10, 40, 160, 71), &parent, 32, 0, 100, 25, true, true);
    vlSlider* top = ms.topSlider();
    vlEvent down = mouseAt(top, 40, 3);
    top->onMouseDown(down);
    vlEvent move = mouseAt(top, 90, 3);
    top->onMouseMove(move);
    top->onMouseUp(move);
    ASSERT_GE(parent.reports.size(), 2u);
    // The press announces -12345 before any change is reported as 5000.
    EXPECT_EQ(parent.reports.front(), "32=-12345");
    for (size_t i = 1; i < parent.reports.size(); ++i)
        EXPECT_EQ(parent.reports[i], "32=5000");
    EXPECT_GT(ms.value(true), 25.0);
    EXPECT_DOUBLE_EQ(ms.value(false), 25.0);
    ms.setMaximum(20);
    EXPECT_DOUBLE_EQ(ms.bottomSlider()->maximum(), 20);
}

}  // namespace
