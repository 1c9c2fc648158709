// Undo and Redo in the running program on the bundled title project give back saved bytes: Undo
// those saved before the action, Redo those the action itself saved. Saving starts a new
// history, so each of the three is played in a program of its own from the same start: the title
// selected in the Main Camera's view in object mode and the project saved once.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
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
// The Camera Animations menu beside it.
constexpr int kCameraPresetsX = 571;
constexpr int kFirstFrameX = 209, kPlayWorkAreaX = 295, kTransportY = 93;
// The timeline's Track Commands menu, and its items Add Light Track, Add Warp Track, Duplicate
// Track and Delete Track, 18 pixels a row.
constexpr int kTrackMenuX = 80, kTrackMenuY = 99, kTrackItemX = 76;
constexpr int kAddLightTrackY = 136, kAddWarpTrackY = 154, kDuplicateTrackY = 172,
              kDeleteTrackY = 190;
// The title's pose bar "title" in the timeline; the Animation Controls' tab, its Advanced switch,
// the Pose Actions' fragmentation tab with its switch, the Increase Slices arrow up and the
// Center Offset's X field.
constexpr int kTitlePoseX = 942, kTitlePoseY = 160;
constexpr int kAnimationControlsTabX = 363, kAdvancedX = 159, kAdvancedY = 63;
constexpr int kFragmentationTabX = 781, kFragmentationTabY = 112;
constexpr int kFragmentsOnX = 764, kFragmentsOnY = 165;
constexpr int kMoreSlicesX = 875, kMoreSlicesY = 192;
constexpr int kOffsetXX = 781, kOffsetXY = 237;
// The Object Pose's Distribute menu (Advanced) and its "Horizontal Line", the item below "None";
// the 3D Preview's Track tool, which moves the selection without turning it.
constexpr int kDistributeX = 324, kDistributeY = 128, kHorizontalLineX = 320,
              kHorizontalLineY = 164;
constexpr int kTrackToolX = 159, kTrackToolY = 75;
// The Light Editor's tab, and in it the first light's Light Intensity field and Shadow Casting
// box.
constexpr int kLightEditorTabX = 1065;
constexpr int kIntensityFieldX = 152, kIntensityFieldY = 147;
constexpr int kShadowCastingX = 209, kShadowCastingY = 152;
// The Lighting Style Swatches panel's first cell, and the step down to the next.
constexpr int kLightingCellX = 66, kLightingCellY = 119, kLightingCellStep = 83;
// Panel > Lighting Style Swatches (the thirteenth item) and Panel > 3D Preview (the second).
constexpr const char* kLightingStylesKeys =
    "alt+p Down Down Down Down Down Down Down Down Down Down Down Down Return";
constexpr const char* kPreviewKeys = "alt+p Down Return";
// The Main Camera's view: left, top, width, height.
constexpr int kShownView[] = {596, 124, 576, 352};
// Object > Create Flag, after Create 3D Null.
constexpr const char* kCreateFlagKeys = "alt+o Down Down Down Down Down Return";
// The Object Controls tab beside the 3D Preview's, and a new flag's Width field and Show End Caps
// check box there.
constexpr int kObjectControlsTabX = 482;
constexpr int kFlagWidthX = 144, kFlagWidthY = 246;
constexpr int kEndCapsX = 207, kEndCapsY = 468;
// The flag's Pole Style menu and its "Square", and the Cloth Presets menu and its "Limp Flag".
constexpr int kPoleStyleX = 99, kPoleStyleY = 509, kSquareX = 70, kSquareY = 563;
constexpr int kClothPresetsX = 104, kClothPresetsY = 679, kLimpFlagX = 82, kLimpFlagY = 734;
// Object > Create 3D Primitive > Cube.
constexpr const char* kCreateCubeKeys = "alt+o Down Down Down Right Down Down Down Return";
// In the Object Controls: the title's Front Face box (Info closed), Info's twirl and, with Info
// open, its Meshing box; a new cube's Front box, and its type menu and the menu's "Cylinder".
constexpr int kFrontFaceX = 199, kFrontFaceY = 257;
constexpr int kInfoTwirlX = 26, kInfoTwirlY = 136;
constexpr int kMeshingX = 47, kMeshingY = 295;
constexpr int kCubeFrontX = 210, kCubeFrontY = 241;
constexpr int kPrimitiveTypeX = 105, kPrimitiveTypeY = 239, kCylinderX = 80, kCylinderY = 348;
// A point of the Main Camera's view that shows nothing; the left of the two shapes an Illustrator
// file imported as a layer cycle puts in that view, and its Outer Bevels menu, the menu's "Sharp"
// and that list's "Pleats, 2" beside it.
constexpr int kEmptyViewY = 250;
constexpr int kCycleShapeX = 774, kCycleShapeY = 408;
constexpr int kOuterBevelsX = 106, kOuterBevelsY = 343;
constexpr int kSharpX = 67, kSharpY = 415, kPleatsX = 221;
// The Material Editor's tab; in the editor, its rows closed, the Color row's add button and the
// Bump row's blank thumbnail; with the Color row open on its layers (81 pixels a layer), the first
// layer's on/off box, delete button and RGB shader menu with the menu's "Gradient", and the second
// layer's on/off box and move-up arrow. The Gradient Editor's OK from that window's top left.
constexpr int kMaterialEditorTabX = 737;
constexpr int kAddColorLayerX = 346, kAddColorLayerY = 171;
constexpr int kBumpThumbnailX = 50, kBumpThumbnailY = 284;
constexpr int kDeleteLayerX = 346, kDeleteLayerY = 216;
constexpr int kFirstLayerBoxX = 100, kFirstLayerBoxY = 215;
constexpr int kRgbShaderMenuX = 175, kRgbShaderMenuY = 270, kGradientX = 180, kGradientY = 352;
constexpr int kSecondLayerBoxX = 100, kSecondLayerBoxY = 296;
constexpr int kSecondLayerUpX = 316, kSecondLayerUpY = 297;
constexpr int kGradientOkX = 466, kGradientOkY = 664;
// Lines of a saved project that Undo and Redo may change: a launch order by place follows the
// shapes the next time the track is computed, which Undo and Redo do and a style leaves for
// later; which members are selected takes no undo level, and an applied preset selects its
// track's members.
const char* const kSelected = "   selected ";
// The Object List preview's camera, whose block is set aside where an edit refits it.
const char* const kPreviewCamera = "\"|ObjectPreviewCam\"";
// The main camera, which a camera preset animates.
const char* const kMainCamera = "\"|CamAlt1\"";
// The Light Editor's camera, which looks from where the main camera stands each time the Light
// Editor draws, and takes no level (Clear Objects redraws it).
const char* const kLightingCamera = "\"lighting_cam\"";

class ProgramUndoRedo : public ProgramWindowTest {
  protected:
    using Action = std::function<void()>;

    // The part of the Main Camera's view that the last play showed at its end.
    plat::Surface shown_{0, 0};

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
    // A double-click on a cell of the Lighting Style Swatches gives the scene that style's
    // lights; the 3D Preview comes to the front again.
    void lightingStyle(int cell) {
        ASSERT_NO_FATAL_FAILURE(key(kLightingStylesKeys));
        ASSERT_TRUE(still());
        ASSERT_NO_FATAL_FAILURE(
            xdotool("mousemove " + std::to_string(x_ + kLightingCellX) + " " +
                    std::to_string(y_ + kLightingCellY + cell * kLightingCellStep) +
                    " click --repeat 2 --delay 80 1" + kTaken));
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(key(kPreviewKeys));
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
    // The frame shown, by the main window's keys (the pointer on the menu bar's empty end, where
    // no view takes them): Alt+Home the first, Control+Shift+Down ten on, Control+Down one on.
    void showFrame(int frame) {
        ASSERT_NO_FATAL_FAILURE(clickAt(width_ - 40, 10));
        ASSERT_NO_FATAL_FAILURE(key("alt+Home"));
        for (int k = 0; k < 20 && markValue("frame") + 10 <= frame; ++k)
            ASSERT_NO_FATAL_FAILURE(key("ctrl+shift+Down"));
        for (int k = 0; k < 20 && markValue("frame") < frame; ++k)
            ASSERT_NO_FATAL_FAILURE(key("ctrl+Down"));
        ASSERT_EQ(markValue("frame"), frame) << "the keys did not reach the frame";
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
    // A preset of the timeline's Camera Animations menu, chosen by the keys that many items up
    // from the menu's end (the presets stand by name: Crane Down, Pull Back, Push In, Swing
    // Around); its play stopped and the first frame shown.
    void cameraPreset(int fromEnd) {
        ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
        const std::string at =
            std::to_string(x_ + kCameraPresetsX) + " " + std::to_string(y_ + kObjectPresetsY);
        std::vector<std::string> inputs = {"mousemove " + at + " click 1"};
        inputs.insert(inputs.end(), static_cast<size_t>(fromEnd), "key Up");
        inputs.push_back("key Return");
        settled(inputs);
        if (markValue("playing") == 1)
            settled({"mousemove " + std::to_string(x_ + kPlayWorkAreaX) + " " +
                     std::to_string(y_ + kTransportY) + " click 1"});
        ASSERT_EQ(markValue("playing"), 0) << "the preset's play did not stop";
        ASSERT_NO_FATAL_FAILURE(firstFrame());
    }
    void lastCameraPreset() { ASSERT_NO_FATAL_FAILURE(cameraPreset(1)); }
    // The last item of the Object menu, and Yes to its question (the program's own question
    // window).
    void convertToOutlines() {
        ASSERT_TRUE(convertTextToOutlines()) << "no question";
        ASSERT_TRUE(still());
    }

    // Control+S, then the project opened again from its file by Control+O.
    void reopened() {
        ASSERT_NO_FATAL_FAILURE(key("ctrl+s"));
        ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+o"));
        ASSERT_FALSE(waitForWindow("^Select Stridemaker Scene file$", true).empty())
            << "no file window";
        ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + path("p.vlp") + "'"));
        ASSERT_NO_FATAL_FAILURE(key("Return"));
        ASSERT_TRUE(still());
    }

    // An item of the timeline's Track Commands menu, the timeline's tab in front.
    void trackCommand(int itemY) {
        ASSERT_NO_FATAL_FAILURE(clickAt(kTrackMenuX, kTrackMenuY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kTrackItemX, itemY));
    }
    // The timeline shown and the title's pose bar selected: its row counts as selected.
    Action selectTheTitlesTrack() {
        return [this] {
            ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
            ASSERT_NO_FATAL_FAILURE(clickAt(kTitlePoseX, kTitlePoseY));
        };
    }
    // Track Commands > Delete Track, and Yes to its question (the program's own question window,
    // which runs a loop of its own: no idle marks until it has gone).
    void deleteTrack() {
        ASSERT_NO_FATAL_FAILURE(clickAt(kTrackMenuX, kTrackMenuY));
        ASSERT_NO_FATAL_FAILURE(click(kTrackItemX, kDeleteTrackY));
        ASSERT_FALSE(waitForWindow("^Velloran$", true).empty()) << "no question";
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(noWindowNamed("Velloran"));
        ASSERT_TRUE(waitForIdle());
    }

