// Tab in the panels' number fields, in the running program on the bundled title project: a value
// typed over the one shown is taken by Tab, and the focus moves on to the next field of the
// panel, which takes the next value typed and Return. The saved project holds both.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_window.h"
#include "tests/support/test_files.h"

namespace tab_fields_x11_test {

using namespace program_window;

class TabFields : public ProgramWindowTest {};

TEST_F(TabFields, TabTakesTheValueAndMovesToTheNextField) {
    using Point = std::pair<int, int>;
    const struct Row {
        const char* panel;
        // Keys, then clicks (points of the main window), that bring the field forward.
        const char* keys;
        std::vector<Point> clicks;
        Point field;
        const char* first;
        const char* next;
        std::vector<const char*> saved;
    } rows[] = {
        // Everything selected, the Object Controls' tab: the Extrude pane's Depth, then
        // SpikeBuster below it.
        {"Object Controls",
         "ctrl+a",
         {{483, 44}},
         {144, 252},
         "12",
         "3",
         {"   depth 12.000000\n", "   spikeAngle 3.000000\n"}},
        // The timeline's tab: Duration, then Start (one second from frame 10 ends at 40).
        {"Animation Timeline",
         "",
         {{232, 44}},
         {998, 99},
         "0:00:01:00",
         "0:00:00:10",
         {"   frameStart 10.000000\n", "   frameEnd 40.000000\n"}},
        // The timeline's first pose, Panel > Animation Controls and its Advanced box: the pose's
        // Global Scale X, then Y.
        {"Animation Controls",
         "--delay 80 alt+p Down Down Down Down Down Down Down Down Down Down Down Down Down Return",
         {{159, 63}},
         {474, 138},
         "150",
         "120",
         {"     globalScale 150.000000 120.000000 100.000000\n"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.panel);
        stopProgram();
        put(path("p.vlp"), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
        start();
        ASSERT_TRUE(findWindow(true)) << "no main window";
        ASSERT_TRUE(still());
        if (std::string(r.panel) == "Animation Controls") {
            // The pose the panel shows: the timeline's first bar.
            ASSERT_NO_FATAL_FAILURE(clickAt(232, 44));
            ASSERT_TRUE(still());
            ASSERT_NO_FATAL_FAILURE(clickAt(300, 160));
        }
        if (*r.keys != '\0') {
            ASSERT_NO_FATAL_FAILURE(key(r.keys));
        }
        for (const Point& p : r.clicks) {
            ASSERT_NO_FATAL_FAILURE(clickAt(p.first, p.second));
        }
        ASSERT_TRUE(waitForIdle());
        const std::string before = saved();
        for (const char* word : r.saved)
            ASSERT_EQ(before.find(word), std::string::npos) << word << " before any input";
        // A triple click selects the value shown; each text typed once the step before it was
        // taken ("type" alone: it would take the round trip's word as text).
        ASSERT_NO_FATAL_FAILURE(
            settled({"mousemove " + std::to_string(x_ + r.field.first) + " " +
                     std::to_string(y_ + r.field.second) + " click --repeat 3 --delay 80 1"}));
        for (const std::string& step : {std::string("type ") + r.first, std::string("key Tab"),
                                        std::string("type ") + r.next, std::string("key Return")}) {
            ASSERT_NO_FATAL_FAILURE(xdotool(step));
            ASSERT_NO_FATAL_FAILURE(xdotool("getmouselocation >/dev/null"));
            ASSERT_TRUE(waitForIdle()) << step;
        }
        const std::string project = saved();
        for (const char* word : r.saved)
            EXPECT_NE(project.find(word), std::string::npos) << word << " is not saved";
    }
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace tab_fields_x11_test
