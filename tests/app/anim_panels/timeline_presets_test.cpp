#include "app/anim_panels/timeline_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/anim_panels/timeline_panel_services.h"
#include "core/dyn_array.h"
#include "platform/draw/canvas.h"
#include "scene/camera_x.h"
#include "tests/app/anim_panels/timeline_fixture.h"
#include "tests/support/scene_files.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_menu.h"

namespace timeline_presets_test {

using timeline_fixture::TimelinePanelTest;
namespace tp = timeline_presets;

// Two poses over 0-9 and 20-29 and a lens of 35.
constexpr char kPreset[] =
    " animVersion \"5.0\"\n lensType \"3\"\n lens 35\nend CameraX\n\nend AnimGlobals\n\n name "
    "\"T\"\n begin AnimPose\n  frameStart 0.0\n  frameEnd 9.0\n end AnimPose\n begin AnimPose\n  "
    "frameStart 20.0\n  frameEnd 29.0\n end AnimPose\nend AnimTrack\n\n";
constexpr char kNewer[] = " animVersion \"9.0\"\n lensType \"3\"\n";

// The names the prompts give, in order, and the answer to every yes-or-no question.
struct ScriptedPrompts : tp::PresetPrompts {
    std::deque<std::string> names;
    bool yes = false;
    std::vector<std::string> asked;
    bool askText(const char* caption, const char*, std::string& text) override {
        asked.push_back(caption);
        if (names.empty()) return false;
        text = names.front();
        names.pop_front();
        return !text.empty();
    }
    bool askYesNo(const char* question) override {
        asked.push_back(question);
        return yes;
    }
};

// The track manager's own questions ("Track", "Selected", "Cancel"; "Yes", "No"): the first
// button.
struct FirstButton : TimelineUserInterface {
    int askQuestion(const char*, const char* const*, int) override { return 0; }
};

class TimelinePresets : public scene_files::WithSceneFiles<TimelinePanelTest> {
  protected:
    void SetUp() override {
        WithSceneFiles::SetUp();
        root = path("Animator Presets");
        std::filesystem::create_directories(root + "/" + kObjectAnimations);
        std::filesystem::create_directories(root + "/" + kCameraAnimations);
        manager.setPresetRoot(root);
        kept = &timelineUserInterface();
        setTimelineUserInterface(&panelInterface);
    }
    void TearDown() override {
        setTimelineUserInterface(kept);
        WithSceneFiles::TearDown();
    }
    void openWithPrompts() {
        open();
        panel->presetState().prompts = &prompts;
    }
    void file(const std::string& relative, const std::string& text) {
        const std::filesystem::path p = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    void command(int32_t id, int32_t value, bool alt = false) {
        vlEvent e;
        e.id = id;
        e.value = value;
        e.kind = 22;
        e.alt = alt;
        panel->onCommand(e);
    }
    tp::PresetKindState& kind(int k) { return panel->presetState().kinds[k]; }
    static std::string items(const vlMenu& menu) {
        std::string out;
        for (int i = 0; i < menu.itemCount(); ++i) {
            std::string text;
            menu.textAt(i, &text);
            if (!out.empty()) out += '|';
            out += text + "=" + std::to_string(const_cast<vlMenu&>(menu).itemAt(i)->id);
        }
        return out;
    }
    bool exists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::path(root) / relative);
    }
    std::string fileText(const std::string& relative) const {
        return readAll((std::filesystem::path(root) / relative).string());
    }

    std::string root;
    ScriptedPrompts prompts;
    FirstButton firstButton;
    TimelinePanelInterface panelInterface{&firstButton};
    TimelineUserInterface* kept = nullptr;
};

