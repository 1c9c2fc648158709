// The background input scripts of the window tests: stopped when asked or when the test ends,
// never in the middle of a keystroke, never a fallback given after its test, and the display
// number kept from other test programs while a script of a program that died can still run.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/window/message.h"
#include "platform/window/native_window.h"
#include "tests/support/background_input.h"
#include "tests/toolkit/x11/xvfb_fixture.h"

namespace background_input_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

// Whether a process of the group still runs (one that ended but was not waited for, orphaned
// under an init that does not reap, is not counted).
bool groupAlive(pid_t group) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid pgrp ...
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        long pgrp = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3)
            continue;
        if (pgrp == group && state != 'Z' && state != 'X') return true;
    }
    return false;
}

// Whether a test program's server or script holds the display number's lock.
bool numberHeld(const std::string& display) {
    const std::string name = "/tmp/facetforge-xvfb-display-" + display.substr(1) + ".lock";
    const int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

// Whether the display number's lock is held by a descriptor whose taker has died: a process it
// was handed to keeps it. A lock taken afresh by another program's server, once the number was
// free again, is that program's own.
bool numberHeldAfterItsTaker(const std::string& display) {
    if (!numberHeld(display)) return false;
    struct stat file {};
    const std::string name = "/tmp/facetforge-xvfb-display-" + display.substr(1) + ".lock";
    if (stat(name.c_str(), &file) != 0) return false;
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": the taker's pid, then the file.
        std::istringstream fields(line);
        std::string number, kind, mode, access, where;
        pid_t taker = 0;
        if (!(fields >> number >> kind >> mode >> access >> taker >> where) || kind != "FLOCK")
            continue;
        const size_t colon = where.rfind(':');
        if (colon == std::string::npos ||
            std::strtoull(where.c_str() + colon + 1, nullptr, 10) != file.st_ino)
            continue;
        return kill(taker, 0) != 0;
    }
    return false;
}

std::string temp(const std::string& name) {
    return ::testing::TempDir() + "ff_background_input_x11_" + std::to_string(getpid()) + "_" +
           name;
}

TEST(BackgroundInputX11, AKeystrokeUnderWayIsFinishedNotCut) {
    // The space goes down, and comes up a second later (half the delay).
    background_input::start("", "xdotool key --delay 2000 space", std::chrono::milliseconds(50));
    const pid_t group = background_input::jobs().back().pid;
    ASSERT_TRUE(pumpUntil([] { return plat::isKeyDown(plat::key::kSpace, true); }, 5000))
        << "xdotool (package xdotool) never pressed the key";
    background_input::stopAll();
    EXPECT_FALSE(plat::isKeyDown(plat::key::kSpace, true)) << "the key was left held";
    EXPECT_FALSE(groupAlive(group));
}

TEST(BackgroundInputX11, StepsFinishAndTheFallbackNeverComes) {
    const std::string stepped = temp("stepped");
    const std::string fellBack = temp("fell_back");
    background_input::start("sleep 0.4; : > '" + stepped + "'", ": > '" + fellBack + "'",
                            std::chrono::milliseconds(3000));
    const pid_t group = background_input::jobs().back().pid;
    const auto asked = std::chrono::steady_clock::now();
    background_input::stopAll();
    // Stopped during the fallback's wait, not after it.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(2500));
    EXPECT_TRUE(std::filesystem::exists(stepped)) << "the steps were cut short";
    EXPECT_FALSE(groupAlive(group)) << "the fallback's sleep was left running";
    std::this_thread::sleep_until(asked + std::chrono::milliseconds(4000));
    EXPECT_FALSE(std::filesystem::exists(fellBack));
    std::filesystem::remove(stepped);
}