    // Edit > Clear Objects, and Yes to its question (the program's own question window, which
    // runs a loop of its own: no idle marks until it has gone).
    void clearObjects() {
        ASSERT_NO_FATAL_FAILURE(xdotool("key alt+e Down Down Down Down Down Down Down Return"));
        ASSERT_FALSE(waitForWindow("^Velloran$", true).empty()) << "no question";
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(noWindowNamed("Velloran"));
        ASSERT_TRUE(waitForIdle());
    }

    // A program afresh on the bundled project, the title selected in the Main Camera's view
    // (object mode); the steps before the action, a save (the history starts there, and its
    // bytes go to `first` when asked), the action (none for the bytes before it) and the keys;
    // the bytes saved at the end.
    std::string play(const Action& before, const Action* action,
                     const std::vector<std::string>& keys, int levels = 1,
                     std::string* first = nullptr) {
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
        const std::string start = saved();
        if (start.empty()) {
            ADD_FAILURE() << "Control+S saved nothing";
            return "";
        }
        if (first != nullptr) *first = start;
        if (action != nullptr) {
            (*action)();
            EXPECT_EQ(markValue("undo"), levels) << "not the action's undo levels";
        }
        for (const std::string& k : keys)
            key(k);
        if (::testing::Test::HasFatalFailure()) return "";
        // What the Main Camera's view shows once it has come to rest.
        still();
        plat::captureScreen(x_ + kShownView[0], y_ + kShownView[1], kShownView[2], kShownView[3],
                            &shown_);
        return saved();
    }
    // The project without the lines that begin so; an entry that is a member's name in quotes
    // sets aside the rest of that member's block.
    static std::string without(const std::string& project, const std::vector<std::string>& lines) {
        std::string out;
        bool inMember = false;
        for (size_t at = 0; at < project.size();) {
            size_t end = project.find('\n', at);
            end = end == std::string::npos ? project.size() : end + 1;
            const std::string line = project.substr(at, end - at);
            if (inMember && line.rfind("  end ", 0) == 0) inMember = false;
            bool aside = inMember;
            for (const std::string& entry : lines) {
                if (entry.front() == '"' && line == "   name " + entry + "\n") inMember = true;
                aside = aside || inMember || line.compare(0, entry.size(), entry) == 0;
            }
            if (!aside) out += line;
            at = end;
        }
        return out;
    }
    // A camera's block in a saved project, the camera named in quotes (empty when it has none).
    static std::string camera(const std::string& project, const std::string& name) {
        const size_t at = project.find("   name " + name + "\n");
        return at == std::string::npos
                   ? std::string()
                   : project.substr(at, project.find("\n  end CameraX", at) - at);
    }
    static std::string previewCamera(const std::string& project) {
        return camera(project, kPreviewCamera);
    }
    // The bytes saved before the action and those it saved, for the checks of a test's own.
    struct Saves {
        std::string start, forward;
    };
    // The action's programs: Undo gives the bytes before it, Redo (also the second time) those it
    // saved itself, the lines that begin as those set aside given. An action of several steps
    // takes as many levels: Undo and Redo are pressed for each. The bytes before the action are
    // the action's program's own save before it: a program of its own for them would cost a
    // start under the sanitizers and hold the same bytes. Both saves go to `saves` when asked.
    void undoAndRedoGiveTheBytesBack(const Action& before, const Action& action,
                                     const std::vector<std::string>& aside = {}, int levels = 1,
                                     Saves* saves = nullptr) {
        const auto kept = [&aside](const std::string& project) { return without(project, aside); };
        const std::vector<std::string> undo(levels, "ctrl+z"), redo(levels, "ctrl+y");
        std::vector<std::string> back = undo, again = undo;
        again.insert(again.end(), redo.begin(), redo.end());
        again.insert(again.end(), undo.begin(), undo.end());
        again.insert(again.end(), redo.begin(), redo.end());
        std::string start;
        const std::string forward = play(before, &action, {}, levels, &start);
        if (saves != nullptr) *saves = {start, forward};
        ASSERT_FALSE(forward.empty());
        forwardView_ = shown_.rgbPixels();
        shown_.writePng(path("forward.png"));
        EXPECT_NE(difference(forward, start), "") << "the action changed nothing";
        EXPECT_EQ(difference(kept(play(before, &action, back, levels)), kept(start)), "") << "Undo";
        undoneView_ = shown_.rgbPixels();
        shown_.writePng(path("undone.png"));
        EXPECT_EQ(difference(kept(play(before, &action, again, levels)), kept(forward)), "")
            << "Redo";
        redoneView_ = shown_.rgbPixels();
        shown_.writePng(path("redone.png"));
    }
    // The view at the end of the action, and at the end of its Undo and Redo.
    std::vector<plat::Rgb> forwardView_, undoneView_, redoneView_;
    // A press in the Main Camera's view, a move half-way and the release at the end, each
    // handled before the next. (Two presses at one point within half a second would be a
    // double-click: drags one after the other start at other points.)
    std::vector<std::string> dragInputs(int fromX, int fromY, int byX, int byY) const {
        const auto at = [this](int dx, int dy) {
            return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
        };
        return {"mousemove " + at(fromX, fromY) + " mousedown 1",
                "mousemove " + at(fromX + byX / 2, fromY + byY / 2),
                "mousemove " + at(fromX + byX, fromY + byY) + " mouseup 1"};
    }
    void objectDrag() {
        ASSERT_NO_FATAL_FAILURE(settled(dragInputs(kMainViewX, kMainViewY, -30, 22)));
    }
    void cameraDrag() {
        ASSERT_NO_FATAL_FAILURE(settled(dragInputs(kMainViewX + 80, kMainViewY - 30, 34, -17)));
    }
    // The title's pose in the timeline, laid out on a horizontal line in the Animation Controls'
    // advanced settings.
    void layOutTheTitlePoseOnALine() {
        ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kTitlePoseX, kTitlePoseY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kAnimationControlsTabX, kTimelineTabY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kAdvancedX, kAdvancedY));
        ASSERT_NO_FATAL_FAILURE(
            chooseFrom(kDistributeX, kDistributeY, kHorizontalLineX, kHorizontalLineY));
    }
    // The first object drag of a run only warns of tweaks (the notice takes the drag); once
    // answered, the next drag moves the selection.
    void answerTheTweakWarning() {
        for (const std::string& input : dragInputs(kMainViewX - 60, kMainViewY, -30, 22))
            ASSERT_NO_FATAL_FAILURE(xdotool(input));
        ASSERT_FALSE(waitForWindow("^Attention !$", true).empty()) << "no warning of a tweak";
        ASSERT_NO_FATAL_FAILURE(key("Return"));
        ASSERT_TRUE(noWindowNamed("Attention !"));
    }
    // The saved parent of each object, "name<parent" a line; the element records' parents
    // after the objects' when asked.
    static std::string parents(const std::string& project, const std::string& indent) {
        std::string found, named;
        const auto quoted = [](const std::string& line, size_t from) {
            return line.substr(from, line.find('"', from) - from);
        };
        for (size_t at = 0; at < project.size();) {
            size_t end = project.find('\n', at);
            end = end == std::string::npos ? project.size() : end;
            const std::string line = project.substr(at, end - at);
            for (const std::string& key : {indent + "name \"", indent + "object \""})
                if (line.rfind(key, 0) == 0) named = quoted(line, key.size());
            const std::string parent = indent + "parent \"";
            if (line.rfind(parent, 0) == 0)
                found += named + "<" + quoted(line, parent.size()) + "\n";
            at = end + 1;
        }
        return found;
    }
    // Those of the lines that begin so; the last line may lack its line end.
    static std::string objectsOf(const std::string& lines, const std::string& prefix) {
        std::string found;
        for (size_t at = 0; at < lines.size();) {
            size_t end = lines.find('\n', at);
            end = end == std::string::npos ? lines.size() : end;
            const std::string line = lines.substr(at, end - at);
            if (line.rfind(prefix, 0) == 0) found += line + "\n";
            at = end + 1;
        }
        return found;
    }
    // The objects of the saved scene whose parent is the one named, each with its lines.
    static std::string under(const std::string& project, const std::string& parent) {
        std::string found;
        const std::string line = "\n   parent \"" + parent + "\"\n";
        for (size_t at = 0; (at = project.find("\n  begin ", at)) != std::string::npos;) {
            const size_t end = project.find("\n  end ", at + 1);
            const std::string block = project.substr(at, end - at);
            if (block.find(line) != std::string::npos) found += block;
            at = end;
        }
        return found;
    }
    // The translation of each of the blocks, in their order.
    static std::vector<std::array<double, 3>> translations(const std::string& blocks) {
        std::vector<std::array<double, 3>> found;
        for (size_t at = 0; (at = blocks.find("\n  begin ", at)) != std::string::npos; ++at) {
            const size_t line = blocks.find("\n   translate ", at);
            if (line == std::string::npos) break;
            const char* p = blocks.c_str() + line + 14;
            std::array<double, 3> t{};
            for (double& v : t)
                v = std::strtod(p, const_cast<char**>(&p));
            found.push_back(t);
        }
        return found;
    }
    // The translate and rotate lines of the objects under each of the parents, in their order.
    static std::string placementsUnder(const std::string& project,
                                       const std::vector<std::string>& parentNames) {
        std::string found;
        for (const std::string& parent : parentNames) {
            const std::string blocks = under(project, parent);
            found += parent + ":\n" + objectsOf(blocks, "   translate ") +
                     objectsOf(blocks, "   rotate ");
        }
        return found;
    }
    // The title grouped, and the group moved by the Track tool's nudges and turned by the Tumble
    // tool's, as an animation may leave it: the letters hang two levels below a placed group.
    void groupMovedAndTurned() {
        ASSERT_NO_FATAL_FAILURE(key("ctrl+g"));
        for (const char* k : {"m", "shift+Right", "shift+Up", "t", "shift+Right"})
            ASSERT_NO_FATAL_FAILURE(key(k));
        ASSERT_EQ(markValue("selected"), 12) << "not the group, the text's null and its letters";
    }
    // The bundled project's frame shown, and a frame in the middle of its fly-in.
    static constexpr int kStartFrame = 89;
    static constexpr int kMidFlyIn = 52;
    // Control+X on the title, which takes all but the track's node.
    void cutTitle() {
        ASSERT_NO_FATAL_FAILURE(key("ctrl+x"));
        EXPECT_EQ(markValue("objects"), 1) << "the cut left objects behind";
    }
    // The title cut, pasted and grouped; the group leaves the frame shown (it once showed each
    // pose and stayed at the last).
    // An item of a menu in a panel: the menu pressed, then the item in the list it opens.
    void chooseFrom(int menuX, int menuY, int itemX, int itemY) {
        const auto at = [this](int dx, int dy) {
            return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
        };
        ASSERT_NO_FATAL_FAILURE(settled({"mousemove " + at(menuX, menuY) + " click 1",
                                         "mousemove " + at(itemX, itemY), "click 1"}));
    }
    // The edit with the Object Controls in front, the 3D Preview in front again after it.
    Action inControls(const Action& edit) {
        return [this, edit] {
            ASSERT_NO_FATAL_FAILURE(clickAt(kObjectControlsTabX, kTabY));
            ASSERT_TRUE(still());
            ASSERT_NO_FATAL_FAILURE(edit());
            ASSERT_NO_FATAL_FAILURE(clickAt(kPreviewTabX, kTabY));
            ASSERT_TRUE(still());
        };
    }
    // The project the last play left, saved, opened again and saved: the same bytes, but for the
    // selection, which a project opened afresh leaves empty.
    void readBackSavesTheSame() {
        const std::string first = saved();
        ASSERT_FALSE(first.empty());
        ASSERT_NO_FATAL_FAILURE(reopened());
        EXPECT_EQ(difference(without(saved(), {kSelected}), without(first, {kSelected})), "")
            << "read back";
    }
    using RoadCheck = std::function<void(const std::string& start, const std::string& forward)>;
    // An object drag refits the Object List's preview under its Auto-Fit; a camera drag leaves it.
    static void refitted(const std::string& start, const std::string& forward) {
        ASSERT_NE(previewCamera(start), "");
        EXPECT_NE(previewCamera(forward), previewCamera(start)) << "the preview was not refitted";
    }
    static void unmoved(const std::string& start, const std::string& forward) {
        ASSERT_NE(previewCamera(start), "");
        EXPECT_EQ(previewCamera(forward), previewCamera(start)) << "the preview moved";
    }
    static void cameraStays(const std::string& start, const std::string& forward) {
        ASSERT_NE(camera(start, kMainCamera), "");
        EXPECT_EQ(difference(camera(forward, kMainCamera), camera(start, kMainCamera)), "")
            << "the main camera moved";
    }
    // The seeds new tracks draw from the clock.
    inline static const std::vector<std::string> kSeeds = {
        "     shuffleSeed ", "     distributeSeed ", "     randomizeSeed "};
    // Each lathe object saved with its own style and outlines, under their own names.
    static RoadCheck latheMembers(std::vector<std::string> lathes) {
        return [lathes](const std::string&, const std::string& forward) {
            for (const std::string& lathe : lathes)
                for (const char* own : {"", "-faceProfile", "-style", "-perimProfile"})
                    EXPECT_NE(forward.find("\n   name \"" + lathe + own + "\"\n"),
                              std::string::npos)
                        << lathe << own;
        };
    }
    // A road of the tables below: what comes before its start's save, its action, the levels the
    // action takes, the saved lines it moves by design, a check of its start's and forward
    // bytes, the members it saves in that order one after the other (in the scene and in their
    // track), and whether Redo shows what the forward play showed.
    struct Road {
        const char* name;
        Action before;
        Action action;
        int levels;
        std::vector<std::string> aside = {};
        RoadCheck check = {};
        std::vector<std::string> listed = {};
        bool sameView = false;
    };
    // Each road undone to the bytes saved before it and redone to those it saved.
    void eachUndoneAndRedone(const std::vector<Road>& rows) {
        // The lines that name the members, in the order saved: the objects' own and their track's.
        const auto named = [](const std::string& project, const std::string& lead) {
            std::vector<std::string> names;
            for (size_t at = 0; (at = project.find(lead, at)) != std::string::npos;) {
                at += lead.size();
                names.push_back(project.substr(at, project.find('"', at) - at));
            }
            return names;
        };
        for (const Road& row : rows) {
            SCOPED_TRACE(row.name);
            Saves saves;
            ASSERT_NO_FATAL_FAILURE(
                undoAndRedoGiveTheBytesBack(row.before, row.action, row.aside, row.levels, &saves));
            if (row.check) row.check(saves.start, saves.forward);
            if (row.sameView) {
                EXPECT_TRUE(samePixels(forwardView_, redoneView_))
                    << "Redo shows another selection (" << path("forward.png") << ", "
                    << path("redone.png") << ")";
            }
            if (row.listed.empty()) continue;
            for (const std::string lead : {"\n   name \"", "\n   associatedObject \""}) {
                const std::vector<std::string> names = named(saves.forward, lead);
                const auto first = std::find(names.begin(), names.end(), row.listed.front());
                const auto count = static_cast<std::ptrdiff_t>(row.listed.size());
                ASSERT_GE(names.end() - first, count) << lead << row.listed.front();
                EXPECT_EQ(std::vector<std::string>(first, first + count), row.listed) << lead;
            }
        }
    }
    void cutPasteAndGroup() {
        ASSERT_NO_FATAL_FAILURE(cutTitle());
        ASSERT_NO_FATAL_FAILURE(key("ctrl+v"));
        ASSERT_EQ(markValue("frame"), kStartFrame);
        ASSERT_NO_FATAL_FAILURE(key("ctrl+g"));
        EXPECT_EQ(markValue("frame"), kStartFrame) << "the group moved the frame shown";
    }
};

