/*
 * Loads the main menu and the shortcut table and edits the menu's items by command id. The menu is
 * owned here from construction on; attach only puts it into the frame window. When the menu could
 * not be loaded, the editing methods do nothing.
 */
#include "app/shell/app_menu_bar.h"

#include "app/shell/main_menu.h"
#include "platform/menu/menu_bar.h"
#include "platform/window/native_window.h"
#include "toolkit/vl_accelerator_table.h"

namespace app_menu_bar_detail {

// The recent-scenes submenu's place in the File menu.
constexpr int kRecentPosition = 2;

}  // namespace app_menu_bar_detail

using namespace app_menu_bar_detail;

AppMainMenuBar::AppMainMenuBar()
    : menu_(loadMenuResource(kMainMenuResource)),
      accelerators_(loadAcceleratorTable(kMainAcceleratorTable)) {}

// A frame that still carries this menu gives it up first, so it is not left with a destroyed
// handle. A frame that is gone or carries another menu is not touched.
AppMainMenuBar::~AppMainMenuBar() {
    if (frame_ != nullptr && plat::isWindow(frame_) && plat::windowMenu(frame_) == menu_)
        plat::setWindowMenu(frame_, nullptr);
    if (menu_ != nullptr) plat::destroyMenu(menu_);
}

void AppMainMenuBar::attach(plat::Window frame) {
    frame_ = frame;
    if (menu_ != nullptr) plat::setWindowMenu(frame, menu_);
}

// Stays 0 until a menu has really been put into the frame.
int AppMainMenuBar::height() const {
    return frame_ != nullptr && plat::windowMenu(frame_) != nullptr ? plat::kMenuBarHeight : 0;
}

plat::Menu AppMainMenuBar::submenu(int position) const {
    return menu_ != nullptr ? plat::subMenu(menu_, position) : nullptr;
}

plat::Menu AppMainMenuBar::recentMenu() const {
    plat::Menu file = submenu(0);
    return file != nullptr ? plat::subMenu(file, kRecentPosition) : nullptr;
}

void AppMainMenuBar::enableItem(int id, bool enabled) {
    if (menu_ == nullptr) return;
    // Disabled items look as usual; they only cannot be chosen.
    plat::enableMenuItem(menu_, id, enabled ? plat::mf::kEnabled : plat::mf::kDisabled);
}

void AppMainMenuBar::checkItem(int id, bool checked) {
    if (menu_ == nullptr) return;
    plat::checkMenuItem(menu_, id, checked ? plat::mf::kChecked : 0);
}

void AppMainMenuBar::setRecentScenes(const std::vector<std::string>& names) {
    plat::Menu recent = recentMenu();
    if (recent == nullptr) return;
    // The items move up after each removal, so position 0 is deleted until none is left.
    while (plat::menuItemCount(recent) > 0)
        plat::deleteMenu(recent, 0, plat::mf::kByPosition);
    // Three names take 201, 202 and 203, and the clearing item then takes 204: its id depends on
    // the number of names. With no names the submenu stays empty.
    int id = 201;
    for (const std::string& name : names)
        plat::appendMenu(recent, 0, id++, name);
    if (!names.empty()) {
        plat::appendMenu(recent, plat::mf::kSeparator, 0, "");
        plat::appendMenu(recent, 0, id, "Clear Recent Scenes");
    }
}

void AppMainMenuBar::setWindowItems(const std::vector<std::string>& /*titles*/) {
    // The client window lists its documents in the Window menu itself.
}

void AppMainMenuBar::setItemText(int id, const std::string& text) {
    if (menu_ == nullptr || id <= 0) return;
    // A negative state means there is no such item. Otherwise the state is handed back with the
    // new text, because modifying an item replaces its flags and would lose its check mark or
    // disabled state.
    const int state = plat::menuItemState(menu_, id, 0);
    if (state < 0) return;
    plat::modifyMenu(menu_, id, 0, static_cast<uint32_t>(state), id, text);
}
