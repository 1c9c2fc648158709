// The Object Drawing panel in the running program: under an X server of the test's own, the
// Panel menu brings the panel to the front with its bevel inset over the canvas, the Pen button
// of its shelf is clicked and three clicks and a fourth on the first anchor draw a closed outline
// that the canvas shows filled; Ctrl+Z takes the clicks back one at a time. A locked bevel copied
// in the inset is the drawn object's bevel in the Object Controls at once, and an edit of it there
// is shown by the 3D Preview at once. A tool chosen on the shelf leaves the keys to the canvas.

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
#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace object_drawing_program_x11_test {

using namespace program_window;

// The program starts slowly under the sanitizers, building panel by panel: two minutes for a
// still window.
bool waitForStill(int x, int y, int width, int height, int still) {
    return program_window::waitForStill(x, y, width, height, still, std::chrono::minutes(2));
}

// The inset's border as the canvas draws it.
constexpr plat::Rgb kInsetBorder{60, 60, 60};

class ObjectDrawingProgram : public program_window::ProgramWindowTest {
  protected:
    // The program's window once it shows.
    bool findWindow() { return program_window::ProgramWindowTest::findWindow(true); }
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
    // The drawing view shows a selected object see-through (stippled and blended over the
    // canvas), so its fill is counted by its orange cast rather than its exact colour.
    int filledPixels() {
        int n = 0;
        for (const plat::Rgb& p : capture(x_ + 200, y_ + 180, 200, 100))
            if (p.r >= p.b + 40) ++n;
        return n;
    }

    // The program started, then Panel > Object Drawing, the fifth item; the menu is opened by
    // its title and left open.
    void openPanel() {
        start();
        ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
        // The program builds its panels one after the other while it starts: wait until the
        // window has held still for a while.
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_, 12));
        ASSERT_FALSE(insetShown())
            << "the Object Drawing panel is in front before it was asked for";
        ASSERT_NO_FATAL_FAILURE(bringForward());
    }
    // Panel > Object Drawing until the panel is in front.
    void bringForward() {
        for (int attempt = 0; attempt < 5 && !insetShown(); ++attempt) {
            settled({"mousemove " + at(156, 9) + " mousedown 1", "mouseup 1"});
            xdotool("mousemove " + at(200, 111) + " click 1");
            ASSERT_TRUE(still());
        }
        ASSERT_TRUE(insetShown())
            << "the Panel menu did not bring the Object Drawing panel forward";
    }
    // The shelf's Arrow clicks the canvas's selection away; its Pen then draws a triangle: an
    // extruded object with the factory's locked bevel.
    void drawTriangle() {
        settled({"mousemove " + at(28, 75) + " click 1", "mousemove " + at(600, 700) + " click 1",
                 "mousemove " + at(51, 75) + " click 1"});
        for (const auto& p :
             {std::pair{200, 280}, std::pair{400, 280}, std::pair{300, 180}, std::pair{200, 280}}) {
            settled({"mousemove " + at(p.first, p.second) + " click 1"});
        }
        ASSERT_TRUE(still());
    }
    // The Arrow pressed on the perimeter bevel in the inset: the question to copy the locked
    // bevel, then its name, each answered with Return.
    void copyLockedBevel() {
        settled({"mousemove " + at(28, 75) + " click 1"});
        const std::vector<std::string> shown = programWindows();
        xdotool("mousemove " + at(886, 765) + " click 1");
        for (const char* asked : {"Velloran", "Bevel Name"}) {
            SCOPED_TRACE(asked);
            const std::string window = newWindow(shown);
            ASSERT_FALSE(window.empty()) << "nothing asked";
            EXPECT_EQ(output("xdotool getwindowname " + window + " 2>/dev/null"), asked);
            ASSERT_TRUE(waitForIdle());
            ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
            ASSERT_TRUE(windowClosed(window));
        }
        ASSERT_TRUE(still());
    }
};

// The saved bevel of that name: its profile block, empty when the project has none.
std::string savedBevel(const std::string& project, const std::string& name) {
    const size_t at = project.find("  begin ProfileI\n   name \"" + name + "\"\n");
    if (at == std::string::npos) return "";
    return project.substr(at, project.find("  end ProfileI\n", at) - at);
}

