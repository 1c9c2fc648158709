// Seeded random sequences of user commands through the running program, on its bundled project
// under openbox in the Animation workspace: the edit keys, a new primitive, text, flag or lathe
// object, Edit > Clear Objects, a click, a drag and a double-click that retypes a text in the Main
// Camera view, a style swatch, a material swatch dropped in the view, a bevel from the Object
// Controls, an animation preset, Convert Text To Outlines, a click on the time ruler, ten frames
// on or back and a save. A save empties the undo history, so each sequence is played three
// times, each in a program of its own: saved at its end, then opened again and saved, gives the
// same bytes; Undo back to its last save gives that save's bytes; Undo and then Redo to its end
// gives the end's bytes. No two members share a name, the program writes nothing on its error
// output, and ten frames on or back take no undo level and bring no notice. A failure prints its
// seed and its steps.
//
// FF_SEQUENCE_SEEDS (a comma-separated list) and FF_SEQUENCE_STEPS choose the sequences
// (tools/command_sequences.sh plays new seeds for as long as it is given); FF_SEQUENCE_COMMANDS
// (names) draws from those commands alone and FF_SEQUENCE_PLAY (names) plays those in that order,
// to find the smallest sequence that fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_window.h"
#include "tests/support/test_files.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

namespace command_sequences_x11_test {

using namespace program_window;

XvfbEnvironment* gServer = xvfbEnvironment();

// Lines of a saved project that hold what the windows show rather than what the user made: where
// the windows stand, the font the 3D Text window last showed, the 3D Preview's viewer mode, the
// frame shown, which members are selected and whether the motion paths are shown (the question
// after a slow drawing of the paths switches them off, and the drawing's time, not the steps,
// decides whether it comes); none of them takes an undo level. They may move between two saves
// of one scene.
const char* const kWindowLines[] = {
    "OuterWindowPos ", "OuterWindowSize ",        "TextDialogPos ",
    "TextDialogSize ", "TextDialogLastFontUsed ", "GradientEditorPos ",
    "Mode ",           "DisplayPathType ",        "currFrame ",
    "selected "};
// What opening a project changes by design: it selects nothing and forgets which letter of its
// text each character was typed as.
const char* const kOpenedLines[] = {"OrigIndex "};

// Places in the main window (1180 x 924) with the Animation workspace, the workspace bar's
// button: the Main Camera view, the upper right of the 3D Preview's four (left, top, width,
// height); the upper notebook's Animation Controls and Object Controls tabs and a text's Outer
// Bevels menu there, with the rectangle its list opens over; the lower notebook's tabs of the
// Animation Timeline, Object Style Swatches and Material Swatches, and the first swatch of each
// (x, y, the step to the next); the timeline's preset menus, its Play Work Area button, its
// ruler (left, y, width) and its current-time field.
constexpr int kAnimationWorkspace = 439;
constexpr int kMainView[] = {290, 138, 255, 138};
constexpr int kAnimationControlsTab[] = {623, 37};
constexpr int kObjectControlsTab[] = {811, 37};
constexpr int kOuterBevels[] = {655, 335};
constexpr int kBevelList[] = {590, 345, 140, 140};
constexpr int kBevelRows = 19;
constexpr int kTimelineTab[] = {70, 570};
constexpr int kStylesTab[] = {210, 570};
constexpr int kMaterialsTab[] = {346, 570};
constexpr int kStyleSwatch[] = {44, 643, 74};
constexpr int kStyleSwatches = 3;
constexpr int kMaterialSwatch[] = {37, 633, 60};
constexpr int kMaterialSwatches = 18;
constexpr int kObjectMenu[] = {284, 597};
constexpr int kCameraMenu[] = {571, 597};
constexpr int kObjectPresets = 14, kCameraPresets = 4;
constexpr int kPlayWorkArea[] = {297, 626};
constexpr int kRuler[] = {211, 659, 930};
constexpr int kFrameField[] = {140, 665};
// Object > Create Flag, after Create 3D Null.
constexpr const char* kCreateFlagKeys = "alt+o Down Down Down Down Down Return";
// Edit > Clear Objects, the Edit menu's eighth item.
constexpr const char* kClearObjectsKeys = "alt+e Down Down Down Down Down Down Down Return";

// The cameras of the panels' own views (the Material Splits' profile view, the bevel editor's,
// the drawing canvas's, the Light Editor's): they frame what the panel shows, following the
// selection or the main camera without an undo level, so Undo and Redo leave them where the
// panels last put them. An unchanged project opened again keeps them. (The Object List's preview
// camera goes back with the level of the edit that refitted it.)
const char* const kPanelCameras[] = {"profile_cam", "|VectorEdgeCam", "|VectorCanvasCam",
                                     "lighting_cam"};
// The Object List's preview camera is placed afresh whenever the list takes a scene: at its
// three-quarter view and lens, then framed on what the list shows as the preview is shaped and
// the scene placed at that moment. The Light Editor's looks from where the main camera looks
// from when the panel takes the scene, at the frame shown (a camera preset moves the main
// camera over the frames; the panel follows it when it is refreshed, not at each frame).
// Opening a project does not take the poses they were saved with, the last framing of the
// program that saved it (made in another workspace, or at another frame).
const char* const kReopenedCameras[] = {"|ObjectPreviewCam", "lighting_cam"};

// Seeds a new pose or transition draws from the clock: two plays of one sequence, each in a
// program of its own, draw them at other times.
const char* const kClockSeedLines[] = {"shuffleSeed ", "distributeSeed ", "randomizeSeed ",
                                       "launchSeed "};

// How two saves of one scene came about: before and after Undo in one program, in two plays of
// the sequence (the second undone and redone), or before and after the project was opened again.
enum class Saves { kUndone, kPlayedAgain, kReopened };

// The project without the lines that may move between two such saves.
std::string without(const std::string& project, Saves saves) {
    const bool opened = saves == Saves::kReopened;
    std::istringstream in(project);
    std::string kept;
    bool inPanelCamera = false;
    for (std::string line; std::getline(in, line);) {
        const size_t key = line.find_first_not_of(' ');
        const auto starts = [&line, key](const char* word) {
            return line.compare(key, std::strlen(word), word) == 0;
        };
        bool moving = false;
        for (const char* word : kWindowLines)
            moving = moving || starts(word);
        for (const char* word : kOpenedLines)
            moving = moving || (opened && starts(word));
        for (const char* word : kClockSeedLines)
            moving = moving || (saves == Saves::kPlayedAgain && starts(word));
        if (line == "  end CameraX") inPanelCamera = false;
        if (line.rfind("   name \"", 0) == 0) {
            const auto named = [&line](const char* camera) {
                return line == "   name \"" + std::string(camera) + "\"";
            };
            for (const char* camera : kPanelCameras)
                inPanelCamera = inPanelCamera || (!opened && named(camera));
            for (const char* camera : kReopenedCameras)
                inPanelCamera = inPanelCamera || (opened && named(camera));
        }
        if (!moving && !inPanelCamera) kept += line + "\n";
    }
    return kept;
}

// The names two members of the saved scene share (the scene's members stand three deep).
std::vector<std::string> sharedNames(const std::string& project) {
    std::istringstream in(project);
    std::map<std::string, int> seen;
    std::vector<std::string> shared;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("   name \"", 0) == 0 && ++seen[line.substr(8)] == 2)
            shared.push_back(line.substr(8));
    return shared;
}

