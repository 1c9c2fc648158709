// The swatch bin panels: bins built from the libraries and laid out for the panel's size,
// scrolling, selecting, the saved scroll position, and the "Swatch..." menus' commands on the
// libraries, their files and the scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/panels/lumi_light_style_panel.h"
#include "app/panels/lumi_lighting_style_panel.h"
#include "app/panels/lumi_material_style_panel.h"
#include "app/panels/swatch_panel_ui_state.h"
#include "app/panels/swatch_panels.h"
#include "app/shell/ui_strings.h"
#include "core/folders.h"
#include "materials/material_x.h"
#include "platform/cursor.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/swatch_library_files.h"
#include "project/version_signature.h"
#include "scene/light_x.h"
#include "scene/undo_history.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/factory_files.h"
#include "tests/support/recorded_cursors.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_string_table.h"

namespace lumi_swatch_panels_test {

namespace fs = std::filesystem;

// The panels' own size in the frame: a pane 300 wide, 390 pixels of bin.
const vlRect kPanelRect(0, 0, 316, 415);

// Fills the material, light and lighting style libraries, lays panels over them and checks what
// clicks, keys, scrolling and menu commands do to the cells, the records, their files and the
// scene. The builders place records in memory only; saveAll writes their files, so a test that
// checks a file's removal calls it first. Panels read the library when constructed, so records
// come before the panel unless a test is about refreshing. Commands are built by hand and passed
// to onCommand, and each dialog is recorded in questions and answered with the current value of
// answer.
class SwatchPanelsTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        // The interface texts, as the application hands them over at start-up.
        fillUiStrings(strings_);
        setUiStringTable(&strings_);
        // The answer is read when a dialog opens, so a test can change it between two commands on
        // the same panel.
        setModalDialogHook([this](vlModalDialog& dialog) {
            questions.push_back(dialog.itemText(11));
            dialog.press(answer);
        });
    }
    void TearDown() override {
        // The hook holds this and the string table is a member, so both are withdrawn before the
        // fixture ends.
        setModalDialogHook(nullptr);
        setUiStringTable(nullptr);
        SwatchFixture::TearDown();
    }

    // The default of -2, -2 gives the record the next cell in the bin; -1, -1 lists it in the
    // library without a place in the bin. The ready-made 50 by 50 thumbnail gives it a picture
    // without rendering.
    LumiStyle* material(const char* name, int row = -2, int column = -2) {
        auto* m = new MaterialX(&project(), name);
        auto* record = new LumiMaterialStyle(&project(), m, 1);
        record->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        return styleManagers().materials->list().place(record, row, column);
    }
    LumiStyle* light(const char* name) {
        // The light is made in the bin's own scene, so it does not count among the project's
        // lights.
        auto* l = new LightX(&lightBin(), name);
        auto* record = new LumiLightStyle(&lightBin(), l, 1);
        record->setThumbnail(std::make_unique<ImageThumbnail>(50, 50));
        return styleManagers().lights->list().place(record, -2, -2);
    }
    // A lighting style of two lights, named as given.
    LumiLightingStyle* lightingStyle(const char* name) {
        // The source scene ends with this function, so the style must keep lights of its own; the
        // apply test changes them through lightScene() after this scene is gone.
        SceneX lit("Lit");
        new LightX(&lit, "A");
        new LightX(&lit, "B");
        auto* style = new LumiLightingStyle(&project(), &lit);
        EXPECT_TRUE(style->rename(name));
        // The list hands back its base type; the cast holds because the record placed is the one
        // made just above.
        return static_cast<LumiLightingStyle*>(
            styleManagers().lightingStyles->list().place(style, -2, -2));
    }
    // Writes every binned record's file and the index of the manager.
    static void saveAll(LumiStyleManager& m) { ASSERT_EQ(m.writeSwatchIndex(nullptr, false), 0); }
    static bool fileOf(const SwatchKind& kind, const std::string& name) {
        return fs::exists(swatchPath(kind, name));
    }
    // The raw text of the index, one name to a line in list order, which lets a test check names
    // and order together.
    static std::string indexOf(const SwatchKind& kind) {
        return get(folderOf(kind) + kind.indexName);
    }
    // Menu items, scroll bar events, clicks and finished edits all take this form; the id names
    // the control, and the kind or value says what happened to it.
    static vlEvent command(int32_t id, int32_t value, int32_t kind = kEventCommand,
                           bool shift = false, bool alt = false) {
        vlEvent e;
        e.id = id;
        e.value = value;
        e.kind = kind;
        e.shift = shift;
        e.alt = alt;
        return e;
    }
    // Covers the whole list, including records that have no cell in the bin.
    static std::vector<std::string> names(const StyleList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i)
            out.emplace_back(list.at(i)->name());
        return out;
    }
    // Gives list order, not the order of the clicks, so the primary record has to be checked
    // separately.
    static std::vector<std::string> selected(const StyleList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.count(); ++i)
            if (list.at(i)->isSelected()) out.emplace_back(list.at(i)->name());
        return out;
    }

    std::vector<std::string> questions;
    int answer = 1;  // "Yes"

  private:
    vlStringTable strings_;
};