TEST_F(ObjectDrawingProgram, ThePanelMenuOpensItAndThePenDrawsAClosedOutline) {
    ASSERT_NO_FATAL_FAILURE(openPanel());
    const int before = filledPixels();
    EXPECT_LT(before, 50);

    ASSERT_NO_FATAL_FAILURE(drawTriangle());
    const int closed = filledPixels();
    // The triangle covers half of the 200 x 100 patch, a quarter of it through the screen door.
    EXPECT_GT(closed, 1000) << "no filled outline where the Pen drew";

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

// A press of the Arrow on a locked bevel in the inset asks to copy it; Yes and the proposed name
// make the copy the drawn object's bevel, and the Object Controls' Outer Bevels menu shows it at
// once, as the saved project names it.
TEST_F(ObjectDrawingProgram, ACopiedLockedBevelIsListedByTheObjectControls) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_, 12));
    // The Object Controls' tab (the first of the strip once Object Drawing is in front), and
    // the caption of its Outer Bevels menu.
    const auto outerBevel = [&] {
        settled({"mousemove " + at(23, 44) + " click 1"});
        EXPECT_TRUE(still());
        return capture(x_ + 36, y_ + 337, 120, 12);
    };
    ASSERT_NO_FATAL_FAILURE(bringForward());
    ASSERT_NO_FATAL_FAILURE(drawTriangle());
    const std::vector<plat::Rgb> factory = outerBevel();
    ASSERT_NO_FATAL_FAILURE(bringForward());

    // The Arrow pressed on the perimeter bevel, left in the inset: the question, then the name.
    ASSERT_NO_FATAL_FAILURE(copyLockedBevel());
    EXPECT_NE(differing(outerBevel(), factory), 0)
        << "the Outer Bevels menu still shows the factory bevel";
    const std::string project = saved();
    EXPECT_NE(project.find("\"Based on Bevel, Medium\""), std::string::npos)
        << "the project names no copy of the bevel";
}

// A tool chosen on the shelf gives the canvas the keyboard: after a click on the Pen and one on
// the Arrow, with the pointer still over the shelf, N chooses the Pencil, which the shelf shows
// and the project saves.
TEST_F(ObjectDrawingProgram, AToolChosenOnTheShelfLeavesTheKeysToTheCanvas) {
    ASSERT_NO_FATAL_FAILURE(openPanel());
    settled({"mousemove " + at(51, 75) + " click 1", "mousemove " + at(28, 75) + " click 1"});
    const std::vector<plat::Rgb> shelf = capture(x_ + 5, y_ + 60, 300, 60);
    ASSERT_NO_FATAL_FAILURE(key("n"));
    ASSERT_TRUE(still());
    EXPECT_GT(differing(shelf, capture(x_ + 5, y_ + 60, 300, 60)), 50)
        << "the shelf shows no change";
    const std::string project = saved();
    const size_t state = project.find("begin LumiObjectEditorPanelUIState");
    ASSERT_NE(state, std::string::npos) << "nothing saved";
    const size_t tool = project.find("   Tool ", state);
    ASSERT_NE(tool, std::string::npos);
    EXPECT_EQ(project.substr(tool, project.find('\n', tool) - tool), "   Tool \"Pencil\"");
}

