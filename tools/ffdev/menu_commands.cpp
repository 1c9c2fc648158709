#include "tools/ffdev/menu_commands.h"

#include <cstdio>
#include <span>
#include <string>

#include "app/shell/app_command_table.h"
#include "app/shell/frame_panels.h"
#include "app/shell/main_menu.h"
#include "platform/window/message.h"
#include "toolkit/vl_event.h"

namespace {

// A menu's or item's text as the screen shows it: without the '&' that marks the underlined letter.
std::string shownText(const char* text) {
    std::string shown;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c != '&') shown += *c;
    return shown;
}

// A shortcut as the pages spell it: "Ctrl+Shift+C" is "Control+Shift+C".
std::string pageKey(const char* shortcut) {
    std::string key = shortcut;
    if (key.rfind("Ctrl+", 0) == 0) key = "Control+" + key.substr(5);
    return key;
}

void listRows(const std::string& menu, const std::string& prefix,
              std::span<const MainMenuRow> rows) {
    for (const MainMenuRow& row : rows) {
        if (row.text == nullptr) continue;  // a separator
        const std::string item = prefix + shownText(row.text);
        if (row.id == kSubmenuRow) {
            std::printf("menu\t%s\t%s\t\n", menu.c_str(), item.c_str());
            listRows(menu, item + " \xe2\x80\xba ", row.submenu);
        } else {
            std::printf("menu\t%s\t%s\t%s\n", menu.c_str(), item.c_str(),
                        row.shortcut ? pageKey(row.shortcut).c_str() : "");
        }
    }
}

// The key's name, or empty for a key of no name on the keyboard.
std::string keyName(uint32_t key) {
    if (key == kKeyDelete) return "Delete";
    if (key == plat::key::kBackspace) return "Backspace";
    if (key == plat::key::kEscape) return "Escape";
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key));
    if (key == ',') return ",";
    return "";
}

}  // namespace

int menuCommandsCommand(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: ffdev menu-commands\n");
        return 2;
    }
    // "menu, menu title, item (a submenu's items after its name and ›), shortcut shown".
    for (const MainMenuTable& table : mainMenuTables())
        listRows(shownText(table.title), "", table.rows);
    // "key, key with its modifiers, the command's name": the keys the main window runs, Shift
    // and Alt named only where the key asks for them.
    for (const AppKey& row : appKeys()) {
        const std::string name = keyName(row.key);
        const AppCommand* command = row.command != 0 ? findAppCommand(row.command) : nullptr;
        if (name.empty() || command == nullptr) continue;
        std::string key = row.control ? "Control+" : "";
        if (row.shift == 1) key += "Shift+";
        if (row.alt == 1) key += "Alt+";
        std::printf("key\t%s\t%s\n", (key + name).c_str(), command->item);
    }
    // The shortcuts the main loop translates before a key reaches any window: Shift and Alt
    // named where they are held.
    for (const vlAccelerator& row : mainAcceleratorRows()) {
        const std::string name = keyName(row.key);
        const AppCommand* command = findAppCommand(row.command);
        if (name.empty() || command == nullptr) continue;
        std::string key = row.control ? "Control+" : "";
        if (row.shift) key += "Shift+";
        if (row.alt) key += "Alt+";
        std::printf("key\t%s\t%s\n", (key + name).c_str(), command->item);
    }
    // "panel, Panel menu item, tab": each item of the Panel menu with the tab of the panel it
    // brings forward.
    for (const MainMenuTable& table : mainMenuTables()) {
        if (shownText(table.title) != "Panel") continue;
        for (const MainMenuRow& row : table.rows) {
            const int place = row.id - kFirstPanelCommand;
            if (row.text == nullptr || place < 0 || place >= kMenuPanelCount) continue;
            std::printf("panel\t%s\t%s\n", shownText(row.text).c_str(),
                        kFramePanels[kMenuPanels[place]].title);
        }
    }
    return 0;
}
