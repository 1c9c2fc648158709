// The program as a user starts it on the bundled title project: the Panel menu brings the Object
// List to the front with the text block's row; a click selects the row and the strip's "Group
// Selected" button puts it into a new group, whose row then stands above it. Below the rows the
// holder's grey shows; an eye or a lock swept over the rows sets every row it passes, and the
// eye of one of two selected rows sets both; one character of an unlinked text block, grouped,
// asks first to animate the block by character.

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
#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace facetforge_object_list_x11_test {

XvfbEnvironment* gServer = xvfbEnvironment();

// The holder's grey below the rows, also the rows' indent grey.
const plat::Rgb kListBack{0x7E, 0x7E, 0x7E};
const plat::Rgb kStrip{0xBF, 0xBF, 0xBF};
const plat::Rgb kBlack{0, 0, 0};
// Name-area colours: plain, selected, current object.
const plat::Rgb kNames[] = {{0xEE, 0xEE, 0xEE}, {0x55, 0x95, 0x6E}, {0x99, 0x20, 0x1F}};

using namespace program_window;

// Where the list stands on the screen and the colours of its shown rows, top down.
struct ListView {
    int left = -1;
    int right = -1;
    int top = -1;
    int stripTop = -1;
    std::vector<plat::Rgb> rows;
};

ListView look() {
    ListView v;
    plat::Surface shot(0, 0);
    if (!plat::captureScreen(0, 0, 1280, 1024, &shot) || shot.empty()) return v;
    int bottom = -1;
    // The lower part of the screen, where only the list's empty area has the holder's grey (the
    // preview above may draw it too).
    for (int y = 600; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (!(shot.pixel(x, y) == kListBack)) continue;
            if (v.left < 0 || x < v.left) v.left = x;
            if (x > v.right) v.right = x;
            if (y > bottom) bottom = y;
        }
    if (v.left < 0) return v;
    int y = bottom;
    while (y > 0 && !(shot.pixel(v.left, y) == kStrip))
        --y;
    while (y > 0 && shot.pixel(v.left, y) == kStrip)
        --y;
    v.stripTop = y + 1;
    while (y > 0 && !(shot.pixel(v.left, y) == kBlack))
        --y;
    v.top = y + 1;
    const int cx = v.left + 300;
    int run = 0;
    for (int yy = v.top; yy < v.stripTop; ++yy) {
        const plat::Rgb p = shot.pixel(cx, yy);
        bool name = false;
        for (const plat::Rgb& c : kNames)
            name = name || p == c;
        run = name ? run + 1 : 0;
        if (run == 12) v.rows.push_back(p);
    }
    return v;
}

// Waits until the list shows the count of rows (or the time is up); the last look.
ListView waitForRows(size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ListView v = look();
    while (v.rows.size() != count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        v = look();
    }
    return v;
}

class FacetforgeObjectList : public program_window::ProgramWindowTest {};

TEST_F(FacetforgeObjectList, TheGroupButtonPutsTheSelectedRowIntoANewGroup) {
    start(path("p.vlp"));
    const std::string window = waitForWindow("^Facetforge$", true);
    ASSERT_FALSE(window.empty()) << "no window titled Facetforge";
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Panel > Object List, the third item.
    xdotool("key --delay 80 alt+p Down Down Return");
    // The project's one set holds the text block, shown closed: one row.
    ListView v = waitForRows(1);
    ASSERT_EQ(v.rows.size(), 1u) << "list at " << v.left << "," << v.top;
    EXPECT_TRUE(v.rows[0] == kNames[0]);

    // A click on the row's name selects it: the current object's dark red.
    const int rowY = v.top + 10;
    xdotool("mousemove " + std::to_string(v.left + 300) + " " + std::to_string(rowY) + " click 1");
    ASSERT_TRUE(waitForIdle());
    v = waitForRows(1);
    ASSERT_EQ(v.rows.size(), 1u);
    EXPECT_TRUE(v.rows[0] == kNames[2]);

    // "Group Selected", the third button from the right of the strip.
    const int width = v.right - v.left + 1;
    const int groupX = v.left + width - 40 - 2 * 24 + 12;
    xdotool("mousemove " + std::to_string(groupX) + " " + std::to_string(v.stripTop + 11) +
            " click 1");
    // The new group's row stands above the text block's, open, both selected.
    v = waitForRows(2);
    ASSERT_EQ(v.rows.size(), 2u);
    for (const plat::Rgb& c : v.rows)
        EXPECT_FALSE(c == kNames[0]);
}