TEST_F(SwatchPanelsTest, TheMaterialBinShowsBinnedRecordsInAGridWithConsecutiveIds) {
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        material(name);
    material("Loose", -1, -1);  // listed outside the bin
    material("G");
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    const auto& cells = panel.swatches();
    // Eight records are listed but seven shown: the loose one gets no cell and leaves no gap, so G
    // follows F directly.
    ASSERT_EQ(cells.size(), 7u);
    EXPECT_EQ(panel.binLayout().columns, 5);
    const std::vector<std::string> shown = {"A", "B", "C", "D", "E", "F", "G"};
    for (size_t k = 0; k < cells.size(); ++k) {
        EXPECT_STREQ(cells[k]->record()->name(), shown[k].c_str());
        EXPECT_EQ(cells[k]->commandId(), 11200 + static_cast<int>(k));
        vlRect r;
        cells[k]->bounds(&r);
        // The pane of 300 takes five cells of 60. Cell 6, for example, stands at left 60 * (6 % 5)
        // = 60 and top 60 * (6 / 5) = 60.
        EXPECT_EQ(r.left(), 60 * static_cast<int>(k % 5)) << k;
        EXPECT_EQ(r.top(), 60 * static_cast<int>(k / 5)) << k;
        EXPECT_EQ(r.width(), 60);
    }
    int32_t row = 0;
    int32_t column = 0;
    cells[5]->binPosition(&row, &column);  // the sixth starts the second row
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    // Seven cells make two rows, 120 of the 390 pixels, so there is nothing to scroll.
    EXPECT_EQ(panel.scrollBar()->maximum(), 0);
    // The fixed controls stand where the layout puts them.
    vlRect r;
    panel.menu()->bounds(&r);
    // The menu runs from 196 to 311, leaving 5 pixels to the panel's edge, and the delete button
    // from 176 to 191, leaving 5 to the menu. The scroll bar takes the last 16 pixels.
    EXPECT_EQ(r.left(), 316 - 120);
    EXPECT_EQ(r.width(), 115);
    panel.deleteButton()->bounds(&r);
    EXPECT_EQ(r.left(), 316 - 140);
    EXPECT_EQ(r.top(), 6);
    EXPECT_EQ(r.width(), 15);
    panel.scrollBar()->bounds(&r);
    EXPECT_EQ(r.left(), 300);
    EXPECT_EQ(r.top(), 25);
}

TEST_F(SwatchPanelsTest, EveryMenuCarriesItsItemsUnderSwatch) {
    // Texts and ids run in parallel, separators included, so a moved item shows up as a mismatch
    // at its index.
    struct Case {
        std::unique_ptr<LumiSwatchPanel> panel;
        std::vector<std::string> texts;
        std::vector<int32_t> ids;
    };
    Case cases[3];
    cases[0] = {std::make_unique<LumiLightingStylePanel>(kPanelRect, nullptr),
                {"Save Lighting Style", "Apply Lighting Style", "---", "Duplicate Lighting Style",
                 "Delete Selected Lighting Styles", "---", "Clear Bin"},
                {10311, 10312, 9999, 10315, 10317, 9999, 10322}};
    // The light panel numbers its items from 1, unlike the other two, whose shared commands have
    // the same ids. A command must therefore use the constants of the panel it is sent to.
    cases[1] = {std::make_unique<LumiLightStylePanel>(kPanelRect, nullptr),
                {"Apply Swatch to Light", "---", "Duplicate Light Swatch",
                 "Delete Selected Swatches", "---", "Clear Bin"},
                {1, 9999, 2, 3, 9999, 4}};
    cases[2] = {std::make_unique<LumiMaterialStylePanel>(kPanelRect, nullptr),
                {"Duplicate Selected Materials", "Select All Unused", "Delete Selected Materials",
                 "---", "Clear Bin"},
                {10315, 10316, 10317, 9999, 10322}};
    for (Case& c : cases) {
        ASSERT_NE(c.panel, nullptr);
        vlMenu& menu = *c.panel->menu();
        // The count must match before the loop, since the menu's index is also used on the two
        // expected lists.
        ASSERT_EQ(menu.itemCount(), static_cast<int>(c.texts.size())) << c.panel->className();
        for (int i = 0; i < menu.itemCount(); ++i) {
            std::string text;
            menu.textAt(i, &text);
            EXPECT_EQ(text, c.texts[static_cast<size_t>(i)]) << c.panel->className();
            EXPECT_EQ(menu.itemAt(i)->id, c.ids[static_cast<size_t>(i)]) << text;
        }
        // The menu rests on index 0, yet what it shows is the fixed caption and not the text of
        // its first item.
        EXPECT_EQ(menu.selectedIndex(), 0);
        EXPECT_EQ(menu.shownText(), "Swatch...");
        EXPECT_STREQ(c.panel->deleteButton()->tooltipText(), "Delete the selected swatches");
    }
}

