/*
 * Keeps one process-wide menu source pointer, null until set and not owned here.
 */
#include "app/anim_panels/parent_menu_source.h"

namespace {
ParentMenuSource* gParentMenuSource = nullptr;
}  // namespace

ParentMenuSource* parentMenuSource() {
    return gParentMenuSource;
}

void setParentMenuSource(ParentMenuSource* source) {
    gParentMenuSource = source;
}
