/*
 * Holds one process-wide pointer to the registered windows; setting it replaces the previous
 * pointer without deleting it, and null means none.
 */
#include "app/panels/lumi_material_panel_dialogs.h"

namespace lumi_material_panel_dialogs {
LumiMaterialPanelDialogs* registered = nullptr;
}  // namespace lumi_material_panel_dialogs

LumiMaterialPanelDialogs* materialPanelDialogs() {
    return lumi_material_panel_dialogs::registered;
}

void setMaterialPanelDialogs(LumiMaterialPanelDialogs* dialogs) {
    lumi_material_panel_dialogs::registered = dialogs;
}
