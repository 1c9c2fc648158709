/*
 * Follows one material drag from its entry to a leave or a drop. Both entry calls reset the drag
 * and end in begin; over and drop then act only while it is active with a valid dock. usedDock_
 * separately remembers a dock that was filled just for this drag, so that leave can empty it
 * again.
 */
#include "app/vector/bevel_material_drag.h"

bool BevelMaterialDrag::enterSwatch(bool editableObject, const std::string& material, int x,
                                    int y) {
    active_ = false;
    dragDock_ = -1;
    if (!editableObject || material.empty()) return false;
    for (int dock = 0; dock < kDockCount; ++dock) {
        if (docks_.dockMaterial(dock) == material) {
            dragDock_ = dock;
            return begin(x, y);
        }
    }
    for (int dock = 0; dock < kDockCount; ++dock) {
        if (docks_.dockMaterial(dock).empty()) {
            docks_.showDockMaterial(dock, material);
            usedDock_ = dock;
            dragDock_ = dock;
            return begin(x, y);
        }
    }
    // Every dock holds another material: there is nowhere to carry this one.
    return false;
}

bool BevelMaterialDrag::enterDock(bool editableObject, int commandId, int x, int y) {
    active_ = false;
    dragDock_ = -1;
    if (!editableObject) return false;
    // Command 10809 gives dock 2; an id outside the range is left to validDock, which begin, over
    // and drop check.
    dragDock_ = commandId - kFirstDockCommand;
    return begin(x, y);
}

bool BevelMaterialDrag::begin(int x, int y) {
    active_ = true;
    if (!validDock()) return false;
    editor_.beginMaterialDrag(dragDock_, x, y);
    editor_.redraw();
    return true;
}

bool BevelMaterialDrag::over(int x, int y) {
    if (!active_ || !validDock()) return false;
    editor_.dragTo(x, y);
    editor_.redraw();
    return true;
}

bool BevelMaterialDrag::leave() {
    active_ = false;
    editor_.redraw();
    if (usedDock_ >= 0 && usedDock_ < kDockCount) docks_.showDockMaterial(usedDock_, "");
    usedDock_ = -1;
    return true;
}

bool BevelMaterialDrag::drop(int x, int y) {
    const bool handled = active_ && validDock();
    // Forgotten even when the drop is not handled, so a later leave does not empty the dock.
    usedDock_ = -1;
    if (!handled) return false;
    active_ = false;
    editor_.dropAt(x, y);
    editor_.redraw();
    return true;
}
