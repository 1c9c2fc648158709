#pragma once

#include <cstdint>
#include <functional>

#include "toolkit/vl_control.h"

// Base of the program's modal windows: a hidden top-level popup with a caption, owned by the
// window in front when it is made (so that a dialog opened from a dialog stays over it), which
// records how its run ended. The opener builds it, writes its values, runs it, reads the outcome
// and the values back and deletes it; deleting it takes its window off the screen.
class LumiDialog : public vlTabbedWindow {
  public:
    // The bounds give the client size; the window is centred one third down the screen. The
    // owner (null: the window in front) is the window the dialog stays above.
    LumiDialog(const vlRect& bounds, const char* title, plat::Window owner = nullptr);
    ~LumiDialog() override;

    std::string className() const override { return "LumiDialog"; }

    // Shows the dialog and runs its modal loop until it ends; whether it was accepted. Every
    // other window of the program takes no input meanwhile. Without a display and without a test
    // hook nobody could answer: the dialog then ends at once, not accepted.
    bool runModal();
    // Ends the run with an outcome (OK: accepted, Cancel: not).
    void finish(bool accepted);
    // Ends the run, keeping the outcome (a viewer's Close, a click in the About window). Only the
    // dialog's own run is ended: outside it, ending the loop in force would end another window's
    // run or quit the program.
    void endRun();

    bool done() const { return done_; }
    bool accepted() const { return accepted_; }

    // The close button runs closeCommandId() (Cancel, 2, unless a dialog says otherwise) as a
    // press of its button would; a dialog that is still running after it ends not accepted.
    bool onCloseRequest() override;

  protected:
    // The command the close button stands for; 0: none, the run just ends not accepted.
    virtual int32_t closeCommandId() const { return 2; }
    // Return (13, or the 3 some keyboards send for Enter) runs the OK command and Escape (27)
    // the Cancel command, exactly as a press of their buttons does; a cancel id of 0 leaves
    // Escape alone. True when the key was one of them.
    bool mapConfirmKeys(vlEvent& event, int32_t okId, int32_t cancelId);

  private:
    bool done_ = false;
    bool accepted_ = false;
};

// Tests answer the program's modal windows through this hook: it is called once a dialog run by
// runModal (or an opener of this library) shows, before its loop; a dialog that the hook ends
// runs no loop. Null: dialogs wait for the user.
using DialogHook = std::function<void(vlWindow& dialog)>;
void setDialogHook(DialogHook hook);
const DialogHook& dialogHook();