TEST_F(SwatchPanelsTest, TenLightingStylesScrollSevenRowsAPageOfThree) {
    for (int i = 0; i < 10; ++i)
        lightingStyle(("Style " + std::to_string(i)).c_str());
    // 300 pixels of bin below the button row.
    LumiLightingStylePanel panel(vlRect(0, 0, 316, 325), nullptr);
    vlScrollbar& bar = *panel.scrollBar();
    // Each style takes a row of 83. Three whole rows fit in 300 pixels, so the range is 10 - 3 = 7
    // and a page is 3.
    EXPECT_EQ(bar.maximum(), 7);
    EXPECT_EQ(bar.pageStep(), 3);
    const auto topOf = [&panel](int k) {
        vlRect r;
        panel.swatches()[static_cast<size_t>(k)]->bounds(&r);
        return r.top();
    };
    struct Step {
        const char* what;
        int32_t kind;
        int32_t value;
        int position;
    };
    // Each step starts where the last one ended: 0, then 1, 1 + 3 = 4, 4 - 1 = 3, 99 cut to 7, 7 -
    // 3 = 4, and back to 0.
    const Step steps[] = {
        {"a row down", kEventScrollLineDown, 0, 1}, {"a page down", kEventScrollPageDown, 0, 4},
        {"a row up", kEventScrollLineUp, 0, 3},     {"past the end", kEventScrollTo, 99, 7},
        {"a page up", kEventScrollPageUp, 0, 4},    {"to the top", kEventScrollTo, 0, 0},
    };
    for (const Step& s : steps) {
        vlEvent e = command(LumiSwatchPanel::kScrollBarId, s.value, s.kind);
        EXPECT_TRUE(panel.onCommand(e)) << s.what;
        EXPECT_EQ(bar.position(), s.position) << s.what;
        // Rows above the first visible one lie above the pane.
        EXPECT_EQ(topOf(0), -83 * s.position) << s.what;
        vlRect name;
        panel.nameField(2)->bounds(&name);
        // The fields move with their row: at position 4 the third row's name stands at 83 * (2 -
        // 4) = -166.
        EXPECT_EQ(name.top(), 83 * (2 - s.position)) << s.what;
        EXPECT_EQ(name.left(), 122) << s.what;
        // Rows out of view are hidden, fields and all, so redraws cost the visible rows only.
        EXPECT_EQ(panel.swatches()[0]->isHidden(), s.position > 0) << s.what;
        EXPECT_EQ(panel.nameField(0)->isHidden(), s.position > 0) << s.what;
        // The last row's top is 83 * (9 - position). At 6 that is 249, inside the 300 pixels, so
        // it shows in part; at 5 it is 332 and the row is hidden.
        EXPECT_EQ(panel.swatches()[9]->isHidden(), s.position < 6) << s.what;
    }
    // The bar is at 0 after the last step, so two notches bring it to row 2 and the first row to
    // -2 * 83.
    EXPECT_TRUE(panel.onMouseWheel(0, 2.0f));  // two notches down
    EXPECT_EQ(bar.position(), 2);
    EXPECT_EQ(topOf(0), -166);
}

TEST_F(SwatchPanelsTest, RowControlsNeverShareAnIdHoweverLongTheList) {
    for (int i = 0; i < 205; ++i)
        lightingStyle(("S" + std::to_string(i)).c_str());
    LumiLightingStylePanel panel(kPanelRect, nullptr);
    ASSERT_EQ(panel.swatches().size(), 205u);
    // With 205 rows the swatch, name and description ids would meet if each kind had too small a
    // range; the set would then hold fewer than 615.
    std::set<int32_t> ids;
    for (int k = 0; k < 205; ++k) {
        ids.insert(panel.swatches()[static_cast<size_t>(k)]->commandId());
        // A field reports under its window id.
        ids.insert(panel.nameField(k)->windowId());
        ids.insert(panel.descriptionField(k)->windowId());
    }
    EXPECT_EQ(ids.size(), 3u * 205u);
    // A click on the last row's cell selects that row's record, not another's.
    vlEvent click = command(panel.swatches()[204]->commandId(), 0);
    panel.onCommand(click);
    EXPECT_EQ(selected(styleManagers().lightingStyles->list()), std::vector<std::string>{"S204"});
}

TEST_F(SwatchPanelsTest, TheSavedPositionIsClampedByTheNextLayout) {
    for (int i = 0; i < 40; ++i)
        material(("M" + std::to_string(i)).c_str());
    // 8 rows of 60 in 390 pixels: one hidden.
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    // Forty cells in five columns are 8 rows, of which 6 fit whole in 390 pixels. The seventh
    // shows by half and still counts as hidden for the range, so the maximum is 8 - 6 = 2.
    ASSERT_EQ(panel.scrollBar()->maximum(), 2);
    LumiMaterialStylePanelUIState state;
    struct Case {
        int32_t stored;
        int after;
    };
    // A position in range is kept, one past the end becomes 2, and a negative one becomes 0. The
    // clamping is checked after refreshBins, since applying the state alone does not lay the bin
    // out.
    for (const Case& c : {Case{1, 1}, Case{50, 2}, Case{-6, 0}}) {
        state.binScrollPos = c.stored;
        swatch_panels::applyUIState(panel, state);
        panel.refreshBins(0);
        EXPECT_EQ(panel.scrollBar()->position(), c.after) << c.stored;
        // Overwritten with a value no layout can give, so the number read next must come from the
        // panel.
        state.binScrollPos = -1;
        swatch_panels::saveUIState(panel, state);
        EXPECT_EQ(state.binScrollPos, c.after) << c.stored;
    }
    // Deleting records on the last page brings the position back in range.
    panel.scrollBar()->setPosition(2);
    // A null record without adding clears the selection; the loop then adds the first 20 records
    // one at a time.
    styleManagers().materials->list().select(nullptr, false);
    for (int i = 0; i < 20; ++i)
        styleManagers().materials->list().select(styleManagers().materials->list().at(i), true);
    vlEvent remove = command(LumiSwatchPanel::kMenuId, LumiMaterialStylePanel::kDeleteItem);
    panel.onCommand(remove);
    EXPECT_EQ(panel.swatches().size(), 20u);
    // Twenty cells are left in four rows, 240 pixels, so the range shrinks to 0 and takes the
    // position of 2 with it.
    EXPECT_EQ(panel.scrollBar()->maximum(), 0);
    EXPECT_EQ(panel.scrollBar()->position(), 0);
}

