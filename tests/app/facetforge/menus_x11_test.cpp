// The menus and the windows they open, as a user reaches them in one running program on the
// bundled title project: a click on a menu item closes the menu and runs at once, the keys come
// back to the main window after a dialog closes, the edit commands ask the Material Editor first,
// the File and Window menus open what they name, and Save Picture saves the render window that
// was activated last.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/window_manager.h"

namespace {

using namespace program_window;

// Where the menu bar's titles and their items are, from the main window's top left: the bar is
// 20 pixels high, items 20 and separators 7, below a border of 2.
constexpr int kBarY = 10;
constexpr int kFileX = 20, kEditX = 57, kPanelX = 156, kWindowX = 213;
constexpr int kItemX = 30;  // inside every drop-down's first column
int itemY(int items, int separators) {
    return 20 + 2 + items * 20 + separators * 7 + 10;
}
// Rows of the Edit menu: Undo, Redo | Cut, Copy, Paste, Paste On New Layer | Delete, Clear
// Objects, Clear Scene, Clear Background | Duplicate, Select All ...
const int kUndoY = itemY(0, 0);
const int kClearSceneY = itemY(8, 2);
const int kClearBackgroundY = itemY(9, 2);
const int kDuplicateY = itemY(10, 3);
const int kSelectAllY = itemY(11, 3);
const int kDeleteY = itemY(6, 2);
// Rows of the Panel menu: Output Settings, 3D Preview, Object List, Object Controls ...
const int kPreviewPanelY = itemY(1, 0);
const int kObjectListY = itemY(2, 0);
const int kObjectControlsY = itemY(3, 0);

const plat::Rgb kMenuHighlight{51, 153, 255};

class ProgramMenus : public ProgramWindowTest {
  protected:
    // A click on a bar title, then on the item at a height of its drop-down.
    void chooseItem(int titleX, int itemDy) {
        ASSERT_NO_FATAL_FAILURE(clickAt(titleX, kBarY));
        ASSERT_NO_FATAL_FAILURE(clickAt(titleX - 10 + kItemX, itemDy));
    }
    // The pointer leaves the main window: the keys then go where the program's focus is, not
    // where the pointer happens to be.
    void pointerAway() { ASSERT_NO_FATAL_FAILURE(xdotool("mousemove 5 5")); }
    int undoLevels() const { return markValue("undo", 0); }
    int selected() const { return markValue("selected"); }
    int objects() const { return markValue("objects"); }
    // Whether the menus last showed the item of the id as one that cannot be chosen.
    bool itemOff(int id) const {
        const size_t at = lastDetail_.find(" off");
        return at != std::string::npos &&
               (lastDetail_.substr(at + 4) + " ").find(" " + std::to_string(id) + " ") !=
                   std::string::npos;
    }
    // Where a window's pixels are, as the X server tells (xdotool adds the frame twice).
    static WindowPlace pixelsOf(const std::string& window) {
        const std::string info = output("xwininfo -id " + window + " 2>/dev/null");
        const auto number = [&](const std::string& label) {
            const size_t at = info.find(label);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
        };
        return WindowPlace{number("Absolute upper-left X:"), number("Absolute upper-left Y:"),
                           number("Width:"), number("Height:")};
    }
    // Under a window manager: the main window's pixels, once it is drawn and holds still.
    void placeManagedWindow() {
        window_ = waitForWindow("^Facetforge$", true);
        ASSERT_FALSE(window_.empty()) << "no main window";
        const WindowPlace main = pixelsOf(window_);
        x_ = main.x;
        y_ = main.y;
        width_ = main.width;
        height_ = main.height;
        ASSERT_TRUE(x_ >= 0 && y_ >= 0 && width_ > 0 && height_ > 0);
        ASSERT_TRUE(waitForMenuBar(x_, y_) && waitForIdle());
        ASSERT_TRUE(still());
    }
    // The program started under openbox, which frames its windows, and its main window placed.
    void startUnderOpenbox() {
        ASSERT_TRUE(openbox_.start(xvfbEnvironment()->display())) << "openbox: run tools/deps.sh";
        start();
        ASSERT_NO_FATAL_FAILURE(placeManagedWindow());
    }
    // How many pixels of the menu bar and the drop-downs below it show the menus' highlight.
    int highlighted() { return count(capture(x_, y_, 400, 400), kMenuHighlight); }
    // Control+S, then the shader blocks of the saved project; -1 when nothing was saved.
    int savedBlocks() {
        const std::string project = saved();
        if (project.empty()) return -1;
        int n = 0;
        for (size_t at = 0; (at = project.find("begin ShaderBlock", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }
    // Keys typed in turn (none: the state as it is), each followed by what the marks must tell.
    struct KeyStep {
        const char* keys;
        int objects;
        int undo, redo;
    };
    void keySteps(std::initializer_list<KeyStep> steps) {
        for (const KeyStep& s : steps) {
            SCOPED_TRACE(s.keys);
            if (*s.keys != '\0') {
                ASSERT_NO_FATAL_FAILURE(key(s.keys));
            }
            EXPECT_EQ(objects(), s.objects);
            EXPECT_EQ(undoLevels(), s.undo);
            EXPECT_EQ(markValue("undo", 1), s.redo);
        }
    }
    window_manager::Openbox openbox_;  // started by startUnderOpenbox, stopped with the fixture
};

// A click on a menu item ends the menu at once: the bar is drawn unhighlighted and the command
// has run without another input; an item that cannot be chosen (Undo with nothing to undo) looks
// like the others and closes the menu the same way, doing nothing.
TEST_F(ProgramMenus, AClickOnAnItemClosesTheMenuAndRunsAtOnce) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
    ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
    const int all = objects();
    ASSERT_NO_FATAL_FAILURE(key("Delete"));
    ASSERT_EQ(undoLevels(), 1);
    ASSERT_LT(objects(), all);

    ASSERT_NO_FATAL_FAILURE(chooseItem(kEditX, kUndoY));
    EXPECT_EQ(undoLevels(), 0) << "Edit > Undo did not run on the click";
    EXPECT_EQ(objects(), all);
    ASSERT_TRUE(waitForStill(x_, y_, 400, 400));
    EXPECT_EQ(highlighted(), 0) << "the menu bar is left highlighted";

    // Nothing left to undo: the same click.
    ASSERT_NO_FATAL_FAILURE(clickAt(kEditX, kBarY));
    EXPECT_TRUE(itemOff(2001));
    EXPECT_GT(highlighted(), 0) << "the Edit menu did not open";
    ASSERT_NO_FATAL_FAILURE(clickAt(kEditX - 10 + kItemX, kUndoY));
    ASSERT_TRUE(waitForStill(x_, y_, 400, 400));
    EXPECT_EQ(highlighted(), 0) << "a click on Undo with nothing to undo left the menu open";
    EXPECT_EQ(undoLevels(), 0);
    EXPECT_EQ(objects(), all);
    // The keys are the main window's again.
    ASSERT_NO_FATAL_FAILURE(key("ctrl+d"));
    EXPECT_EQ(undoLevels(), 1);
}

// A panel with a 3D view brought forward again shows the pictures its views kept while nothing
// changed, and draws them anew after an edit made while it was behind another panel: Select All
// and Delete from the Edit menu with the Object Controls in front take the title out of the
// views. The 3D Preview's main camera and the Object List's preview, each with the title back
// by Undo before the next.
TEST_F(ProgramMenus, PanelsWith3DViewsShownAgainShowWhatChangedWhileTheyWereHidden) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    struct Row {
        const char* panel;
        int itemY;
        int dx, dy, width, height;  // the view's area, from the main window's top left
    };
    const Row rows[] = {{"3D Preview", kPreviewPanelY, 600, 150, 560, 320},
                        {"Object List", kObjectListY, 20, 110, 1100, 150}};
    const int all = objects();
    ASSERT_GT(all, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.panel);
        const int vx = x_ + r.dx, vy = y_ + r.dy;
        ASSERT_NO_FATAL_FAILURE(chooseItem(kPanelX, kObjectControlsY));
        ASSERT_NO_FATAL_FAILURE(chooseItem(kPanelX, r.itemY));
        ASSERT_TRUE(waitForStill(vx, vy, r.width, r.height));
        const std::vector<plat::Rgb> before = capture(vx, vy, r.width, r.height);
        const auto behindAndBack = [&](const std::function<void()>& meanwhile) {
            ASSERT_NO_FATAL_FAILURE(chooseItem(kPanelX, kObjectControlsY));
            meanwhile();
            ASSERT_NO_FATAL_FAILURE(chooseItem(kPanelX, r.itemY));
            ASSERT_TRUE(waitForStill(vx, vy, r.width, r.height));
        };
        ASSERT_NO_FATAL_FAILURE(behindAndBack([] {}));
        EXPECT_EQ(differing(capture(vx, vy, r.width, r.height), before), 0)
            << "unchanged, yet drawn otherwise";

        ASSERT_NO_FATAL_FAILURE(behindAndBack([&] {
            ASSERT_NO_FATAL_FAILURE(chooseItem(kEditX, kSelectAllY));
            ASSERT_NO_FATAL_FAILURE(chooseItem(kEditX, kDeleteY));
            EXPECT_LT(objects(), all);
        }));
        EXPECT_GT(differing(capture(vx, vy, r.width, r.height), before), 1000)
            << "the deleted title still shows";
        ASSERT_NO_FATAL_FAILURE(chooseItem(kEditX, kUndoY));
        ASSERT_EQ(objects(), all);
    }
}

// The 3D Text window closed by OK or Cancel gives the keys back to the 3D view that had them:
// Escape clears the selection and Control+A selects every object at once, without a click to
// bring the keys back, wherever the pointer is.
TEST_F(ProgramMenus, KeysReachTheMainWindowAfterThe3DTextWindowCloses) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    struct Row {
        const char* name;
        bool ok;  // else Cancel
        const char* typed;
    };
    const Row rows[] = {{"OK", true, "Yo"}, {"Cancel", false, ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
        ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
        ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+t"));
        ASSERT_NO_FATAL_FAILURE(textWindowSession(r.typed, r.ok));
        ASSERT_GT(selected(), 0);
        ASSERT_NO_FATAL_FAILURE(pointerAway());
        // A single key goes through the window that had the keys, a shortcut through the frame.
        ASSERT_NO_FATAL_FAILURE(key("Escape"));
        EXPECT_EQ(selected(), 0) << "Escape did not reach the 3D view";
        ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
        EXPECT_GT(selected(), 0) << "Control+A did not reach the main window";
    }
}

// A panel's menu closed without a choice keeps the keys for its type-ahead; a Control letter
// that is no shortcut pressed then is no typed name: the 3D Preview's split menu still shows
// "Four Views" in force, and the saved layout of the views stays as it was.
TEST_F(ProgramMenus, AControlLetterAfterAPanelMenuClosesLeavesItsChoice) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    // Its first keys come before any click: without a window manager the keyboard focus may
    // still be where the window of an earlier test closed, and the keys would go nowhere.
    ASSERT_NO_FATAL_FAILURE(xdotool("windowfocus --sync " + window_));
    // The split menu at the 3D Preview's bottom left.
    const int splitX = 61, splitY = height_ - 41;
    ASSERT_TRUE(waitForStill(x_, y_ + splitY - 10, 300, 20));
    const std::vector<plat::Rgb> shown = capture(x_, y_ + splitY - 10, 300, 20);
    const std::string before = saved();
    ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
    ASSERT_NE(before.find("ViewsActive 4"), std::string::npos);
    for (const char* keys : {"ctrl+h", "ctrl+b", "ctrl+u"}) {
        SCOPED_TRACE(keys);
        // The menu is seen open on the screen before the keys are given.
        const std::vector<plat::Rgb> screen = capture(0, 0, 1280, 1024);
        ASSERT_NO_FATAL_FAILURE(click(splitX, splitY));
        ASSERT_TRUE(waitForChange(screen, 0, 0, 1280, 1024)) << "the click opened no menu";
        ASSERT_NO_FATAL_FAILURE(key("Escape"));
        ASSERT_NO_FATAL_FAILURE(key(keys));
        ASSERT_TRUE(waitForStill(x_, y_ + splitY - 10, 300, 20));
        EXPECT_EQ(differing(capture(x_, y_ + splitY - 10, 300, 20), shown), 0)
            << "the split menu shows another choice";
    }
    EXPECT_EQ(difference(saved(), before), "");
}

