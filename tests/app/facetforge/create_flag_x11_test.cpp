// Object > Create Flag in the running program: a cloth flag on a track of its own, shown with its
// flag panes in the Object Controls, as one undo level that Undo takes away and Redo gives back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "tests/support/program_window.h"

namespace {

using namespace program_window;

class CreateFlagProgram : public ProgramWindowTest {
  protected:
    // The Object Controls' first panes, where a flag shows "Flag Settings" below its name.
    std::vector<plat::Rgb> panes() { return capture(x_ + 20, y_ + 150, 330, 280); }
};

TEST_F(CreateFlagProgram, TheMenuItemMakesAFlagThatUndoTakesAway) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_TRUE(still());
    const int objects = markValue("objects");
    const int levels = markValue("undo");
    // Object > Create Flag, after Create 3D Null.
    ASSERT_NO_FATAL_FAILURE(key("alt+o Down Down Down Down Down Return"));
    const int withFlag = markValue("objects");
    EXPECT_GT(withFlag, objects) << "no flag was made";
    EXPECT_EQ(markValue("undo"), levels + 1);
    // The Object Controls' tab: the new flag's panes.
    ASSERT_NO_FATAL_FAILURE(click(483, 44));
    ASSERT_TRUE(still());
    const std::vector<plat::Rgb> flagPanes = panes();
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    ASSERT_TRUE(still());
    EXPECT_EQ(markValue("objects"), objects) << "Undo left the flag";
    EXPECT_EQ(markValue("undo"), levels);
    EXPECT_GT(differing(panes(), flagPanes), 2000) << "the flag's panes stayed after Undo";
    ASSERT_NO_FATAL_FAILURE(key("ctrl+y"));
    ASSERT_TRUE(still());
    EXPECT_EQ(markValue("objects"), withFlag) << "Redo did not make the flag again";
    // A field's caret may blink in the panes.
    EXPECT_LT(differing(panes(), flagPanes), 50) << "the flag's panes did not come back";
}

}  // namespace
