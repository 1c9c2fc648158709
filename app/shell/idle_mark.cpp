#include "app/shell/idle_mark.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/window/native_window.h"
#include "toolkit/vl_loop.h"

int IdleMark::descriptorFrom(const char* value, std::string* why) {
    const auto fail = [why](const std::string& text) {
        if (why != nullptr) *why = text;
        return -1;
    };
    if (value == nullptr || *value == '\0') return fail("no descriptor given");
    const char* end = value + std::strlen(value);
    int fd = -1;
    const auto [rest, error] = std::from_chars(value, end, fd);
    if (error != std::errc() || rest != end)
        return fail(std::string("\"") + value + "\" is no number");
    // 0 to 2 are the standard streams; a mark there would mix with the program's own output.
    if (fd <= 2) return fail(std::string("descriptor ") + value + " is a standard stream");
    struct stat info {};
    if (fstat(fd, &info) != 0) return fail(std::string("descriptor ") + value + " is not open");
    if (!S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode))
        return fail(std::string("descriptor ") + value + " is not a pipe");
    return fd;
}

IdleMark::IdleMark(int fd, int64_t intervalNs) : fd_(fd), intervalNs_(intervalNs) {
    // A slow reader must never stall the interface: a full pipe skips marks instead.
    if (fd_ >= 0) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    // A reader that closes its end must end the marks, not the program.
    if (fd_ >= 0) signal(SIGPIPE, SIG_IGN);
}

int64_t IdleMark::monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool IdleMark::pass() {
    // A half-drawn picture is not drawn: a driver would take its screenshot too soon.
    if (drawingLeft()) return false;
    return write("idle ", lastNs_, true);
}

bool IdleMark::passShown() {
    return write("shown ", lastShownNs_, false);
}

bool IdleMark::write(const char* kind, int64_t& last, bool detail) {
    if (fd_ < 0) return false;
    const int64_t now = monotonicNs();
    if (last != 0 && now - last < intervalNs_) return false;
    // Everything the server sent before this round trip is in the queue after it.
    plat::syncDisplay();
    if (plat::peekMessage(nullptr, false)) return false;
    last = now;
    std::string line = kind + std::to_string(static_cast<long long>(now));
    if (detail && detail_) line += " " + detail_();
    line += "\n";
    const ssize_t written = ::write(fd_, line.data(), line.size());
    if (written < 0 && errno == EPIPE) fd_ = -1;
    return written == static_cast<ssize_t>(line.size());
}

int64_t IdleMark::millisUntilDue() const {
    if (fd_ < 0) return -1;
    const int64_t left = lastNs_ + intervalNs_ - monotonicNs();
    return left <= 0 ? 0 : left / 1'000'000 + 1;
}