// The frame keys after a panel's menu closed without a choice, which keeps the keys: an arrow
// held with Control steps the frame, not the menu's choice. The 3D Preview's split menu still
// shows "Four Views" and no undo level is taken (a menu of presets once applied another).
TEST_F(ProgramMenus, FrameKeysAfterAPanelMenuClosesStepTheFrame) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    const int splitX = 61, splitY = height_ - 41;
    ASSERT_TRUE(waitForStill(x_, y_ + splitY - 10, 300, 20));
    const std::vector<plat::Rgb> shown = capture(x_, y_ + splitY - 10, 300, 20);
    ASSERT_NO_FATAL_FAILURE(key("alt+Home"));
    ASSERT_EQ(markValue("frame"), 0);
    const struct {
        const char* keys;
        int frame;
    } steps[] = {{"ctrl+shift+Down", 10}, {"ctrl+Down", 11}, {"ctrl+Up", 10}, {"ctrl+shift+Up", 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        // A key that is not the menu's gives the keys to the panel: the menu is opened each time.
        const std::vector<plat::Rgb> screen = capture(0, 0, 1280, 1024);
        ASSERT_NO_FATAL_FAILURE(click(splitX, splitY));
        ASSERT_TRUE(waitForChange(screen, 0, 0, 1280, 1024)) << "the click opened no menu";
        ASSERT_NO_FATAL_FAILURE(key("Escape"));
        ASSERT_NO_FATAL_FAILURE(key(step.keys));
        EXPECT_EQ(markValue("frame"), step.frame);
        ASSERT_TRUE(waitForStill(x_, y_ + splitY - 10, 300, 20));
        EXPECT_EQ(differing(capture(x_, y_ + splitY - 10, 300, 20), shown), 0)
            << "the split menu shows another choice";
    }
    EXPECT_EQ(undoLevels(), 0);
}

