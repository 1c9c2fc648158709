// Undo and Redo in the running program on the bundled title project give back saved bytes: Undo
// those saved before the action, Redo those the action itself saved. Saving starts a new
// history, so each of the three is played in a program of its own from the same start: the title
// selected in the Main Camera's view in object mode and the project saved once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_window.h"
#include "tests/support/test_files.h"

namespace undo_redo_x11_test {

using namespace program_window;

// From the main window's top left: the Main Camera's view, the title's first letter in it, the
// copy's first letter (the duplication offset down and to the right), the tabs of the 3D Preview
// and of the Object Style Swatches, and the red style's swatch.
constexpr int kMainViewX = 950, kMainViewY = 420;
constexpr int kLetterX = 634, kLetterY = 300;
constexpr int kCopyLetterX = 702, kCopyLetterY = 357;
constexpr int kPreviewTabX = 123, kStylesTabX = 610, kTabY = 44;
constexpr int kRedSwatchX = 191, kRedSwatchY = 118;
// The timeline's tab, its Object Animations menu and the menu's "Fly In", and the first-frame and
// Play Work Area buttons.
constexpr int kTimelineTabX = 232, kTimelineTabY = 37;
constexpr int kObjectPresetsX = 284, kObjectPresetsY = 64, kFlyInX = 240, kFlyInY = 265;
constexpr int kFirstFrameX = 209, kPlayWorkAreaX = 295, kTransportY = 93;
// Lines of a saved project that Undo and Redo may change: a launch order by place follows the
// shapes the next time the track is computed, which Undo and Redo do and a style leaves for
// later; which members are selected takes no undo level, and an applied preset selects its
// track's members.
const char* const kSelected = "   selected ";

class ProgramUndoRedo : public ProgramWindowTest {
  protected:
    using Action = std::function<void()>;

    // Empty when the two projects are the same bytes, else the first line that differs.
    static std::string difference(const std::string& a, const std::string& b) {
        if (a == b) return "";
        size_t at = 0, line = 1;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            line += a[at++] == '\n';
        const auto lineAt = [at](const std::string& s) {
            const size_t start = at == 0 ? std::string::npos : s.rfind('\n', at - 1);
            const size_t from = start == std::string::npos ? 0 : start + 1;
            return s.substr(from, s.find('\n', from) - from);
        };
        return "line " + std::to_string(line) + ": \"" + lineAt(a) + "\" against \"" + lineAt(b) +
               "\"";
    }
    // The 3D Text window the double-click on a letter opens, its text replaced by the typed one
    // (the window opens with all of it selected), then OK. The notice of a missing font may come
    // first, once a run.
    void retype(int letterX, int letterY, const std::string& typed) {
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + letterX) + " " +
                                        std::to_string(y_ + letterY) + " click --repeat 2 1"));
        ASSERT_NO_FATAL_FAILURE(textWindowSession(typed, true));
    }
    // A double-click on the red swatch of the Object Style Swatches gives the selection its
    // style; the 3D Preview comes to the front again.
    void redStyle() {
        ASSERT_NO_FATAL_FAILURE(clickAt(kStylesTabX, kTabY));
        ASSERT_TRUE(still());
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kRedSwatchX) + " " +
                                        std::to_string(y_ + kRedSwatchY) +
                                        " click --repeat 2 --delay 80 1" + kTaken));
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(clickAt(kPreviewTabX, kTabY));
        ASSERT_TRUE(still());
    }
    // The timeline's first frame, by its button in the timeline's tab; the 3D Preview in front
    // again. A save holds the placements at the frame shown.
    void firstFrame() {
        ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kFirstFrameX, kTransportY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kPreviewTabX, kTabY));
        ASSERT_TRUE(still());
    }
    // "Fly In" from the timeline's Object Animations menu (the third preset); the play the apply
    // starts is stopped and the first frame shown.
    void flyIn() {
        ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
        const auto at = [this](int dx, int dy) {
            return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
        };
        settled({"mousemove " + at(kObjectPresetsX, kObjectPresetsY) + " click 1",
                 "mousemove " + at(kFlyInX, kFlyInY), "click 1"});
        if (markValue("playing") == 1)
            settled({"mousemove " + at(kPlayWorkAreaX, kTransportY) + " click 1"});
        ASSERT_EQ(markValue("playing"), 0) << "the preset's play did not stop";
        ASSERT_NO_FATAL_FAILURE(firstFrame());
    }
    // The last item of the Object menu, and Yes to its question (the program's own question
    // window).
    void convertToOutlines() {
        ASSERT_TRUE(convertTextToOutlines()) << "no question";
        ASSERT_TRUE(still());
    }

    // A program afresh on the bundled project, the title selected in the Main Camera's view
    // (object mode); the steps before the action, a save (the history starts there), the action
    // (none for the bytes before it) and the keys; the bytes saved at the end.
    std::string play(const Action& before, const Action* action,
                     const std::vector<std::string>& keys) {
        stopProgram();
        put(path("p.vlp"), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
        start();
        if (!findWindow()) {
            ADD_FAILURE() << "no main window";
            return "";
        }
        clickAt(kMainViewX, kMainViewY);
        key("o");
        clickAt(kLetterX, kLetterY);
        if (markValue("selected") < 1) {
            ADD_FAILURE() << "the click selected nothing";
            return "";
        }
        before();
        if (saved().empty()) {
            ADD_FAILURE() << "Control+S saved nothing";
            return "";
        }
        if (action != nullptr) {
            (*action)();
            EXPECT_EQ(markValue("undo"), 1) << "the action is not one undo level";
        }
        for (const std::string& k : keys)
            key(k);
        return ::testing::Test::HasFatalFailure() ? "" : saved();
    }
    // The project without the lines that begin so.
    static std::string without(const std::string& project, const std::vector<std::string>& lines) {
        std::string out;
        for (size_t at = 0; at < project.size();) {
            size_t end = project.find('\n', at);
            end = end == std::string::npos ? project.size() : end + 1;
            bool aside = false;
            for (const std::string& line : lines)
                aside = aside || project.compare(at, line.size(), line) == 0;
            if (!aside) out.append(project, at, end - at);
            at = end;
        }
        return out;
    }
    // The action's programs: Undo gives the bytes before it, Redo (also the second time) those it
    // saved itself, the lines that begin as those set aside given.
    void undoAndRedoGiveTheBytesBack(const Action& before, const Action& action,
                                     const std::vector<std::string>& aside = {}) {
        const auto kept = [&aside](const std::string& project) { return without(project, aside); };
        const std::string start = play(before, nullptr, {});
        const std::string forward = play(before, &action, {});
        ASSERT_FALSE(forward.empty());
        EXPECT_NE(forward, start) << "the action changed nothing";
        EXPECT_EQ(difference(kept(play(before, &action, {"ctrl+z"})), kept(start)), "") << "Undo";
        EXPECT_EQ(difference(kept(play(before, &action, {"ctrl+z", "ctrl+y", "ctrl+z", "ctrl+y"})),
                             kept(forward)),
                  "")
            << "Redo";
    }
};

