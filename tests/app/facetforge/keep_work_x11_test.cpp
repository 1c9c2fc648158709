// What the user made stays whole through the roads that read and write the project behind the
// scene: a render of the queued project, a save made at any frame of a camera preset, and a save
// that fails. Every step is a real input into the running program (xdotool); the saved bytes
// tell what it did.

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/movie_tools.h"
#include "tests/support/program_window.h"
#include "tests/support/saved_project.h"
#include "tests/support/test_files.h"

namespace keep_work_x11_test {

using namespace program_window;
using saved_project::blocks;
using saved_project::globalFrame;

// The names the members of the project's scene are saved under, in the order they are saved.
std::vector<std::string> memberOrder(const std::string& project) {
    std::vector<std::string> names;
    const size_t first = project.find("\n begin SceneX\n");
    const size_t last = project.find("\n end SceneX\n");
    if (first == std::string::npos || last == std::string::npos) return names;
    const std::string key = "\n  begin ";
    for (size_t at = project.find(key, first); at != std::string::npos && at < last;
         at = project.find(key, at + 1)) {
        const size_t line = project.find('\n', at + 1);
        if (project.compare(line, 10, "\n   name \"") != 0) continue;
        const size_t close = project.find('"', line + 10);
        names.push_back(project.substr(line + 10, close - line - 10));
    }
    return names;
}

// Every name a member of the project's scene is saved under, with how often it is.
std::map<std::string, int> memberNames(const std::string& project) {
    std::map<std::string, int> names;
    for (const std::string& name : memberOrder(project))
        ++names[name];
    return names;
}

// Places in the main window (1180 x 924): the workspace bar's Animation and Rendering buttons, the
// timeline's preset menus (x, y and bottom edge), its first-frame, next-frame and last-frame
// buttons, the Batch Project Rendering tab, its "+P", "+" and "Render Projects" buttons, and
// the File menu with its Revert to Saved, Save Scene As, Exit, and Open Recent Scenes with the
// submenu's Clear Recent Scenes.
constexpr int kAnimationWorkspace[] = {439, 913};
constexpr int kRenderingWorkspace[] = {550, 913};
constexpr int kObjectAnimations[] = {284, 597, 606};
constexpr int kCameraAnimations[] = {571, 597, 606};
constexpr int kFirstFrame[] = {223, 626};
constexpr int kPlayWorkArea[] = {297, 626};
constexpr int kNextFrame[] = {368, 626};
constexpr int kLastFrame[] = {405, 626};
// The timeline's ruler at frame 51 of the bundled title's 90, in the middle of its fly-in, and the
// Main Camera view (left, top, width, height).
constexpr int kRulerAt51[] = {743, 659};
constexpr int kMainView[] = {290, 138, 255, 138};
constexpr int kBatchTab[] = {857, 45};
constexpr int kAddProject[] = {1095, 886};
constexpr int kAddFile[] = {1119, 886};
constexpr int kRenderProjects[] = {942, 69};
constexpr int kFileMenu[] = {20, 10};
constexpr int kSaveAs[] = {37, 139};
constexpr int kOpenRecent[] = {40, 72};
constexpr int kClearRecent[] = {350, 98};
constexpr int kRevert[] = {37, 179};
constexpr int kExit[] = {37, 279};
// The workspace bar's Modeling button; the tabs of the Light Editor and, in that workspace, of
// the Object List; the Light Editor's sphere and the Object List's preview (left, top, width,
// height).
constexpr int kModelingWorkspace[] = {220, 913};
constexpr int kLightEditorTab[] = {1069, 44};
constexpr int kObjectListTab[] = {924, 45};
constexpr int kLightingSphere[] = {40, 192, 110, 110};
constexpr int kObjectListPreview[] = {780, 100, 380, 170};
// In the start-up dialog "Create 3D Text"; in the 3D Text window OK.
constexpr int kCreateText[] = {144, 29};
constexpr int kTextOk[] = {944, 13};
// The 3D Preview's background picture button, and the Edit menu with its Clear Background.
constexpr int kBackgroundPicture[] = {375, 70};
constexpr int kEditMenu[] = {52, 10};
constexpr int kClearBackground[] = {100, 225};
// In the Main Camera's view a letter of the title; the Object Style Swatches' tab, its red
// style's swatch, its Swatch... menu and the menu's Delete Selected Object Styles.
constexpr int kTitleLetter[] = {634, 300};
constexpr int kStylesTab[] = {610, 44};
constexpr int kRedStyle[] = {191, 118};
constexpr int kSwatchMenu[] = {1108, 64};
constexpr int kDeleteStyles[] = {1146, 199};

class KeepWork : public ProgramWindowTest {
  protected:
    static bool shown(const std::string& name) {
        return !output(std::string(kWindowSearch) + "--onlyvisible --name '^" + name +
                       "$' 2>/dev/null")
                    .empty();
    }
    // Until a window of the name shows, within the time.
    static bool comes(const std::string& name, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!shown(name)) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    static bool gone(const std::string& name) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (shown(name)) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    // A click in the main window, then the wait until the program has handled it.
    void clickIn(const int* place) { ASSERT_NO_FATAL_FAILURE(clickAt(place[0], place[1])); }
    // A notice the program gives once a run (a font it stands in for) is answered when it comes.
    void answerFontNotice() {
        if (comes("Attention !", 3000)) {
            ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
            ASSERT_TRUE(gone("Attention !"));
        }
        ASSERT_TRUE(waitForIdle());
    }
    // An item of a preset menu of the timeline: its list opens below the control, or above it
    // when it does not fit, and holds `before` rows of 18 pixels and `separators` of 8 above the
    // item. The preset's play is stopped: while it plays on a loaded machine the program may
    // never rest, and the next input would wait for a rest that does not come.
    void choosePreset(const int* control, int rows, int before, int separators) {
        const std::vector<plat::Rgb> shot = capture(x_, y_, width_, height_);
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(control[0], control[1]) + " click 1"));
        ASSERT_TRUE(program_window::waitForChange(shot, x_, y_, width_, height_))
            << "the click opened no menu";
        const int height = 2 + rows * 18 + separators * 8;
        const int top =
            y_ + control[2] + height <= plat::screenHeight() ? control[2] : control[2] - height;
        ASSERT_NO_FATAL_FAILURE(click(control[0] - 40, top + 2 + before * 18 + separators * 8 + 9));
        stopPlaying(kPlayWorkArea[0], kPlayWorkArea[1]);
        ASSERT_TRUE(waitForIdle());
        ASSERT_NE(markValue("playing"), 1) << "the preset's play goes on";
    }
    static int presets(const char* category) {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::string(FF_SUPPORT_DIR) + "/Animator Presets/" + category))
            n += entry.is_regular_file();
        return n;
    }
    // From a blank start: the text "AB", Object Animations > Drop In and Camera Animations > Push
    // In (the camera's track goes before the text's), then saved under the name (Save As).
    void makeATitleWithACameraPreset(const std::string& project) {
        start("");
        ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
        // The start-up dialog is the other window of the name (294 x 286).
        WindowPlace place;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (place.width != 294 && std::chrono::steady_clock::now() < until) {
            const std::string ids =
                output(std::string(kWindowSearch) + "--name '^Facetforge$' 2>/dev/null");
            for (size_t from = 0; from < ids.size() && place.width != 294;) {
                const size_t end = std::min(ids.find('\n', from), ids.size());
                const WindowPlace candidate = windowPlace(ids.substr(from, end - from));
                if (candidate.width == 294 && candidate.height == 286) place = candidate;
                from = end + 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_EQ(place.width, 294) << "no start-up dialog";
        ASSERT_TRUE(program_window::waitForStill(place.x, place.y, 294, 286));
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(place.x + kCreateText[0]) +
                                        " " + std::to_string(place.y + kCreateText[1]) +
                                        " click 1"));
        const std::string text = openedTextWindow();
        ASSERT_FALSE(text.empty()) << "Create 3D Text opened no 3D Text window";
        const WindowPlace textPlace = windowPlace(text);
        ASSERT_TRUE(program_window::waitForStill(textPlace.x, textPlace.y, textPlace.width, 95));
        ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 60 AB"));
        // The keys and the click reach the window in the order they were given.
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(textPlace.x + kTextOk[0]) +
                                        " " + std::to_string(textPlace.y + kTextOk[1]) +
                                        " click 1"));
        ASSERT_TRUE(gone("3D Text"));
        ASSERT_TRUE(waitForIdle());

        ASSERT_NO_FATAL_FAILURE(clickIn(kAnimationWorkspace));
        // Object presets: three pose items, four submenus, two separators, then the presets.
        ASSERT_NO_FATAL_FAILURE(
            choosePreset(kObjectAnimations, 7 + presets("Object Animations"), 7, 2));
        // Camera presets: one pose item, four submenus, two separators; Push In is the third.
        ASSERT_NO_FATAL_FAILURE(
            choosePreset(kCameraAnimations, 5 + presets("Camera Animations"), 7, 2));
        ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+s"));
        ASSERT_FALSE(waitForWindow("^Save As$").empty()) << "Control+S asked no name";
        ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + project + "'"));
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(gone("Save As"));
        ASSERT_TRUE(waitForIdle());
        const std::string saved = get(project);
        ASSERT_NE(saved.find("\n    Char 65\n"), std::string::npos) << "no A was typed";
        ASSERT_NE(saved.find("\n    Char 66\n"), std::string::npos) << "no B was typed";
        const auto tracks = blocks(saved, "AnimTrack");
        ASSERT_EQ(tracks.count("Camera Track_AnimTrack"), 1u) << "no camera track was made";
        ASSERT_LT(saved.find("name \"Camera Track_AnimTrack\""),
                  saved.find("name \"Objects_AnimTrack\""))
            << "the camera track does not stand first";
    }
    // The movie's name and the codec's settings a project added to the queue asks for, each
    // answered as offered.
    void acceptTheMovieQuestions() {
        ASSERT_FALSE(waitForWindow("^Save As$").empty()) << "no name asked for the movie";
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_FALSE(waitForWindow("^Compression Settings$").empty()) << "no codec settings asked";
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(gone("Compression Settings"));
        ASSERT_TRUE(waitForIdle());
    }
    // The batch queue's file in the test's home.
    std::string queueFile() {
        return path("home/config/Velloran/Velloran Facetforge " + std::to_string(FF_VERSION_MAJOR) +
                    " Batch Render List");
    }
    // Control+S of a project that has its name; what the file then holds.
    std::string saveAgain(const std::string& project) {
        std::filesystem::remove(project);
        xdotool("key ctrl+s");
        if (!waitForIdle()) return "";
        return std::filesystem::exists(project) ? get(project) : "";
    }
    // Control+O of the project's file, and the wait until the program has read it.
    void openAgain(const std::string& project) {
        ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+o"));
        ASSERT_FALSE(waitForWindow("^Select Stridemaker Scene file$").empty()) << "no file window";
        ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + project + "'"));
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(gone("Select Stridemaker Scene file"));
        ASSERT_TRUE(waitForIdle());
    }
    // File > Exit. The click on Exit goes without xdotool's round trip: the program may end
    // while xdotool asks about the window under the pointer, which then fails.
    void chooseExit() {
        ASSERT_NO_FATAL_FAILURE(clickIn(kFileMenu));
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kExit[0]) + " " +
                                        std::to_string(y_ + kExit[1]) + " click 1"));
    }
};

