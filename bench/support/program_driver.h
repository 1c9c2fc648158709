#pragma once

// The benchmarks that drive the real program under an X server of their own: the scratch folder
// with its home and server, the program started with its idle marks on a pipe, and the
// processor times read from the scheduler's counts.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/shell_output.h"
#include "tests/support/stopped_child.h"
#include "tests/support/xvfb_display.h"

namespace program_driver {

inline int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

using shell_output::output;

// The time one thread has run on a processor, in nanoseconds (the scheduler's own count).
inline int64_t threadRunNs(pid_t pid, pid_t thread) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) +
                     "/schedstat");
    long long ns = 0;
    in >> ns;
    return ns;
}

// The same summed over every thread of the process (llvmpipe's rasterising threads included).
inline int64_t processRunNs(pid_t pid) {
    int64_t sum = 0;
    std::error_code ec;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        long long ns = 0;
        in >> ns;
        sum += ns;
    }
    return sum;
}

// The run's folder under /tmp, its own home inside (FACETFORGE_HOME), and the benchmark's X
// server of that screen size (DISPLAY set to it).
struct Scratch {
    Scratch(const char* name, const char* screen) {
        std::string pattern = std::string("/tmp/") + name + "_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder = pattern;
        home = folder / "home";
        std::filesystem::create_directories(home);
        setenv("FACETFORGE_HOME", home.c_str(), 1);
        // A few tries: two servers choosing a free display at the same moment can pick the same
        // one, and the loser ends.
        for (int attempt = 0; attempt < 4 && display.empty(); ++attempt) {
            const xvfb_display::Server started = xvfb_display::startServer(screen);
            server = started.pid;
            if (!started.number.empty()) {
                display = ":" + started.number;
                setenv("DISPLAY", display.c_str(), 1);
                break;
            }
            if (server > 0) stopped_child::stop(server);
            server = -1;
            usleep(static_cast<useconds_t>(50'000 + 97'000 * attempt + getpid() % 89'000));
        }
    }
    ~Scratch() {
        if (server > 0) stopped_child::stop(server);
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::filesystem::path folder, home;
    pid_t server = -1;
    std::string display;  // empty when the server did not start
};

// One of the program's marks: "idle" once it is drawn and idle, "shown" when a frame answers
// input while a picture is still drawn in slices.
struct Mark {
    int64_t stamp = -1;  // -1: none came
    bool idle = false;
    std::string line;

    // The number after the word in the mark's line, or -1.
    int value(const char* word) const {
        const size_t at = line.find(std::string(" ") + word + " ");
        if (at == std::string::npos) return -1;
        return std::atoi(line.c_str() + at + std::strlen(word) + 2);
    }
};

// The program started on a project with its output silenced and its marks on a pipe; killed
// when this ends.
class Started {
  public:
    // `ownHeap`: the program starts as a user's does and chooses its own heap, rather than the
    // benchmark's allocator settings.
    Started(const std::string& project, bool ownHeap) {
        int marks[2];
        if (pipe(marks) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(marks[0]);
            setenv("FACETFORGE_IDLE_FD", std::to_string(marks[1]).c_str(), 1);
            if (ownHeap) {
                unsetenv("GLIBC_TUNABLES");
                unsetenv("FF_HEAP_RESTARTED");
            }
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            execl(FF_FACETFORGE_PATH, FF_FACETFORGE_PATH, project.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(marks[1]);
        marks_ = marks[0];
    }
    ~Started() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (marks_ >= 0) close(marks_);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t pid() const { return pid_; }

    // The next mark of either kind stamped after the moment, or one with stamp -1 when none came
    // within the time.
    Mark next(int64_t since, std::chrono::steady_clock::duration limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && marks_ >= 0) {
            for (size_t end; (end = read_.find('\n')) != std::string::npos;) {
                Mark mark;
                mark.line = read_.substr(0, end);
                read_.erase(0, end + 1);
                mark.idle = mark.line.rfind("idle ", 0) == 0;
                const bool shown = mark.line.rfind("shown ", 0) == 0;
                if (!mark.idle && !shown) continue;
                mark.stamp = std::strtoll(mark.line.c_str() + (shown ? 6 : 5), nullptr, 10);
                if (mark.stamp > since) return mark;
            }
            if (std::chrono::steady_clock::now() >= until) break;
            pollfd ready{marks_, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(marks_, buf, sizeof buf);
            if (n <= 0) break;
            read_.append(buf, static_cast<size_t>(n));
        }
        return Mark{};
    }

    // The first idle mark stamped after the moment: every input the X server had taken by then
    // has been handled and drawn.
    Mark idleAfter(int64_t since, std::chrono::steady_clock::duration limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left = until - std::chrono::steady_clock::now();
            const Mark mark = next(since, left.count() > 0 ? left : left.zero());
            if (mark.stamp < 0 || mark.idle) return mark;
        }
    }

  private:
    pid_t pid_ = -1;
    int marks_ = -1;
    std::string read_;  // what was read of the marks past the last whole line
};

}  // namespace program_driver
