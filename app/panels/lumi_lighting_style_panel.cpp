/*
 * Drives the bin of whole lighting set-ups, shown as rows that hold a swatch cell, a name field
 * and a description field. LumiSwatchPanel lays out the rows and calls placeRecordExtras for the
 * two fields, while onOwnCommand takes finished edits back into the record and the index. The menu
 * actions save the current scene's lights as a new record, apply a record to the scene, or copy
 * and remove records. All of them share the manager's list and its selection.
 */
#include "app/panels/lumi_lighting_style_panel.h"

#include <algorithm>
#include <string>

#include "app/controls/lumi_timeline_controls.h"
#include "app/panels/swatch_panel_commands.h"
#include "project/libraries/lumi_lighting_style.h"
#include "project/libraries/style_managers.h"
#include "project/lumi_scene_manager.h"
#include "scene/scene.h"
#include "scene/scene_utils.h"
#include "scene/scene_x.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_menu.h"

namespace lumi_lighting_style_panel_detail {

using Row = SwatchPanelTraits::MenuRow;

// The item ids are the ones runMenuItem switches on; a row with a new id needs a case there too.
constexpr Row kLightingMenu[] = {
    {204, LumiLightingStylePanel::kSaveItem},
    {205, LumiLightingStylePanel::kApplyItem},
    {0, vlMenu::kSeparatorId},
    {206, LumiLightingStylePanel::kDuplicateItem},
    {208, LumiLightingStylePanel::kDeleteItem},
    {0, vlMenu::kSeparatorId},
    {213, LumiLightingStylePanel::kClearItem},
};

// Filled by position in the field order of SwatchPanelTraits. Rows take kIdsPerRow ids each, not
// one, because the fields send commands as well; onOwnCommand decodes with the same two constants,
// so they must agree.
const SwatchPanelTraits kLightingTraits{
    kLightingStylePanel,
    "LumiLightingStylePanel",
    "Contains a bin of pre-made lighting set-ups.",
    "To apply a Lighting Style, double click an\ricon.\r\rLight Styles are entire lighting "
    "set-ups. They\rcontain several lights with their colors,\rintensities and "
    "directions.\r\rApplying a Lighting Style will replace all other\rlights in the scene.",
    "Commands which act on the selected\rLighting Style swatches.",
    3,
    LumiLightingStylePanel::kDeleteItem,
    0,
    0,
    SwatchBinLayout::kLightingRows,
    LumiLightingStylePanel::kFirstRowId,
    LumiLightingStylePanel::kIdsPerRow,
    LumiSwatchControl::kLightingStyle,
    100,
    95,
    203,
    kLightingMenu,
    static_cast<int>(std::size(kLightingMenu)),
};

// The kind promptRenameMember checks lighting style swatch files for.
constexpr int kLightingStyleKind = 4;

// Looked up afresh on each call and possibly null, which is why the callers test the result.
LumiLightingStyleManager* lightingStyles() {
    return styleManagers().lightingStyles;
}

}  // namespace lumi_lighting_style_panel_detail

using namespace lumi_lighting_style_panel_detail;

LumiLightingStylePanel::LumiLightingStylePanel(const vlRect& bounds, vlWindow* parent)
    : LumiSwatchPanel(bounds, parent, kLightingTraits) {
    finishConstruction();
}

LumiLightingStylePanel::~LumiLightingStylePanel() = default;

const SwatchPanelTraits& LumiLightingStylePanel::panelTraits() {
    return kLightingTraits;
}

LumiStyleManager* LumiLightingStylePanel::manager() const {
    return lightingStyles();
}

vlEditField* LumiLightingStylePanel::nameField(int k) const {
    return fields_.name(k);
}

vlEditField* LumiLightingStylePanel::descriptionField(int k) const {
    return fields_.description(k);
}

void LumiLightingStylePanel::deleteRecordExtras() {
    fields_.clear();
}

// Both fields share one width, what is left of the pane but never under kMinFieldWidth. With the
// pane's right edge at 400, kFieldLeft at 100 and left at 10 it would be 290, if the minimum is
// smaller. In a very narrow pane the fields therefore keep the minimum and may run past the edge.
void LumiLightingStylePanel::placeRecordExtras(int k, LumiStyle& record, int top, int left,
                                               bool rebuild, bool inView) {
    const int width = std::max(paneRight() - kFieldLeft - left, kMinFieldWidth);
    const vlRect nameRect(kFieldLeft, top, kFieldLeft + width, top + kNameHeight);
    const vlRect textRect(kFieldLeft, top + kDescriptionTop, kFieldLeft + width,
                          top + kDescriptionTop + kDescriptionHeight);
    // The fields follow their row's cell in and out of view.
    fields_.place(k, pane(), swatchId(k), nameRect, textRect, rebuild, inView);
    // The texts are set after place, which sets up the fields of row k that they go into.
    nameField(k)->setText(record.name());
    if (auto* style = dynamic_cast<LumiLightingStyle*>(&record))
        descriptionField(k)->setText(style->description().c_str());
}

void LumiLightingStylePanel::swatchClicked(int32_t, const vlEvent&) {
    redrawSwatches();
}

