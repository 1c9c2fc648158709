/*
 * Runs a modal window and keeps its outcome in two flags: finish and endRun set them, and runModal
 * returns accepted_ once the loop is over. The hook runs after the window is shown and may end the
 * dialog there, in which case no loop starts.
 */
#include "app/dialogs/lumi_dialog.h"

#include <utility>

#include "platform/window/native_window.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_loop.h"

namespace {

DialogHook& hookSlot() {
    static DialogHook hook;
    return hook;
}

}  // namespace

void setDialogHook(DialogHook hook) {
    hookSlot() = std::move(hook);
}

const DialogHook& dialogHook() {
    return hookSlot();
}

LumiDialog::LumiDialog(const vlRect& bounds, const char* title, plat::Window owner)
    : vlTabbedWindow(bounds, nullptr, title, false, true, false, false, false, false, false) {
    // The window manager keeps the dialog above its owner.
    setOwnerHandle(owner ? owner : foregroundWindow());
    setDialogKind(true);
}

LumiDialog::~LumiDialog() = default;

bool LumiDialog::runModal() {
    if (!handle()) return false;
    // Both flags are reset so that a second run does not start out finished or inherit the last
    // outcome.
    done_ = false;
    accepted_ = false;
    plat::setWindowModal(handle(), true);
    show();
    markTreeForRedraw();
    if (const DialogHook& hook = dialogHook()) {
        hook(*this);
    } else if (!plat::hasDisplay()) {
        done_ = true;
        accepted_ = false;
    }
    if (!done_) runModalLoop(this);
    return accepted_;
}

void LumiDialog::finish(bool accepted) {
    accepted_ = accepted;
    endRun();
}

void LumiDialog::endRun() {
    done_ = true;
    if (modalDepth() > 0 && loopWindow() == this) endModalLoop();
}

bool LumiDialog::onCloseRequest() {
    if (const int32_t id = closeCommandId(); id != 0) {
        vlEvent event;
        event.kind = kEventCommand;
        event.id = id;
        event.value = 0;
        onCommand(event);
    }
    // The command's handler may already have ended the run with its own outcome, which must not be
    // overwritten.
    if (!done()) finish(false);
    return true;
}

bool LumiDialog::mapConfirmKeys(vlEvent& event, int32_t okId, int32_t cancelId) {
    int32_t id = 0;
    if (event.key == 13 || event.key == 3)
        id = okId;
    else if (event.key == 27)
        id = cancelId;
    if (id == 0) return false;
    // The key event is rewritten in place, so the caller's event is a command afterwards.
    event.id = id;
    event.value = 0;
    event.kind = kEventCommand;
    onCommand(event);
    return true;
}
