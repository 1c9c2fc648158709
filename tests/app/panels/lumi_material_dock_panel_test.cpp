// The Material Docks panel without a window system: the docks shown for each kind of primary
// selection, drops, deletes and swaps with the undo depth as the oracle, and the mapping pane's
// writes into the selection's material stacks.

#include "app/panels/lumi_material_dock_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/lumi_swatch_control.h"
#include "app/shell/ui_strings.h"
#include "exchange/lumi_object_manager.h"
#include "materials/material_stack.h"
#include "materials/material_stack_item.h"
#include "materials/material_x.h"
#include "objects/flag_cluster.h"
#include "objects/object_p.h"
#include "objects/object_x.h"
#include "project/libraries/lumi_material_style.h"
#include "scene/default_scene.h"
#include "scene/undo_checkpoints.h"
#include "tests/exchange/character_text.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "text/character_objects.h"
#include "text/text_block.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/controls/vl_twirly_pane.h"
#include "toolkit/vl_alert.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_string_table.h"

namespace lumi_material_dock_panel_test {

// Runs the panel with no parent window over a default scene. Tests change the selection through
// select(), send the panel the events its controls would send, and read the result from the
// objects' material stacks and the undo position. Modal questions are answered by a hook, so no
// test waits for a user.
class DockPanelTest : public ff_test::SwatchFixture {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SwatchFixture::SetUp());
        // The table is filled before it is made the program's, and the panel is built after both,
        // so its texts are there when it asks for them.
        fillUiStrings(strings_);
        setUiStringTable(&strings_);
        manager_->setScene(buildDefaultScene("Untitled", true));
        // Set on the scene just put in place, so it has to follow setScene. Twenty levels are more
        // than any test here takes, so the position can serve as a counter.
        setUndoDepth(&project(), 20);
        // The scene is looked up at each call instead of being captured once, so the source
        // follows the project.
        objectManager()->setSceneSource([this] { return &project(); });
        // Records each question's text and presses the button in answer. The member is read when
        // the dialog comes up, so a test may change its answer between two commands.
        setModalDialogHook([this](vlModalDialog& dialog) {
            questions.push_back(dialog.itemText(11));
            dialog.press(answer);
        });
        // The layout and the background press in the tests rely on this size: a width of 302 holds
        // three docks in a row.
        panel_ = std::make_unique<LumiPalettePanel>(vlRect(0, 0, 302, 400), nullptr);
        // PaletteDockService is given no panel; it reaches this one through the registration.
        registerProjectPanel(kMaterialDocksPanel, panel_.get());
    }
    // The panel goes first, while the scene, the strings and the hooks it may call are still in
    // place. The hook and the scene source capture this fixture and the string table is its
    // member, so all three are cleared before the fixture is gone.
    void TearDown() override {
        panel_.reset();
        setModalDialogHook(nullptr);
        objectManager()->setSceneSource(nullptr);
        objectManager()->resetSelectionCache();
        setUiStringTable(nullptr);
        SwatchFixture::TearDown();
    }

    // Makes a material in the scene, wraps it in a swatch record and places that in the bin's
    // list. The record handed back is what the tests compare with a dock's record.
    LumiStyle* material(const char* name, int row = -2, int column = -2) {
        auto* m = new MaterialX(&project(), name);
        auto* record = new LumiMaterialStyle(&project(), m, 1);
        return styleManagers().materials->list().place(record, row, column);
    }
    // The old selection is dropped first and the panel is refreshed once at the end, so it sees
    // the whole new selection and no half-made one.
    void select(const std::vector<SceneMember*>& members) {
        project().clearSelection(true);
        for (SceneMember* member : members)
            project().addToSelection(member, true, true, false);
        panel_->refresh(0);
    }
    static std::string partMaterial(Object* object, int part) {
        const PartMaterialStack* stack = object->materialSet(true).at(part);
        return stack != nullptr ? stack->materialName(0) : "<none>";
    }
    // Null when the part has no stack of this kind. The tests use the result without a check, so
    // they ask only for parts that were given a material before.
    static MaterialStackItem* topItem(Object* object, int part) {
        auto* stack = dynamic_cast<MaterialStack*>(object->existingMaterialStack(part, true));
        return stack != nullptr ? stack->item(0) : nullptr;
    }
    // The difference between two readings is the number of undo levels taken in between; the redo
    // count is fetched only because the call returns both.
    int undoPosition() {
        int position = 0;
        int redo = 0;
        undoState(&project(), position, redo);
        return position;
    }
    // Steps the scene back but does not refresh the panel; a test that goes on working with the
    // docks has to do that itself.
    void undo() {
        DynArray<SceneMember*> list;
        undoStep(&project(), list);
    }
    // One entry for each dock that is not hidden, in dock order. A shown dock without a caption
    // gives an empty string, so the length is also the number of docks shown.
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (int i = 0; i < LumiPalettePanel::kDockCount; ++i)
            if (!panel_->dockSwatch(i)->isHidden())
                out.emplace_back(panel_->dockCaption(i)->name());
        return out;
    }
    // A control's report as it reaches the panel.
    void command(int32_t id, int32_t value, bool shift = false) {
        // Calls the handler directly with the id, value and kind a control would report, so no
        // window has to deliver the event.
        vlEvent e;
        e.id = id;
        e.value = value;
        e.kind = kEventOther;
        e.shift = shift;
        panel_->onCommand(e);
    }
    // Dock i clicked (Shift extends the selection).
    void clickDock(int dock, bool shift = false) {
        // Dock ids run on from kFirstDockId, so dock 4 reports as kFirstDockId + 4.
        command(LumiPalettePanel::kFirstDockId + dock, vlControl::kClick, shift);
    }
    // A material swatch of the bin dragged onto dock i, as the swatch control hands it over.
    void dropOnDock(LumiStyle* record, int dock, bool alt) {
        // Describes both ends of the drag and hands them to the material manager, not to the
        // panel, so the manager's way back to the dock is tested too. The target is known by its
        // command id; its record is null while the dock is empty.
        SwatchControlState source;
        source.kind = SwatchControlState::kMaterial;
        source.record = record;
        source.row = record->row();
        source.column = record->column();
        source.commandId = 11200;
        // Mind the direction: with this flag set the dock takes the dragged material itself, and
        // without it the dock gets a copy under another name.
        source.copy = alt;
        SwatchControlState target;
        target.kind = SwatchControlState::kMaterial;
        target.record = panel_->dockSwatch(dock)->record();
        target.commandId = LumiPalettePanel::kFirstDockId + dock;
        ASSERT_TRUE(styleManagers().materials->dropSwatch(source, &target));
    }

    std::unique_ptr<LumiPalettePanel> panel_;
    std::vector<std::string> questions;
    // The button the hook presses: 1 is Yes, 2 is No.
    int answer = 1;

  private:
    // The program's table points at this member, so it has to live until TearDown has cleared that
    // pointer.
    vlStringTable strings_;
};

