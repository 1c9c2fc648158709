// The object style bin: its grid of 74-pixel cells or its rows of names and notes, the scroll
// range, the saved names switch and the commands of its menu.

#include "app/panels/lumi_object_style_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/panels/swatch_panel_ui_state.h"
#include "app/panels/swatch_panels.h"
#include "app/shell/ui_strings.h"
#include "exchange/lumi_object_manager.h"
#include "materials/material_x.h"
#include "objects/object_x.h"
#include "objects/object_x_style.h"
#include "platform/cursor.h"
#include "project/libraries/lumi_material_style.h"
#include "project/libraries/lumi_object_style.h"
#include "scene/undo_checkpoints.h"
#include "scene/undo_history.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/recorded_cursors.h"
#include "tests/support/swapped_service.h"
#include "tests/support/text_command_stream.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_scrollbar.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_string_table.h"

namespace lumi_object_style_panel_test {

// Fills the object style library, opens a panel of a chosen size over it and checks the layout,
// scroll range, saved state and menu commands. Tests that need styles place them before
// constructing the panel, which builds its cells from the library, and then hand it plain vlEvents
// through onCommand. Questions are recorded and answered by pressing item 1, so a test can count
// them. The hook and the string table point into the fixture, so they are set after the base
// set-up and taken back before its tear-down.
class ObjectStylePanelTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        // An ASSERT that fails in the base set-up returns from that function only; the wrapper
        // makes it stop this one too, before the hooks are installed.
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        fillUiStrings(strings_);
        setUiStringTable(&strings_);
        setModalDialogHook([this](vlModalDialog& dialog) {
            questions.push_back(dialog.itemText(11));
            dialog.press(1);
        });
    }
    void TearDown() override {
        // The hook captures this and the table is a member, so both global pointers must be
        // cleared while the fixture still exists.
        setModalDialogHook(nullptr);
        setUiStringTable(nullptr);
        SwatchFixture::TearDown();
    }
    // Styles named S0, S1 ... up to count.
    void styles(int count) {
        for (int i = 0; i < count; ++i)
            style(("S" + std::to_string(i)).c_str());
    }
    // Wraps a new scene style in a library record and places it at -2, -2, which asks for a cell
    // in the bin without naming one. The record returned is the one in the list, so tests can
    // compare its thumbnails later.
    LumiStyle* style(const char* name) {
        auto* member = new ObjectXStyle(&project(), name, ObjectXStyle::kAllParts);
        return styleManagers().objectStyles->list().place(
            new LumiObjectStyle(&project(), member, true, 1), -2, -2);
    }
    // The value is the item's command id, not its index in the menu.
    static vlEvent menuCommand(int32_t item, bool alt = false, bool shift = false) {
        vlEvent e;
        e.id = LumiSwatchPanel::kMenuId;
        e.value = item;
        e.kind = kEventCommand;
        e.alt = alt;
        e.shift = shift;
        return e;
    }

    std::vector<std::string> questions;

  private:
    vlStringTable strings_;
};

// The pane is the panel less the 16 pixels of the scroll bar, and the column count is its width
// divided by 74, rounded down but at least 1: 222 gives exactly 3, 221 drops to 2, and 40 still
// gives 1. Seven styles are enough for a second row in every case.
TEST_F(ObjectStylePanelTest, ColumnsOfSeventyFourPixelsFitThePane) {
    styles(7);
    struct Case {
        int paneWidth;
        int columns;
    };
    for (const Case& c : {Case{160, 2}, Case{222, 3}, Case{221, 2}, Case{40, 1}}) {
        LumiObjectStylePanel panel(vlRect(0, 0, c.paneWidth + 16, 415), nullptr);
        EXPECT_EQ(panel.binLayout().columns, c.columns) << c.paneWidth;
        vlRect r;
        // Cells are numbered row by row from 0, so the index equal to the column count is the
        // first cell of the second row. Its top of 83 is the row pitch, larger than the 74 pixel
        // cell width.
        panel.swatches()[static_cast<size_t>(c.columns)]->bounds(&r);  // starts row two
        EXPECT_EQ(r.left(), 0) << c.paneWidth;
        EXPECT_EQ(r.top(), 83) << c.paneWidth;
        EXPECT_EQ(r.width(), 74) << c.paneWidth;
        // Out of sight while names are off.
        EXPECT_TRUE(panel.nameField(0)->isHidden()) << c.paneWidth;
    }
}

