/*
 * Drives the grid of light swatches on top of LumiSwatchPanel. A traits table gives the base its
 * texts, menu and layout, and the overrides supply the manager and carry out the menu items. The
 * actions work on the selection held in the manager's list. Applying changes the manager's
 * editorRecord first and then has the Light Editor and the 3D Preview catch up.
 */
#include "app/panels/lumi_light_style_panel.h"

#include <iterator>
#include <vector>

#include "app/panels/swatch_panel_commands.h"
#include "project/libraries/lumi_light_style.h"
#include "project/libraries/style_managers.h"
#include "toolkit/controls/vl_menu.h"

namespace lumi_light_style_panel_detail {

using Row = SwatchPanelTraits::MenuRow;

// Each item id here is matched by a case in runMenuItem; an id without one would fall to its
// default and do nothing.
constexpr Row kLightMenu[] = {
    {195, LumiLightStylePanel::kApplyItem},
    {0, vlMenu::kSeparatorId},
    {196, LumiLightStylePanel::kDuplicateItem},
    {197, LumiLightStylePanel::kDeleteItem},
    {0, vlMenu::kSeparatorId},
    {202, LumiLightStylePanel::kClearItem},
};

// Filled by position, so the values must keep the field order of SwatchPanelTraits. The row count
// follows the array, 6 at present.
const SwatchPanelTraits kLightTraits{
    kLightStylePanel,
    "LumiLightStylePanel",
    "Contains a bin of pre-made light\rswatches.",
    "Double click a swatch to apply it to the\rselected light.",
    "Commands which act on the selected\rswatches.",
    3,
    LumiLightStylePanel::kDeleteItem,
    0,
    0,
    SwatchBinLayout::kSquareGrid,
    LumiLightStylePanel::kFirstSwatchId,
    1,
    LumiSwatchControl::kLight,
    100,
    95,
    194,
    kLightMenu,
    static_cast<int>(std::size(kLightMenu)),
};

LumiLightManager* lights() {
    return styleManagers().lights;
}

}  // namespace lumi_light_style_panel_detail

using namespace lumi_light_style_panel_detail;

// finishConstruction runs in this body because virtual calls made while the base is being
// constructed would not reach overrides such as manager().
LumiLightStylePanel::LumiLightStylePanel(const vlRect& bounds, vlWindow* parent)
    : LumiSwatchPanel(bounds, parent, kLightTraits) {
    finishConstruction();
}

LumiLightStylePanel::~LumiLightStylePanel() = default;

const SwatchPanelTraits& LumiLightStylePanel::panelTraits() {
    return kLightTraits;
}

LumiStyleManager* LumiLightStylePanel::manager() const {
    return lights();
}

void LumiLightStylePanel::swatchClicked(int32_t, const vlEvent&) {
    redrawSwatches();
}

// Relies on runMenuItem having checked the manager for null. Only the first selected swatch is
// applied, however many are selected.
void LumiLightStylePanel::applySwatchToLight() {
    LumiLightManager* m = lights();
    auto* swatch = dynamic_cast<LumiLightStyle*>(swatch_panel_commands::firstSelected(m->list()));
    LumiStyle* edited = m->editorRecord;
    if (swatch == nullptr || edited == nullptr || edited == swatch) {
        // Nothing to apply: the command still leaves its one undo level.
        swatch_panel_commands::checkpointSceneLights();
        return;
    }
    // Applying takes the light's undo level itself.
    swatch->applyToLight(*edited);
    // Told after the record has changed, so the editor reads the new values; without an open
    // editor only the preview is refreshed.
    if (ProjectPanel* editor = projectPanel(kLightEditorPanel)) {
        editor->run(PanelStep::reloadEdited, 0);
        editor->run(PanelStep::refresh, 0);
    }
    swatch_panel_commands::refreshPanel(kPreviewPanel, 1);
}

// The sources are gathered before the first copy is made, so list changes caused by copying cannot
// alter what gets copied. A copy that fails is skipped and the rest go on.
void LumiLightStylePanel::duplicateSelected() {
    LumiLightManager* m = lights();
    std::vector<LumiStyle*> sources;
    for (int i = 0; i < m->list().count(); ++i)
        if (m->list().at(i)->isSelected()) sources.push_back(m->list().at(i));
    for (LumiStyle* source : sources)
        if (LumiStyle* copy = m->duplicateSwatch(source, true)) m->writeSwatchIndex(copy, false);
    layoutBins(true, false);
}

void LumiLightStylePanel::runMenuItem(int32_t item, bool alt, bool) {
    LumiLightManager* m = lights();
    if (m == nullptr) return;
    switch (item) {
        case kApplyItem:
            applySwatchToLight();
            break;
        case kDuplicateItem:
            duplicateSelected();
            break;
        case kDeleteItem:
            // The selection is tested first, so no question appears when there is nothing to
            // delete.
            if (swatch_panel_commands::firstSelected(m->list()) != nullptr && confirmDelete(this))
                m->removeSwatches(true, true);
            break;
        case kClearItem:
            if (!confirmDelete(this)) break;
            m->removeSwatches(false, true);
            refreshBins(0);
            // Reached only after the question was confirmed, since a refusal leaves the case
            // above.
            if (alt) swatch_panel_commands::clearOtherBins(kLightStylePanel);
            break;
        default:
            break;
    }
}
