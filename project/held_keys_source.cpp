/*
 * Keeps a pointer to the registered key source without owning it; while it is null, heldKeysSource
 * answers with a shared default object, so callers need no check.
 */
#include "project/held_keys_source.h"

namespace held_keys_source_detail {

HeldKeysSource* gHeldKeys = nullptr;

}  // namespace held_keys_source_detail

HeldKeysSource& heldKeysSource() {
    static HeldKeysSource noKeyHeld;
    using held_keys_source_detail::gHeldKeys;
    return gHeldKeys != nullptr ? *gHeldKeys : noKeyHeld;
}

HeldKeysSource* registeredHeldKeysSource() {
    return held_keys_source_detail::gHeldKeys;
}

void setHeldKeysSource(HeldKeysSource* source) {
    held_keys_source_detail::gHeldKeys = source;
}
