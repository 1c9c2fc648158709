/*
 * Runs the bin of material swatches: clicks, drops and menu items change the records in the shared
 * material manager, and the bins are then laid out or redrawn to match. The panel passes a fixed
 * table of texts, ids and sizes to its base class and keeps no copy of the records, looking the
 * manager up on each use. That manager can be null: runMenuItem checks it before it calls
 * duplicateSelected or selectUnused, which use it unchecked. Methods that move or copy records
 * gather them first, because the list changes while they work.
 */
#include "app/panels/lumi_material_style_panel.h"

#include <iterator>
#include <vector>

#include "app/panels/swatch_panel_commands.h"
#include "core/system_utils.h"
#include "project/libraries/style_managers.h"
#include "toolkit/controls/vl_menu.h"
#include "toolkit/vl_alert.h"

namespace lumi_material_style_panel_detail {

using Row = SwatchPanelTraits::MenuRow;

// The second value of a row is the id that runMenuItem switches on, so a new row needs a case
// there; the separator has none and falls to the default.
constexpr Row kMaterialMenu[] = {
    {171, LumiMaterialStylePanel::kDuplicateItem}, {172, LumiMaterialStylePanel::kSelectUnusedItem},
    {173, LumiMaterialStylePanel::kDeleteItem},    {0, vlMenu::kSeparatorId},
    {178, LumiMaterialStylePanel::kClearItem},
};

const SwatchPanelTraits kMaterialTraits{
    8,
    "LumiMaterialStylePanel",
    "Material presets that\rcan be saved and\rapplied to objects",
    "Materials are the colors and textures\ryou give to a surface.\r\rDouble click a swatch "
    "ball to\rload it into the Material Editor.\r\rA red highlight around the swatch\rmeans that "
    "swatch is selected.\r\rTo apply swatches, drag them\rfrom the bin and drop them onto\robjects "
    "or into the Material Docks.\r\rDragging a swatch onto an object\rapplies a copy of the "
    "material to\rthat object. Option/Alt dragging a\rswatch applies the original.",
    "These commands work on selected\rswatches in the Materials Bin",
    4,
    LumiMaterialStylePanel::kDeleteItem,
    LumiMaterialStylePanel::kPaneId,
    LumiSwatchControl::kMaterial,
    SwatchBinLayout::kSquareGrid,
    LumiMaterialStylePanel::kFirstSwatchId,
    1,
    LumiSwatchControl::kMaterial,
    120,
    115,
    170,
    kMaterialMenu,
    static_cast<int>(std::size(kMaterialMenu)),
};

// Can be null, so callers test it or rely on a caller that has.
LumiMaterialManager* materials() {
    return styleManagers().materials;
}

}  // namespace lumi_material_style_panel_detail

using namespace lumi_material_style_panel_detail;

const char* const LumiMaterialStylePanel::kRebuildQuestion = "\rRebuild all Material swatches?";

LumiMaterialStylePanel::LumiMaterialStylePanel(const vlRect& bounds, vlWindow* parent)
    : LumiSwatchPanel(bounds, parent, kMaterialTraits) {
    // Called from this constructor because virtual calls made while the base is being constructed
    // would not reach this class's overrides.
    finishConstruction();
}

LumiMaterialStylePanel::~LumiMaterialStylePanel() = default;

const SwatchPanelTraits& LumiMaterialStylePanel::panelTraits() {
    return kMaterialTraits;
}

LumiStyleManager* LumiMaterialStylePanel::manager() const {
    return materials();
}

// Row -1 marks a record without a cell in the bin; such a record can still be selected, and
// moveSelectedToEnd handles it separately.
bool LumiMaterialStylePanel::shows(const LumiStyle& record) const {
    return record.row() != -1;
}

// The base acts first, so the other two panels redraw from the changed state. Its result is
// dropped, and the return is false for every event.
bool LumiMaterialStylePanel::onCommand(vlEvent& event) {
    LumiSwatchPanel::onCommand(event);
    // The docks and the editor show the same records' selection.
    swatch_panel_commands::refreshPanel(kMaterialDocksPanel, 0);
    swatch_panel_commands::refreshPanel(kMaterialEditorPanel, 0);
    return false;
}

// Takes only events of the pane itself and returns false for other ids. Any value but a click
// counts as a drop.
bool LumiMaterialStylePanel::onOwnCommand(vlEvent& event) {
    if (event.id != kPaneId) return false;
    if (event.value == vlControl::kClick) {
        // A click on the bin's empty space.
        clearSelection();
        layoutBins(true, false);
    } else {
        // A material swatch dropped on the bin's empty space.
        moveSelectedToEnd();
    }
    return true;
}

// Only a reused swatch is redrawn here; a fresh one is left alone.
void LumiMaterialStylePanel::afterPlacingCell(LumiSwatchControl& swatch, bool fresh) {
    if (!fresh) swatch.refresh();
}

// Redraws all swatches, not just the clicked one, since a click can also change how the others are
// highlighted.
void LumiMaterialStylePanel::swatchClicked(int32_t, const vlEvent&) {
    refreshSwatches();
}

