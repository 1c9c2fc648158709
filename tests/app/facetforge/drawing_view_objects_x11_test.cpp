// The Object Drawing view's whole-object edits in the running program: with the Arrow, Control+C
// copies the selected letters and Control+V pastes them as new objects, one undo level that one
// Control+Z takes back to the saved bytes; Control+D duplicates them the same way. A rubber band
// only selects and takes no undo level. Letters traced over the view's picture keep it through a
// save and an opening, and another picture chosen in the view; Undo takes a Trace back whole. A
// picture chosen in the view alone saves the same bytes each time the project is opened again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_window.h"
#include "tests/support/saved_project.h"
#include "tests/support/test_files.h"

namespace drawing_view_objects_x11_test {

using namespace program_window;

class DrawingViewObjects : public ProgramWindowTest {
  protected:
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    int undoLevels() const { return markValue("undo", 0); }
    int selected() const { return markValue("selected"); }
    int objects() const { return markValue("objects"); }
};

TEST_F(DrawingViewObjects, CopyPasteAndDuplicateWithTheArrowMakeObjects) {
    start();
    ASSERT_TRUE(findWindow(true)) << "no main window";
    ASSERT_TRUE(still());
    // Panel > Object Drawing, the fifth item; the shelf's Arrow; a click in the view and every
    // letter selected.
    ASSERT_NO_FATAL_FAILURE(
        settled({"mousemove " + at(156, 9) + " mousedown 1", "mouseup 1",
                 "mousemove " + at(200, 111) + " click 1", "mousemove " + at(28, 75) + " click 1",
                 "mousemove " + at(864, 514) + " click 1", "key ctrl+a"}));
    ASSERT_TRUE(still());
    const int count = objects();
    ASSERT_GT(selected(), 0) << "Control+A selected nothing";
    const int picked = selected();
    const std::string before = saved();
    ASSERT_FALSE(before.empty()) << "Control+S saved nothing";

    for (const char* keys : {"ctrl+c ctrl+v", "ctrl+d"}) {
        SCOPED_TRACE(keys);
        ASSERT_NO_FATAL_FAILURE(key(keys));
        EXPECT_EQ(objects(), count + picked) << "no object was made";
        EXPECT_EQ(undoLevels(), 1);
        ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
        EXPECT_EQ(objects(), count);
        EXPECT_TRUE(saved() == before) << "Undo did not give the project back";
    }
}

// With the Arrow and every letter selected by Control+A, a band over empty ground and one over
// the title's letters only select: neither takes an undo level (each took one that Control+Z
// gave back unchanged), and the project saves as before but for what is selected.
TEST_F(DrawingViewObjects, ARubberBandSelectsWithoutAnUndoLevel) {
    start();
    ASSERT_TRUE(findWindow(true)) << "no main window";
    ASSERT_TRUE(still());
    // Panel > Object Drawing, and the shelf's Arrow.
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(156, 9) + " mousedown 1", "mouseup 1",
                                     "mousemove " + at(200, 111) + " click 1",
                                     "mousemove " + at(28, 75) + " click 1"}));
    ASSERT_TRUE(still());
    const std::string before = saved();
    ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
    const struct {
        const char* over;
        int fromX, fromY, toX, toY;
    } bands[] = {{"empty ground", 120, 160, 260, 240}, {"the title", 20, 380, 1160, 630}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band.over);
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(864, 514) + " click 1", "key ctrl+a"}));
        ASSERT_GT(selected(), 0) << "Control+A selected nothing";
        ASSERT_NO_FATAL_FAILURE(
            settled({"mousemove " + at(band.fromX, band.fromY) + " mousedown 1",
                     "mousemove " + at((band.fromX + band.toX) / 2, (band.fromY + band.toY) / 2),
                     "mousemove " + at(band.toX, band.toY) + " mouseup 1"}));
        EXPECT_EQ(undoLevels(), 0);
    }
    EXPECT_EQ(difference(saved_project::withoutSelection(saved()),
                         saved_project::withoutSelection(before)),
              "");
}