// A new text block made in the 3D Text window gets a group of its own, and Delete then takes the
// block's letters and group only, in one undo level: Undo brings them back, Redo takes them again.
// Saving starts a new history, so the saved bytes are looked at once the keys have run: the same
// bytes as before the Delete.
TEST_F(ProgramMenus, DeleteTakesOnlyANewTextBlock) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
    ASSERT_NO_FATAL_FAILURE(key("Escape"));
    ASSERT_EQ(selected(), 0);
    const int before = objects();
    ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+t"));
    ASSERT_NO_FATAL_FAILURE(textWindowSession("Yo", true));
    ASSERT_NO_FATAL_FAILURE(pointerAway());
    const int made = objects();
    ASSERT_EQ(made, before + 3) << "OK did not make two letters and their group";
    const std::string withText = saved();
    ASSERT_FALSE(withText.empty()) << "Control+S saved nothing";
    // Each letter hangs under the new text's group, not under the title's.
    size_t underNewGroup = 0;
    for (size_t at = 0;
         (at = withText.find("\n   parent \"TextBlock.1\"", at)) != std::string::npos; ++at)
        ++underNewGroup;
    EXPECT_EQ(underNewGroup, 2u);

    ASSERT_NO_FATAL_FAILURE(keySteps({
        {"Delete", before, 1, 0},
        {"ctrl+z", made, 0, 1},
        {"ctrl+y", before, 1, 0},
        {"ctrl+z", made, 0, 1},
    }));
    // The members, their parents and the tracks' members are back as they were saved.
    const auto structure = [](const std::string& project) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < project.size();) {
            size_t end = project.find('\n', at);
            if (end == std::string::npos) end = project.size();
            const std::string line = project.substr(at, end - at);
            for (const char* word : {" name \"", " parent \"", " associatedObject \""})
                if (line.find(word) != std::string::npos) lines.push_back(line);
            at = end + 1;
        }
        return lines;
    };
    const std::string undone = saved();
    EXPECT_EQ(structure(undone), structure(withText)) << "Undo did not give the scene back";
    // The same bytes, the stand-in font's entry of the new text included.
    EXPECT_EQ(difference(undone, withText), "");
    ASSERT_NO_FATAL_FAILURE(key("Delete"));
    EXPECT_EQ(objects(), before);
    const std::string deleted = saved();
    EXPECT_EQ(deleted.find("TextBlock.1"), std::string::npos) << "the new text was kept";
    EXPECT_NE(deleted.find("\"TextBlock e.1\""), std::string::npos) << "the title was deleted";
}

// One session of the 3D Text window is one undo level, for a new text (nothing selected, Control+T)
// and for the title opened by a double-click on a letter: Cancel after typing leaves the saved
// bytes and the history as they were; OK takes one level, and Control+Z gives back the bytes saved
// before the window opened, exactly (the letters' numbers, the text blocks, the font the next text
// starts with); Control+Y brings the letters back. Saving starts a new history, so the bytes are
// looked at once the keys have run.
TEST_F(ProgramMenus, OneTextWindowIsOneUndoLevel) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    // The title's first letter in the Main Camera's view. The click that selects it lands a few
    // pixels from the double-click: a second press there soon after would pair with it, open the
    // window at once and put the double-click's own second press into the window's text, where it
    // places the cursor over the selection the window opened with.
    constexpr int kLetterX = 630, kLetterY = 300, kSelectX = kLetterX + 4;
    struct Row {
        const char* name;
        bool edit;  // the title, else a new text
        bool ok;    // else Cancel
    };
    const Row rows[] = {
        {"new text, Cancel", false, false},
        {"new text, OK", false, true},
        {"the title, Cancel", true, false},
        {"the title, OK", true, true},
    };
    const auto select = [&](const Row& r) {
        ASSERT_NO_FATAL_FAILURE(clickAt(r.edit ? kSelectX : 733, r.edit ? kLetterY : 410));
        if (!r.edit) {
            ASSERT_NO_FATAL_FAILURE(key("Escape"));
        }
    };
    // Opens the window, types and leaves it by OK or Cancel.
    const auto session = [&](const Row& r) {
        if (r.edit) {
            ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kLetterX) + " " +
                                            std::to_string(y_ + kLetterY) + " click --repeat 2 1"));
        } else {
            ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+t"));
        }
        ASSERT_NO_FATAL_FAILURE(textWindowSession("Yo", r.ok));
        ASSERT_NO_FATAL_FAILURE(pointerAway());
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_NO_FATAL_FAILURE(select(r));
        const std::string before = saved();
        ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
        const int objectsBefore = objects();
        ASSERT_NO_FATAL_FAILURE(session(r));
        if (!r.ok) {
            EXPECT_EQ(undoLevels(), 0);
            EXPECT_EQ(markValue("undo", 1), 0);
            EXPECT_EQ(difference(saved(), before), "") << "Cancel changed the project";
            continue;
        }
        const int made = objects();
        EXPECT_NE(made, objectsBefore);
        ASSERT_NO_FATAL_FAILURE(keySteps({
            {"", made, 1, 0},
            {"ctrl+z", objectsBefore, 0, 1},
            {"ctrl+y", made, 1, 0},
            {"ctrl+z", objectsBefore, 0, 1},
        }));
        EXPECT_EQ(difference(saved(), before), "")
            << "Undo did not give back the project before the window";

        // Control+Y gives back what OK made: the same letters, and Control+Z after it the project
        // before the window again.
        ASSERT_NO_FATAL_FAILURE(select(r));
        ASSERT_NO_FATAL_FAILURE(session(r));
        // The window opened as the first did (the title all selected): the same letters again.
        EXPECT_EQ(objects(), made) << "this OK made other letters than the first";
        const std::string letters = r.edit ? "\"TextBlock Y\"" : "\"TextBlock.1 Y\"";
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        EXPECT_EQ(objects(), objectsBefore);
        ASSERT_NO_FATAL_FAILURE(key("ctrl+y"));
        EXPECT_EQ(objects(), made);
        const std::string redone = saved();
        EXPECT_NE(redone.find(letters), std::string::npos) << "Redo did not bring the letters";
        EXPECT_EQ(redone.find("__TextDialogSaver"), std::string::npos);
    }
}