void LumiMaterialStylePanel::refreshSwatches() {
    for (const auto& swatch : swatches())
        if (swatch) swatch->refresh();
}

// A null record matches every swatch, which is how rebuildThumbnails redraws the whole bin.
void LumiMaterialStylePanel::refreshSwatchOf(const LumiStyle* record) {
    for (const auto& swatch : swatches())
        if (swatch && (record == nullptr || swatch->record() == record)) swatch->refresh();
}

void LumiMaterialStylePanel::moveSelectedToEnd() {
    LumiMaterialManager* m = materials();
    if (m == nullptr) return;
    StyleList& list = m->list();
    // Collected before anything moves, because releasing and placing records shifts the indexes
    // this loop counts on.
    std::vector<LumiStyle*> selected;
    for (int i = 0; i < list.count(); ++i)
        if (list.at(i)->isSelected()) selected.push_back(list.at(i));
    for (LumiStyle* record : selected) {
        if (record->row() == -1) {
            list.place(record, -2, -2);
        } else {
            // Out of the list and back in after the last occupied cell. It travels unselected
            // and takes its selection back after, so the list's count of selected records
            // stays what it was whatever the list counts on the way.
            const int32_t selection = record->selection();
            record->deselect();
            std::unique_ptr<LumiStyle> taken = list.release(record);
            if (taken == nullptr) continue;
            taken->setBinPosition(-1, -1);
            int row = 0;
            int column = 0;
            // Looked up again for each record, after its release, so its own old cell no longer
            // counts. With A, B and C in a row and A and C selected, A goes after C, then C goes
            // after A, giving B, A, C.
            list.cellAfterLast(row, column);
            LumiStyle* owned = taken.release();
            // Any other result means the list did not take the record, so it is deleted here. The
            // continue also keeps the dangling pointer from reaching writeSwatchIndex.
            if (list.place(owned, row, column) != owned) {
                delete owned;
                continue;
            }
            list.updateRowCount();
            if (selection == LumiStyle::kPrimary) record->select();
            if (selection == LumiStyle::kAdditional) record->selectInAddition();
        }
        m->writeSwatchIndex(record, false);
    }
    layoutBins(true, false);
}

void LumiMaterialStylePanel::rebuildThumbnails() {
    LumiMaterialManager* m = materials();
    if (m == nullptr) return;
    BusyCursor busy(true, 0, 0);
    for (int i = 0; i < m->list().count(); ++i) {
        busy.step(1);
        LumiStyle* record = m->list().at(i);
        // A record without a picture stays without one.
        if (record->currentThumbnail() == nullptr) continue;
        // Marked stale before the refresh so that the existing picture is not taken as current.
        record->setThumbnailStale(true);
        record->refreshThumbnail();
    }
    layoutBins(true, false);
    refreshSwatchOf(nullptr);
    m->writeSwatchIndex(nullptr, false);
    restoreArrowCursor();
}

void LumiMaterialStylePanel::duplicateSelected() {
    LumiMaterialManager* m = materials();
    // Gathered first so that copies added to the list are not duplicated in turn.
    std::vector<LumiStyle*> sources;
    for (int i = 0; i < m->list().count(); ++i)
        if (m->list().at(i)->isSelected()) sources.push_back(m->list().at(i));
    // A null copy is skipped without an index write, and the remaining sources still get their
    // turn.
    for (LumiStyle* source : sources)
        if (LumiStyle* copy = m->duplicateSwatch(source, true)) m->writeSwatchIndex(copy, false);
    refreshBins(0);
}

void LumiMaterialStylePanel::selectUnused(bool shift) {
    // The question appears only with shift held. Answer 1 rebuilds the pictures instead of
    // selecting; any other answer goes on to the normal selection.
    if (shift && alertDialog(this, kRebuildQuestion, "Yes", "No", nullptr, 0, "") == 1) {
        rebuildThumbnails();
        return;
    }
    materials()->selectUnusedSwatches();
    refreshSwatches();
    swatch_panel_commands::refreshPanel(kMaterialEditorPanel, 0);
}

void LumiMaterialStylePanel::runMenuItem(int32_t item, bool alt, bool shift) {
    LumiMaterialManager* m = materials();
    if (m == nullptr) return;
    switch (item) {
        case kDuplicateItem:
            duplicateSelected();
            break;
        case kSelectUnusedItem:
            selectUnused(shift);
            break;
        case kDeleteItem:
            // The selection is tested first, so nothing is asked when there is nothing to delete.
            if (swatch_panel_commands::firstSelected(m->list()) != nullptr && confirmDelete(this)) {
                m->removeSwatches(true, true);
                refreshBins(0);
            }
            break;
        case kClearItem:
            // Unlike the delete item, this asks even when no swatch is selected, as the clear does
            // not depend on the selection.
            if (!confirmDelete(this)) break;
            m->removeSwatches(false, true);
            refreshBins(0);
            // With alt held, the one confirmation above covers the other bins too; declining it
            // leaves them untouched.
            if (alt) {
                swatch_panel_commands::clearOtherBins(8);
                refreshBins(0);
            }
            break;
        default:
            break;
    }
}
