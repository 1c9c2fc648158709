#pragma once

// Input given by xdotool in the background while a window's own loop runs (a modal dialog, a
// popup menu). A script has its steps, then an optional fallback given later (the Escape that
// ends a dialog left open, so that a test fails rather than waits).
//
// Every script is owned here, in a process group of its own, and stopped when the test ends, when
// stopAll is called, or when the server ends; none outlives its test. Stopping never cuts a
// keystroke: the steps are let finish (a mousedown waits for its mouseup), and then the shell is
// asked to stop, which it does between two commands: an xdotool already running finishes its keys
// (a tool killed between a key's press and its release leaves the key held, and the server
// repeats it into every later window). A script carries the lock of its server's display number,
// so that the number is not taken again by another test program's server while a script of a
// program that died can still give its keys. Scripts that type give the window the keyboard focus
// first: without a window manager, the focus of a closed dialog goes nowhere.
//
// In a test program built with the waiter (FF_WAIT_IDLE_PATH), a script's step "idle" waits until
// the test's loops are drawn and idle after the input given before it (LoopIdleMarks, read by
// ff_wait_idle), at most 10 s ("idle MS" for another limit; false when none came): the window has
// reacted, however busy the machine. "sleep" stays for waits that are for time itself (a tooltip's
// delay, a double click's interval). xdotool ends with a round trip to the server, so its input
// has been taken when the next step starts.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifdef FF_WAIT_IDLE_PATH
#include "tests/support/loop_idle_marks.h"
#endif

extern char** environ;

namespace background_input {

// The descriptor number under which a script holds its display's lock.
inline constexpr int kScriptLockFd = 3;
// The descriptor number under which a script reads the loops' idle marks.
inline constexpr int kScriptIdleFd = 4;

// The open lock of the display the scripts are aimed at; -1 when there is none. Set by the server
// that holds it, always at a descriptor above kScriptLockFd.
inline int& displayLock() {
    static int fd = -1;
    return fd;
}

struct Job {
    pid_t pid = 0;       // the shell, leader of the job's process group
    std::string mark;    // made when the steps are done
    bool ended = false;  // the shell has been waited for
};

inline std::vector<Job>& jobs() {
    static std::vector<Job> list;
    return list;
}

// Whether the shell ended within the time; reaps it.
inline bool waitForShell(Job& job, std::chrono::milliseconds limit, bool orMark = false) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!job.ended) {
        if (waitpid(job.pid, nullptr, WNOHANG) == job.pid) job.ended = true;
        if (job.ended || (orMark && std::filesystem::exists(job.mark))) break;
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return job.ended;
}

// Lets the steps finish (at most 15 s), then stops the script between two commands; a script
// still running 5 s later (an xdotool waiting for a window that never came, which holds no key)
// is killed with its whole group. The shell is waited for before its pid is let go, so a group
// that is signalled is always still ours.
inline void stopAll() {
    for (Job& job : jobs()) {
        if (!waitForShell(job, std::chrono::seconds(15), true)) {
            kill(job.pid, SIGTERM);
            if (!waitForShell(job, std::chrono::seconds(5))) {
                kill(-job.pid, SIGKILL);
                waitpid(job.pid, nullptr, 0);
            }
        }
        std::error_code ignored;
        std::filesystem::remove(job.mark, ignored);
    }
    jobs().clear();
#ifdef FF_WAIT_IDLE_PATH
    LoopIdleMarks::instance().uninstall();
#endif
}

// Stops what a test left running when the test ends, before the next one gets the server.
class StopAtTestEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { stopAll(); }
};

// Starts the steps in the background, then the fallback after the delay; output discarded.
// Steps are shell commands run one after the other (none sent to the background itself).
inline void start(const std::string& steps, const std::string& fallback = "",
                  std::chrono::milliseconds fallbackAfter = std::chrono::seconds(20)) {
    static bool listening = false;
    if (!listening) {
        ::testing::UnitTest::GetInstance()->listeners().Append(new StopAtTestEnd);
        listening = true;
    }
    static int count = 0;
    const std::string mark = ::testing::TempDir() + "ff_background_input_" +
                             std::to_string(getpid()) + "_" + std::to_string(++count);
    std::error_code ignored;
    std::filesystem::remove(mark, ignored);
    // A TERM is taken once the running command ends: at once when that is a sleep (waited for
    // with the wait builtin, which a trapped signal interrupts), after its keys for an xdotool.
    // The trap then kills the sleep, if one runs, and waits for it. The fallback's sleep is
    // started before the mark is made, so that a stop asked for at the mark finds it.
    std::string script =
        "exec </dev/null >/dev/null 2>&1\n"
        "nap=\n"
        "trap 'trap \"\" TERM; [ -z \"$nap\" ] || kill -KILL $nap; wait; exit 0' TERM\n"
        "sleep() { command sleep \"$@\" & nap=$!; wait $nap; nap=; }\n";
#ifdef FF_WAIT_IDLE_PATH
    // The waiter runs like a sleep, so that a stop does not wait for its time limit.
    LoopIdleMarks::instance().install();
    script += "idle() { '" FF_WAIT_IDLE_PATH "' " + std::to_string(kScriptIdleFd) +
              " \"${1:-10000}\" & nap=$!; wait $nap; idled=$?; nap=; return $idled; }\n";
#endif
    script += steps + "\n";
    const std::string made = ": > '" + mark + "'\n";
    if (fallback.empty()) {
        script += made;
    } else {
        const std::string millis = std::to_string(1000 + fallbackAfter.count() % 1000);
        script += "command sleep " + std::to_string(fallbackAfter.count() / 1000) + "." +
                  millis.substr(1) + " & nap=$!\n" + made + "wait $nap; nap=\n" + fallback + "\n";
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (displayLock() >= 0)
        posix_spawn_file_actions_adddup2(&actions, displayLock(), kScriptLockFd);
#ifdef FF_WAIT_IDLE_PATH
    if (LoopIdleMarks::instance().readEnd() >= 0)
        posix_spawn_file_actions_adddup2(&actions, LoopIdleMarks::instance().readEnd(),
                                         kScriptIdleFd);
#endif
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "sh", &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ASSERT_EQ(failed, 0) << "sh could not be started";
    jobs().push_back({pid, mark});
}

}  // namespace background_input
