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
#include "toolkit/vl_loop.h"

// One X server for the whole test program: Xvfb picks a free display itself and tells it through
// a pipe; the server is ended when the program's tests are done.
class XvfbEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // A server that dies under a new connection must fail the connection, not end the
        // program with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        // Test programs start their servers one at a time: Xvfb's own choice of a free display
        // races when two start at the same moment, and the loser exits.
        const int lock = open("/tmp/facetforge-xvfb-start.lock", O_RDWR | O_CREAT, 0666);
        if (lock >= 0) flock(lock, LOCK_EX);
        bool started = false;
        for (int attempt = 0; attempt < 8 && !started; ++attempt) {
            started = startOnce();
            if (started) break;
            stopServer();
            std::this_thread::sleep_for(
                std::chrono::milliseconds(50 + 97 * attempt + getpid() % 89));
        }
        if (lock >= 0) close(lock);
        if (!started) FAIL() << "Xvfb did not start: the package xvfb provides /usr/bin/Xvfb";
    }
    void TearDown() override {
        plat::closeDisplay();
        stopServer();
    }
    const std::string& display() const { return display_; }

  private:
    bool startOnce() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        const ssize_t n = read(fds[0], buf, sizeof buf - 1);
        close(fds[0]);
        if (n <= 0) return false;
        display_ = ":" + std::string(buf, static_cast<size_t>(n));
        while (!display_.empty() && (display_.back() == '\n' || display_.back() == ' '))
            display_.pop_back();
        setenv("DISPLAY", display_.c_str(), 1);
        return plat::openDisplay(display_.c_str());
    }
    void stopServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string display_;
};

// The program's one server, registered on first use; each test file of the program asks for it.
inline XvfbEnvironment* xvfbEnvironment() {
    static XvfbEnvironment* env =
        static_cast<XvfbEnvironment*>(::testing::AddGlobalTestEnvironment(new XvfbEnvironment));
    return env;
}

// Handles what the X server sent, with the loops' idle work, until the condition holds or the
// time is up; whether it holds.
inline bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
        runIdleTasks();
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
