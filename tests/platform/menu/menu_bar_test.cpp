#include "platform/menu/menu_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/menu/test_frame.h"

namespace {

using namespace plat;

class MenuBarTest : public ::testing::Test {
  protected:
    TestFrame f;
};

TEST_F(MenuBarTest, ABarItemPressedAndAnItemReleasedOnSendsItsIdOnce) {
    f.clickBarThenItem(0, 1);
    EXPECT_EQ(f.commands, std::vector<int>{12});
    EXPECT_FALSE(isMenuOpen());
    EXPECT_EQ(openPopupWindow(0), nullptr);
    // The owner heard of the bar once and of the drop-down before it showed.
    EXPECT_EQ(f.initMenus, std::vector<Menu>{f.bar});
    EXPECT_EQ(f.initPopups, std::vector<Menu>{f.fileMenu});
    EXPECT_EQ(captureWindow(), nullptr);
}

// A grayed item and a separator send nothing and leave the menu open; a disabled item, drawn as
// any other, sends nothing either but closes the menu as a choice does.
TEST_F(MenuBarTest, GrayedDisabledAndSeparatorItemsSendNothing) {
    f.clickBarThenItem(1, 0);  // "&Undo", grayed
    EXPECT_TRUE(f.commands.empty());
    EXPECT_TRUE(isMenuOpen());
    TestFrame::key(key::kEscape);
    TestFrame::key(key::kEscape);
    EXPECT_FALSE(isMenuOpen());
    f.clickBarThenItem(1, 2);  // "Cu&t", disabled
    EXPECT_TRUE(f.commands.empty());
    EXPECT_FALSE(isMenuOpen());
    EXPECT_EQ(openPopupWindow(0), nullptr);
    EXPECT_EQ(menuBarHotItem(), -1);
    f.clickBarThenItem(0, 2);  // the separator
    EXPECT_TRUE(f.commands.empty());
    EXPECT_TRUE(isMenuOpen());
}

TEST_F(MenuBarTest, APressOutsideTheMenusClosesThemWithoutACommand) {
    int x = 0, y = 0;
    f.barItemCentre(0, &x, &y);
    injectButton(menuBarWindow(f.frame), x, y, 1, true);
    injectButton(menuBarWindow(f.frame), x, y, 1, false);
    TestFrame::pump();
    ASSERT_TRUE(isMenuOpen());
    // Over the client, far from the drop-down: the capture brings it to the menus.
    injectButton(f.client, 500, 400, 1, true);
    injectButton(f.client, 500, 400, 1, false);
    TestFrame::pump();
    EXPECT_FALSE(isMenuOpen());
    EXPECT_TRUE(f.commands.empty());
}

TEST_F(MenuBarTest, MovingAlongTheBarSwitchesMenusAndOverASubmenuItemOpensIt) {
    const Window barWindow = menuBarWindow(f.frame);
    int x = 0, y = 0;
    f.barItemCentre(0, &x, &y);
    injectButton(barWindow, x, y, 1, true);
    TestFrame::pump();
    f.barItemCentre(1, &x, &y);
    injectMouseMove(barWindow, x, y);
    TestFrame::pump();
    EXPECT_EQ(menuBarHotItem(), 1);
    EXPECT_EQ(openPopupMenu(0), f.editMenu);
    f.barItemCentre(0, &x, &y);
    injectMouseMove(barWindow, x, y);
    TestFrame::pump();
    TestFrame::popupItemCentre(0, 3, &x, &y);  // "&Recent"
    injectMouseMove(openPopupWindow(0), x, y);
    TestFrame::pump();
    ASSERT_EQ(openPopupMenu(1), f.recentMenu);
    // Press-drag-release into the submenu chooses there.
    TestFrame::popupItemCentre(1, 1, &x, &y);
    injectMouseMove(openPopupWindow(1), x, y);
    injectButton(openPopupWindow(1), x, y, 1, false);
    TestFrame::pump();
    EXPECT_EQ(f.commands, std::vector<int>{22});
    EXPECT_EQ(f.initPopups, (std::vector<Menu>{f.fileMenu, f.editMenu, f.fileMenu, f.recentMenu}));
}

TEST_F(MenuBarTest, AltWithAMnemonicOpensAMenuAndItsLettersChoose) {
    struct Case {
        std::vector<uint32_t> keys;  // after Alt+F
        std::vector<int> commands;
    };
    const Case cases[] = {
        {{'N'}, {11}},
        {{'X'}, {19}},
        {{key::kDown, key::kReturn}, {12}},  // New is highlighted first
        // Down skips the separator; Right opens the submenu, Return chooses its first item.
        {{key::kDown, key::kDown, key::kRight, key::kReturn}, {21}},
        {{'R', key::kDown, key::kReturn}, {22}},
        {{key::kUp, key::kReturn}, {19}},  // Up from the first wraps to the last
        {{key::kEscape, key::kEscape}, {}},
        {{'Q', key::kEscape, key::kEscape}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        f.clear();
        TestFrame::altKey('F');
        ASSERT_TRUE(isMenuOpen());
        EXPECT_EQ(openPopupMenu(0), f.fileMenu);
        for (uint32_t k : c.keys)
            TestFrame::key(k);
        EXPECT_EQ(f.commands, c.commands);
        EXPECT_FALSE(isMenuOpen());
    }
}

TEST_F(MenuBarTest, KeysReachTheMenusFromADocumentAndGrayedMnemonicsDoNothing) {
    f.document("doc");
    ASSERT_NE(focusWindow(), f.frame);
    TestFrame::altKey('E');
    ASSERT_EQ(openPopupMenu(0), f.editMenu);
    TestFrame::key('U');  // grayed
    EXPECT_TRUE(isMenuOpen());
    TestFrame::key('T');  // disabled: the menu closes with nothing sent
    EXPECT_FALSE(isMenuOpen());
    EXPECT_TRUE(f.commands.empty());
    TestFrame::altKey('E');
    TestFrame::key('R');
    EXPECT_EQ(f.commands, std::vector<int>{32});
    // Left and Right walk the bar with the drop-downs open.
    TestFrame::altKey('F');
    TestFrame::key(key::kLeft);
    EXPECT_EQ(openPopupMenu(0), f.windowMenu);
    TestFrame::key(key::kRight);
    TestFrame::key(key::kRight);
    EXPECT_EQ(openPopupMenu(0), f.editMenu);
    TestFrame::key(key::kEscape);
    EXPECT_EQ(openPopupWindow(0), nullptr);
    EXPECT_TRUE(isMenuOpen());  // the bar stays highlighted
    TestFrame::key(key::kEscape);
    EXPECT_FALSE(isMenuOpen());
}

TEST_F(MenuBarTest, AltAloneHighlightsTheBarAndAMnemonicThenOpens) {
    TestFrame::key(key::kAlt);
    ASSERT_TRUE(isMenuOpen());
    EXPECT_EQ(menuBarHotItem(), 0);
    EXPECT_EQ(openPopupWindow(0), nullptr);
    TestFrame::key('W');
    EXPECT_EQ(openPopupMenu(0), f.windowMenu);
    TestFrame::key('A');
    EXPECT_EQ(f.commands, std::vector<int>{41});
    // Alt used with another key is no tap.
    TestFrame::altKey('Z');
    EXPECT_FALSE(isMenuOpen());
    // An ordinary key is not the menus'.
    Message m;
    m.window = f.frame;
    m.message = msg::kKeyDown;
    m.wParam = 'N';
    EXPECT_FALSE(translateMenuKey(m));
}

TEST_F(MenuBarTest, APopupMenuSendsItsChoiceToItsOwner) {
    Menu popup = createPopupMenu();
    appendMenu(popup, 0, 61, "One");
    appendMenu(popup, mf::kGrayed, 62, "Two");
    appendMenu(popup, 0, 63, "Three");
    ASSERT_TRUE(trackPopupMenu(popup, 300, 200, f.frame));
    int x = 0, y = 0;
    TestFrame::popupItemCentre(0, 1, &x, &y);
    injectButton(openPopupWindow(0), x, y, 1, true);
    injectButton(openPopupWindow(0), x, y, 1, false);
    TestFrame::pump();
    EXPECT_TRUE(f.commands.empty());
    // The keys go on from the item the mouse left highlighted.
    TestFrame::key(key::kDown);
    TestFrame::key(key::kReturn);
    EXPECT_EQ(f.commands, std::vector<int>{63});
    EXPECT_EQ(f.initMenus, std::vector<Menu>{popup});
    EXPECT_FALSE(trackPopupMenu(popup, 0, 0, nullptr));
    destroyMenu(popup);
}

TEST_F(MenuBarTest, TheBarIsDrawnAlongTheTopAndHighlightsTheOpenMenu) {
    TestFrame::pump();
    const Window barWindow = menuBarWindow(f.frame);
    int x = 0, y = 0, w = 0, h = 0;
    windowBounds(barWindow, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 640, kMenuBarHeight}));
    int cx = 0, cy = 0;
    f.barItemCentre(1, &cx, &cy);
    int l = 0, t = 0, r = 0, b = 0;
    menuBarItemRect(f.frame, 1, &l, &t, &r, &b);
    const Surface* s = windowSurface(barWindow);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixel(l + 1, 2), (Rgb{238, 238, 238}));
    // Some text is drawn in the item.
    bool dark = false;
    for (int px = l; px < r; ++px)
        for (int py = 0; py < kMenuBarHeight; ++py)
            dark = dark || s->pixel(px, py).r < 100;
    EXPECT_TRUE(dark);
    injectButton(barWindow, cx, cy, 1, true);
    TestFrame::pump();
    EXPECT_EQ(windowSurface(barWindow)->pixel(l + 1, 2), (Rgb{51, 153, 255}));
    // The client lies below the bar.
    windowBounds(f.client, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, kMenuBarHeight, 640, 460}));
    moveWindow(f.frame, 40, 30, 800, 300);
    TestFrame::pump();
    windowBounds(barWindow, &x, &y, &w, &h);
    EXPECT_EQ(w, 800);
    windowBounds(f.client, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, kMenuBarHeight, 800, 280}));
}

TEST_F(MenuBarTest, DestroyingTheFrameWithAMenuOpenEndsTheMenu) {
    TestFrame::altKey('F');
    ASSERT_TRUE(isMenuOpen());
    destroyWindow(f.frame);
    EXPECT_FALSE(isMenuOpen());
    EXPECT_EQ(openPopupWindow(0), nullptr);
    EXPECT_EQ(menuBarWindow(f.frame), nullptr);
    // The menus stay the owner's.
    EXPECT_TRUE(isMenu(f.bar));
}

}  // namespace
