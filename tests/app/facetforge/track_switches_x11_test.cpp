// The tracks' switches in the running program on the bundled title project: letters the
// animation fades out at the current frame are drawn neither in the Main Camera's view nor in a
// render, and a click where they stand picks none of them; a soloed track leaves the letters of
// the other track out of the pictures of every renderer, and a render changes nothing saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/window/native_window.h"
#include "tests/support/program_window.h"
#include "tests/support/test_files.h"

namespace track_switches_x11_test {

using namespace program_window;

// From the main window's top left: the Main Camera's view, the title's first letter in it, and a
// band about the letter.
constexpr int kMainViewX = 950, kMainViewY = 420;
constexpr int kLetterX = 634, kLetterY = 300;
constexpr int kBandX = 584, kBandY = 250, kBandW = 100, kBandH = 100;
// The Output and Animation Timeline tabs; the Track Commands menu and its second item ("Add Light
// Track"); the Output panel's renderer menu and its first item, 18 pixels a row.
constexpr int kTabY = 45, kOutputTabX = 43, kTimelineTabX = 232;
constexpr int kTrackMenuX = 80, kTrackMenuY = 99, kAddLightTrackX = 76, kAddLightTrackY = 136;
constexpr int kRendererMenuX = 226, kRendererMenuY = 164, kFirstRendererY = 183;
// The Panel menu's title; its items start 31 pixels down, 20 pixels a row.
constexpr int kPanelMenuX = 156;

// The eye of the Object List's first row, once the Panel menu brought the list forward.
constexpr int kEyeX = 16, kEyeY = 323;

class TrackSwitches : public ProgramWindowTest {
  protected:
    int selected() const { return markValue("selected"); }
    // Control+R: how many pixels of the render window's picture are of a strong colour (the
    // title's gold), -1 when no window came.
    int renderedColour() {
        const int windows = markValue("windows");
        xdotool("key ctrl+r");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (markValue("windows") == windows && std::chrono::steady_clock::now() < until)
            if (!waitForIdle()) return -1;
        if (markValue("windows") != windows + 1 || !waitForIdle()) return -1;
        const Place p = renderPicture();
        if (p.left < 0 || p.right - p.left < 100) return -1;
        const int w = p.right - p.left + 1;
        const int h = p.bottom - p.top + 1;
        if (!program_window::waitForStill(x_ + p.left, y_ + p.top, w, h)) return -1;
        int n = 0;
        for (const plat::Rgb& c : capture(x_ + p.left, y_ + p.top, w, h))
            n += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60;
        return n;
    }
    // The Output panel's renderer menu, the item at that index chosen.
    void chooseRenderer(int item) {
        ASSERT_NO_FATAL_FAILURE(clickAt(kOutputTabX, kTabY));
        ASSERT_TRUE(still());
        ASSERT_NO_FATAL_FAILURE(clickAt(kRendererMenuX, kRendererMenuY));
        ASSERT_TRUE(still());
        ASSERT_NO_FATAL_FAILURE(clickAt(kRendererMenuX, kFirstRendererY + 18 * item));
        ASSERT_TRUE(still());
    }
    // The render window in front closed with Control+W; false when it stays.
    bool closeRender() {
        const int windows = markValue("windows");
        xdotool("key ctrl+w");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (markValue("windows") != windows - 1 && std::chrono::steady_clock::now() < until)
            if (!waitForIdle()) return false;
        return markValue("windows") == windows - 1;
    }
    // Control+S with the keyboard on the main window (the menu bar's empty end clicked first: a
    // render window in front would take the key), then the saved bytes.
    std::string savedProject() {
        clickAt(width_ - 40, 10);
        return saved();
    }
    // The main window as it stands, kept to look at after a failure.
    void keepShot(const std::string& name) {
        plat::Surface shot(0, 0);
        if (plat::captureScreen(x_, y_, width_, height_, &shot))
            shot.writePng(::testing::TempDir() + name);
    }
};

// The tests stand in the order that puts the soloed track's, the longest, in another of the
// program's four shares than the undo and redo tests' drags and layer edits (docs/development.md).
TEST_F(TrackSwitches, ALetterFadedOutIsNotDrawnAndAClickWhereItStandsSelectsNothing) {
    const std::string project = get(path("p.vlp"));
    // The last pose holds the current frame (89); its visibility is the fade the letters take.
    const size_t last = project.rfind("     visType On\n");
    ASSERT_NE(last, std::string::npos);
    struct Row {
        const char* visType;
        bool picked;
    };
    const Row rows[] = {{"On", true}, {"Off", false}};
    std::vector<std::vector<plat::Rgb>> bands;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.visType);
        stopProgram();
        std::string shown = project;
        shown.replace(last, 16, std::string("     visType ") + r.visType + "\n");
        put(path("p.vlp"), shown);
        start();
        ASSERT_TRUE(findWindow()) << "no main window";
        ASSERT_TRUE(still());
        bands.push_back(capture(x_ + kBandX, y_ + kBandY, kBandW, kBandH));
        keepShot(std::string("track_switches_") + r.visType + ".png");
        // Object mode in the view, then a click on the letter.
        ASSERT_NO_FATAL_FAILURE(clickAt(kMainViewX, kMainViewY));
        ASSERT_NO_FATAL_FAILURE(key("o"));
        ASSERT_NO_FATAL_FAILURE(clickAt(kLetterX, kLetterY));
        EXPECT_EQ(selected() > 0, r.picked) << "selected " << selected();
        const int gold = renderedColour();
        keepShot(std::string("track_switches_render_") + r.visType + ".png");
        ASSERT_GE(gold, 0) << "Control+R showed no render window";
        if (r.picked) {
            EXPECT_GT(gold, 5000) << "the render shows no title";
        } else {
            EXPECT_EQ(gold, 0) << "the render shows the faded letters";
        }
    }
    // The faded letters leave the band as the background shows it.
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_GT(differing(bands[0], bands[1]), 1000) << "the faded letters are still drawn";
}

