/*
 * Keeps one program-wide pointer to the dialog provider and supplies the answers used when none is
 * set. materialChannelDialogs() falls back to a local object, so its callers need no null test,
 * while registeredMaterialChannelDialogs() can return null.
 */
#include "app/controls/lumi_material_channel_dialogs.h"

namespace lumi_material_channel_dialogs_detail {

// The default answers, for a program without dialog windows.
class NoDialogs final : public LumiMaterialChannelDialogs {};

// Not owned: the registered object must stay alive until another one, or null, is set. Null brings
// the default answers back.
LumiMaterialChannelDialogs* registered = nullptr;

}  // namespace lumi_material_channel_dialogs_detail

std::unique_ptr<LumiTransformEditor> LumiMaterialChannelDialogs::makeTransformDialog(const vlRect&,
                                                                                     const char*,
                                                                                     vlWindow*,
                                                                                     int32_t) {
    return nullptr;
}

std::unique_ptr<LumiValueEditor> LumiMaterialChannelDialogs::makeValueDialog(
    const vlRect&, vlWindow*, const char*, const char*, double, double, vlWindow*, int32_t) {
    return nullptr;
}

bool LumiMaterialChannelDialogs::askNumber(vlWindow*, const char*, double defaultValue,
                                           double* answer) {
    // The default is written even though the result is false, and a null answer pointer is
    // accepted.
    if (answer != nullptr) *answer = defaultValue;
    return false;
}

std::vector<int> LumiMaterialChannelDialogs::layerMapIds() const {
    return {};
}

LumiMaterialChannelDialogs* registeredMaterialChannelDialogs() {
    return lumi_material_channel_dialogs_detail::registered;
}

LumiMaterialChannelDialogs& materialChannelDialogs() {
    using namespace lumi_material_channel_dialogs_detail;
    // Static, so the returned reference stays valid after the call.
    static NoDialogs none;
    return registered != nullptr ? *registered : none;
}

void setMaterialChannelDialogs(LumiMaterialChannelDialogs* dialogs) {
    lumi_material_channel_dialogs_detail::registered = dialogs;
}