// An edit of the copied bevel in the inset reaches the panels that show the object: with the
// Modeling workspace's 3D Preview beside the Object Drawing panel, the bevel's outline chosen
// in the inset and Delete take it away; the inset and the 3D Preview's side view of the triangle
// show it at once, and the saved project holds the bevel without it.
TEST_F(ObjectDrawingProgram, ABevelEditedInTheInsetIsShownByThe3DPreviewAtOnce) {
    ASSERT_NO_FATAL_FAILURE(openPanel());
    ASSERT_NO_FATAL_FAILURE(drawTriangle());
    ASSERT_NO_FATAL_FAILURE(copyLockedBevel());
    const std::string copied = savedBevel(saved(), "Based on Bevel, Medium");
    ASSERT_NE(copied.find("begin CompositeCurve2"), std::string::npos) << "no copied bevel saved";
    // The workspace bar's Modeling button, then the Object Drawing tab of the panels at the
    // right, whose inset shows the bevel at its bottom right.
    ASSERT_NO_FATAL_FAILURE(clickAt(220, 913));
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(clickAt(1023, 44));
    ASSERT_TRUE(still());
    // The Right Camera's view of the triangle's edge, where the bevel makes its sides.
    const auto side = [&] { return capture(x_ + 555, y_ + 555, 40, 70); };
    const std::vector<plat::Rgb> bevelled = side();
    // The inset at the panel's bottom right.
    const auto inset = [&] { return capture(x_ + 1040, y_ + 375, 120, 95); };
    const std::vector<plat::Rgb> shownBevel = inset();
    ASSERT_GT(count(bevelled, plat::Rgb{0xE6, 0xE6, 0xE6}), 0) << "no view there";
    // The Arrow's third sub-tool (A, with the pointer over the inset), a click on the bevel's
    // outline, then Delete.
    settled({"mousemove " + at(1100, 430), "key a", "mousemove " + at(1073, 415) + " click 1",
             "key Delete"});
    ASSERT_TRUE(still());
    const std::vector<plat::Rgb> edited = side();
    plat::Surface shot(0, 0);
    if (plat::captureScreen(x_, y_, width_, height_, &shot))
        shot.writePng(::testing::TempDir() + "object_drawing_bevel_deleted.png");
    EXPECT_GT(differing(bevelled, edited), 100) << "the 3D Preview did not follow the bevel";
    EXPECT_GT(differing(shownBevel, inset()), 50) << "the inset still shows the bevel as it was";
    const std::string after = savedBevel(saved(), "Based on Bevel, Medium");
    EXPECT_FALSE(after.empty()) << "the copied bevel is not saved";
    EXPECT_NE(after, copied) << "the saved bevel did not change";
}

// The inset's left border, pressed and dragged, moves the inset with the pointer: the canvas
// passes the drag on for as long as the inset says it is dragged by its border, the bevel is not
// edited (no undo level) and the saved project holds the new place.
TEST_F(ObjectDrawingProgram, TheInsetDraggedByItsBorderFollowsThePointer) {
    ASSERT_NO_FATAL_FAILURE(openPanel());
    const int lineY = height_ * 4 / 5;
    // The first pixel of the inset's grey border along the line, from the canvas's middle.
    const auto leftBorder = [&] {
        const std::vector<plat::Rgb> line = capture(x_, y_ + lineY, width_, 1);
        for (int x = width_ / 3; x < width_; ++x)
            if (line[static_cast<size_t>(x)] == kInsetBorder) return x;
        return -1;
    };
    const int left = leftBorder();
    ASSERT_GT(left, width_ / 3) << "no inset border on the line";
    const std::string before = saved();
    const int levels = markValue("undo");
    std::vector<std::string> drag{"mousemove " + at(left + 2, lineY) + " mousedown 1"};
    for (int dx = 30; dx <= 150; dx += 30)
        drag.push_back("mousemove " + at(left + 2 - dx, lineY));
    drag.push_back("mouseup 1");
    settled(drag);
    ASSERT_TRUE(still());
    plat::Surface shot(0, 0);
    if (plat::captureScreen(x_, y_, width_, height_, &shot))
        shot.writePng(::testing::TempDir() + "object_drawing_inset_moved.png");
    EXPECT_NEAR(leftBorder(), left - 150, 2) << "the inset did not follow the pointer";
    EXPECT_EQ(markValue("undo"), levels) << "the border drag edited the bevel";
    const std::string after = saved();
    const auto insetLeft = [](const std::string& project) {
        const size_t at = project.find("InsetViewLeft ");
        return at == std::string::npos ? std::string()
                                       : project.substr(at, project.find('\n', at) - at);
    };
    ASSERT_FALSE(insetLeft(before).empty()) << "the project holds no inset place";
    EXPECT_NE(insetLeft(after), insetLeft(before)) << "the saved place did not change";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace object_drawing_program_x11_test
