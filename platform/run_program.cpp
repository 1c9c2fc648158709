/*
 * Starts a child process with this process's environment and blocks until it has been reaped.
 */
#include "platform/run_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace plat {

int runProgram(const std::vector<std::string>& args) {
    if (args.empty() || args.front().empty()) return -1;
    std::vector<std::string> owned = args;
    // These pointers lead into owned, so its strings must stay unchanged until the spawn.
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (std::string& arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Exit statuses are 0 to 255, so -1 stays distinct.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plat