// A text copied and pasted, or duplicated, is a text of its own: its editor block bears the
// copy's name, in the saved bytes and after the program has read them back, and its 3D Text
// window, opened by a double-click on one of its letters once the copy is nudged clear of the
// title, edits the copy alone. The editor block once kept the title's name, so that the window's
// copy of the text named the title.
TEST_F(ProgramMenus, APastedTextsWindowEditsThePastedCopyAlone) {
    constexpr int kLetterX = 630, kLetterY = 300, kSelectX = kLetterX + 4;
    // The text blocks of a saved project by member name: the OfficialName line and the number
    // of characters, and the block's bytes.
    struct Block {
        std::string official;
        int characters = 0;
        std::string bytes;
    };
    const auto blocks = [](const std::string& project) {
        std::map<std::string, Block> out;
        const std::string begin = "\n  begin TextBlock\n", end = "\n  end TextBlock\n";
        for (size_t at = 0; (at = project.find(begin, at)) != std::string::npos;) {
            const size_t stop = project.find(end, at);
            if (stop == std::string::npos) break;
            const std::string bytes = project.substr(at, stop - at);
            const auto value = [&bytes](const std::string& key) {
                const size_t k = bytes.find("\n   " + key + " \"");
                if (k == std::string::npos) return std::string("(none)");
                const size_t from = k + key.size() + 6;
                return bytes.substr(from, bytes.find('"', from) - from);
            };
            Block block{value("OfficialName"), 0, bytes};
            for (size_t c = 0; (c = bytes.find("begin TextChar", c)) != std::string::npos; ++c)
                ++block.characters;
            out[value("name")] = block;
            at = stop;
        }
        return out;
    };
    // A member's saved translate line.
    const auto placeOf = [](const std::string& project, const std::string& member) {
        const size_t at = project.find("\n   name \"" + member + "\"\n");
        const size_t line = at == std::string::npos ? at : project.find("translate ", at);
        return line == std::string::npos ? std::string("(none)")
                                         : project.substr(line, project.find('\n', line) - line);
    };
    const std::string title = "TextBlock Block", titleEditor = "TextBlock Block - Editor TextBlock";
    const std::string copy = "TextBlock.1 Block", copyEditor = titleEditor + ".1";
    struct Row {
        const char* keys;
        // Nudges of 10 units down that take the copy clear of the title, and the place of its
        // first letter then, from the title's.
        int nudges, dx, dy;
    };
    // A duplicate stands 50 units right of and below the title already.
    for (const Row& r : {Row{"ctrl+c ctrl+v", 8, 0, 90}, Row{"ctrl+d", 3, 57, 90}}) {
        const std::string keys = r.keys;
        SCOPED_TRACE(keys);
        stopProgram();
        put(path("p.vlp"), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
        start();
        ASSERT_TRUE(findWindow()) << "no main window";
        // Object mode and the Track tool, so that the arrows nudge the selection.
        ASSERT_NO_FATAL_FAILURE(clickAt(950, 420));
        ASSERT_NO_FATAL_FAILURE(key("o"));
        ASSERT_NO_FATAL_FAILURE(key("m"));
        ASSERT_NO_FATAL_FAILURE(clickAt(kSelectX, kLetterY));
        const auto before = blocks(saved());
        ASSERT_EQ(before.size(), 2u);
        ASSERT_NO_FATAL_FAILURE(key(keys));
        const std::string made = saved();
        auto copied = blocks(made);
        ASSERT_EQ(copied.size(), 4u) << "no copy of the text";
        ASSERT_EQ(copied.count(copy), 1u);
        ASSERT_EQ(copied.count(copyEditor), 1u);
        EXPECT_EQ(copied[copy].official, "TextBlock.1");
        EXPECT_EQ(copied[copyEditor].official, "TextBlock.1") << "the copy's editor block";
        EXPECT_EQ(copied[title].bytes, before.at(title).bytes);
        EXPECT_EQ(copied[titleEditor].bytes, before.at(titleEditor).bytes);
        // The copy, still selected, nudged clear of the title; an "s" added at the end of its
        // text.
        for (int i = 0; i < r.nudges; ++i) {
            ASSERT_NO_FATAL_FAILURE(key("shift+Down"));
        }
        ASSERT_TRUE(still());
        const std::string nudgedPlace = placeOf(saved(), "TextBlock.1 F");
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kLetterX + r.dx) + " " +
                                        std::to_string(y_ + kLetterY + r.dy) +
                                        " click --repeat 2 1"));
        const std::string window = openedTextWindow();
        ASSERT_FALSE(window.empty()) << "no 3D Text window";
        ASSERT_NO_FATAL_FAILURE(xdotool("key End"));
        ASSERT_NO_FATAL_FAILURE(textWindowSession("s", true));
        ASSERT_NO_FATAL_FAILURE(pointerAway());
        ASSERT_TRUE(still());
        const std::string afterEdit = saved();
        // The edit keeps the letters where the nudges put them.
        EXPECT_EQ(placeOf(afterEdit, "TextBlock.1 F"), nudgedPlace);
        auto edited = blocks(afterEdit);
        ASSERT_EQ(edited.size(), 4u);
        EXPECT_EQ(edited[title].bytes, before.at(title).bytes) << "the title's text changed";
        EXPECT_EQ(edited[titleEditor].bytes, before.at(titleEditor).bytes);
        EXPECT_EQ(edited[copy].characters, before.at(title).characters + 1) << "the copy's text";
        EXPECT_EQ(edited[copyEditor].characters, before.at(titleEditor).characters + 1);
        EXPECT_EQ(edited[copy].official, "TextBlock.1");
        EXPECT_EQ(edited[copyEditor].official, "TextBlock.1");
        // Read back, the names and texts are the same.
        stopProgram();
        start();
        ASSERT_TRUE(findWindow()) << "no main window";
        ASSERT_NO_FATAL_FAILURE(clickAt(950, 420));
        const auto reread = blocks(saved());
        ASSERT_EQ(reread.size(), 4u);
        for (const auto& [name, block] : edited) {
            ASSERT_EQ(reread.count(name), 1u) << name;
            EXPECT_EQ(reread.at(name).official, block.official) << name << " read back";
            EXPECT_EQ(reread.at(name).characters, block.characters) << name << " read back";
        }
    }
}

