// Object > Create Flag in the running program: a cloth flag on a track of its own, shown with its
// flag panes in the Object Controls, as one undo level that Undo takes away and Redo gives back;
// saved and opened again, it renders the frame it waved in before; a picture mapped on it stays
// through a save and a queue render.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"
#include "tests/support/program_window.h"

namespace {

using namespace program_window;

// Object > Create Flag, after Create 3D Null.
constexpr const char* kCreateFlagKeys = "alt+o Down Down Down Down Down Return";

class CreateFlagProgram : public ProgramWindowTest {
  protected:
    // The Object Controls' first panes, where a flag shows "Flag Settings" below its name.
    std::vector<plat::Rgb> panes() { return capture(x_ + 20, y_ + 150, 330, 280); }

    // Control+R: the render window's picture, then the window closed by its box at the top right
    // of its frame; empty when no window came or it did not close.
    std::vector<plat::Rgb> renderFrame() {
        const int windows = markValue("windows");
        if (std::system((std::string("xdotool key ctrl+r") + kTaken).c_str()) != 0) return {};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (markValue("windows") == windows && std::chrono::steady_clock::now() < until)
            if (!waitForIdle()) return {};
        // The whole window need not hold still: a field's caret may blink.
        if (markValue("windows") != windows + 1 || !waitForIdle()) return {};
        const Place p = renderPicture();
        if (p.left < 0 || p.right - p.left < 100) return {};
        const int w = p.right - p.left + 1;
        const int h = p.bottom - p.top + 1;
        if (!program_window::waitForStill(x_ + p.left, y_ + p.top, w, h)) return {};
        std::vector<plat::Rgb> picture = capture(x_ + p.left, y_ + p.top, w, h);
        // The window goes from the screen (the program keeps its count of windows).
        click(p.right - 8, p.top - 8);
        if (!waitForIdle() || renderPicture().left >= 0) return {};
        return picture;
    }
    // How many pixels are of a strong colour, not a grey.
    static int coloured(const std::vector<plat::Rgb>& pixels) {
        int n = 0;
        for (const plat::Rgb& p : pixels) {
            const int hi = std::max({p.r, p.g, p.b});
            const int lo = std::min({p.r, p.g, p.b});
            n += hi - lo > 60;
        }
        return n;
    }
    // A file dialog of that title answered with the path.
    void answerFileDialog(const std::string& title, const std::string& file) {
        ASSERT_FALSE(waitForWindow("^" + title + "$", true).empty()) << "no " << title;
        ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + file + "'"));
        ASSERT_NO_FATAL_FAILURE(key("Return"));
    }
};

TEST_F(CreateFlagProgram, TheMenuItemMakesAFlagThatUndoTakesAway) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_TRUE(still());
    const int objects = markValue("objects");
    const int levels = markValue("undo");
    ASSERT_NO_FATAL_FAILURE(key(kCreateFlagKeys));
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