TEST_F(SwatchPanelsTest, ClicksSelectAndShiftClicksToggle) {
    for (const char* name : {"A", "B", "C"})
        light(name);
    LumiLightStylePanel panel(kPanelRect, nullptr);
    StyleList& list = styleManagers().lights->list();
    struct Step {
        int k;
        bool shift;
        std::vector<std::string> selected;
        const char* primary;
    };
    // The steps run on one panel, each from the selection the last one left. A plain click
    // replaces the selection, Shift toggles one record, and the primary stays with the record
    // selected first until that one is dropped: with A and C selected, a Shift click on A makes C
    // the primary.
    const Step steps[] = {
        {1, false, {"B"}, "B"},     {2, true, {"B", "C"}, "B"}, {0, false, {"A"}, "A"},
        {2, true, {"A", "C"}, "A"}, {0, true, {"C"}, "C"},  // the first selected goes: the next
                                                            // becomes the first
    };
    for (const Step& s : steps) {
        vlEvent e = command(11200 + s.k, 0, kEventCommand, s.shift);
        // A click is acted on but reported as not used up, unlike the scroll events, for which
        // onCommand returns true.
        EXPECT_FALSE(panel.onCommand(e));
        EXPECT_EQ(selected(list), s.selected) << s.k;
        EXPECT_EQ(list.selectedCount(), static_cast<int>(s.selected.size()));
        for (int i = 0; i < list.count(); ++i) {
            if (std::string(list.at(i)->name()) == s.primary) {
                EXPECT_EQ(list.at(i)->selection(), LumiStyle::kPrimary) << s.k;
            }
        }
    }
    // Ids past the bin's cells are ignored.
    vlEvent beyond = command(11203, 0);
    panel.onCommand(beyond);
    EXPECT_EQ(selected(list), (std::vector<std::string>{"C"}));
    // The index follows a click.
    EXPECT_EQ(indexOf(kLightSwatches), "A\nB\nC\n");
}

TEST_F(SwatchPanelsTest, AClickOnEmptyMaterialBinSpaceClearsTheSelection) {
    LumiStyle* a = material("A");
    material("B");
    StyleList& list = styleManagers().materials->list();
    list.select(a, false);
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    // The pane reports a click that hit no cell under its own id. With value 1 the same id means a
    // drop, as the test of dropped materials uses it.
    vlEvent e = command(LumiMaterialStylePanel::kPaneId, vlControl::kClick);
    EXPECT_FALSE(panel.onCommand(e));
    EXPECT_TRUE(selected(list).empty());
    EXPECT_EQ(list.selectedCount(), 0);
}

TEST_F(SwatchPanelsTest, DeleteAsksFirstAndOnlyYesDeletes) {
    LumiMaterialManager& m = *styleManagers().materials;
    LumiStyle* a = material("A");
    material("B");
    saveAll(m);
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    struct Step {
        const char* what;
        bool select;
        int answer;
        int asked;
        std::vector<std::string> left;
    };
    // Deleting comes last because it ends the record that a points to; a later step could not
    // select it again.
    const Step steps[] = {
        {"nothing selected: no question", false, 1, 0, {"A", "B"}},
        {"No keeps it", true, 2, 1, {"A", "B"}},
        {"Yes deletes record and file", true, 1, 1, {"B"}},
    };
    for (const Step& s : steps) {
        questions.clear();
        answer = s.answer;
        if (s.select) m.list().select(a, false);
        // The button carries its own id and the click value, and leads to the same question as the
        // menu's delete item.
        vlEvent e = command(4, vlControl::kClick);  // the delete button
        panel.onCommand(e);
        // An ASSERT, because the first question is read right after it.
        ASSERT_EQ(static_cast<int>(questions.size()), s.asked) << s.what;
        if (s.asked > 0) {
            EXPECT_EQ(questions[0], LumiSwatchPanel::kDeleteQuestion) << s.what;
        }
        EXPECT_EQ(names(m.list()), s.left) << s.what;
        EXPECT_EQ(panel.swatches().size(), s.left.size()) << s.what;
    }
    EXPECT_FALSE(fileOf(kMaterialSwatches, "A"));
    EXPECT_TRUE(fileOf(kMaterialSwatches, "B"));
    EXPECT_EQ(indexOf(kMaterialSwatches), "B\n");
    // The text is compared in full, with \r as the line break the dialog uses.
    EXPECT_EQ(std::string(LumiSwatchPanel::kDeleteQuestion),
              "Are you sure you want to delete the selected\rswatch(es)? This will also delete "
              "them from the disk.\r\rThis cannot be undone.");
}

TEST_F(SwatchPanelsTest, BackspaceAndDeleteRunTheDeleteItem) {
    struct Case {
        uint32_t key;
        bool typed;
        int asked;
    };
    // A key press and a typed character can carry the same number, so the typed flag decides:
    // Backspace counts either way, the Delete code only as a key.
    const Case cases[] = {
        {8, false, 1},           // Backspace as a key
        {8, true, 1},            // Backspace as the character it types
        {kKeyDelete, false, 1},  // Delete
        {kKeyDelete, true, 0},   // the letter of the same code
        {'x', true, 0},
    };
    for (const Case& c : cases) {
        LumiStyle* s = light("L");
        styleManagers().lights->list().select(s, false);
        LumiLightStylePanel panel(kPanelRect, nullptr);
        questions.clear();
        // "No" keeps the record, so the number of questions alone tells whether the key reached
        // the delete item.
        answer = 2;
        vlEvent key;
        key.key = c.key;
        key.typed = c.typed;
        EXPECT_FALSE(panel.onKeyDown(key));
        EXPECT_EQ(static_cast<int>(questions.size()), c.asked) << c.key;
        // Each round adds a light named "L", so the bin is emptied to give the next round a single
        // record again.
        emptyBins();
    }
}

