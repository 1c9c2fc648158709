/*
 * Runs the bin of object style swatches: saving a style from the selection, applying one,
 * duplicating, deleting and finding unused ones. Menu choices enter through runMenuItem, while
 * pane clicks, drops and finished text edits enter through onOwnCommand. Both work on the shared
 * style manager, whose list holds the records and the selection. Changes to the list are generally
 * followed by a new bin layout and a write of the swatch index. The showNames_ flag decides the
 * bin's shape and whether the name and notes fields are in view.
 */
#include "app/panels/lumi_object_style_panel.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/controls/lumi_timeline_controls.h"
#include "app/panels/swatch_panel_commands.h"
#include "app/panels/swatch_panel_ui_state.h"
#include "core/alert_message.h"
#include "core/system_utils.h"
#include "core/vl_point.h"
#include "exchange/lumi_object_manager.h"
#include "objects/object_x_style.h"
#include "project/libraries/lumi_object_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "scene/object.h"
#include "scene/scene.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/ui_string_source.h"
#include "toolkit/vl_alert.h"

namespace lumi_object_style_panel_detail {

using Row = SwatchPanelTraits::MenuRow;
using Panel = LumiObjectStylePanel;

// The names item's two texts.
constexpr int32_t kShowNamesText = 180;
constexpr int32_t kHideNamesText = 181;
// The kind promptRenameMember checks object style swatch files for.
constexpr int kObjectStyleKind = 2;
// A saved style's picture; the rebuild renders the bin's own size.
constexpr int kSavedWidth = 74;
constexpr int kSavedHeight = 83;

// Each row pairs a text number with the command that runMenuItem receives; separators carry text
// 0. The names row starts with the show text, which setShowNames later swaps.
constexpr Row kObjectMenu[] = {
    {182, Panel::kSaveItem},         {183, Panel::kApplyItem},
    {184, Panel::kUnlinkItem},       {185, Panel::kRemoveItem},
    {0, vlMenu::kSeparatorId},       {186, Panel::kDuplicateItem},
    {187, Panel::kSelectUnusedItem}, {188, Panel::kDeleteItem},
    {0, vlMenu::kSeparatorId},       {kShowNamesText, Panel::kShowNamesItem},
    {193, Panel::kClearItem},
};

// The values are matched by position, so their order must follow the fields of SwatchPanelTraits.
// The row count is taken from kObjectMenu itself and follows when a row is added there.
const SwatchPanelTraits kObjectTraits{
    kObjectStyleSwatchesPanel,
    "LumiObjectStylePanel",
    "Object Styles are combinations of materials\rand object controls used to create templates",
    "To apply swatches, drag them\rfrom the bin and drop them onto\robjects in the 3D Preview "
    "window.\r\rSave your own Object Styles by\rapplying materials, splits and Object\rControl "
    "settings to an object, then\rselecting the object and using the\rSave Object Style "
    "command.",
    "These commands work on selected\rswatches in the Object Styles Bin",
    4,
    Panel::kDeleteItem,
    Panel::kPaneId,
    LumiSwatchControl::kObjectStyle,
    {false, Panel::kCellWidth, SwatchBinLayout::kRowUnit},
    Panel::kFirstRowId,
    Panel::kIdsPerRow,
    LumiSwatchControl::kObjectStyle,
    120,
    115,
    179,
    kObjectMenu,
    static_cast<int>(std::size(kObjectMenu)),
};

// May return null. runMenuItem tests for that once, and the menu actions it starts use the manager
// without testing again.
LumiObjectStyleManager* objectStyles() {
    return styleManagers().objectStyles;
}

SceneX* currentScene() {
    LumiSceneManager* scenes = sceneManager();
    return scenes != nullptr ? scenes->scene() : nullptr;
}

}  // namespace lumi_object_style_panel_detail

using namespace lumi_object_style_panel_detail;

const char* const LumiObjectStylePanel::kNoStyleNotice =
    "\rThe primary selection does not contain an Object Style. Select a single Vector Object or "
    "a single 3D Text character and try again.";
const char* const LumiObjectStylePanel::kNothingToApplyNotice =
    "\rThis object does not contain an Object Style. Select a Vector Object or 3D Text and try "
    "again.";
const char* const LumiObjectStylePanel::kRebuildQuestion = "\rRebuild all Object Style swatches?";

// Called from this body because virtual calls made inside the base constructor would not reach
// this class's overrides, and its own members would not exist yet.
LumiObjectStylePanel::LumiObjectStylePanel(const vlRect& bounds, vlWindow* parent)
    : LumiSwatchPanel(bounds, parent, kObjectTraits) {
    finishConstruction();
}

