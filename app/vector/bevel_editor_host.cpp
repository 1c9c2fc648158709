/*
 * Asks the bevel editor's questions through modal dialogs and keeps one replaceable host that
 * answers them. Callers get the registered host, or a built-in one when none is set.
 */
#include "app/vector/bevel_editor_host.h"

#include "core/alert_message.h"
#include "toolkit/vl_alert.h"

namespace bevel_editor_host_detail {

// Resource and item ids of the one-line text prompt.
constexpr int kPromptResource = 1001;
constexpr int kPromptItem = 3;
constexpr int kEditItem = 4;

class DefaultHost : public BevelEditorHost {};

// Not owned: nothing here deletes it, so a host must stay alive while it is registered.
BevelEditorHost* registered = nullptr;

}  // namespace bevel_editor_host_detail

bool BevelEditorHost::askCopyLockedBevel(const char* message) {
    // Button 1 is Yes; any other result counts as a refusal.
    return alertDialog(owner, message, "Yes", "No", nullptr, 0, "") == 1;
}

bool BevelEditorHost::askBevelName(std::string& name) {
    vlInputDialog prompt(bevel_editor_host_detail::kPromptResource, owner,
                         "Set bevel name:", bevel_editor_host_detail::kPromptItem,
                         bevel_editor_host_detail::kEditItem, name.c_str(), "Bevel Name");
    std::string entered;
    // A cancelled prompt leaves the caller's name unchanged.
    if (prompt.runForText(&entered) != 0) return false;
    name = entered;
    return true;
}

void BevelEditorHost::tellUser(const char* message) {
    alertMessage(message, owner);
}

BevelEditorHost& defaultBevelEditorHost() {
    // Created on the first call and kept until the program ends.
    static bevel_editor_host_detail::DefaultHost host;
    return bevel_editor_host_detail::registered != nullptr ? *bevel_editor_host_detail::registered
                                                           : host;
}

BevelEditorHost* registeredBevelEditorHost() {
    return bevel_editor_host_detail::registered;
}

// Passing null brings the built-in host back.
void setBevelEditorHost(BevelEditorHost* host) {
    bevel_editor_host_detail::registered = host;
}