// The short run's seeds when none are given: each is a ctest entry of its own (a share of the
// program), so that the run takes about as long as one sequence. Between them they reach every
// command, the bevel menu and the outlines question among them.
constexpr const char* kShortRunSeeds = "71594,41046,55707";

std::vector<unsigned> seedsToPlay() {
    std::vector<unsigned> seeds;
    const char* listed = std::getenv("FF_SEQUENCE_SEEDS");
    std::istringstream in(listed != nullptr ? listed : kShortRunSeeds);
    for (std::string seed; std::getline(in, seed, ',');)
        if (!seed.empty()) seeds.push_back(static_cast<unsigned>(std::stoul(seed)));
    return seeds;
}

int envNumber(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

class CommandSequences : public ProgramWindowTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramWindowTest::SetUp());
        ASSERT_TRUE(openbox_.start(gServer->display())) << "openbox: run tools/deps.sh";
    }
    void TearDown() override {
        ProgramWindowTest::TearDown();
        openbox_.stop();
    }

    // The program on the project, its window found where the X server shows its inside, with
    // the Animation workspace (the workspace bar's button) that shows every panel the commands
    // reach.
    void open() {
        start();
        window_ = waitForWindow("^Facetforge$", true);
        ASSERT_FALSE(window_.empty()) << "no window titled Facetforge";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            const WindowPlace place = insidePlace(window_);
            x_ = place.x;
            y_ = place.y;
            width_ = std::max(1, place.width);
            height_ = std::max(1, place.height);
        } while (!waitForMenuBar(x_, y_) && std::chrono::steady_clock::now() < until);
        ASSERT_TRUE(waitForIdle()) << "the program never came to rest";
        ASSERT_NO_FATAL_FAILURE(clickAt(kAnimationWorkspace, height_ - 11));
        ASSERT_TRUE(still());
        // The keys go to the main window: a click on the menu bar's empty end.
        ASSERT_NO_FATAL_FAILURE(clickAt(width_ - 40, 10));
    }
    std::string at(int dx, int dy) const {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    }
    std::string at(const int* place) const { return at(place[0], place[1]); }
    // A notice or question the command brought (nothing selected, a name taken) is answered
    // with its default button; true when there was one.
    bool answerNotices() {
        bool any = false;
        for (int i = 0; i < 5; ++i) {
            if (!waitForIdle()) return any;
            if (shownWindow("Attention !").empty() && shownWindow("Velloran").empty()) return any;
            any = true;
            xdotool(std::string("key Return") + kTaken);
        }
        return any;
    }
    // Control+S with the keys on the main window, then the saved bytes (empty: nothing saved).
    std::string save() {
        clickAt(width_ - 40, 10);
        return saved();
    }
    // A save holds the members' placements at the frame shown, and a frame shown takes no undo
    // level: before the saves compared the frame is brought back to the one the other was saved
    // at, typed into the timeline's current-time field and Return. Its click selects the whole
    // text; "0:0:0:F" reads as F frames at any frame rate, and takes any frame of the range, past
    // the work area too (the frame keys wrap inside it while a loop switch is on).
    void showFrame(int frame) {
        clickAt(width_ - 40, 10);
        if (markValue("frame") == frame) return;
        settled({"mousemove " + at(kTimelineTab) + " click 1",
                 "mousemove " + at(kFrameField) + " click 1"});
        // "type" alone: the round trip's word would be typed as well.
        xdotool("type '0:0:0:" + std::to_string(frame) + "'");
        settled({"key Return"});
        // The keys back to the main window.
        clickAt(width_ - 40, 10);
        EXPECT_EQ(markValue("frame"), frame)
            << "the current-time field did not bring the frame back";
    }
    // Where two projects differ: the start of diff's account of them (each difference, not
    // only the first, so that one known drift does not hide another); empty when they are the
    // same.
    std::string differences(const std::string& a, const std::string& b, Saves saves) {
        const std::string left = without(a, saves), right = without(b, saves);
        if (left == right) return "";
        put(path("left.vlp"), left);
        put(path("right.vlp"), right);
        return output("diff " + path("left.vlp") + " " + path("right.vlp") + " | head -40");
    }
    int undoLevels() const { return markValue("undo", 0); }
    int redoLevels() const { return markValue("undo", 1); }
    std::string errorOutput() const {
        return std::filesystem::exists(errorFile_) ? get(errorFile_) : "";
    }

    // One command of a sequence: what it was, for the report.
    using Command = std::function<std::string(std::mt19937&)>;
    std::vector<std::pair<const char*, Command>> commands() {
        const auto inView = [](std::mt19937& rng, int* vx, int* vy) {
            *vx = kMainView[0] + static_cast<int>(rng() % static_cast<unsigned>(kMainView[2]));
            *vy = kMainView[1] + static_cast<int>(rng() % static_cast<unsigned>(kMainView[3]));
        };
        const auto keys = [this](const std::string& k) {
            settled({"mousemove " + at(width_ - 40, 10) + " click 1", "key " + k});
            return "key " + k;
        };
        const auto clickOn = [this](const int* place) {
            settled({"mousemove " + at(place) + " click 1"});
        };
        const auto number = [](int n) { return std::to_string(n); };
        return {
            {"primitive", [=](std::mt19937&) { return keys("ctrl+p"); }},
            {"duplicate", [=](std::mt19937&) { return keys("ctrl+d"); }},
            {"delete", [=](std::mt19937&) { return keys("Delete"); }},
            {"cut", [=](std::mt19937&) { return keys("ctrl+x"); }},
            {"paste", [=](std::mt19937&) { return keys("ctrl+v"); }},
            {"select all", [=](std::mt19937&) { return keys("ctrl+a"); }},
            {"deselect", [=](std::mt19937&) { return keys("ctrl+shift+a"); }},
            {"group", [=](std::mt19937&) { return keys("ctrl+g"); }},
            {"undo", [=](std::mt19937&) { return keys("ctrl+z"); }},
            {"redo", [=](std::mt19937&) { return keys("ctrl+y"); }},
            // Ten frames on or back take no undo level and bring no notice, whichever control
            // holds the keys (a menu keeps them after a choice that brought a notice).
            {"frame",
             [=, this](std::mt19937& rng) {
                 const int levels = undoLevels();
                 const std::string done = keys(rng() % 2 ? "ctrl+shift+Down" : "ctrl+shift+Up");
                 // Fatal, so that the play stops here and names its steps.
                 [&] {
                     ASSERT_EQ(undoLevels(), levels) << done << " took an undo level";
                     ASSERT_TRUE(shownWindow("Attention !").empty()) << done << " brought a notice";
                 }();
                 return done;
             }},
            {"save", [=](std::mt19937&) { return keys("ctrl+s"); }},
            {"pick",
             [=, this](std::mt19937& rng) {
                 int vx = 0, vy = 0;
                 inView(rng, &vx, &vy);
                 settled({"mousemove " + at(vx, vy) + " click 1", "key o"});
                 // Two presses at one place within half a second are a double click, which on a
                 // letter opens the text's 3D Text window.
                 std::this_thread::sleep_for(std::chrono::milliseconds(600));
                 settled({"mousemove " + at(vx, vy) + " click 1"});
                 return "object mode, click at " + number(vx) + "," + number(vy);
             }},
            {"drag",
             [=, this](std::mt19937& rng) {
                 int vx = 0, vy = 0;
                 inView(rng, &vx, &vy);
                 const int dx = static_cast<int>(rng() % 81) - 40;
                 const int dy = static_cast<int>(rng() % 81) - 40;
                 settled({"mousemove " + at(vx, vy) + " mousedown 1",
                          "mousemove " + at(vx + dx / 2, vy + dy / 2),
                          "mousemove " + at(vx + dx, vy + dy) + " mouseup 1"});
                 return "drag from " + number(vx) + "," + number(vy) + " by " + number(dx) + "," +
                        number(dy);
             }},
            // Control+T, a few capital letters typed into the 3D Text window, OK.
            {"text",
             [=, this](std::mt19937& rng) {
                 std::string typed;
                 for (unsigned n = 1 + rng() % 4; n > 0; --n)
                     typed += static_cast<char>('A' + rng() % 26);
                 settled({"mousemove " + at(width_ - 40, 10) + " click 1"});
                 xdotool(std::string("key ctrl+t") + kTaken);
                 textWindowSession(typed, true);
                 return "Control+T, \"" + typed + "\", OK";
             }},
            {"flag",
             [=](std::mt19937&) { return "Object > Create Flag: " + keys(kCreateFlagKeys); }},
            {"lathe", [=](std::mt19937&) { return "a lathe object: " + keys("ctrl+l"); }},
            // Edit > Clear Objects and Yes to its question (the program's own question window,
            // which runs a loop of its own: no idle mark until it has gone).
            {"clear",
             [=, this](std::mt19937&) {
                 settled({"mousemove " + at(width_ - 40, 10) + " click 1"});
                 xdotool(std::string("key ") + kClearObjectsKeys + kTaken);
                 if (shownWindow("Velloran", 5000).empty())
                     return std::string("Edit > Clear Objects: no question");
                 xdotool(std::string("key Return") + kTaken);
                 EXPECT_TRUE(noWindowNamed("Velloran"));
                 EXPECT_TRUE(waitForIdle());
                 return std::string("Edit > Clear Objects, Yes");
             }},
            // A double-click on one of the Object Style Swatches.
            {"style",
             [=, this](std::mt19937& rng) {
                 const int swatch = static_cast<int>(rng() % kStyleSwatches);
                 clickOn(kStylesTab);
                 settled({"mousemove " +
                          at(kStyleSwatch[0] + swatch * kStyleSwatch[2], kStyleSwatch[1]) +
                          " click --repeat 2 --delay 80 1"});
                 // A style the selection cannot take (a new lathe object's, for one) brings a
                 // notice, which would take the click meant for the timeline's tab.
                 const bool noticed = answerNotices();
                 clickOn(kTimelineTab);
                 return "style swatch " + number(swatch + 1) + " double-clicked" +
                        (noticed ? " (a notice answered)" : "");
             }},
            // A material swatch dragged into the Main Camera view and dropped there.
            {"material",
             [=, this](std::mt19937& rng) {
                 const int swatch = static_cast<int>(rng() % kMaterialSwatches);
                 const int sx = kMaterialSwatch[0] + swatch * kMaterialSwatch[2];
                 const int sy = kMaterialSwatch[1];
                 int vx = 0, vy = 0;
                 inView(rng, &vx, &vy);
                 clickOn(kMaterialsTab);
                 // A drag starts once the pointer has left the press by some pixels.
                 std::vector<std::string> steps{"mousemove " + at(sx, sy) + " mousedown 1",
                                                "mousemove " + at(sx + 10, sy - 10)};
                 for (int k = 1; k <= 4; ++k)
                     steps.push_back("mousemove " +
                                     at(sx + (vx - sx) * k / 4, sy + (vy - sy) * k / 4));
                 steps.push_back("mouseup 1");
                 settled(steps);
                 clickOn(kTimelineTab);
                 return "material swatch " + number(swatch + 1) + " dropped at " + number(vx) +
                        "," + number(vy);
             }},
            // The Object Controls' Outer Bevels menu (a text's), its Bevels submenu, one of its
            // rows by the keys; the Animation Controls in front again.
            {"bevel",
             [=, this](std::mt19937& rng) {
                 const int row = static_cast<int>(rng() % kBevelRows);
                 clickOn(kObjectControlsTab);
                 const std::vector<plat::Rgb> below =
                     capture(x_ + kBevelList[0], y_ + kBevelList[1], kBevelList[2], kBevelList[3]);
                 clickOn(kOuterBevels);
                 std::string done = "Object Controls: no Outer Bevels menu";
                 if (differing(below, capture(x_ + kBevelList[0], y_ + kBevelList[1], kBevelList[2],
                                              kBevelList[3])) > 2000) {
                     // Right opens the submenu on its first row.
                     std::vector<std::string> steps{"key Down Right"};
                     for (int k = 0; k < row; ++k)
                         steps.push_back("key Down");
                     steps.push_back("key Return");
                     settled(steps);
                     done = "Object Controls: Outer Bevels > Bevels, row " + number(row + 1);
                 }
                 clickOn(kAnimationControlsTab);
                 return done;
             }},
            // Object Animations or Camera Animations in the timeline, one of the presets that
            // end its list chosen by the keys from the bottom; the play it starts stopped.
            {"preset",
             [=, this](std::mt19937& rng) {
                 const bool camera = rng() % 3 == 0;
                 const int fromLast = static_cast<int>(
                     rng() % static_cast<unsigned>(camera ? kCameraPresets : kObjectPresets));
                 clickOn(camera ? kCameraMenu : kObjectMenu);
                 std::string up;
                 for (int k = 0; k <= fromLast; ++k)
                     up += " Up";
                 settled({"key" + up});
                 // The applied preset plays its work area; while a played frame takes longer
                 // than a frame's time the program never rests, so its Play Work Area button is
                 // clicked at once (a play it starts instead is stopped like any other).
                 xdotool("key Return" + std::string(kTaken));
                 settled({"mousemove " + at(kPlayWorkArea) + " click 1"});
                 return std::string(camera ? "Camera" : "Object") + " Animations, preset " +
                        number(fromLast + 1) + " from the last, Play Work Area";
             }},
            {"outlines",
             [=, this](std::mt19937&) {
                 settled({"mousemove " + at(width_ - 40, 10) + " click 1"});
                 return std::string("Object > Convert Text To Outlines") +
                        (convertTextToOutlines() ? ", Yes" : ": no question");
             }},
            {"ruler",
             [=, this](std::mt19937& rng) {
                 const int rx =
                     kRuler[0] + static_cast<int>(rng() % static_cast<unsigned>(kRuler[2]));
                 settled({"mousemove " + at(rx, kRuler[1]) + " click 1"});
                 return "ruler click at " + number(rx) + " (frame " + number(markValue("frame")) +
                        ")";
             }},
            // A double-click at a point of the Main Camera view in Object mode: on a letter it
            // opens its text's 3D Text window, whose text (all of it selected as it opens) a few
            // capital letters replace, then OK; elsewhere nothing opens.
            {"retype",
             [=, this](std::mt19937& rng) {
                 int vx = 0, vy = 0;
                 inView(rng, &vx, &vy);
                 std::string typed;
                 for (unsigned n = 1 + rng() % 4; n > 0; --n)
                     typed += static_cast<char>('A' + rng() % 26);
                 settled({"mousemove " + at(vx, vy) + " click 1", "key o"});
                 // Past the double-click time, so that the click above does not pair with the
                 // double-click's first press.
                 std::this_thread::sleep_for(std::chrono::milliseconds(600));
                 xdotool("mousemove " + at(vx, vy) + " click --repeat 2 1" + kTaken);
                 const std::string where = " at " + number(vx) + "," + number(vy);
                 if (!waitForIdle() ||
                     (shownWindow("3D Text", 1000).empty() && shownWindow("Attention !").empty()))
                     return "object mode, double-click" + where + ": no 3D Text window";
                 textWindowSession(typed, true);
                 return "object mode, double-click" + where + ", \"" + typed + "\", OK";
             }},
        };
    }

    // What one play of a sequence left: the steps done, the bytes of the last save (the start's
    // or a save among the steps: a save starts a new undo history) and the frame shown then, and
    // the marks at the end, by which the plays of one sequence are seen to agree.
    struct Played {
        std::vector<std::string> done;
        std::string lastSaved;
        int savedFrame = 0;
        int undo = 0, objects = 0;
        std::string trace(unsigned seed) const {
            std::string text = "seed " + std::to_string(seed) + ", steps:";
            for (size_t i = 0; i < done.size(); ++i)
                text += "\n  " + std::to_string(i + 1) + ". " + done[i];
            return text;
        }
    };
    // The program started afresh on the bundled project, saved, and the seeded steps played.
    // named: the commands to play in that order (each still drawing its place or letters from
    // the seed) instead of as many as the steps drawn from the seed.
    Played playSteps(unsigned seed, int steps, const std::vector<std::string>& named) {
        Played played;
        stopProgram();
        put(path("p.vlp"), get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
        std::mt19937 rng(seed);
        open();
        if (::testing::Test::HasFatalFailure()) return played;
        played.lastSaved = save();
        played.savedFrame = markValue("frame");
        if (played.lastSaved.empty()) {
            ADD_FAILURE() << "the project was not saved at the start";
            return played;
        }
        // FF_SEQUENCE_COMMANDS (names, comma-separated) draws from those commands alone.
        auto list = commands();
        if (const char* only = std::getenv("FF_SEQUENCE_COMMANDS"); only != nullptr && *only) {
            const std::string names = "," + std::string(only) + ",";
            std::erase_if(list, [&names](const auto& command) {
                return names.find("," + std::string(command.first) + ",") == std::string::npos;
            });
            if (list.empty()) {
                ADD_FAILURE() << "FF_SEQUENCE_COMMANDS names no command";
                return played;
            }
        }
        std::vector<size_t> order;
        for (const std::string& wanted : named) {
            const auto command = std::find_if(
                list.begin(), list.end(), [&wanted](const auto& c) { return wanted == c.first; });
            if (command == list.end()) {
                ADD_FAILURE() << "no command is named \"" << wanted << "\"";
                return played;
            }
            order.push_back(static_cast<size_t>(command - list.begin()));
        }
        if (!named.empty()) steps = static_cast<int>(order.size());
        for (int i = 0; i < steps; ++i) {
            const size_t drawn = rng() % list.size();
            const auto& [name, run] = list[order.empty() ? drawn : order[static_cast<size_t>(i)]];
            const std::string project = path("p.vlp");
            std::filesystem::remove(project);
            played.done.push_back(std::string(name) + ": " + run(rng));
            if (answerNotices()) played.done.back() += " (a notice answered)";
            if (stopPlaying(kPlayWorkArea[0], kPlayWorkArea[1]))
                played.done.back() += " (its play stopped)";
            if (std::filesystem::exists(project)) {
                played.lastSaved = get(project);
                played.savedFrame = markValue("frame");
            } else {
                // The file stays for the next start.
                put(project, played.lastSaved);
            }
            if (::testing::Test::HasFatalFailure()) {
                ADD_FAILURE() << played.trace(seed);
                return played;
            }
        }
        played.undo = undoLevels();
        played.objects = markValue("objects");
        return played;
    }
    // Whether a play came where the first came: a play that went otherwise is told, not judged.
    bool sameAsFirst(const Played& play, const Played& first, unsigned seed) {
        if (play.done == first.done && play.undo == first.undo && play.objects == first.objects)
            return true;
        ADD_FAILURE() << "the steps played again went otherwise (undo " << play.undo << " against "
                      << first.undo << ", objects " << play.objects << " against " << first.objects
                      << ")\n"
                      << play.trace(seed) << "\nagainst the first play's\n"
                      << first.trace(seed);
        return false;
    }
    void undoAll() {
        const std::string menuBar = "mousemove " + at(width_ - 40, 10) + " click 1";
        for (int guard = 0; guard < 200 && undoLevels() > 0; ++guard)
            settled({menuBar, "key ctrl+z"});
    }

    // Plays one seeded sequence three times, each in a program of its own (a save empties the
    // undo history): saved at its end, then opened again and saved; Undo back to its last save;
    // Undo and then Redo back to its end. The failures name the seed and the steps.
    void play(unsigned seed, int steps, const std::vector<std::string>& named = {}) {
        std::filesystem::remove(errorFile_);
        const auto keep = [&](const std::string& name, const std::string& bytes) {
            if (const char* folder = std::getenv("FF_SEQUENCE_KEEP"))
                put(std::string(folder) + "/seq" + std::to_string(seed) + "_" + name + ".vlp",
                    bytes);
        };
        const Played first = playSteps(seed, steps, named);
        if (::testing::Test::HasFailure()) return;
        const std::string trace = first.trace(seed);
        const int endFrame = markValue("frame");
        const std::string end = save();
        ASSERT_FALSE(end.empty()) << "the project was not saved at the end\n"
                                  << trace << "\nthe program's error output:\n"
                                  << errorOutput();
        keep("start", get(std::string(FF_EXAMPLES_DIR) + "/title.vlp"));
        keep("end", end);
        EXPECT_TRUE(sharedNames(end).empty())
            << "members share the name " << sharedNames(end).front() << "\n"
            << trace;
        // Saved, opened again and saved: the same bytes.
        stopProgram();
        // A notice while reading (a link the save left dangling) keeps the window from showing.
        ASSERT_NO_FATAL_FAILURE(open()) << "the end opened again\n"
                                        << trace << "\nthe program's error output:\n"
                                        << errorOutput();
        const std::string reopened = save();
        keep("reopened", reopened);
        EXPECT_EQ(differences(reopened, end, Saves::kReopened), "") << "save, open, save\n"
                                                                    << trace;

        // Undo back to the last save gives its bytes.
        const Played second = playSteps(seed, steps, named);
        if (::testing::Test::HasFatalFailure() || !sameAsFirst(second, first, seed)) return;
        undoAll();
        showFrame(second.savedFrame);
        const std::string undone = save();
        keep("lastsave", second.lastSaved);
        keep("undone", undone);
        EXPECT_EQ(differences(undone, second.lastSaved, Saves::kUndone), "")
            << "Undo back to the last save\n"
            << trace;

        // Undo, then Redo to the end, gives the end's bytes.
        const Played third = playSteps(seed, steps, named);
        if (::testing::Test::HasFatalFailure() || !sameAsFirst(third, first, seed)) return;
        // As many levels are redone as were undone: a sequence that ended on Undo keeps the
        // levels it undid for Redo, and the end does not have them.
        undoAll();
        const std::string menuBar = "mousemove " + at(width_ - 40, 10) + " click 1";
        for (int redone = 0; redone < third.undo && redoLevels() > 0; ++redone)
            settled({menuBar, "key ctrl+y"});
        showFrame(endFrame);
        const std::string redone = save();
        keep("redone", redone);
        EXPECT_EQ(differences(redone, end, Saves::kPlayedAgain), "")
            << "Undo, then Redo to the end\n"
            << trace;
        EXPECT_EQ(errorOutput(), "") << trace;
        stopProgram();
    }

    window_manager::Openbox openbox_;
};

