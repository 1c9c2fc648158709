// A first title as a new user makes it, from a blank start to a rendered movie and back: under an
// X server of the test's own, with a home of its own, every step is a real input into the running
// program (xdotool), counted. With FF_FIRST_TITLE_PICTURES naming a folder, the road leaves the
// pictures of the user's page there (tools/make_first_title_pictures.sh).

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/movie_tools.h"
#include "tests/support/program_window.h"
#include "tests/support/saved_project.h"
#include "tests/support/test_files.h"
#include "tests/support/xvfb_server.h"

namespace first_title_x11_test {

using namespace program_window;
using saved_project::blocks;
using saved_project::globalFrame;

// The characters of a project's first text block, from its "Char" codes.
std::string firstTitle(const std::string& project) {
    const auto texts = blocks(project, "TextBlock");
    std::string title;
    if (texts.empty()) return title;
    const std::string& block = texts.begin()->second;
    for (size_t at = block.find("\n    Char "); at != std::string::npos;
         at = block.find("\n    Char ", at + 1))
        title += static_cast<char>(std::atoi(block.c_str() + at + 10));
    return title;
}

// Every letter of the title ("TextBlock.1 H", ...) and the style it uses.
std::map<std::string, std::string> letterStyles(const std::string& project) {
    std::map<std::string, std::string> styles;
    for (const auto& [name, block] : blocks(project, "ObjectX")) {
        const size_t at = block.find("\n   style \"");
        if (name.rfind("TextBlock.1 ", 0) != 0 || at == std::string::npos) continue;
        const size_t close = block.find('"', at + 11);
        styles[name] = block.substr(at + 11, close - at - 11);
    }
    return styles;
}

// The members of a saved project's scene, each as its class and its first line, sorted: reading
// a project puts the library's swatches back after the project's own members.
std::vector<std::string> sceneMembers(const std::string& project) {
    std::vector<std::string> members;
    const size_t first = project.find("\n begin SceneX\n");
    const size_t last = project.find("\n end SceneX\n");
    if (first == std::string::npos || last == std::string::npos) return members;
    const std::string begin = "\n  begin ";
    for (size_t at = project.find(begin, first); at != std::string::npos && at < last;
         at = project.find(begin, at + 1)) {
        const size_t kind = at + begin.size();
        const size_t line = project.find('\n', kind);
        const size_t next = project.find('\n', line + 1);
        members.push_back(project.substr(kind, line - kind) + project.substr(line, next - line));
    }
    std::sort(members.begin(), members.end());
    return members;
}

// What a saved project keeps beside its scene: the camera views, the forces, the window layout.
std::string besideScene(const std::string& project) {
    const size_t at = project.find("\n end SceneX\n");
    return at == std::string::npos ? std::string() : project.substr(at + 1);
}

class FirstTitleRoad : public ProgramWindowTest {
  protected:
    // One input of the road: an xdotool command that clicks, presses keys or types once.
    void input(const std::string& args) {
        ++inputs_;
        // Each input with its time on the road: a slow step shows where it is.
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - started_;
        std::fprintf(stderr, "[road %5.1f s] %2d: %s\n", since.count(), inputs_, args.c_str());
        xdotool(args);
    }
    // A point of the main window, or of another window's top left, as xdotool takes it.
    std::string at(int dx, int dy) const { return at(x_, y_, dx, dy); }
    static std::string at(int x, int y, int dx, int dy) {
        return std::to_string(x + dx) + " " + std::to_string(y + dy);
    }
    // A click in the main window, then the wait until the program has drawn what it did.
    void clickAt(int dx, int dy) {
        input("mousemove " + at(dx, dy) + " click 1");
        ASSERT_TRUE(waitForIdle()) << "the program never became idle";
    }
    // A click that opens a menu control's list, which runs a loop of its own: the wait is for
    // the screen to hold still.
    void openMenu(int dx, int dy) {
        const std::vector<plat::Rgb> before = capture(x_, y_, width_, height_);
        input("mousemove " + at(dx, dy) + " click 1");
        ASSERT_TRUE(program_window::waitForChange(before, x_, y_, width_, height_))
            << "the click opened no menu";
    }
    // The one of the windows named Facetforge that is the start-up dialog (294 x 286).
    WindowPlace startupDialog() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            const std::string ids =
                output(std::string(kWindowSearch) + "--name '^Facetforge$' 2>/dev/null");
            for (size_t start = 0; start < ids.size();) {
                size_t end = ids.find('\n', start);
                if (end == std::string::npos) end = ids.size();
                const WindowPlace place = windowPlace(ids.substr(start, end - start));
                if (place.width == 294 && place.height == 286) return place;
                start = end + 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }
    // Whether a window of that name is there now.
    static bool shown(const std::string& name) {
        return !output(std::string(kWindowSearch) + "--name '^" + name + "$' 2>/dev/null").empty();
    }
    // Until no window has the name; false after a minute.
    static bool waitUntilGone(const std::string& name) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (shown(name) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !shown(name);
    }
    // The program started without a project: its main window and the start-up dialog.
    void startBlank(WindowPlace* dialog) {
        start("");
        ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
        *dialog = startupDialog();
        ASSERT_EQ(dialog->width, 294) << "no start-up dialog";
        ASSERT_TRUE(program_window::waitForStill(dialog->x, dialog->y, 294, 286));
    }
    // A notice the road should not meet: its text is not ours to read, its title is enough.
    void expectNoNotice(const char* step) {
        for (const char* title : {"Attention !", "Velloran"}) {
            EXPECT_FALSE(shown(title)) << step << " showed a notice titled " << title;
            if (shown(title)) xdotool("key Return");
        }
    }
    // With FF_FIRST_TITLE_PICTURES set, a rectangle of the main window saved there for the
    // user's page under the name.
    void picture(const std::string& name, int dx, int dy, int width, int height) {
        const char* folder = std::getenv("FF_FIRST_TITLE_PICTURES");
        if (folder == nullptr || *folder == '\0') return;
        plat::Surface shot(0, 0);
        ASSERT_TRUE(plat::captureScreen(x_ + dx, y_ + dy, width, height, &shot));
        ASSERT_TRUE(shot.writePng(std::string(folder) + "/" + name));
    }
    int inputs_ = 0;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Places in the main window (1180 x 924): the tabs of the first layout, the Object Controls'
// outer bevel menu and its "Chiseled" submenu, the workspace bar's buttons, the Animation
// workspace's preset menu and the column of its first preset, the strip of its Animation
// Controls, the Rendering workspace's Batch
// Project Rendering tab, its "+P" and "Render Projects" buttons, and the File menu's Exit.
constexpr int kStylesTab[] = {610, 45};
constexpr int kGoldBevel[] = {44, 117};
constexpr int kControlsTab[] = {483, 45};
constexpr int kBevelMenu[] = {107, 343};
constexpr int kChiseledRow[] = {86, 487};
constexpr int kChiseledBeveled[] = {232, 505};
constexpr int kAnimationWorkspace[] = {439, 913};
constexpr int kObjectAnimations[] = {284, 597, 606};  // x, y, bottom edge
constexpr int kFirstPreset[] = {245};
constexpr int kAnimationControls[] = {563, 76, 336, 60};  // x, y, width, height
constexpr int kRenderingWorkspace[] = {550, 913};
constexpr int kBatchTab[] = {857, 45};
constexpr int kAddProject[] = {1095, 886};
constexpr int kRenderProjects[] = {942, 69};
constexpr int kFileMenu[] = {20, 10};
constexpr int kExit[] = {37, 279};
// In the start-up dialog: "Create 3D Text", the "Recent Scenes" menu and its first scene; in the
// 3D Text window, OK.
constexpr int kCreateText[] = {144, 29};
constexpr int kRecentScenes[] = {174, 260};
constexpr int kFirstRecent[] = {147, 278};
constexpr int kTextOk[] = {944, 13};

// The road of docs/first-title.md, step by step as the page tells it.
TEST_F(FirstTitleRoad, ABlankStartToAMovieOfTheTitleAndBackInThirtyInputs) {
    ASSERT_TRUE(ff_test::haveFfmpegTools()) << "ffmpeg and ffprobe (package ffmpeg) are needed";
    const std::string project = path("hello.vlp");

    // 1. A blank start: the start-up dialog's "Create 3D Text", the title typed, OK.
    WindowPlace dialog;
    ASSERT_NO_FATAL_FAILURE(startBlank(&dialog));
    picture("first-title-start.png", dialog.x - x_ - 150, dialog.y - y_ - 60, 594, 406);
    input("mousemove " + at(dialog.x, dialog.y, kCreateText[0], kCreateText[1]) + " click 1");
    // The 3D Text window shows; a font of the new text that is not installed is told of once,
    // in a notice that comes over the shown window as its text loads and holds the keys until it
    // is answered. The program rests with the notice up, when there is one.
    const std::string textWindow = textWindowShownFirst();
    ASSERT_FALSE(textWindow.empty()) << "Create 3D Text opened no 3D Text window";
    ASSERT_TRUE(waitForIdle());
    const bool fontNotice = !shownWindow("Attention !").empty();
    if (fontNotice) {
        input("key Return");
        ASSERT_TRUE(waitUntilGone("Attention !"));
        ASSERT_TRUE(waitForIdle());
    }
    const WindowPlace text = windowPlace(textWindow);
    // The text's caret blinks: the window is watched above its text, and the text by the dark
    // pixels of the letters, which the caret hardly changes.
    ASSERT_TRUE(program_window::waitForStill(text.x, text.y, text.width, 95));
    input("type --delay 40 'HELLO 2027'");
    const auto dark = [&] {
        int n = 0;
        for (const plat::Rgb& p : capture(text.x + 410, text.y + 110, 500, 360))
            n += p.r < 80 && p.g < 80 && p.b < 80;
        return n;
    };
    std::vector<int> counts;
    const auto typed = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < typed &&
           (counts.size() < 3 || counts.back() < 2000 ||
            std::abs(counts.back() - counts[counts.size() - 3]) > 150)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        counts.push_back(dark());
    }
    ASSERT_GE(counts.back(), 2000) << "the typed title is not shown";
    picture("first-title-text.png", text.x - x_, text.y - y_, text.width, text.height);
    input("mousemove " + at(text.x, text.y, kTextOk[0], kTextOk[1]) + " click 1");
    ASSERT_TRUE(waitUntilGone("3D Text")) << "OK left the 3D Text window open";
    ASSERT_TRUE(waitForIdle());
    expectNoNotice("the new text");

