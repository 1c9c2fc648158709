#pragma once

#include <vector>

class LumiStyle;
class LumiStyleManager;

// Keeps the swatch files of edited records up to date without writing them at every step of a
// drag. An edit marks the record's thumbnail stale (the swatch control draws it again at its next
// paint, which comes at idle) and saves the record's file: at once when no control is held down,
// otherwise once when the press ends. An edited material's object styles follow it: their
// pictures are drawn again and their files saved with it. Main thread only.
class SwatchEditSaver {
  public:
    // A control was pressed (the "a change is about to be made" notice): files wait for the
    // release. Files still waiting from a press whose end was never told are written first, so
    // no edit is ever left unsaved for longer than until the next press.
    void pressStarted();
    // The record's member changed. Records outside the bin have no file and only go stale.
    void edited(LumiStyleManager& manager, LumiStyle& record);
    // The press ended: every record edited during it is drawn at its bin size and its file
    // written, once each. 0, or -1 when a file could not be written (reported by the writer).
    int pressEnded();
    // Forgets a record that goes away before its file was written (records going away tell the
    // program's saver themselves).
    void forget(const LumiStyle* record);
    // Back to no press, nothing waiting and no file counted.
    void clear() {
        held_ = false;
        pending_.clear();
        filesWritten_ = 0;
    }

    bool pressHeld() const { return held_; }
    bool hasPending() const { return !pending_.empty(); }
    // Swatch files written since the saver was made (for measurements).
    long filesWritten() const { return filesWritten_; }

  private:
    struct Pending {
        LumiStyleManager* manager;
        LumiStyle* record;
    };
    int save(const Pending& entry);

    bool held_ = false;
    std::vector<Pending> pending_;
    long filesWritten_ = 0;
};

// The program's saver.
SwatchEditSaver& swatchEditSaver();