// Letters of another script typed into the 3D Text window on the layout a user switched to while
// the program runs (the Greek, then the Russian keyboard) arrive as the keys typed (a program
// that kept the keyboard mapping it read at start typed Latin letters or nothing), and a project
// saved with them and opened again saves the same letters.
TEST_F(ProgramMenus, LettersTypedOnAnotherLayoutAreSavedAndReadAsTheyWere) {
    // The server's layout is the whole test program's: the US one comes back however this ends.
    struct UsLayoutAtEnd {
        ~UsLayoutAtEnd() { EXPECT_EQ(std::system("setxkbmap us"), 0); }
    } usLayoutAtEnd;
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
    struct Row {
        const char* layout;
        const char* typed;
        std::vector<int> codes;
    };
    const Row rows[] = {
        // Omega, mu, epsilon, gamma, alpha, a space, omega: letters of the layout's own keys (one
        // behind a dead key makes xdotool bind a spare key, which a busy program can read late).
        {"gr",
         "\xCE\xA9\xCE\xBC\xCE\xB5\xCE\xB3\xCE\xB1 \xCF\x89",
         {937, 956, 949, 947, 945, 32, 969}},
        // Zhe, u, ka, a space, ya.
        {"ru", "\xD0\x96\xD1\x83\xD0\xBA \xD1\x8F", {1046, 1091, 1082, 32, 1103}},
    };
    // The saved letters' character codes in the project's order, between commas.
    const auto codes = [](const std::string& project) {
        std::string all = ",";
        const std::string word = "\n    Char ";
        for (size_t at = project.find(word); at != std::string::npos;
             at = project.find(word, at + 1))
            all += std::to_string(std::atoi(project.c_str() + at + word.size())) + ",";
        return all;
    };
    std::vector<std::string> typed;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.layout);
        ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+t"));
        ASSERT_NO_FATAL_FAILURE(textWindowSession(r.typed, true, r.layout));
        std::string letters = ",";
        for (const int code : r.codes)
            letters += std::to_string(code) + ",";
        typed.push_back(letters);
    }
    const std::string first = codes(saved());
    for (const std::string& letters : typed)
        EXPECT_NE(first.find(letters), std::string::npos)
            << letters << " is not among the saved letters " << first;
    stopProgram();
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    EXPECT_EQ(codes(saved()), first) << "the reopened project saved other letters";
}

// With a shader block selected in the Material Editor, the edit keys act on the block and leave
// the selected objects alone: Control+D and Delete/Backspace add and remove a block (one undo
// level each), Cut, Copy and Paste keep the objects. Every object is selected, so a key that went
// past the editor would duplicate or delete the title.
TEST_F(ProgramMenus, TheEditKeysActOnTheMaterialEditorsSelectedBlock) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    constexpr int kMaterialEditorY = 20 + 2 + 6 * 20 + 10;  // Panel, seventh item
    ASSERT_NO_FATAL_FAILURE(chooseItem(kPanelX, kMaterialEditorY));
    ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
    const int all = selected();
    const int objectCount = objects();
    ASSERT_GT(all, 0);
    // The Color row's "+" adds a block; its thumbnail selects it.
    const int before = savedBlocks();
    ASSERT_GE(before, 0) << "Control+S saved nothing";
    ASSERT_NO_FATAL_FAILURE(clickAt(346, 171));
    ASSERT_EQ(savedBlocks(), before + 1) << "the Color row's + added no block";
    struct Row {
        const char* keys;
        int blocks;       // the change of the saved blocks
        int levels;       // the change of the undo levels
        bool clickBlock;  // else the keys act on the block the row before left selected
    };
    // Control+D leaves its copy selected: the Delete after it takes the copy, not the objects.
    const Row rows[] = {
        {"ctrl+d", 1, 1, true},     {"Delete", -1, 1, false},    {"ctrl+d", 1, 1, true},
        {"BackSpace", -1, 1, true}, {"ctrl+x", 0, 0, true},      {"ctrl+c ctrl+v", 0, 1, true},
        {"ctrl+d", 1, 1, false},    {"BackSpace", -1, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        const int blocks = savedBlocks();
        if (r.clickBlock) {
            ASSERT_NO_FATAL_FAILURE(clickAt(73, 225));
        }
        const int levels = undoLevels();
        ASSERT_NO_FATAL_FAILURE(key(r.keys));
        EXPECT_EQ(undoLevels(), levels + r.levels);
        EXPECT_EQ(objects(), objectCount) << "the key reached the objects";
        EXPECT_EQ(selected(), all);
        EXPECT_EQ(savedBlocks(), blocks + r.blocks);
    }
}

// Clear Background can be chosen only while the 3D Preview has a background image, and takes it:
// the chooser shows no picture any more and the item is off. Clear Scene asks first: No keeps the
// scene, Yes starts a new one.
TEST_F(ProgramMenus, ClearBackgroundAndClearSceneThroughTheEditMenu) {
    // The project with a picture as the 3D Preview's background (the first panel state naming one).
    std::string project = get(path("p.vlp"));
    const std::string none = "   BackgroundImage \"\"";
    const size_t at = project.find(none);
    ASSERT_NE(at, std::string::npos);
    const std::string picture = std::string(FF_EXAMPLES_DIR) + "/materials-image.png";
    project.replace(at, none.size(), "   BackgroundImage \"" + picture + "\"");
    put(path("p.vlp"), project);
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    // The picture's red as the background chooser shows it on the 3D Preview's shelf.
    const auto pictureShown = [this] {
        return count(capture(x_ + 300, y_ + 55, 150, 40), plat::Rgb{208, 32, 32}) > 0;
    };
    const auto editMenuShown = [this] {
        clickAt(kEditX, kBarY);
        clickAt(kEditX, kBarY);
    };
    ASSERT_NO_FATAL_FAILURE(editMenuShown());
    EXPECT_FALSE(itemOff(2012)) << "Clear Background is off with a background image";
    EXPECT_TRUE(pictureShown());
    ASSERT_NO_FATAL_FAILURE(chooseItem(kEditX, kClearBackgroundY));
    ASSERT_TRUE(waitForStill(x_, y_, width_, 100));
    EXPECT_FALSE(pictureShown()) << "the background chooser still shows the picture";
    ASSERT_NO_FATAL_FAILURE(editMenuShown());
    EXPECT_TRUE(itemOff(2012)) << "Clear Background is on without a background image";

    const int objectCount = objects();
    ASSERT_GT(objectCount, 1);
    for (const char* answer : {"Escape", "Return"}) {
        SCOPED_TRACE(answer);
        ASSERT_NO_FATAL_FAILURE(chooseItem(kEditX, kClearSceneY));
        ASSERT_FALSE(shownWindow("Velloran", 30000).empty()) << "Clear Scene asked nothing";
        ASSERT_NO_FATAL_FAILURE(xdotool(std::string("key ") + answer));
        ASSERT_TRUE(noWindowNamed("Velloran"));
        ASSERT_TRUE(waitForIdle());
        if (std::string(answer) == "Escape") {
            EXPECT_EQ(objects(), objectCount) << "No cleared the scene";
        } else {
            EXPECT_LT(objects(), objectCount) << "Yes did not start a new scene";
            EXPECT_EQ(undoLevels(), 0);
        }
    }
}