    // 2. The material and the bevel: the "Gold Bevel" object style double-clicked, then the
    // Object Controls' outer bevel.
    ASSERT_NO_FATAL_FAILURE(clickAt(kStylesTab[0], kStylesTab[1]));
    input("mousemove " + at(kGoldBevel[0], kGoldBevel[1]) + " click --repeat 2 --delay 80 1");
    ASSERT_TRUE(waitForIdle());
    picture("first-title-style.png", 0, 30, 600, 190);
    ASSERT_NO_FATAL_FAILURE(clickAt(kControlsTab[0], kControlsTab[1]));
    ASSERT_NO_FATAL_FAILURE(openMenu(kBevelMenu[0], kBevelMenu[1]));
    // Along the "Chiseled" row into its submenu, then down to the bevel: moves, not inputs.
    xdotool("mousemove " + at(kChiseledRow[0], kChiseledRow[1]) + " sleep 0.3 mousemove " +
            at(kChiseledBeveled[0] - 10, kChiseledRow[1]) + " sleep 0.3 mousemove " +
            at(kChiseledBeveled[0], kChiseledBeveled[1]));
    ASSERT_TRUE(program_window::waitForStill(x_, y_, width_, height_));
    picture("first-title-bevel.png", 0, 30, 420, 620);
    input("click 1");
    ASSERT_TRUE(waitForIdle());
    expectNoNotice("the bevel");