class CommandSequence : public CommandSequences, public ::testing::WithParamInterface<unsigned> {};

// FF_SEQUENCE_PLAY (names, comma-separated) plays those commands in that order.
std::vector<std::string> namedCommands() {
    std::vector<std::string> named;
    const char* given = std::getenv("FF_SEQUENCE_PLAY");
    std::istringstream in(given != nullptr ? given : "");
    for (std::string name; std::getline(in, name, ',');)
        if (!name.empty()) named.push_back(name);
    return named;
}

TEST_P(CommandSequence, UndoRedoAndReopenKeepTheUsersWork) {
    errorFile_ = path("stderr.txt");
    play(GetParam(), envNumber("FF_SEQUENCE_STEPS", 12), namedCommands());
}

// The sequences the guard once failed on, brought down to their few steps, each played as the
// guard plays any: a bevel from the Outer Bevels menu on the title came back from Undo and Redo
// as the old bevel, without the scene's copy of the new one; a flag grouped on the new track of
// a primitive had its group first in the track and itself after the primitive, until Redo put
// it right after its group; Select All and Duplicate with flags and a primitive of two tracks
// hung their copies under the title's copy, and Redo put the title's flag after them; a click in
// the Main Camera view after a camera preset and a save recorded the camera the preset places as
// the project's current view, with no undo level, so that Undo back to the save did not give its
// bytes; Clear Objects left the title's text and letters in its track's member list, saved as
// empty names that the project opened again no longer had; Delete with nothing selected, at
// another frame than the one the Object List's preview was framed at, refitted the preview
// without an undo level, so that Undo could not give its camera back; a camera track's null cut
// after a camera preset and pasted into the title's track, with a primitive's track after it,
// stood in the title's track after the paste and last in the scene after Redo; a drag of nothing
// (a click on no letter first) at the title's first pose, whose layout scatters the letters
// about their starts, recorded the scattered placements as the starts with no undo level; a new
// text typed after a flag's meshing direction changed was built under the title's nulls, the
// flag's remade members left in its track's member list without their elements; the title
// retyped after a new lathe object and a save, then given a style swatch, came back from Undo
// with its letters' styles after the lathe's (the refresh after the swatch's Undo drops the styles
// the retype left unused, and the retype's Undo, whose level is held until OK, put them back at
// the end of their list); so did two style swatches on the title after a lathe object and a save
// (the second one's Undo drops the letters' first styles, the first one's brought them back); a
// grouped flag duplicated left its copy's pole and cap in every pose where a stale world place put
// them (the group's copy joined the track with the flag's parts, which the flag's copy then took
// out and put back), so that a preset after it and a save held them there and the next new object
// put them right with no undo level; the title and a flag grouped by Select All and duplicated
// joined the track with the title's copied letters after the flag's copy, which the scene's object
// list kept until the Object List's refresh after Redo put them after their text, as its rows
// show them; an Object Animations preset chosen with no track selected (after a click beside a new
// primitive) brought a notice, which gave the keys back to the preset menu, and Control+Shift+Up
// then stepped the menu's choice instead of the frame: it chose the preset before it, which
// brought the notice again (with a track selected, it applied that preset with an undo level and
// played it); a cut primitive pasted into the title's track, cleared with Clear Objects and pasted
// again took up the records the clearing had left in the track's poses, which hung it at the
// root with the track still listing it, so that the end saved did not open again; a grouped flag
// duplicated at the title's first frame, where its animation moves and turns the group, built
// its copy's cloth, pole and cap placed against the group's place as well, and the track's poses
// took them there: a material swatch dropped after it let the poses place them so, which the end
// saved and the project opened again or Redo did not; a material swatch dropped on the copies of
// the title and a new lathe object, selected together, came back from Redo as two materials, the
// lathe's a numbered copy of the letters'.
TEST_F(CommandSequences, FoundSequencesKeepTheUsersWork) {
    errorFile_ = path("stderr.txt");
    const struct {
        unsigned seed;
        std::vector<std::string> named;
    } found[] = {
        {9806, {"select all", "bevel"}},
        {20001, {"primitive", "flag", "group"}},
        {21103, {"flag", "primitive", "flag", "select all", "duplicate"}},
        {36018, {"ruler", "delete"}},
        {36026, {"preset", "save", "pick"}},
        {37021, {"clear"}},
        {39035, {"primitive", "preset", "cut", "paste"}},
        {39060, {"frame", "pick", "drag"}},
        {40506, {"flag", "bevel", "text"}},
        {41072, {"lathe", "save", "material", "deselect", "retype", "style"}},
        {41072, {"lathe", "save", "select all", "style", "style"}},
        {43146, {"flag", "group", "duplicate", "preset", "save", "primitive"}},
        {43146, {"flag", "select all", "group", "duplicate"}},
        {125, {"primitive", "pick", "preset", "frame"}},
        {45141, {"primitive", "cut", "clear", "paste", "clear", "paste"}},
        {46108, {"flag", "group", "frame", "duplicate", "material"}},
        {47223, {"lathe", "deselect", "select all", "duplicate", "material"}},
        {47228, {"ruler", "primitive", "delete", "undo", "save", "delete"}},
    };
    for (const auto& sequence : found) {
        SCOPED_TRACE(sequence.named.back());
        play(sequence.seed, 0, sequence.named);
    }
}

