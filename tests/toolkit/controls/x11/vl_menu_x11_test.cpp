#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "tests/toolkit/x11/xvfb_fixture.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_popup_menu.h"

namespace {

XvfbEnvironment* gMenuXvfb = xvfbEnvironment();

std::string at(const vlRect& r) {
    return std::to_string(r.left() + 8) + " " + std::to_string(r.top() + 6);
}

// A menu opened near the screen's bottom right corner through the X server: it stays on the
// screen, its submenu opens under the pointer, and a click in the submenu chooses.
TEST(MenuX11Test, PointerChoosesInACascadeNearTheScreenEdge) {
    ReportingParent parent(vlRect(0, 0, 120, 50));
    parent.moveTo(plat::screenWidth() - 130, plat::screenHeight() - 60);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent.handle()); }));
    vlMenu menu(vlRect(5, 10, 115, 26), &parent, 40, false, false, false, nullptr, true);
    menu.addItem("Plain", 1);
    auto* colours =
        new vlMenu(vlRect(0, 0, 10, 10), &parent, 41, false, false, true, nullptr, true);
    colours->addItem("Crimson red", 11);
    colours->addItem("Deep sea green", 12);
    menu.addSubmenu("Colours", colours);
    menu.selectIndex(0);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(menu.handle()); }));

    std::vector<vlRect> panels;
    std::thread tool;
    int x = 10, y = 5;
    plat::mapPoint(menu.handle(), nullptr, &x, &y);
    // While the menu tracks, the test reads where the submenu went and clicks its second item.
    std::thread clicker;
    bool clicked = false;
    setPopupMenuHook([&](vlPopupMenuTracker& t) {
        for (int i = 0; i < t.panelCount(); ++i)
            panels.push_back(t.panelRect(i));
        const vlRect colourItem = t.itemRect(0, 1);
        clicker = std::thread([&, colourItem] {
            runTool("sleep 0.3; xdotool mousemove " + at(colourItem));
            clicked = true;
        });
        // Pump the tracker by hand until the submenu is open, then click in it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (t.panelCount() < 2 && std::chrono::steady_clock::now() < until) {
            plat::Message m;
            while (plat::peekMessage(&m, true))
                t.handle(m);
            plat::waitMessage(10);
        }
        clicker.join();
        ASSERT_EQ(t.panelCount(), 2);
        panels.push_back(t.panelRect(1));
        const vlRect target = t.itemRect(1, 1);
        tool = std::thread([target] { runTool("xdotool mousemove " + at(target) + " click 1"); });
    });
    ASSERT_EQ(
        runTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"),
        0);
    ASSERT_TRUE(pumpUntil([&] { return !parent.reports.empty(); }, 8000));
    if (tool.joinable()) tool.join();
    setPopupMenuHook(nullptr);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(parent.reports, std::vector<std::string>{"40=12"});
    EXPECT_EQ(menu.shownText(), "Deep sea green");
    const vlRect screen(0, 0, plat::screenWidth(), plat::screenHeight());
    ASSERT_GE(panels.size(), 2u);
    for (const vlRect& p : panels) {
        EXPECT_GE(p.left(), 0);
        EXPECT_GE(p.top(), 0);
        EXPECT_LE(p.right(), screen.right());
        EXPECT_LE(p.bottom(), screen.bottom());
    }
    // No room below the button: the menu ends at its bottom edge, where it would otherwise have
    // begun; no room right: the submenu went left.
    EXPECT_EQ(panels[0].bottom(), y - 5 + 16);
    EXPECT_LT(panels.back().left(), panels[0].left());
}