TEST_F(SwatchPanelsTest, ClearingTheLightingStyleBinDeletesItsFilesAndIndex) {
    LumiLightingStyleManager& m = *styleManagers().lightingStyles;
    lightingStyle("Dawn");
    lightingStyle("Dusk");
    // Writes the files and the index first, and the two checks after it make sure they exist, so
    // their absence at the end is the work of the command.
    saveAll(m);
    ASSERT_TRUE(fileOf(kLightingStyleSwatches, "Dawn"));
    ASSERT_EQ(indexOf(kLightingStyleSwatches), "Dawn\nDusk\n");
    LumiLightingStylePanel panel(kPanelRect, nullptr);

    // After "No" both records must remain; the same command is then answered with "Yes" on the
    // same panel.
    answer = 2;
    vlEvent no = command(LumiSwatchPanel::kMenuId, LumiLightingStylePanel::kClearItem);
    panel.onCommand(no);
    EXPECT_EQ(m.list().count(), 2);

    answer = 1;
    vlEvent yes = command(LumiSwatchPanel::kMenuId, LumiLightingStylePanel::kClearItem);
    panel.onCommand(yes);
    EXPECT_EQ(m.list().count(), 0);
    EXPECT_TRUE(panel.swatches().empty());
    EXPECT_FALSE(fileOf(kLightingStyleSwatches, "Dawn"));
    EXPECT_FALSE(fileOf(kLightingStyleSwatches, "Dusk"));
    EXPECT_EQ(indexOf(kLightingStyleSwatches), "");
}

TEST_F(SwatchPanelsTest, ClearBinWithAltEmptiesEveryBin) {
    const StyleManagers& m = styleManagers();
    // The panels are made by number: 8 for materials, 10 for lights and 11 for lighting styles.
    // Whichever panel receives the command, all the bins must end up empty.
    for (int own : {8, 10, 11}) {
        material("Gold");
        light("Key");
        lightingStyle("Noon");
        saveAll(*m.materials);
        saveAll(*m.lights);
        saveAll(*m.lightingStyles);
        std::unique_ptr<vlPanelChild> panel = swatch_panels::make(own, kPanelRect, nullptr);
        // The factory returns the general panel type. A cast to a reference throws if the number
        // gave some other panel, which ends the test instead of going on with a null pointer.
        auto& bin = dynamic_cast<LumiSwatchPanel&>(*panel);
        // The light panel's clear item has the id 4, while the material and lighting style panels
        // share 10322.
        const int32_t clear =
            own == 10 ? LumiLightStylePanel::kClearItem : LumiMaterialStylePanel::kClearItem;
        vlEvent e = command(LumiSwatchPanel::kMenuId, clear, kEventCommand, false, true);
        bin.onCommand(e);
        EXPECT_EQ(m.materials->list().count(), 0) << own;
        EXPECT_EQ(m.lights->list().count(), 0) << own;
        EXPECT_EQ(m.lightingStyles->list().count(), 0) << own;
        EXPECT_EQ(m.objectStyles->list().count(), 0) << own;
        EXPECT_FALSE(fileOf(kMaterialSwatches, "Gold")) << own;
        EXPECT_FALSE(fileOf(kLightSwatches, "Key")) << own;
        EXPECT_FALSE(fileOf(kLightingStyleSwatches, "Noon")) << own;
        EXPECT_TRUE(bin.swatches().empty()) << own;
        emptyBins();
    }
}

TEST_F(SwatchPanelsTest, ClearBinWithoutAltLeavesTheOtherBins) {
    const StyleManagers& m = styleManagers();
    material("Gold");
    light("Key");
    LumiLightStylePanel panel(kPanelRect, nullptr);
    vlEvent e = command(LumiSwatchPanel::kMenuId, LumiLightStylePanel::kClearItem);
    panel.onCommand(e);
    EXPECT_EQ(m.lights->list().count(), 0);
    // The command had neither Alt nor another panel, so the material stays in its bin.
    EXPECT_EQ(m.materials->list().count(), 1);
}

TEST_F(SwatchPanelsTest, SavingLightingStylesSelectsOnlyTheNewest) {
    LumiLightingStyleManager& m = *styleManagers().lightingStyles;
    // Gives the scene a light for the saved styles to hold.
    new LightX(&project(), "Key");
    LumiLightingStylePanel panel(kPanelRect, nullptr);
    for (int i = 0; i < 2; ++i) {
        vlEvent e = command(LumiSwatchPanel::kMenuId, LumiLightingStylePanel::kSaveItem);
        EXPECT_TRUE(panel.onCommand(e));
    }
    ASSERT_EQ(m.list().count(), 2);
    const std::string first = m.list().at(0)->name();
    const std::string second = m.list().at(1)->name();
    EXPECT_EQ(first.rfind("New Lighting Style", 0), 0u) << first;
    EXPECT_NE(first, second);
    // Two saves from an unchanged scene still need two names, and the second save must drop the
    // selection that the first one left.
    EXPECT_EQ(selected(m.list()), std::vector<std::string>{second});
    EXPECT_EQ(m.list().at(1)->row(), 1);
    EXPECT_TRUE(fileOf(kLightingStyleSwatches, second));
    // The panel was built over an empty bin, so two cells and a filled name field show that saving
    // rebuilt it.
    EXPECT_EQ(panel.swatches().size(), 2u);
    EXPECT_EQ(panel.nameField(1)->getText(), second);
}

