#pragma once

// Ends a child process the tests started (an X server, a window manager): asked with SIGTERM,
// then, when it has not ended within the grace time, killed. Neither server is sure to end on
// SIGTERM: a signal that reaches Xvfb just before it sleeps is seen only when its next timer
// wakes it (minutes later), and fluxbox's handler can deadlock in its own X calls. A test that
// waited for them without a limit hung until CI's time ran out.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace stopped_child {

// Reaps the child; its wait status, or -1 when it was not ours to wait for.
inline int stop(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(3)) {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + grace;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) return status;
        if (ended < 0) return -1;
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    return waitpid(pid, &status, 0) == pid ? status : -1;
}

}  // namespace stopped_child