// The File and Window menus in one program. The items that open a window are cancelled there and
// leave the project as it was; the others are checked on what they make: the saved files, the
// collected folder, the render window listed in the Window menu and closed again, the new scene
// and the recent scene opened back.
TEST_F(ProgramMenus, TheFileAndWindowMenusOpenWhatTheyName) {
    start();
    // The pointer inside (the test before may have left it elsewhere); the start's own idle
    // passes and the pointer's end before the first key, whose idle mark the first save waits
    // for.
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    const int objectCount = objects();
    // Rows of the File menu by items and separators above them; of the Window menu the same.
    const int openY = itemY(1, 0), recentY = itemY(2, 0), closeY = itemY(3, 1), saveY = itemY(4, 1),
              saveAsY = itemY(5, 1), revertY = itemY(7, 1), collectY = itemY(8, 2),
              renderY = itemY(9, 3), preferencesY = itemY(10, 4);
    const int aboutY = itemY(0, 0), mainDocumentY = itemY(2, 1), renderDocumentY = itemY(3, 1);
    const auto fileItem = [this](int y) { chooseItem(kFileX, y); };

    // Opened and cancelled: a window comes (by its name, or any new one of the program's) and
    // goes, and the project and its history stay.
    struct Cancelled {
        const char* name;
        int titleX, itemDy;
        const char* window;  // empty: a window of no name
        const char* cancel;  // keys, or empty: a click at (dx, dy) in the window
        int dx, dy;
    };
    const Cancelled cancelled[] = {
        {"Open Scene...", kFileX, openY, "Select Stridemaker Scene file", "Escape", 0, 0},
        {"Save Scene As...", kFileX, saveAsY, "Save As", "Escape", 0, 0},
        {"Revert to Saved", kFileX, revertY, "Velloran", "Escape", 0, 0},
        // The project saved first, then its collect folder asked for.
        {"Collect Files...", kFileX, collectY, "Save As", "Escape", 0, 0},
        {"Preferences...", kFileX, preferencesY, "User Preferences", "", 189, 649},
        {"About...", kWindowX, aboutY, "", "", 60, 60},
    };
    for (const Cancelled& r : cancelled) {
        SCOPED_TRACE(r.name);
        const std::string before = saved();
        ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
        const int levels = undoLevels();
        const std::vector<std::string> shown = programWindows();
        ASSERT_NO_FATAL_FAILURE(clickAt(r.titleX, kBarY));
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + r.titleX + 20) + " " +
                                        std::to_string(y_ + r.itemDy) + " click 1"));
        const std::string window =
            *r.window != '\0' ? shownWindow(r.window, 30000) : newWindow(shown);
        ASSERT_FALSE(window.empty()) << "no window opened";
        if (*r.cancel != '\0') {
            ASSERT_NO_FATAL_FAILURE(xdotool(std::string("key ") + r.cancel));
        } else {
            const WindowPlace place = windowPlace(window);
            ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(place.x + r.dx) + " " +
                                            std::to_string(place.y + r.dy) + " click 1"));
        }
        ASSERT_TRUE(windowClosed(window)) << "the window stayed";
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(undoLevels(), levels);
        EXPECT_EQ(objects(), objectCount);
        EXPECT_TRUE(saved() == before) << "the project changed";
    }

    // Save Scene writes the project; Save Scene As writes it under the typed name, which the
    // project takes from then on.
    std::filesystem::remove(path("p.vlp"));
    ASSERT_NO_FATAL_FAILURE(fileItem(saveY));
    EXPECT_TRUE(std::filesystem::exists(path("p.vlp"))) << "Save Scene wrote nothing";
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX, kBarY));
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kFileX + 20) + " " +
                                    std::to_string(y_ + saveAsY) + " click 1"));
    ASSERT_FALSE(shownWindow("Save As", 30000).empty());
    ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + path("q.vlp") + "'"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(noWindowNamed("Save As"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(std::filesystem::exists(path("q.vlp"))) << "Save Scene As wrote nothing";

    // Collect Files asks for its folder, proposing one beside the project, gathers the project's
    // files there and says so. It once took the proposed folder without asking.
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX, kBarY));
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kFileX + 20) + " " +
                                    std::to_string(y_ + collectY) + " click 1"));
    ASSERT_FALSE(shownWindow("Save As", 30000).empty()) << "Collect Files asked for no folder";
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_FALSE(shownWindow("Attention !", 30000).empty()) << "Collect Files said nothing";
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(noWindowNamed("Attention !"));
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(std::filesystem::is_directory(path("q Folder"))) << "no folder collected";

    // Render Frame opens a render window; the Window menu's second document item gives it the
    // keys, so that File > Close can be chosen and closes it; the first gives them back to the
    // main window, where Close cannot be chosen.
    const int windows = markValue("windows");
    ASSERT_NO_FATAL_FAILURE(fileItem(renderY));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (markValue("windows") == windows && std::chrono::steady_clock::now() < until)
        ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(markValue("windows"), windows + 1) << "Render Frame opened no window";
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    ASSERT_NO_FATAL_FAILURE(chooseItem(kWindowX, renderDocumentY));
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX, kBarY));
    EXPECT_FALSE(itemOff(1006)) << "Close is off with the render window focused";
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX, kBarY));
    ASSERT_NO_FATAL_FAILURE(fileItem(closeY));
    EXPECT_EQ(markValue("windows"), windows) << "File > Close left the render window";
    ASSERT_NO_FATAL_FAILURE(chooseItem(kWindowX, mainDocumentY));
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX, kBarY));
    EXPECT_TRUE(itemOff(1006)) << "Close is on with the main window focused";
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX, kBarY));

    // New Scene empties the scene; the recent list's first scene (the one saved last) brings
    // it back.
    ASSERT_NO_FATAL_FAILURE(fileItem(itemY(0, 0)));
    ASSERT_LT(objects(), objectCount) << "New Scene kept the scene";
    // A scene never saved cannot be collected, and the program says so; it once said nothing.
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX, kBarY));
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kFileX + 20) + " " +
                                    std::to_string(y_ + collectY) + " click 1"));
    ASSERT_FALSE(shownWindow("Attention !", 30000).empty()) << "Collect Files said nothing";
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(noWindowNamed("Attention !"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX, kBarY));
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kFileX + 20) + " " +
                                    std::to_string(y_ + recentY)));
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileX + 300, recentY));
    EXPECT_EQ(objects(), objectCount) << "the recent scene did not open";
}

