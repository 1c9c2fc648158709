/*
 * Checks the main menu resource and the accelerator table against literal expectations, so a
 * changed id, label, order or shortcut fails a test. The fixture loads a fresh menu bar for each
 * test, and a helper flattens one menu level into text lines that are compared whole. The shortcut
 * tests first look up key and modifier pairs in the table, then go from the table's rows back to
 * the item texts. The last test attaches the bar to a real frame window and lets an MDI client add
 * its documents to the Window menu.
 */
#include "app/shell/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menu/mdi_client.h"
#include "platform/menu/menu_bar.h"
#include "platform/window/native_window.h"

namespace {

using plat::Menu;

// A menu as "id text" lines, "-" for a separator, "> text" for a submenu; a '!' marks an item
// that does not start enabled and unchecked.
std::vector<std::string> listing(Menu m) {
    // Only one level is read: a submenu gives a single line, and its own items need another call
    // on the menu that subMenu returns.
    std::vector<std::string> out;
    for (const plat::MenuItem& item : plat::menuItems(m)) {
        std::string line;
        // The order of the cases matters: a separator shows neither id nor text, and a submenu
        // shows its text without an id, so only plain items pin their command number, as in "1006
        // &Close\tCtrl+W".
        if (item.flags & plat::mf::kSeparator)
            line = "-";
        else if (item.submenu)
            line = "> " + item.text;
        else
            line = std::to_string(item.id) + " " + item.text;
        if (item.flags & (plat::mf::kGrayed | plat::mf::kDisabled | plat::mf::kChecked))
            line += " !";
        out.push_back(line);
    }
    return out;
}

// Loading per test matters because the window test changes the bar: its Window menu gains document
// entries that would break the exact listings of the other tests.
class MainMenuTest : public ::testing::Test {
  protected:
    void SetUp() override { bar = loadMenuResource(kMainMenuResource); }
    void TearDown() override { plat::destroyMenu(bar); }
    Menu bar = nullptr;
};

TEST_F(MainMenuTest, TheBarHoldsTheFiveMenusInOrder) {
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(plat::isMenuBar(bar));
    EXPECT_EQ(listing(bar), (std::vector<std::string>{"> &File", "> &Edit", "> &Object", "> &Panel",
                                                      "> &Window"}));
    // An id with no menu resource must give null rather than an empty menu.
    EXPECT_EQ(loadMenuResource(101), nullptr);
}

TEST_F(MainMenuTest, EachMenuHoldsItsItemsIdsAndShortcutTexts) {
    // The tab divides the label from the shortcut text. Both are part of the comparison, as is the
    // place of every separator.
    const std::vector<std::string> file = {
        "1001 &New Scene\tCtrl+N",
        "1002 &Open Scene...\tCtrl+O",
        "> Open Recent Scenes",
        "-",
        "1006 &Close\tCtrl+W",
        "1007 &Save Scene\tCtrl+S",
        "1008 Save Scene As...",
        "1009 Save Picture...",
        "1010 Revert to Saved",
        "-",
        "1012 &Collect Files...\tCtrl+Shift+C",
        "-",
        "1014 Render &Frame\tCtrl+R",
        "-",
        "1016 Preferences...",
        "1018 E&xit",
    };
    const std::vector<std::string> edit = {
        "2001 &Undo\tCtrl+Z",
        "2002 &Redo\tCtrl+Y",
        "-",
        "2004 Cu&t\tCtrl+X",
        "2005 &Copy\tCtrl+C",
        "2006 &Paste\tCtrl+V",
        "2007 Paste On &New Layer",
        "-",
        "2009 &Delete\tBackspace",
        "2010 Clear Objects",
        "2011 Clear Scene",
        "2012 Clear Background",
        "-",
        "2014 Duplicate\tCtrl+D",
        "2015 Select All\tCtrl+A",
        "2016 Select Invisible",
        "2017 Deselect All",
        "-",
        "2019 Move To 3D Center",
    };
    const std::vector<std::string> object = {
        "3001 Reset Object Transform",
        "-",
        "3003 Create 3D Text...\tCtrl+T",
        "3004 Create 3D Lathe Object...\tCtrl+L",
        "> Create 3D Primitive",
        "3006 Create 3D Null",
        "3021 Create Flag",
        "-",
        "3008 Import Image Object...\tCtrl+Shift+I",
        "3009 Import Folder of Images...\tCtrl+Shift+F",
        "-",
        "3011 Import Illustrator File...\tCtrl+F",
        "3012 Import 3D Model...\tCtrl+I",
        "3013 Export 3D Model...\tCtrl+E",
        "-",
        "3015 Convert To Lathe Object",
        "3016 Convert Text To Outlines",
    };
    const std::vector<std::string> primitive = {
        "7001 Sphere\tCtrl+P", "7002 Plane (Wall)", "7003 Plane (Floor)", "7004 Cube",
        "7005 Slab",           "7006 Cylinder",     "7007 Cone",          "7008 Torus",
        "7009 Pyramid (3)",    "7010 Pyramid (4)",
    };
    const std::vector<std::string> panel = {
        "4001 Output Settings",
        "4002 3D Preview",
        "4003 Object List",
        "4004 Object Controls",
        "4005 Object Drawing",
        "4006 Object Styles",
        "4007 Material Editor",
        "4008 Material Docks",
        "4009 Material Splits",
        "4010 Material Swatches",
        "4011 Light Editor",
        "4012 Light Swatches",
        "4013 Lighting Style Swatches",
        "4014 Animation Controls",
        "4015 Batch Project Rendering",
        "4016 Forces",
    };
    const std::vector<std::string> window = {"5001 About...", "5002 Help..."};
    EXPECT_EQ(listing(plat::subMenu(bar, 0)), file);
    // Positions count from zero and include separators and submenus. In File, New Scene is 0 and
    // Open Scene is 1, so the recent list is 2; in Object, the separator at 1 pushes the
    // primitives to 4.
    EXPECT_EQ(listing(plat::subMenu(plat::subMenu(bar, 0), 2)),
              std::vector<std::string>{"201 <none>"});
    EXPECT_EQ(listing(plat::subMenu(bar, 1)), edit);
    EXPECT_EQ(listing(plat::subMenu(bar, 2)), object);
    EXPECT_EQ(listing(plat::subMenu(plat::subMenu(bar, 2), 4)), primitive);
    EXPECT_EQ(listing(plat::subMenu(bar, 3)), panel);
    // Ties the constant to the real layout: it has to pick the fifth menu, index 4, because the
    // MDI client below is given the menu at that position.
    EXPECT_EQ(listing(plat::subMenu(bar, kWindowMenuPosition)), window);
}

TEST_F(MainMenuTest, ControlLettersSendTheirCommandsAndOtherShortcutsStayKeys) {
    std::unique_ptr<vlAcceleratorTable> table = loadAcceleratorTable(kMainAcceleratorTable);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(loadAcceleratorTable(kMainMenuResource), nullptr);
    const uint32_t control = plat::mod::kControl;
    const uint32_t shift = plat::mod::kShift;
    struct Case {
        char letter;
        uint32_t modifiers;
        // The command the table must answer, or -1 when the pair has no entry.
        int32_t command;
    };
    // Modifiers must match exactly: G with Control gives 3017, with Shift added 3018, and with Alt
    // instead of Shift nothing. Control+X, C and V are shown on Edit items yet must have no entry,
    // so a shortcut text alone does not imply a table row.
    const Case cases[] = {
        {'R', control, 1014},
        {'A', control, 2015},
        {'D', control, 2014},
        {'E', control, 3013},
        {'F', control, 3011},
        {'I', control, 3012},
        {'L', control, 3004},
        {'P', control, 3005},
        {'N', control, 1001},
        {'O', control, 1002},
        {'S', control, 1007},
        {'T', control, 3003},
        {'W', control, 1006},
        {'Y', control, 2002},
        {'Z', control, 2001},
        {'G', control, 3017},
        {'G', control | shift, 3018},
        {'G', control | plat::mod::kAlt, -1},
        {'C', control | shift, -1},
        {'I', control | shift, -1},
        {'F', control | shift, -1},
        {'X', control, -1},
        {'C', control, -1},
        {'V', control, -1},
        {'N', control | plat::mod::kAlt, -1},
        {'N', 0, -1},
        {'S', shift, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << " modifiers " << c.modifiers);
        // Letters become key codes by their distance from A: 'R' is 17 places on, so the lookup
        // uses kLetterA + 17.
        EXPECT_EQ(table->commandFor(plat::key::kLetterA + uint32_t(c.letter - 'A'), c.modifiers),
                  c.command);
    }
}

// Runs from table to menu only; an item whose shortcut has no table row is not noticed here.
TEST_F(MainMenuTest, EveryShortcutOnAnItemNamesItsTableEntry) {
    // Control+P sends 3005, Control+G and Control+Shift+G 3017 and 3018, which no item carries;
    // every other entry is shown on its item.
    for (const vlAccelerator& a : mainAcceleratorRows()) {
        if (a.command == 3005 || a.command == 3017 || a.command == 3018) continue;
        const std::string text = plat::menuItemText(bar, a.command, 0);
        SCOPED_TRACE(text);
        // Builds a plain "Ctrl+" text, so 17 past kLetterA gives "Ctrl+R". A row that also needs
        // Shift would not match unless it is skipped above.
        const std::string expected =
            std::string("Ctrl+") + char('A' + (a.key - plat::key::kLetterA));
        EXPECT_EQ(plat::menuShortcut(text), expected);
    }
    // Guards the skip list: once an item carries one of these ids, its state is no longer -1 and
    // the exception has to be reconsidered.
    for (int32_t id : {3005, 3017, 3018})
        EXPECT_EQ(plat::menuItemState(bar, id, 0), -1) << id;
}

int64_t frameProc(plat::Window w, uint32_t m, uint64_t wp, int64_t lp) {
    return plat::defaultWindowProc(w, m, wp, lp);
}

TEST_F(MainMenuTest, TheWindowMenuListsTwoDocumentsFromTheFirstDocumentCommand) {
    plat::registerWindowClass("mainMenuFrame", frameProc, false);
    plat::CreateParams p;
    p.className = "mainMenuFrame";
    p.width = 800;
    p.height = 600;
    const plat::Window frame = plat::createWindow(p);
    ASSERT_TRUE(plat::setWindowMenu(frame, bar));
    const Menu windowMenu = plat::subMenu(bar, kWindowMenuPosition);
    const plat::Window client =
        plat::createMdiClient(frame, windowMenu, kFirstDocumentCommand, kMdiClientId);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(plat::windowId(client), kMdiClientId);
    // The same parameters are reused, so both children share the frame's window class and differ
    // only in title.
    p.title = "Scene Frame";
    p.width = 300;
    p.height = 200;
    p.x = p.y = plat::kMdiDefaultPosition;
    plat::createMdiChild(client, p);
    p.title = "Untitled";
    plat::createMdiChild(client, p);
    // Documents follow a separator and are numbered in creation order from 5004. The second child
    // carries the '!' mark, the first does not.
    EXPECT_EQ(listing(windowMenu),
              (std::vector<std::string>{"5001 About...", "5002 Help...", "-", "5004 &1 Scene Frame",
                                        "5005 &2 Untitled !"}));
    plat::destroyWindow(frame);
    plat::unregisterWindowClass("mainMenuFrame");
}

}  // namespace
