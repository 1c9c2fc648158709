/*
 * Builds small menu trees through the platform's menu calls and checks what the model answers,
 * without making a window. Menus are known by handle: popups are hung under items, and items are
 * then found by command id or, with mf::kByPosition, by index. Destroying a menu takes its
 * attached submenus along, so one call on the root cleans up a whole tree. The last test feeds
 * plain item texts to the functions that split off mnemonic, label and shortcut.
 */
#include "platform/menu/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plat;

// A handle that is no menu counts -1 items, so the loop body never runs and the result is empty,
// just as for a menu without items.
std::vector<int> ids(Menu m) {
    std::vector<int> out;
    for (int i = 0; i < menuItemCount(m); ++i)
        out.push_back(menuItemId(m, i));
    return out;
}

TEST(MenuModel, ItemsKeepTheirOrderIdsAndSubmenus) {
    Menu bar = createMenu();
    Menu file = createPopupMenu();
    Menu recent = createPopupMenu();
    ASSERT_TRUE(appendMenu(file, mf::kEnabled, 1, "&New\tCtrl+N"));
    ASSERT_TRUE(appendMenu(file, mf::kSeparator, 0, ""));
    ASSERT_TRUE(appendMenu(file, mf::kPopup, 0, "Recent", recent));
    // The submenu is filled after it was attached. The item refers to it by handle, so the look-up
    // of 201 through bar below still finds this entry.
    ASSERT_TRUE(appendMenu(recent, 0, 201, "<none>"));
    // Before a position, and a position past the end appends.
    ASSERT_TRUE(insertMenu(file, 0, 0, 5, "First"));
    ASSERT_TRUE(insertMenu(file, 99, 0, 9, "Last"));
    ASSERT_TRUE(appendMenu(bar, mf::kPopup, 0, "&File", file));

    EXPECT_TRUE(isMenuBar(bar));
    EXPECT_FALSE(isMenuBar(file));
    // Separators and popup items answer -1, whatever id they were given (here 0).
    EXPECT_EQ(ids(file), (std::vector<int>{5, 1, -1, -1, 9}));
    EXPECT_EQ(subMenu(bar, 0), file);
    // Recent was appended at position 2; the insert before position 0 moved it to 3.
    EXPECT_EQ(subMenu(file, 3), recent);
    EXPECT_EQ(subMenu(file, 1), nullptr);
    EXPECT_TRUE(menuItemState(file, 2, mf::kByPosition) & mf::kSeparator);
    // Look-ups by command reach into submenus.
    EXPECT_EQ(menuItemText(bar, 201, 0), "<none>");
    EXPECT_EQ(menuItemText(bar, 1, 0), "&New\tCtrl+N");
    // A submenu belongs to one item only.
    EXPECT_FALSE(appendMenu(bar, mf::kPopup, 0, "again", recent));
    // A menu under itself would be a cycle, and a walk down the tree would never end.
    EXPECT_FALSE(appendMenu(file, mf::kPopup, 0, "self", file));
    EXPECT_FALSE(appendMenu(file, mf::kPopup, 0, "none", nullptr));
    EXPECT_TRUE(destroyMenu(bar));
    // Both levels below the bar are gone: file was its child and recent the child of file.
    EXPECT_FALSE(isMenu(file));
    EXPECT_FALSE(isMenu(recent));
}

TEST(MenuModel, CheckAndEnableAnswerTheFormerStateAndMinusOneForNoItem) {
    Menu m = createPopupMenu();
    appendMenu(m, 0, 10, "a");
    appendMenu(m, 0, 11, "b");
    EXPECT_EQ(checkMenuItem(m, 10, mf::kChecked), 0);
    // The 0 asks for an unchecked item, and the answer is the check that the call before had set.
    EXPECT_EQ(checkMenuItem(m, 10, 0), int(mf::kChecked));
    // Position 1 is the item with command 11, which the next line looks up by its id.
    EXPECT_EQ(checkMenuItem(m, 1, mf::kByPosition | mf::kChecked), 0);
    EXPECT_TRUE(menuItemState(m, 11, 0) & mf::kChecked);
    EXPECT_EQ(enableMenuItem(m, 11, mf::kGrayed), 0);
    // Each call replaces the former state: grayed, then disabled, then enabled, and each answer
    // tells what the previous call left.
    EXPECT_EQ(enableMenuItem(m, 11, mf::kDisabled), int(mf::kGrayed));
    EXPECT_EQ(enableMenuItem(m, 11, mf::kEnabled), int(mf::kDisabled));
    EXPECT_EQ(menuItemState(m, 11, 0) & (mf::kGrayed | mf::kDisabled), 0);
    EXPECT_EQ(checkMenuItem(m, 99, mf::kChecked), -1);
    // The menu has two items, so position 2 is one past the end. The answer -1 keeps "no such
    // item" apart from 0, "was enabled".
    EXPECT_EQ(enableMenuItem(m, 2, mf::kByPosition), -1);
    EXPECT_EQ(menuItemState(m, -1, mf::kByPosition), -1);
    destroyMenu(m);
}