// The saved value of a word of the named member ("vis 0"), -1 when the project lacks either.
int savedValue(const std::string& project, const std::string& name, const std::string& word) {
    const size_t at = project.find("   name \"" + name + "\"\n");
    if (at == std::string::npos) return -1;
    const size_t w = project.find("\n   " + word + " ", at);
    if (w == std::string::npos) return -1;
    return std::atoi(project.c_str() + w + word.size() + 5);
}

// The list's rows and strip as they stand after the Panel menu opened it.
class ObjectListRows : public program_window::ProgramWindowTest {
  protected:
    void openList(size_t rows) {
        ASSERT_TRUE(findWindow(true)) << "no window titled Facetforge";
        ASSERT_TRUE(still());
        // Panel > Object List, the third item.
        xdotool("key --delay 80 alt+p Down Down Return");
        v_ = waitForRows(rows);
        ASSERT_EQ(v_.rows.size(), rows) << "list at " << v_.left << "," << v_.top;
    }
    // Points of the list on the screen: a row's middle at an x into the list.
    std::string at(int x, int row) const {
        return std::to_string(v_.left + x) + " " + std::to_string(v_.top + 10 + 20 * row);
    }
    std::string name(int row) const { return at(300, row); }
    // The strip's button that many places left of "Group Selected".
    std::string strip(int leftOfGroup) const {
        const int groupX = v_.right + 1 - 40 - 2 * 24 + 12;
        return std::to_string(groupX - 24 * leftOfGroup) + " " + std::to_string(v_.stripTop + 11);
    }
    void clickOn(const std::string& place) {
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + place + " click 1"}));
    }
    // A press on the icon of the first row, the pointer moved row by row to the last, released.
    void sweep(int iconX, int first, int last) {
        std::vector<std::string> steps{"mousemove " + at(iconX, first) + " mousedown 1"};
        const int step = last > first ? 1 : -1;
        for (int r = first; r != last; r += step) {
            steps.push_back("mousemove_relative -- 0 " + std::to_string(10 * step));
            steps.push_back("mousemove_relative -- 0 " + std::to_string(10 * step));
        }
        steps.push_back("mouseup 1");
        ASSERT_NO_FATAL_FAILURE(settled(steps));
    }
    ListView v_;
};

// The holder's grey below the rows. Then, with the text block and two nulls of tracks of their
// own (the single track's head rows are parked out of sight between them), a sweep passes the
// rows on screen: the eye swept down over three rows hides the three; with two rows selected, the
// eye of one shows both again; the lock swept up over the three locks them.
TEST_F(ObjectListRows, IconsSweptOverTheRowsOrChosenOnASelectedRowSetEachOfThem) {
    start();
    ASSERT_NO_FATAL_FAILURE(openList(1));
    const std::vector<plat::Rgb> below = capture(v_.left + 100, v_.top + 100, 200, 100);
    EXPECT_EQ(count(below, kListBack), 200 * 100) << "not the holder's grey below the rows";

    // "Create a 3D Null" with Control, twice: two nulls, each with a track of its own (the
    // second click waits out the double-click time).
    for (int i = 0; i < 2; ++i) {
        ASSERT_NO_FATAL_FAILURE(
            settled({"mousemove " + strip(2) + " sleep 0.7 keydown ctrl click 1 keyup ctrl"}));
    }
    ASSERT_EQ(waitForRows(3).rows.size(), 3u);
    const char* names[] = {"TextBlock", "Null.1", "Null.2"};
    const std::string before = saved();
    for (const char* n : names) {
        EXPECT_EQ(savedValue(before, n, "vis"), 1) << n;
        EXPECT_EQ(savedValue(before, n, "locked"), 0) << n;
    }
    const struct {
        const char* icon;
        int x, first, last;
        const char* word;
        int value;
    } sweeps[] = {{"eye", 12, 0, 2, "vis", 0}, {"lock", 32, 2, 0, "locked", 1}};
    for (const auto& c : sweeps) {
        SCOPED_TRACE(c.icon);
        ASSERT_NO_FATAL_FAILURE(sweep(c.x, c.first, c.last));
        const std::string project = saved();
        for (const char* n : names)
            EXPECT_EQ(savedValue(project, n, c.word), c.value) << n;
        if (c.value == 1) break;
        // Null.1 and, with Control, Null.2 selected (before they are locked); Null.1's eye then
        // shows both, not the text.
        ASSERT_NO_FATAL_FAILURE(clickOn(name(1)));
        ASSERT_NO_FATAL_FAILURE(
            settled({"mousemove " + name(2) + " keydown ctrl click 1 keyup ctrl"}));
        EXPECT_EQ(markValue("selected"), 2);
        ASSERT_NO_FATAL_FAILURE(clickOn(at(12, 1)));
        const std::string shown = saved();
        EXPECT_EQ(savedValue(shown, "TextBlock", "vis"), 0);
        EXPECT_EQ(savedValue(shown, "Null.1", "vis"), 1);
        EXPECT_EQ(savedValue(shown, "Null.2", "vis"), 1);
    }
}