// A new flag waves: Render Frame at the first frame and at 2:00 (a click on the time ruler) give
// different pictures. Saved and opened again at the same frame, Render Frame gives the picture of
// 2:00 again: the file brings back the cloth's settings and the reopened flag is simulated to the
// frame the project stands at.
TEST_F(CreateFlagProgram, ASavedFlagOpensWavingAsBefore) {
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    ASSERT_NO_FATAL_FAILURE(key("ctrl+n"));
    ASSERT_NO_FATAL_FAILURE(key(kCreateFlagKeys));
    ASSERT_TRUE(still());
    const std::vector<plat::Rgb> first = renderFrame();
    ASSERT_FALSE(first.empty()) << "Render Frame showed no picture";

    // The Animation Timeline's tab, then its ruler at 2:00 of the new scene's three seconds.
    ASSERT_NO_FATAL_FAILURE(clickAt(232, 44));
    constexpr int kRulerX = 846, kRulerY = 135;
    ASSERT_NO_FATAL_FAILURE(clickAt(kRulerX, kRulerY));
    const std::vector<plat::Rgb> waving = renderFrame();
    ASSERT_EQ(waving.size(), first.size()) << "the render window changed its size";
    EXPECT_GT(differing(waving, first), 50) << "the flag did not move from the first frame";

    const std::string file = path("flag.vlp");
    ASSERT_NO_FATAL_FAILURE(key("ctrl+s"));
    ASSERT_NO_FATAL_FAILURE(answerFileDialog("Save As", file));
    ASSERT_TRUE(std::filesystem::exists(file)) << "Control+S saved nothing";
    const std::string saved = get(file);
    const size_t at = saved.find(" currFrame ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(std::atoi(saved.c_str() + at + 11), 60) << "the ruler's click was not at 2:00";

    ASSERT_NO_FATAL_FAILURE(key("ctrl+o"));
    ASSERT_NO_FATAL_FAILURE(answerFileDialog("Select Stridemaker Scene file", file));
    ASSERT_NO_FATAL_FAILURE(clickAt(kRulerX, kRulerY));
    const std::vector<plat::Rgb> reopened = renderFrame();
    ASSERT_EQ(reopened.size(), waving.size()) << "the render window changed its size";
    EXPECT_EQ(differing(reopened, waving), 0) << "the reopened flag is not the one saved";
}

// Flag projects opened, edited and opened again: two flags; a flag made in the opened project and
// taken away by Undo; a duplicate of everything, saved and opened again. Each open brings back
// the members saved, the program goes on answering and writes nothing on its error output
// (opening a flag once drew a deleted member of it).
TEST_F(CreateFlagProgram, FlagProjectsOpenWholeAfterEdits) {
    const struct {
        const char* what;
        std::vector<std::string> made;    // keys on a new project before its first save
        std::vector<std::string> opened;  // keys in the opened project before it is saved again
    } cases[] = {
        {"two flags", {kCreateFlagKeys, kCreateFlagKeys}, {}},
        {"a flag made and undone", {kCreateFlagKeys}, {kCreateFlagKeys, "ctrl+z"}},
        {"a duplicate of everything", {kCreateFlagKeys}, {"ctrl+a", "ctrl+d"}},
    };
    errorFile_ = path("stderr.txt");
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    int played = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("flags" + std::to_string(++played) + ".vlp");
        ASSERT_NO_FATAL_FAILURE(key("ctrl+n"));
        for (const std::string& keys : c.made)
            ASSERT_NO_FATAL_FAILURE(key(keys));
        ASSERT_NO_FATAL_FAILURE(key("ctrl+s"));
        ASSERT_NO_FATAL_FAILURE(answerFileDialog("Save As", file));
        int saved = markValue("objects");
        for (int round = 0; round < 2; ++round) {
            ASSERT_NO_FATAL_FAILURE(key("ctrl+o"));
            ASSERT_NO_FATAL_FAILURE(answerFileDialog("Select Stridemaker Scene file", file));
            ASSERT_TRUE(still()) << "round " << round;
            ASSERT_EQ(markValue("objects"), saved) << "round " << round;
            if (round == 1) break;
            for (const std::string& keys : c.opened)
                ASSERT_NO_FATAL_FAILURE(key(keys));
            ASSERT_TRUE(still());
            ASSERT_NO_FATAL_FAILURE(key("ctrl+s"));
            ASSERT_TRUE(still());
            saved = markValue("objects");
        }
    }
    EXPECT_EQ(get(errorFile_), "");
}

// The saved flag with a material whose Color channel holds an image layer on both its sides,
// as the Material Editor's Color + > Image and a drop on the flag leave it.
std::string withPicture(std::string project, const std::string& picture) {
    const size_t scene = project.find(" begin SceneX\n");
    const size_t name = project.find('\n', project.find("  name ", scene));
    if (scene == std::string::npos || name == std::string::npos) return "";
    project.insert(name + 1, "  begin ImageFile\n   name \"ImageFile.1\"\n   image \"" + picture +
                                 "\"\n  end ImageFile\n  begin ImageMap\n   name \"ImageMap.1\"\n"
                                 "   imageFile \"ImageFile.1\"\n  end ImageMap\n");
    const size_t material = project.find("  begin MaterialX\n");
    if (material == std::string::npos) return "";
    project.insert(
        material,
        "  begin MaterialX\n   name \"Picture\"\n   begin MaterialChannelColor 0\n"
        "    color 0.8 0.8 0.8 1\n    useBaseColor 1\n    active 1\n"
        "    begin ShaderBlock\n     active 1\n     begin ShaderImage 0\n      image \"" +
            picture +
            "\"\n     end ShaderImage\n    end ShaderBlock\n"
            "   end MaterialChannelColor\n  end MaterialX\n");
    for (const char* object : {"   name \"Flag.1\"\n", "   name \"Flag.1|Flag\"\n"}) {
        for (const char* stack : {"begin MaterialStack 0", "begin MaterialStack 1"}) {
            const size_t at =
                project.find("material \"defaultMtl\"", project.find(stack, project.find(object)));
            if (at == std::string::npos) return "";
            project.replace(at, 21, "material \"Picture\"");
        }
    }
    return project;
}