// The tests stand in the order that spreads them over the program's four shares: the lighting
// styles and the two camera-track tests each in a share of their own, away from the command table
// and the soloed track's renders (docs/development.md).

// Each delivered lighting style on the bundled title, by a double-click on its swatch: the
// project's lights take the style's, nothing else changes, in one undo level; Undo gives the
// bytes back and Redo the style's, and the title shows lit otherwise. (The styles once held
// fewer lights than the project, and applying them changed nothing and said nothing.)
TEST_F(ProgramUndoRedo, EachFactoryLightingStyleRelightsTheTitle) {
    const std::vector<std::string> lights = {"\"Ambient\"", "\"Light 1\"", "\"Light 2\"",
                                             "\"Light 3\"", "\"Light 4\"", "\"Light 5\"",
                                             "\"Light 6\""};
    const char* const styles[] = {"Studio", "Warm Sunset", "Cool Night", "High Noon"};
    for (int cell = 0; cell < 4; ++cell) {
        SCOPED_TRACE(styles[cell]);
        Saves saves;
        ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack(
            [] {}, [this, cell] { ASSERT_NO_FATAL_FAILURE(lightingStyle(cell)); }, {}, 1, &saves));
        EXPECT_EQ(difference(without(saves.forward, lights), without(saves.start, lights)), "")
            << "the style changed more than the lights";
        EXPECT_GT(differing(forwardView_, undoneView_), 1000)
            << "the title shows lit as before (" << path("forward.png") << ", "
            << path("undone.png") << ")";
    }
}

// Clears and presets under a camera track, each road a preset's play and three program starts: two
// tests, so that no share of the program waits for four of them.
TEST_F(ProgramUndoRedo, ClearTwiceOrAPresetOverACameraTrack) {
    eachUndoneAndRedone({
        {"clear objects twice with another camera preset",
         [this] {
             ASSERT_NO_FATAL_FAILURE(cameraPreset(2));
             ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
         },
         [this] {
             ASSERT_NO_FATAL_FAILURE(clearObjects());
             ASSERT_NO_FATAL_FAILURE(clearObjects());
         },
         2,
         {kSelected, kLightingCamera},
         cameraStays},
        // A camera preset laid over the camera track of a project read back: the read track has
        // no list of the cameras it was made for, and the new poses once placed no camera (Redo
        // gave them the camera's elements the step had not).
        {"a camera preset over one read back",
         [this] {
             ASSERT_NO_FATAL_FAILURE(lastCameraPreset());
             ASSERT_NO_FATAL_FAILURE(reopened());
         },
         [this] { ASSERT_NO_FATAL_FAILURE(cameraPreset(3)); },
         1,
         {kSelected, kLightingCamera},
         [](const std::string&, const std::string& forward) {
             EXPECT_NE(forward.find("\n     camera \"|CamAlt1\"\n"), std::string::npos)
                 << "the preset's poses place no camera";
         }},
    });
}

TEST_F(ProgramUndoRedo, ClearObjectsUnderACameraTrack) {
    eachUndoneAndRedone({
        // With a camera preset, Clear Objects from the timeline's tab leaves the main camera
        // where the camera track places it at the frame shown, as Redo and a reopen do, which
        // evaluate the track there: it once put the camera back at the view recorded before the
        // preset, which a click does not record while a track places the camera. Swing Around,
        // also read back from its file, and Push In cleared twice.
        {"clear objects with a camera preset",
         [this] {
             ASSERT_NO_FATAL_FAILURE(lastCameraPreset());
             ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
         },
         [this] { ASSERT_NO_FATAL_FAILURE(clearObjects()); },
         1,
         {kSelected, kLightingCamera},
         cameraStays},
        // The same read back from its file first: the read track has no list of the cameras it
        // was made for, and the clear once took the camera for one no track places.
        {"clear objects with a camera preset read back",
         [this] {
             ASSERT_NO_FATAL_FAILURE(lastCameraPreset());
             ASSERT_NO_FATAL_FAILURE(reopened());
             ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
         },
         [this] { ASSERT_NO_FATAL_FAILURE(clearObjects()); },
         1,
         {kSelected, kLightingCamera},
         cameraStays},
    });
}

// A new flag's settings changed in the Object Controls, each one undo level: Undo gives the bytes
// saved before it and Redo those it saved. The end caps unticked once took two levels, so that
// Undo lost the cap from the flag's members and Redo brought it back beside the flag, and the save
// listed the cap in the track under no name. A new width left the plane at its first size, while
// the same flag read back is made at the new one.
TEST_F(ProgramUndoRedo, AFlagsSettingsUndoneAndRedone) {
    using Check = std::function<void(const std::string& forward)>;
    const auto plane = [](const std::string& project) {
        const size_t at = project.find("\n   name \"Flag.1|Flag\"\n");
        return at == std::string::npos ? std::string()
                                       : project.substr(at, project.find("\n  end ", at) - at);
    };
    const struct {
        const char* name;
        Action edit;
        Check check;
    } rows[] = {
        {"the end caps unticked",
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kEndCapsX, kEndCapsY)); },
         [](const std::string& forward) {
             EXPECT_NE(forward.find("\n   ShowFlagpoleCap 0\n"), std::string::npos);
             EXPECT_EQ(forward.find("Flag.1|Cap1"), std::string::npos) << "the cap stayed";
             EXPECT_EQ(forward.find("associatedObject \"\""), std::string::npos);
         }},
        {"a width typed",
         [this] {
             ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(x_ + kFlagWidthX) + " " +
                                             std::to_string(y_ + kFlagWidthY) +
                                             " click --repeat 3 1"));
             ASSERT_NO_FATAL_FAILURE(xdotool("type 100"));
             ASSERT_NO_FATAL_FAILURE(key("Return"));
         },
         [&plane](const std::string& forward) {
             const std::string saved = plane(forward);
             EXPECT_NE(saved.find("\n   primVal1 100.000000\n"), std::string::npos) << saved;
             EXPECT_NE(saved.find("\n   primVal3 100.000000\n"), std::string::npos) << saved;
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Saves saves;
        ASSERT_NO_FATAL_FAILURE(
            undoAndRedoGiveTheBytesBack([this] { ASSERT_NO_FATAL_FAILURE(key(kCreateFlagKeys)); },
                                        inControls(row.edit), {}, 1, &saves));
        row.check(saves.forward);
    }
}

