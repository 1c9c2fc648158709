#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/window/native_window.h"
#include "tests/support/xvfb_server.h"
#include "toolkit/vl_loop.h"

// Handles what the X server sent, with the loops' idle work, until the condition holds or the
// time is up; whether it holds.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
        // Like the loops: a view drawing in slices draws its next one after this pass.
        noteLoopRestingPass();
        runIdleTasks();
        // Like the loops: a background script waiting for the window to settle is told here.
        if (LoopIdleWatcher* watcher = loopIdleWatcher()) watcher->loopIdle();
        if (done()) return true;
        plat::waitMessage(10);
    }
    return done();
}

inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

// Runs an outside tool against the test server; its exit status. The tools come from the
// packages xdotool, x11-utils (xwininfo) and xclip.
inline int runTool(const std::string& command) {
    const int status = std::system(command.c_str());
    if (status != 0)
        std::fprintf(stderr, "failed (%d): %s; are xdotool, x11-utils and xclip installed?\n",
                     status, command.c_str());
    return status;
}

// Output of a tool, read while the given function keeps our own events flowing (a tool that asks
// us for the clipboard waits for our answer).
template <typename Pump>
std::string toolOutput(const std::string& command, Pump pump) {
    std::string out;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[256];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        done = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < until) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    return out;
}
