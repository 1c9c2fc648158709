// The bundled title moved through the Object Controls' Position X field, or dragged in Object
// mode, is framed where it now stands: the Object List's preview under Auto-Fit follows the edit
// as a refit by hand (Auto-Fit off and on again) frames it, Control+Z frames it where it was
// again, and F in the 3D Preview's Main Camera view frames the title alone, not the null of its
// track at the origin as well.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/xvfb_server.h"

namespace title_moved_x11_test {

using namespace program_window;

// The title's gold, lit or shaded; the views' lines and light icons are grey or thin.
bool gold(const plat::Rgb& p) {
    return p.r > 120 && p.r >= p.b + 60;
}

class TitleMoved : public ProgramWindowTest {
  protected:
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    // Panel menu item that many places below the first (Output Settings): 1 3D Preview, 2 Object
    // List, 3 Object Controls. (The item of the panel in front would close it.)
    void openPanel(int item) {
        std::string keys = "key --delay 80 alt+p";
        for (int i = 0; i < item; ++i)
            keys += " Down";
        ASSERT_NO_FATAL_FAILURE(settled({keys + " Return"}));
        ASSERT_TRUE(still());
    }
    // The program on the title, the title selected with a click on its "F" in the Main Camera
    // view (in Object mode).
    void startWithTitleSelected() {
        start();
        ASSERT_TRUE(findWindow(true)) << "no window titled Facetforge";
        ASSERT_TRUE(still());
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(690, 370), "key o"}));
        ASSERT_NO_FATAL_FAILURE(clickAt(640, 284));
        ASSERT_GT(markValue("selected"), 0) << "the click did not select the title";
    }
    // As above, and the Object Controls' Info pane opened.
    void startOnTitle() {
        ASSERT_NO_FATAL_FAILURE(startWithTitleSelected());
        ASSERT_NO_FATAL_FAILURE(openPanel(3));
        ASSERT_NO_FATAL_FAILURE(clickAt(27, 136));
    }
    // The Position X field of the Object Controls in front emptied and given the value.
    void moveTitle(const std::string& x) {
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(150, 198) + " click 1",
                                         "key End BackSpace BackSpace BackSpace BackSpace "
                                         "BackSpace BackSpace"}));
        // "type" alone: it would take the round trip's word as text.
        ASSERT_NO_FATAL_FAILURE(xdotool("type " + x));
        ASSERT_NO_FATAL_FAILURE(key("Return"));
        ASSERT_TRUE(still());
    }
    // The Object List's preview, below its shelf, with the list in front.
    std::vector<plat::Rgb> previewShot() {
        openPanel(2);
        return capture(x_ + kPreview[0], y_ + kPreview[1], kPreview[2], kPreview[3]);
    }
    // The Object List's Auto-Fit off and on again: the preview refitted by hand.
    std::vector<plat::Rgb> refittedByHand() {
        clickAt(210, 78);
        clickAt(210, 78);
        EXPECT_TRUE(still());
        return capture(x_ + kPreview[0], y_ + kPreview[1], kPreview[2], kPreview[3]);
    }
    // A press in the Main Camera view, a move half-way and the release, each handled before the
    // next; in Object mode it moves the selection wherever it starts.
    std::vector<std::string> dragInputs(int fromX, int fromY, int byX, int byY) const {
        return {"mousemove " + at(fromX, fromY) + " mousedown 1",
                "mousemove " + at(fromX + byX / 2, fromY + byY / 2),
                "mousemove " + at(fromX + byX, fromY + byY) + " mouseup 1"};
    }
    static constexpr int kPreview[] = {10, 95, 1150, 170};
    // The columns of a rectangle of the window that show the title.
    std::vector<int> titleColumns(int dx, int dy, int width, int height) {
        const std::vector<plat::Rgb> pixels = capture(x_ + dx, y_ + dy, width, height);
        std::vector<int> columns;
        if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
            return columns;
        for (int cx = 0; cx < width; ++cx) {
            int n = 0;
            for (int cy = 0; cy < height; ++cy)
                n += gold(pixels[static_cast<size_t>(cy) * static_cast<size_t>(width) +
                                 static_cast<size_t>(cx)]);
            if (n >= 8) columns.push_back(cx);
        }
        return columns;
    }
};