TEST_F(ObjectStylePanelTest, NamesAndNotesTakeARowEachAndScrollSevenOfTen) {
    styles(10);
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 325), nullptr);
    vlMenu& menu = *panel.menu();
    std::string text;
    menu.textAt(9, &text);
    EXPECT_EQ(text, "Show Names and Notes");
    vlEvent toggle = menuCommand(LumiObjectStylePanel::kShowNamesItem);
    // The switch changes both the layout and the item's own text, so the text at index 9 is read
    // before and after the command.
    panel.onCommand(toggle);
    ASSERT_TRUE(panel.showsNames());
    menu.textAt(9, &text);
    EXPECT_EQ(text, "Hide Names and Notes");
    EXPECT_EQ(panel.binLayout().columns, 1);
    // A panel 325 high leaves 300 pixels of bin. At 83 a row three rows fit whole and a fourth
    // shows in part, so four rows count as visible, a page moves three, and the range ends at 10 -
    // 3 = 7.
    EXPECT_EQ(panel.scrollBar()->maximum(), 7);
    EXPECT_EQ(panel.visibleRows(), 4);
    EXPECT_EQ(panel.scrollBar()->pageStep(), 3);
    vlRect name;
    panel.nameField(2)->bounds(&name);
    EXPECT_EQ(name.left(), 76);
    // The third row starts at 2 * 83 = 166. The notes begin 17 pixels below the name and are 64
    // high, ending at 81, inside the row's 83.
    EXPECT_EQ(name.top(), 166);
    EXPECT_EQ(name.width(), 300 - 76);
    EXPECT_FALSE(panel.nameField(2)->isHidden());
    vlRect notes;
    panel.notesField(2)->bounds(&notes);
    EXPECT_EQ(notes.top(), 166 + 17);
    EXPECT_EQ(notes.height(), 64);

    // A panel 100 wide has a pane of 84, which would leave the name only 84 - 76 = 8 pixels; the
    // minimum of 50 applies instead.
    LumiObjectStylePanel narrow(vlRect(0, 0, 100, 325), nullptr);
    narrow.onCommand(toggle);
    narrow.nameField(0)->bounds(&name);
    EXPECT_EQ(name.width(), 50);  // never narrower
}

TEST_F(ObjectStylePanelTest, RowControlsNeverShareAnId) {
    styles(210);
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 415), nullptr);
    // A set drops duplicates, so 630 entries prove that the swatch, name and notes ids of 210 rows
    // do not run into each other. The fields can be asked for their ids although names are
    // switched off here.
    std::set<int32_t> ids;
    for (int k = 0; k < 210; ++k) {
        ids.insert(panel.swatches()[static_cast<size_t>(k)]->commandId());
        ids.insert(panel.nameField(k)->windowId());
        ids.insert(panel.notesField(k)->windowId());
    }
    EXPECT_EQ(ids.size(), 3u * 210u);
}

TEST_F(ObjectStylePanelTest, TheNamesSwitchTravelsWithTheSavedState) {
    styles(30);
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 415), nullptr);
    LumiObjectStylePanelUIState state;
    EXPECT_EQ(text_command_stream::linesOf(state), "BinScrollPos 0\nShowStyleNamesAndNotes 0\n");
    // The reader accepts "on" for the switch, while the writer puts out 0 or 1, as the saved text
    // further down shows.
    ASSERT_EQ(text_command_stream::readInto(state, "BinScrollPos 9\nShowStyleNamesAndNotes on\n"),
              0);
    swatch_panels::applyUIState(panel, state);
    EXPECT_TRUE(panel.showsNames());
    // The stored position takes effect at the next layout, which needs the switch already applied.
    // With names, 30 rows less the 4 that fit whole in 390 pixels leave room to scroll to 26, so 9
    // stands; a grid of 4 columns has 8 rows and would end at 4.
    panel.refreshBins(0);
    EXPECT_EQ(panel.scrollBar()->position(), 9);
    LumiObjectStylePanelUIState saved;
    swatch_panels::saveUIState(panel, saved);
    EXPECT_EQ(text_command_stream::linesOf(saved), "BinScrollPos 9\nShowStyleNamesAndNotes 1\n");
    // The other panels' records pass over the names keyword: it is not theirs to store.
    LumiMaterialStylePanelUIState other;
    text_command_stream::readInto(other, "ShowStyleNamesAndNotes 1\nBinScrollPos 2\n");
    EXPECT_EQ(text_command_stream::linesOf(other), "BinScrollPos 2\n");
}

