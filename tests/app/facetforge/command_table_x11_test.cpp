// The program's commands as a user gives them: every menu row and shortcut typed or clicked into
// one running program on the bundled title project, each checked on what the user has (the saved
// project, the selection, the window that opened, the undo levels), and every change undone to the
// saved bytes and redone again.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/program_window.h"
#include "tests/support/test_files.h"

namespace {

using namespace program_window;

// A menu item as the keyboard reaches it: Alt with the menu's letter opens it on its first item,
// Down moves to the item.
struct MenuItemKeys {
    char menu;  // 'e' Edit, 'o' Object
    int downs;
};

// What a row's input should do.
enum class Effect {
    changes,  // the saved project changes, by one undo level; Undo and Redo take it back and forth
    keeps,    // neither the saved project nor the undo levels change
    selects,  // objects become selected, no undo level
    selectsNone,
};

class CommandTable : public ProgramWindowTest {
  protected:
    static std::string menuKeys(MenuItemKeys item) {
        std::string keys = std::string("alt+") + item.menu;
        for (int i = 0; i < item.downs; ++i)
            keys += " Down";
        return keys + " Return";
    }
    void menu(MenuItemKeys item) { ASSERT_NO_FATAL_FAILURE(key(menuKeys(item))); }
    // An input that opens a window running a loop of its own: no idle marks come until it has
    // gone, so the window is waited for by its name, given the keys, and then the program.
    void answer(const std::string& input, const std::string& window, const std::string& keys) {
        ASSERT_NO_FATAL_FAILURE(xdotool(input));
        ASSERT_FALSE(waitForWindow("^" + window + "$", true).empty()) << "no window " << window;
        ASSERT_NO_FATAL_FAILURE(xdotool(keys));
        ASSERT_TRUE(waitForIdle());
    }
    int undoLevels() const { return markValue("undo", 0); }
    int selected() const { return markValue("selected"); }