// The queued project is the open one, and a copy of it under another name is queued after it:
// each render reads its file, and the program opens the user's project again afterwards. The
// camera track stands before the text's, and neither it nor its null takes the text's name
// ("Objects"), as they did on every reading; saved again, the project keeps its members, names
// and tracks, and every byte it held opened again just before the render.
TEST_F(KeepWork, ARenderOfTheOpenProjectKeepsItsMembersAndTheirNames) {
    const std::string project = path("ab.vlp");
    ASSERT_NO_FATAL_FAILURE(makeATitleWithACameraPreset(project));
    ASSERT_NO_FATAL_FAILURE(clickIn(kLastFrame));
    const std::string before = saveAgain(project);
    ASSERT_FALSE(before.empty());
    put(path("copy.vlp"), before);

    ASSERT_NO_FATAL_FAILURE(clickIn(kRenderingWorkspace));
    ASSERT_NO_FATAL_FAILURE(clickIn(kBatchTab));
    // The open project ("+P"), then the copy ("+", its file asked for): each movie beside its
    // project under the name offered, the codec's settings as offered.
    for (const int* add : {kAddProject, kAddFile}) {
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(add[0], add[1]) + " click 1"));
        if (add == kAddFile) {
            ASSERT_FALSE(waitForWindow("^Open$").empty()) << "+ asked for no project";
            ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + path("copy.vlp") + "'"));
            ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
            ASSERT_TRUE(gone("Open"));
        }
        ASSERT_NO_FATAL_FAILURE(acceptTheMovieQuestions());
    }
    const std::string queue = queueFile();
    const auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    ASSERT_EQ(count(get(queue), "RenderStatus NotRendered"), 2) << get(queue);
    // The run ends by opening the user's project again, and an open changes some lines by itself:
    // each panel frames its own camera afresh as it takes the scene, and the letters forget which
    // of the typed ones they were. The project opened here first (saved as the window stands, so
    // that it opens in this workspace), the render changes nothing more.
    ASSERT_FALSE(saveAgain(project).empty());
    ASSERT_NO_FATAL_FAILURE(openAgain(project));
    const std::string opened = saveAgain(project);
    ASSERT_FALSE(opened.empty());
    ASSERT_NO_FATAL_FAILURE(
        xdotool("mousemove " + at(kRenderProjects[0], kRenderProjects[1]) + " click 1"));
    const auto rendered = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (count(get(queue), "RenderStatus RenderedOK") < 2 &&
           get(queue).find("RenderStatus RenderedError") == std::string::npos &&
           std::chrono::steady_clock::now() < rendered)
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(count(get(queue), "RenderStatus RenderedOK"), 2) << get(queue);
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(shown("Attention !")) << "the render gave a notice";
    ASSERT_TRUE(std::filesystem::exists(path("ab.mov")));
    ASSERT_TRUE(std::filesystem::exists(path("copy.mov")));
    EXPECT_EQ(get(path("copy.vlp")), before) << "the render wrote to the queued project";

    const std::string after = saveAgain(project);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(difference(after, opened), "") << "the render changed the open project";
    for (const std::string* file : {&before, &after}) {
        SCOPED_TRACE(file == &before ? "before the render" : "after the render");
        for (const auto& [name, times] : memberNames(*file))
            EXPECT_EQ(times, 1) << "two members are named \"" << name << "\"";
        const auto nulls = memberNames(*file);
        EXPECT_EQ(nulls.count("Camera Track"), 1u);
        EXPECT_EQ(nulls.count("Objects"), 1u);
    }
    const auto tracks = blocks(after, "AnimTrack");
    EXPECT_TRUE(tracks == blocks(before, "AnimTrack")) << "a track changed";
    ASSERT_EQ(tracks.count("Camera Track_AnimTrack"), 1u);
    EXPECT_NE(tracks.at("Camera Track_AnimTrack").find("trackNode \"Camera Track\""),
              std::string::npos);
    EXPECT_EQ(memberNames(after), memberNames(before));
}

