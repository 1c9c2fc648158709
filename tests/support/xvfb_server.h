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

#include <gtest/gtest.h>

#include "platform/window/native_window.h"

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
        // Close-on-exec: a server that kept the descriptor would hold the lock for its whole life,
        // and every other test program would wait for it to end.
        const int lock =
            open("/tmp/facetforge-xvfb-start.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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