TEST_F(SwatchPanelsTest, ApplyingALightingStyleIsOneUndoLevel) {
    LumiLightingStyleManager& m = *styleManagers().lightingStyles;
    LightX* key = new LightX(&project(), "Key");
    new LightX(&project(), "Fill");
    LumiLightingStyle* style = lightingStyle("Bright");
    style->lightScene()->light(0)->setIntensity(0.25);
    LumiLightingStylePanel panel(kPanelRect, nullptr);
    UndoHistory& undo = *project().undoHistory();
    // With a depth of 0 no level could be recorded and the position could not move as the loop
    // expects.
    ASSERT_GT(undo.depth(), 0);
    // The first round runs with nothing selected and is expected to add one level all the same;
    // the second applies the selected style.
    for (bool select : {false, true}) {
        m.list().select(select ? style : nullptr, false);
        const int before = undo.position();
        vlEvent e = command(LumiSwatchPanel::kMenuId, LumiLightingStylePanel::kApplyItem);
        panel.onCommand(e);
        EXPECT_EQ(undo.position(), before + 1) << select;
    }
    // The style's first light is called "A" and the scene's "Key", so the match goes by place and
    // not by name. The pointer is still good because the scene's own light was changed, and the
    // count stays at 2 because none was added.
    EXPECT_DOUBLE_EQ(key->intensity(), 0.25);
    EXPECT_EQ(project().lightCount(), 2);
}

TEST_F(SwatchPanelsTest, RenamingAStyleMovesItsFileAndRollsBackWhenTheMoveFails) {
    LumiLightingStyleManager& m = *styleManagers().lightingStyles;
    lightingStyle("Dawn");
    saveAll(m);
    LumiLightingStylePanel panel(kPanelRect, nullptr);
    vlEditField& field = *panel.nameField(0);

    field.setText("Dusk");
    // Setting the text alone renames nothing; the finished event from the field makes the panel
    // read it.
    vlEvent done = command(panel.nameFieldId(0), vlEditField::kFinished);
    panel.onCommand(done);
    EXPECT_STREQ(m.list().at(0)->name(), "Dusk");
    EXPECT_FALSE(fileOf(kLightingStyleSwatches, "Dawn"));
    EXPECT_TRUE(fileOf(kLightingStyleSwatches, "Dusk"));
    EXPECT_EQ(indexOf(kLightingStyleSwatches), "Dusk\n");

    // Something that is no swatch stands under the new name: the file cannot move, so the record
    // keeps the name its file has.
    fs::create_directories(folderOf(kLightingStyleSwatches) + "Noon.vli");
    // Cleared so that the single alert counted below belongs to the failed move.
    ff_test::alerts().clear();
    field.setText("Noon");
    panel.onCommand(done);
    // The record, the field, the file and the index must all agree on the old name, or the next
    // load would look for a file that is not there.
    EXPECT_STREQ(m.list().at(0)->name(), "Dusk");
    EXPECT_EQ(field.getText(), "Dusk");
    EXPECT_TRUE(fileOf(kLightingStyleSwatches, "Dusk"));
    EXPECT_TRUE(fs::is_directory(folderOf(kLightingStyleSwatches) + "Noon.vli"));
    EXPECT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(indexOf(kLightingStyleSwatches), "Dusk\n");
}

// A typed name becomes the swatch file's name: whatever is typed, the file stays in the
// library's folder, and a name that reads as a path is never used as it stands.
TEST_F(SwatchPanelsTest, TypedNamesThatReadAsPathsNeverLeaveTheLibraryFolder) {
    LumiLightingStyleManager& m = *styleManagers().lightingStyles;
    lightingStyle("Dawn");
    saveAll(m);
    LumiLightingStylePanel panel(kPanelRect, nullptr);
    vlEditField& field = *panel.nameField(0);
    // The folder's path ends in a separator, so the first parent_path only removes that and yields
    // the library folder itself.
    const fs::path folder = fs::path(folderOf(kLightingStyleSwatches)).parent_path();
    // Lists everything below the swatches folder except the direct entries of this library, so a
    // file written one level up, into a sister folder or into a new subfolder would change the
    // set.
    const std::set<fs::path> outsideBefore = [&] {
        std::set<fs::path> out;
        for (const auto& e : fs::recursive_directory_iterator(folder.parent_path()))
            if (e.path().parent_path() != folder) out.insert(e.path());
        return out;
    }();
    // These cover both kinds of slash, a parent step, a drive-like colon, a bare ".." and an
    // absolute path. All go to the same record, one after another, so each rename starts from the
    // name the last one produced.
    const char* const typed[] = {"../Escape", "sub/dir", "..\\Up", "a:b", "..", "/abs"};
    for (const char* name : typed) {
        SCOPED_TRACE(name);
        field.setText(name);
        vlEvent done = command(panel.nameFieldId(0), vlEditField::kFinished);
        panel.onCommand(done);
        const std::string now = m.list().at(0)->name();
        EXPECT_NE(now, name);
        EXPECT_EQ(now.find('/'), std::string::npos) << now;
        EXPECT_EQ(now.find('\\'), std::string::npos) << now;
        const fs::path file = swatchPath(kLightingStyleSwatches, now);
        // Checks that the file really moved to the altered name and lies directly in the library
        // folder.
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(file.parent_path(), folder);
    }
    std::set<fs::path> outsideAfter;
    for (const auto& e : fs::recursive_directory_iterator(folder.parent_path()))
        if (e.path().parent_path() != folder) outsideAfter.insert(e.path());
    EXPECT_EQ(outsideAfter, outsideBefore);
}