// The bundled title queued at a size whose frames take a while, and Escape held once the first
// frames are in the movie: the render stops in the frame it is on (the queue's frames once ran
// without looking at the key, so that neither Escape nor the button stopped it before its last
// frame), the row tells a partial render, and the movie of the frames done is closed and plays.
// The project's file stays as it was, and the open scene keeps its members and tracks.
TEST_F(KeepWork, AQueuedRenderStoppedByEscapeLeavesAMovieOfTheFramesDone) {
    if (!ff_test::haveFfmpegTools()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    std::string bytes = get(std::string(FF_EXAMPLES_DIR) + "/title.vlp");
    const std::string size = "\n RenderSize 640 360\n";
    const size_t at = bytes.find(size);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, size.size(), "\n RenderSize 1920 1080\n");
    const std::string project = path("stop.vlp");
    put(project, bytes);
    start(project);
    ASSERT_TRUE(findWindow()) << "the project did not open";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    const std::string before = saveAgain(project);
    ASSERT_FALSE(before.empty());

    ASSERT_NO_FATAL_FAILURE(clickIn(kRenderingWorkspace));
    ASSERT_NO_FATAL_FAILURE(clickIn(kBatchTab));
    ASSERT_NO_FATAL_FAILURE(
        xdotool("mousemove " + this->at(kAddProject[0], kAddProject[1]) + " click 1"));
    ASSERT_NO_FATAL_FAILURE(acceptTheMovieQuestions());
    const std::string queue = queueFile();
    const auto status = [&queue] {
        const std::string text = get(queue);
        const size_t from = text.find("RenderStatus ");
        return from == std::string::npos
                   ? std::string()
                   : text.substr(from + 13, text.find('\n', from) - from - 13);
    };
    ASSERT_EQ(status(), "NotRendered") << get(queue);

    // The click goes without xdotool's round trip: the program renders from the click on.
    ASSERT_NO_FATAL_FAILURE(
        xdotool("mousemove " + this->at(kRenderProjects[0], kRenderProjects[1]) + " click 1"));
    // The movie grows under its temporary name; its first frames are in once it holds more than
    // its header.
    const std::string movie = path("stop.mov");
    const std::string growing = path(".partial-stop.mov");
    const auto framed = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    std::error_code error;
    while (
        (!std::filesystem::exists(growing) || std::filesystem::file_size(growing, error) < 1000) &&
        status() != "RenderedOK" && std::chrono::steady_clock::now() < framed)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(status(), "Rendering") << "no frame was written while the render ran";
    // Held as a user holds it, until the row says how the render ended.
    ASSERT_NO_FATAL_FAILURE(xdotool("keydown Escape"));
    const auto stopped = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (status() == "Rendering" && std::chrono::steady_clock::now() < stopped)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NO_FATAL_FAILURE(xdotool("keyup Escape"));
    ASSERT_EQ(status(), "RenderedPartial") << "Escape did not stop the render";
    ASSERT_TRUE(waitForIdle());

    ASSERT_TRUE(std::filesystem::exists(movie)) << "no movie of the frames done";
    EXPECT_FALSE(std::filesystem::exists(growing));
    const int frames =
        std::atoi(ff_test::probeVideo(movie, "nb_read_frames")["nb_read_frames"].c_str());
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 90) << "every frame was rendered";
    EXPECT_EQ(ff_test::decodeErrors(movie), "");
    EXPECT_EQ(get(project), before) << "the render wrote to the project";
    const std::string after = saveAgain(project);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(memberNames(after), memberNames(before));
    EXPECT_TRUE(blocks(after, "AnimTrack") == blocks(before, "AnimTrack")) << "a track changed";
}