// One style on the title: Redo once gave the letters copies of the style's material, one for
// each part ("Red Plastic.1" ...), and built the text again with other numbers and offsets.
TEST_F(ProgramUndoRedo, AStyleOnTheTitle) {
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack([] {}, [this] { redStyle(); }));
}

// A copy of the title retyped as "Copy", then the style on the copy: Redo once gave the copy's
// letters the outlines of the title's first letters, so that the title showed "tforge" under a
// gold "Copy". The copy's letters launch among the title's by place: the wider red letters take
// another place in the launch order, which the style works out as Undo and Redo do.
TEST_F(ProgramUndoRedo, AStyleOnARetypedCopy) {
    const Action copy = [this] {
        ASSERT_NO_FATAL_FAILURE(key("ctrl+d"));
        ASSERT_NO_FATAL_FAILURE(key("Escape"));
        ASSERT_NO_FATAL_FAILURE(retype(kCopyLetterX, kCopyLetterY, "Copy"));
    };
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack(copy, [this] { redStyle(); }));
}

// Control+D on the title: the copy's letters hang under the copy's own group, where the saved
// track keeps them too (they once fell to the track's node "Objects"), and the copy sits one
// offset away (its letters do not move again under their moved group). Undo and Redo give the
// bytes back.
TEST_F(ProgramUndoRedo, ADuplicateOfTheTitle) {
    const Action duplicate = [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+d")); };
    const std::string copied = play([] {}, &duplicate, {});
    const auto count = [&copied](const std::string& line) {
        size_t n = 0;
        for (size_t at = 0; (at = copied.find(line, at)) != std::string::npos; ++at)
            ++n;
        return n;
    };
    // Ten letters under each group, in the objects and in the track's element records.
    EXPECT_EQ(count("\n   parent \"TextBlock.1\"\n"), 10u);
    EXPECT_EQ(count("\n     parent \"TextBlock.1\"\n"), count("\n     parent \"TextBlock\"\n"));
    EXPECT_NE(copied.find("   translate 50.000000 -50.000000 0.000000\n   rotate 0.000000 0.000000 "
                          "0.000000\n   rotateOrder xyz\n   scale 1.000000 1.000000 1.000000\n   "
                          "origin 0.000000 0.000000 0.000000\n   parent \"Objects\""),
              std::string::npos)
        << "the copy's group is not one offset away";
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack([] {}, duplicate));
}

// An animation preset from the timeline's menu, the saves at the first frame: Redo once left the
// work area and the main camera as Undo had put them (the preset's level holds both), so the
// animation ended at the old work area's end. The selection aside.
TEST_F(ProgramUndoRedo, AnObjectPresetFromTheTimeline) {
    ASSERT_NO_FATAL_FAILURE(
        undoAndRedoGiveTheBytesBack([this] { firstFrame(); }, [this] { flyIn(); }, {kSelected}));
}

// Convert Text To Outlines, Yes, on the title in the red style, then Undo: the bytes from before,
// and Redo those of the conversion. The undo once gave the track the names the conversion gave
// the letters, so that its element records named no object, the letters fell to the track's node
// and the launch order was lost; and it put the letters' outlines back after the bevels the style
// had brought.
TEST_F(ProgramUndoRedo, ConvertTextToOutlinesUndoneAndRedone) {
    const Action convert = [this] { ASSERT_NO_FATAL_FAILURE(convertToOutlines()); };
    const Action styled = [this] { ASSERT_NO_FATAL_FAILURE(redStyle()); };
    const std::string forward = play(styled, &convert, {});
    ASSERT_FALSE(forward.empty());
    EXPECT_EQ(forward.find("begin TextBlock"), std::string::npos) << "the text was not converted";
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack(styled, convert));
}

}  // namespace undo_redo_x11_test