TEST_F(ObjectStylePanelTest, WithoutASelectionSaveAndApplyExplain) {
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 415), nullptr);
    // The list of alerts is shared, so earlier entries are dropped before the two notices are
    // compared in order.
    ff_test::alerts().clear();
    vlEvent save = menuCommand(LumiObjectStylePanel::kSaveItem);
    panel.onCommand(save);
    vlEvent apply = menuCommand(LumiObjectStylePanel::kApplyItem);
    panel.onCommand(apply);
    EXPECT_EQ(ff_test::alerts(),
              (std::vector<std::string>{LumiObjectStylePanel::kNoStyleNotice,
                                        LumiObjectStylePanel::kNothingToApplyNotice}));
    // The refused save must not leave an empty record in the library.
    EXPECT_EQ(styleManagers().objectStyles->list().count(), 0);
}

// After an edit of the current extrusion style only the swatch of that style is rendered again.
TEST_F(ObjectStylePanelTest, TheEditedStylesSwatchAloneShowsItAgain) {
    LumiStyle* chrome = style("Chrome");
    LumiStyle* rust = style("Rust");
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 415), nullptr);
    // Both records get a 10 by 10 picture first, so a new rendering can be told by its pointer and
    // by its width of 74, while the other record must keep the very same pointer.
    for (LumiStyle* record : {chrome, rust})
        record->setThumbnail(record->renderThumbnail(10, 10));
    const ImageThumbnail* rustBefore = rust->currentThumbnail();
    const ImageThumbnail* chromeBefore = chrome->currentThumbnail();
    panel.refreshStyleSwatch(dynamic_cast<LumiObjectStyle*>(chrome)->styleMember());
    ASSERT_NE(chrome->currentThumbnail(), nullptr);
    EXPECT_NE(chrome->currentThumbnail(), chromeBefore);
    EXPECT_EQ(chrome->currentThumbnail()->width(), 74);
    EXPECT_EQ(rust->currentThumbnail(), rustBefore);
    // A null style matches no record, so nothing is rendered.
    panel.refreshStyleSwatch(nullptr);
    EXPECT_EQ(rust->currentThumbnail(), rustBefore);
}

TEST_F(ObjectStylePanelTest, SelectAllUnusedPicksStylesNoObjectUses) {
    style("Chrome");
    style("Rust");
    StyleList& list = styleManagers().objectStyles->list();
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 415), nullptr);
    vlEvent e = menuCommand(LumiObjectStylePanel::kSelectUnusedItem);
    // The scene holds no object, so both styles count as unused. Without Shift the command selects
    // them at once and asks nothing.
    panel.onCommand(e);
    EXPECT_EQ(list.selectedCount(), 2);
    EXPECT_TRUE(questions.empty());
}

// Shift with "Select All Unused" renders every style's thumbnail again under the busy cursor,
// which turns once per style (ten styles wrap round its eight frames) and gives way to the arrow.
TEST_F(ObjectStylePanelTest, TheShiftedRebuildTurnsTheBusyCursorOncePerStyle) {
    styles(10);
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 415), nullptr);
    // The recorder starts after the panel is built, so the list holds only the cursors of the
    // command itself.
    RecordedCursors cursors;
    vlEvent e = menuCommand(LumiObjectStylePanel::kSelectUnusedItem, false, true);
    panel.onCommand(e);
    ASSERT_EQ(questions.size(), 1u);
    // Twelve entries: 209 when the work starts, ten turns running 209 to 216 and then 209 and 210
    // again, and the arrow last.
    EXPECT_EQ(cursors.shown, (std::vector<int>{209, 209, 210, 211, 212, 213, 214, 215, 216, 209,
                                               210, plat::kArrowCursor}));
    for (const auto& swatch : panel.swatches())
        EXPECT_NE(swatch->record()->currentThumbnail(), nullptr);
}

TEST_F(ObjectStylePanelTest, ClearBinWithAltEmptiesEveryBinAfterOneQuestion) {
    style("Chrome");
    auto* material = new MaterialX(&project(), "Gold");
    styleManagers().materials->list().place(new LumiMaterialStyle(&project(), material, 1), -2, -2);
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 415), nullptr);
    vlEvent e = menuCommand(LumiObjectStylePanel::kClearItem, true);
    panel.onCommand(e);
    // One answer covers all the bins, so the material bin is emptied without a question of its
    // own.
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(styleManagers().objectStyles->list().count(), 0);
    EXPECT_EQ(styleManagers().materials->list().count(), 0);
    EXPECT_TRUE(panel.swatches().empty());
}