// A title with a camera preset, opened again, each time in a program of its own from one making
// of the title. Opened as Save As wrote it: the preset's track null stands after the text's
// members in the object list, as reading the project puts it (it stood first until the project
// was opened again, and every save, open and save moved it). Saved at frame 17, in the middle of
// the camera's push: at the last frame the camera stands where it stood there before the save,
// as when the save was made at the last frame (the poses a file holds place the camera; the
// frame it was saved at does not). A click in the Main Camera view there records no view of the
// camera the track places: the project keeps the view it was saved with (the track read from the
// file once did not count as placing the camera, and the click recorded the push's framing at
// frame 17 with no undo level).
TEST_F(KeepWork, ACameraPresetOpenedAgainKeepsItsTracksPlaceAndItsEnd) {
    const std::string project = path("push.vlp");
    ASSERT_NO_FATAL_FAILURE(makeATitleWithACameraPreset(project));
    const std::string saved = get(project);
    // Save As left no history: Exit asks nothing.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(markValue("undo"), 0);
    EXPECT_EQ(markValue("undo", 1), 0);
    ASSERT_NO_FATAL_FAILURE(clickIn(kFirstFrame));
    for (int i = 0; i < 17; ++i)
        ASSERT_NO_FATAL_FAILURE(clickIn(kNextFrame));
    const std::string at17 = saveAgain(project);
    ASSERT_EQ(globalFrame(at17, "currFrame"), 17);
    ASSERT_NO_FATAL_FAILURE(clickIn(kLastFrame));
    const std::string atEnd = saveAgain(project);
    const int last = globalFrame(atEnd, "currFrame");
    ASSERT_GT(last, 17);
    const auto camera = [](const std::string& file) {
        const auto cameras = blocks(file, "CameraX");
        return cameras.count("dflt_cam") != 0 ? cameras.at("dflt_cam") : std::string();
    };
    ASSERT_NE(camera(at17), camera(atEnd)) << "the preset did not move the camera";
    ASSERT_NO_FATAL_FAILURE(chooseExit());
    ASSERT_EQ(waitForExit(60000), 0) << "Exit asked to save a saved scene or did not end";

    {
        SCOPED_TRACE("the track's place");
        put(project, saved);
        start(project);
        ASSERT_TRUE(findWindow()) << "the saved project did not open";
        ASSERT_NO_FATAL_FAILURE(answerFontNotice());
        const std::string reopened = saveAgain(project);
        const std::vector<std::string> order = memberOrder(saved);
        const auto null = std::find(order.begin(), order.end(), "Camera Track");
        ASSERT_NE(null, order.end()) << "no camera track null was saved";
        EXPECT_LT(std::find(order.begin(), order.end(), "Objects"), null);
        EXPECT_EQ(memberOrder(reopened), order);
        stopProgram();
    }

    SCOPED_TRACE("the camera at the end");
    put(project, at17);
    start(project);
    ASSERT_TRUE(findWindow()) << "the saved project did not open";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    ASSERT_NO_FATAL_FAILURE(clickIn(kAnimationWorkspace));
    ASSERT_EQ(markValue("frame"), 17);
    ASSERT_NO_FATAL_FAILURE(
        clickAt(kMainView[0] + kMainView[2] / 2, kMainView[1] + kMainView[3] / 2));
    ASSERT_NO_FATAL_FAILURE(clickIn(kLastFrame));
    const std::string reopened = saveAgain(project);
    ASSERT_EQ(globalFrame(reopened, "currFrame"), last);
    EXPECT_EQ(camera(reopened), camera(atEnd));
    const auto currentView = [](const std::string& file) {
        const size_t at = file.find("Name \"##LumiCurrentCameraView##\"");
        return at == std::string::npos ? std::string()
                                       : file.substr(at, file.find("end LumiCameraView", at) - at);
    };
    ASSERT_NE(currentView(at17), "");
    EXPECT_EQ(currentView(reopened), currentView(at17))
        << "the click recorded the view the track places";
}