// False means the id belongs to no field of a row, so the command is still open to the caller.
// Once a field is hit the result is true, even when nothing is changed.
bool LumiLightingStylePanel::onOwnCommand(vlEvent& event) {
    const SwatchRowFields::Hit hit = fields_.hit(event.id, kFirstRowId, kIdsPerRow);
    if (hit.row < 0) return false;
    // A field speaks for its row once its edit is finished.
    if (event.value != vlEditField::kFinished) return true;
    LumiLightingStyleManager* m = lightingStyles();
    if (m == nullptr) return true;
    const auto& swatch = swatches()[static_cast<size_t>(hit.row)];
    // A row's slot can be empty; the record is then null and neither edit is carried out.
    LumiStyle* record = swatch ? swatch->record() : nullptr;
    // Shift counts only when there is a record. Without one the call is select(nullptr, false),
    // the same call saveLightingStyle makes before it selects its new swatch.
    m->list().select(record, record != nullptr && event.shift);
    // The index is written after either edit, the new name with it.
    if (record != nullptr) {
        // A description is written to the index only if describe reports success; a rename gets no
        // write of its own here and relies on the one below.
        if (hit.name)
            fields_.rename(hit.row, *m, *record, kLightingStyleKind);
        else if (fields_.describe(hit.row, dynamic_cast<LumiLightingStyle*>(record)))
            m->writeSwatchIndex(record, false);
    }
    m->writeSwatchIndex(nullptr, true);
    return true;
}

void LumiLightingStylePanel::saveLightingStyle() {
    LumiLightingStyleManager* m = lightingStyles();
    LumiSceneManager* scenes = sceneManager();
    SceneX* scene = scenes != nullptr ? scenes->scene() : nullptr;
    // Saving needs both a manager and a current scene; without either nothing is created.
    if (m == nullptr || scene == nullptr) return;
    LumiStyle* placed = m->list().placeNew(new LumiLightingStyle(scene, scene), -2, -2);
    // The old selection is dropped first, so the new swatch ends up as the one selected, ready for
    // Apply or Duplicate.
    m->list().select(nullptr, false);
    m->list().select(placed, false);
    m->writeSwatchIndex(placed, false);
    refreshBins(0);
}

// A missing manager, selection, light scene or current scene does not return early: each leads
// down to the checkpoint at the end. The tests run left to right, so nothing is dereferenced
// before it is known to be there.
void LumiLightingStylePanel::applyLightingStyle() {
    LumiLightingStyleManager* m = lightingStyles();
    LumiSceneManager* scenes = sceneManager();
    SceneX* scene = scenes != nullptr ? scenes->scene() : nullptr;
    auto* style =
        m != nullptr
            ? dynamic_cast<LumiLightingStyle*>(swatch_panel_commands::firstSelected(m->list()))
            : nullptr;
    // Applying takes the lights' one undo level itself; otherwise it is taken here, so the
    // command always leaves exactly one.
    if (style != nullptr && style->lightScene() != nullptr && scene != nullptr &&
        LumiLightingStyleManager::applyLightingStyle(*style->lightScene(), *scene))
        return;
    swatch_panel_commands::checkpointSceneLights();
}

void LumiLightingStylePanel::duplicateSelected() {
    LumiLightingStyleManager* m = lightingStyles();
    if (m == nullptr) return;
    // Gathered first because placeNew adds to the very list being counted; looping over it
    // directly could meet the copies too.
    std::vector<LumiLightingStyle*> sources;
    for (int i = 0; i < m->list().count(); ++i)
        if (m->list().at(i)->isSelected())
            if (auto* style = dynamic_cast<LumiLightingStyle*>(m->list().at(i)))
                sources.push_back(style);
    // Each copy is placed before the next free name is asked for, so two sources with the same
    // name still get different names.
    for (LumiLightingStyle* source : sources) {
        // Lighting style names belong to no member: the bin keeps them apart.
        const std::string name = m->list().freeName(source->name());
        LumiStyle* copy = m->list().placeNew(
            new LumiLightingStyle(source->ownerScene(), *source, name.c_str(), 2), -2, -2);
        m->writeSwatchIndex(copy, false);
    }
    // One layout after the loop serves all the copies.
    layoutBins(true, false);
}

void LumiLightingStylePanel::runMenuItem(int32_t item, bool alt, bool) {
    LumiLightingStyleManager* m = lightingStyles();
    if (m == nullptr) return;
    switch (item) {
        case kSaveItem:
            saveLightingStyle();
            break;
        case kApplyItem:
            applyLightingStyle();
            break;
        case kDuplicateItem:
            duplicateSelected();
            break;
        case kDeleteItem:
            // With nothing selected the test stops here and the question is never shown.
            if (swatch_panel_commands::firstSelected(m->list()) != nullptr && confirmDelete(this))
                m->removeSwatches(true, true);
            break;
        case kClearItem:
            // Clear asks even when nothing is selected, as it does not depend on the selection. A
            // refusal leaves before anything is removed, in this bin or, with alt held, in the
            // others.
            if (!confirmDelete(this)) break;
            // The question promises the files go too: they do, and the index follows.
            m->removeSwatches(false, true);
            refreshBins(0);
            if (alt) swatch_panel_commands::clearOtherBins(kLightingStylePanel);
            break;
        default:
            break;
    }
}