TEST_F(DockPanelTest, TheDocksFollowTheKindOfThePrimarySelection) {
    EXPECT_STREQ(panel_->description(), "Show all materials applied to an object");
    // Nothing selected: no dock, no name, no pane.
    panel_->refresh(0);
    EXPECT_EQ(panel_->shownDockCount(), 0);
    EXPECT_STREQ(panel_->selectionNameCaption()->name(), "");
    EXPECT_TRUE(panel_->mappingPane()->isHidden());

    ObjectP* sphere = ObjectP::createSphere(&project(), "Ball", 10);
    ObjectP* cylinder = ObjectP::createCylinder(&project(), "Can", 10, 20);
    ObjectP* cone = ObjectP::createCone(&project(), "Hat", 10, 20);
    ObjectP* null = ObjectP::createNullObject(&project(), "Null.1", kPrimitiveNull);
    auto* flag = new FlagCluster(&project(), "Flag");
    std::vector<ObjectX*> chars;
    // The dock count is that of a single character, so the characters are taken out of the text
    // object; the check below guards chars[0].
    collectCharObjects(*text_scene::makeCharacterText(project(), u"A"), chars);
    ASSERT_FALSE(chars.empty());

    struct Case {
        SceneMember* member;
        std::vector<std::string> captions;
    };
    // An empty string stands for a dock shown without a caption, an empty list for no dock at all:
    // the null object has a name but nothing to dock, and only the flag's docks are titled.
    const Case cases[] = {
        {sphere, {""}},
        {cylinder, {"", "", ""}},
        {cone, {"", ""}},
        {null, {}},
        {flag, {"Front", "Back", "Poles", "Caps"}},
        {chars[0], {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        select({c.member});
        EXPECT_EQ(captions(), c.captions) << c.member->name();
        EXPECT_STREQ(panel_->selectionNameCaption()->name(), c.member->name());
    }
    // A fractured cylinder shows all six.
    cylinder->setFlag(ObjectFlags::hasFragments, true);
    // The flag was set behind the panel's back; selecting again refreshes it, and the cylinder
    // goes from three docks to six.
    select({cylinder});
    EXPECT_EQ(panel_->shownDockCount(), 6);
    // At its own width the six docks lie in two rows of three, the pane 87 below the second.
    vlRect r;
    // Dock 2 ends the first row and dock 3 starts the second, 110 - 30 = 80 lower. The pane's top
    // is then 110 + 87 = 197.
    panel_->dockSwatch(2)->bounds(&r);
    EXPECT_EQ(r.top(), 30);
    panel_->dockSwatch(3)->bounds(&r);
    EXPECT_EQ(r.top(), 110);
    EXPECT_EQ(r.left(), 18);
    panel_->mappingPane()->bounds(&r);
    EXPECT_EQ(r.top(), 197);
    EXPECT_EQ(panel_->contentHeight(), r.bottom() + 5);
}

TEST_F(DockPanelTest, ADockShowsThePartsMaterialAndDefaultMtlAsEmpty) {
    LumiStyle* red = material("Red", 0, 0);
    ObjectP* cube = ObjectP::createCube(&project(), "Box", 10, 10, 10);
    // Only part 1 gets a material. Dock and part share their index, so dock 1 must show it and
    // dock 0 stay empty.
    cube->setMaterialByName(1, "Red", true);
    select({cube});
    EXPECT_EQ(panel_->dockSwatch(0)->record(), nullptr);  // "defaultMtl"
    EXPECT_EQ(panel_->dockSwatch(1)->record(), red);
    EXPECT_TRUE(LumiPalettePanel::isMaterialDocked("Red"));
    EXPECT_FALSE(LumiPalettePanel::isMaterialDocked("Blue"));
    // The manager keeps its own list of what each dock holds, and it has to agree with the panel's
    // swatches.
    EXPECT_EQ(styleManagers().materials->dockRecords[1], red);
}

TEST_F(DockPanelTest, EveryDropDeleteAndSwapIsOneUndoLevel) {
    LumiStyle* red = material("Red", 0, 0);
    LumiStyle* blue = material("Blue", 0, 1);
    ObjectP* a = ObjectP::createCube(&project(), "A", 10, 10, 10);
    ObjectP* b = ObjectP::createCube(&project(), "B", 10, 10, 10);
    // Two objects are selected so that each edit has to reach both and still cost a single level.
    select({a, b});

    // A bin swatch dropped with Alt: the dock takes the material itself, on both objects.
    int depth = undoPosition();
    dropOnDock(red, 2, true);
    EXPECT_EQ(partMaterial(a, 2), "Red");
    EXPECT_EQ(partMaterial(b, 2), "Red");
    EXPECT_EQ(undoPosition(), depth + 1);
    // Without Alt the dock works on a copy of its own.
    depth = undoPosition();
    dropOnDock(blue, 4, false);
    EXPECT_NE(partMaterial(a, 4), "defaultMtl");
    EXPECT_NE(partMaterial(a, 4), "Blue");
    EXPECT_EQ(partMaterial(a, 4), partMaterial(b, 4));
    EXPECT_EQ(undoPosition(), depth + 1);
    // The copy's name is made by the program, so it is kept here to recognise the material after
    // the swap and the undo.
    const std::string copy = partMaterial(a, 4);

    // Swap with only one dock selected: the message, nothing changes, no level.
    clickDock(2);
    // Read after the click, so only the command's own effect on the undo position is measured.
    depth = undoPosition();
    command(LumiPalettePanel::kMenuId, LumiPalettePanel::kSwapItem);
    ASSERT_EQ(ff_test::alerts().size(), 1u);
    EXPECT_EQ(ff_test::alerts()[0],
              "\rPrimary and secondary materials must be selected in the palette for swapping.");
    EXPECT_EQ(undoPosition(), depth);
    EXPECT_EQ(partMaterial(a, 2), "Red");

    // With a second dock Shift-clicked the two trade places: one level.
    clickDock(4, true);
    depth = undoPosition();
    command(LumiPalettePanel::kMenuId, LumiPalettePanel::kSwapItem);
    EXPECT_EQ(partMaterial(a, 2), copy);
    EXPECT_EQ(partMaterial(b, 4), "Red");
    EXPECT_EQ(undoPosition(), depth + 1);
    undo();
    EXPECT_EQ(partMaterial(a, 2), "Red");
    EXPECT_EQ(partMaterial(b, 4), copy);
    // The undo changed the parts without telling the panel, whose docks must match them again
    // before the next clicks.
    panel_->refresh(0);

    // Delete with both docks selected: both parts "defaultMtl", one level, one undo brings back.
    clickDock(2);
    clickDock(4, true);
    depth = undoPosition();
    command(LumiPalettePanel::kDeleteButtonId, vlControl::kClick);
    for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b)}) {
        EXPECT_EQ(partMaterial(o, 2), "defaultMtl");
        EXPECT_EQ(partMaterial(o, 4), "defaultMtl");
    }
    EXPECT_EQ(undoPosition(), depth + 1);
    // No refresh was asked for here: the delete command itself has to bring the docks up to date.
    EXPECT_EQ(panel_->dockSwatch(2)->record(), nullptr);
    undo();
    EXPECT_EQ(partMaterial(a, 2), "Red");
    EXPECT_EQ(partMaterial(b, 4), copy);
}

