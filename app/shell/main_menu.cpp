/*
 * Turns constant tables of rows into the main frame's menu bar, and hands out a separate table of
 * keyboard shortcuts. buildMainMenu walks the bar's tables and lets fill append each row, which
 * calls itself for a submenu. The two tables meet only in the command ids: the shortcut text in a
 * menu row is a label, and a key combination works through this accelerator table only if it has a
 * row there. The tables are constant, so each build starts from the same rows and gives a new
 * menu.
 */
#include "app/shell/main_menu.h"

#include <string>

namespace {

// Id 0 together with a null text is what fill recognises as a separator, so a command row needs a
// text.
constexpr MainMenuRow kSeparator{};

// VelloranApp::openRecent subtracts 201 from the id to get the position in the recent list, so 203
// means position 2.
constexpr MainMenuRow kRecentRows[] = {
    {201, "<none>"},
};

// VelloranApp::onFileCommand switches on these numbers, so an id changed here must change there
// too; 1012, for example, leads to collectFilesCommand.
constexpr MainMenuRow kFileRows[] = {
    {1001, "&New Scene", "Ctrl+N"},
    {1002, "&Open Scene...", "Ctrl+O"},
    {kSubmenuRow, "Open Recent Scenes", nullptr, kRecentRows},
    kSeparator,
    {1006, "&Close", "Ctrl+W"},
    {1007, "&Save Scene", "Ctrl+S"},
    {1008, "Save Scene As..."},
    {1009, "Save Picture..."},
    {1010, "Revert to Saved"},
    kSeparator,
    {1012, "&Collect Files...", "Ctrl+Shift+C"},
    kSeparator,
    {1014, "Render &Frame", "Ctrl+R"},
    kSeparator,
    {1016, "Preferences..."},
    {1018, "E&xit"},
};

// Cut, Copy, Paste and Delete show keys that have no row in kShortcuts, so the accelerator table
// does not translate them.
constexpr MainMenuRow kEditRows[] = {
    {2001, "&Undo", "Ctrl+Z"},
    {2002, "&Redo", "Ctrl+Y"},
    kSeparator,
    {2004, "Cu&t", "Ctrl+X"},
    {2005, "&Copy", "Ctrl+C"},
    {2006, "&Paste", "Ctrl+V"},
    {2007, "Paste On &New Layer"},
    kSeparator,
    {2009, "&Delete", "Backspace"},
    {2010, "Clear Objects"},
    {2011, "Clear Scene"},
    {2012, "Clear Background"},
    kSeparator,
    {2014, "Duplicate", "Ctrl+D"},
    {2015, "Select All", "Ctrl+A"},
    {2016, "Select Invisible"},
    {2017, "Deselect All"},
    kSeparator,
    {2019, "Move To 3D Center"},
};

// Stands before kObjectRows because the submenu row there takes a span of this array.
constexpr MainMenuRow kPrimitiveRows[] = {
    {7001, "Sphere", "Ctrl+P"},
    {7002, "Plane (Wall)"},
    {7003, "Plane (Floor)"},
    {7004, "Cube"},
    {7005, "Slab"},
    {7006, "Cylinder"},
    {7007, "Cone"},
    {7008, "Torus"},
    {7009, "Pyramid (3)"},
    {7010, "Pyramid (4)"},
};

// Display order follows the rows and not the ids: 3021 sits between 3006 and 3008.
constexpr MainMenuRow kObjectRows[] = {
    {3001, "Reset Object Transform"},
    kSeparator,
    {3003, "Create 3D Text...", "Ctrl+T"},
    {3004, "Create 3D Lathe Object...", "Ctrl+L"},
    {kSubmenuRow, "Create 3D Primitive", nullptr, kPrimitiveRows},
    {3006, "Create 3D Null"},
    {3021, "Create Flag"},
    kSeparator,
    {3008, "Import Image Object...", "Ctrl+Shift+I"},
    {3009, "Import Folder of Images...", "Ctrl+Shift+F"},
    kSeparator,
    {3011, "Import Illustrator File...", "Ctrl+F"},
    {3012, "Import 3D Model...", "Ctrl+I"},
    {3013, "Export 3D Model...", "Ctrl+E"},
    kSeparator,
    {3015, "Convert To Lathe Object"},
    {3016, "Convert Text To Outlines"},
};

// Item 4001 + i shows the panel at position i of the frame manager's menu panel list.
constexpr MainMenuRow kPanelRows[] = {
    {4001, "Output Settings"},
    {4002, "3D Preview"},
    {4003, "Object List"},
    {4004, "Object Controls"},
    {4005, "Object Drawing"},
    {4006, "Object Styles"},
    {4007, "Material Editor"},
    {4008, "Material Docks"},
    {4009, "Material Splits"},
    {4010, "Material Swatches"},
    {4011, "Light Editor"},
    {4012, "Light Swatches"},
    {4013, "Lighting Style Swatches"},
    {4014, "Animation Controls"},
    {4015, "Batch Project Rendering"},
    {4016, "Forces"},
};

// The client window lists the open documents below these two.
constexpr MainMenuRow kWindowRows[] = {
    {5001, "About..."},
    {5002, "Help..."},
};

// The order is fixed by kWindowMenuPosition: Window has to stay at index 4, counted from 0.
constexpr MainMenuTable kBar[] = {
    {"&File", kFileRows},   {"&Edit", kEditRows},     {"&Object", kObjectRows},
    {"&Panel", kPanelRows}, {"&Window", kWindowRows},
};

constexpr uint32_t letter(char c) {
    // Holds for capitals only and relies on consecutive key codes: 'R' gives kLetterA + 17.
    return plat::key::kLetterA + static_cast<uint32_t>(c - 'A');
}

// Control with a letter, Alt up, Shift up but for Control+Shift+G. Control+P sends 3005, which no
// item carries: the Object commands pass it on like the others.
constexpr vlAccelerator kShortcuts[] = {
    {letter('R'), true, false, false, 1014}, {letter('A'), true, false, false, 2015},
    {letter('D'), true, false, false, 2014}, {letter('E'), true, false, false, 3013},
    {letter('F'), true, false, false, 3011}, {letter('I'), true, false, false, 3012},
    {letter('L'), true, false, false, 3004}, {letter('P'), true, false, false, 3005},
    {letter('N'), true, false, false, 1001}, {letter('O'), true, false, false, 1002},
    {letter('S'), true, false, false, 1007}, {letter('T'), true, false, false, 3003},
    {letter('W'), true, false, false, 1006}, {letter('Y'), true, false, false, 2002},
    {letter('Z'), true, false, false, 2001}, {letter('G'), true, false, false, 3017},
    {letter('G'), true, true, false, 3018},
};

// Appends the rows in order and stops at the first failure, leaving the rows already added in
// place; the caller then destroys the menu.
bool fill(plat::Menu menu, std::span<const MainMenuRow> rows) {
    for (const MainMenuRow& row : rows) {
        bool ok = false;
        if (row.id == 0 && !row.text) {
            ok = plat::appendMenu(menu, plat::mf::kSeparator, 0, "");
        } else if (row.id == kSubmenuRow) {
            const plat::Menu sub = plat::createPopupMenu();
            // The submenu is filled before it is attached, so on failure it still belongs to this
            // call and is destroyed here.
            ok = fill(sub, row.submenu) &&
                 plat::appendMenu(menu, plat::mf::kPopup, 0, row.text, sub);
            if (!ok) plat::destroyMenu(sub);
        } else {
            std::string text = row.text;
            // Save Scene becomes "&Save Scene\tCtrl+S"; a row without a shortcut gets no tab.
            if (row.shortcut) text += std::string("\t") + row.shortcut;
            ok = plat::appendMenu(menu, plat::mf::kEnabled, row.id, text);
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::span<const MainMenuTable> mainMenuTables() {
    return kBar;
}

std::span<const vlAccelerator> mainAcceleratorRows() {
    return kShortcuts;
}

plat::Menu buildMainMenu() {
    const plat::Menu bar = plat::createMenu();
    for (const MainMenuTable& table : kBar) {
        const plat::Menu popup = plat::createPopupMenu();
        if (!fill(popup, table.rows) ||
            !plat::appendMenu(bar, plat::mf::kPopup, 0, table.title, popup)) {
            // This popup is not attached yet, so it needs its own destroy call beside the bar's.
            plat::destroyMenu(popup);
            plat::destroyMenu(bar);
            return nullptr;
        }
    }
    return bar;
}

plat::Menu loadMenuResource(int id) {
    // Null can also mean that building the known menu failed.
    return id == kMainMenuResource ? buildMainMenu() : nullptr;
}

std::unique_ptr<vlAcceleratorTable> loadAcceleratorTable(int id) {
    if (id != kMainAcceleratorTable) return nullptr;
    // The new table gets its own copy of the rows.
    return std::make_unique<vlAcceleratorTable>(
        std::vector<vlAccelerator>(std::begin(kShortcuts), std::end(kShortcuts)));
}