// Drags in the Main Camera's view: a camera drag (the view's camera mode) gives `dflt_cam` back,
// an object drag the title's placement. An object drag refits the Object List's preview under
// its Auto-Fit: the preview's camera is saved as the drag left it, and Undo gives back the one
// saved before with the drag's level (the drag once left it where it was, and then Undo left the
// dragged title's framing); a camera drag leaves it.
TEST_F(ProgramUndoRedo, ViewDragsUndoneAndRedone) {
    eachUndoneAndRedone({
        {"a camera drag",
         [this] { ASSERT_NO_FATAL_FAILURE(key("c")); },
         [this] { ASSERT_NO_FATAL_FAILURE(cameraDrag()); },
         1,
         {},
         unmoved},
        {"an object drag",
         [this] { ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning()); },
         [this] { ASSERT_NO_FATAL_FAILURE(objectDrag()); },
         1,
         {},
         refitted},
        {"an object drag, then a camera drag",
         [this] { ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning()); },
         [this] {
             ASSERT_NO_FATAL_FAILURE(objectDrag());
             ASSERT_NO_FATAL_FAILURE(key("c"));
             ASSERT_NO_FATAL_FAILURE(cameraDrag());
             // The viewer mode is saved but takes no level: back to the one of the start.
             ASSERT_NO_FATAL_FAILURE(key("o"));
         },
         2,
         {},
         refitted},
        // At the title's first pose, whose layout scatters the letters about their starts, a
        // drag with nothing selected, then one of every letter: the first changes nothing and
        // takes no level. It once wrote the placements into the pose all the same, the scattered
        // ones becoming the starts, so that Undo of the second did not give the bytes saved
        // before the two.
        {"a drag of nothing, then of the title, at the first pose",
         [this] {
             ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning());
             ASSERT_NO_FATAL_FAILURE(showFrame(0));
             ASSERT_NO_FATAL_FAILURE(key("ctrl+shift+a"));
             ASSERT_EQ(markValue("selected"), 0);
         },
         [this] {
             ASSERT_NO_FATAL_FAILURE(settled(dragInputs(kMainViewX + 60, kMainViewY - 40, 25, 18)));
             ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
             ASSERT_NO_FATAL_FAILURE(objectDrag());
         },
         1,
         {kSelected},
         refitted},
        // At the title's first pose, whose layout scatters the letters about starts at the
        // origin, a drag of the title moves each letter by the drag alone: the pose's start takes
        // the letter's move from where the pose showed it. The scattered placements once became
        // the starts and were scattered again, every letter leaping out twice as far, turned
        // half round.
        {"an object drag at the first pose",
         [this] {
             ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning());
             ASSERT_NO_FATAL_FAILURE(showFrame(0));
         },
         [this] { ASSERT_NO_FATAL_FAILURE(objectDrag()); },
         1,
         {},
         [](const std::string& start, const std::string& forward) {
             const auto before = translations(under(start, "TextBlock"));
             const auto after = translations(under(forward, "TextBlock"));
             ASSERT_EQ(before.size(), 10u);
             ASSERT_EQ(after.size(), before.size());
             for (size_t i = 0; i < before.size(); ++i) {
                 const double out = std::hypot(before[i][0], before[i][1], before[i][2]);
                 const double moved =
                     std::hypot(after[i][0] - before[i][0], after[i][1] - before[i][1],
                                after[i][2] - before[i][2]);
                 EXPECT_LT(moved, out / 2) << "letter " << i << " scattered " << out;
             }
             refitted(start, forward);
         }},
        // At the title's last pose laid out on a horizontal line, a move of the title up and to
        // the left: the letters' starts take the move, and the line lays every letter out where
        // it stood before, each at its height on the line. Measured by where they stood rather
        // than by their boxes about their pivots, the letters once kept the move's rise. (The
        // layout changes the pose's seeds, drawn from the clock.)
        {"an object drag at a pose laid out on a line",
         [this] {
             ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning());
             ASSERT_NO_FATAL_FAILURE(layOutTheTitlePoseOnALine());
             ASSERT_NO_FATAL_FAILURE(clickAt(kPreviewTabX, kTabY));
             ASSERT_NO_FATAL_FAILURE(clickAt(kTrackToolX, kTrackToolY));
             ASSERT_TRUE(still());
         },
         [this] { ASSERT_NO_FATAL_FAILURE(objectDrag()); }, 1, kSeeds,
         [](const std::string& start, const std::string& forward) {
             ASSERT_NE(start.find("\n     distributeType \"HorizontalLine\"\n"), std::string::npos)
                 << "the pose has no line";
             const auto before = translations(under(start, "TextBlock"));
             const auto after = translations(under(forward, "TextBlock"));
             ASSERT_EQ(before.size(), 10u);
             ASSERT_EQ(after.size(), before.size());
             for (size_t i = 0; i < before.size(); ++i)
                 for (size_t k = 0; k < 3; ++k)
                     EXPECT_NEAR(after[i][k], before[i][k], 1e-5)
                         << "letter " << i << " axis " << k;
             refitted(start, forward);
         }},
        // A style swatch on the title with another frame shown than the one the preview was
        // framed at: the style's refresh refits the preview (it once kept the older framing),
        // Undo gives the camera back with the style's level and Redo the refitted one.
        {"a style swatch at another frame",
         [this] { ASSERT_NO_FATAL_FAILURE(firstFrame()); },
         [this] { ASSERT_NO_FATAL_FAILURE(redStyle()); },
         1,
         {},
         refitted},
    });
}

TEST_F(ProgramUndoRedo, NewObjectsAndTracksUndoneAndRedone) {
    eachUndoneAndRedone({
        // New lathe objects: Undo left each one's style and outlines behind (its outlines saved
        // still), and Redo gave the lathe another style and outline under numbered names beside
        // them. Deleted, a lathe leaves them where they are, and its Undo brings its own back;
        // read back from its file, it keeps them through a new lathe's Undo and Redo. Each play's
        // new track draws its seeds from the clock.
        {"a new lathe object", [] {}, [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+l")); }, 1, kSeeds,
         latheMembers({"Lathe Object.1"})},
        {"two new lathe objects", [] {},
         [this] {
             ASSERT_NO_FATAL_FAILURE(key("ctrl+l"));
             ASSERT_NO_FATAL_FAILURE(key("ctrl+l"));
         },
         2, kSeeds, latheMembers({"Lathe Object.1", "Lathe Object.2"})},
        {"a new lathe object deleted", [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+l")); },
         [this] { ASSERT_NO_FATAL_FAILURE(key("BackSpace")); }, 1, kSeeds,
         [](const std::string& start, const std::string& forward) {
             EXPECT_NE(start.find("\n   name \"Lathe Object.1\"\n"), std::string::npos);
             EXPECT_EQ(forward.find("\n   name \"Lathe Object.1\"\n"), std::string::npos)
                 << "the lathe was not deleted";
         }},
        {"a lathe object read back, then another",
         [this] {
             ASSERT_NO_FATAL_FAILURE(key("ctrl+l"));
             ASSERT_NO_FATAL_FAILURE(reopened());
         },
         [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+l")); }, 1, kSeeds,
         latheMembers({"Lathe Object.1", "Lathe Object.2"})},
        // The title retyped with fewer letters beside a new lathe: the text window's level gives
        // back the letters, their outlines and styles in their lists' order, and the Material
        // Splits view's "profile_cam" framed on the title's style. The title is selected before
        // the save: the click that selects it frames that view on its style without a level, as
        // every selection does. The pause keeps the retype's double-click from pairing with
        // that click.
        {"the title retyped with fewer letters beside a lathe",
         [this] {
             ASSERT_NO_FATAL_FAILURE(key("ctrl+l"));
             std::this_thread::sleep_for(std::chrono::milliseconds(600));
             ASSERT_NO_FATAL_FAILURE(clickAt(kLetterX, kLetterY));
         },
         [this] {
             std::this_thread::sleep_for(std::chrono::milliseconds(600));
             ASSERT_NO_FATAL_FAILURE(retype(kLetterX, kLetterY, "Fx"));
         },
         1, kSeeds,
         [](const std::string& start, const std::string& forward) {
             const auto letters = [](const std::string& project) {
                 size_t n = 0;
                 const std::string line = "\n   parent \"TextBlock\"\n";
                 for (size_t at = 0; (at = project.find(line, at)) != std::string::npos; ++at)
                     ++n;
                 return n;
             };
             EXPECT_EQ(letters(start), 10u);
             EXPECT_EQ(letters(forward), 2u) << "the title was not retyped";
         }},
        // A new primitive; each play's new track draws its seeds from the clock.
        {"a new primitive", [] {}, [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+p")); }, 1, kSeeds},
        // A warp track on the title's track: its warp turns the letters' meshing on, with lower
        // tile and edge values, which stay with the letters. Undo once left them so: the letters
        // came back still carrying the warp, which turned the meshing on again.
        {"a warp track", [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY)); },
         [this] { ASSERT_NO_FATAL_FAILURE(trackCommand(kAddWarpTrackY)); }, 1, kSeeds,
         [](const std::string& start, const std::string& forward) {
             EXPECT_EQ(start.find("\n   meshingOn 1\n"), std::string::npos);
             EXPECT_NE(forward.find("\n   meshingOn 1\n"), std::string::npos)
                 << "the warp left the meshing off";
         }},
        // A light track, then Delete Track on it: the track's new light once stayed after Undo,
        // which took only the track away.
        {"a light track deleted",
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY)); },
         [this] {
             ASSERT_NO_FATAL_FAILURE(trackCommand(kAddLightTrackY));
             ASSERT_NO_FATAL_FAILURE(deleteTrack());
         },
         2, kSeeds,
         [](const std::string& start, const std::string& forward) {
             EXPECT_EQ(start.find("\n   name \"Light.1\"\n"), std::string::npos);
             EXPECT_EQ(forward.find("\n   name \"Light Track.1_AnimTrack\"\n"), std::string::npos)
                 << "the track was not deleted";
         }},
        // The title's track deleted from the Track menu, its pose bar selected: its letters once
        // left their text behind, saved without them, which the level's Redo then dropped.
        {"the title's track deleted",
         selectTheTitlesTrack(),
         [this] { ASSERT_NO_FATAL_FAILURE(deleteTrack()); },
         1,
         {},
         [](const std::string& start, const std::string& forward) {
             EXPECT_NE(start.find("\n   name \"TextBlock Block\"\n"), std::string::npos);
             EXPECT_EQ(forward.find("\n   name \"TextBlock Block\"\n"), std::string::npos)
                 << "the title's text stayed without its letters";
         }},
        // The same track duplicated from the Track menu: its level once held the selection
        // alone, and Undo left the copy in place.
        {"the title's track duplicated", selectTheTitlesTrack(),
         [this] { ASSERT_NO_FATAL_FAILURE(trackCommand(kDuplicateTrackY)); }, 1, kSeeds,
         [](const std::string& start, const std::string& forward) {
             EXPECT_EQ(start.find("\n   name \"TextBlock.1 Block\"\n"), std::string::npos);
             EXPECT_NE(forward.find("\n   name \"TextBlock.1 Block\"\n"), std::string::npos)
                 << "the track was not duplicated";
         }},
    });
}

