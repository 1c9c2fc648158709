#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/dyn_array.h"
#include "core/name_handle.h"

class SceneX;

// A value outside the scene's members that a level gives back too: a remembered choice that the
// project file keeps (the font the next text starts with).
class UndoSideValue {
  public:
    virtual ~UndoSideValue() = default;
    // Puts the kept value back; answers the value it replaced (the inverse), or none.
    virtual std::unique_ptr<UndoSideValue> restore() = 0;
};

// One level of an undo history: what brings the scene back to its state before one edit. The level
// owns its snapshot, a scene of its own holding copies of the members the level concerns, and the
// names of those members.
class UndoSlot {
  public:
    // What an empty record says it restores.
    static constexpr int kEmptyKind = 3;

    UndoSlot() = default;
    // Releases the names before the snapshot goes: they may live in its name table.
    ~UndoSlot();
    UndoSlot(const UndoSlot&) = delete;
    UndoSlot& operator=(const UndoSlot&) = delete;

    // Releases the names, deletes the snapshot and the side values; kind, argument and keep stay.
    void clearContent();
    // Releases the names, the list order and the parents and hands the snapshot to the caller
    // without deleting it.
    SceneX* releaseContent();
    bool isEmpty() const {
        return snapshot == nullptr && names.isEmpty() && sides.empty() && listOrder.empty() &&
               parents.empty();
    }

    int kind = kEmptyKind;
    // Chosen by the recording operation and kept when the level is inverted.
    int argument = 0;
    // Copies for and from the level leave the members they refer to alone (mode 5, else 3).
    bool keep = false;
    SceneX* snapshot = nullptr;  // owned
    // Interned in the snapshot's name table, or in the live scene's for a selection level.
    DynArray<NameHandle> names{0, 10};
    // Given back after the members, in order.
    std::vector<std::unique_ptr<UndoSideValue>> sides;
    // A scene-content or member-list level: for each list whose members come back as what the
    // named members refer to (materials, profiles, styles, cameras, lights, pictures), the names
    // in the order the list had when the level was recorded.
    std::vector<std::pair<int, std::vector<std::string>>> listOrder;
    // A scene-content level: each object that hung below another node then, with that node's
    // name. The snapshot's copies all hang under its own root, so this is the only record of it.
    std::vector<std::pair<std::string, std::string>> parents;
};
