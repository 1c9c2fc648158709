/*
 * Keeps a fixed row of reusable undo records: undoable levels lie below position_, redoable ones
 * start at it, and one spare record follows the depth_ level records. push() only prepares a
 * record and returns its index; it does not advance position_. While applying_ is set, depth
 * changes, pushes and clearing are refused.
 */
#include "scene/undo_history.h"

#include <algorithm>
#include <new>
#include <utility>

#include "scene/scene_x.h"
#include "scene/undo_slot.h"

UndoHistory::UndoHistory() {
    setDepth(kDefaultDepth);
}

UndoHistory::~UndoHistory() {
    freeRecords();
}

void UndoHistory::freeRecords() {
    for (UndoSlot* record : slots_)
        delete record;
    slots_.setCount(0);
}

void UndoHistory::setDepth(int n) {
    if (applying_) return;
    n = std::min(n, kMaxDepth);
    if (n < 1) n = 0;
    if (n == depth_) return;
    // Remembered before the counts are zeroed, so discarding levels through a depth change still
    // counts as a change.
    changesDropped_ = changesDropped_ || position_ > 0 || redoCount_ > 0;
    freeRecords();
    depth_ = 0;
    position_ = 0;
    redoCount_ = 0;
    if (n == 0) return;
    // A record per level and the spare; should memory run out, the history keeps no levels.
    try {
        for (int i = 0; i <= n; ++i) {
            auto* record = new UndoSlot;
            try {
                slots_.append(record);
            } catch (...) {
                // The record is not in slots_ yet, so freeRecords() below would not reach it.
                delete record;
                throw;
            }
        }
    } catch (const std::bad_alloc&) {
        freeRecords();
        throw;
    }
    depth_ = n;
}

int UndoHistory::push() {
    if (depth_ < 1 || applying_) return -1;
    dropRedo();
    // With depth 3 and position 3, records a b c become b c a, and index 2 is returned; the spare
    // at index 3 stays put.
    if (position_ >= depth_) {
        freeSlot(0);
        // The freed record moves to the top level; the others move down by one.
        UndoSlot* oldest = slots_[0];
        for (int i = 1; i < depth_; ++i)
            slots_[i - 1] = slots_[i];
        slots_[depth_ - 1] = oldest;
        position_ = depth_ - 1;
    }
    return position_;
}

void UndoHistory::dropRedo() {
    for (int k = 0; k < redoCount_; ++k)
        freeSlot(position_ + k);
    redoCount_ = 0;
}

void UndoHistory::clear() {
    if (applying_) return;
    for (UndoSlot* record : slots_)
        record->clearContent();
    position_ = 0;
    redoCount_ = 0;
    changesDropped_ = false;
}

void UndoHistory::dropLevels() {
    if (applying_) return;
    // Worked out first because clear() resets both the counts and the flag.
    const bool changed = changesDropped_ || position_ > 0 || redoCount_ > 0;
    clear();
    changesDropped_ = changed;
}

void UndoHistory::freeSlot(int i) {
    if (UndoSlot* record = slot(i)) record->clearContent();
}

SceneX* UndoHistory::releaseSlot(int i) {
    UndoSlot* record = slot(i);
    return record != nullptr ? record->releaseContent() : nullptr;
}

void UndoHistory::setSlot(int i, int kind, int argument, SceneX* snapshot) {
    UndoSlot* record = slot(i);
    if (record == nullptr) {
        // The snapshot is owned here even when the index is out of range.
        delete snapshot;
        return;
    }
    record->clearContent();
    record->kind = kind;
    record->argument = argument;
    record->snapshot = snapshot;
}

void UndoHistory::swapSlots(int i, int j) {
    if (slot(i) == nullptr || slot(j) == nullptr) return;
    std::swap(slots_[i], slots_[j]);
}

UndoSlot* UndoHistory::slot(int i) const {
    // Bounded by the record count, not depth_, so index depth_ reaches the spare.
    return i >= 0 && i < slots_.count() ? slots_[i] : nullptr;
}