LumiObjectStylePanel::~LumiObjectStylePanel() = default;

const SwatchPanelTraits& LumiObjectStylePanel::panelTraits() {
    return kObjectTraits;
}

LumiStyleManager* LumiObjectStylePanel::manager() const {
    return objectStyles();
}

// Follows showNames_, so a change of that flag takes effect in the bin at the next layout.
SwatchBinLayout::Shape LumiObjectStylePanel::binShape() const {
    return {showNames_, kCellWidth, SwatchBinLayout::kRowUnit};
}

vlEditField* LumiObjectStylePanel::nameField(int k) const {
    return fields_.name(k);
}

vlEditField* LumiObjectStylePanel::notesField(int k) const {
    return fields_.description(k);
}

void LumiObjectStylePanel::deleteRecordExtras() {
    fields_.clear();
}

// Positions the name and notes fields of row k beside its swatch. With names off the fields are
// moved by kAway in both directions and also passed as out of view. The texts are filled in only
// when place returns true, so other calls leave the field contents alone.
void LumiObjectStylePanel::placeRecordExtras(int k, LumiStyle& record, int top, int left,
                                             bool rebuild, bool inView) {
    // The fields take the room left up to the pane's right edge, but don't shrink below
    // kMinFieldWidth in a narrow pane.
    const int width = std::max(paneRight() - kFieldLeft - left, kMinFieldWidth);
    const int x = showNames_ ? kFieldLeft : kFieldLeft + kAway;
    const int y = showNames_ ? top : top + kAway;
    const vlRect nameRect(x, y, x + width, y + kNameHeight);
    const vlRect notesRect(x, y + kNotesTop, x + width, y + kNotesTop + kNotesHeight);
    if (fields_.place(k, pane(), swatchId(k), nameRect, notesRect, rebuild, showNames_ && inView)) {
        nameField(k)->setText(record.name());
        if (auto* style = dynamic_cast<LumiObjectStyle*>(&record))
            notesField(k)->setText(style->description().c_str());
    }
}

// The menu text names what the next choice will do, so it reads as hide while names are shown. The
// bin is not laid out here; runMenuItem does that after the call.
void LumiObjectStylePanel::setShowNames(bool on) {
    showNames_ = on;
    if (vlMenu* m = menu())
        m->setTextOfId(kShowNamesItem, catalogueString(on ? kHideNamesText : kShowNamesText));
}

void LumiObjectStylePanel::saveObjectState(LumiObjectStylePanelUIState& state) const {
    saveUIState(state);
    state.showNames = showNames_;
}

// Goes through setShowNames rather than setting the flag directly, so that the menu text agrees
// with the restored state.
void LumiObjectStylePanel::applyObjectState(const LumiObjectStylePanelUIState& state) {
    applyUIState(state);
    setShowNames(state.showNames);
}

void LumiObjectStylePanel::swatchClicked(int32_t, const vlEvent&) {
    redrawSwatches();
}

// Returns true once the event is dealt with and false when it belongs neither to the pane nor to a
// row field. Anything the pane sends other than a click is handled as a drop.
bool LumiObjectStylePanel::onOwnCommand(vlEvent& event) {
    if (event.id == kPaneId) {
        if (event.value == vlControl::kClick) {
            // A press on the empty bin.
            clearSelection();
            layoutBins(true, false);
        } else if (LumiObjectStyleManager* m = objectStyles()) {
            // Swatches dropped in the bin.
            swatch_panel_commands::reseatSelected(*m);
            layoutBins(true, false);
            m->writeSwatchIndex(nullptr, false);
        }
        return true;
    }
    const SwatchRowFields::Hit hit = fields_.hit(event.id, kFirstRowId, kIdsPerRow);
    // A negative row means the id is not one of the name or notes fields.
    if (hit.row < 0) return false;
    // A field speaks for its style once its edit is finished.
    if (event.value != vlEditField::kFinished) return true;
    LumiObjectStyleManager* m = objectStyles();
    if (m == nullptr) return true;
    const auto& swatch = swatches()[static_cast<size_t>(hit.row)];
    LumiStyle* record = swatch ? swatch->record() : nullptr;
    // An empty row passes null with no extension, the same call that clears the selection
    // elsewhere. Shift is honoured only when there is a record to add.
    m->list().select(record, record != nullptr && event.shift);
    // The index is written after either edit, the new name with it.
    if (record != nullptr) {
        if (hit.name) {
            // The swatch is refreshed only if the rename went through; the description branch
            // writes the record's own entry instead.
            if (fields_.rename(hit.row, *m, *record, kObjectStyleKind)) swatch->refresh();
        } else if (fields_.describe(hit.row, dynamic_cast<LumiObjectStyle*>(record))) {
            m->writeSwatchIndex(record, false);
        }
    }
    m->writeSwatchIndex(nullptr, true);
    return true;
}