// A loaded project animates its objects as one set, whose track layers the timeline keeps out of
// sight; the road to hiding them is the eye of their row in the Object List. The text's eye
// there hides the title from the Main Camera's view and from a render, a click where it stands
// picks nothing, and the project saves it hidden; the eye again brings it all back.
TEST_F(TrackSwitches, TheObjectListsEyeHidesTheTitleFromTheViewsAndTheRender) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_TRUE(still());
    const std::vector<plat::Rgb> shown = capture(x_ + kBandX, y_ + kBandY, kBandW, kBandH);
    // The text's vis word as the project saves it.
    const auto textVisible = [&] {
        const std::string project = saved();
        const size_t at = project.find("   name \"TextBlock\"\n");
        const size_t vis = project.find("\n   vis ", at);
        return at == std::string::npos || vis == std::string::npos
                   ? -1
                   : std::atoi(project.c_str() + vis + 8);
    };
    ASSERT_EQ(textVisible(), 1);
    const struct {
        const char* step;
        int visible;
    } steps[] = {{"hidden", 0}, {"shown again", 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Panel > Object List, then the eye of its one row, the text's.
        ASSERT_NO_FATAL_FAILURE(key("--delay 80 alt+p Down Down Return"));
        ASSERT_TRUE(still());
        ASSERT_NO_FATAL_FAILURE(clickAt(kEyeX, kEyeY));
        EXPECT_EQ(textVisible(), s.visible);
        // Panel > 3D Preview: the Main Camera's view, then a click on the first letter.
        ASSERT_NO_FATAL_FAILURE(key("--delay 80 alt+p Down Return"));
        ASSERT_TRUE(still());
        const std::vector<plat::Rgb> band = capture(x_ + kBandX, y_ + kBandY, kBandW, kBandH);
        keepShot(std::string("object_list_eye_") + (s.visible ? "shown" : "hidden") + ".png");
        if (s.visible) {
            EXPECT_LT(differing(band, shown), 100) << "the title did not come back";
        } else {
            EXPECT_GT(differing(band, shown), 1000) << "the hidden title is still drawn";
        }
        ASSERT_NO_FATAL_FAILURE(clickAt(kMainViewX, kMainViewY));
        ASSERT_NO_FATAL_FAILURE(key("o"));
        ASSERT_NO_FATAL_FAILURE(clickAt(kLetterX, kLetterY));
        EXPECT_EQ(selected() > 0, s.visible == 1) << "selected " << selected();
        const int gold = renderedColour();
        ASSERT_GE(gold, 0) << "Control+R showed no render window";
        if (s.visible) {
            EXPECT_GT(gold, 5000) << "the render shows no title";
        } else {
            EXPECT_EQ(gold, 0) << "the render shows the hidden title";
        }
        // The render window closed by the box at its top right: the view shows whole again.
        const Place p = renderPicture();
        ASSERT_NO_FATAL_FAILURE(clickAt(p.right - 9, p.top - 9));
        ASSERT_TRUE(still());
    }
}

