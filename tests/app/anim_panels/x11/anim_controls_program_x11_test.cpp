// The Animation Controls panel in the running program: under an X server of the test's own, the
// Panel menu opens it in Easy mode, a click on "Advanced" shows the Advanced pane, and the mode
// is in the preferences the program writes when it exits.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace anim_controls_program_x11_test {

std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::vector<plat::Rgb> capture(int x, int y, int width, int height) {
    std::vector<plat::Rgb> pixels;
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(x, y, width, height, &shot) || shot.empty()) return pixels;
    for (int py = 0; py < shot.height(); ++py)
        for (int px = 0; px < shot.width(); ++px)
            pixels.push_back(shot.pixel(px, py));
    return pixels;
}

// Until the pixels stay the same over four captures in a row; false after a minute.
bool waitForStill(int x, int y, int width, int height) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<plat::Rgb> last = capture(x, y, width, height);
    int same = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::vector<plat::Rgb> now = capture(x, y, width, height);
        same = !now.empty() && now == last ? same + 1 : 0;
        if (same >= 4) return true;
        last = std::move(now);
    }
    return false;
}

int count(const std::vector<plat::Rgb>& pixels, plat::Rgb colour) {
    int n = 0;
    for (const plat::Rgb& p : pixels)
        n += p == colour;
    return n;
}

// The white of the Start and End fields.
constexpr plat::Rgb kFieldWhite{255, 255, 255};
// The object pose section titles and kind caption.
constexpr plat::Rgb kObjectPoseTitle{0x60, 0x71, 0x91};
// The timeline's first row, some pixels below the window's top.
constexpr int kFirstRowY = 160;

class AnimControlsProgram : public ff_test::TempHomeTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ff_test::TempHomeTest::SetUp());
        ASSERT_FALSE(xvfbEnvironment()->display().empty());
        ASSERT_TRUE(std::filesystem::exists(FF_FACETFORGE_PATH))
            << "the program " << FF_FACETFORGE_PATH << " is not built";
        const std::string example = std::string(FF_EXAMPLES_DIR) + "/title.vlp";
        ASSERT_TRUE(std::filesystem::exists(example)) << example << " is missing";
        put(path("p.vlp"), get(example));
        std::filesystem::create_directories(path("home"));
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // The focus left with the program's window; the keyboard goes to the window under the
        // pointer again, as it did before the test.
        (void)std::system(
            "xdotool windowfocus $(xdotool search --maxdepth 0 '' 2>/dev/null | "
            "head -1) 2>/dev/null");
        ff_test::TempHomeTest::TearDown();
    }
    void start() {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("FACETFORGE_HOME", path("home").c_str(), 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execl(FF_FACETFORGE_PATH, FF_FACETFORGE_PATH, path("p.vlp").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    bool findWindow() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (window_.empty() && std::chrono::steady_clock::now() < until) {
            window_ = output(
                "xdotool search --onlyvisible --name '^Facetforge$' 2>/dev/null | "
                "head -1");
            if (window_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (window_.empty()) return false;
        const std::string where =
            output("xdotool getwindowgeometry " + window_ + " | sed -n 's/ *Position: //p'");
        x_ = std::atoi(where.c_str());
        y_ = std::atoi(where.c_str() + where.find(',') + 1);
        return true;
    }
    void xdotool(const std::string& args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool (package xdotool)";
    }
    // The Advanced pane's segment column: the kind caption and the Start and End fields.
    std::vector<plat::Rgb> column() { return capture(x_ + 10, y_ + 70, 90, 200); }
    // Waits for the program to end by itself; false after half a minute.
    bool waitForExit() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    pid_t pid_ = -1;
    std::string window_;
    int x_ = 0, y_ = 0;
};

TEST_F(AnimControlsProgram, OpensEasyAndAdvancedIsKeptInThePreferences) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    // The timeline's tab (third, after Output and 3D Preview, below the scroller of a tab row
    // wider than the window), then its first pose: the panel shows that pose.
    xdotool("mousemove " + std::to_string(x_ + 232) + " " + std::to_string(y_ + 46) + " click 1");
    ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    xdotool("mousemove " + std::to_string(x_ + 300) + " " + std::to_string(y_ + kFirstRowY) +
            " click 1");
    // A selected bar's hatch crawls: the window never holds still while the timeline shows.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Panel > Animation Controls, the fourteenth item.
    xdotool(
        "key --delay 80 alt+p Down Down Down Down Down Down Down Down Down Down Down Down "
        "Down Return");
    ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    // Easy mode on fresh preferences: the pose's strip, without the Advanced pane's Start and End
    // fields and without a section title in the pose colour.
    const int easyWhite = count(column(), kFieldWhite);
    EXPECT_LT(count(capture(x_, y_ + 60, 1180, 260), kObjectPoseTitle), 100);
    // The "Advanced" box, right of its label in the panel's top row.
    xdotool("mousemove " + std::to_string(x_ + 159) + " " + std::to_string(y_ + 63) + " click 1");
    ASSERT_TRUE(waitForStill(x_, y_, 1180, 900));
    EXPECT_GT(count(column(), kFieldWhite), easyWhite + 2 * 60)
        << "the Start and End fields do not show";
    // The kind caption and the two section titles of an object pose in their colour.
    EXPECT_GT(count(capture(x_, y_ + 60, 1180, 260), kObjectPoseTitle), 5000);
    // File > Exit writes the preferences.
    xdotool("key --delay 200 alt+f Up Return");
    ASSERT_TRUE(waitForExit()) << "the program did not exit";
    std::string prefs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path("home")))
        if (entry.path().filename().string().find("Prefs") != std::string::npos)
            prefs = get(entry.path().string());
    EXPECT_NE(prefs.find("AnimationWindowIsAdvanced 1\n"), std::string::npos) << prefs;
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace anim_controls_program_x11_test
