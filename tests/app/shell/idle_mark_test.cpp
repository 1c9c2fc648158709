#include "app/shell/idle_mark.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/window/native_window.h"

namespace idle_mark_test {

// Both ends of a pipe, closed at the end of the test.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    // What has been written so far, without waiting.
    std::string drain() {
        fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
        std::string out;
        char buf[256];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            out.append(buf, static_cast<size_t>(n));
        return out;
    }
    int fds[2] = {-1, -1};
};

TEST(IdleMark, OnlyAnOpenPipeOrSocketAboveTheStandardStreamsIsTaken) {
    Pipe p;
    int sockets[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    char file[] = "/tmp/idle_mark_testXXXXXX";
    const int regular = mkstemp(file);
    ASSERT_GE(regular, 0);
    unlink(file);
    const int closed = dup(regular);
    close(closed);
    struct Case {
        std::string value;
        int fd;  // -1: refused
    };
    const Case cases[] = {
        {"", -1},
        {"abc", -1},
        {std::to_string(p.fds[1]) + "x", -1},
        {" " + std::to_string(p.fds[1]), -1},
        {"-1", -1},
        {"0", -1},
        {"1", -1},
        {"2", -1},
        {"99999999999", -1},
        {std::to_string(closed), -1},
        {std::to_string(regular), -1},
        {std::to_string(p.fds[1]), p.fds[1]},
        {std::to_string(sockets[0]), sockets[0]},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(IdleMark::descriptorFrom(c.value.c_str(), &why), c.fd) << '"' << c.value << '"';
        EXPECT_EQ(why.empty(), c.fd >= 0) << '"' << c.value << "\": " << why;
    }
    EXPECT_EQ(IdleMark::descriptorFrom(nullptr, nullptr), -1);
    close(regular);
    close(sockets[0]);
    close(sockets[1]);
}

// A mark carries the monotonic time it was taken at; while the program stays idle the marks come
// at most once an interval.
TEST(IdleMark, MarksCarryTheirTimeAndComeOncePerInterval) {
    Pipe p;
    constexpr int64_t kInterval = 40'000'000;
    IdleMark mark(p.fds[1], kInterval);
    const int64_t before = IdleMark::monotonicNs();
    EXPECT_TRUE(mark.pass());
    const int64_t after = IdleMark::monotonicNs();
    EXPECT_FALSE(mark.pass()) << "a second mark within the interval";
    // The loops sleep at rest and come back for the next mark when it is due.
    EXPECT_GT(mark.millisUntilDue(), 0);
    EXPECT_LE(mark.millisUntilDue(), kInterval / 1'000'000 + 1);
    const std::string first = p.drain();
    ASSERT_EQ(first.rfind("idle ", 0), 0u) << first;
    ASSERT_EQ(first.back(), '\n') << first;
    const int64_t stamp = std::strtoll(first.c_str() + 5, nullptr, 10);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    std::this_thread::sleep_for(std::chrono::nanoseconds(kInterval));
    EXPECT_EQ(mark.millisUntilDue(), 0);
    EXPECT_TRUE(mark.pass());
    const std::string second = p.drain();
    EXPECT_GE(std::strtoll(second.c_str() + 5, nullptr, 10), stamp + kInterval) << second;
}

// Something waiting in the queue means the program is not idle: no mark until it is handled.
TEST(IdleMark, NoMarkWhileAMessageWaits) {
    Pipe p;
    IdleMark mark(p.fds[1], 0);
    plat::postQuitMessage(3);
    EXPECT_FALSE(mark.pass());
    EXPECT_EQ(p.drain(), "");
    plat::Message m;
    ASSERT_TRUE(plat::peekMessage(&m, true));
    EXPECT_TRUE(mark.pass());
    EXPECT_EQ(p.drain().rfind("idle ", 0), 0u);
}

// A reader that stops reading never stalls the program, and one that has gone ends the marks
// without ending the program.
TEST(IdleMark, AFullOrClosedPipeNeverStopsTheProgram) {
    Pipe p;
    IdleMark mark(p.fds[1], 0);
    setLoopIdleWatcher(&mark);
    const auto start = std::chrono::steady_clock::now();
    int written = 0;
    for (int i = 0; i < 20000; ++i)
        written += mark.pass() ? 1 : 0;
    EXPECT_LT(written, 20000) << "the pipe never filled";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(mark.active());
    close(p.fds[0]);
    p.fds[0] = -1;
    EXPECT_FALSE(mark.pass());
    EXPECT_FALSE(mark.active());
    setLoopIdleWatcher(nullptr);
}

}  // namespace idle_mark_test