// Solo is in force once one track is soloed or ghosted: the objects of every track that is not,
// and the objects in no track, are left out of the pictures of the software renderer, the OpenGL
// renderer and the ray tracer alike, and out of the views unless a track is ghosted. The
// project's tracks stand in the program as one set, whose layer rows the timeline keeps out of
// sight, so the solo comes with the file: Track Commands > Add Light Track makes a second track,
// and the project saved with it is given that track's solo or ghost, with or without the title's
// own track, and opened again. Without a solo every renderer shows the title; with one none
// does, in Render Frame and in the stills of Render Projects, and the project saves the same
// bytes after a render as before it.
TEST_F(TrackSwitches, ASoloedTrackLeavesTheOtherTracksLettersOutOfEveryRenderer) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTabY));
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(clickAt(kTrackMenuX, kTrackMenuY));
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(clickAt(kAddLightTrackX, kAddLightTrackY));
    ASSERT_TRUE(still());
    std::string project = savedProject();
    const std::string unsoloed = "   name \"Light Track.1\"\n   vis 1\n   solo 0\n";
    const size_t light = project.find(unsoloed);
    ASSERT_NE(light, std::string::npos) << "Add Light Track made no track";

    struct Row {
        const char* renderer;
        int item;
    };
    const Row rows[] = {{"Lumenbright Renderer", 0}, {"OpenGL Renderer", 1}, {"Ray Tracer", 2}};
    // The project saves the renderer chosen; each render window is closed before the next
    // choice, which it would cover.
    const auto chosen = [&](const Row& r, const std::string& saved) {
        return saved.find("RenderMethod \"" + std::to_string(r.item + 1) + "\"") !=
               std::string::npos;
    };
    stopProgram();
    // The queue of the program's home holds the project small, at its last frame, unsoloed and
    // soloed, for the software renderer and the ray tracer.
    const auto variant = [&](char solo, int method) {
        std::string text = project;
        text[light + unsoloed.size() - 2] = solo;
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{
                  "RenderMethod \"1\"", "RenderMethod \"" + std::to_string(method) + "\""},
              {"RenderSize 640 360", "RenderSize 128 72"},
              {"workFrameStart 0.000000", "workFrameStart 89.000000"}}) {
            const size_t at = text.find(from);
            if (at == std::string::npos) return from + " is not in the project";
            text.replace(at, from.size(), to);
        }
        const std::string name = std::string("batch_") + solo + "_" + std::to_string(method);
        put(path(name + ".vlp"), text);
        return " begin RenderItemUnit\n  Selected 0\n  RenderStatus NotRendered\n"
               "  CompletedRenderStatus NotQueued\n  ProjectPath \"" +
               path(name + ".vlp") + "\"\n  OutputPath \"" + path(name) +
               "\"\n  OutputType PNG\n  OutputChunk 0\n\n  VariableIndex -1\n"
               " end RenderItemUnit\n";
    };
    std::string queued;
    for (const char solo : {'0', '1'})
        for (const int method : {1, 3}) {
            const std::string entry = variant(solo, method);
            ASSERT_EQ(entry.find(" is not in the project"), std::string::npos) << entry;
            queued += entry;
        }
    const std::string queue = path("home/config/Velloran/Velloran Facetforge " +
                                   std::to_string(FF_VERSION_MAJOR) + " Batch Render List");
    put(queue, queued);

    // The project as the program opens it for each row: the light track soloed or ghosted, the
    // title's track kept or taken out (the title is then in no track). An object in no track is
    // left out like those of a track not soloed, from the views and from every renderer, while
    // any track is soloed; a ghosted track leaves the others in the views (drawn ghosted) but
    // out of the renders. The soloed row comes last: the queue below renders in its program.
    const std::string titleTrack = "  begin AnimTrack\n   name \"Objects_AnimTrack\"";
    const size_t titleAt = project.find(titleTrack);
    ASSERT_NE(titleAt, std::string::npos) << "the title's track is not in the project";
    const size_t titleEnd = project.find("\n  end AnimTrack\n", titleAt);
    ASSERT_NE(titleEnd, std::string::npos);
    const std::string ghostLine = "   solo_ghost 0\n";
    ASSERT_EQ(project.compare(light + unsoloed.size(), ghostLine.size(), ghostLine), 0)
        << "the light track's ghost switch does not follow its solo";
    enum class View { reference, drawn, hidden, unchecked };
    const struct Opened {
        const char* how;
        const char* solo;  // the light track's "solo" and "solo_ghost" words
        const char* ghost;
        bool inNoTrack;
        View view;
        bool rendered;
    } opened[] = {
        {"nothing soloed", "0", "0", false, View::reference, true},
        {"the title in no track", "0", "0", true, View::drawn, true},
        {"the title in no track, the light track soloed", "1", "0", true, View::hidden, false},
        {"the light track ghosted", "0", "1", false, View::unchecked, false},
        {"the light track soloed", "1", "0", false, View::hidden, false},
    };
    std::vector<plat::Rgb> titleBand;  // the title in the Main Camera's view, nothing soloed
    for (const Opened& o : opened) {
        SCOPED_TRACE(o.how);
        std::string text = project;
        text[light + unsoloed.size() + ghostLine.size() - 2] = o.ghost[0];
        text[light + unsoloed.size() - 2] = o.solo[0];
        if (o.inNoTrack)
            text.erase(titleAt, titleEnd + std::string("\n  end AnimTrack\n").size() - titleAt);
        stopProgram();
        put(path("p.vlp"), text);
        start();
        ASSERT_TRUE(findWindow()) << "no main window";
        ASSERT_TRUE(still());
        // Panel > 3D Preview over the timeline the project was saved with in front.
        ASSERT_NO_FATAL_FAILURE(key("--delay 80 alt+p Down Return"));
        ASSERT_TRUE(still());
        keepShot(std::string("track_switches_opened_") + o.solo + o.ghost +
                 (o.inNoTrack ? "_no_track" : "") + ".png");
        const std::vector<plat::Rgb> band = capture(x_ + kBandX, y_ + kBandY, kBandW, kBandH);
        if (o.view == View::reference) {
            titleBand = band;
        } else if (o.view != View::unchecked) {
            const int changed = differing(band, titleBand);
            if (o.view == View::drawn) {
                EXPECT_LT(changed, 100) << "the view does not show the title";
            } else {
                EXPECT_GT(changed, 1000) << "the view shows the title";
            }
        }
        for (const Row& r : rows) {
            SCOPED_TRACE(r.renderer);
            ASSERT_NO_FATAL_FAILURE(chooseRenderer(r.item));
            const std::string before = savedProject();
            ASSERT_TRUE(chosen(r, before)) << "the renderer was not chosen";
            EXPECT_EQ(before.find("associatedObject \"TextBlock") == std::string::npos, o.inNoTrack)
                << "the title's objects are not where the row puts them";
            ASSERT_EQ(before.find("solo 1") != std::string::npos, o.solo[0] == '1')
                << "the solo was not read";
            ASSERT_EQ(before.find("solo_ghost 1") != std::string::npos, o.ghost[0] == '1')
                << "the ghost was not read";
            const int gold = renderedColour();
            keepShot(std::string("track_switches_solo_") + o.solo + o.ghost +
                     (o.inNoTrack ? "_no_track_" : "_") + std::to_string(r.item) + ".png");
            ASSERT_GE(gold, 0) << "Control+R showed no render window";
            if (o.rendered) {
                EXPECT_GT(gold, 5000) << "the render shows no title";
            } else {
                EXPECT_EQ(gold, 0) << "the render shows the title";
            }
            ASSERT_TRUE(closeRender());
            EXPECT_EQ(difference(before, savedProject()), "") << "the render changed the project";
        }
    }

    // Panel > Batch Project Rendering (the fifteenth item, 20 pixels a row), Render Projects.
    ASSERT_NO_FATAL_FAILURE(clickAt(kPanelMenuX, 9));
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(clickAt(kPanelMenuX + 50, 31 + 14 * 20));
    ASSERT_TRUE(still());
    ASSERT_NO_FATAL_FAILURE(clickAt(width_ / 2, 71));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    std::string filed;
    const auto rendered = [&filed] {
        int n = 0;
        for (size_t at = 0; (at = filed.find("  RenderStatus RenderedOK", at)) != std::string::npos;
             ++at)
            ++n;
        return n;
    };
    while (rendered() < 4 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        filed = get(queue);
    }
    ASSERT_EQ(rendered(), 4) << filed;
    for (const char solo : {'0', '1'})
        for (const int method : {1, 3}) {
            const std::string still =
                path(std::string("batch_") + solo + "_" + std::to_string(method) + "_0089.png");
            SCOPED_TRACE(still);
            plat::Surface picture(0, 0);
            ASSERT_TRUE(picture.readPng(still));
            int gold = 0;
            for (const plat::Rgb& c : picture.rgbPixels())
                gold += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 60;
            if (solo == '0') {
                EXPECT_GT(gold, 300) << "the queue rendered no title";
            } else {
                EXPECT_EQ(gold, 0) << "the queue rendered the letters of the track not soloed";
            }
        }
}

[[maybe_unused]] XvfbEnvironment* const kServer = xvfbEnvironment();

}  // namespace track_switches_x11_test