TEST_F(SwatchPanelsTest, ADescriptionIsStoredAndSavedUnlessTooLong) {
    LumiLightingStyleManager& m = *styleManagers().lightingStyles;
    LumiLightingStyle* style = lightingStyle("Dawn");
    saveAll(m);
    LumiLightingStylePanel panel(kPanelRect, nullptr);
    vlEditField& field = *panel.descriptionField(0);
    vlEvent done = command(panel.descriptionFieldId(0), vlEditField::kFinished);

    field.setText("Warm and low");
    panel.onCommand(done);
    EXPECT_EQ(style->description(), "Warm and low");
    // Nothing is saved by hand after the edit, so finding the text in the file shows that the
    // finished event wrote it.
    EXPECT_NE(get(swatchPath(kLightingStyleSwatches, "Dawn")).find("Warm and low"),
              std::string::npos);

    // A text of 255 characters is already too long and is refused whole, not cut: the style keeps
    // its former description.
    field.setText(std::string(255, 'x').c_str());
    panel.onCommand(done);
    EXPECT_EQ(style->description(), "Warm and low");
}

TEST_F(SwatchPanelsTest, DuplicatesGoToTheFirstFreeCellsAndAreSaved) {
    const StyleManagers& m = styleManagers();
    LumiStyle* a = material("A");
    LumiStyle* b = material("B");
    m.materials->list().select(a, false);
    m.materials->list().select(b, true);
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    vlEvent e = command(LumiSwatchPanel::kMenuId, LumiMaterialStylePanel::kDuplicateItem);
    panel.onCommand(e);
    ASSERT_EQ(m.materials->list().count(), 4);
    EXPECT_EQ(panel.swatches().size(), 4u);
    // The originals stay selected and the copies do not, so repeating the command would duplicate
    // the same two again.
    EXPECT_EQ(selected(m.materials->list()), (std::vector<std::string>{"A", "B"}));
    for (int i = 2; i < 4; ++i) {
        LumiStyle* copy = m.materials->list().at(i);
        EXPECT_EQ(copy->row(), 0);
        // A and B fill columns 0 and 1, so the copies at list places 2 and 3 get the columns of
        // the same numbers in row 0.
        EXPECT_EQ(copy->column(), i);
        EXPECT_TRUE(fileOf(kMaterialSwatches, copy->name())) << copy->name();
    }

    // Lights go through their own panel and item id, but the copy must reach the bin and the disk
    // in the same way.
    LumiStyle* key = light("Key");
    m.lights->list().select(key, false);
    LumiLightStylePanel lights(kPanelRect, nullptr);
    vlEvent dup = command(LumiSwatchPanel::kMenuId, LumiLightStylePanel::kDuplicateItem);
    lights.onCommand(dup);
    ASSERT_EQ(m.lights->list().count(), 2);
    EXPECT_EQ(lights.swatches().size(), 2u);
    EXPECT_TRUE(fileOf(kLightSwatches, m.lights->list().at(1)->name()));
}

TEST_F(SwatchPanelsTest, AMaterialDropOnEmptySpaceMovesTheSelectionToTheEnd) {
    StyleList& list = styleManagers().materials->list();
    LumiStyle* a = material("A");
    material("B");
    LumiStyle* c = material("C");
    LumiStyle* loose = material("Loose", -1, -1);
    LumiMaterialStylePanel panel(kPanelRect, nullptr);

    // A drop without a selection has nothing to move, so even the order of the list stays as it
    // was.
    vlEvent nothing = command(LumiMaterialStylePanel::kPaneId, 1);
    panel.onCommand(nothing);
    EXPECT_EQ(names(list), (std::vector<std::string>{"A", "B", "C", "Loose"}));

    list.select(a, false);
    list.select(loose, true);
    // The second drop finds the selected records at the end already; it must neither lose them nor
    // drop the selection.
    for (int drop = 0; drop < 2; ++drop) {
        vlEvent e = command(LumiMaterialStylePanel::kPaneId, 1);
        panel.onCommand(e);
        EXPECT_EQ(list.selectedCount(), 2) << drop;
        EXPECT_TRUE(a->isSelected() && loose->isSelected()) << drop;
        EXPECT_TRUE(loose->inBin()) << drop;
        // The moved records follow every other one in the bin.
        EXPECT_GT(a->row() * 5 + a->column(), c->row() * 5 + c->column()) << drop;
    }
    // The bin began with three cells; the loose material received the fourth when it was dropped
    // there.
    EXPECT_EQ(panel.swatches().size(), 4u);
    EXPECT_TRUE(fileOf(kMaterialSwatches, "A"));
    EXPECT_TRUE(fileOf(kMaterialSwatches, "Loose"));
}