// The title converted to outlines and shown in the Object Drawing view with the Arrow, then the
// Arrow's point sub-tool: a drag from the corner of the "t" moves that anchor (the frame of the
// letters kept from the object level took the press, and the drag moved nothing but took a
// level), one undo level that Control+Z takes back to the saved bytes. Saving starts a new
// history: the forward bytes and the Undo are played in a program each.
TEST_F(DrawingViewObjects, AnAnchorOfAConvertedLetterDragsAfterThePointSubTool) {
    const auto dragged = [this](bool undo) {
        stopProgram();
        put(path("p.vlp"), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
        start();
        ASSERT_TRUE(findWindow(true)) << "no main window";
        ASSERT_TRUE(still());
        // The title selected in the Main Camera's view (object mode), then converted.
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(950, 420) + " click 1", "key o",
                                         "mousemove " + at(634, 300) + " click 1"}));
        ASSERT_GT(selected(), 0) << "the click selected nothing";
        ASSERT_TRUE(convertTextToOutlines()) << "no question";
        // Panel > Object Drawing, the shelf's Arrow and its point sub-tool.
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(156, 9) + " mousedown 1", "mouseup 1",
                                         "mousemove " + at(200, 111) + " click 1",
                                         "mousemove " + at(28, 75) + " click 1",
                                         "mousemove " + at(76, 111) + " click 1"}));
        ASSERT_TRUE(still());
        const std::string before = saved();
        ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
        ASSERT_NO_FATAL_FAILURE(
            settled({"mousemove " + at(518, 423) + " mousedown 1", "mousemove " + at(499, 401),
                     "mousemove " + at(480, 380) + " mouseup 1"}));
        EXPECT_EQ(undoLevels(), 1);
        if (undo) {
            ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
            EXPECT_EQ(difference(saved(), before), "") << "Undo did not give the project back";
        } else {
            EXPECT_NE(difference(saved_project::withoutSelection(saved()),
                                 saved_project::withoutSelection(before)),
                      "")
                << "the drag moved no anchor";
        }
    };
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undone" : "forward");
        ASSERT_NO_FATAL_FAILURE(dragged(undo));
    }
}

// Trace (the "." key) over the view's picture: every selected letter's material shows the
// picture, also once another picture is chosen in the view, and the saved project names it in
// each of them, as it does once opened again, with the same maps and files. (The traced layers
// were saved without their picture's path, and opened again showed nothing. Each letter had a map
// and a file of its own: opened again, the letters shared the first map and the picture's first
// file, and the save after that dropped the others.)
TEST_F(DrawingViewObjects, TracedLettersKeepTheirPictureOnceOpenedAgain) {
    start();
    ASSERT_TRUE(findWindow(true)) << "no main window";
    ASSERT_TRUE(still());
    // Panel > Object Drawing, then the shelf's background picture.
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(156, 9) + " mousedown 1", "mouseup 1",
                                     "mousemove " + at(200, 111) + " click 1",
                                     "mousemove " + at(336, 74) + " click 1"}));
    ASSERT_FALSE(shownWindow("Select An Image", 30000).empty()) << "no picture chooser";
    const std::string picture = std::string(FF_EXAMPLES_DIR) + "/materials-image.png";
    ASSERT_TRUE(std::filesystem::exists(picture));
    ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + picture + "'"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(noWindowNamed("Select An Image"));
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(864, 514) + " click 1", "key ctrl+a"}));
    ASSERT_TRUE(still());
    const std::string before = saved();
    ASSERT_FALSE(before.empty()) << "Control+S saved nothing";
    // One undo level for the Trace, which Undo takes back to the bytes saved before; then the
    // letters traced again by Redo. (A save empties the history.)
    ASSERT_NO_FATAL_FAILURE(key("period"));
    EXPECT_EQ(undoLevels(), 1);
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    EXPECT_TRUE(saved() == before) << "Undo left the letters traced";
    ASSERT_NO_FATAL_FAILURE(key("period"));
    ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
    ASSERT_NO_FATAL_FAILURE(key("ctrl+y"));
    const auto occurrences = [](const std::string& bytes, const std::string& text) {
        int n = 0;
        for (size_t at = 0; (at = bytes.find(text, at)) != std::string::npos; at += text.size())
            ++n;
        return n;
    };
    // Another picture in the view leaves the letters' picture as it was.
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(336, 74) + " click 1"}));
    ASSERT_FALSE(shownWindow("Select An Image", 30000).empty()) << "no picture chooser";
    ASSERT_NO_FATAL_FAILURE(
        xdotool("type --delay 20 '" + std::string(FF_TEST_DATA_DIR) + "/images/rgba.png'"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(noWindowNamed("Select An Image"));
    ASSERT_TRUE(still());
    const std::string layer = "      image \"" + picture + "\"\n";
    const std::string traced = saved();
    ASSERT_FALSE(traced.empty()) << "Control+S saved nothing";
    // One material for each letter traced.
    const int letters = occurrences(traced, "   name \"Trace Material.");
    ASSERT_GT(letters, 0) << "nothing was traced";
    EXPECT_EQ(occurrences(traced, layer), letters);
    // One map of the letters' own and the picture's one file.
    EXPECT_EQ(occurrences(traced, "  name \"Trace ImageMap."), 1);
    EXPECT_EQ(occurrences(traced, "\n   image \"" + picture + "\"\n"), 1);
    // The project's maps and files, in the order of their text (the views' own maps are listed
    // in another order once opened).
    const auto imageBlocks = [](const std::string& bytes) {
        std::vector<std::string> blocks;
        for (const char* kind : {"ImageFile", "ImageMap"}) {
            const std::string begin = std::string("  begin ") + kind + "\n";
            const std::string end = std::string("  end ") + kind + "\n";
            for (size_t at = bytes.find(begin); at != std::string::npos;
                 at = bytes.find(begin, at)) {
                const size_t stop = bytes.find(end, at);
                if (stop == std::string::npos) break;
                blocks.push_back(bytes.substr(at, stop - at));
                at = stop;
            }
        }
        std::sort(blocks.begin(), blocks.end());
        return blocks;
    };
    stopProgram();
    start();
    ASSERT_TRUE(findWindow(true)) << "no main window";
    ASSERT_TRUE(still());
    const std::string reopened = saved();
    EXPECT_EQ(occurrences(reopened, layer), letters);
    EXPECT_EQ(imageBlocks(reopened), imageBlocks(traced));
}

// Where two saves part: the offset of the first byte that differs, with the text around it.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const size_t from = at > 200 ? at - 200 : 0;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at " + std::to_string(at) + " after:\n" + a.substr(from, at - from);
}