TEST_F(DockPanelTest, BackspaceAndDeleteClearTheSelectedDocks) {
    material("Red", 0, 0);
    ObjectP* cube = ObjectP::createCube(&project(), "Box", 10, 10, 10);
    // 8 is the Backspace character. Each round puts "Red" back and selects again, so both keys
    // start from a filled, selected dock.
    for (const uint32_t key : {8u, kKeyDelete}) {
        cube->setMaterialByName(0, "Red", true);
        select({cube});
        clickDock(0);
        const int depth = undoPosition();
        vlEvent e;
        e.key = key;
        panel_->onKeyDown(e);
        EXPECT_EQ(partMaterial(cube, 0), "defaultMtl") << key;
        EXPECT_EQ(undoPosition(), depth + 1) << key;
    }
}

TEST_F(DockPanelTest, TheMappingPaneShowsAndStoresTheSelectedDock) {
    LumiStyle* red = material("Red", 0, 0);
    // The three sides of A differ, and B is far smaller, so a stored size tells which view was
    // projected and whether it covered one object or both.
    ObjectP* a = ObjectP::createCube(&project(), "A", 200, 100, 50);
    ObjectP* b = ObjectP::createCube(&project(), "B", 10, 10, 10);
    for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b)}) {
        o->setMaterialByName(0, "Red", true);
        o->setMaterialByName(2, "Red", true);
    }
    select({a, b});
    EXPECT_TRUE(panel_->mappingPane()->isHidden());
    clickDock(0);
    ASSERT_EQ(panel_->selectedDock(), 0);
    EXPECT_FALSE(panel_->mappingPane()->isHidden());
    EXPECT_STREQ(panel_->mappingPane()->title()->name(), red->name());

    // "UV (fit)" never asks and never spreads, even over two objects; Shift spreads.
    command(LumiPalettePanel::kMappingMenuId, 1);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(topItem(a, 0)->applySpread);
    EXPECT_EQ(topItem(a, 0)->mappingStyle, 1);
    command(LumiPalettePanel::kMappingMenuId, 1, true);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(topItem(b, 0)->applySpread);

    // A planar style over two ordinary objects asks; the answer No maps each on its own. Both
    // parts that use the dock's material take the mapping.
    answer = 2;
    // The menu is set to the item before its report is sent, as it stands after a user's choice.
    panel_->mappingMenu()->selectId(6);
    const int depth = undoPosition();
    command(LumiPalettePanel::kMappingMenuId, 6);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], LumiPalettePanel::kSpreadQuestion);
    EXPECT_EQ(undoPosition(), depth + 1);
    for (int part : {0, 2}) {
        MaterialStackItem* item = topItem(a, part);
        EXPECT_FALSE(item->applySpread) << part;
        EXPECT_EQ(item->mappingStyle, 6) << part;
        // A 200 x 100 front projection of a square (here 1 x 1, no image) picture: 200 x 200.
        EXPECT_DOUBLE_EQ(item->applyWidth, 200) << part;
        // The square picture must cover the longer side, 200, so the height becomes 200 too,
        // although the box is only 100 high.
        EXPECT_DOUBLE_EQ(item->applyHeight, 200) << part;
    }
    // B was mapped from its own 10 x 10 front; a spread projection would have given it 200 as
    // well.
    EXPECT_DOUBLE_EQ(topItem(b, 0)->applyWidth, 10);
    // Yes spreads one projection, the union of both boxes seen from the top (200 x 50), over
    // both objects.
    answer = 1;
    panel_->mappingMenu()->selectId(5);
    command(LumiPalettePanel::kMappingMenuId, 5);
    ASSERT_EQ(questions.size(), 2u);
    for (Object* o : {static_cast<Object*>(a), static_cast<Object*>(b)}) {
        EXPECT_TRUE(topItem(o, 0)->applySpread) << o->name();
        // B on its own would get 10. Both objects hold 200 because they share one projection,
        // again squared up from the longer side.
        EXPECT_DOUBLE_EQ(topItem(o, 0)->applyWidth, 200) << o->name();
        EXPECT_DOUBLE_EQ(topItem(o, 0)->applyHeight, 200) << o->name();
    }

    // "Camera View" always spreads.
    panel_->mappingMenu()->selectId(14);
    command(LumiPalettePanel::kMappingMenuId, 14);
    EXPECT_TRUE(topItem(a, 0)->applySpread);
    EXPECT_TRUE(std::isfinite(topItem(a, 0)->applyCenter.x));
    EXPECT_DOUBLE_EQ(topItem(a, 0)->applyCenter.z, 1);  // a perspective camera

    // No tiling disables both repeat fields and titles the menu.
    panel_->tilingMenu()->selectId(1);
    command(LumiPalettePanel::kTilingMenuId, 1);
    // Read from part 2 although dock 0 is the one selected: tiling, like mapping, goes to every
    // part that wears the dock's material.
    EXPECT_EQ(topItem(a, 2)->tilingStyle, 1);
    EXPECT_EQ(panel_->tilingMenu()->shownText(), "None - Last Color");
    EXPECT_FALSE(panel_->repeatX()->field()->acceptsInput());
    EXPECT_FALSE(panel_->repeatY()->field()->acceptsInput());

    // 0.5 typed in repeat X is stored as 1.
    panel_->tilingMenu()->selectId(2);
    command(LumiPalettePanel::kTilingMenuId, 2);
    panel_->repeatX()->field()->setText("0.5");
    // A control reports the start of a change and then, with value 0, the change itself. The
    // second report stores the field's number, as the lone one for "3" below shows.
    command(LumiPalettePanel::kRepeatXId, vlControl::kChangeBegins);
    command(LumiPalettePanel::kRepeatXId, 0);
    EXPECT_DOUBLE_EQ(topItem(a, 0)->tilingX, 1);
    EXPECT_DOUBLE_EQ(topItem(b, 2)->tilingX, 1);
    panel_->repeatX()->field()->setText("3");
    command(LumiPalettePanel::kRepeatXId, 0);
    EXPECT_DOUBLE_EQ(topItem(b, 2)->tilingX, 3);
}

