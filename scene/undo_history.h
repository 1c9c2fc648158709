#pragma once

#include "core/dyn_array.h"

class SceneX;
class UndoSlot;

// A scene's bounded store of undo levels. The records at indexes 0 to depth - 1 are the levels, the
// oldest undoable one at 0; the record at index depth is the spare in which an undo or redo step
// builds the inverse of the level it applies. The levels 0 to position - 1 can be undone, the
// levels position to position + redoCount - 1 redone; every other record is empty.
class UndoHistory {
  public:
    static constexpr int kDefaultDepth = 30;
    // A depth read from a preference is bounded: every level is a record made in advance.
    static constexpr int kMaxDepth = 10000;

    // kDefaultDepth levels, nothing recorded.
    UndoHistory();
    // Frees every record, snapshot and name list.
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Nothing for the current depth. Any other depth discards the whole history, as dropLevels
    // does, and makes n levels (at most kMaxDepth); below 1 no level at all, so that push refuses
    // every step. Ignored while a step is being applied.
    void setDepth(int n);
    // Reserves the level for a new step: drops the redo steps, and frees the oldest level when
    // every level is taken. The index the caller fills next (and then advances past), or -1 when
    // the history has no levels or a step is being applied.
    int push();
    // Empties the redoable levels.
    void dropRedo();
    // Empties every record; nothing can be undone or redone, and the scene counts as unchanged (it
    // was saved, opened or is going). Ignored while a step is being applied.
    void clear();
    // Empties every record as clear does, but a scene that had steps to undo or redo still counts
    // as changed: the levels go for another reason than a save, and the close question must still
    // ask.
    void dropLevels();
    // Whether steps were dropped (dropLevels, a new depth) since the last clear.
    bool changesDropped() const { return changesDropped_; }
    // Empties the record at i (the record stays in place).
    void freeSlot(int i);
    // Releases the names of the record at i and forgets its snapshot without deleting it; the
    // snapshot is handed back.
    SceneX* releaseSlot(int i);
    // Gives the record at i kind, argument and snapshot (owned from now on); what it held before is
    // freed.
    void setSlot(int i, int kind, int argument, SceneX* snapshot);
    void swapSlots(int i, int j);
    void advance() { ++position_; }
    void retreat() { --position_; }
    void addRedo() { ++redoCount_; }
    void takeRedo() { --redoCount_; }

    // The number of levels (0 when none can be recorded).
    int depth() const { return depth_ < 0 ? 0 : depth_; }
    int position() const { return position_; }
    int redoCount() const { return redoCount_; }
    // The record at i (0 to depth), or none.
    UndoSlot* slot(int i) const;
    UndoSlot* spare() const { return slot(depth()); }

    // Set while an undo or redo step runs, so that nothing called from inside it records, clears or
    // applies another step on top of the half-applied one.
    bool applying() const { return applying_; }
    void setApplying(bool on) { applying_ = on; }

  private:
    void freeRecords();

    DynArray<UndoSlot*> slots_{kDefaultDepth, 10};
    int depth_ = -1;  // -1 until the first depth is set
    int position_ = 0;
    int redoCount_ = 0;
    bool applying_ = false;
    bool changesDropped_ = false;
};
