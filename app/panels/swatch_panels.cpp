/*
 * Links the four swatch panel numbers to their panel classes and saved state records, and passes
 * state between the two. Callers hold only the toolkit's base types, so the concrete kinds are
 * found again by dynamic_cast, and a pair that does not fit is left untouched.
 */
#include "app/panels/swatch_panels.h"

#include "app/panels/lumi_light_style_panel.h"
#include "app/panels/lumi_lighting_style_panel.h"
#include "app/panels/lumi_material_style_panel.h"
#include "app/panels/lumi_object_style_panel.h"
#include "app/panels/swatch_panel_ui_state.h"

namespace swatch_panels {

std::unique_ptr<vlPanelChild> make(int number, const vlRect& bounds, vlWindow* parent) {
    switch (number) {
        case 5:
            return std::make_unique<LumiObjectStylePanel>(bounds, parent);
        case 8:
            return std::make_unique<LumiMaterialStylePanel>(bounds, parent);
        case 10:
            return std::make_unique<LumiLightStylePanel>(bounds, parent);
        case 11:
            return std::make_unique<LumiLightingStylePanel>(bounds, parent);
        default:
            return nullptr;
    }
}

// The numbers here must stay in step with make and with kNumbers, or a panel would be paired with
// another panel's record.
std::unique_ptr<vlUIState> makeUIState(int number) {
    switch (number) {
        case 5:
            return LumiObjectStylePanelUIState::create();
        case 8:
            return LumiMaterialStylePanelUIState::create();
        case 10:
            return LumiLightStylePanelUIState::create();
        case 11:
            return LumiLightingStylePanelUIState::create();
        default:
            return nullptr;
    }
}

void saveUIState(vlPanelChild& panel, vlUIState& state) {
    // The object style pair is tried first, because its record is also a SwatchPanelUIState and
    // passes the general cast below. The return keeps the general branch from running as well.
    auto* objects = dynamic_cast<LumiObjectStylePanel*>(&panel);
    auto* objectState = dynamic_cast<LumiObjectStylePanelUIState*>(&state);
    if (objects != nullptr && objectState != nullptr) {
        objects->saveObjectState(*objectState);
        return;
    }
    auto* bin = dynamic_cast<LumiSwatchPanel*>(&panel);
    auto* record = dynamic_cast<SwatchPanelUIState*>(&state);
    if (bin != nullptr && record != nullptr) bin->saveUIState(*record);
}

void applyUIState(vlPanelChild& panel, vlUIState& state) {
    // The same order as in saveUIState, so a record is applied by the branch that filled it.
    auto* objects = dynamic_cast<LumiObjectStylePanel*>(&panel);
    auto* objectState = dynamic_cast<LumiObjectStylePanelUIState*>(&state);
    if (objects != nullptr && objectState != nullptr) {
        objects->applyObjectState(*objectState);
        return;
    }
    auto* bin = dynamic_cast<LumiSwatchPanel*>(&panel);
    auto* record = dynamic_cast<SwatchPanelUIState*>(&state);
    if (bin != nullptr && record != nullptr) bin->applyUIState(*record);
}

void refreshFromScene(vlPanelChild& panel) {
    if (auto* bin = dynamic_cast<LumiSwatchPanel*>(&panel)) bin->refreshFromScene();
}

}  // namespace swatch_panels