// Check boxes and menus of the Object Controls on the title, a new flag and a new cube, each one
// level that Undo and Redo give back whole, and a project that saves the same once read back. A
// box once took a level as its click began and one more at the click, so that one Undo left the
// edit in place; the flag's pole style and cloth presets and the cube's type menu took none. The
// title's Meshing box kept the tick an Undo had taken from the letters, and the next click took
// a level that left them as they were; an imported layer cycle's bevel menus stayed empty.
TEST_F(ProgramUndoRedo, ObjectControlsBoxesAndMenusUndoneAndRedone) {
    const auto openInfo = [this] {
        ASSERT_NO_FATAL_FAILURE(
            inControls([this] { ASSERT_NO_FATAL_FAILURE(clickAt(kInfoTwirlX, kInfoTwirlY)); })());
    };
    const auto newCube = [this] { ASSERT_NO_FATAL_FAILURE(key(kCreateCubeKeys)); };
    const auto newFlag = [this] { ASSERT_NO_FATAL_FAILURE(key(kCreateFlagKeys)); };
    // Object > Import Illustrator File (Control+F), its chooser opening as a layer cycle, and
    // the cycling object alone selected (the import selects its track's set beside it).
    const auto layerCycle = [this] {
        ASSERT_NO_FATAL_FAILURE(xdotool(std::string("key ctrl+f") + kTaken));
        ASSERT_FALSE(waitForWindow("^Open$", true).empty()) << "no chooser";
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + std::string(FF_TEST_DATA_DIR) +
                                        "/illustrator/artwork.ai'"));
        ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
        ASSERT_TRUE(noWindowNamed("Open"));
        ASSERT_TRUE(waitForIdle());
        ASSERT_NO_FATAL_FAILURE(clickAt(kMainViewX, kEmptyViewY));
        ASSERT_EQ(markValue("selected"), 0);
        ASSERT_NO_FATAL_FAILURE(clickAt(kCycleShapeX, kCycleShapeY));
        ASSERT_EQ(markValue("selected"), 1);
    };
    // The seeds a new track (the cube's, the imported layer cycle's) draws from the clock in each
    // program.
    const std::vector<std::string> seeds = {"     shuffleSeed ", "     distributeSeed ",
                                            "     randomizeSeed "};
    const struct {
        const char* name;
        Action before;
        Action edit;
        const char* changed;  // a line the forward save holds
        std::vector<std::string> aside = {};
    } rows[] = {
        {"the title's Front Face unticked", [] {},
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kFrontFaceX, kFrontFaceY)); },
         "\n   frontPart 0\n"},
        {"the title's Meshing ticked", openInfo,
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kMeshingX, kMeshingY)); }, "\n   meshingOn 1\n"},
        {"the title's Meshing ticked again after an Undo",
         [&openInfo, this] {
             ASSERT_NO_FATAL_FAILURE(openInfo());
             ASSERT_NO_FATAL_FAILURE(
                 inControls([this] { ASSERT_NO_FATAL_FAILURE(clickAt(kMeshingX, kMeshingY)); })());
             ASSERT_NO_FATAL_FAILURE(key("ctrl+z"));
         },
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kMeshingX, kMeshingY)); }, "\n   meshingOn 1\n"},
        {"an imported layer cycle given a bevel", layerCycle,
         [this] {
             const auto at = [this](int dx, int dy) {
                 return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
             };
             ASSERT_NO_FATAL_FAILURE(
                 settled({"mousemove " + at(kOuterBevelsX, kOuterBevelsY) + " click 1",
                          "mousemove " + at(kSharpX, kSharpY), "mousemove " + at(kPleatsX, kSharpY),
                          "click 1"}));
         },
         "\n   perim \"Pleats, 2\"\n", seeds},
        {"a new flag's pole made square", newFlag,
         [this] {
             ASSERT_NO_FATAL_FAILURE(chooseFrom(kPoleStyleX, kPoleStyleY, kSquareX, kSquareY));
         },
         "\n   FlagpoleType Cube\n"},
        {"a new flag given the limp cloth preset", newFlag,
         [this] {
             ASSERT_NO_FATAL_FAILURE(
                 chooseFrom(kClothPresetsX, kClothPresetsY, kLimpFlagX, kLimpFlagY));
         },
         "\n   Bend 20\n   Shear 20\n"},
        {"a new cube's Front unticked", newCube,
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kCubeFrontX, kCubeFrontY)); }, "\n   faceOn1 0\n",
         seeds},
        {"a new cube made a cylinder", newCube,
         [this] {
             ASSERT_NO_FATAL_FAILURE(
                 chooseFrom(kPrimitiveTypeX, kPrimitiveTypeY, kCylinderX, kCylinderY));
         },
         "\n   primitiveType CYLINDER\n", seeds},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Saves saves;
        ASSERT_NO_FATAL_FAILURE(
            undoAndRedoGiveTheBytesBack(row.before, inControls(row.edit), row.aside, 1, &saves));
        EXPECT_NE(saves.forward.find(row.changed), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(readBackSavesTheSame());
    }
}

// The Light Editor's edits of the first light, each one undo level: a typed intensity (the
// field once reported the panel's own rounded value as a second change, and Undo gave back the
// typed value) and the Shadow Casting box.
TEST_F(ProgramUndoRedo, LightEditorEditsUndoneAndRedone) {
    const struct {
        const char* name;
        Action edit;
        const char* changed;  // a line the forward save holds
    } rows[] = {
        {"the intensity typed",
         [this] {
             ASSERT_NO_FATAL_FAILURE(clickAt(kIntensityFieldX, kIntensityFieldY));
             ASSERT_NO_FATAL_FAILURE(key("End BackSpace BackSpace BackSpace"));
             ASSERT_NO_FATAL_FAILURE(xdotool("type 55"));
             ASSERT_NO_FATAL_FAILURE(key("Return"));
         },
         "\n   intensity 0.550000\n"},
        {"Shadow Casting ticked",
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kShadowCastingX, kShadowCastingY)); },
         "\n   shadow 1\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Action edit = [this, &row] {
            ASSERT_NO_FATAL_FAILURE(clickAt(kLightEditorTabX, kTabY));
            ASSERT_TRUE(still());
            ASSERT_NO_FATAL_FAILURE(row.edit());
            ASSERT_NO_FATAL_FAILURE(clickAt(kPreviewTabX, kTabY));
            ASSERT_TRUE(still());
        };
        Saves saves;
        ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack([] {}, edit, {}, 1, &saves));
        EXPECT_NE(saves.forward.find(row.changed), std::string::npos);
        ASSERT_NO_FATAL_FAILURE(readBackSavesTheSame());
    }
}

// Control+D on the title: the copy's letters hang under the copy's own group, where the saved
// track keeps them too (they once fell to the track's node "Objects"), and the copy sits one
// offset away (its letters do not move again under their moved group). Undo and Redo give the
// bytes back.
TEST_F(ProgramUndoRedo, ADuplicateOfTheTitle) {
    const Action duplicate = [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+d")); };
    Saves saves;
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack([] {}, duplicate, {}, 1, &saves));
    const std::string& copied = saves.forward;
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
}

