#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A menu: a menu bar or a drop-down list of items. The handle is a number never given twice, so a
// handle kept after its menu was destroyed is simply no menu any more. Null is no menu.
struct MenuTag;
using Menu = MenuTag*;

// Item flags. An item is found by its command id, or by its position when kByPosition is set in
// the flags of the call that looks it up.
namespace mf {
constexpr uint32_t kEnabled = 0x0;
constexpr uint32_t kGrayed = 0x1;    // cannot be chosen, drawn grey
constexpr uint32_t kDisabled = 0x2;  // cannot be chosen, drawn as usual
constexpr uint32_t kChecked = 0x8;
constexpr uint32_t kPopup = 0x10;  // opens a submenu
constexpr uint32_t kByPosition = 0x400;
constexpr uint32_t kSeparator = 0x800;
}  // namespace mf

// One item as the menu holds it. The text marks its mnemonic with '&' ("&&" is a plain '&'); a
// tab parts the label from the shortcut shown at the right.
struct MenuItem {
    int id = 0;
    std::string text;
    uint32_t flags = 0;
    Menu submenu = nullptr;
};

Menu createMenu();
Menu createPopupMenu();
// Destroys the menu and every submenu it holds; a submenu destroyed on its own leaves its item
// in the parent without a submenu. False for no menu.
bool destroyMenu(Menu menu);
bool isMenu(Menu menu);
// Whether the menu was made as a menu bar.
bool isMenuBar(Menu menu);

// Adds an item at the end. A kPopup item takes the submenu (which then belongs to this menu); a
// kSeparator item needs neither id nor text.
bool appendMenu(Menu menu, uint32_t flags, int id, const std::string& text, Menu submenu = nullptr);
// Adds an item before the given position; a position outside the list appends.
bool insertMenu(Menu menu, int position, uint32_t flags, int id, const std::string& text,
                Menu submenu = nullptr);
// Removes the item; deleteMenu also destroys its submenu, removeMenu hands it back to the caller.
bool deleteMenu(Menu menu, int item, uint32_t by);
bool removeMenu(Menu menu, int item, uint32_t by);
// Replaces the item's flags, id, text and submenu (a replaced submenu is destroyed).
bool modifyMenu(Menu menu, int item, uint32_t by, uint32_t flags, int id, const std::string& text,
                Menu submenu = nullptr);

// Look-ups by command also search the submenus, nearest first.
// Checks (flags holding mf::kChecked) or unchecks the item; the former check state, -1 for none.
int checkMenuItem(Menu menu, int item, uint32_t flags);
// Sets kEnabled, kGrayed or kDisabled (with kGrayed) from the flags; the former state, -1 for none.
int enableMenuItem(Menu menu, int item, uint32_t flags);
// The item's flags, -1 for no such item.
int menuItemState(Menu menu, int item, uint32_t by);
// The item's text, "" for none.
std::string menuItemText(Menu menu, int item, uint32_t by);

// -1 for no menu.
int menuItemCount(Menu menu);
// The command id at a position; -1 for a separator, a submenu or no item.
int menuItemId(Menu menu, int position);
Menu subMenu(Menu menu, int position);
// The items, for drawing and tests; empty for no menu.
std::vector<MenuItem> menuItems(Menu menu);

// The mnemonic letter of a text in upper case (0 for none) and the parts a tab divides.
char32_t menuMnemonic(const std::string& text);
std::string menuLabel(const std::string& text);
std::string menuShortcut(const std::string& text);

}  // namespace plat
