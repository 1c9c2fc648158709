// The Output and Batch Project Rendering panels in the running program: under an X server of
// the test's own, both are opened from the Panel menu with xdotool; a width past 4096 is refused
// with a notice, "Render Frame" shows the rendering in a window of its own, and "Render Projects"
// on an empty queue says there is nothing to render.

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

namespace output_program_x11_test {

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

// How many pixels of two captures of one rectangle differ.
int differing(const std::vector<plat::Rgb>& a, const std::vector<plat::Rgb>& b) {
    if (a.size() != b.size()) return 0;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] == b[i] ? 0 : 1;
    return n;
}

class OutputProgram : public ff_test::TempHomeTest {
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

    // Places in the main window: the Panel menu's title, its first item ("Output Settings") and
    // its fifteenth ("Batch Project Rendering"), 20 pixels a row; the panels' client origin below
    // the tab row.
    static constexpr int kMenuBarY = 9;
    static constexpr int kPanelMenuX = 156;
    static constexpr int kFirstItemY = 31;
    static constexpr int kBatchItemY = kFirstItemY + 14 * 20;
    static constexpr int kPanelX = 8;
    static constexpr int kPanelY = 54;
    pid_t pid_ = -1;
    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
};

TEST_F(OutputProgram, ThePanelMenuOpensTheOutputAndBatchPanels) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kFirstItemY));

    // The width field (block arrangement: 66, 47, 50 x 17) refuses 5000 with a notice.
    click(kPanelX + 91, kPanelY + 55);
    xdotool("key ctrl+a");
    xdotool("type 5000");
    xdotool("key Return");
    const std::string notice = waitForWindow("^Velloran$");
    ASSERT_FALSE(notice.empty()) << "no notice for a width of 5000";
    xdotool("key Return");
    ASSERT_TRUE(still());

    // Render Frame (5, 12, 140 x 25) opens a render window of the output size (640 x 360) over
    // the document area, which the Output panel's empty grey filled before.
    const std::vector<plat::Rgb> before = capture(x_, y_, width_, height_);
    click(kPanelX + 75, kPanelY + 24);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    int changed = 0;
    while (changed < 150000 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        changed = differing(before, capture(x_, y_, width_, height_));
    }
    EXPECT_GE(changed, 150000) << "Render Frame showed no rendering";
    ASSERT_TRUE(still());

    // Batch Project Rendering: its centred button with an empty queue has nothing to render.
    ASSERT_NO_FATAL_FAILURE(panelMenuItem(kBatchItemY));
    click(width_ / 2, kPanelY + 17);
    ASSERT_FALSE(waitForWindow("^Attention !$").empty())
        << "Render Projects on an empty queue said nothing";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace output_program_x11_test
