/*
 * Keeps the current cursor id and two replaceable hooks, for showing it and for sounding a
 * warning, each in its own atomic. The hooks are not owned.
 */
#include "platform/cursor.h"

#include <unistd.h>

#include <atomic>

namespace plat {

namespace cursor_detail {

std::atomic<int> current{kArrowCursor};
std::atomic<CursorPresenter*> presenter{nullptr};
std::atomic<WarningSound*> sound{nullptr};

}  // namespace cursor_detail

void setCurrentCursor(int cursorId) {
    // Stored before the presenter is called, so currentCursor already gives the new id inside
    // showCursor.
    cursor_detail::current.store(cursorId);
    if (CursorPresenter* p = cursor_detail::presenter.load()) p->showCursor(cursorId);
}

int currentCursor() {
    return cursor_detail::current.load();
}

CursorPresenter* cursorPresenter() {
    return cursor_detail::presenter.load();
}

void setCursorPresenter(CursorPresenter* presenter) {
    // A new presenter hears of no cursor until the next setCurrentCursor.
    cursor_detail::presenter.store(presenter);
}

void beep() {
    if (WarningSound* s = cursor_detail::sound.load()) {
        s->beep();
        return;
    }
    if (::isatty(STDERR_FILENO)) {
        const char bel = '\a';
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, &bel, 1);
    }
}

WarningSound* warningSound() {
    return cursor_detail::sound.load();
}

void setWarningSound(WarningSound* sound) {
    cursor_detail::sound.store(sound);
}

}  // namespace plat
