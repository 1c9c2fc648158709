#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/stopped_child.h"

namespace {

// A broken pipe fails the write instead of ending the test program, as it does in Xvfb.
class IgnoredSigpipe {
  public:
    IgnoredSigpipe() : before_(signal(SIGPIPE, SIG_IGN)) {}
    ~IgnoredSigpipe() { signal(SIGPIPE, before_); }
    IgnoredSigpipe(const IgnoredSigpipe&) = delete;
    IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;

  private:
    void (*before_)(int);
};

// The announcement written in pieces with a pause between them, as a loaded machine can split
// Xvfb's two writes: the number counts only once its newline has come, and the writer keeps a
// reader until then (Xvfb ends itself when its newline finds the pipe closed).
TEST(XvfbDisplayTest, TheNumberIsReadToItsNewline) {
    const IgnoredSigpipe ignored;
    const struct {
        std::vector<std::string> pieces;
        std::string expected;
    } cases[] = {
        {{"12", "\n"}, "12"},
        {{"1", "2\n"}, "12"},
        {{"7\n"}, "7"},
        // The server ended before its newline: no number, whatever came before.
        {{"3"}, ""},
        {{}, ""},
        {{"\n"}, ""},
        {{"x1\n"}, ""},
    };
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        bool everyPieceTaken = true;
        std::thread writer([&] {
            for (const std::string& piece : c.pieces) {
                if (write(fds[1], piece.data(), piece.size()) != static_cast<ssize_t>(piece.size()))
                    everyPieceTaken = false;
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            close(fds[1]);
        });
        const std::string number = xvfb_display::readNumber(fds[0]);
        close(fds[0]);
        writer.join();
        EXPECT_EQ(number, c.expected) << c.pieces.size() << " pieces";
        if (!c.expected.empty()) {
            EXPECT_TRUE(everyPieceTaken) << c.expected;
        }
    }
}

// A started server is still running once it has told its number, and serves that display.
TEST(XvfbDisplayTest, AStartedServerServesTheDisplayItAnnounced) {
    const xvfb_display::Server server = xvfb_display::startServer();
    ASSERT_GT(server.pid, 0);
    ASSERT_FALSE(server.number.empty()) << "Xvfb did not start (package xvfb)";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(waitpid(server.pid, nullptr, WNOHANG), 0) << "the server ended";
    const std::string probe =
        "DISPLAY=:" + server.number + " xdotool getdisplaygeometry >/dev/null 2>&1";
    EXPECT_EQ(std::system(probe.c_str()), 0) << "no server on :" << server.number;
    stopped_child::stop(server.pid);
}

// A child that does not end on SIGTERM (a server that missed it, a window manager stuck in its
// handler) is killed after the grace time instead of being waited for without end; one that ends
// gives its status.
TEST(XvfbDisplayTest, AChildThatIgnoresTheSignalIsKilledAfterTheGrace) {
    struct Case {
        const char* script;
        bool killed;
    };
    for (const Case& c : {Case{"trap '' TERM; sleep 30", true}, Case{"exec sleep 30", false}}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", c.script, static_cast<char*>(nullptr));
            _exit(127);
        }
        // The shell's trap is set before it is asked to end.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int status = stopped_child::stop(child, std::chrono::milliseconds(300));
        ASSERT_TRUE(WIFSIGNALED(status)) << c.script;
        EXPECT_EQ(WTERMSIG(status), c.killed ? SIGKILL : SIGTERM) << c.script;
    }
}

}  // namespace