// Under a window manager: a render window made by Control+R takes the keys; closed by its own
// close box or by File > Close, it leaves the window list, and the keys go back to the Main
// Camera view that had them before, so that the frame keys move the frame at once. Two render
// windows closed one after the other: the first closed leaves the keys to the other, the second
// to the view; the same when the first closed is the one behind, by its close box once the one in
// front is drawn aside by its title bar. A closed render window once left the keys to the
// document area, which takes none, and stayed listed. The click on the close box behind once
// brought that window forward into the area's corner, from under the click, and closed nothing;
// a window drawn aside followed the pointer on after the button was up.
TEST_F(ProgramMenus, FrameKeysGoOnAfterARenderWindowCloses) {
    ASSERT_NO_FATAL_FAILURE(startUnderOpenbox());
    const int closeY = itemY(3, 1);
    ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
    ASSERT_NO_FATAL_FAILURE(key("alt+Home"));
    ASSERT_EQ(markValue("frame"), 0);
    const int windows = markValue("windows");
    const auto windowsBecome = [&](int count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (markValue("windows") != count && std::chrono::steady_clock::now() < until)
            if (!waitForIdle()) return false;
        return markValue("windows") == count;
    };
    // The close box of the render window in front: at the right end of its title bar, which
    // ends three pixels before the frame's grey border.
    const auto title = [](const plat::Rgb& c) {
        return c == plat::Rgb{0x24, 0x3C, 0x6C} || c == plat::Rgb{0x80, 0x80, 0x80};
    };
    const auto clickCloseBox = [&] {
        const Place p = renderPicture();
        ASSERT_GE(p.left, 0) << "no render window on the screen";
        const int row = p.top - 9;
        const std::vector<plat::Rgb> line = capture(x_, y_ + row, width_, 1);
        int barEnd = -1;
        for (int x = p.left; x + 1 < width_; ++x)
            if (title(line[static_cast<size_t>(x)]) &&
                line[static_cast<size_t>(x) + 1] == plat::Rgb{0xC0, 0xC0, 0xC0})
                barEnd = x;
        ASSERT_GT(barEnd, p.left) << "no title bar above the picture";
        ASSERT_NO_FATAL_FAILURE(clickAt(barEnd - 8, row));
    };
    struct Row {
        const char* name;
        int renders;
        bool byMenu;       // else the close box
        bool behindFirst;  // the one behind closed first, the one in front drawn aside
    };
    const Row rows[] = {{"close box", 1, false, false},
                        {"File > Close", 1, true, false},
                        {"two", 2, false, false},
                        {"two, the one behind first", 2, false, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (int made = 1; made <= r.renders; ++made) {
            ASSERT_NO_FATAL_FAILURE(key("ctrl+r"));
            ASSERT_TRUE(windowsBecome(windows + made)) << "Control+R opened no window";
        }
        ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
        if (r.behindFirst) {
            // Both stand where they were made, the second over the first: the one in front drawn
            // up and left by its title bar shows the title bar behind, to its close box.
            const Place p = renderPicture();
            ASSERT_GE(p.left, 0) << "no render window on the screen";
            const int row = p.top - 9;
            const auto screen = [this](int x, int y) {
                return std::to_string(x_ + x) + " " + std::to_string(y_ + y);
            };
            // In steps the program takes one by one, then the pointer away with the button up.
            ASSERT_NO_FATAL_FAILURE(
                xdotool("mousemove " + screen(p.left + 100, row) + " mousedown 1"));
            for (int step = 1; step <= 10; ++step) {
                ASSERT_NO_FATAL_FAILURE(
                    xdotool("mousemove " + screen(p.left + 100 - 25 * step, row - 25 * step)));
                ASSERT_TRUE(waitForIdle());
            }
            ASSERT_NO_FATAL_FAILURE(xdotool("mouseup 1"));
            ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
            const Place front = renderPicture();
            ASSERT_LT(front.top, p.top - 200) << "the title bar's drag did not move the window";
            ASSERT_NO_FATAL_FAILURE(pointerAway());
            ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
            EXPECT_EQ(renderPicture().top, front.top)
                << "the window drawn aside followed the pointer";
            // The title bar behind, right of the one in front's, to its close box.
            const auto lastBarEnd = [&](int y, int from) {
                const std::vector<plat::Rgb> line = capture(x_, y_ + y, width_, 1);
                int end = -1;
                for (int x = std::max(from, 0); x + 1 < width_; ++x)
                    if (title(line[static_cast<size_t>(x)]) &&
                        line[static_cast<size_t>(x) + 1] == plat::Rgb{0xC0, 0xC0, 0xC0})
                        end = x;
                return end;
            };
            const int frontEnd = lastBarEnd(front.top - 9, 0);
            ASSERT_GT(frontEnd, 0) << "no title bar above the window drawn aside";
            const int barEnd = lastBarEnd(row, frontEnd + 12);
            ASSERT_GT(barEnd, frontEnd + 12) << "no title bar behind the window drawn aside";
            ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + screen(barEnd - 8, row) +
                                            " mousedown 1 sleep 0.3 mouseup 1"));
            ASSERT_TRUE(windowsBecome(windows + 1)) << "the close box behind closed nothing";
            ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
            EXPECT_EQ(renderPicture().top, front.top) << "the window in front was closed";
        }
        for (int left = r.renders - (r.behindFirst ? 2 : 1); left >= 0; --left) {
            if (r.byMenu) {
                ASSERT_NO_FATAL_FAILURE(chooseItem(kFileX, closeY));
            } else {
                ASSERT_NO_FATAL_FAILURE(clickCloseBox());
            }
            ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
        }
        ASSERT_TRUE(renderPicture().left < 0) << "a render window is left on the screen";
        ASSERT_NO_FATAL_FAILURE(pointerAway());
        ASSERT_NO_FATAL_FAILURE(frameKeysStepFromTheFirstFrame());
        EXPECT_EQ(markValue("windows"), windows) << "a closed render window is still listed";
    }
}