// The bundled title at the first frame of its transition, whose start for the F is written to
// more digits than the program writes it: opened and saved, then opened and saved again, its
// objects keep their bytes. The letters came back with six significant digits (48.938700 for
// 48.938692) from a transition's start, which a save writes that way.
TEST_F(KeepWork, ATitleOpenedAndSavedTwiceKeepsItsPlacements) {
    std::string bytes = get(std::string(FF_EXAMPLES_DIR) + "/title.vlp");
    const auto replace = [&bytes](const std::string& from, const std::string& to) {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    };
    ASSERT_NO_FATAL_FAILURE(replace("currFrame 89.000000", "currFrame 30.000000"));
    ASSERT_NO_FATAL_FAILURE(replace("startTranslate 48.9387 -219.352 283.29",
                                    "startTranslate 48.938692 -219.352216 283.290410"));
    const std::string project = path("twice.vlp");
    put(project, bytes);
    const auto openAndSave = [&](std::string& saved) {
        start(project);
        ASSERT_TRUE(findWindow()) << "the project did not open";
        ASSERT_NO_FATAL_FAILURE(answerFontNotice());
        saved = saveAgain(project);
        ASSERT_FALSE(saved.empty()) << "Control+S saved nothing";
        ASSERT_NO_FATAL_FAILURE(chooseExit());
        ASSERT_EQ(waitForExit(60000), 0) << "Exit asked to save a saved scene or did not end";
    };
    std::string first, second;
    ASSERT_NO_FATAL_FAILURE(openAndSave(first));
    ASSERT_NO_FATAL_FAILURE(openAndSave(second));
    const auto letters = blocks(first, "ObjectX");
    ASSERT_EQ(letters.count("TextBlock F"), 1u);
    EXPECT_NE(letters.at("TextBlock F").find("translate 48.938700 -219.352000 283.290000"),
              std::string::npos)
        << "the F does not stand at the start of the transition";
    EXPECT_EQ(blocks(second, "ObjectX"), letters);
    EXPECT_EQ(blocks(second, "ObjectP"), blocks(first, "ObjectP"));
}