    // 3. An animation: the Animation workspace and the first of the delivered object presets.
    ASSERT_NO_FATAL_FAILURE(clickAt(kAnimationWorkspace[0], kAnimationWorkspace[1]));
    ASSERT_NO_FATAL_FAILURE(openMenu(kObjectAnimations[0], kObjectAnimations[1]));
    // The applied preset plays over and over until a command stops it: the wait is for the
    // screen to change, not for the program to rest.
    // The list holds the three pose items, a separator, four submenus, a separator and the
    // delivered presets, 18 pixels an item and 8 a separator; it opens below its control, or
    // above when it does not fit on the screen. The first preset is the first of the list.
    int presets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::string(FF_SUPPORT_DIR) + "/Animator Presets/Object Animations"))
        presets += entry.is_regular_file();
    const int listHeight = 2 + 7 * 18 + 2 * 8 + presets * 18;
    const int below = kObjectAnimations[2];
    const int listTop =
        y_ + below + listHeight <= plat::screenHeight() ? below : below - listHeight;
    const std::vector<plat::Rgb> menu = capture(x_, y_, width_, height_);
    input("mousemove " + at(kFirstPreset[0], listTop + 7 * 18 + 2 * 8 + 9) + " click 1");
    const auto applied = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (capture(x_, y_, width_, height_) == menu && std::chrono::steady_clock::now() < applied)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    expectNoNotice("the preset");

    // 4. Saved under a name (the Save As dialog runs a loop of its own until it closes).
    input("key ctrl+s");
    ASSERT_FALSE(waitForWindow("^Save As$").empty()) << "Control+S asked no name for a new scene";
    input("type --delay 20 '" + project + "'");
    input("key Return");
    ASSERT_TRUE(waitUntilGone("Save As"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(still());
    picture("first-title-animation.png", 0, 0, width_, height_);
    // Beside the timeline the Animation Controls show the preset's first segment: its strip of
    // controls under the Easy and Advanced boxes, not the bare panel.
    const std::vector<plat::Rgb> controls =
        capture(x_ + kAnimationControls[0], y_ + kAnimationControls[1], kAnimationControls[2],
                kAnimationControls[3]);
    EXPECT_GT(differing(controls, std::vector<plat::Rgb>(controls.size(), controls.front())), 2000)
        << "the Animation Controls show no segment of the applied preset";
    ASSERT_TRUE(std::filesystem::exists(project)) << "nothing saved to " << project;
    const std::string saved = get(project);
    const int first = globalFrame(saved, "workFrameStart");
    const int last = globalFrame(saved, "workFrameEnd");
    ASSERT_GT(last, first) << "the preset gave the scene no work area";
    ASSERT_LT(last - first, 299) << "no preset applied: the work area is the whole animation";

    // 5. A movie from the render queue: the current project added with "+P", its movie beside it
    // under the name offered, the codec's settings as offered, and "Render Projects".
    ASSERT_NO_FATAL_FAILURE(clickAt(kRenderingWorkspace[0], kRenderingWorkspace[1]));
    ASSERT_NO_FATAL_FAILURE(clickAt(kBatchTab[0], kBatchTab[1]));
    input("mousemove " + at(kAddProject[0], kAddProject[1]) + " click 1");
    ASSERT_FALSE(waitForWindow("^Save As$").empty()) << "+P asked no name for the movie";
    input("key Return");
    ASSERT_FALSE(waitForWindow("^Compression Settings$").empty()) << "no codec settings asked";
    input("key Return");
    ASSERT_TRUE(waitUntilGone("Compression Settings"));
    ASSERT_TRUE(waitForIdle());
    const std::string queue = path("home/config/Velloran/Velloran Facetforge " +
                                   std::to_string(FF_VERSION_MAJOR) + " Batch Render List");
    const std::string movie = path("hello.mov");
    ASSERT_NE(get(queue).find("OutputPath \"" + path("hello") + "\""), std::string::npos)
        << "the movie is not offered beside the project:\n"
        << get(queue);
    input("mousemove " + at(kRenderProjects[0], kRenderProjects[1]) + " click 1");
    const auto rendered = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (get(queue).find("RenderStatus RenderedOK") == std::string::npos &&
           std::chrono::steady_clock::now() < rendered) {
        ASSERT_TRUE(get(queue).find("RenderStatus RenderedError") == std::string::npos)
            << "the render failed";
        expectNoNotice("the render");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ASSERT_NE(get(queue).find("RenderStatus RenderedOK"), std::string::npos) << get(queue);
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(still());
    expectNoNotice("the render");
    picture("first-title-render.png", 0, 0, width_, height_);

    // 6. Exit asks nothing of a saved scene; the program starts again, blank, and the start-up
    // dialog's "Recent Scenes" opens the project.
    ASSERT_NO_FATAL_FAILURE(clickAt(kFileMenu[0], kFileMenu[1]));
    input("mousemove " + at(kExit[0], kExit[1]) + " click 1");
    ASSERT_EQ(waitForExit(60000), 0) << "Exit asked to save the saved scene or did not end";
    ASSERT_NO_FATAL_FAILURE(startBlank(&dialog));
    ASSERT_NO_FATAL_FAILURE(
        openMenu(dialog.x - x_ + kRecentScenes[0], dialog.y - y_ + kRecentScenes[1]));
    picture("first-title-reopen.png", dialog.x - x_ - 150, dialog.y - y_ - 60, 594, 406);
    input("mousemove " + at(dialog.x, dialog.y, kFirstRecent[0], kFirstRecent[1]) + " click 1");
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(still());
    expectNoNotice("the reopened project");
    // Saved again without a name: the project reopened holds what was made.
    std::filesystem::remove(project);
    input("key ctrl+s");
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(shown("Save As")) << "the reopened project asked for a name";
    const std::string reopened = get(project);

    EXPECT_LE(inputs_, 30);
    EXPECT_EQ(inputs_, fontNotice ? 26 : 25) << "the road's inputs changed: the page counts them";

    // The title, its bevel and its gold, and the animation, before and after the new start.
    for (const std::string* file : {&saved, &reopened}) {
        SCOPED_TRACE(file == &saved ? "saved" : "reopened");
        EXPECT_EQ(firstTitle(*file), "HELLO 2027");
        const auto styles = blocks(*file, "ObjectXStyle");
        const auto letters = letterStyles(*file);
        EXPECT_EQ(letters.size(), 9u) << "not a letter for each character";
        for (const auto& [letter, style] : letters) {
            ASSERT_EQ(styles.count(style), 1u) << letter << " uses a missing style " << style;
            const std::string& block = styles.at(style);
            EXPECT_NE(block.find("perim \"Chiseled, Beveled\""), std::string::npos) << letter;
            EXPECT_NE(block.find("material \"Gold\""), std::string::npos) << letter;
            EXPECT_EQ(block.find("material \"defaultMtl\""), std::string::npos) << letter;
        }
    }
    // Saved again, the project keeps every member of its scene, the title's materials, styles
    // and animation as they were, and what it keeps beside the scene (the camera views among
    // it). Opening names the scene after its file, selects nothing and forgets which letter
    // object each character last had; the Object List's preview camera follows its panel.
    EXPECT_EQ(sceneMembers(reopened), sceneMembers(saved));
    for (const char* kind : {"MaterialX", "ObjectXStyle", "AnimTrack"}) {
        EXPECT_FALSE(blocks(saved, kind).empty()) << kind;
        EXPECT_TRUE(blocks(reopened, kind) == blocks(saved, kind)) << "a " << kind << " changed";
    }
    EXPECT_NE(besideScene(saved).find(" begin LumiCameraView\n"), std::string::npos);
    EXPECT_TRUE(besideScene(reopened) == besideScene(saved))
        << "what the project keeps beside its scene changed; reopened:\n"
        << besideScene(reopened).substr(0, 1500);
    EXPECT_EQ(globalFrame(reopened, "workFrameStart"), first);
    EXPECT_EQ(globalFrame(reopened, "workFrameEnd"), last);
    const auto countOf = [](const std::string& file, const std::string& what) {
        int n = 0;
        for (size_t at = file.find(what); at != std::string::npos; at = file.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_GT(countOf(saved, "begin AnimTransition\n"), 0) << "the preset made no transition";
    EXPECT_EQ(countOf(reopened, "begin AnimTransition\n"),
              countOf(saved, "begin AnimTransition\n"));
    EXPECT_EQ(countOf(reopened, "begin AnimPose\n"), countOf(saved, "begin AnimPose\n"));

    // The movie holds the work area's frames, and its last frame is the still of the end pose
    // that the developers' tool renders from the same project.
    ASSERT_TRUE(std::filesystem::exists(movie)) << "no movie beside the project";
    const auto probed = ff_test::probeVideo(movie, "nb_read_frames,width,height");
    const int frames = last - first + 1;
    EXPECT_EQ(probed.at("nb_read_frames"), std::to_string(frames));
    const int width = std::atoi(probed.at("width").c_str());
    const int height = std::atoi(probed.at("height").c_str());
    ASSERT_GT(width * height, 0);
    // The tool renders the work area's last two frames: a work area of one frame stands for the
    // rest of the animation, which had rendered two hundred frames more under the sanitizers.
    std::string still = saved;
    const std::string startKey = "workFrameStart " + std::to_string(first) + ".000000";
    ASSERT_NE(still.find(startKey), std::string::npos);
    still.replace(still.find(startKey), startKey.size(),
                  "workFrameStart " + std::to_string(last - 1) + ".000000");
    put(path("end.vlp"), still);
    put(path("end queue"),
        " begin RenderItemUnit\n  Selected 0\n  RenderStatus NotRendered\n"
        "  CompletedRenderStatus NotQueued\n  ProjectPath \"" +
            path("end.vlp") + "\"\n  OutputPath \"" + path("end") +
            "\"\n  OutputType PNG\n  OutputChunk 0\n\n  VariableIndex -1\n"
            " end RenderItemUnit\n");
    int status = -1;
    const std::string log = ff_test::runCommand(std::string(FF_FFDEV_PATH) + " render-queue " +
                                                    ff_test::quoted(path("end queue")) + " 2>&1",
                                                &status);
    ASSERT_EQ(status, 0) << log;
    char endName[32];
    std::snprintf(endName, sizeof endName, "end_%04d.png", last);
    const std::vector<uint8_t> pose = ff_test::decodeFrameRgba(path(endName), 0);
    const std::vector<uint8_t> lastFrame = ff_test::decodeFrameRgba(movie, frames - 1);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    ASSERT_EQ(pose.size(), bytes) << endName << " is not of the movie's size";
    ASSERT_EQ(lastFrame.size(), bytes) << "the movie's last frame did not decode";
    // The still keeps an alpha channel, the movie shows the background: the still is laid over
    // the movie's background colour (its first pixel) before the two are compared.
    int titlePixels = 0;
    double difference = 0;
    for (size_t i = 0; i < bytes; i += 4) {
        const double alpha = pose[i + 3] / 255.0;
        titlePixels += pose[i + 3] > 0;
        for (size_t c = 0; c < 3; ++c)
            difference +=
                std::abs(pose[i + c] * alpha + lastFrame[c] * (1 - alpha) - lastFrame[i + c]);
    }
    EXPECT_GT(titlePixels, width * height / 100) << "the end pose does not show the title";
    EXPECT_LT(difference / (3.0 * width * height), 3.0)
        << "the movie's last frame is not the end pose's still";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace first_title_x11_test