// A render window drawn by its title bar in one quick drag, the pointer's moves arriving faster
// than the window follows them: the window ends as far from where it stood as the pointer moved
// from the press to the release. The moves that came in before the window had followed the one
// before them were counted from the window's new place, and the window ran on past the pointer.
TEST_F(ProgramMenus, ARenderWindowDrawnQuicklyByItsTitleBarEndsUnderThePointer) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_NO_FATAL_FAILURE(clickAt(733, 410));
    const int windows = markValue("windows");
    ASSERT_NO_FATAL_FAILURE(key("ctrl+r"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (markValue("windows") != windows + 1 && std::chrono::steady_clock::now() < until)
        ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(markValue("windows"), windows + 1) << "Control+R opened no window";
    ASSERT_TRUE(still());
    const Place p = renderPicture();
    ASSERT_GE(p.left, 0) << "no render window on the screen";
    const auto screen = [this](int x, int y) {
        return std::to_string(x_ + x) + " " + std::to_string(y_ + y);
    };
    const int fromX = p.left + 100, fromY = p.top - 9;
    std::string drag = "mousemove " + screen(fromX, fromY) + " mousedown 1";
    for (int step = 1; step <= 12; ++step)
        drag += " mousemove " + screen(fromX - 20 * step, fromY - 15 * step);
    drag += " mouseup 1";
    ASSERT_NO_FATAL_FAILURE(xdotool(drag));
    ASSERT_TRUE(still());
    const Place moved = renderPicture();
    EXPECT_EQ(moved.left - p.left, -240) << "the window did not end under the pointer";
    EXPECT_EQ(moved.top - p.top, -180) << "the window did not end under the pointer";
}

// Under a window manager: Control+, opens the preferences; a render window made by Control+R, or
// clicked, or chosen in the Window menu, is the window Save Picture saves, also after the save
// chooser has come and gone; the Window menu ticks the document in front.
TEST_F(ProgramMenus, SavePictureSavesTheRenderWindowActivatedLast) {
    ASSERT_NO_FATAL_FAILURE(startUnderOpenbox());
    const int savePictureY = itemY(6, 1);
    const int mainDocumentY = itemY(2, 1), renderDocumentY = itemY(3, 1);

    ASSERT_NO_FATAL_FAILURE(key("ctrl+comma"));
    const std::string preferences = shownWindow("User Preferences", 30000);
    ASSERT_FALSE(preferences.empty()) << "Control+, opened no preferences";
    const WindowPlace place = pixelsOf(preferences);
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(place.x + 189) + " " +
                                    std::to_string(place.y + 649) + " click 1"));
    ASSERT_TRUE(windowClosed(preferences));
    ASSERT_TRUE(waitForIdle());

    const int windows = markValue("windows");
    ASSERT_NO_FATAL_FAILURE(key("ctrl+r"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (markValue("windows") == windows && std::chrono::steady_clock::now() < until)
        ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(markValue("windows"), windows + 1) << "Control+R opened no window";
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    const Place p = renderPicture();
    ASSERT_GE(p.left, 0) << "no render window on the screen";
    const int w = p.right - p.left + 1, h = p.bottom - p.top + 1;
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 360);
    const std::vector<plat::Rgb> shown = capture(x_ + p.left, y_ + p.top, w, h);

    // Save Picture with the render window made last, then once more after a click in it (the
    // save chooser has come and gone in between): the chooser each time; a name typed writes the
    // picture the window shows.
    const auto savePicture = [&](const std::string& file) {
        ASSERT_NO_FATAL_FAILURE(chooseItem(kFileX, savePictureY));
        ASSERT_FALSE(shownWindow("Save As", 30000).empty()) << "Save Picture opened no chooser";
        EXPECT_TRUE(shownWindow("Attention !", 0).empty());
        if (file.empty()) {
            ASSERT_NO_FATAL_FAILURE(xdotool("key Escape"));
        } else {
            ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + file + "'"));
            ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        }
        ASSERT_TRUE(noWindowNamed("Save As"));
        ASSERT_TRUE(waitForIdle());
    };
    ASSERT_NO_FATAL_FAILURE(savePicture(path("first")));
    ASSERT_NO_FATAL_FAILURE(clickAt(p.left + w / 2, p.top + h / 2));
    ASSERT_NO_FATAL_FAILURE(savePicture(""));
    ASSERT_NO_FATAL_FAILURE(savePicture(path("second")));
    // The Window menu ticks the document in front: the main window after a click in a 3D view
    // (below the render window), the render window again once chosen there.
    const auto ticked = [&](int rowY) {
        int dark = 0;
        for (const plat::Rgb& c : capture(x_ + kWindowX - 27, y_ + rowY - 6, 17, 12))
            dark += c.r < 80 && c.g < 80 && c.b < 80;
        return dark > 4;
    };
    const auto tickedRows = [&] {
        std::pair<bool, bool> rows;
        if (::testing::Test::HasFatalFailure()) return rows;
        clickAt(kWindowX, kBarY);
        rows = {ticked(mainDocumentY), ticked(renderDocumentY)};
        clickAt(kWindowX, kBarY);
        return rows;
    };
    EXPECT_EQ(tickedRows(), std::make_pair(false, true));
    ASSERT_NO_FATAL_FAILURE(clickAt(width_ - 100, height_ - 150));
    EXPECT_EQ(tickedRows(), std::make_pair(true, false));
    ASSERT_TRUE(renderPicture().left < 0) << "the render window stayed in front";
    ASSERT_NO_FATAL_FAILURE(chooseItem(kWindowX, renderDocumentY));
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    EXPECT_EQ(renderPicture().left, p.left) << "the render window did not come to the front";
    EXPECT_EQ(tickedRows(), std::make_pair(false, true));
    ASSERT_NO_FATAL_FAILURE(savePicture(""));
    // The window manager alone (no click, no menu): another client is given the focus, then the
    // main window again; the render window in front is the active one again and Save Picture
    // saves it.
    const int other = std::atoi(
        output("xmessage -title 'Another Client' other >/dev/null 2>&1 & echo $!").c_str());
    ASSERT_GT(other, 0) << "xmessage (package x11-utils)";
    const std::string otherWindow = shownWindow("Another Client", 30000);
    ASSERT_FALSE(otherWindow.empty()) << "xmessage showed no window";
    ASSERT_NO_FATAL_FAILURE(xdotool("windowactivate --sync " + otherWindow));
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(xdotool("windowactivate --sync " + window_));
    ASSERT_TRUE(waitForIdle());
    kill(other, SIGTERM);
    ASSERT_TRUE(noWindowNamed("Another Client"));
    ASSERT_TRUE(waitForStill(x_, y_, width_, height_));
    EXPECT_EQ(renderPicture().left, p.left) << "the render window left the front";
    EXPECT_EQ(tickedRows(), std::make_pair(false, true));
    ASSERT_NO_FATAL_FAILURE(savePicture(path("third")));

    for (const char* name : {"first", "second", "third"}) {
        SCOPED_TRACE(name);
        const std::string png = path(std::string(name) + ".png");
        ASSERT_TRUE(std::filesystem::exists(png)) << "Save Picture wrote no picture";
        EXPECT_EQ(output("identify -format '%w %h' '" + png + "'"), "640 360");
        const std::string rgb = path(std::string(name) + ".rgb");
        ASSERT_EQ(std::system(("convert '" + png +
                               "' -background black -alpha remove -depth 8 rgb:'" + rgb + "'")
                                  .c_str()),
                  0);
        const std::string bytes = get(rgb);
        ASSERT_EQ(bytes.size(), shown.size() * 3);
        int off = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const auto channel = [&](int c) {
                return static_cast<int>(static_cast<unsigned char>(bytes[i * 3 + c]));
            };
            off += std::abs(channel(0) - shown[i].r) > 2 || std::abs(channel(1) - shown[i].g) > 2 ||
                   std::abs(channel(2) - shown[i].b) > 2;
        }
        EXPECT_EQ(off, 0) << "the picture is not the render window's";
    }
}

}  // namespace