// Keys typed through the server walk the open menu and choose. They are given once the menu's
// own loop is idle: a menu that never tells so gets no keys, and its Escape comes instead.
TEST(MenuX11Test, KeysChooseInTheOpenMenu) {
    ReportingParent parent(vlRect(100, 100, 300, 200));
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(parent.handle()); }));
    vlMenu menu(vlRect(5, 10, 115, 26), &parent, 50, false, false, false, nullptr, true);
    menu.addItem("One", 1);
    menu.addSeparator();
    menu.addItem("Two", 2);
    menu.addItem("Three", 3);
    menu.selectIndex(0);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(menu.handle()); }));
    setPopupMenuHook([&](vlPopupMenuTracker&) {
        background_input::start("if idle; then xdotool key Down Down Down Return; fi",
                                "xdotool key Escape", std::chrono::seconds(12));
    });
    int x = 10, y = 5;
    plat::mapPoint(menu.handle(), nullptr, &x, &y);
    ASSERT_EQ(
        runTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"),
        0);
    ASSERT_TRUE(pumpUntil([&] { return !parent.reports.empty(); }, 8000));
    background_input::stopAll();
    setPopupMenuHook(nullptr);
    EXPECT_EQ(parent.reports, std::vector<std::string>{"50=3"});
}

// A freshly opened dialog becomes active only after the first click has opened its popup: the
// activation raises the dialog, and the popup still shows over it.
TEST(MenuX11Test, PopupStaysOverTheDialogActivatedAfterItOpened) {
    ReportingParent dialog(vlRect(200, 150, 500, 400));
    dialog.setBackgroundColor(vlColor(65535, 0, 0, vlColor::kModelRGB), false);
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(dialog.handle()); }));
    dialog.requestRedraw();
    pumpFor(100);
    vlPopupMenu menu;
    menu.appendItem("First", 1, false, false);
    menu.appendItem("Second", 2, false, false);
    plat::Rgb seen{};
    setPopupMenuHook([&](vlPopupMenuTracker& t) {
        // The activation a window gets when it takes the focus.
        plat::sendMessage(dialog.handle(), plat::msg::kActivate, 1, 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < until) {
            plat::Message m;
            while (plat::peekMessage(&m, true))
                t.handle(m);
            plat::waitMessage(10);
        }
        plat::syncDisplay();
        const vlRect r = t.panelRect(0);
        plat::Surface shot(1, 1);
        if (plat::captureScreen(r.left() + r.width() - 6, r.top() + r.height() / 2, 1, 1, &shot))
            seen = shot.pixel(0, 0);
        plat::injectKey(plat::key::kEscape, true, "\x1b");
    });
    dialog.takeFocus(nullptr);
    // Opened inside the dialog, wherever it was placed.
    int x = 40, y = 40;
    plat::mapPoint(dialog.handle(), nullptr, &x, &y);
    trackPopupMenu(menu, x, y, dialog.handle());
    setPopupMenuHook(nullptr);
    EXPECT_EQ(seen.r, 238) << "the dialog's red covers the menu";
    EXPECT_EQ(seen.g, 238) << "the dialog's red covers the menu";
}

// The key that ends an open menu (Escape, Return on an item) typed a character too: it stays the
// menu's, and no typed Escape reaches the window underneath, where it is a key of its own.
TEST(MenuX11Test, TheKeyThatEndsTheMenuTypesNothingUnderneath) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, const char*>> keys;
        int32_t chosen;
    };
    const Case cases[] = {
        {"Escape", {{plat::key::kEscape, "\x1b"}}, 0},
        {"Down, Return", {{plat::key::kDown, ""}, {plat::key::kReturn, "\r"}}, 1},
    };
    ReportingParent window(vlRect(200, 150, 500, 400));
    ASSERT_TRUE(pumpUntil([&] { return plat::isViewable(window.handle()); }));
    window.takeFocus(nullptr);
    vlPopupMenu menu;
    menu.appendItem("First", 1, false, false);
    menu.appendItem("Second", 2, false, false);
    for (const Case& c : cases) {
        setPopupMenuHook([&](vlPopupMenuTracker&) {
            for (const auto& [key, text] : c.keys) {
                plat::injectKey(key, true, text);
                plat::injectKey(key, false, "");
            }
        });
        int x = 40, y = 40;
        plat::mapPoint(window.handle(), nullptr, &x, &y);
        EXPECT_EQ(trackPopupMenu(menu, x, y, window.handle()), c.chosen) << c.what;
        setPopupMenuHook(nullptr);
        plat::Message typed;
        EXPECT_FALSE(plat::peekMessage(&typed, true, plat::msg::kChar, plat::msg::kChar))
            << c.what << " left the character " << typed.wParam;
        pumpFor(50);
    }
}

}  // namespace