// A project whose text block animates by words: the text row's link unlinks its characters (the
// saved block says so), a click then selects the first character alone, and Group Selected asks
// "This will revert TextBlock to Animate By Character." first. Escape changes nothing; OK puts the
// whole block into Group.1.
TEST_F(ObjectListRows, GroupingOneCharacterOfAWordBlockAsksToAnimateByCharacter) {
    std::string project = get(path("p.vlp"));
    for (size_t at; (at = project.find("animateBy CHARACTER")) != std::string::npos;)
        project.replace(at, 19, "animateBy WORD");
    put(path("p.vlp"), project);
    start();
    ASSERT_NO_FATAL_FAILURE(openList(1));
    // The text row opened: its ten characters below it.
    ASSERT_NO_FATAL_FAILURE(clickOn(at(61, 0)));
    ASSERT_EQ(waitForRows(11).rows.size(), 11u);
    const std::string linked = saved();
    EXPECT_NE(linked.find("IsLinked 1\n"), std::string::npos);
    // The link icon, 70 pixels left of the row's right end (the rows end 15 pixels short of the
    // grey's right edge, where the scroll bar stands).
    ASSERT_NO_FATAL_FAILURE(
        clickOn(std::to_string(v_.right - 85) + " " + std::to_string(v_.top + 10)));
    const std::string unlinked = saved();
    EXPECT_NE(unlinked.find("IsLinked 0\n"), std::string::npos) << "the link did not unlink";
    ASSERT_NO_FATAL_FAILURE(clickOn(name(1)));
    EXPECT_EQ(markValue("selected"), 1) << "the character is not selected alone";
    const std::string chosen = saved();

    for (const char* answer : {"Escape", "Return"}) {
        SCOPED_TRACE(answer);
        const std::vector<std::string> windows = programWindows();
        xdotool("mousemove " + strip(0) + " click 1");
        const std::string question = newWindow(windows);
        ASSERT_FALSE(question.empty()) << "Group Selected asked nothing";
        ASSERT_TRUE(waitForStill(0, 0, 1280, 1024, 2));
        const WindowPlace q = windowPlace(question);
        // The question's two lines of dark text on its grey, in its upper half.
        int dark = 0;
        for (const plat::Rgb& p : capture(q.x, q.y, q.width, q.height / 2))
            dark += p.r < 100 && p.g < 100 && p.b < 100;
        EXPECT_GT(dark, 200) << "the question shows no text";
        ASSERT_NO_FATAL_FAILURE(key(answer));
        ASSERT_TRUE(windowClosed(question));
        if (std::string(answer) == "Escape") {
            EXPECT_EQ(saved(), chosen) << "Escape changed the project";
        }
    }
    // The whole block in the new group: the text's null under Group.1, its characters under it.
    const std::string grouped = saved();
    EXPECT_NE(grouped.find("   name \"Group.1\"\n"), std::string::npos);
    const size_t text = grouped.find("   name \"TextBlock\"\n");
    ASSERT_NE(text, std::string::npos);
    const size_t parent = grouped.find("\n   parent ", text);
    ASSERT_NE(parent, std::string::npos);
    EXPECT_EQ(grouped.substr(parent + 1, grouped.find('\n', parent + 1) - parent - 1),
              "   parent \"Group.1\"");
}

}  // namespace facetforge_object_list_x11_test
