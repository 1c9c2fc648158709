#include "platform/heap_pages.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace heap_pages_test {

constexpr char kBoth[] = "glibc.malloc.hugetlb=1:glibc.malloc.top_pad=33554432";

TEST(HeapPagesTest, TunablesGainTheHugePageSettingOnlyWhenItIsMissing) {
    struct Case {
        const char* current;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, kBoth},
        {"", kBoth},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:" + std::string(kBoth)},
        // The user's own choices stand, off included.
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0:glibc.malloc.top_pad=33554432"},
        {"glibc.malloc.top_pad=0:glibc.malloc.hugetlb=1", ""},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1:glibc.malloc.top_pad=4096", ""},
        // A longer name that starts alike is another tunable.
        {"glibc.malloc.hugetlbx=0", "glibc.malloc.hugetlbx=0:" + std::string(kBoth)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::heapTunablesWithHugePages(c.current), c.expected)
            << (c.current ? c.current : "(unset)");
}

// Runs restartWithHugePageHeap in a child with the given environment changes, the program being a
// shell that prints what the restarted process would see; what the child printed.
std::string restartedChild(const char* tunables, bool marked, const char* program) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (tunables)
            setenv("GLIBC_TUNABLES", tunables, 1);
        else
            unsetenv("GLIBC_TUNABLES");
        if (marked)
            setenv("FF_HEAP_RESTARTED", "1", 1);
        else
            unsetenv("FF_HEAP_RESTARTED");
        char sh[] = "sh";
        char flag[] = "-c";
        char script[] = "echo \"run again: $GLIBC_TUNABLES\"";
        char* argv[] = {sh, flag, script, nullptr};
        plat::restartWithHugePageHeap(program, argv);
        const char* now = std::getenv("GLIBC_TUNABLES");
        std::printf("went on: %s%s\n", now ? now : "(unset)",
                    std::getenv("FF_HEAP_RESTARTED") ? " marked" : "");
        std::fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return out;
}

TEST(HeapPagesTest, AProcessWithoutTheSettingRunsAgainWithItOnce) {
    EXPECT_EQ(restartedChild(nullptr, false, "/bin/sh"), "run again: " + std::string(kBoth) + "\n");
    EXPECT_EQ(restartedChild("glibc.malloc.arena_max=2", false, "/bin/sh"),
              "run again: glibc.malloc.arena_max=2:" + std::string(kBoth) + "\n");
    // Already set, or already restarted: the process goes on untouched.
    EXPECT_EQ(restartedChild("glibc.malloc.hugetlb=0:glibc.malloc.top_pad=0", false, "/bin/sh"),
              "went on: glibc.malloc.hugetlb=0:glibc.malloc.top_pad=0\n");
    EXPECT_EQ(restartedChild(nullptr, true, "/bin/sh"), "went on: (unset) marked\n");
    // A program that cannot be run leaves the environment as it was.
    EXPECT_EQ(restartedChild(nullptr, false, "/nonexistent/program"), "went on: (unset)\n");
    EXPECT_EQ(restartedChild("glibc.malloc.arena_max=2", false, "/nonexistent/program"),
              "went on: glibc.malloc.arena_max=2\n");
}

}  // namespace heap_pages_test
