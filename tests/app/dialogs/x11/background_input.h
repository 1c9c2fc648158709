#pragma once

// Input given by xdotool in the background while a dialog's own loop runs. A script has its
// steps, then a fallback given 20 s later (the Escape that ends a dialog left open, so that a test
// fails rather than waits). Once the dialog has closed, stopAll lets every script finish its
// steps (a tool stopped between a key's press and its release would leave the key held, and the
// server would repeat it into every later window), then stops the fallback before it fires: a
// later test's server may take the same display number and hand out the same window ids.
// Scripts that type give the dialog the keyboard focus first: without a window manager, the focus
// of a closed dialog goes nowhere. Other test programs leave such fallbacks behind, and they reach
// this program's server when it took their display number: waitForStrayInput waits them out.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace background_input {

struct Job {
    pid_t pid = 0;
    std::string mark;  // made when the steps are done
};

inline std::vector<Job>& jobs() {
    static std::vector<Job> list;
    return list;
}

// Starts the steps, then the fallback 20 s later, in the background; output discarded.
inline void start(const std::string& steps, const std::string& fallback = "") {
    static int count = 0;
    const std::string mark = ::testing::TempDir() + "ff_background_input_" +
                             std::to_string(getpid()) + "_" + std::to_string(++count);
    std::filesystem::remove(mark);
    std::string script = "exec >/dev/null 2>&1; " + steps + "; : > '" + mark + "'";
    if (!fallback.empty()) script += "; sleep 20; " + fallback;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "sh", nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    ASSERT_EQ(failed, 0) << "sh could not be started";
    jobs().push_back({pid, mark});
}

// Waits (at most 15 s) for every script's steps, then stops what is left of it.
inline void stopAll() {
    for (const Job& job : jobs()) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        bool ended = false;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(job.pid, nullptr, WNOHANG) == job.pid) {
                ended = true;
                break;
            }
            if (std::filesystem::exists(job.mark)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!ended) {
            kill(-job.pid, SIGTERM);
            waitpid(job.pid, nullptr, 0);
        }
        std::filesystem::remove(job.mark);
    }
    jobs().clear();
}

// Whether a process runs xdotool, or a shell or sleep on the way to it, for this program's
// display. Called while none of this program's own scripts run.
inline bool strayInputPending() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) return false;
    const std::string wanted = std::string("DISPLAY=") + display;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid()) continue;
        std::ifstream commandFile(entry.path() / "cmdline", std::ios::binary);
        const std::string command((std::istreambuf_iterator<char>(commandFile)), {});
        const std::string program = command.substr(0, command.find('\0'));
        const std::string base = program.substr(program.find_last_of('/') + 1);
        if (base != "xdotool" && base != "sleep" && base != "sh" && base != "bash") continue;
        if (command.find("xdotool") == std::string::npos && base != "sleep") continue;
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        const std::string env((std::istreambuf_iterator<char>(environment)), {});
        size_t at = 0;
        while (at < env.size()) {
            const size_t end = env.find('\0', at);
            if (env.compare(at, (end == std::string::npos ? env.size() : end) - at, wanted) == 0)
                return true;
            if (end == std::string::npos) break;
            at = end + 1;
        }
    }
    return false;
}

// Waits (at most 25 s) until no other program's input is pending for this display.
inline void waitForStrayInput() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
    while (strayInputPending() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

}  // namespace background_input