TEST_F(DockPanelTest, APressOnTheBackgroundClearsTheDockSelection) {
    LumiStyle* red = material("Red", 0, 0);
    ObjectP* cube = ObjectP::createCube(&project(), "Box", 10, 10, 10);
    cube->setMaterialByName(0, "Red", true);
    select({cube});
    clickDock(0);
    ASSERT_EQ(panel_->selectedDock(), 0);
    // A press the panel sees over one of its controls leaves the selection alone.
    vlRect r;
    panel_->dockSwatch(0)->bounds(&r);
    vlEvent over;
    // Five units in from dock 0's corner, so the point lies on the swatch and not on the
    // background.
    over.point.set(r.left() + 5, r.top() + 5);
    panel_->onMouseDown(over);
    EXPECT_TRUE(red->isSelected());
    EXPECT_EQ(panel_->selectedDock(), 0);
    vlEvent background;
    background.point.set(290, 150);  // right of the second row
    panel_->onMouseDown(background);
    // Clearing the dock selection also deselects the swatch record that the click had selected,
    // and takes the mapping pane away.
    EXPECT_FALSE(red->isSelected());
    EXPECT_EQ(panel_->selectedDock(), -1);
    EXPECT_TRUE(panel_->mappingPane()->isHidden());
}

TEST_F(DockPanelTest, ADeclinedReplaceQuestionChangesNothingAndTakesNoLevel) {
    material("Red", 0, 0);
    material("Blue", 0, 1);
    ObjectP* a = ObjectP::createCube(&project(), "A", 10, 10, 10);
    ObjectP* b = ObjectP::createCube(&project(), "B", 10, 10, 10);
    // The two objects wear different materials in the same part, so emptying the dock would
    // replace more than one material, and the panel asks first.
    a->setMaterialByName(0, "Red", true);
    b->setMaterialByName(0, "Blue", true);
    select({a, b});
    clickDock(0);
    answer = 2;  // "No"
    const int depth = undoPosition();
    command(LumiPalettePanel::kMenuId, LumiPalettePanel::kDeleteItem);
    ASSERT_EQ(questions.size(), 1u);
    // The question counts docks from one: dock 0 is "dock number 1".
    EXPECT_NE(questions[0].find("Replace the material in dock number 1"), std::string::npos)
        << questions[0];
    EXPECT_EQ(partMaterial(a, 0), "Red");
    EXPECT_EQ(partMaterial(b, 0), "Blue");
    // The position is compared after the answer No, so a level taken before the question and left
    // behind would show.
    EXPECT_EQ(undoPosition(), depth);
    // "Yes" goes ahead as one level.
    answer = 1;
    clickDock(0);
    command(LumiPalettePanel::kMenuId, LumiPalettePanel::kDeleteItem);
    EXPECT_EQ(partMaterial(a, 0), "defaultMtl");
    EXPECT_EQ(partMaterial(b, 0), "defaultMtl");
    EXPECT_EQ(undoPosition(), depth + 1);
}

