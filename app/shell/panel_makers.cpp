/*
 * Keeps one optional maker per panel number in a program-wide registry, where an unregistered
 * number reads as null.
 */
#include "app/shell/panel_makers.h"

#include <utility>

bool PanelMakers::registerMaker(int number, PanelMaker maker) {
    if (number < 0 || number >= kPanelCount) return false;
    auto& slot = makers_[static_cast<size_t>(number)];
    if (!maker.make)
        slot.reset();
    else
        slot = std::make_unique<PanelMaker>(std::move(maker));
    return true;
}

const PanelMaker* PanelMakers::maker(int number) const {
    if (number < 0 || number >= kPanelCount) return nullptr;
    // The pointer holds until this number is registered again or the registry is cleared.
    return makers_[static_cast<size_t>(number)].get();
}

void PanelMakers::clear() {
    for (auto& slot : makers_)
        slot.reset();
}

PanelMakers& panelMakers() {
    static PanelMakers makers;
    return makers;
}
