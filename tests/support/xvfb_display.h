#pragma once

// An Xvfb that picks a free display itself (-displayfd) and tells its number through a pipe.
// Xvfb writes the number and its newline in two writes and ends itself with "Cannot write display
// number" when the second finds the pipe closed: a reader that stops at the first read (which a
// loaded machine can end between the two) is left with a dead server, or, when it read the "1" of
// "12", with another program's. So the number counts only once its newline has come.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace xvfb_display {

// The display number written into the descriptor, read up to its newline; empty when the writer
// ended (or closed its end) before a whole line of digits came.
inline std::string readNumber(int fd) {
    std::string line;
    while (line.find('\n') == std::string::npos) {
        char buf[32];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::string();
        line.append(buf, static_cast<size_t>(n));
    }
    line.erase(line.find('\n'));
    if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos)
        return std::string();
    return line;
}

struct Server {
    pid_t pid = -1;      // -1 when it could not be started
    std::string number;  // empty when it did not announce a display
};

// Starts an Xvfb of 1280 x 1024 (or the screen given, "WIDTHxHEIGHTxDEPTH") on a display of its
// choice, ended with the calling process if that dies. A server that announced no number is still
// the caller's to stop.
inline Server startServer(const char* screen = "1280x1024x24") {
    Server server;
    int fds[2];
    if (pipe(fds) != 0) return server;
    const pid_t parent = getpid();
    server.pid = fork();
    if (server.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (server.pid > 0) server.number = readNumber(fds[0]);
    close(fds[0]);
    return server;
}

}  // namespace xvfb_display