TEST(MenuModel, DeleteDestroysTheSubmenuRemoveHandsItBackModifyReplaces) {
    Menu m = createPopupMenu();
    Menu a = createPopupMenu();
    Menu b = createPopupMenu();
    appendMenu(m, mf::kPopup, 0, "A", a);
    appendMenu(m, mf::kPopup, 0, "B", b);
    appendMenu(m, 0, 7, "seven");
    // After this the menu holds A and seven; "B again" then lands at position 2.
    EXPECT_TRUE(removeMenu(m, 1, mf::kByPosition));
    EXPECT_TRUE(isMenu(b));
    // Handed back, it may go under another item.
    EXPECT_TRUE(appendMenu(m, mf::kPopup, 0, "B again", b));
    // With A gone, seven is at position 0 and "B again" at 1, the positions used below.
    EXPECT_TRUE(deleteMenu(m, 0, mf::kByPosition));
    EXPECT_FALSE(isMenu(a));
    // Id, text and flags are replaced together, so later look-ups must use 8 instead of 7.
    EXPECT_TRUE(modifyMenu(m, 7, 0, mf::kChecked, 8, "eight"));
    EXPECT_EQ(menuItemId(m, 0), 8);
    EXPECT_EQ(menuItemText(m, 8, 0), "eight");
    EXPECT_TRUE(menuItemState(m, 8, 0) & mf::kChecked);
    // Replacing a submenu item destroys the old submenu.
    EXPECT_TRUE(modifyMenu(m, 1, mf::kByPosition, 0, 9, "nine"));
    EXPECT_FALSE(isMenu(b));
    EXPECT_FALSE(deleteMenu(m, 5, mf::kByPosition));
    destroyMenu(m);
}

TEST(MenuModel, AStaleHandleIsNoMenuEvenAfterNewMenusAreMade) {
    Menu bar = createMenu();
    Menu sub = createPopupMenu();
    appendMenu(bar, mf::kPopup, 0, "S", sub);
    // Destroying the submenu first, then the bar, as an owner of both handles does.
    EXPECT_TRUE(destroyMenu(sub));
    // The bar's item outlives its submenu: it still counts as an item but no longer leads to a
    // menu.
    EXPECT_EQ(subMenu(bar, 0), nullptr);
    EXPECT_EQ(menuItemCount(bar), 1);
    EXPECT_TRUE(destroyMenu(bar));
    Menu fresh = createPopupMenu();
    // If a new menu got an old handle's value, a stale copy of that handle would reach the new
    // menu.
    EXPECT_NE(fresh, bar);
    EXPECT_NE(fresh, sub);
    EXPECT_FALSE(destroyMenu(bar));
    EXPECT_FALSE(appendMenu(sub, 0, 1, "x"));
    EXPECT_EQ(menuItemCount(sub), -1);
    EXPECT_TRUE(menuItems(sub).empty());
    EXPECT_TRUE(isMenu(fresh));
    destroyMenu(fresh);
}

TEST(MenuModel, TextsGiveMnemonicLabelAndShortcut) {
    struct Case {
        const char* text;
        char32_t mnemonic;
        const char* label;
        const char* shortcut;
    };
    // Mnemonics are answered in upper case, so "E&xit" gives X. A doubled ampersand stands for a
    // literal one and marks nothing: in "A && B &c" only the single one counts, giving C. An
    // ampersand at the very end has no character to mark and gives 0. The label keeps its
    // ampersands and loses only the tab and what follows.
    const Case cases[] = {
        {"&New Scene\tCtrl+N", U'N', "&New Scene", "Ctrl+N"},
        {"E&xit", U'X', "E&xit", ""},
        {"Save && Quit", 0, "Save && Quit", ""},
        {"A && B &c", U'C', "A && B &c", ""},
        {"Ends with &", 0, "Ends with &", ""},
        {"&1 doc.lsc", U'1', "&1 doc.lsc", ""},
        {"Delete\tBackspace", 0, "Delete", "Backspace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(menuMnemonic(c.text), c.mnemonic);
        EXPECT_EQ(menuLabel(c.text), c.label);
        EXPECT_EQ(menuShortcut(c.text), c.shortcut);
    }
}

}  // namespace