// The Object List's edits: a cut and a paste of the title give the members back in the order
// they stood. Where a row names members, the action saves them in that order, one after the
// other, in the scene and in their track. The paste and the group of the cut title are checked
// on the bytes of their rows' plays: a program of their own for them would cost two starts under
// the sanitizers and save the same bytes.
TEST_F(ProgramUndoRedo, LayerEditsUndoneAndRedone) {
    eachUndoneAndRedone({
        // The paste hangs the letters under their own text-block null again (they once hung
        // under the last of them, the null with them), under the track's node. The letters come
        // back under the names they had, which the cut left free (they came back numbered,
        // "TextBlock F.1", the two e's swapped), in the scene and in the track, and the project
        // reads back as saved.
        {"cut and paste",
         [] {},
         [this] {
             ASSERT_NO_FATAL_FAILURE(cutTitle());
             ASSERT_NO_FATAL_FAILURE(key("ctrl+v"));
         },
         2,
         {},
         [this](const std::string&, const std::string& forward) {
             const std::string pasted = parents(forward, "   ");
             EXPECT_NE(pasted.find("TextBlock<Objects\n"), std::string::npos) << pasted;
             size_t letters = 0;
             for (size_t at = 0; (at = pasted.find("<TextBlock\n", at)) != std::string::npos; ++at)
                 ++letters;
             EXPECT_EQ(letters, 10u) << pasted;
             ASSERT_NO_FATAL_FAILURE(readBackSavesTheSame());
         },
         {"TextBlock", "TextBlock F", "TextBlock a", "TextBlock c", "TextBlock e", "TextBlock t",
          "TextBlock f", "TextBlock o", "TextBlock r", "TextBlock g", "TextBlock e.1"}},
        // A group of the pasted title holds it under the track's node, its element recorded
        // there too (it once named the null it holds as its parent), and stands before it, as
        // the Object List's rows show it. Redo once selected the text's letters beside the group
        // and its text-block null.
        {"cut, paste and group",
         [] {},
         [this] { ASSERT_NO_FATAL_FAILURE(cutPasteAndGroup()); },
         3,
         {},
         [](const std::string&, const std::string& forward) {
             EXPECT_EQ(objectsOf(parents(forward, "   "), "Group.1<"), "Group.1<Objects\n");
             const std::string elements = objectsOf(parents(forward, "     "), "Group.1<");
             EXPECT_NE(elements, "");
             EXPECT_EQ(elements.find("Group.1<TextBlock"), std::string::npos)
                 << "the group's elements hang under what it holds";
             EXPECT_EQ(objectsOf(parents(forward, "   "), "TextBlock<"), "TextBlock<Group.1\n");
             EXPECT_LT(forward.find("   name \"Group.1\""), forward.find("   name \"TextBlock\""));
         },
         {},
         true},
        // A new text grouped: the group once took the letters out of their block, standing
        // between the first two in the saved member list, and before them after Redo; and Redo
        // selected the text's null beside it. The group holds the whole block.
        {"a new text grouped",
         [this] {
             ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+t"));
             ASSERT_NO_FATAL_FAILURE(textWindowSession("IJ", true));
         },
         [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+g")); },
         1,
         {},
         {},
         {"Group.1", "TextBlock.1", "TextBlock.1 I"},
         true},
        // A new flag on the title's track grouped: the group went first in the track, ahead of
        // the title, with the flag left after the title, and Redo put the flag right after it.
        {"a new flag grouped",
         [this] { ASSERT_NO_FATAL_FAILURE(key(kCreateFlagKeys)); },
         [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+g")); },
         1,
         {},
         {},
         {"TextBlock e.1", "Group.1", "Flag.1"}},
        // Flags and a primitive of two tracks, all selected with the title and duplicated: the
        // copies join the title's track under its node (they once hung under the title's copy),
        // and Redo put the title's flag after its copies. Each copied flag joins with its parts,
        // and the copies stand together after the title's copy, each flag whole: the copies'
        // parts were left out of the track, and the primitive's copy went in between the title's
        // flag and its cap, in the track's members and in its segment. The duplicate refits the
        // Object List's preview on the copies.
        {"all selected and duplicated",
         [this] {
             for (const char* k : {kCreateFlagKeys, "ctrl+p", kCreateFlagKeys, "ctrl+a"})
                 ASSERT_NO_FATAL_FAILURE(key(k));
         },
         [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+d")); },
         1,
         // Each play's new flags draw their seeds from the clock.
         kSeeds,
         [](const std::string& start, const std::string& forward) {
             for (const char* copy : {"Flag.3", "Primitive.2", "Flag.4"}) {
                 const size_t at = forward.find(std::string("\n   name \"") + copy + "\"\n");
                 ASSERT_NE(at, std::string::npos) << copy;
                 const std::string block = forward.substr(at, forward.find("\n  end ", at) - at);
                 EXPECT_NE(block.find("\n   parent \"Objects\"\n"), std::string::npos) << copy;
             }
             // The elements of the title's track, in the order of its first segment.
             const size_t track = forward.find("\n   name \"Objects_AnimTrack\"\n");
             ASSERT_NE(track, std::string::npos);
             const size_t segment = forward.find("\n   begin AnimPose\n", track);
             const std::string elements = objectsOf(
                 parents(
                     forward.substr(segment, forward.find("\n   end AnimPose", segment) - segment),
                     "     "),
                 "Flag.");
             EXPECT_EQ(elements,
                       "Flag.3<Objects\nFlag.3|Flag<Flag.3\nFlag.3|Pole1<Flag.3\n"
                       "Flag.3|Cap1<Flag.3\nFlag.4<Objects\nFlag.4|Flag<Flag.4\n"
                       "Flag.4|Pole1<Flag.4\nFlag.4|Cap1<Flag.4\nFlag.1<Objects\n"
                       "Flag.1|Flag<Flag.1\nFlag.1|Pole1<Flag.1\nFlag.1|Cap1<Flag.1\n");
             refitted(start, forward);
         },
         {"Flag.3", "Flag.3|Flag", "Flag.3|Pole1", "Flag.3|Cap1", "Primitive.2", "Flag.4",
          "Flag.4|Flag", "Flag.4|Pole1", "Flag.4|Cap1", "Flag.1", "Flag.1|Flag", "Flag.1|Pole1",
          "Flag.1|Cap1"}},
        // The title grouped, the group moved and turned, then cut with its text and pasted: the
        // paste stands where the cut took it from. The letters once came back placed against the
        // group's place as well, at the world's origin unturned while their group stood moved
        // and turned; the project reads back as saved.
        {"a moved and turned group cut and pasted",
         [this] { ASSERT_NO_FATAL_FAILURE(groupMovedAndTurned()); },
         [this] {
             ASSERT_NO_FATAL_FAILURE(cutTitle());
             ASSERT_NO_FATAL_FAILURE(key("ctrl+v"));
         },
         2,
         {},
         [this](const std::string& start, const std::string& forward) {
             const std::vector<std::string> parentNames = {"Objects", "Group.1", "TextBlock"};
             EXPECT_NE(objectsOf(under(start, "Objects"), "   rotate "),
                       "   rotate 0.000000 0.000000 0.000000\n")
                 << "the group was not turned";
             EXPECT_EQ(placementsUnder(forward, parentNames), placementsUnder(start, parentNames));
             ASSERT_NO_FATAL_FAILURE(readBackSavesTheSame());
         }},
        // Clear Objects takes the texts with their letters (it once left them, with nothing to
        // show them, and Redo's refresh purged them), also the second time, with nothing left.
        {"clear objects",
         [] {},
         [this] { ASSERT_NO_FATAL_FAILURE(clearObjects()); },
         1,
         {},
         [](const std::string&, const std::string& forward) {
             EXPECT_EQ(forward.find("begin TextBlock"), std::string::npos) << "a text was left";
         }},
        {"clear objects twice", [] {},
         [this] {
             ASSERT_NO_FATAL_FAILURE(clearObjects());
             ASSERT_NO_FATAL_FAILURE(clearObjects());
         },
         2},
    });
}

// The title cut and pasted while its fly-in moves it: the letters come back where they were, in the
// scene and in each of their track's poses. The paste once took each letter's place of the frame
// shown as the one it rests at, and the fly-in moved the letters as far again.
TEST_F(ProgramUndoRedo, ATitleCutAndPastedDuringItsFlyIn) {
    eachUndoneAndRedone({
        // At the first frame; the project reads back as saved.
        {"cut and paste at the first frame",
         [this] { ASSERT_NO_FATAL_FAILURE(firstFrame()); },
         [this] {
             ASSERT_NO_FATAL_FAILURE(cutTitle());
             ASSERT_NO_FATAL_FAILURE(key("ctrl+v"));
         },
         2,
         {},
         [this](const std::string& start, const std::string& forward) {
             const std::string letters = under(start, "TextBlock");
             EXPECT_NE(objectsOf(letters, "   translate "),
                       objectsOf(letters, "   translate 0.000000 0.000000 0.000000"))
                 << "the letters stand where the fly-in ends";
             EXPECT_EQ(placementsUnder(forward, {"TextBlock"}),
                       placementsUnder(start, {"TextBlock"}));
             EXPECT_EQ(objectsOf(forward, "     start"), objectsOf(start, "     start"));
             ASSERT_NO_FATAL_FAILURE(readBackSavesTheSame());
         }},
        // Cut at the first frame and pasted at a frame in the middle of the fly-in: back at the
        // first frame the letters stand where the cut took them from.
        {"cut at the first frame and pasted at another",
         [this] { ASSERT_NO_FATAL_FAILURE(firstFrame()); },
         [this] {
             ASSERT_NO_FATAL_FAILURE(cutTitle());
             ASSERT_NO_FATAL_FAILURE(showFrame(kMidFlyIn));
             ASSERT_NO_FATAL_FAILURE(key("ctrl+v"));
             ASSERT_NO_FATAL_FAILURE(showFrame(0));
         },
         2,
         {},
         [](const std::string& start, const std::string& forward) {
             EXPECT_EQ(placementsUnder(forward, {"TextBlock"}),
                       placementsUnder(start, {"TextBlock"}));
             EXPECT_EQ(objectsOf(forward, "     start"), objectsOf(start, "     start"));
         }},
        // A group of the title, moved and turned, cut with its text at the first frame.
        {"a moved and turned group cut and pasted at the first frame",
         [this] {
             ASSERT_NO_FATAL_FAILURE(groupMovedAndTurned());
             ASSERT_NO_FATAL_FAILURE(firstFrame());
         },
         [this] {
             ASSERT_NO_FATAL_FAILURE(cutTitle());
             ASSERT_NO_FATAL_FAILURE(key("ctrl+v"));
         },
         2,
         {},
         [](const std::string& start, const std::string& forward) {
             const std::vector<std::string> parentNames = {"Objects", "Group.1", "TextBlock"};
             EXPECT_EQ(placementsUnder(forward, parentNames), placementsUnder(start, parentNames));
             EXPECT_EQ(objectsOf(forward, "     start"), objectsOf(start, "     start"));
         }},
        // Beside a camera track: the camera's preset shows the first frame, and leaves the title
        // to be selected again.
        {"cut and paste at the first frame beside a camera track",
         [this] {
             ASSERT_NO_FATAL_FAILURE(cameraPreset(2));
             ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
             ASSERT_GT(markValue("selected"), 10) << "Control+A did not select the title";
         },
         [this] {
             // One object more stays than without the camera's preset.
             ASSERT_NO_FATAL_FAILURE(key("ctrl+x"));
             EXPECT_EQ(markValue("objects"), 2) << "the cut left objects behind";
             ASSERT_NO_FATAL_FAILURE(key("ctrl+v"));
         },
         2,
         {kSelected},
         [](const std::string& start, const std::string& forward) {
             EXPECT_EQ(placementsUnder(forward, {"TextBlock"}),
                       placementsUnder(start, {"TextBlock"}));
             EXPECT_EQ(objectsOf(forward, "     start"), objectsOf(start, "     start"));
             cameraStays(start, forward);
         }},
    });
}

// The title shattered from its pose's fragmentation controls, cut again into more slices and then,
// with the cut's centre moved, into fewer pieces: four levels. Redo once gave every piece it put
// back the number 0 ("fragment_index 0"), and the cut into fewer pieces left the names of the
// pieces that were no more in the track, saved as empty member names that the next reading
// dropped.
TEST_F(ProgramUndoRedo, AShatteredTitleCutAgain) {
    const Action poseControls = [this] {
        ASSERT_NO_FATAL_FAILURE(clickAt(kTimelineTabX, kTimelineTabY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kTitlePoseX, kTitlePoseY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kAnimationControlsTabX, kTimelineTabY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kAdvancedX, kAdvancedY));
        ASSERT_NO_FATAL_FAILURE(clickAt(kFragmentationTabX, kFragmentationTabY));
    };
    const Action shatter = [this] {
        // Each input is handled and its cut made before the next one goes: the marks count the
        // levels taken, so a step that took none says so where it happened.
        const auto levelTaken = [this](int level, const char* step) {
            for (int k = 0; k < 50 && markValue("undo") < level; ++k)
                ASSERT_TRUE(waitForIdle()) << step;
            ASSERT_EQ(markValue("undo"), level) << step;
        };
        ASSERT_NO_FATAL_FAILURE(clickAt(kFragmentsOnX, kFragmentsOnY));
        ASSERT_NO_FATAL_FAILURE(levelTaken(1, "the fragmentation switch"));
        ASSERT_GT(markValue("objects"), 100) << "the title was not shattered";
        for (int level : {2, 3}) {
            // Two presses at one place within half a second are a double click, which a spin
            // arrow takes as a release alone: on a quick machine the second cut was not made.
            if (level == 3) std::this_thread::sleep_for(std::chrono::milliseconds(600));
            ASSERT_NO_FATAL_FAILURE(clickAt(kMoreSlicesX, kMoreSlicesY));
            ASSERT_NO_FATAL_FAILURE(levelTaken(level, "Increase Slices"));
        }
        const int more = markValue("objects");
        // The click gives the field the focus; the keys select its whole text whatever the click
        // did (the clicks of a triple click taken apart on a loaded machine leave a caret).
        ASSERT_NO_FATAL_FAILURE(clickAt(kOffsetXX, kOffsetXY));
        ASSERT_NO_FATAL_FAILURE(key("End shift+Home"));
        ASSERT_NO_FATAL_FAILURE(xdotool("type 5"));
        ASSERT_NO_FATAL_FAILURE(key("Tab"));
        ASSERT_NO_FATAL_FAILURE(levelTaken(4, "the Center Offset's X"));
        EXPECT_LT(markValue("objects"), more) << "the moved centre cut as many pieces";
    };
    Saves saves;
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack(poseControls, shatter, {}, 4, &saves));
    EXPECT_EQ(saves.forward.find("associatedObject \"\"\n"), std::string::npos)
        << "the track lists a piece that is no more";
    EXPECT_NE(saves.forward.find("fragment_index 9\n"), std::string::npos);
}

// A drag right after Control+D moves the copy, and so does one after a click on the copy: the
// duplicate once left the layer's set selected beside the copy, which led the drag and moved
// nothing. The title stays where it was; Undo and Redo give the bytes back.
TEST_F(ProgramUndoRedo, ADragAfterADuplicateMovesTheCopy) {
    const Action warned = [this] { ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning()); };
    const Action duplicate = [this] { ASSERT_NO_FATAL_FAILURE(key("ctrl+d")); };
    const std::string copied = play(warned, &duplicate, {});
    ASSERT_NE(under(copied, "TextBlock.1"), "");
    struct Row {
        const char* name;
        Action action;
    };
    const Row rows[] = {
        {"right after Control+D",
         [this] {
             ASSERT_NO_FATAL_FAILURE(key("ctrl+d"));
             ASSERT_NO_FATAL_FAILURE(objectDrag());
         }},
        {"after a click on the copy",
         [this] {
             ASSERT_NO_FATAL_FAILURE(key("ctrl+d"));
             ASSERT_NO_FATAL_FAILURE(clickAt(kCopyLetterX, kCopyLetterY));
             ASSERT_NO_FATAL_FAILURE(objectDrag());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Saves saves;
        ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack(warned, row.action, {}, 2, &saves));
        const std::string& dragged = saves.forward;
        EXPECT_EQ(difference(under(dragged, "TextBlock"), under(copied, "TextBlock")), "")
            << "the title moved";
        EXPECT_NE(difference(under(dragged, "TextBlock.1"), under(copied, "TextBlock.1")), "")
            << "the copy did not move";
    }
}

// The title converted to outlines, then a new text, both undone and redone: the new text's letters
// take the outline names the conversion freed, its Undo leaves those outlines behind, and the
// title's letters, back, take them over by name. They once kept the new text, gone, and the
// title's first letters were saved with no text of their own.
TEST_F(ProgramUndoRedo, ANewTextAfterAConversionUndoneAndRedone) {
    const Action convertAndType = [this] {
        ASSERT_NO_FATAL_FAILURE(convertToOutlines());
        ASSERT_NO_FATAL_FAILURE(xdotool("key ctrl+t"));
        ASSERT_NO_FATAL_FAILURE(textWindowSession("IKX", true));
    };
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack([] {}, convertAndType, {}, 2));
}

// Convert Text To Outlines, Yes, on the title in the red style, then Undo: the bytes from before,
// and Redo those of the conversion. The undo once gave the track the names the conversion gave
// the letters, so that its element records named no object, the letters fell to the track's node
// and the launch order was lost; and it put the letters' outlines back after the bevels the style
// had brought.
TEST_F(ProgramUndoRedo, ConvertTextToOutlinesUndoneAndRedone) {
    const Action convert = [this] { ASSERT_NO_FATAL_FAILURE(convertToOutlines()); };
    const Action styled = [this] { ASSERT_NO_FATAL_FAILURE(redStyle()); };
    // The conversion's refresh refits the Object List's preview to the outlines (Auto-Fit), which
    // takes no level of its own: the conversion's level gives the preview's camera back too (it
    // once stayed where the refit put it).
    Saves saves;
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack(styled, convert, {}, 1, &saves));
    EXPECT_EQ(saves.forward.find("begin TextBlock"), std::string::npos)
        << "the text was not converted";
}