TEST_F(TimelinePresets, EmptyFoldersGiveTheFixedItemsAndTryHasNothingToApply) {
    track("Ball", "P0-29");
    openWithPrompts();
    EXPECT_EQ(items(*kind(0).menu),
              "Add Object Pose=10049|Set As Starting Position=10053|Reverse Arch Direction=10054|"
              "---=9999|Save Preset Into...=-12345|Rename Preset...=-12345|Delete Preset=-12345|"
              "Append Preset=-12345|---=9999");
    EXPECT_EQ(items(*kind(1).menu),
              "Add Camera Pose=10049|---=9999|Save Preset...=10334|Rename Preset...=-12345|"
              "Delete Preset=-12345|Append Preset=-12345|---=9999");
    EXPECT_EQ(items(*kind(0).saveInto), "New Preset Category...=19000");
    EXPECT_EQ(items(*kind(0).rename), "");
    EXPECT_STREQ(kind(0).tryButton->name(), "TRY");
    EXPECT_STREQ(kind(1).tryButton->name(), "TRY");
    command(tp::kObjectTryId, 0);
    EXPECT_EQ(alert(), tp::kNoAnimationPresets);
    command(tp::kCameraTryId, 0);
    EXPECT_EQ(alert(), tp::kNoCameraPresets);
    EXPECT_EQ(spans(0), "P0-29");
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(TimelinePresets, MenusListTheFoldersWithTheLastAppliedPresetFirst) {
    file(std::string(kObjectAnimations) + "/drop", kPreset);
    file(std::string(kObjectAnimations) + "/Fun/Spin", kPreset);
    file(std::string(kObjectAnimations) + "/.hidden", kPreset);
    file(std::string(kCameraAnimations) + "/Orbit", kPreset);
    track("Ball", "P0-29");
    openWithPrompts();
    const std::string fixed =
        "Add Object Pose=10049|Set As Starting Position=10053|Reverse Arch Direction=10054|"
        "---=9999|Save Preset Into...=-12345|Rename Preset...=-12345|Delete Preset=-12345|"
        "Append Preset=-12345|---=9999|";
    EXPECT_EQ(items(*kind(0).menu), fixed + "drop=15000|Spin=15001");
    EXPECT_EQ(items(*kind(0).saveInto), "New Preset Category...=19000|Fun=19001");
    EXPECT_EQ(items(*kind(0).rename), "drop=16000|Spin=16001");
    EXPECT_EQ(items(*kind(0).remove), "drop=17000|Spin=17001");
    EXPECT_EQ(items(*kind(0).append), "drop=18000|Spin=18001");
    EXPECT_EQ(items(*kind(1).append), "Orbit=18000");
    EXPECT_EQ(kind(0).order.count(), 2);
    // Applying Spin shows it again above the list.
    command(tp::kObjectMenuId, 15001);
    EXPECT_EQ(items(*kind(0).menu), fixed + "Spin=15001|---=9999|drop=15000|Spin=15001");
    // An id from a list that has since shrunk acts on nothing.
    std::filesystem::remove(std::filesystem::path(root) / kObjectAnimations / "Fun" / "Spin");
    panel->rebuildPresetMenus();
    const int levels = undoLevels();
    command(tp::kObjectMenuId, 15001);
    command(tp::kObjectMenuId, 17001);
    command(tp::kObjectMenuId, 20001);
    EXPECT_EQ(undoLevels(), levels);
    EXPECT_TRUE(exists(std::string(kObjectAnimations) + "/drop"));
    EXPECT_EQ(items(*kind(0).menu), fixed + "drop=15000");
}

// An apply reads the preset whole, then clears the track and places the preset as one undo
// level, sets the work range to the new segments, advances TRY and plays the work area; a preset
// that does not read changes nothing at all.
TEST_F(TimelinePresets, ApplyReplacesTheTrackAsOneUndoLevelOrChangesNothing) {
    file(std::string(kObjectAnimations) + "/Drop", kPreset);
    file(std::string(kObjectAnimations) + "/Newer", kNewer);
    new CameraX(scene.get(), "cam");
    track("Ball", "P0-29 T30-39 P40-59");
    openWithPrompts();
    ASSERT_EQ(items(*kind(0).append), "Drop=18000|Newer=18001");
    manager.setSceneCurrentFrame(50);
    manager.setSceneWorkFrameStart(5);
    manager.setSceneWorkFrameEnd(50);
    manager.setSceneVisibleFrameStart(10);
    manager.setSceneVisibleFrameEnd(200);

    command(tp::kObjectMenuId, 15001);
    EXPECT_EQ(spans(0), "P0-29 T30-39 P40-59");
    EXPECT_EQ(undoLevels(), 0);
    EXPECT_FALSE(timelinePlaying());
    EXPECT_EQ(kind(0).order.position(), 0);

    command(tp::kObjectMenuId, 15000);
    EXPECT_EQ(spans(0), "P0-9 T10-19 P20-29");
    EXPECT_EQ(undoLevels(), 1);
    EXPECT_EQ(manager.sceneWorkFrameStart(), 0);
    EXPECT_EQ(manager.sceneWorkFrameEnd(), 29);
    EXPECT_EQ(manager.sceneVisibleFrameStart(), 0);
    EXPECT_EQ(manager.sceneVisibleFrameEnd(), 300);
    EXPECT_EQ(kind(0).order.position(), 1);
    EXPECT_TRUE(timelinePlaying());
    EXPECT_TRUE(panel->isPlayingWorkArea());
    // The Animation Controls show the preset's first segment, where its animation starts.
    int currentRow = -1, currentBar = -1;
    manager.firstCurrentSegmentPosition(&currentRow, &currentBar);
    EXPECT_EQ(currentRow, 0) << "no segment for the Animation Controls to show";
    EXPECT_EQ(currentBar, 0);
    panel->stopPlayback();
    manager.firstCurrentSegmentPosition(&currentRow, &currentBar);
    EXPECT_EQ(currentBar, 0) << "stopping the loop lost the segment";

    DynArray<SceneMember*> list(4, 4);
    ASSERT_EQ(undoStep(scene.get(), list), kUndoResultContent);
    panel->refreshPanel();
    EXPECT_EQ(spans(0), "P0-29 T30-39 P40-59");
    // The same level gives back the ranges the apply showed the preset in.
    EXPECT_EQ(manager.sceneWorkFrameStart(), 5);
    EXPECT_EQ(manager.sceneWorkFrameEnd(), 50);
    EXPECT_EQ(manager.sceneVisibleFrameStart(), 10);
    EXPECT_EQ(manager.sceneVisibleFrameEnd(), 200);
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(TimelinePresets, AnObjectChoiceNeedsAnObjectTrack) {
    file(std::string(kObjectAnimations) + "/Drop", kPreset);
    track("Ball", "P0-29");
    track("Cube", "P0-29");
    openWithPrompts();
    command(tp::kObjectMenuId, 15000);
    EXPECT_EQ(alert(), tp::kSelectObjectTrack);
    alert().clear();
    command(tp::kObjectTryId, 0);
    EXPECT_EQ(alert(), tp::kSelectObjectTrack);
    EXPECT_EQ(spans(0), "P0-29");
    EXPECT_EQ(spans(1), "P0-29");
    // With the second row selected, TRY applies the only preset there.
    area().rows().row(1)->segmentControl(0)->select(true);
    command(tp::kObjectTryId, 0);
    EXPECT_EQ(spans(0), "P0-29");
    EXPECT_EQ(spans(1), "P0-9 T10-19 P20-29");
    EXPECT_EQ(undoLevels(), 1);
    panel->stopPlayback();
}

// Camera TRY and a camera preset from the menu make the camera track when there is none, then
// apply the preset: one undo level for the choice, which takes the track away again with the
// preset and gives the camera back (the track once took a level of its own, so that one Undo
// left the track without the preset).
TEST_F(TimelinePresets, ACameraChoiceAddsTheCameraTrackAndAppliesAsOneLevel) {
    file(std::string(kCameraAnimations) + "/Orbit", kPreset);
    auto* camera = new CameraX(scene.get(), "cam");
    camera->setLens(80);
    track("Ball", "P0-29");
    openWithPrompts();
    const struct {
        const char* name;
        int32_t id;
        int32_t value;
    } choices[] = {{"TRY", tp::kCameraTryId, 0}, {"the menu", tp::kCameraMenuId, 15000}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.name);
        command(choice.id, choice.value);
        ASSERT_EQ(manager.sceneTracks().size(), 2u);
        EXPECT_EQ(manager.sceneTrackAt(0)->trackType(), AnimTrack::kCameraTrack);
        EXPECT_EQ(spans(0), "P0-9 T10-19 P20-29");
        EXPECT_EQ(spans(1), "P0-29");
        EXPECT_DOUBLE_EQ(camera->lens(), 35);
        EXPECT_EQ(undoLevels(), 1);
        panel->stopPlayback();
        DynArray<SceneMember*> list(4, 4);
        ASSERT_EQ(undoStep(scene.get(), list), kUndoResultContent);
        panel->refreshPanel();
        ASSERT_EQ(manager.sceneTracks().size(), 1u);
        EXPECT_EQ(spans(0), "P0-29");
        EXPECT_DOUBLE_EQ(camera->lens(), 80);
        EXPECT_EQ(undoLevels(), 0);
    }
}

// Typed names become file names: refused with a notice when they could leave the folder or
// hide the file; a clash with any preset of the folder, whatever its case, asks first, and a
// replaced preset keeps its name.
TEST_F(TimelinePresets, SavingRefusesPathNamesAndAsksOnAClashOnDisk) {
    file(std::string(kCameraAnimations) + "/Orbit", "old orbit");
    new CameraX(scene.get(), "cam");
    track("Cam", "P0-0", AnimTrack::kCameraTrack);
    openWithPrompts();
    area().rows().row(0)->segmentControl(0)->select(true);
    struct Case {
        const char* name;
        bool yes;
        bool asked;
        const char* written;  // the file then holding a preset, or none
        bool notice;
    };
    // Written after the menus were listed: only the folder knows it.
    file(std::string(kCameraAnimations) + "/Pan", "old pan");
    const Case cases[] = {
        {"pan", false, true, nullptr, false},
        {"../Escape", true, false, nullptr, true},
        {".hidden", true, false, nullptr, true},
        {"a/b", true, false, nullptr, true},
        {"orbit", false, true, nullptr, false},
        {"ORBIT", true, true, "Orbit", false},
        {"Add Camera Pose", false, true, nullptr, false},
        {"Dolly", true, false, "Dolly", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file(std::string(kCameraAnimations) + "/Orbit", "old orbit");
        alert().clear();
        prompts.asked.clear();
        prompts.names = {c.name};
        prompts.yes = c.yes;
        command(tp::kCameraMenuId, tp::kSavePresetItem);
        const bool asked = std::find(prompts.asked.begin(), prompts.asked.end(),
                                     tp::kReplaceQuestion) != prompts.asked.end();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(!alert().empty(), c.notice);
        if (c.written != nullptr) {
            EXPECT_NE(fileText(std::string(kCameraAnimations) + "/" + c.written).find("AnimTrack"),
                      std::string::npos);
        } else {
            EXPECT_EQ(fileText(std::string(kCameraAnimations) + "/Orbit"), "old orbit");
        }
        for (const char* never : {"orbit", "pan", ".hidden", "a", "../Escape"})
            EXPECT_FALSE(exists(std::string(kCameraAnimations) + "/" + never)) << never;
        EXPECT_EQ(fileText(std::string(kCameraAnimations) + "/Pan"), "old pan");
    }
}

// A rename never replaces another preset; a change of letter case renames the preset itself.
TEST_F(TimelinePresets, RenamesNeverReplaceAndCaseChangesRename) {
    file(std::string(kObjectAnimations) + "/Drop", "drop");
    file(std::string(kObjectAnimations) + "/Spin", "spin");
    track("Ball", "P0-29");
    openWithPrompts();
    prompts.names = {"spin"};
    command(tp::kObjectMenuId, 16000);  // Drop
    EXPECT_EQ(alert(), tp::kAlreadyExists);
    EXPECT_EQ(fileText(std::string(kObjectAnimations) + "/Spin"), "spin");
    EXPECT_EQ(fileText(std::string(kObjectAnimations) + "/Drop"), "drop");
    prompts.names = {"DROP"};
    command(tp::kObjectMenuId, 16000);
    EXPECT_EQ(fileText(std::string(kObjectAnimations) + "/DROP"), "drop");
    EXPECT_FALSE(exists(std::string(kObjectAnimations) + "/Drop"));
    EXPECT_EQ(items(*kind(0).rename), "DROP=16000|Spin=16001");
    alert().clear();
    prompts.names = {"../../Up"};
    command(tp::kObjectMenuId, 16001);
    EXPECT_FALSE(alert().empty());
    EXPECT_TRUE(exists(std::string(kObjectAnimations) + "/Spin"));
}

// "Save Preset Into...": entry 0 makes a category (a folder of the typed name), later entries
// save the selected track into their category.
TEST_F(TimelinePresets, SaveIntoMakesCategoriesAndSavesIntoThem) {
    track("Ball", "P0-29");
    openWithPrompts();
    area().rows().row(0)->segmentControl(0)->select(true);
    prompts.names = {"Bounces"};
    command(tp::kObjectMenuId, tp::kSaveIntoBase);
    EXPECT_TRUE(
        std::filesystem::is_directory(std::filesystem::path(root) / kObjectAnimations / "Bounces"));
    EXPECT_EQ(items(*kind(0).saveInto), "New Preset Category...=19000|Bounces=19001");
    prompts.names = {".."};
    command(tp::kObjectMenuId, tp::kSaveIntoBase);
    EXPECT_FALSE(alert().empty());
    prompts.names = {"High"};
    command(tp::kObjectMenuId, tp::kSaveIntoBase + 1);
    EXPECT_NE(fileText(std::string(kObjectAnimations) + "/Bounces/High").find("AnimTrack"),
              std::string::npos);
    EXPECT_EQ(items(*kind(0).append), "High=18000");
}

// Append lays the preset after the track's last segment as one undo level and goes back to the
// frame shown before; Delete removes the listed file after the question and lists the rest.
TEST_F(TimelinePresets, AppendAndDeleteActOnTheListedPreset) {
    file(std::string(kObjectAnimations) + "/Drop", kPreset);
    file(std::string(kObjectAnimations) + "/Spin", kPreset);
    track("Ball", "P0-29");
    openWithPrompts();
    manager.setSceneCurrentFrame(12);
    command(tp::kObjectMenuId, tp::kAppendBase);
    // The track's pose and the preset's first one touch: the chain's repair bridges only a gap,
    // so none comes between them.
    EXPECT_EQ(spans(0), "P0-29 P30-39 T40-49 P50-59");
    EXPECT_EQ(undoLevels(), 1);
    EXPECT_EQ(rulerFrame(), 12);
    EXPECT_FALSE(timelinePlaying());
    command(tp::kObjectMenuId, tp::kDeleteBase + 1);
    EXPECT_FALSE(exists(std::string(kObjectAnimations) + "/Spin"));
    EXPECT_TRUE(exists(std::string(kObjectAnimations) + "/Drop"));
    EXPECT_EQ(items(*kind(0).remove), "Drop=17000");
    EXPECT_EQ(kind(0).order.count(), 1);
}

TEST(TryOrder, FollowsTheNumberOfPresetsAndStepsBack) {
    // A new order holds every index once.
    for (int n : {1, 2, 5, 40}) {
        tp::TryOrder order;
        order.update(n, 1234);
        std::vector<int32_t> sorted = order.entries();
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(static_cast<int>(sorted.size()), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(sorted[i], i);
        EXPECT_EQ(order.position(), 0);
    }
    struct Case {
        std::vector<int32_t> entries;
        int position;
        int n;
        std::vector<int32_t> after;
        int positionAfter;
    };
    const Case grown[] = {
        {{2, 0, 1}, 1, 5, {2, 0, 1, 3, 4}, 1}, {{2, 0, 1}, 2, 1, {0}, 0},
        {{2, 0, 1}, 0, 2, {0, 1}, -1},         {{2, 0, 1}, 1, 0, {}, -1},
        {{2, 0, 1}, 1, 3, {2, 0, 1}, 1},
    };
    for (const Case& c : grown) {
        tp::TryOrder order;
        order.setEntries(c.entries);
        order.setPosition(c.position);
        order.update(c.n, 1);
        EXPECT_EQ(order.entries(), c.after) << c.n;
        EXPECT_EQ(order.position(), c.positionAfter) << c.n;
    }
    struct Back {
        int count;
        int from;
        int to;
    };
    const Back backs[] = {{5, 0, 3}, {5, 1, 4}, {5, 3, 1}, {1, 0, 0}, {2, 0, 0}, {2, 1, 1}};
    for (const Back& b : backs) {
        tp::TryOrder order;
        order.update(b.count, 7);
        order.setPosition(b.from);
        order.stepBack();
        EXPECT_EQ(order.position(), b.to) << b.count << " from " << b.from;
    }
    tp::TryOrder order;
    order.update(3, 9);
    for (int expected : {1, 2, 0})
        EXPECT_EQ((order.advance(), order.position()), expected);
}

// The menus' help shows its quotes and apostrophe: stored as UTF-8, every line of it measures as
// text (a stray byte stops the tooltip's drawing and measuring of the line).
TEST_F(TimelinePresets, HelpTextsShowTheirAccentedLettersAsText) {
    track("Ball", "P0-29");
    openWithPrompts();
    struct Case {
        int kind;
        const char* line;     // as the tooltip shows it
        const char* without;  // the same line without the letters
    };
    const Case cases[] = {
        {0, "to use the \xc3\x92Set As Starting Position\xc3\x93",
         "to use the Set As Starting Position"},
        {1, "It\xc3\x95s best not to mix Camera Animation", "Its best not to mix Camera Animation"},
    };
    const plat::FontChoice font{"Arial", 11, false, false};
    auto width = [&font](const std::string& text) {
        plat::Surface scratch(1, 1);
        plat::Canvas canvas(&scratch);
        return canvas.textWidth(text, font);
    };
    for (const Case& c : cases) {
        const std::string tip = kind(c.kind).menu->tooltipText();
        std::vector<std::string> lines(1);
        for (char ch : tip) {
            if (ch == '\r' || ch == '\n')
                lines.emplace_back();
            else
                lines.back() += ch;
        }
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.kind;
        for (const std::string& line : lines) {
            if (!line.empty()) {
                EXPECT_GT(width(line), 0) << line;
            }
        }
        EXPECT_GT(width(c.line), width(c.without)) << c.kind;
    }
}

}  // namespace timeline_presets_test
