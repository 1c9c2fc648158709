// The Object Drawing panel in the running program: under an X server of the test's own, the
// Panel menu brings the panel to the front with its bevel inset over the canvas, the Pen button
// of its shelf is clicked and three clicks and a fourth on the first anchor draw a closed outline
// that the canvas shows filled; Ctrl+Z takes the clicks back one at a time.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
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

namespace object_drawing_program_x11_test {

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

int count(const std::vector<plat::Rgb>& pixels, plat::Rgb colour) {
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

// Until the pixels stay the same for `still` captures in a row, a quarter second apart; false
// after two minutes (the program starts slowly under the sanitizers, building panel by panel).
bool waitForStill(int x, int y, int width, int height, int still) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    std::vector<plat::Rgb> last = capture(x, y, width, height);
    int same = 0;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::vector<plat::Rgb> now = capture(x, y, width, height);
        same = !now.empty() && now == last ? same + 1 : 0;
        if (same >= still) return true;
        last = std::move(now);
    }
    return false;
}

// The inset's border and the fill of a closed outline under the default material, as the canvas
// draws them.
constexpr plat::Rgb kInsetBorder{60, 60, 60};
constexpr plat::Rgb kOutlineFill{217, 158, 56};

class ObjectDrawingProgram : public ff_test::TempHomeTest {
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
    // The main window's place and size; false when it never appears.
    bool findWindow() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string id;
        while (id.empty() && std::chrono::steady_clock::now() < until) {
            id = output("xdotool search --onlyvisible --name '^Facetforge$' 2>/dev/null | head -1");
            if (id.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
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
    // A point of the window.
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    bool still() { return waitForStill(x_, y_, width_, height_, 4); }
    // The inset's left border crosses a line at four fifths of the window's height, in the
    // right part of the canvas.
    bool insetShown() {
        const int left = width_ * 59 / 100;
        const std::vector<plat::Rgb> line =
            capture(x_ + left, y_ + height_ * 4 / 5, width_ * 93 / 100 - left, 1);
        return count(line, kInsetBorder) >= 4;
    }
    // The patch of canvas the outline is drawn in: empty in the bundled project's drawing.
    int filledPixels() { return count(capture(x_ + 200, y_ + 180, 200, 100), kOutlineFill); }

    pid_t pid_ = -1;
    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
};

TEST_F(ObjectDrawingProgram, ThePanelMenuOpensItAndThePenDrawsAClosedOutline) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    // The program builds its panels one after the other while it starts: wait until the window
    // has held still for a while.
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_, 12));
    ASSERT_FALSE(insetShown()) << "the Object Drawing panel is in front before it was asked for";
    // Panel > Object Drawing, the fifth item; the menu is opened by its title and left open.
    for (int attempt = 0; attempt < 5 && !insetShown(); ++attempt) {
        xdotool("mousemove " + at(156, 9) + " mousedown 1 sleep 0.3 mouseup 1 sleep 0.5");
        xdotool("mousemove " + at(200, 111) + " click 1");
        ASSERT_TRUE(still());
    }
    ASSERT_TRUE(insetShown()) << "the Panel menu did not bring the Object Drawing panel forward";
    const int before = filledPixels();
    EXPECT_LT(before, 50);

    // The shelf's Arrow clicks the canvas's selection away; its Pen then draws.
    xdotool("mousemove " + at(28, 75) + " click 1 sleep 0.3 mousemove " + at(600, 700) +
            " click 1 sleep 0.3");
    xdotool("mousemove " + at(51, 75) + " click 1 sleep 0.5");
    for (const auto& p :
         {std::pair{200, 280}, std::pair{400, 280}, std::pair{300, 180}, std::pair{200, 280}}) {
        xdotool("mousemove " + at(p.first, p.second) + " click 1 sleep 0.5");
    }
    ASSERT_TRUE(still());
    const int closed = filledPixels();
    // The triangle covers half of the 200 x 100 patch.
    EXPECT_GT(closed, 4000) << "no filled outline where the Pen drew";

    // Each press was one undo level: the first Ctrl+Z takes the closing click back and the three
    // anchors still enclose the patch; the second takes the third anchor and the fill goes.
    xdotool("key ctrl+z");
    ASSERT_TRUE(still());
    EXPECT_GT(filledPixels(), closed / 2);
    xdotool("key ctrl+z");
    ASSERT_TRUE(still());
    EXPECT_LT(filledPixels(), closed / 4);
    EXPECT_TRUE(insetShown());
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace object_drawing_program_x11_test