// A step "idle" waits for the test's own loop to be idle after the step began: marks the loop made
// before do not count, none come while the test does not pump, and one comes once it does. Without
// any, the step gives up after its limit and says so.
TEST(BackgroundInputX11, AnIdleStepWaitsForTheLoopAfterIt) {
    const std::string waited = temp("waited");
    const std::string gaveUp = temp("gave_up");
    background_input::start("");
    // Marks pile up unread, then the test stops pumping.
    pumpFor(200);
    background_input::start("idle 300 || : > '" + gaveUp + "'; idle && : > '" + waited + "'");
    // The first step's limit passes with the loop still.
    for (int i = 0; i < 100 && !std::filesystem::exists(gaveUp); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(std::filesystem::exists(gaveUp)) << "an earlier mark let the step through";
    EXPECT_FALSE(std::filesystem::exists(waited)) << "the step went on without the loop";
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::exists(waited); }, 5000))
        << "the loop's pass did not end the wait";
    background_input::stopAll();
    std::filesystem::remove(waited);
    std::filesystem::remove(gaveUp);
}

// What the test program does when run as a child by the test below: starts a script whose
// fallback comes in a second and a half, writes its group and display, then ends its test
// normally ("end") or dies without ending anything ("die").
TEST(BackgroundInputX11, DISABLED_ChildLeavesAScript) {
    const char* how = std::getenv("FF_BACKGROUND_INPUT_CHILD");
    const char* report = std::getenv("FF_BACKGROUND_INPUT_REPORT");
    const char* fellBack = std::getenv("FF_BACKGROUND_INPUT_FELL_BACK");
    ASSERT_TRUE(how != nullptr && report != nullptr && fellBack != nullptr);
    // A script left behind by a dying program must outlive the next program's start, however
    // slow a busy machine makes it (the test ends it); one that ends with its program would
    // write its fallback soon after.
    const bool dies = std::string(how) == "die";
    background_input::start(
        "", ": > '" + std::string(fellBack) + "'",
        dies ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(1500));
    {
        std::ofstream(report) << background_input::jobs().back().pid << " " << gServer->display()
                              << "\n";
    }
    if (dies) _exit(3);
}

struct Child {
    pid_t group = 0;
    std::string display;
};

// Runs this test program's child test; what it reported.
Child runChild(const std::string& how, const std::string& fellBack) {
    const std::string report = temp("report_" + how);
    std::filesystem::remove(report);
    // The child runs one test whatever shard or filter this run was given.
    const std::string command =
        "env -u GTEST_SHARD_INDEX -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_STATUS_FILE -u "
        "GTEST_FILTER FF_BACKGROUND_INPUT_CHILD=" +
        how + " FF_BACKGROUND_INPUT_REPORT='" + report + "' FF_BACKGROUND_INPUT_FELL_BACK='" +
        fellBack + "' '" + std::filesystem::read_symlink("/proc/self/exe").string() +
        "' --gtest_also_run_disabled_tests "
        "--gtest_filter=BackgroundInputX11.DISABLED_ChildLeavesAScript >/dev/null 2>&1";
    std::system(command.c_str());
    Child child;
    std::ifstream(report) >> child.group >> child.display;
    std::filesystem::remove(report);
    return child;
}

TEST(BackgroundInputX11, AProgramsScriptsEndWithItOrKeepItsDisplayNumber) {
    struct Case {
        const char* how;
        bool scriptOutlives;
    };
    const Case cases[] = {{"end", false}, {"die", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string fellBack = temp(std::string("fell_back_") + c.how);
        std::filesystem::remove(fellBack);
        const Child child = runChild(c.how, fellBack);
        ASSERT_GT(child.group, 0);
        ASSERT_FALSE(child.display.empty());
        EXPECT_EQ(groupAlive(child.group), c.scriptOutlives);
        EXPECT_EQ(numberHeld(child.display), c.scriptOutlives);
        if (c.scriptOutlives) {
            // Another program's server, started meanwhile, takes another number.
            const Child next = runChild("end", temp("fell_back_next"));
            EXPECT_NE(next.display, child.display);
            kill(-child.group, SIGKILL);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (numberHeldAfterItsTaker(child.display) &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_FALSE(numberHeldAfterItsTaker(child.display)) << "the lock outlived the script";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            EXPECT_FALSE(std::filesystem::exists(fellBack)) << "a fallback came after its test";
        }
        std::filesystem::remove(fellBack);
    }
}

}  // namespace background_input_x11_test
