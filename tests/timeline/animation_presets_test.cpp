/*
 * Tests animation presets as files on disk: which names are accepted, how presets are deleted,
 * renamed, written and listed, and whether a saved track can be read back into another scene. The
 * fixtures build a small folder tree in a test directory, and the tests run the manager or the
 * preset functions on it, then look at the files that are left. Alerts and questions are diverted
 * to functions that share two globals, gAlert for the last text shown and gAnswer for the button
 * to press. Both keep their values between calls, so a test sets or clears them before the step it
 * checks.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/alert_message.h"
#include "scene/camera_x.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/animation_presets.h"
#include "timeline/timeline_rows.h"

namespace animation_presets_test {

using timeline_test::ManagerScene;

std::string gAlert;
// Keeps only the latest text, so an empty gAlert after a clear means that no alert text was shown
// in between.
void captureAlert(const char* text, vlWindow*) {
    gAlert = text;
}
int gAnswer = 0;
// Ignores the question and its buttons and returns gAnswer as the index of the button pressed.
// What 0 or 1 means therefore depends on the question being asked.
int answer(const char*, const char* const*, int) {
    return gAnswer;
}

TEST(PresetNames, OnlyPlainFileNamesArePresetNames) {
    struct Case {
        std::string name;
        bool valid;
    };
    // A dot is fine within a name, as in "a.b", but "." and ".." are folder references, and either
    // kind of slash would lead into another folder. The length limit lies between 255 and 256
    // characters.
    const Case cases[] = {{"Fly In", true},
                          {"a.b", true},
                          {"", false},
                          {".", false},
                          {"..", false},
                          {"../x", false},
                          {"a/b", false},
                          {"a\\b", false},
                          {"tab\there", false},
                          {std::string(255, 'n'), true},
                          {std::string(256, 'n'), false}};
    for (const Case& c : cases) {
        EXPECT_EQ(isValidPresetName(c.name), c.valid) << c.name;
        std::string why;
        const std::string path = animationPresetPath("/root", kPosePresets, c.name, &why);
        // The path and the reason are complementary: a valid name gives a path and no reason, a
        // bad one an empty path and a reason.
        EXPECT_EQ(path.empty(), !c.valid) << c.name;
        EXPECT_EQ(why.empty(), c.valid) << c.name;
    }
    std::string why;
    // The category is checked as well as the name, since ".." there would leave the preset root
    // just the same.
    EXPECT_EQ(animationPresetPath("/root", "..", "x", &why), "");
    EXPECT_EQ(animationPresetPath("/root", kPosePresets, "Fly", &why), "/root/Pose Presets/Fly");
}

class PresetFiles : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        gAlert.clear();
        // Start-up installs the interface's alert handler: start first, then catch alerts.
        started_program::start();
        setAlertMessageHandler(captureAlert);
        root_ = path("Animator Presets");
        // The tree holds a folder with a file in it (Keep), a folder with a subfolder (Folder) and
        // a plain file (Old), so that deleting and renaming meet each kind of entry.
        std::filesystem::create_directories(root_ + "/" + kPosePresets + "/Keep");
        std::filesystem::create_directories(root_ + "/" + kPosePresets + "/Folder/inner");
        write(root_ + "/" + kPosePresets + "/Keep/file", "kept");
        write(root_ + "/" + kPosePresets + "/Old", "old preset");
    }
    // Removes the capturing handler again, so that alerts from later tests do not end up in
    // gAlert.
    void TearDown() override { setAlertMessageHandler(nullptr); }
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // the function returns. The folder has to exist already, because a file stream does not create
    // one.
    static void write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    std::string root_;
};

TEST_F(PresetFiles, DeleteRefusesNamesThatLeaveTheCategoryAndAsksFirst) {
    ManagerScene m;
    m.manager.setPresetRoot(root_);
    m.ui.ask = answer;
    gAnswer = 0;  // "Yes"
    // The answer is already "Yes", so only the name check can stop these. An empty name or "."
    // would mean the whole category, and "Keep/file" reaches inside a preset.
    for (const char* name : {"", ".", "..", "../Pose Presets", "Keep/file"}) {
        gAlert.clear();
        EXPECT_EQ(m.manager.deleteAnimationPreset(kPosePresets, name, true, ""), -1) << name;
        EXPECT_FALSE(gAlert.empty()) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(root_ + "/" + kPosePresets + "/Keep/file"));
    gAnswer = 1;  // "No"
    m.manager.deleteAnimationPreset(kPosePresets, "Old", true, "");
    EXPECT_TRUE(std::filesystem::exists(root_ + "/" + kPosePresets + "/Old"));
    gAnswer = 0;
    // A preset may be a folder, and it is deleted together with what it contains, here the
    // subfolder "inner".
    EXPECT_EQ(m.manager.deleteAnimationPreset(kPosePresets, "Folder", true, ""), 0);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/" + kPosePresets + "/Folder"));
    // Deleting a preset that does not exist counts as done and returns 0, unlike renaming one,
    // which fails.
    EXPECT_EQ(m.manager.deleteAnimationPreset(kPosePresets, "Missing", false, ""), 0);
}

TEST_F(PresetFiles, RenameRefusesBadNamesAndReplacesOnlyWhenDone) {
    ManagerScene m;
    m.manager.setPresetRoot(root_);
    // Joined to the category folder, this name would put the file directly into the preset root,
    // where the next line looks for it.
    EXPECT_EQ(m.manager.renameAnimationPreset(kPosePresets, "Old", "../Escaped"), -1);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/Escaped"));
    // With no source to move, the existing Keep must stay untouched: the target may not be cleared
    // before the source is known to exist.
    EXPECT_EQ(m.manager.renameAnimationPreset(kPosePresets, "Missing", "Keep"), -1);
    EXPECT_TRUE(std::filesystem::exists(root_ + "/" + kPosePresets + "/Keep/file"));
    EXPECT_EQ(m.manager.renameAnimationPreset(kPosePresets, "Old", "New"), 0);
    EXPECT_EQ(readAll(root_ + "/" + kPosePresets + "/New"), "old preset");
}

TEST_F(PresetFiles, AFailedWriteKeepsTheOldPresetAndSaysWhy) {
    const std::string old = root_ + "/" + kPosePresets + "/Old";
    std::string why;
    EXPECT_EQ(writePresetFile(old, "new text", &why), 0) << why;
    EXPECT_EQ(readAll(old), "new text");
    // A folder where the preset should go cannot be replaced by a file.
    EXPECT_EQ(writePresetFile(root_ + "/" + kPosePresets + "/Keep", "x", &why), -1);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(readAll(root_ + "/" + kPosePresets + "/Keep/file"), "kept");
    // Neither the successful write nor the failed one may leave a file with ".partial-" in its
    // name behind in the category.
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/" + kPosePresets))
        EXPECT_EQ(e.path().filename().string().find(".partial-"), std::string::npos);
}

// A scene with a camera and a track of three segments of two objects, in a timeline.
struct PresetScene : ManagerScene {
    LumiMultiTrackControl control;
    AnimTrack* track;
    PresetScene() {
        new CameraX(&scene, "cam");
        track = addTrack("Logo", AnimTrack::kObjectTrack);
        // A track from addTrack starts with a segment of its own; it is removed so that the track
        // holds just the three added below.
        track->removeSegmentAt(0);
        ObjectP* a = object("a");
        ObjectP* b = object("b");
        const std::vector<Object*> members = {a, b};
        track->setMembers(members);
        // Adds the spans 0 to 9 and 20 to 29, and the insertion after the loop fills the gap from
        // 10 to 19 with a segment of the other type.
        for (const int span : {0, 20})
            track->insertSegmentForObjects(members, 0, span, span + 9, nullptr, nullptr);
        track->insertSegmentForObjects(members, 1, 10, 19, nullptr, nullptr);
        // The control is attached before the rebuild, which fills it with the rows that the tests
        // then select from.
        manager.setTimelineControl(&control);
        manager.rebuildTimeline();
    }
};

TEST_F(PresetFiles, TrackPresetLayoutAndReadBack) {
    PresetScene m;
    m.ui.ask = answer;
    const std::string file = path("preset");
    struct Case {
        int answer;
        int result;
        int segments;
    };
    // "Track" saves every segment; "Selected" the selected ones; "Cancel" nothing.
    const Case cases[] = {{0, 0, 3}, {1, 0, 2}, {2, -1, -1}};
    for (const Case& c : cases) {
        // Without this the file from the previous case would still be there, and the check that
        // "Cancel" writes nothing would fail.
        std::filesystem::remove(file);
        m.control.row(0)->setSelected(true);
        // Segments 0 and 2 are selected and 1 is not, so "Selected" must save 2 segments and
        // "Track" all 3.
        m.control.row(0)->segmentControl(0)->select(true);
        m.control.row(0)->segmentControl(2)->select(true);
        gAnswer = c.answer;
        EXPECT_EQ(m.manager.saveAnimationPreset(file), c.result) << gAlert;
        if (c.result != 0) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        const std::string text = readAll(file);
        // The order in the file is version and lens type, camera, globals, then the track, which
        // is closed by its end line and a blank line.
        EXPECT_EQ(text.rfind(" animVersion \"5.0\"\n lensType \"", 0), 0u);
        EXPECT_NE(text.find("\nend CameraX\n\n "), std::string::npos);
        EXPECT_NE(text.find("\nend AnimGlobals\n\n name \"Logo_AnimTrack\"\n begin AnimPose\n"),
                  std::string::npos);
        // A shorter text would make the unsigned subtraction below wrap around and substr throw.
        // The tail is 16 characters: a newline, the 13 of "end AnimTrack" and two more newlines.
        ASSERT_GT(text.size(), 16u);
        EXPECT_EQ(text.substr(text.size() - 16), "\nend AnimTrack\n\n");
        // Element references by position in the scene's object list.
        EXPECT_NE(text.find("object \"1\""), std::string::npos);
        EXPECT_EQ(text.find("object \"a\""), std::string::npos);

        // Reads into a fresh scene that has neither "a" nor "b", which works because the preset
        // refers to objects by position and not by name.
        ManagerScene scratch;
        auto* track = new AnimTrack(&scratch.scene, "preset", AnimTrack::kObjectTrack);
        auto* camera = new CameraX(&scratch.scene, "presetCamera");
        EXPECT_EQ(readTrackPreset(file.c_str(), *track, scratch.globals(), *camera), 0) << gAlert;
        EXPECT_EQ(track->segmentCount(), c.segments);
    }
}

TEST_F(PresetFiles, OlderVersionsReadNewerOnesAreRefused) {
    struct Case {
        const char* head;
        int result;
    };
    // Versions up to 5.0 are accepted and 5.1 is refused. The version and the lens type are both
    // required: a head that lacks either is refused too, with the same "incompatible" alert.
    const Case cases[] = {
        {" animVersion \"4.2\"\n lensType \"3\"\n", 0},
        {" animVersion \"5.0\"\n lensType \"3\"\n", 0},
        {" animVersion \"5.1\"\n lensType \"3\"\n", -1},
        {" animVersion \"5.0\"\n name \"x\"\n", -1},
        {" lensType \"3\"\n", -1},
    };
    for (const Case& c : cases) {
        const std::string file = path("versioned");
        write(file, std::string(c.head) +
                        "end CameraX\n\nend AnimGlobals\n\n name \"T\"\n begin AnimPose\n  "
                        "frameStart 5.0\n  frameEnd 9.0\n end AnimPose\nend AnimTrack\n\n");
        ManagerScene scratch;
        auto* track = new AnimTrack(&scratch.scene, "preset", AnimTrack::kObjectTrack);
        auto* camera = new CameraX(&scratch.scene, "presetCamera");
        gAlert.clear();
        EXPECT_EQ(readTrackPreset(file.c_str(), *track, scratch.globals(), *camera), c.result)
            << c.head;
        EXPECT_EQ(gAlert.find("incompatible") != std::string::npos, c.result != 0) << c.head;
        // A refused file must leave the track without segments, although the text after the head
        // describes one.
        EXPECT_EQ(track->segmentCount(), c.result == 0 ? 1 : 0) << c.head;
    }
}

}  // namespace animation_presets_test

namespace animation_presets_test {

// A typed name becomes a file name in a preset folder: nothing that names a folder, climbs out of
// it, hides the file or holds control characters; at most 255 bytes.
TEST(PresetNames, TypedNamesThatCouldNotBeAPlainVisibleFileAreRefused) {
    struct Case {
        std::string name;
        bool refused;
    };
    // Dots are a problem only at the start of a name, so "a..b" passes while ".hidden" does not.
    // Accented letters are allowed, but they take more than one byte each in UTF-8 and so use up
    // the limit faster. The delete character 0x7f counts as a control character.
    const Case cases[] = {
        {"Fly In", false},
        {"a..b", false},
        {"Ünïcödé", false},
        {std::string(255, 'n'), false},
        {std::string(256, 'n'), true},
        {"", true},
        {".", true},
        {"..", true},
        {".hidden", true},
        {"../up", true},
        {"a/b", true},
        {"a\\b", true},
        {"line\nbreak", true},
        {"bell\a", true},
        {std::string("del\x7f"), true},
    };
    for (const Case& c : cases) {
        // An empty string means the name is accepted; otherwise it is the message to show,
        // starting with a carriage return as the alert texts do.
        const std::string refusal = typedPresetNameRefusal(c.name);
        EXPECT_EQ(!refusal.empty(), c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(refusal[0], '\r') << c.name;
        }
    }
}

class PresetFolder : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        started_program::start();
        setAlertMessageHandler(captureAlert);
        gAlert.clear();
        folder_ = path("Object Animations");
        std::filesystem::create_directories(folder_ + "/Zoom/deeper");
        std::filesystem::create_directories(folder_ + "/arc");
        std::filesystem::create_directories(folder_ + "/.secret");
        // The names mix upper and lower case to test the sorting and include hidden entries at
        // both levels. Each file contains its own relative path, so its content tells where it
        // came from after a rename.
        for (const char* file : {"b spin", "A drop", "Cartwheel", ".hidden", ".partial-1-x",
                                 "Zoom/in", "Zoom/Away", "arc/over", ".secret/no"})
            write(folder_ + "/" + file, file);
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
    static void write(const std::string& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    }
    // The separator is a character that none of the fixture's names contains, so one string
    // comparison checks both the names and their order.
    static std::string joined(const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& n : names)
            out += (out.empty() ? "" : "|") + n;
        return out;
    }
    std::string folder_;
};

TEST_F(PresetFolder, ListsFilesThenEachCategoryWithoutHiddenEntries) {
    const PresetListing presets = listPresetFiles(folder_);
    // Sorting ignores case: by byte value "Cartwheel" would come before "b spin". The folder's own
    // files come first, then those of arc and of Zoom. The subfolder "deeper" and everything
    // hidden are left out.
    EXPECT_EQ(joined(presets.names), "A drop|b spin|Cartwheel|over|Away|in");
    // Names and paths are parallel lists: the same index in both describes the same preset, so
    // they must be equally long.
    ASSERT_EQ(presets.paths.size(), presets.names.size());
    EXPECT_EQ(presets.paths[0], folder_ + "/A drop");
    EXPECT_EQ(presets.paths[4], folder_ + "/Zoom/Away");
    const PresetListing categories = listPresetCategories(folder_, 999);
    EXPECT_EQ(joined(categories.names), "arc|Zoom");
    EXPECT_EQ(categories.paths[1], folder_ + "/Zoom");
    // The second argument caps the number of categories returned; a folder that does not exist
    // gives an empty listing and no failure.
    EXPECT_EQ(listPresetCategories(folder_, 1).names.size(), 1u);
    EXPECT_TRUE(listPresetFiles(path("none")).names.empty());
    // The lookup ignores case and returns the spelling used on disk, for files and category
    // folders alike, or an empty string when nothing matches.
    EXPECT_EQ(presetEntryLike(folder_, "cartWHEEL"), "Cartwheel");
    EXPECT_EQ(presetEntryLike(folder_, "zoom"), "Zoom");
    EXPECT_EQ(presetEntryLike(folder_, "Nothing"), "");
}

// Menus number their entries in blocks of 1000 ids: a folder of more presets lists the first
// 1000 only, so no entry takes an id of the next block.
TEST_F(PresetFolder, AListingStopsAtOneThousandEntries) {
    const std::string many = path("many");
    std::filesystem::create_directories(many + "/cat");
    // The 990 files in the folder leave room for 10 of the 20 in the category, q1000 to q1009.
    // Counting from 1000 keeps each number at four digits, so sorting by name is also sorting by
    // number.
    for (int i = 0; i < 990; ++i)
        write(many + "/p" + std::to_string(1000 + i), "x");
    for (int i = 0; i < 20; ++i)
        write(many + "/cat/q" + std::to_string(1000 + i), "x");
    const PresetListing listed = listPresetFiles(many);
    ASSERT_EQ(listed.names.size(), static_cast<size_t>(kPresetMenuLimit));
    EXPECT_EQ(listed.names.back(), "q1009");
}

// A rename never replaces another preset, whatever the letter case; a change of case alone
// renames the preset itself.
TEST_F(PresetFolder, RenamesNeverReplaceAndACaseChangeRenames) {
    ManagerScene m;
    m.manager.setPresetRoot(path(""));
    struct Case {
        const char* from;
        const char* to;
        int result;
        const char* exists;   // after the rename
        const char* missing;  // after the rename
    };
    // The cases run in order on one folder, and each starts from what the previous ones left: the
    // second needs CARTWHEEL from the first, and "Twist" exists only once "b spin" has been
    // renamed. "zoom" is refused because it matches the category folder Zoom apart from case.
    const Case cases[] = {
        {"Cartwheel", "CARTWHEEL", 0, "CARTWHEEL", "Cartwheel"},
        {"CARTWHEEL", "b SPIN", -1, "b spin", ""},
        {"b spin", "zoom", -1, "Zoom/in", ""},
        {"b spin", ".b spin", -1, "b spin", ".b spin"},
        {"b spin", "Twist", 0, "Twist", "b spin"},
        {"Twist", "Twist", 0, "Twist", ""},
        {"gone", "Here", -1, "", "Here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        gAlert.clear();
        const std::string before = readAll(folder_ + "/b spin");
        EXPECT_EQ(m.manager.renameAnimationPreset(kObjectAnimations, c.from, c.to), c.result);
        EXPECT_EQ(gAlert.empty(), c.result == 0);
        if (*c.exists != 0) {
            EXPECT_TRUE(std::filesystem::exists(folder_ + "/" + c.exists));
        }
        if (*c.missing != 0) {
            EXPECT_FALSE(std::filesystem::exists(folder_ + "/" + c.missing));
        }
        // After a refusal the file "b spin" must still have its old content. Once it has become
        // "Twist" there is nothing left to compare, so the last case skips this.
        if (c.result != 0 && std::filesystem::exists(folder_ + "/b spin")) {
            EXPECT_EQ(readAll(folder_ + "/b spin"), before);
        }
    }
    // A preset in a category, named by its path, stays in its category.
    EXPECT_EQ(
        m.manager.renameAnimationPreset(kObjectAnimations, "in", "Inward", folder_ + "/Zoom/in"),
        0);
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/Zoom/Inward"));
}

}  // namespace animation_presets_test