// The count outlives a single test, so the user of it sets it to 0 and compares differences.
int& beeps() {
    static int count = 0;
    return count;
}

class CountedBeep : public plat::WarningSound {
  public:
    void beep() override { ++beeps(); }
};

TEST_F(ObjectStylePanelTest, UnlinkAndRemoveGiveEachObjectItsOwnStyleInOneUndoLevel) {
    SceneX& scene = project();
    setUndoDepth(&scene, 20);
    new ObjectXStyle(&scene, "defaultObjXStyle", ObjectXStyle::kAllParts);
    new ObjectXStyle(&scene, "Shared", ObjectXStyle::kAllParts);
    auto* a = new ObjectX(&scene, "A");
    auto* b = new ObjectX(&scene, "B");
    ASSERT_EQ(a->setStyle("Shared"), 0);
    ASSERT_EQ(b->setStyle("Shared"), 0);
    LumiObjectManager& objects = *objectManager();
    // The manager works on whatever scene this function returns. It refers to the fixture's
    // project, so the source is taken back at the end of the test.
    objects.setSceneSource([&scene] { return &scene; });
    beeps() = 0;
    CountedBeep counted;
    // Declared after the counter object, so it is destroyed first and the former sound is back
    // before the counter goes.
    const ff_test::SwappedService<plat::WarningSound> sound(plat::warningSound,
                                                            plat::setWarningSound, &counted);
    LumiObjectStylePanel panel(vlRect(0, 0, 316, 415), nullptr);

    struct Step {
        const char* what;
        bool select;
        int32_t item;
        const char* styleOfA;  // nullptr: "<object>-style.1" made free
        int undoLevels;
        int beeps;
    };
    // The steps build on one another: the remove step starts from the private styles that the
    // unlink step made. Two objects change in each of them, yet only one undo level and one beep
    // are added.
    const Step steps[] = {
        // Nothing selected: nothing changes and nothing sounds.
        {"unlink without a selection", false, LumiObjectStylePanel::kUnlinkItem, "Shared", 0, 0},
        {"unlink", true, LumiObjectStylePanel::kUnlinkItem, "A-style.1", 1, 1},
        {"remove", true, LumiObjectStylePanel::kRemoveItem, nullptr, 1, 1},
    };
    for (const Step& step : steps) {
        scene.clearSelection(false);
        if (step.select) {
            scene.addToSelection(a, true, false, false);
            scene.addToSelection(b, true, false, false);
        }
        // The manager has to take in the new selection before the menu command acts on it.
        objects.selectionChanged(true);
        const int before = scene.undoHistory()->position();
        const int beepsBefore = beeps();
        // Copied as text because the command gives the object another style, and the old name is
        // compared afterwards.
        const std::string old = a->style()->name();
        vlEvent e = menuCommand(step.item);
        panel.onCommand(e);
        EXPECT_EQ(scene.undoHistory()->position(), before + step.undoLevels) << step.what;
        EXPECT_EQ(beeps(), beepsBefore + step.beeps) << step.what;
        if (step.styleOfA != nullptr) {
            EXPECT_STREQ(a->style()->name(), step.styleOfA) << step.what;
        } else {
            EXPECT_NE(a->style()->name(), old) << step.what;
            EXPECT_EQ(std::string(a->style()->name()).rfind("A-style.", 0), 0u) << step.what;
        }
        EXPECT_EQ(a->style() != b->style(), step.select) << step.what;
    }
    // One undo brings the unlinked copies back; a second the shared style.
    DynArray<SceneMember*> list;
    // The refused first step left no undo level, so two undos are enough. The second returns both
    // objects to the shared style, which shows that their changes were held in one level.
    undoStep(&scene, list);
    EXPECT_STREQ(a->style()->name(), "A-style.1");
    list.setCount(0);
    undoStep(&scene, list);
    EXPECT_STREQ(a->style()->name(), "Shared");
    EXPECT_STREQ(b->style()->name(), "Shared");
    EXPECT_TRUE(questions.empty());
    objects.setSceneSource(nullptr);
    objects.resetSelectionCache();
}

}  // namespace lumi_object_style_panel_test
