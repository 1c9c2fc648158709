#pragma once

// A benchmark's work run in a fresh process, as a user's first build runs: the benchmark program
// started again from its own file (not forked: a forked child would pay copy-on-write faults on
// the parent's heap that no user's process pays), running only the benchmarks a filter names,
// its output silenced. The child finds its work in one environment variable, which names the
// write end of a pipe, and sends back one fixed-size report through it.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace fresh_process {

// Runs this program again with `filter` as its benchmark filter and `settings(fd)` ("NAME=value",
// fd the pipe's write end) put into its environment in place of any variables of the same names;
// true when the child sent exactly `size` bytes into `report`.
template <class Settings>
bool runForReport(const char* filter, Settings settings, void* report, size_t size) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    // The environment and arguments are made before the fork: the child only starts the program.
    std::vector<std::string> variables = settings(fds[1]);
    std::vector<char*> environment;
    for (std::string& s : variables)
        environment.push_back(s.data());
    for (char** e = environ; *e != nullptr; ++e) {
        const char* equals = std::strchr(*e, '=');
        const size_t nameLength = equals != nullptr ? static_cast<size_t>(equals - *e) + 1 : 0;
        bool replaced = false;
        for (const std::string& s : variables)
            replaced =
                replaced || (nameLength > 0 && s.compare(0, nameLength, *e, nameLength) == 0);
        if (!replaced) environment.push_back(*e);
    }
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filterArgument = std::string("--benchmark_filter=") + filter;
    char* arguments[] = {program.data(), filterArgument.data(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execve(program.c_str(), arguments, environment.data());
        _exit(127);
    }
    close(fds[1]);
    bool received = false;
    if (child > 0) {
        received = read(fds[0], report, size) == static_cast<ssize_t>(size);
        waitpid(child, nullptr, 0);
    }
    close(fds[0]);
    return received;
}

// The child's report, or a default-made one when it sent none.
template <class Report, class Settings>
Report report(const char* filter, Settings settings) {
    static_assert(std::is_trivially_copyable_v<Report>, "a report crosses the pipe as bytes");
    Report out;
    if (!runForReport(filter, settings, &out, sizeof out)) out = Report{};
    return out;
}

}  // namespace fresh_process
