#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/support/stopped_child.h"
#include "tests/support/xvfb_display.h"

// One X server for the whole test program: Xvfb picks a free display itself and tells it through
// a pipe; the server is ended when the program's tests are done, and with the program if it dies.
// The program holds a lock on its display number while the server runs, and so do the background
// input scripts aimed at it: a number whose lock is still held (a script of a program that died,
// its keys still to come) is left alone, however free the X server's own lock says it is.
class XvfbEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // A server that dies under a new connection must fail the connection, not end the
        // program with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        // Test programs start their servers one at a time: Xvfb's own choice of a free display
        // races when two start at the same moment, and the loser exits.
        // Close-on-exec: a server that kept the descriptor would hold the lock for its whole life,
        // and every other test program would wait for it to end.
        const int lock =
            open("/tmp/facetforge-xvfb-start.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock >= 0) flock(lock, LOCK_EX);
        bool started = false;
        // Servers kept on held numbers until a free one is found, so that Xvfb picks past them.
        std::vector<pid_t> keptOff;
        for (int attempt = 0; attempt < 8 && !started; ++attempt) {
            const Start result = startOnce();
            started = result == Start::kReady;
            if (started) break;
            if (result == Start::kNumberHeld) {
                keptOff.push_back(pid_);
                pid_ = -1;
                continue;
            }
            stopServer();
            std::this_thread::sleep_for(
                std::chrono::milliseconds(50 + 97 * attempt + getpid() % 89));
        }
        for (const pid_t server : keptOff)
            stop(server);
        if (lock >= 0) close(lock);
        if (!started) FAIL() << "Xvfb did not start: the package xvfb provides /usr/bin/Xvfb";
    }
    void TearDown() override {
        background_input::stopAll();
        plat::closeDisplay();
        stopServer();
        if (background_input::displayLock() >= 0) close(background_input::displayLock());
        background_input::displayLock() = -1;
    }
    const std::string& display() const { return display_; }

  private:
    enum class Start { kFailed, kNumberHeld, kReady };

    Start startOnce() {
        const xvfb_display::Server server = xvfb_display::startServer();
        pid_ = server.pid;
        if (server.number.empty()) return Start::kFailed;
        if (!lockNumber(server.number)) return Start::kNumberHeld;
        display_ = ":" + server.number;
        setenv("DISPLAY", display_.c_str(), 1);
        return plat::openDisplay(display_.c_str()) ? Start::kReady : Start::kFailed;
    }
    // Takes the display number's lock for this program and its input scripts; false while another
    // holds it. Close-on-exec, and kept above the descriptor the scripts hold it under.
    static bool lockNumber(const std::string& number) {
        int& held = background_input::displayLock();
        if (held >= 0) close(held);
        held = -1;
        const std::string name = "/tmp/facetforge-xvfb-display-" + number + ".lock";
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return true;  // nothing to respect: the server is ours either way
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return false;
        }
        held = fcntl(fd, F_DUPFD_CLOEXEC, background_input::kScriptLockFd + 7);
        close(fd);
        return true;
    }
    static void stop(pid_t server) { stopped_child::stop(server); }
    void stopServer() {
        if (pid_ > 0) stop(pid_);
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