// Takes the first style found in the selection. If the list already has a swatch of that name, its
// picture is rendered again and no second swatch is made. Otherwise a name is asked for, and a new
// record is placed, selected and written to the index.
void LumiObjectStylePanel::saveObjectStyle() {
    LumiObjectStyleManager* m = objectStyles();
    LumiObjectManager* objects = objectManager();
    SceneX* scene = currentScene();
    // Starting at zero makes the search begin with the first selected item; the cursor is not used
    // for a second one.
    int cursor = 0;
    ObjectXStyle* style = objects != nullptr ? objects->nextSelectedStyle(&cursor) : nullptr;
    if (style == nullptr || scene == nullptr) {
        alertMessage(kNoStyleNotice);
        return;
    }
    if (LumiStyle* existing = m->list().findName(style->name())) {
        existing->setThumbnail(existing->renderThumbnail(kSavedWidth, kSavedHeight));
        existing->needsUpdate = false;
        redrawSwatches();
        m->writeSwatchIndex(existing, false);
        return;
    }
    char name[Scene::kNameBufferSize] = {};
    // Puts a suggestion unique within the scene into the buffer, which the prompt then offers for
    // editing. Leaving either prompt returns before a record is created.
    makeUniqueNameFrom(scene, "Object Style", name, nullptr);
    if (!promptForText("Enter Object Style Name:", name)) return;
    if (!promptRenameMember(name, kObjectStyleKind)) return;
    auto* record = new LumiObjectStyle(scene, style, true, 2);
    record->rename(name);
    // The list receives the raw pointer, and from here on the code uses what placeNew returns, not
    // the record it passed in.
    LumiStyle* placed = m->list().placeNew(record, -2, -2);
    m->list().select(nullptr, false);
    m->list().select(placed, false);
    layoutBins(true, false);
    m->writeSwatchIndex(placed, false);
}

// Uses the first selected swatch even when several are selected. When applyStyleToSelection
// reports failure, neither the selection applier nor the preview is told of a change.
void LumiObjectStylePanel::applyObjectStyle(bool alt) {
    LumiObjectStyleManager* m = objectStyles();
    LumiStyle* record = swatch_panel_commands::firstSelected(m->list());
    if (record == nullptr) {
        alertMessage(kNothingToApplyNotice);
        return;
    }
    if (!m->applyStyleToSelection(nullptr, record, vlPoint(), vlRect(), alt, nullptr)) return;
    if (SelectionStyleApplier* applier = selectionStyleApplier()) applier->selectionChanged();
    swatch_panel_commands::refreshPanel(kPreviewPanel, 1);
}

// Serves two menu items: Unlink passes false and makes the selected styles unique, Remove passes
// true and resets them to the default. The beep is skipped when nothing is selected.
void LumiObjectStylePanel::giveOwnStyles(bool fromDefault) {
    LumiObjectManager* objects = objectManager();
    SceneX* scene = currentScene();
    if (objects == nullptr || scene == nullptr) return;
    if (fromDefault) {
        objects->resetSelectedStylesToDefault();
    } else {
        objects->makeSelectedStylesUnique();
    }
    if (scene->selectionCount() == 0) return;
    if (fromDefault) {
        // Fragments were cut from the old style's shape; only fragmented objects are cut again.
        std::vector<Object*> fragmented;
        for (int i = 0; i < scene->selectionCount(); ++i) {
            // Selected members that are not of type Object fail the cast and are left out.
            auto* object = dynamic_cast<Object*>(scene->selected(i));
            if (object != nullptr && object->hasFlag(ObjectFlags::hasFragments))
                fragmented.push_back(object);
        }
        if (!fragmented.empty()) objects->rebuildFragments(fragmented, false);
    }
    beep();
}

// The sources are gathered before any copy is placed, because placeNew changes the list whose
// count and positions the first loop reads. Each copy keeps its source's name and scene, and the
// bin is laid out once at the end.
void LumiObjectStylePanel::duplicateSelected() {
    LumiObjectStyleManager* m = objectStyles();
    std::vector<LumiStyle*> sources;
    for (int i = 0; i < m->list().count(); ++i)
        if (m->list().at(i)->isSelected()) sources.push_back(m->list().at(i));
    for (LumiStyle* source : sources) {
        LumiStyle* copy = m->list().placeNew(
            new LumiObjectStyle(source->ownerScene(), *source, source->name(), 2), -2, -2);
        m->writeSwatchIndex(copy, false);
    }
    layoutBins(true, false);
}

