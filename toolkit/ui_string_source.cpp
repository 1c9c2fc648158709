/*
 * Holds one catalogue pointer, never deleted here, that each lookup reads afresh, so a new
 * registration applies from the next call.
 */
#include "toolkit/ui_string_source.h"

namespace {

// Returns a reference so that the setter can assign through it.
const UiStringSource*& registered() {
    static const UiStringSource* source = nullptr;
    return source;
}

}  // namespace

const UiStringSource* uiStringSource() {
    return registered();
}

void setUiStringSource(const UiStringSource* source) {
    registered() = source;
}

const char* catalogueString(int32_t index) {
    const UiStringSource* source = registered();
    return source != nullptr ? source->uiString(index) : nullptr;
}