// A picture chosen in the view, and nothing traced over it, saves the same bytes however often
// the project is opened again: the view's maps keep their order and the panel's thumbnail of the
// picture its data; so do two pictures chosen one after another, and a choice undone and redone.
TEST_F(DrawingViewObjects, APictureChosenInTheViewSavesTheSameOnceOpenedAgain) {
    const std::string first = std::string(FF_EXAMPLES_DIR) + "/materials-image.png";
    const std::string second = std::string(FF_TEST_DATA_DIR) + "/images/rgba.png";
    struct Case {
        const char* name;
        std::vector<std::string> pictures;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"one picture", {first}, {}},
        {"two pictures one after another", {first, second}, {}},
        {"undone and redone", {first}, {"ctrl+z", "ctrl+y"}},
    };
    const std::string title = get(std::string(FF_EXAMPLES_DIR) + "/title.vlp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopProgram();
        put(path("p.vlp"), title);
        start();
        ASSERT_TRUE(findWindow(true)) << "no main window";
        ASSERT_TRUE(still());
        // Panel > Object Drawing, then the shelf's background picture.
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(156, 9) + " mousedown 1", "mouseup 1",
                                         "mousemove " + at(200, 111) + " click 1"}));
        for (const std::string& picture : c.pictures) {
            ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(336, 74) + " click 1"}));
            ASSERT_FALSE(shownWindow("Select An Image", 30000).empty()) << "no picture chooser";
            ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + picture + "'"));
            ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
            ASSERT_TRUE(noWindowNamed("Select An Image"));
            ASSERT_TRUE(still());
        }
        for (const std::string& keys : c.keys)
            ASSERT_NO_FATAL_FAILURE(key(keys));
        const std::string saving = saved();
        ASSERT_FALSE(saving.empty()) << "Control+S saved nothing";
        ASSERT_NE(saving.find("JPEGBinaryThumbnail"), std::string::npos);
        EXPECT_NE(saving.find("image \"" + c.pictures.back() + "\"\n"), std::string::npos);
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE("opened " + std::to_string(opening) + " times");
            stopProgram();
            start();
            ASSERT_TRUE(findWindow(true)) << "no main window";
            ASSERT_TRUE(still());
            const std::string again = saved();
            ASSERT_FALSE(again.empty()) << "Control+S saved nothing";
            EXPECT_TRUE(again == saving) << firstDifference(saving, again);
        }
    }
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace drawing_view_objects_x11_test
