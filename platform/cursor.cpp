#include "platform/cursor.h"

#include <unistd.h>

#include <atomic>

namespace plat {

namespace cursor_detail {

std::atomic<int> current{kArrowCursor};
std::atomic<CursorChangeHandler> cursorHandler{nullptr};
std::atomic<BeepHandler> beepHandler{nullptr};

}  // namespace cursor_detail

void setCurrentCursor(int cursorId) {
    cursor_detail::current.store(cursorId);
    if (CursorChangeHandler h = cursor_detail::cursorHandler.load()) h(cursorId);
}

int currentCursor() {
    return cursor_detail::current.load();
}

void setCursorChangeHandler(CursorChangeHandler handler) {
    cursor_detail::cursorHandler.store(handler);
}

void beep() {
    if (BeepHandler h = cursor_detail::beepHandler.load()) {
        h();
        return;
    }
    if (::isatty(STDERR_FILENO)) {
        const char bel = '\a';
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, &bel, 1);
    }
}

void setBeepHandler(BeepHandler handler) {
    cursor_detail::beepHandler.store(handler);
}

}  // namespace plat
