#pragma once

// A real window manager (openbox or fluxbox, which tools/deps.sh installs) on the test's own X
// server, so that tests see what the desktop makes of the program's windows: the actions it
// allows, the states it keeps. Started by the test beside its Xvfb and ended with it.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/movie_tools.h"
#include "tests/support/stopped_child.h"

namespace window_manager {

class WindowManager {
  public:
    // "openbox" or "fluxbox".
    explicit WindowManager(std::string name = "openbox") : name_(std::move(name)) {}
    ~WindowManager() { stop(); }
    const std::string& name() const { return name_; }

    // Starts the window manager on the display and waits until it manages the screen (it names
    // itself on the root window); false when it is not installed or never took the screen.
    bool start(const std::string& display) {
        if (std::system(("command -v " + name_ + " >/dev/null 2>&1").c_str()) != 0) return false;
        // fluxbox writes its settings into the home folder: one of its own, not the user's.
        const std::string home =
            (std::filesystem::temp_directory_path() / ("ff_wm_home_" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(home);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            if (name_ == "fluxbox")
                execlp("fluxbox", "fluxbox", static_cast<char*>(nullptr));
            else
                execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            const std::string root = ff_test::runCommand(
                "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>&1");
            if (root.find("window id") != std::string::npos) return true;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void stop() {
        if (pid_ <= 0) return;
        stopped_child::stop(pid_);
        pid_ = -1;
    }

  private:
    std::string name_;
    pid_t pid_ = -1;
};

// The window manager most tests run under.
class Openbox : public WindowManager {};

}  // namespace window_manager
