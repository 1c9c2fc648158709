/*
 * Keeps a lookup table from panel number to a panel owned elsewhere, so a panel must be
 * unregistered before it is destroyed.
 */
#include "project/panel_registry.h"

#include <map>

namespace panel_registry_detail {

std::map<int, ProjectPanel*>& panels() {
    static std::map<int, ProjectPanel*> registered;
    return registered;
}

}  // namespace panel_registry_detail

ProjectPanel* projectPanel(int number) {
    auto& panels = panel_registry_detail::panels();
    auto found = panels.find(number);
    return found != panels.end() ? found->second : nullptr;
}

void registerProjectPanel(int number, ProjectPanel* panel) {
    auto& panels = panel_registry_detail::panels();
    if (panel == nullptr)
        panels.erase(number);
    else
        panels[number] = panel;
}