// The title converted to outlines, then nudged by the arrow keys in the Object Drawing view, the
// whole letters with the Arrow and their points with its point sub-tool: each nudge is one undo
// level, which Undo takes back to the bytes saved before it and Redo gives again. The nudges'
// levels once held the letters without their outlines, so that Undo left the outlines moved.
TEST_F(ProgramUndoRedo, DrawingViewNudgesUndoneAndRedone) {
    // The steps first, then Panel > Object Drawing, the shelf's Arrow (and its point sub-tool),
    // a click in the view and everything in it selected.
    const auto drawingView = [this](const Action& first, bool points) {
        return [this, first, points] {
            ASSERT_NO_FATAL_FAILURE(first());
            const auto at = [this](int dx, int dy) {
                return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
            };
            std::vector<std::string> inputs = {
                "mousemove " + at(156, 9) + " mousedown 1", "mouseup 1",
                "mousemove " + at(200, 111) + " click 1", "mousemove " + at(28, 75) + " click 1"};
            if (points) inputs.push_back("mousemove " + at(76, 111) + " click 1");
            inputs.push_back("mousemove " + at(864, 514) + " click 1");
            inputs.push_back("key ctrl+a");
            ASSERT_NO_FATAL_FAILURE(settled(inputs));
            ASSERT_GT(markValue("selected"), 0) << "Control+A selected nothing";
        };
    };
    const Action converted = [this] { ASSERT_NO_FATAL_FAILURE(convertToOutlines()); };
    eachUndoneAndRedone({
        {"the letters nudged right", drawingView(converted, false),
         [this] { ASSERT_NO_FATAL_FAILURE(key("Right")); }, 1},
        {"their points nudged up by ten, then left", drawingView(converted, true),
         [this] {
             ASSERT_NO_FATAL_FAILURE(key("shift+Up"));
             ASSERT_NO_FATAL_FAILURE(key("Left"));
         },
         2},
        // Under a camera preset's track, in the project saved and opened again.
        {"points nudged down by ten under a camera preset, opened again",
         drawingView(
             [this] {
                 ASSERT_NO_FATAL_FAILURE(convertToOutlines());
                 ASSERT_NO_FATAL_FAILURE(lastCameraPreset());
                 ASSERT_NO_FATAL_FAILURE(reopened());
             },
             true),
         [this] { ASSERT_NO_FATAL_FAILURE(key("shift+Down")); },
         1,
         {kSelected}},
    });
}

// A camera preset on the title, which has no camera track, then a click in the Main Camera's
// view: the track the preset needs and the preset are one undo level (the track once took a level
// of its own, and one Control+Z left the track without the preset). The click records no view of
// the camera the track places (it once recorded the preset's framing at the frame shown, with no
// level, so that no Undo gave back the view saved before it). The selection aside.
TEST_F(ProgramUndoRedo, ACameraPresetAndAClickInTheView) {
    const Action preset = [this] {
        ASSERT_NO_FATAL_FAILURE(lastCameraPreset());
        ASSERT_NO_FATAL_FAILURE(clickAt(kMainViewX, kMainViewY));
    };
    const auto currentView = [](const std::string& project) {
        const size_t at = project.find("Name \"##LumiCurrentCameraView##\"");
        return at == std::string::npos
                   ? std::string()
                   : project.substr(at, project.find("end LumiCameraView", at) - at);
    };
    const Action firstShown = [this] { ASSERT_NO_FATAL_FAILURE(firstFrame()); };
    Saves saves;
    ASSERT_NO_FATAL_FAILURE(
        undoAndRedoGiveTheBytesBack(firstShown, preset, {kSelected}, 1, &saves));
    EXPECT_NE(saves.forward.find("\n   name \"Camera Track_AnimTrack\"\n"), std::string::npos)
        << "no camera track";
    ASSERT_NE(currentView(saves.start), "");
    EXPECT_EQ(currentView(saves.forward), currentView(saves.start))
        << "the click recorded the view the track places";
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

// A cut of the title leaves only the track's node, and Undo of a group of the pasted title
// leaves the frame shown where it was. (The paste and the group are rows of the drags' and layer
// edits' test above, whose plays give their bytes.)
TEST_F(ProgramUndoRedo, ACutPasteAndGroupOfTheTitle) {
    const Action cut = [this] { ASSERT_NO_FATAL_FAILURE(cutTitle()); };
    const std::string cutBytes = play([] {}, &cut, {});
    EXPECT_EQ(parents(cutBytes, "   ").find("TextBlock"), std::string::npos) << "a letter stayed";
    const Action grouped = [this] { ASSERT_NO_FATAL_FAILURE(cutPasteAndGroup()); };
    play([] {}, &grouped, {"ctrl+z"}, 3);
    EXPECT_EQ(markValue("frame"), kStartFrame) << "Undo moved the frame shown";
}

// An animation preset from the timeline's menu, the saves at the first frame: Redo once left the
// work area and the main camera as Undo had put them (the preset's level holds both), so the
// animation ended at the old work area's end. The selection aside.
TEST_F(ProgramUndoRedo, AnObjectPresetFromTheTimeline) {
    ASSERT_NO_FATAL_FAILURE(
        undoAndRedoGiveTheBytesBack([this] { firstFrame(); }, [this] { flyIn(); }, {kSelected}));
}

// One style on the title: Redo once gave the letters copies of the style's material, one for
// each part ("Red Plastic.1" ...), and built the text again with other numbers and offsets.
TEST_F(ProgramUndoRedo, AStyleOnTheTitle) {
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack([] {}, [this] { redStyle(); }));
}

// The title and a new primitive selected and duplicated: both copies are selected, and a drag
// moves both (the paste once selected its copies one by one, each replacing the one before, so
// that only the primitive's copy stayed selected and moved). The originals stay where they were;
// Undo and Redo give the bytes back.
TEST_F(ProgramUndoRedo, ADragAfterADuplicateOfTwoObjectsMovesBothCopies) {
    // A saved object's block, its name line to its end line, and the blocks of the objects
    // under it (a text's letters).
    const auto block = [](const std::string& project, const std::string& name) {
        const size_t at = project.find("\n   name \"" + name + "\"\n");
        return at == std::string::npos
                   ? std::string()
                   : project.substr(at, project.find("\n  end ", at) - at) + under(project, name);
    };
    const Action both = [this] {
        ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning());
        ASSERT_NO_FATAL_FAILURE(key("ctrl+p"));
        ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
    };
    // The copies selected as the originals were (the title's null and letters, the primitive).
    const Action duplicate = [this] {
        const int selected = markValue("selected");
        ASSERT_NO_FATAL_FAILURE(key("ctrl+d"));
        EXPECT_EQ(markValue("selected"), selected) << "not every copy selected";
    };
    const std::string copied = play(both, &duplicate, {});
    // The new primitive's track draws its seeds from the clock.
    const std::vector<std::string> seeds = {"     shuffleSeed ", "     distributeSeed ",
                                            "     randomizeSeed "};
    Saves saves;
    ASSERT_NO_FATAL_FAILURE(undoAndRedoGiveTheBytesBack(
        both,
        [&] {
            ASSERT_NO_FATAL_FAILURE(duplicate());
            ASSERT_NO_FATAL_FAILURE(objectDrag());
        },
        seeds, 2, &saves));
    const struct {
        const char* name;
        bool moved;
    } objects[] = {
        {"TextBlock", false}, {"Primitive.1", false}, {"TextBlock.1", true}, {"Primitive.2", true}};
    for (const auto& object : objects) {
        SCOPED_TRACE(object.name);
        ASSERT_NE(block(copied, object.name), "");
        EXPECT_EQ(block(saves.forward, object.name) != block(copied, object.name), object.moved);
    }
}