// Handles the one step this panel adds and passes the others to the base class. Without an object
// manager the style is null and the refresh does nothing.
void LumiObjectStylePanel::run(PanelStep step, int argument) {
    if (step != PanelStep::refreshStyleSwatch) {
        LumiSwatchPanel::run(step, argument);
        return;
    }
    LumiObjectManager* objects = objectManager();
    refreshStyleSwatch(objects != nullptr ? objects->currentStyle() : nullptr);
}

void LumiObjectStylePanel::refreshStyleSwatch(const ObjectXStyle* style) {
    if (style == nullptr) return;
    for (const auto& swatch : swatches()) {
        auto* record = dynamic_cast<LumiObjectStyle*>(swatch ? swatch->record() : nullptr);
        // Styles are matched by address, not by name, so a different style with equal settings
        // does not count. The first match ends the search.
        if (record == nullptr || record->styleMember() != style) continue;
        record->setThumbnail(record->renderThumbnail(kSavedWidth, kSavedHeight));
        redrawSwatches();
        objectStyles()->writeSwatchIndex(record, false);
        return;
    }
}

// Renders each swatch that has a record at the bin's full thumbnail size, then writes the index
// and lays out the bin once for the whole pass.
void LumiObjectStylePanel::rebuildThumbnails() {
    LumiObjectStyleManager* m = objectStyles();
    BusyCursor busy(true, 0, 0);
    for (const auto& swatch : swatches()) {
        busy.step(1);
        if (LumiStyle* record = swatch ? swatch->record() : nullptr)
            record->setThumbnail(record->renderThumbnail(LumiObjectStyle::kThumbnailWidth,
                                                         LumiObjectStyle::kThumbnailHeight));
    }
    m->writeSwatchIndex(nullptr, false);
    layoutBins(true, false);
    restoreArrowCursor();
}

// With shift held it first offers to rebuild the pictures; the first button returns 1. Answering
// No goes on to the normal selection, and without shift the question is not asked.
void LumiObjectStylePanel::selectUnused(bool shift) {
    if (shift && alertDialog(this, kRebuildQuestion, "Yes", "No", nullptr, 0, "") == 1) {
        rebuildThumbnails();
        return;
    }
    StyleList& list = objectStyles()->list();
    list.select(nullptr, false);
    for (int i = 0; i < list.count(); ++i) {
        LumiStyle* record = list.at(i);
        SceneMember* member = record->member();
        auto* scene = dynamic_cast<SceneX*>(record->ownerScene());
        // A record with no member or no SceneX owner can't be tested for use, so it stays
        // unselected.
        if (member == nullptr || scene == nullptr) continue;
        // The bin's own hold on the style must not count as a use.
        const int kept = member->alwaysMark();
        // With a mark of 1, for example, the member is tested at 0 and then set back to 1. The old
        // mark must return right after the test, whatever the result.
        member->setAlwaysMark(0);
        const bool used = scene->isMemberInUse(member);
        member->setAlwaysMark(kept);
        // Adds to the selection, which was emptied before the loop, so the unused styles end up
        // selected together.
        if (!used) list.select(record, true);
    }
    redrawSwatches();
}

// Alt and shift change only some commands: alt reaches applying and clearing, shift reaches the
// search for unused styles.
void LumiObjectStylePanel::runMenuItem(int32_t item, bool alt, bool shift) {
    LumiObjectStyleManager* m = objectStyles();
    if (m == nullptr) return;
    switch (item) {
        case kShowNamesItem:
            setShowNames(!showNames_);
            layoutBins(true, false);
            break;
        case kSaveItem:
            saveObjectStyle();
            break;
        case kApplyItem:
            applyObjectStyle(alt);
            break;
        case kUnlinkItem:
            giveOwnStyles(false);
            break;
        case kRemoveItem:
            giveOwnStyles(true);
            break;
        case kDuplicateItem:
            duplicateSelected();
            break;
        case kSelectUnusedItem:
            selectUnused(shift);
            break;
        case kDeleteItem:
            // The selection is tested first, so no confirmation appears when there is nothing to
            // delete.
            if (swatch_panel_commands::firstSelected(m->list()) != nullptr && confirmDelete(this))
                m->removeSwatches(true, true);
            break;
        case kClearItem:
            // Clearing takes the whole list, so it asks without looking at the selection. Alt
            // extends it to the other bins, after this one is emptied and refreshed.
            if (!confirmDelete(this)) break;
            m->removeSwatches(false, true);
            m->list().deleteAll();
            refreshBins(0);
            if (alt) swatch_panel_commands::clearOtherBins(kObjectStyleSwatchesPanel);
            break;
        default:
            break;
    }
}