// A notice answered with its default button gives the keys back to the window that had them:
// the frame keys go on without a click. The notice's window once left them to the main window's
// top level, which takes none, so that only the menu shortcuts still worked.
TEST_F(CommandSequences, FrameKeysGoOnAfterANoticeIsAnswered) {
    errorFile_ = path("stderr.txt");
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(key("alt+Home"));
    ASSERT_EQ(markValue("frame"), 0);
    // A drag of a new primitive in the Main Camera view warns first that it would be a tweak.
    ASSERT_NO_FATAL_FAILURE(key("ctrl+p"));
    const int cx = kMainView[0] + kMainView[2] / 2, cy = kMainView[1] + kMainView[3] / 2;
    // Object mode (the key o over the view), the primitive picked, then the drag. Two presses
    // at one place within half a second are a double click, which takes no drag: each press
    // waits longer than that after the one before, however fast the program answered.
    const auto pastDoubleClick = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    };
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(cx, cy) + " click 1", "key o"}));
    pastDoubleClick();
    ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(cx, cy) + " click 1"}));
    pastDoubleClick();
    ASSERT_NO_FATAL_FAILURE(
        settled({"mousemove " + at(cx, cy) + " mousedown 1", "mousemove " + at(cx + 10, cy + 10),
                 "mousemove " + at(cx + 20, cy + 20) + " mouseup 1"}));
    ASSERT_FALSE(shownWindow("Attention !", 5000).empty()) << "no warning before a tweak";
    ASSERT_TRUE(answerNotices());
    // The pointer off the view (over it the view takes the keys as it is entered), a click on
    // the menu bar's empty end, then the keys.
    ASSERT_NO_FATAL_FAILURE(clickAt(width_ - 40, 10));
    EXPECT_NO_FATAL_FAILURE(frameKeysStepFromTheFirstFrame());
    EXPECT_EQ(errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, CommandSequence, ::testing::ValuesIn(seedsToPlay()));

}  // namespace command_sequences_x11_test