// A flag showing a picture, saved by Control+S and opened again, then rendered by the queue of
// Batch Project Rendering, which opens the project again when it is done: Render Frame shows
// the flag with its picture as before, every time.
TEST_F(CreateFlagProgram, AFlagsPictureStaysThroughASaveAndAQueueRender) {
    const std::string pictured = path("pictured.vlp");
    // The queue holds the project, its first two frames as stills.
    const std::string queue = path("home/config/Velloran/Velloran Facetforge " +
                                   std::to_string(FF_VERSION_MAJOR) + " Batch Render List");
    put(queue,
        " begin RenderItemUnit\n  Selected 0\n  RenderStatus NotRendered\n"
        "  CompletedRenderStatus NotQueued\n  ProjectPath \"" +
            pictured + "\"\n  OutputPath \"" + path("still") +
            "\"\n  OutputType PNG\n  OutputChunk 0\n\n  VariableIndex -1\n"
            " end RenderItemUnit\n");
    start();
    ASSERT_NO_FATAL_FAILURE(pointerInside());
    ASSERT_NO_FATAL_FAILURE(key("ctrl+n"));
    ASSERT_NO_FATAL_FAILURE(key(kCreateFlagKeys));
    ASSERT_NO_FATAL_FAILURE(key("ctrl+s"));
    ASSERT_NO_FATAL_FAILURE(answerFileDialog("Save As", path("flag.vlp")));
    std::string project =
        withPicture(get(path("flag.vlp")), std::string(FF_EXAMPLES_DIR) + "/materials-image.png");
    ASSERT_FALSE(project.empty()) << "the saved flag has no place for the picture";
    // The work area of the first two frames, for a short queue render.
    const size_t end = project.find("workFrameEnd ");
    ASSERT_NE(end, std::string::npos);
    project.replace(end, project.find('\n', end) - end, "workFrameEnd 1.000000");
    put(pictured, project);

    ASSERT_NO_FATAL_FAILURE(key("ctrl+o"));
    ASSERT_NO_FATAL_FAILURE(answerFileDialog("Select Stridemaker Scene file", pictured));
    const std::vector<plat::Rgb> shown = renderFrame();
    ASSERT_FALSE(shown.empty()) << "Render Frame showed no picture";
    ASSERT_GT(coloured(shown), 100) << "the flag shows no picture";

    // Saved and opened again.
    ASSERT_NO_FATAL_FAILURE(key("ctrl+s"));
    ASSERT_NE(get(pictured).find("material \"Picture\""), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(key("ctrl+o"));
    ASSERT_NO_FATAL_FAILURE(answerFileDialog("Select Stridemaker Scene file", pictured));
    const std::vector<plat::Rgb> reopened = renderFrame();
    ASSERT_EQ(reopened.size(), shown.size());
    EXPECT_EQ(differing(reopened, shown), 0) << "the reopened flag lost its picture";

    // Panel > Batch Project Rendering (the menu's fifteenth item), then its Render Projects
    // button, centred at the panel's top.
    ASSERT_NO_FATAL_FAILURE(clickAt(156, 9));
    ASSERT_NO_FATAL_FAILURE(clickAt(206, 31 + 14 * 20));
    ASSERT_NO_FATAL_FAILURE(clickAt(width_ / 2, 54 + 17));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string filed;
    while (filed.find("RenderStatus RenderedOK") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        filed = get(queue);
    }
    ASSERT_NE(filed.find("RenderStatus RenderedOK"), std::string::npos) << filed;
    EXPECT_TRUE(std::filesystem::exists(path("still_0001.png")));
    ASSERT_TRUE(waitForIdle());
    const std::vector<plat::Rgb> afterQueue = renderFrame();
    ASSERT_EQ(afterQueue.size(), shown.size());
    EXPECT_EQ(differing(afterQueue, shown), 0) << "the queue render took the picture away";
}

}  // namespace