// Group Selected and Ungroup Selected with nothing selected only say so, and a drag in the view
// moves nothing (it took a level that changed nothing): the cut's level is the only one.
TEST_F(ProgramUndoRedo, GroupingOrDraggingNothingTakesNoLevel) {
    const Action nothing = [this] {
        ASSERT_NO_FATAL_FAILURE(key("ctrl+x"));
        for (const char* k : {"ctrl+g", "ctrl+shift+g"}) {
            SCOPED_TRACE(k);
            ASSERT_EQ(markValue("selected"), 0);
            ASSERT_NO_FATAL_FAILURE(xdotool(std::string("key ") + k + kTaken));
            ASSERT_FALSE(shownWindow("Attention !", 10000).empty()) << "no notice";
            ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
            ASSERT_TRUE(noWindowNamed("Attention !"));
            ASSERT_TRUE(waitForIdle());
            EXPECT_EQ(markValue("undo", 1), 0);
        }
        ASSERT_NO_FATAL_FAILURE(objectDrag());
    };
    EXPECT_FALSE(play([] {}, &nothing, {}, 1).empty());
}

// The title retyped as "Hi", its last pose laid out on a horizontal line of five rows 10 apart (a
// line spacing of 40): the two letters take the first two rows, the second 10 below the first
// (less the difference of their heights, by which each stands on its row), and the three rows
// below them stay empty. The row count was once cut to the letters, which spread the two rows
// over the whole spacing, 40 apart.
TEST_F(ProgramUndoRedo, LettersOnALineOfMoreRowsThanLettersTakeTheFirstRows) {
    start();
    ASSERT_TRUE(findWindow()) << "no main window";
    const auto at = [this](int dx, int dy) {
        return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy);
    };
    ASSERT_NO_FATAL_FAILURE(retype(kLetterX, kLetterY, "Hi"));
    ASSERT_NO_FATAL_FAILURE(layOutTheTitlePoseOnALine());
    // The Num Lines and Line Spacing fields below the layout's menu.
    ASSERT_NO_FATAL_FAILURE(settled(
        {"mousemove " + at(358, 221) + " click --repeat 3 --delay 80 1", "type 5", "key Tab"}));
    ASSERT_NO_FATAL_FAILURE(settled(
        {"mousemove " + at(358, 266) + " click --repeat 3 --delay 80 1", "type 40", "key Return"}));
    ASSERT_NO_FATAL_FAILURE(clickAt(kPreviewTabX, kTabY));
    ASSERT_TRUE(still());
    const std::string project = saved();
    ASSERT_NE(project.find("\n     distributeParam1 5.000000\n"), std::string::npos);
    ASSERT_NE(project.find("\n     distributeParam2 40.000000\n"), std::string::npos);
    const auto letters = translations(under(project, "TextBlock"));
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_NEAR(letters[0][1] - letters[1][1], 10, 2) << "the rows are not 10 apart";
}

// The Material Editor's layer edits on its material, each one level that Undo and Redo give back
// whole, and a project that saves the same once read back: a Color layer added, a texture map
// chosen for the Bump channel by a click on its blank thumbnail (it once took two levels), a layer
// switched off (three), deleted or moved up, and a layer's shader made a gradient. Which rows are
// open is the editor's own state, saved with the workspace as the pane stands: an add opens its
// row, a layer deleted to none closes it, and Undo and Redo reload the rows without opening any
// (the row that Undo emptied stays closed when Redo gives its layer back), so those roads set the
// rows' lines aside.
TEST_F(ProgramUndoRedo, MaterialEditorLayerEditsUndoneAndRedone) {
    const auto editor = [this] {
        ASSERT_NO_FATAL_FAILURE(clickAt(kMaterialEditorTabX, kTabY));
        ASSERT_TRUE(still());
    };
    const auto addColorLayer = [this] {
        ASSERT_NO_FATAL_FAILURE(clickAt(kAddColorLayerX, kAddColorLayerY));
    };
    const std::vector<std::string> rowsOpen = {"   ChannelOpen "};
    const struct {
        const char* name;
        Action before;
        Action edit;
        std::vector<std::string> aside;
        const char* text;  // what the edit changes, and how often each save holds it
        int inStart, inForward;
    } rows[] = {
        {"a Color layer added", editor, addColorLayer, rowsOpen, "\n     begin ShaderColor 0\n", 0,
         1},
        {"a texture map for the Bump channel", editor,
         [this] {
             ASSERT_NO_FATAL_FAILURE(click(kBumpThumbnailX, kBumpThumbnailY));
             ASSERT_FALSE(waitForWindow("^Select An Image$", true).empty()) << "no chooser";
             ASSERT_TRUE(waitForIdle());
             ASSERT_NO_FATAL_FAILURE(xdotool("type --delay 20 '" + std::string(FF_EXAMPLES_DIR) +
                                             "/materials-image.png'"));
             ASSERT_NO_FATAL_FAILURE(xdotool("key Return"));
             ASSERT_TRUE(noWindowNamed("Select An Image"));
             ASSERT_TRUE(waitForIdle());
         },
         rowsOpen, "\n     begin ShaderImage 0\n", 0, 1},
        {"a Color layer switched off",
         [&] {
             ASSERT_NO_FATAL_FAILURE(editor());
             ASSERT_NO_FATAL_FAILURE(addColorLayer());
         },
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kFirstLayerBoxX, kFirstLayerBoxY)); },
         {},
         "\n    begin ShaderBlock\n     active 0\n",
         0,
         1},
        {"a Color layer deleted",
         [&] {
             ASSERT_NO_FATAL_FAILURE(editor());
             ASSERT_NO_FATAL_FAILURE(addColorLayer());
         },
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kDeleteLayerX, kDeleteLayerY)); }, rowsOpen,
         "\n    begin ShaderBlock\n", 1, 0},
        // The second of two layers, switched off, moved above the first.
        {"a Color layer moved up",
         [&] {
             ASSERT_NO_FATAL_FAILURE(editor());
             ASSERT_NO_FATAL_FAILURE(addColorLayer());
             ASSERT_NO_FATAL_FAILURE(addColorLayer());
             ASSERT_NO_FATAL_FAILURE(clickAt(kSecondLayerBoxX, kSecondLayerBoxY));
         },
         [this] { ASSERT_NO_FATAL_FAILURE(clickAt(kSecondLayerUpX, kSecondLayerUpY)); },
         {},
         "ShaderBlock\n    begin ShaderBlock\n     active 1\n",
         0,
         1},
        {"a Color layer's shader made a gradient",
         [&] {
             ASSERT_NO_FATAL_FAILURE(editor());
             ASSERT_NO_FATAL_FAILURE(addColorLayer());
         },
         [this] {
             ASSERT_NO_FATAL_FAILURE(clickAt(kRgbShaderMenuX, kRgbShaderMenuY));
             ASSERT_NO_FATAL_FAILURE(click(kGradientX, kGradientY));
             const std::string window = waitForWindow("^Gradient Editor$", true);
             ASSERT_FALSE(window.empty()) << "no Gradient Editor";
             ASSERT_TRUE(waitForIdle());
             const WindowPlace place = insidePlace(window);
             ASSERT_NO_FATAL_FAILURE(xdotool("mousemove " + std::to_string(place.x + kGradientOkX) +
                                             " " + std::to_string(place.y + kGradientOkY) +
                                             " click 1"));
             ASSERT_TRUE(noWindowNamed("Gradient Editor"));
             ASSERT_TRUE(waitForIdle());
         },
         {},
         "\n     begin ShaderGradient 0\n",
         0,
         1},
    };
    const auto count = [](const std::string& project, const std::string& text) {
        int n = 0;
        for (size_t at = 0; (at = project.find(text, at)) != std::string::npos; at += text.size())
            ++n;
        return n;
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Saves saves;
        ASSERT_NO_FATAL_FAILURE(
            undoAndRedoGiveTheBytesBack(row.before, row.edit, row.aside, 1, &saves));
        EXPECT_EQ(count(saves.start, row.text), row.inStart);
        EXPECT_EQ(count(saves.forward, row.text), row.inForward);
        ASSERT_NO_FATAL_FAILURE(readBackSavesTheSame());
    }
}

// Drags of the title in the middle of its fly-in, where every letter is inside the track's
// transition (those that have not set off yet stand at their start, one is in flight): no pose
// takes the move, every letter goes back where the transition puts it, and the drag takes no
// undo level. It took one that gave back the same bytes, so that the user's next Control+Z
// undid nothing to be seen: here Control+Z after the drag undoes the style swatch before it.
TEST_F(ProgramUndoRedo, ADragInsideATransitionTakesNoLevel) {
    const Action atMidFlyIn = [this] {
        ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning());
        ASSERT_NO_FATAL_FAILURE(showFrame(kMidFlyIn));
    };
    const Action drag = [this] { ASSERT_NO_FATAL_FAILURE(objectDrag()); };
    const Action twoDragsAndANudge = [this] {
        ASSERT_NO_FATAL_FAILURE(objectDrag());
        ASSERT_NO_FATAL_FAILURE(settled(dragInputs(kMainViewX - 40, kMainViewY + 30, 25, -15)));
        ASSERT_NO_FATAL_FAILURE(key("Left"));
    };
    const struct {
        const char* name;
        Action before;
        Action action;
        bool styleFirst;
    } rows[] = {
        {"a drag", atMidFlyIn, drag, false},
        {"two drags and a nudge", atMidFlyIn, twoDragsAndANudge, false},
        {"a drag after a style swatch, then Control+Z", atMidFlyIn, drag, true},
        // The preset's track places the camera; Select All takes its null too, which the drag
        // leaves out as it leaves out every top-level null.
        {"a drag of everything under a camera preset",
         [this] {
             ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning());
             ASSERT_NO_FATAL_FAILURE(lastCameraPreset());
             ASSERT_NO_FATAL_FAILURE(showFrame(kMidFlyIn));
             ASSERT_NO_FATAL_FAILURE(key("ctrl+a"));
         },
         drag, false},
        {"a drag in the project saved and opened again",
         [this] {
             ASSERT_NO_FATAL_FAILURE(answerTheTweakWarning());
             ASSERT_NO_FATAL_FAILURE(reopened());
             ASSERT_NO_FATAL_FAILURE(clickAt(kLetterX, kLetterY));
             ASSERT_GE(markValue("selected"), 1) << "the click selected nothing";
             ASSERT_NO_FATAL_FAILURE(showFrame(kMidFlyIn));
         },
         drag, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Action action = [this, &row] {
            if (row.styleFirst) {
                ASSERT_NO_FATAL_FAILURE(redStyle());
            }
            ASSERT_NO_FATAL_FAILURE(row.action());
            EXPECT_EQ(markValue("frame"), kMidFlyIn);
        };
        std::string start;
        const int levels = row.styleFirst ? 1 : 0;
        const std::vector<std::string> keys =
            row.styleFirst ? std::vector<std::string>{"ctrl+z"} : std::vector<std::string>{};
        const std::string end = play(row.before, &action, keys, levels, &start);
        ASSERT_FALSE(end.empty());
        ASSERT_NE(
            under(start, "TextBlock").find("\n   translate 156.439000 -198.248000 -83.452800\n"),
            std::string::npos)
            << "the c does not stand at its start";
        EXPECT_EQ(difference(end, start), "");
    }
}

}  // namespace undo_redo_x11_test
