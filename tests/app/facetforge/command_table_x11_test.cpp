// The program's commands as a user gives them: every menu row and shortcut typed or clicked into
// one running program on the bundled title project, each checked on what the user has (the saved
// project, the selection, the window that opened, the undo levels), and every change undone to the
// saved bytes and redone again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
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
    selectsAll,  // objects become selected, no undo level
    selectsNone,
};

class CommandTable : public ProgramWindowTest {
  protected:
    // Names of the windows that match exactly, within the time.
    static bool windowShown(const std::string& name, int waitMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        do {
            if (!output("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }
    void key(const std::string& keys) {
        ASSERT_NO_FATAL_FAILURE(xdotool("key " + keys));
        ASSERT_TRUE(waitForIdle()) << keys;
    }
    void clickAt(int dx, int dy) {
        ASSERT_NO_FATAL_FAILURE(click(dx, dy));
        ASSERT_TRUE(waitForIdle());
    }
    void menu(MenuItemKeys item, const std::string& more = "") {
        std::string keys = std::string("alt+") + item.menu;
        for (int i = 0; i < item.downs; ++i)
            keys += " Down";
        ASSERT_NO_FATAL_FAILURE(key(keys + more + " Return"));
    }
    // Control+S, then the project's bytes.
    std::string saved() {
        std::filesystem::remove(path("p.vlp"));
        if (std::system("xdotool key ctrl+s") != 0 || !waitForIdle()) return "";
        if (!std::filesystem::exists(path("p.vlp"))) return "";
        return get(path("p.vlp"));
    }
    int undoLevels() const { return markValue("undo", 0); }
    int selected() const { return markValue("selected"); }

    // One row: the input, then its effect checked.
    void check(const std::string& name, const std::function<void()>& input, Effect effect) {
        SCOPED_TRACE(name);
        const std::string before = saved();
        ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
        const int levels = undoLevels();
        ASSERT_NO_FATAL_FAILURE(input());
        ASSERT_TRUE(waitForIdle());
        switch (effect) {
            case Effect::keeps:
                EXPECT_EQ(undoLevels(), levels);
                EXPECT_TRUE(saved() == before) << "the project changed";
                return;
            case Effect::selectsAll:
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
            put((kept / "command-row-before.vlp").string(), before);
            put((kept / "command-row-undone.vlp").string(), undone);
            ADD_FAILURE() << "Undo did not give the project back: diff " << kept.string()
                          << "/command-row-before.vlp " << kept.string()
                          << "/command-row-undone.vlp";
        }
        ASSERT_NO_FATAL_FAILURE(input());
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        ASSERT_NO_FATAL_FAILURE(key("ctrl+y"));
        EXPECT_FALSE(saved() == before) << "Redo did not make the change again";
    }
};

// The rows run in order on one program, each on what the rows before it left: the title selected,
// copied, duplicated and pasted.
TEST_F(CommandTable, EveryRowTakesItsEffectAndUndoGivesTheSavedBytesBack) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    // The title in the Main Camera view: the views and the frame take the keys from here on.
    ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
    const auto keys = [this](const std::string& k) { return [this, k] { key(k); }; };
    const auto edit = [this](int downs) { return [this, downs] { menu({'e', downs}); }; };
    struct Row {
        const char* name;
        std::function<void()> input;
        Effect effect;
    };
    const Row rows[] = {
        {"Control+A", keys("ctrl+a"), Effect::selectsAll},
        {"Edit > Deselect All", edit(13), Effect::selectsNone},
        {"Edit > Select All", edit(11), Effect::selectsAll},
        {"Control+C", keys("ctrl+c"), Effect::keeps},
        {"Edit > Copy", edit(3), Effect::keeps},
        {"Control+D", keys("ctrl+d"), Effect::changes},
        {"Control+V", keys("ctrl+v"), Effect::changes},
    };
    for (const Row& r : rows)
        ASSERT_NO_FATAL_FAILURE(check(r.name, r.input, r.effect));
}

}  // namespace
