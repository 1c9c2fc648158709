// The Material Splits viewer in the running program edits every selected style: with the whole
// bundled title selected, a click on the bevel's outside edge splits the perimeter of each
// letter's style, not only the one the viewer shows, and one Control+Z takes the split back.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_window.h"
#include "tests/support/xvfb_server.h"

namespace material_splits_program_x11_test {

using namespace program_window;

// How many lines of the saved project start with the text.
int linesStarting(const std::string& bytes, const std::string& text) {
    int n = 0;
    for (size_t at = bytes.find("\n" + text); at != std::string::npos;
         at = bytes.find("\n" + text, at + 1))
        ++n;
    return n;
}

class MaterialSplitsProgram : public ProgramWindowTest {};

TEST_F(MaterialSplitsProgram, ASplitInTheViewerSplitsEverySelectedStyle) {
    start();
    ASSERT_TRUE(findWindow(true)) << "no window titled Facetforge";
    ASSERT_TRUE(still());
    // Panel > Material Splits (the ninth item), then Select All with the pointer over it.
    ASSERT_NO_FATAL_FAILURE(
        settled({"key --delay 80 alt+p Down Down Down Down Down Down Down Down Return"}));
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(settled(
        {"mousemove " + std::to_string(x_ + 550) + " " + std::to_string(y_ + 450), "key ctrl+a"}));
    ASSERT_TRUE(still());
    ASSERT_GT(markValue("selected"), 1) << "Select All selected no letters";
    const std::string before = saved();
    ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
    const std::string whole = "   mtlInterval 0 0.000000 1.000000 0";
    const int wholeBefore = linesStarting(before, whole);
    ASSERT_GE(wholeBefore, 10) << "the letters' styles hold no whole perimeter";

    // The outside edge of the bevel, left of the OUTSIDE label: the split tool is current.
    const auto split = [&] {
        ASSERT_NO_FATAL_FAILURE(clickAt(402, 577));
        ASSERT_TRUE(still());
    };
    ASSERT_NO_FATAL_FAILURE(split());
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    EXPECT_TRUE(saved() == before) << "Control+Z did not take the split back";
    ASSERT_NO_FATAL_FAILURE(split());
    const std::string after = saved();
    // The ten letters of "Facetforge" have a style each; the project's default style is not
    // selected and stays whole.
    EXPECT_EQ(wholeBefore - linesStarting(after, whole), 10)
        << "not every letter's perimeter was split";
    EXPECT_EQ(linesStarting(after, "   mtlInterval "),
              linesStarting(before, "   mtlInterval ") + 10)
        << "a letter's perimeter was not split once";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace material_splits_program_x11_test