TEST_F(SwatchPanelsTest, SelectAllUnusedAndTheShiftedRebuild) {
    StyleList& list = styleManagers().materials->list();
    material("Spare");
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    struct Case {
        const char* what;
        bool shift;
        int answer;
        int asked;
        int selected;
    };
    // Only Shift brings the question. "No" falls back to plain selecting, while "Yes" rebuilds and
    // selects nothing, hence the count of 0.
    const Case cases[] = {
        {"plain: selects", false, 1, 0, 1},
        {"Shift, No: selects", true, 2, 1, 1},
        {"Shift, Yes: rebuilds", true, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // The selection is cleared for each case, so the count at the end is the work of this
        // command alone.
        list.select(nullptr, false);
        questions.clear();
        answer = c.answer;
        vlEvent e = command(LumiSwatchPanel::kMenuId, LumiMaterialStylePanel::kSelectUnusedItem,
                            kEventCommand, c.shift);
        panel.onCommand(e);
        ASSERT_EQ(static_cast<int>(questions.size()), c.asked) << c.what;
        if (c.asked > 0) {
            EXPECT_EQ(questions[0], LumiMaterialStylePanel::kRebuildQuestion);
        }
        EXPECT_EQ(list.selectedCount(), c.selected) << c.what;
    }
    EXPECT_TRUE(fileOf(kMaterialSwatches, "Spare"));  // the rebuild saves the library
}

// Rebuilding every thumbnail is long work on the program's thread: the busy cursor shows from the
// start, turns once per record, and the arrow comes back at the end.
TEST_F(SwatchPanelsTest, TheShiftedRebuildTurnsTheBusyCursorOncePerRecord) {
    material("A");
    material("B");
    material("C");
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    RecordedCursors cursors;
    vlEvent e = command(LumiSwatchPanel::kMenuId, LumiMaterialStylePanel::kSelectUnusedItem,
                        kEventCommand, true);
    panel.onCommand(e);
    ASSERT_EQ(questions.size(), 1u);
    // 209 at the start, then 209, 210 and 211 for the three records, and the arrow at the end.
    EXPECT_EQ(cursors.shown, (std::vector<int>{209, 209, 210, 211, plat::kArrowCursor}));
    // "No" selects instead, and the cursor stays as it is.
    cursors.shown.clear();
    answer = 2;
    panel.onCommand(e);
    EXPECT_TRUE(cursors.shown.empty());
}

TEST_F(SwatchPanelsTest, AProjectRefreshRebuildsTheBinFromTheLibrary) {
    material("A");
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    // The address of the first cell tells a mere layout, which keeps the controls, from a rebuild.
    const LumiSwatchControl* first = panel.swatches()[0].get();
    panel.refreshBins(0);
    EXPECT_EQ(panel.swatches()[0].get(), first);  // a layout keeps the cells
    material("B");
    // The new record reaches the bin through the refresh step, which reads the library again; the
    // layout alone keeps the old cells.
    panel.run(PanelStep::refresh, 0);
    ASSERT_EQ(panel.swatches().size(), 2u);
    // Refreshing a second time must replace the cells, not add to them, so the count stays at 2.
    swatch_panels::refreshFromScene(panel);
    ASSERT_EQ(panel.swatches().size(), 2u);
    EXPECT_STREQ(panel.swatches()[1]->record()->name(), "B");
    // The panel can also be found by its number, 8, through the bin scroller lookup.
    EXPECT_EQ(swatchBinScroller(8), &panel);
}

// A first start's bins: the factory swatches the program is delivered with, seeded into an empty
// home and loaded, each material in a cell of its own in the index's order, with the thumbnail its
// file brought (nothing rendered again, nothing written back).
TEST_F(SwatchPanelsTest, AFirstStartShowsEveryFactorySwatchInTheMaterialBin) {
    ASSERT_TRUE(factory_files::makeProgramFolder(path("program")));
    // Points the program at the folder just made, before the set-up below copies its factory
    // swatches.
    setEnv("FACETFORGE_PROGRAM_DIR", path("program"));
    const std::string factory = factory_files::materialSwatchFolder();
    // The factory index gives the expected names and their order, so the test does not carry a
    // list of its own.
    const std::vector<std::string> delivered = readSwatchNameListIn(factory, kMaterialSwatches);
    ASSERT_GE(delivered.size(), 12u);
    // The fixture made the swatches folder; a first start finds none.
    fs::remove_all(fs::path(folderOf(kMaterialSwatches)).parent_path().parent_path());
    // Runs after the swatches folder was removed, so the seeding meets an empty home. An empty
    // result means that nothing failed.
    ASSERT_TRUE(setUpUserFolders(kProductName, false, false, false, false, false).empty());
    // Taken after the seeding and before the load, so a changed time at the end would mean that
    // loading wrote the file again.
    const auto written = fs::last_write_time(folderOf(kMaterialSwatches) + "Gold.vlm");

    ASSERT_EQ(loadAllSwatchLibraries(1), 0);
    LumiMaterialStylePanel panel(kPanelRect, nullptr);
    const auto& cells = panel.swatches();
    ASSERT_EQ(cells.size(), delivered.size());
    for (size_t k = 0; k < cells.size(); ++k) {
        SCOPED_TRACE(delivered[k]);
        EXPECT_STREQ(cells[k]->record()->name(), delivered[k].c_str());
        // A stale mark would call for another rendering; a thumbnail that is present, 50 wide and
        // not stale is the one from the file.
        EXPECT_FALSE(cells[k]->record()->isThumbnailStale());
        ASSERT_NE(cells[k]->record()->currentThumbnail(), nullptr);
        EXPECT_EQ(cells[k]->record()->currentThumbnail()->width(), 50);
    }
    EXPECT_EQ(fs::last_write_time(folderOf(kMaterialSwatches) + "Gold.vlm"), written);
    // The factory lighting and object styles fill their bins the same way.
    const auto factoryNames = [](const SwatchKind& kind) {
        return readSwatchNameListIn(
            factory_files::kSupportDir + "/Velloran Swatches/" + kind.subFolder, kind);
    };
    const std::vector<std::string> lightings = factoryNames(kLightingStyleSwatches);
    ASSERT_GE(lightings.size(), 3u);
    EXPECT_EQ(names(styleManagers().lightingStyles->list()), lightings);
    const std::vector<std::string> objectStyles = factoryNames(kObjectStyleSwatches);
    ASSERT_GE(objectStyles.size(), 3u);
    EXPECT_EQ(names(styleManagers().objectStyles->list()), objectStyles);
    // The message part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ff_test::alerts().empty()) << ff_test::alerts().front();
}

}  // namespace lumi_swatch_panels_test
