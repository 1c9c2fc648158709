#pragma once

#include <memory>
#include <span>

#include "platform/menu/menu.h"
#include "toolkit/vl_accelerator_table.h"

// The main frame's menu bar (menu resource 100) and its shortcuts (accelerator table 209), kept as
// tables: one row per item and one row per shortcut, so every command id is in one visible place.

constexpr int kMainMenuResource = 100;
constexpr int kMainAcceleratorTable = 209;
// The Window menu's position on the bar, the id of the client window that lists the documents in
// it, and the command id of the first listed document.
constexpr int kWindowMenuPosition = 4;
constexpr int kMdiClientId = 3244;
constexpr int kFirstDocumentCommand = 5004;

// One item of a menu: a command (id and text, the shortcut shown at the right or null), a
// separator (id 0, no text), or a submenu (id kSubmenuRow, with its rows).
constexpr int kSubmenuRow = -1;
struct MainMenuRow {
    int id = 0;
    const char* text = nullptr;
    const char* shortcut = nullptr;
    std::span<const MainMenuRow> submenu = {};
};

struct MainMenuTable {
    const char* title;
    std::span<const MainMenuRow> rows;
};

// The five menus of the bar in order: File, Edit, Object, Panel, Window.
std::span<const MainMenuTable> mainMenuTables();
// Every shortcut the main loop translates; all are Control with a letter.
std::span<const vlAccelerator> mainAcceleratorRows();

// Builds the menu bar from the tables: each item's text and shortcut joined by a tab, all items
// enabled and unchecked. The caller owns the menu (plat::destroyMenu).
plat::Menu buildMainMenu();
// The menu of a resource id (only kMainMenuResource exists); null for any other.
plat::Menu loadMenuResource(int id);
// The shortcuts of a table id (only kMainAcceleratorTable exists); null for any other.
std::unique_ptr<vlAcceleratorTable> loadAcceleratorTable(int id);