    static std::string fileStem(const std::string& name) {
        std::string stem;
        for (char c : name)
            if (std::isalnum(static_cast<unsigned char>(c))) stem += c;
        return stem;
    }
    // The bytes of the row before's last save when nothing came after it: they are the next
    // row's bytes before its input, which a save of its own would only write again (15 of the
    // run's 51 saves of the growing project).
    std::string unchanged_;
    // One row: the input, then its effect checked.
    void check(const std::string& name, const std::function<void()>& input, Effect effect) {
        SCOPED_TRACE(name);
        const std::string before = unchanged_.empty() ? saved() : unchanged_;
        unchanged_.clear();
        ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
        const int levels = undoLevels();
        ASSERT_NO_FATAL_FAILURE(input());
        ASSERT_TRUE(waitForIdle());
        switch (effect) {
            case Effect::keeps:
                EXPECT_EQ(undoLevels(), levels);
                unchanged_ = saved();
                EXPECT_TRUE(unchanged_ == before) << "the project changed";
                return;
            case Effect::selects:
                EXPECT_GT(selected(), 0);
                EXPECT_EQ(undoLevels(), levels);
                return;
            case Effect::selectsNone:
                EXPECT_EQ(selected(), 0);
                EXPECT_EQ(undoLevels(), levels);
                return;
            case Effect::changes:
                break;
        }
        // Saving empties the history: the change is undone before the save that checks it, and
        // made again for Redo.
        EXPECT_EQ(undoLevels(), levels + 1) << "not one undo level";
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        const std::string undone = saved();
        if (undone != before) {
            // Kept beside the temporary folder for the diff, rather than printed.
            const auto kept = std::filesystem::temp_directory_path();
            const std::string stem = kept.string() + "/command-row-" + fileStem(name);
            put(stem + "-before.vlp", before);
            put(stem + "-undone.vlp", undone);
            ADD_FAILURE() << "Undo did not give the project back: diff " << stem << "-before.vlp "
                          << stem << "-undone.vlp";
        }
        ASSERT_NO_FATAL_FAILURE(input());
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        ASSERT_NO_FATAL_FAILURE(key("ctrl+y"));
        unchanged_ = saved();
        EXPECT_FALSE(unchanged_ == before) << "Redo did not make the change again";
    }
};

// The rows run in order on one program, each on what the rows before it left: a null made, the
// title's letters selected, copied, duplicated, the copy duplicated, its transform reset and cut,
// duplicated again, cut and pasted back, the pasted copy moved to the 3D centre, pasted again and
// on new layers, a flag made; Edit > Clear Objects and Edit > Clear Scene end the run, their
// questions answered.
TEST_F(CommandTable, EveryRowTakesItsEffectAndUndoGivesTheSavedBytesBack) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_TRUE(still()) << "the started window never held still";
    // The title in the Main Camera view: the views and the frame take the keys from here on.
    ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
    const auto keys = [this](const std::string& k) { return [this, k] { key(k); }; };
    const auto edit = [this](int downs) { return [this, downs] { menu({'e', downs}); }; };
    const auto object = [this](int downs) { return [this, downs] { menu({'o', downs}); }; };
    struct Row {
        const char* name;
        std::function<void()> input;
        Effect effect;
    };
    const Row rows[] = {
        {"Object > Create 3D Null", object(4), Effect::changes},
        {"Control+A", keys("ctrl+a"), Effect::selects},
        {"Edit > Deselect All", edit(13), Effect::selectsNone},
        {"Edit > Select All", edit(11), Effect::selects},
        // Escape closes a panel's menu (the 3D Preview's layout menu, at the panel's bottom
        // left) and is only the menu's: the selection stays. A click on the title then gives the
        // keys back to the views.
        {"Escape in a panel's menu",
         [this] {
             const std::vector<plat::Rgb> closed = capture(x_, y_, width_, height_);
             ASSERT_NO_FATAL_FAILURE(click(70, 883));
             ASSERT_TRUE(waitForChange(closed, x_, y_, width_, height_)) << "no menu opened";
             ASSERT_NO_FATAL_FAILURE(key("Escape"));
             EXPECT_GT(selected(), 0) << "Escape in the menu cleared the selection";
             ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
             ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
         },
         Effect::selects},
        {"Control+C", keys("ctrl+c"), Effect::keeps},
        {"Edit > Copy", edit(3), Effect::keeps},
        // Each duplicate and paste adds the title's letters again: cuts between them keep the
        // saved project small.
        {"Edit > Duplicate", edit(10), Effect::changes},
        // A duplicate selects its copies alone (the layer's set beside them would lead the next
        // command and take the originals along): Control+D copies them again, one level.
        {"Control+D after a duplicate", keys("ctrl+d"), Effect::changes},
        // The second copy stands two offsets away: its transform is reset.
        {"Object > Reset Object Transform", object(0), Effect::changes},
        // A cut takes the copies away as one level.
        {"Control+X", keys("ctrl+x"), Effect::changes},
        // Select All takes what is left, not the layer's set.
        {"Control+A before Control+D", keys("ctrl+a"), Effect::selects},
        {"Control+D", keys("ctrl+d"), Effect::changes},
        {"Edit > Cut", edit(2), Effect::changes},
        {"Control+V after a cut", keys("ctrl+v"), Effect::changes},
        {"Edit > Move To 3D Center", edit(14), Effect::changes},
        {"Edit > Paste", edit(4), Effect::changes},
        {"Edit > Paste On New Layer", edit(5), Effect::changes},
        {"Control+Shift+V", keys("ctrl+shift+v"), Effect::changes},
        // A cloth flag on a track of its own.
        {"Object > Create Flag", object(5), Effect::changes},
        // Clear Objects asks first (the program's own question window); Yes deletes them all.
        {"Edit > Clear Objects",
         [this] {
             answer("key " + menuKeys({'e', 7}), "Velloran", "key Return");
         },
         Effect::changes},
    };
    for (const Row& r : rows)
        ASSERT_NO_FATAL_FAILURE(check(r.name, r.input, r.effect));
    // Edit > Clear Scene asks, then starts a new scene: of the objects (the hidden and top-level
    // ones Clear Objects leaves) only the new scene's own node, no undo level.
    ASSERT_GT(markValue("objects"), 1);
    ASSERT_NO_FATAL_FAILURE(answer("key " + menuKeys({'e', 8}), "Velloran", "key Return"));
    EXPECT_LE(markValue("objects"), 1) << "Clear Scene left objects";
    EXPECT_EQ(undoLevels(), 0);
}

}  // namespace
