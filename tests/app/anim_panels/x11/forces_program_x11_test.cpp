// Forces in the running program: under an X server of the test's own, the panel is opened from
// the last item of the Panel menu with xdotool; its boxes are drawn inside the main window, a
// direction preset turns the direction control and "Right", the start-up direction, turns it back,
// while the direction menu keeps its caption.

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
#include <utility>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace forces_program_x11_test {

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

// The id of a window whose name matches the pattern, waiting up to a minute; empty if none came.
std::string waitForWindow(const std::string& pattern) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string id;
    while (id.empty() && std::chrono::steady_clock::now() < until) {
        id = output("xdotool search --name '" + pattern + "' 2>/dev/null | head -1");
        if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return id;
}

class ForcesProgram : public ff_test::TempHomeTest {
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
        const std::string id = waitForWindow("^Facetforge$");
        if (id.empty()) return false;
        const std::string where =
            output("xdotool getwindowgeometry " + id + " | sed -n 's/ *Position: //p'");
        const std::string size =
            output("xdotool getwindowgeometry " + id + " | sed -n 's/ *Geometry: //p'");
        x_ = std::atoi(where.c_str());
        y_ = std::atoi(where.c_str() + where.find(',') + 1);
        width_ = std::max(1, std::atoi(size.c_str()));
        height_ = std::max(1, std::atoi(size.c_str() + size.find('x') + 1));
        return true;
    }
    void xdotool(const std::string& args) {
        ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << "xdotool (package xdotool)";
    }
    // A click at a point of the main window.
    void click(int dx, int dy) {
        xdotool("mousemove " + std::to_string(x_ + dx) + " " + std::to_string(y_ + dy) +
                " click 1");
    }
    bool still() { return waitForStill(x_, y_, width_, height_); }
    // Panel > the item at that height of the menu.
    void panelMenuItem(int itemY) {
        click(kPanelMenuX, kMenuBarY);
        ASSERT_TRUE(still());
        click(kPanelMenuX + 50, itemY);
        ASSERT_TRUE(still());
    }

    // Places in the main window: the Panel menu's title and its sixteenth item ("Forces"), 20
    // pixels a row; the panels' client origin below the tab row.
    static constexpr int kMenuBarY = 9;
    static constexpr int kPanelMenuX = 156;
    static constexpr int kForcesItemY = 31 + 15 * 20;
    static constexpr int kPanelX = 8;
    static constexpr int kPanelY = 54;
    pid_t pid_ = -1;
    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
};

TEST_F(ForcesProgram, DirectionPresetsTurnTheControlUnderAFixedCaption) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kForcesItemY));

    // The wind, direction and gravity boxes in their 40 percent grey, inside the main window.
    const plat::Rgb grey{102, 102, 102};
    for (auto [bx, by] : {std::pair{17, 22}, std::pair{17, 278}, std::pair{17, 348}}) {
        const std::vector<plat::Rgb> p = capture(x_ + kPanelX + bx, y_ + kPanelY + by, 1, 1);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_TRUE(p[0] == grey) << "no box at " << bx << ", " << by;
    }

    const int dialX = x_ + kPanelX + 70;
    const int dialY = y_ + kPanelY + 145;
    const int menuX = x_ + kPanelX + 27;
    const int menuY = y_ + kPanelY + 125;
    const std::vector<plat::Rgb> right = capture(dialX, dialY, 45, 45);
    const std::vector<plat::Rgb> caption = capture(menuX, menuY, 135, 16);
    ASSERT_FALSE(right.empty());
    // The direction menu's items, 18 pixels a row below it: "Forward" third, "Right" second.
    auto choose = [&](int item) {
        click(kPanelX + 95, kPanelY + 133);
        ASSERT_TRUE(still());
        click(kPanelX + 70, kPanelY + 149 + (item - 1) * 18);
        ASSERT_TRUE(still());
    };
    ASSERT_NO_FATAL_FAILURE(choose(3));
    EXPECT_NE(capture(dialX, dialY, 45, 45), right) << "Forward did not turn the control";
    EXPECT_EQ(capture(menuX, menuY, 135, 16), caption) << "the caption changed after Forward";
    ASSERT_NO_FATAL_FAILURE(choose(2));
    EXPECT_EQ(capture(dialX, dialY, 45, 45), right) << "Right is not the start-up direction";
    EXPECT_EQ(capture(menuX, menuY, 135, 16), caption);
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace forces_program_x11_test
