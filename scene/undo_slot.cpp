/*
 * Empties a level: destruction and clearing both reach releaseContent, which nulls the snapshot
 * pointer, so clearing again deletes nothing.
 */
#include "scene/undo_slot.h"

#include <utility>

#include "scene/scene_x.h"

UndoSlot::~UndoSlot() {
    clearContent();
}

void UndoSlot::clearContent() {
    sides.clear();
    delete releaseContent();
}

SceneX* UndoSlot::releaseContent() {
    names = DynArray<NameHandle>(0, 10);
    listOrder.clear();
    parents.clear();
    return std::exchange(snapshot, nullptr);
}