TEST_F(DockPanelTest, TheSplitsViewerSeesTheDocksThroughTheService) {
    LumiStyle* red = material("Red", 0, 0);
    LumiStyle* blue = material("Blue", 0, 1);
    // The service speaks of materials while the docks hold swatch records, so the test needs both
    // sides of each pair.
    auto* redMaterial = dynamic_cast<MaterialX*>(red->member());
    auto* blueMaterial = dynamic_cast<MaterialX*>(blue->member());
    ObjectP* cube = ObjectP::createCube(&project(), "Box", 10, 10, 10);
    cube->setMaterialByName(2, "Red", true);
    select({cube});
    PaletteDockService service;
    EXPECT_TRUE(service.dockHolds(2, redMaterial));
    EXPECT_FALSE(service.dockHolds(2, blueMaterial));
    // A null material is held by no dock, not even by an empty one.
    EXPECT_FALSE(service.dockHolds(2, nullptr));
    // Dock 0 wears "defaultMtl" and counts as empty; an index past either end is not a free dock.
    EXPECT_TRUE(service.dockEmpty(0));
    EXPECT_FALSE(service.dockEmpty(2));
    EXPECT_FALSE(service.dockEmpty(6));
    EXPECT_FALSE(service.dockEmpty(-1));
    // This changes the selected object's part as well as the swatch, and emptyDock puts
    // "defaultMtl" back on the part.
    service.showDockMaterial(3, blueMaterial);
    EXPECT_EQ(partMaterial(cube, 3), "Blue");
    EXPECT_EQ(panel_->dockSwatch(3)->record(), blue);
    service.emptyDock(3);
    EXPECT_EQ(partMaterial(cube, 3), "defaultMtl");
    // Without the panel the service answers that no dock holds or is free.
    registerProjectPanel(kMaterialDocksPanel, nullptr);
    // The panel itself still exists and still shows "Red" in dock 2; only its registration is
    // gone.
    EXPECT_FALSE(service.dockHolds(2, redMaterial));
    EXPECT_FALSE(service.dockEmpty(0));
}

TEST_F(DockPanelTest, AFlagsBackDockHasNoMappingPane) {
    material("Red", 0, 0);
    auto* flag = new FlagCluster(&project(), "Flag");
    flag->setMaterialByName(1, "Red", true);
    select({flag});
    // Dock 1 is the flag's "Back". It holds a material and becomes the selected dock, which on a
    // cube brings up the mapping pane, yet here the pane stays hidden.
    clickDock(1);
    EXPECT_EQ(panel_->selectedDock(), 1);
    EXPECT_TRUE(panel_->mappingPane()->isHidden());
}

}  // namespace lumi_material_dock_panel_test
