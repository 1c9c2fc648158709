// Waits, in a background input script, until the window test's loop is drawn and idle after this
// moment: reads the loop's marks ("idle <ns>", ns the monotonic clock before the round trip that
// found nothing to do) from the descriptor until one is stamped after this program's start.
//
//   ff_wait_idle FD [LIMIT_MS]
//
// Exit status 0 on a later mark, 1 when none came within the limit (10 s unless given), 2 when
// the marks ended or the arguments are wrong. Marks older than the start are read and dropped:
// every later waiter starts after them too.

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool number(const char* text, long long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

// The mark's time, or -1 for a line that is no mark (the rest of a line a reader before this one
// stopped in the middle of).
int64_t stampOf(const std::string& line) {
    if (line.rfind("idle ", 0) != 0) return -1;
    const char* digits = line.c_str() + 5;
    char* end = nullptr;
    const long long stamp = std::strtoll(digits, &end, 10);
    if (end == digits || (*end != '\0' && *end != ' ')) return -1;
    return stamp;
}

}  // namespace

int main(int argc, char** argv) {
    const int64_t since = monotonicNs();
    long long fd = -1;
    long long limitMs = 10'000;
    if (argc < 2 || argc > 3 || !number(argv[1], &fd) || fd < 0 ||
        (argc == 3 && (!number(argv[2], &limitMs) || limitMs < 0))) {
        std::fprintf(stderr, "usage: ff_wait_idle FD [LIMIT_MS]\n");
        return 2;
    }
    const int64_t until = since + limitMs * 1'000'000;
    std::string pending;
    for (;;) {
        const int64_t left = until - monotonicNs();
        if (left <= 0) return 1;
        pollfd ready{static_cast<int>(fd), POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left / 1'000'000 + 1));
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) return 2;
        if (polled == 0) continue;
        char buffer[4096];
        const ssize_t got = read(static_cast<int>(fd), buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return 2;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const int64_t stamp = stampOf(pending.substr(0, end));
            pending.erase(0, end + 1);
            if (stamp > since) return 0;
        }
    }
}
