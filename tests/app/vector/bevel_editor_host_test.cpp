// The bevel editor's questions as the program asks them: the toolkit's alert and text prompt.

#include "app/vector/bevel_editor_host.h"

#include <gtest/gtest.h>

#include <string>

#include "app/vector/bevel_profile_editor.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/vl_test_support.h"
#include "toolkit/vl_alert.h"

namespace bevel_editor_host_test {

// The program's own bevel editor host is run without a user: a modal dialog hook receives each
// dialog the host opens, reads or fills its items and presses a button, and the test compares what
// the host hands back. The hook outlives a single test unless it is taken out, so teardown clears
// it first and then runs what is still queued.
class BevelEditorHostTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }
    void TearDown() override {
        setModalDialogHook(nullptr);
        dispatchQueued();
    }
};

TEST_F(BevelEditorHostTest, OnlyYesCopiesALockedBevel) {
    struct Case {
        int pressed;
        bool copies;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}}) {
        // The hook is set again on each pass because it captures the loop's case by reference.
        setModalDialogHook([&](vlModalDialog& d) { d.press(c.pressed); });
        EXPECT_EQ(defaultBevelEditorHost().askCopyLockedBevel(BevelProfileEditor::kLockedQuestion),
                  c.copies)
            << c.pressed;
    }
    // Without a way to show the question (no display, no answer) the copy is declined.
    setModalDialogHook(nullptr);
    EXPECT_FALSE(defaultBevelEditorHost().askCopyLockedBevel(BevelProfileEditor::kLockedQuestion));
}

TEST_F(BevelEditorHostTest, TheNamePromptOffersTheProposedName) {
    struct Case {
        int pressed;
        bool entered;
        const char* name;
    };
    for (const Case& c : {Case{1, true, "Mine"}, Case{2, false, "Based on Wavey"}}) {
        std::string title;
        std::string seeded;
        setModalDialogHook([&](vlModalDialog& d) {
            title = d.title();
            seeded = d.itemText(4);
            EXPECT_EQ(d.itemText(3), "Set bevel name:");
            d.setItemText(4, "Mine");
            d.press(c.pressed);
        });
        // The dialog's field is set to "Mine" in both cases, but name takes it up for button 1
        // alone; after button 2 it still holds the proposal.
        std::string name = "Based on Wavey";
        EXPECT_EQ(defaultBevelEditorHost().askBevelName(name), c.entered);
        EXPECT_EQ(title, "Bevel Name");
        EXPECT_EQ(seeded, "Based on Wavey");
        EXPECT_EQ(name, c.name);
    }
}

}  // namespace bevel_editor_host_test