TEST_F(TitleMoved, AutoFitFollowsAPositionEdit) {
    ASSERT_NO_FATAL_FAILURE(startOnTitle());
    ASSERT_NO_FATAL_FAILURE(moveTitle("2000"));
    ASSERT_NO_FATAL_FAILURE(moveTitle("500"));
    // The Object List's preview, below its shelf.
    ASSERT_NO_FATAL_FAILURE(openPanel(2));
    const std::vector<plat::Rgb> edited = capture(x_ + 10, y_ + 95, 1150, 170);
    EXPECT_GT(titleColumns(10, 95, 1150, 170).size(), 300u) << "the preview lost the title";
    // Auto-Fit off and on again: the refit by hand frames the title as the edit did.
    ASSERT_NO_FATAL_FAILURE(clickAt(210, 78));
    ASSERT_NO_FATAL_FAILURE(clickAt(210, 78));
    ASSERT_TRUE(still());
    EXPECT_LT(differing(edited, capture(x_ + 10, y_ + 95, 1150, 170)), 1150 * 170 / 100)
        << "Auto-Fit did not refit after the edit";
}

// A drag of the title in the Main Camera view (Object mode): the preview, hidden behind the 3D
// Preview meanwhile, shows the title framed where the drag left it, and after Control+Z where it
// stood before (the drag once left the preview as it was, the title off its centre).
TEST_F(TitleMoved, AutoFitFollowsADragInObjectModeAndItsUndo) {
    ASSERT_NO_FATAL_FAILURE(startWithTitleSelected());
    const std::vector<plat::Rgb> opened = previewShot();
    EXPECT_GT(titleColumns(kPreview[0], kPreview[1], kPreview[2], kPreview[3]).size(), 300u);
    ASSERT_NO_FATAL_FAILURE(openPanel(1));
    // The first drag of a run only warns of tweaks; the next one moves the title.
    for (const std::string& input : dragInputs(900, 420, -30, 20))
        ASSERT_NO_FATAL_FAILURE(xdotool(input));
    ASSERT_FALSE(waitForWindow("^Attention !$", true).empty()) << "no warning of a tweak";
    ASSERT_NO_FATAL_FAILURE(key("Return"));
    ASSERT_TRUE(noWindowNamed("Attention !"));
    const int levels = markValue("undo");
    ASSERT_NO_FATAL_FAILURE(settled(dragInputs(800, 400, 90, -50)));
    ASSERT_EQ(markValue("undo"), levels + 1) << "the drag took no undo level";
    const std::vector<plat::Rgb> dragged = previewShot();
    EXPECT_GT(titleColumns(kPreview[0], kPreview[1], kPreview[2], kPreview[3]).size(), 300u)
        << "the preview lost the title";
    EXPECT_LT(differing(dragged, refittedByHand()), kPreview[2] * kPreview[3] / 100)
        << "Auto-Fit did not refit after the drag";
    ASSERT_NO_FATAL_FAILURE(openPanel(1));
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    ASSERT_EQ(markValue("undo"), levels) << "Control+Z undid nothing";
    EXPECT_LT(differing(opened, previewShot()), kPreview[2] * kPreview[3] / 100)
        << "Control+Z left the preview framed on the dragged title";
}

TEST_F(TitleMoved, FFramesTheTitleNotTheNullOfItsTrack) {
    ASSERT_NO_FATAL_FAILURE(startOnTitle());
    ASSERT_NO_FATAL_FAILURE(moveTitle("2000"));
    ASSERT_NO_FATAL_FAILURE(openPanel(1));
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(690, 370), "key F"}));
    ASSERT_TRUE(still());
    // The Main Camera view, top right: the title fills most of its width (about 20,000 pixels of
    // gold), not a fifth of it far from the origin (about 1,000).
    int goldPixels = 0;
    for (const plat::Rgb& p : capture(x_ + 592, y_ + 125, 556, 330))
        goldPixels += gold(p);
    EXPECT_GT(goldPixels, 8000) << "the title is not framed alone";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace title_moved_x11_test