// The bundled title saved at its first frame, at frame 51 in the middle of its fly-in (a click on
// the time ruler) and at frame 60: a save holds the letters where the frame shown puts them, and
// the project opened again places them by its tracks at that frame, so that each of the three,
// opened and shown at frame 51, saves the bytes and shows the view of the program that saved them
// there. The Object List's preview camera aside: the list frames its preview afresh on the scene
// it takes, placed at the frame the file was saved at.
TEST_F(KeepWork, ATitleSavedAtAnyFrameOpensTheSame) {
    const std::string project = path("frames.vlp");
    put(project, get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
    const auto open = [&] {
        start(project);
        ASSERT_TRUE(findWindow()) << "the project did not open";
        ASSERT_NO_FATAL_FAILURE(answerFontNotice());
        ASSERT_NO_FATAL_FAILURE(clickIn(kAnimationWorkspace));
    };
    const auto view = [this] {
        return capture(x_ + kMainView[0], y_ + kMainView[1], kMainView[2], kMainView[3]);
    };
    const auto withoutPreviewCamera = [](std::string file) {
        const size_t name = file.find("\n   name \"|ObjectPreviewCam\"\n");
        if (name == std::string::npos) return file;
        const size_t begin = file.rfind("\n  begin CameraX\n", name);
        return file.erase(begin, file.find("\n  end CameraX\n", name) - begin);
    };
    const auto letter = [](const std::string& file, const std::string& name) {
        const auto objects = blocks(file, "ObjectX");
        return objects.count(name) != 0 ? objects.at(name) : std::string();
    };

    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(clickIn(kFirstFrame));
    const std::string atFirst = saveAgain(project);
    ASSERT_EQ(globalFrame(atFirst, "currFrame"), 0);
    ASSERT_NO_FATAL_FAILURE(clickIn(kRulerAt51));
    const std::string at51 = saveAgain(project);
    ASSERT_EQ(globalFrame(at51, "currFrame"), 51);
    ASSERT_TRUE(still());
    const std::vector<plat::Rgb> shown51 = view();
    for (int i = 0; i < 9; ++i)
        ASSERT_NO_FATAL_FAILURE(clickIn(kNextFrame));
    const std::string at60 = saveAgain(project);
    ASSERT_EQ(globalFrame(at60, "currFrame"), 60);
    ASSERT_NE(letter(atFirst, "TextBlock F"), "");
    ASSERT_NE(letter(atFirst, "TextBlock F"), letter(at60, "TextBlock F"))
        << "the letters stand alike at the first frame and the title's";
    stopProgram();

    for (const std::string* saved : {&atFirst, &at51, &at60}) {
        SCOPED_TRACE("saved at frame " + std::to_string(globalFrame(*saved, "currFrame")));
        put(project, *saved);
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(clickIn(kRulerAt51));
        ASSERT_EQ(markValue("frame"), 51);
        ASSERT_TRUE(still());
        EXPECT_TRUE(samePixels(view(), shown51)) << "the view at frame 51 differs";
        EXPECT_EQ(difference(withoutPreviewCamera(saveAgain(project)), withoutPreviewCamera(at51)),
                  "");
        stopProgram();
    }
}

// The Light Editor's sphere and the Object List's preview look through cameras of their own that
// the panels place whenever they draw or take a scene: the sphere from where the main camera
// looks, the preview at its three-quarter view framed on the objects. A project's lines for them
// hold the panels' last placing and are never shown: the bundled title opened with both cameras
// moved elsewhere in its file shows the two panels as the title does and saves the same cameras.
TEST_F(KeepWork, APanelsOwnCameraIsPlacedByThePanelNotByTheFile) {
    const std::string title = get(std::string(FF_EXAMPLES_DIR) + "/title.vlp");
    const char* const cameras[] = {"lighting_cam", "|ObjectPreviewCam"};
    const auto cameraBlock = [](const std::string& file, const std::string& name) {
        const size_t at = file.find("\n   name \"" + name + "\"\n");
        return at == std::string::npos ? std::string()
                                       : file.substr(at, file.find("\n  end CameraX\n", at) - at);
    };
    // Everything that places a camera: where it stands, looks and how it turns.
    const std::pair<const char*, const char*> placings[] = {
        {"\n   translate ", "-900.0 1400.0 -2200.0"},
        {"\n   rotate ", "40.0 -150.0 10.0"},
        {"\n   eye ", "-900.0 1400.0 -2200.0"},
        {"\n   target ", "120.0 -80.0 40.0"},
        {"\n   distance ", "2700.0"},
        {"\n   tumble-left-right ", "-150.0"},
        {"\n   tumble-up-down ", "40.0"},
        {"\n   roll ", "10.0"}};
    std::string moved = title;
    for (const char* camera : cameras) {
        const std::string block = cameraBlock(title, camera);
        ASSERT_NE(block, "") << camera;
        std::string other;
        for (size_t from = 0; from < block.size();) {
            const size_t end = std::min(block.find('\n', from + 1), block.size());
            std::string line = block.substr(from, end - from);
            for (const auto& [key, value] : placings)
                if (line.rfind(key, 0) == 0) line = key + std::string(value);
            other += line;
            from = end;
        }
        ASSERT_NE(other, block);
        moved.replace(moved.find(block), block.size(), other);
    }
    struct Shown {
        std::vector<plat::Rgb> sphere, preview;
        std::string saved;
    };
    const std::string project = path("cameras.vlp");
    const auto open = [&](const std::string& bytes, Shown& shown) {
        put(project, bytes);
        start(project);
        ASSERT_TRUE(findWindow()) << "the project did not open";
        ASSERT_NO_FATAL_FAILURE(answerFontNotice());
        const auto part = [this](const int* r) {
            return capture(x_ + r[0], y_ + r[1], r[2], r[3]);
        };
        ASSERT_NO_FATAL_FAILURE(clickIn(kLightEditorTab));
        ASSERT_TRUE(still());
        shown.sphere = part(kLightingSphere);
        ASSERT_NO_FATAL_FAILURE(clickIn(kModelingWorkspace));
        ASSERT_NO_FATAL_FAILURE(clickIn(kObjectListTab));
        ASSERT_TRUE(still());
        shown.preview = part(kObjectListPreview);
        shown.saved = saveAgain(project);
        ASSERT_FALSE(shown.saved.empty()) << "Control+S saved nothing";
        stopProgram();
    };
    Shown asTitle, asMoved;
    ASSERT_NO_FATAL_FAILURE(open(title, asTitle));
    ASSERT_NO_FATAL_FAILURE(open(moved, asMoved));
    EXPECT_TRUE(samePixels(asMoved.sphere, asTitle.sphere)) << "the Light Editor's sphere differs";
    EXPECT_TRUE(samePixels(asMoved.preview, asTitle.preview))
        << "the Object List's preview differs";
    for (const char* camera : cameras)
        EXPECT_EQ(
            difference(cameraBlock(asMoved.saved, camera), cameraBlock(asTitle.saved, camera)), "")
            << camera;
}

// A folder the save cannot write to: a read-only file system, or a full one (both need root to
// make; without it a folder of mode 0555 stands for the read-only one and the full one cannot be
// made). Unmounted when the test ends.
class UnwritableFolder {
  public:
    UnwritableFolder(const std::string& folder, const std::string& project,
                     const std::string& bytes, bool full)
        : folder_(folder) {
        std::filesystem::create_directories(folder);
        if (geteuid() != 0) {
            if (full) return;
            write(project, bytes);
            std::filesystem::permissions(folder, std::filesystem::perms(0555));
            made_ = true;
            return;
        }
        // A full one holds the project and less than a page more.
        const std::string size = full ? std::to_string(bytes.size() + 2048) : "4m";
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) return;
        mounted_ = true;
        write(project, bytes);
        if (!full && mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return;
        made_ = true;
    }
    ~UnwritableFolder() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
    }
    bool made() const { return made_; }

  private:
    static void write(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string folder_;
    bool mounted_ = false;
    bool made_ = false;
};

// A save that fails says why and keeps the old file; the scene stays changed: Exit and New ask,
// and a Yes whose save fails again keeps the program and the scene. Save As into the folder fails
// the same way, and so does Collect Files, which saves first and then keeps the scene and collects
// nothing; Revert to Saved brings the old file back, and then Exit asks nothing.
TEST_F(KeepWork, AFailedSaveLeavesTheSceneChanged) {
    const std::string bytes = get(path("p.vlp"));
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full file system" : "a read-only one");
        const std::string folder = path(full ? "full" : "readonly");
        const std::string project = folder + "/p.vlp";
        const UnwritableFolder unwritable(folder, project, bytes, full);
        // A tmpfs mount needs root, which the setup's machines and CI run as.
        ASSERT_TRUE(unwritable.made())
            << "no " << (full ? "full" : "read-only") << " folder could be made at " << folder
            << " (mounting a tmpfs needs root)";
        start(project);
        ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
        ASSERT_NO_FATAL_FAILURE(answerFontNotice());
        const int objects = markValue("objects");
        ASSERT_NO_FATAL_FAILURE(key("ctrl+p"));
        const int made = markValue("objects");
        ASSERT_GT(made, objects) << "Control+P made no sphere";

        const auto failsWithANotice = [this](const std::string& input) {
            ASSERT_NO_FATAL_FAILURE(xdotool(input));
            ASSERT_TRUE(comes("Attention !", 30000)) << input << ": the failed save said nothing";
            ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
            ASSERT_TRUE(gone("Attention !"));
            ASSERT_TRUE(waitForIdle());
        };
        ASSERT_NO_FATAL_FAILURE(failsWithANotice("key ctrl+s"));
        EXPECT_EQ(get(project), bytes) << "the failed save changed the old file";
        // Save As into the same folder fails alike and leaves no file there.
        ASSERT_NO_FATAL_FAILURE(clickIn(kFileMenu));
        ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(kSaveAs[0], kSaveAs[1]) + " click 1"));
        ASSERT_FALSE(waitForWindow("^Save As$").empty()) << "Save Scene As asked no name";
        ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + folder + "/other.vlp'"));
        ASSERT_NO_FATAL_FAILURE(failsWithANotice("key Return"));
        EXPECT_FALSE(std::filesystem::exists(folder + "/other.vlp"));
        // Collect Files: the scene stays, not read again from the old file.
        ASSERT_NO_FATAL_FAILURE(failsWithANotice("key ctrl+shift+c"));
        EXPECT_EQ(markValue("objects"), made) << "Collect Files let the scene go";
        EXPECT_FALSE(std::filesystem::exists(folder + "/p Folder"));
        EXPECT_EQ(get(project), bytes);

        // Exit and New ask; Yes saves, fails again, and the program goes on with the scene.
        for (const bool exiting : {true, false}) {
            SCOPED_TRACE(exiting ? "File > Exit" : "Control+N");
            if (exiting)
                ASSERT_NO_FATAL_FAILURE(chooseExit());
            else
                ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+n"));
            ASSERT_TRUE(comes("Velloran", 30000)) << "a scene that was not saved was let go";
            ASSERT_NO_FATAL_FAILURE(failsWithANotice("key Return"));
            EXPECT_EQ(waitForExit(500), -1) << "the program ended";
            EXPECT_EQ(markValue("objects"), made) << "the scene was emptied";
        }
        EXPECT_EQ(get(project), bytes);

        // Revert to Saved: the old file is open again, with nothing to lose.
        ASSERT_NO_FATAL_FAILURE(clickIn(kFileMenu));
        ASSERT_NO_FATAL_FAILURE(click(kRevert[0], kRevert[1]));
        ASSERT_TRUE(comes("Velloran", 30000)) << "Revert asked nothing";
        ASSERT_NO_FATAL_FAILURE(key("Return"));
        ASSERT_TRUE(gone("Velloran"));
        ASSERT_TRUE(waitForIdle());
        EXPECT_EQ(markValue("objects"), objects) << "Revert did not bring the saved scene back";
        ASSERT_NO_FATAL_FAILURE(chooseExit());
        EXPECT_EQ(waitForExit(60000), 0) << "Exit after Revert asked or did not end";
        stopProgram();
    }
}

