/*
 * Drives the drawing code of vlFrame and vlFrameWindowLayout without a screen. A canvas that turns
 * drawing calls into lines of text is handed to the draw methods, and the collected lines are
 * compared with the expected ones. Where the whole list is compared, the order of the calls and
 * any extra call count as much as the coordinates. Each drawing gets a fresh canvas, because
 * nothing empties the list between two draws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/frame_fakes.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_canvas.h"
#include "toolkit/vl_frame_window_layout.h"

namespace vl_frame_draw_test {

using frame_fakes::FakeHost;
using frame_fakes::FakePanel;

// Writes each drawing call as one line of text.
class RecordingCanvas : public vlFrameCanvas {
  public:
    void fillRect(const vlRect& r, uint8_t red, uint8_t green, uint8_t blue) override {
        ops.push_back("fill " + rect(r) + " " + std::to_string(red) + "," + std::to_string(green) +
                      "," + std::to_string(blue));
    }
    void drawPicture(int id, int32_t x, int32_t y, int32_t length) override {
        ops.push_back("picture " + std::to_string(id) + " " + std::to_string(x) + "," +
                      std::to_string(y) + " " + std::to_string(length));
    }
    void drawText(const std::string& text, const vlRect& r) override {
        ops.push_back("text " + text + " " + rect(r));
    }
    void horizontalLine(int32_t x0, int32_t x1, int32_t y) override {
        ops.push_back("line " + std::to_string(x0) + "-" + std::to_string(x1) + " " +
                      std::to_string(y));
    }
    bool has(const std::string& op) const {
        for (const std::string& o : ops) {
            if (o == op) return true;
        }
        return false;
    }
    // Gives the four edges, not a size: a right border 3 pixels wide on a 400 x 300 frame reads
    // 397,0,400,300.
    static std::string rect(const vlRect& r) {
        return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
               std::to_string(r.right()) + "," + std::to_string(r.bottom());
    }
    std::vector<std::string> ops;
};

TEST(VlFrameDrawTest, TabsBorderBaselineAndHover) {
    FakeHost host;
    FakePanel a(0, 40), b(1, 60);
    // The frame stands at 100,100, yet the lines expected below start at 0,0: drawing uses the
    // frame's own coordinates.
    vlFrame frame(vlRect(100, 100, 500, 400), &host);
    frame.addPanelAndSelect(&a);
    frame.addPanelAndSelect(&b);
    // Set by hand in place of a mouse move. Zone 3 yields the last expected line, the coloured
    // right band; it has to come after the grey border, which would otherwise paint over it.
    frame.hoverZone = 3;
    frame.needsLayout = true;
    RecordingCanvas canvas;
    frame.draw(canvas);
    const char* expected[] = {
        "fill 3,3,397,5 60,60,60",     "fill 3,5,397,21 60,60,60",     "picture 22007 3,5 0",
        "picture 22008 13,5 54",       "text Panel 0 23,7,63,23",      "picture 22009 67,5 0",
        "picture 22004 78,5 0",        "picture 22005 88,5 74",        "picture 22010 88,11 0",
        "text Panel 1 98,7,158,23",    "picture 22006 162,5 0",        "line 172-400 21",
        "fill 0,0,400,3 60,60,60",     "fill 0,297,400,300 60,60,60",  "fill 0,0,3,300 60,60,60",
        "fill 397,0,400,300 60,60,60", "fill 397,0,400,300 255,232,0",
    };
    // Titles of 40 and 60 give tabs of 74 and 94 pixels. The second one starts at 3 + 74 + 1 = 78
    // and ends at 172, which is where the base line begins.
    EXPECT_EQ(canvas.ops, std::vector<std::string>(std::begin(expected), std::end(expected)));
    EXPECT_FALSE(frame.needsLayout);

    // An empty frame fills its content with the empty-frame grey.
    vlFrame empty(vlRect(0, 0, 200, 100), &host);
    RecordingCanvas blank;
    empty.draw(blank);
    EXPECT_TRUE(blank.has("fill 3,21,197,97 60,60,60"));
    EXPECT_TRUE(blank.has("line 3-200 21"));
}

TEST(VlFrameDrawTest, HolderBorderAndDockStrip) {
    vlFrameWindowLayout window(false, 400, 320, nullptr, nullptr);  // holder 400 x 300
    RecordingCanvas canvas;
    window.drawHolder(canvas);
    EXPECT_EQ(canvas.ops,
              (std::vector<std::string>{"fill 0,0,400,4 60,60,60", "fill 0,296,400,300 60,60,60",
                                        "fill 0,0,4,300 60,60,60", "fill 396,0,400,300 60,60,60"}));
    // x 398 lies in the last four pixels of the holder, the same strip that the final fill below
    // covers.
    window.trackDockSide(vlPoint(398, 150));
    ASSERT_EQ(window.dockSide(), 3);
    RecordingCanvas docked;
    window.drawHolder(docked);
    EXPECT_EQ(docked.ops.back(), "fill 396,0,400,300 255,232,0");

    RecordingCanvas bars;
    window.drawBars(bars);
    EXPECT_EQ(bars.ops, (std::vector<std::string>{"picture 22020 0,300 400"}));
    // The first argument adds the bar at the top; the bottom bar stays at y 300 either way.
    vlFrameWindowLayout topped(true, 400, 320, nullptr, nullptr);
    RecordingCanvas both;
    topped.drawBars(both);
    EXPECT_EQ(both.ops,
              (std::vector<std::string>{"picture 22022 0,0 400", "picture 22020 0,300 400"}));
}

}  // namespace vl_frame_draw_test
