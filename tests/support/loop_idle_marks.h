#pragma once

// The drawn-and-idle mark of the test's own loops, for the background input scripts that drive a
// window test's modal dialog or popup menu: the program's mark, on a pipe this process makes. Each
// time a loop (the main, a modal dialog's, a popup menu's, the tests' pumpUntil) finds nothing to
// do, a line "idle <ns>" goes down the pipe, ns being the monotonic clock read before a round trip
// to the X server that found no event waiting; at most one per 20 ms, and they keep coming at
// that pace while the loop rests. A script that waits for a mark stamped after its own moment
// (ff_wait_idle) knows every input it gave before has been handled and drawn.

#include <errno.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/window/native_window.h"
#include "toolkit/vl_loop.h"

class LoopIdleMarks : public LoopIdleWatcher {
  public:
    static constexpr int64_t kIntervalNs = 20'000'000;

    // The marks of this process, made on first use; neither end of the pipe is handed to a child
    // but by choice (the scripts get the read end under a number of their own).
    static LoopIdleMarks& instance() {
        static LoopIdleMarks marks;
        return marks;
    }
    int readEnd() const { return read_; }

    // Tells the loops (the watcher they had is kept to give back); a second call changes nothing.
    void install() {
        if (loopIdleWatcher() == this) return;
        previous_ = loopIdleWatcher();
        setLoopIdleWatcher(this);
    }
    // Gives the loops back the watcher they had, if these marks are still theirs.
    void uninstall() {
        if (loopIdleWatcher() != this) return;
        setLoopIdleWatcher(previous_);
        previous_ = nullptr;
    }

    void loopIdle() override {
        if (write_ < 0) return;
        const int64_t now = monotonicNs();
        if (lastNs_ != 0 && now - lastNs_ < kIntervalNs) return;
        // Everything the server had taken before this round trip is in the queue after it.
        plat::syncDisplay();
        if (plat::peekMessage(nullptr, false)) return;
        lastNs_ = now;
        const std::string line = "idle " + std::to_string(static_cast<long long>(now)) + "\n";
        // A full pipe (no script reading) drops the mark: a reader wants only later ones.
        const ssize_t written = write(write_, line.data(), line.size());
        (void)written;
    }
    int64_t millisUntilDue() const override {
        if (write_ < 0) return -1;
        const int64_t left = lastNs_ + kIntervalNs - monotonicNs();
        return left <= 0 ? 0 : left / 1'000'000 + 1;
    }

    static int64_t monotonicNs() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

  private:
    LoopIdleMarks() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return;
        // Kept above the numbers the scripts get theirs under, so that handing one over never
        // overwrites another.
        read_ = fcntl(ends[0], F_DUPFD_CLOEXEC, kAbove);
        write_ = fcntl(ends[1], F_DUPFD_CLOEXEC, kAbove);
        close(ends[0]);
        close(ends[1]);
        if (read_ < 0 || write_ < 0) {
            if (read_ >= 0) close(read_);
            if (write_ >= 0) close(write_);
            read_ = write_ = -1;
            return;
        }
        // The loops never wait for a reader.
        fcntl(write_, F_SETFL, fcntl(write_, F_GETFL) | O_NONBLOCK);
    }

    static constexpr int kAbove = 10;
    int read_ = -1;
    int write_ = -1;
    int64_t lastNs_ = 0;
    LoopIdleWatcher* previous_ = nullptr;
};