// Saved under another name, the project is named after its new file, as opening that file names
// it: Control+S then writes what the new file, opened and saved again, writes. The scene kept the
// old file's name (its `name` line) until it was opened again.
TEST_F(KeepWork, SaveAsNamesTheProjectAfterItsNewFile) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    const std::string renamed = path("renamed.vlp");
    ASSERT_NO_FATAL_FAILURE(clickIn(kFileMenu));
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(kSaveAs[0], kSaveAs[1]) + " click 1"));
    ASSERT_FALSE(waitForWindow("^Save As$").empty()) << "Save Scene As asked no name";
    ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + renamed + "'"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(gone("Save As"));
    ASSERT_TRUE(waitForIdle());
    const std::string sceneName = "\n begin SceneX\n  name \"renamed.vlp\"\n";
    EXPECT_NE(get(renamed).find(sceneName), std::string::npos) << "Save As kept the old name";
    const std::string saved = saveAgain(renamed);
    EXPECT_NE(saved.find(sceneName), std::string::npos) << "Control+S wrote the old name";
    ASSERT_NO_FATAL_FAILURE(chooseExit());
    ASSERT_EQ(waitForExit(60000), 0) << "Exit asked to save a saved scene or did not end";

    start(renamed);
    ASSERT_TRUE(findWindow()) << "the saved project did not open";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    EXPECT_TRUE(saveAgain(renamed) == saved)
        << "opened again and saved, the file differs from what Control+S wrote after Save As";
}

// File > Open Recent Scenes > Clear Recent Scenes saves the preferences, which is no save of the
// scene: Exit still asks, and No leaves the project's file as it was.
TEST_F(KeepWork, APreferenceSaveLeavesTheSceneChanged) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    ASSERT_NO_FATAL_FAILURE(key("ctrl+p"));
    const std::string prefs = path("home/config/Velloran/Velloran Facetforge " +
                                   std::to_string(FF_VERSION_MAJOR) + " Prefs");
    ASSERT_NO_FATAL_FAILURE(clickIn(kFileMenu));
    // Along the submenu's row into it, then down to its last item.
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(kOpenRecent[0], kOpenRecent[1])));
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + at(kClearRecent[0], kOpenRecent[1])));
    ASSERT_TRUE(waitForIdle());
    ASSERT_NO_FATAL_FAILURE(clickAt(kClearRecent[0], kClearRecent[1]));
    EXPECT_EQ(get(prefs).find(path("p.vlp")), std::string::npos) << "the recent list stayed";
    ASSERT_NO_FATAL_FAILURE(chooseExit());
    const std::string question = program_window::shownWindow("Velloran", 30000);
    ASSERT_FALSE(question.empty()) << "a scene that was not saved was let go";
    ASSERT_TRUE(program_window::pressAlertSecondButton(question));
    EXPECT_EQ(waitForExit(60000), 0);
    EXPECT_EQ(get(path("p.vlp")), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
}

// A picture moved away and skipped when the project opens is saved with the missing-picture card
// as its thumbnail; put back, it gives the project its own thumbnail again (the card read back
// stayed for good, shown and saved as the picture's).
TEST_F(KeepWork, APictureSkippedAndPutBackTakesItsOwnThumbnailAgain) {
    const std::string picture = path("pictures/pic.png");
    const std::string away = path("pic-away.png");
    put(picture, get(std::string(FF_EXAMPLES_DIR) + "/materials-image.png"));
    const std::string project = path("p.vlp");
    // The thumbnail lines of the image file block that names the picture.
    const auto thumbnail = [&picture](const std::string& file) {
        for (const auto& [name, block] : blocks(file, "ImageFile")) {
            if (block.find(picture) == std::string::npos) continue;
            const size_t at = block.find("ThumbnailSize");
            return at == std::string::npos ? std::string("none") : block.substr(at);
        }
        return std::string();
    };
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    ASSERT_NO_FATAL_FAILURE(clickIn(kBackgroundPicture));
    ASSERT_FALSE(waitForWindow("^Select An Image$", true).empty()) << "no picture chooser";
    ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + picture + "'"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(gone("Select An Image"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(thumbnail(saveAgain(project)).empty()) << "no picture was chosen";
    stopProgram();

    std::filesystem::rename(picture, away);
    start();
    const std::string locate = program_window::shownWindow("Locate file", 60000);
    ASSERT_FALSE(locate.empty()) << "the moved picture was not asked for";
    // Skip stands at the right of the dialog's bottom row.
    const WindowPlace inside = program_window::insidePlace(locate);
    ASSERT_GT(inside.width, 0);
    ASSERT_TRUE(program_window::waitForStill(inside.x, inside.y, inside.width, inside.height));
    ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(inside.x + inside.width - 48) +
                                    " " + std::to_string(inside.y + inside.height - 24) +
                                    " click 1"));
    ASSERT_TRUE(gone("Locate file"));
    ASSERT_TRUE(findWindow()) << "the project did not open";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    const std::string card = thumbnail(saveAgain(project));
    ASSERT_NE(card.find("ThumbnailSize 37 32"), std::string::npos) << "no card was saved";
    stopProgram();

    std::filesystem::rename(away, picture);
    start();
    ASSERT_TRUE(findWindow()) << "the project did not open";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    const std::string own = thumbnail(saveAgain(project));
    ASSERT_FALSE(own.empty()) << "the picture was lost";
    // Compared whole: the JPEG bytes would fill the failure's message.
    EXPECT_TRUE(own != card) << "the picture put back kept the missing-picture card";
}

// Removing a swatch purges the scene and lets its undo levels go, which is no save of the scene:
// the title deleted before it is still offered for saving at Exit, and No leaves the project's
// file as it was (Exit had ended the program without a question, the deletion lost).
TEST_F(KeepWork, ASwatchRemovedLeavesTheSceneChanged) {
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    ASSERT_NO_FATAL_FAILURE(clickIn(kTitleLetter));
    ASSERT_NO_FATAL_FAILURE(key("Delete"));
    ASSERT_EQ(markValue("undo"), 1) << "the title's deletion took no undo level";
    ASSERT_NO_FATAL_FAILURE(clickIn(kStylesTab));
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(clickIn(kRedStyle));
    ASSERT_NO_FATAL_FAILURE(clickIn(kSwatchMenu));
    ASSERT_NO_FATAL_FAILURE(clickIn(kDeleteStyles));
    ASSERT_FALSE(program_window::shownWindow("Velloran", 30000).empty())
        << "the deletion asked nothing";
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(gone("Velloran"));
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(markValue("undo"), 0) << "the swatch's removal kept the undo levels";
    ASSERT_NO_FATAL_FAILURE(chooseExit());
    const std::string question = program_window::shownWindow("Velloran", 30000);
    ASSERT_FALSE(question.empty()) << "a scene that was not saved was let go";
    ASSERT_TRUE(program_window::pressAlertSecondButton(question));
    EXPECT_EQ(waitForExit(60000), 0);
    EXPECT_EQ(get(path("p.vlp")), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
}

// A background colour a project holds keeps its channels through the 3D Preview's background
// chooser: the bundled title whose grey (the scene's and the 3D Preview's) stands in its six
// decimals just under a channel of the chooser's swatch, given a picture and then Clear Background,
// saves that grey each time (each pass through the chooser had taken a step off it: 0.899992 became
// 0.899977, then 0.899962).
TEST_F(KeepWork, TheBackgroundColourStaysThroughAPictureChosenAndCleared) {
    const std::string grey = " BackgroundColor 0.899992 0.899992 0.899992\n";
    std::string bytes = get(std::string(FF_EXAMPLES_DIR) + "/title.vlp");
    // The scene's grey and the one the 3D Preview's state gives its chooser.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{" BackgroundColor 0.9 0.9 0.9\n", grey},
          {"   BackgroundColor 0.9 0.9 0.9 1\n",
           "   BackgroundColor 0.899992 0.899992 0.899992 1\n"}}) {
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, from.size(), to);
    }
    const std::string project = path("p.vlp");
    put(project, bytes);
    start();
    ASSERT_TRUE(findWindow()) << "no window titled Facetforge";
    ASSERT_NO_FATAL_FAILURE(answerFontNotice());
    ASSERT_NO_FATAL_FAILURE(clickIn(kBackgroundPicture));
    ASSERT_FALSE(waitForWindow("^Select An Image$", true).empty()) << "no picture chooser";
    ASSERT_NO_FATAL_FAILURE(
        xdotool("type --delay 20 '" + std::string(FF_EXAMPLES_DIR) + "/materials-image.png'"));
    ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
    ASSERT_TRUE(gone("Select An Image"));
    ASSERT_TRUE(waitForIdle());
    const std::string chosen = saveAgain(project);
    ASSERT_NE(chosen.find("\n BackgroundMedia \""), std::string::npos) << "no picture was chosen";
    EXPECT_NE(chosen.find(grey), std::string::npos) << "the picture changed the grey";
    ASSERT_NO_FATAL_FAILURE(clickIn(kEditMenu));
    ASSERT_NO_FATAL_FAILURE(clickIn(kClearBackground));
    const std::string cleared = saveAgain(project);
    ASSERT_FALSE(cleared.empty()) << "Control+S saved nothing";
    EXPECT_EQ(cleared.find("\n BackgroundMedia \""), std::string::npos) << "the picture stayed";
    EXPECT_NE(cleared.find(grey), std::string::npos) << "Clear Background changed the grey";
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace keep_work_x11_test
