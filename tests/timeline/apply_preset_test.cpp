#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_group.h"
#include "core/alert_message.h"
#include "core/dyn_array.h"
#include "project/lumi_scene_manager.h"
#include "scene/camera.h"
#include "scene/camera_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/scene_files.h"
#include "tests/support/started_program.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/timeline_rows.h"

namespace apply_preset_test {

using timeline_test::ManagerScene;

std::string gAlert;
void captureAlert(const char* text, vlWindow*) {
    gAlert = text;
}
int gAnswer = 0;
int gAsked = 0;
int answer(const char*, const char* const*, int) {
    ++gAsked;
    return gAnswer;
}

// Two poses over 0-9 and 20-29.
constexpr char kPreset[] =
    " animVersion \"5.0\"\n lensType \"3\"\n lens 35\n clip 5 500\nend CameraX\n\nend "
    "AnimGlobals\n\n name \"T\"\n begin AnimPose\n  frameStart 0.0\n  frameEnd 9.0\n end "
    "AnimPose\n begin AnimPose\n  frameStart 20.0\n  frameEnd 29.0\n end AnimPose\nend "
    "AnimTrack\n\n";

class ApplyPreset : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        // Start-up installs the interface's alert handler: start first, then catch alerts.
        started_program::start();
        setAlertMessageHandler(captureAlert);
        file_ = path("preset");
        std::ofstream(file_, std::ios::binary) << kPreset;
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
    std::string file_;
};

struct TargetScene : ManagerScene {
    LumiMultiTrackControl control;
    AnimTrack* track;
    CameraX* camera;
    explicit TargetScene(const char* existing, int trackType = AnimTrack::kObjectTrack) {
        camera = new CameraX(&scene, "main");
        camera->setClip(1.0, 1000.0);
        track = addTrack("Target", trackType);
        track->removeSegmentAt(0);
        int first = 0;
        int last = 0;
        if (std::sscanf(existing, "%d-%d", &first, &last) == 2) {
            AnimTrackSegment* s = track->appendPose();
            s->setStartFrame(first);
            s->setLength(last - first + 1);
        }
        manager.setTimelineControl(&control);
        manager.rebuildTimeline();
        control.row(0)->setSelected(true);
        ui.ask = answer;
        gAsked = 0;
        gAlert.clear();
    }
    std::string spans() const {
        std::string out;
        for (const AnimTrackSegment* s : track->segments())
            out += std::to_string(s->startFrame()) + "-" + std::to_string(s->endFrame()) + " ";
        return out;
    }
};

TEST_F(ApplyPreset, SegmentsLandFromTheCurrentFrameAndScaleIntoTheRoom) {
    struct Case {
        const char* existing;
        double frame;
        int answer;
        bool asked;
        const char* spans;
        const char* alert;
    };
    const Case cases[] = {
        {"", 30, 0, false, "30-39 50-59 ", ""},
        {"50-60", 0, 0, false, "0-9 20-29 50-60 ", ""},
        {"45-50", 30, 1, true, "30-34 39-44 45-50 ", ""},  // Scale: R 14, S 14/29
        {"45-50", 30, 2, true, "45-50 ", ""},              // Cancel
        {"45-50", 30, -1, true, "45-50 ", ""},             // no answer: as Cancel
        {"45-50", 30, 0, true, "30-39 50-59 ", ""},        // Clear
        {"25-50", 30, 1, true, "25-50 ",
         "\rSorry. Not enough space to scale all incoming segments."},
    };
    for (const Case& c : cases) {
        TargetScene m(c.existing);
        m.globals().setCurrFrame(c.frame);
        gAnswer = c.answer;
        EXPECT_EQ(m.manager.applyAnimationPreset("", "", file_), 0) << c.existing;
        EXPECT_EQ(gAsked > 0, c.asked) << c.existing;
        EXPECT_EQ(m.spans(), c.spans) << c.existing << " answer " << c.answer;
        EXPECT_EQ(gAlert, c.alert) << c.existing;
        // The preset's camera settings, the main camera's clip distances.
        EXPECT_DOUBLE_EQ(m.camera->clipNear(), 1.0);
        EXPECT_DOUBLE_EQ(m.camera->clipFar(), 1000.0);
    }
}

// A preset carries the camera it was saved with. Laid on the camera's track it sets the main
// camera (but its clip distances); laid on an object's track it leaves the view the user framed.
TEST_F(ApplyPreset, OnlyAPresetOnTheCamerasTrackSetsTheCamera) {
    struct Case {
        int trackType;
        double lens;
        const char* spans;
    };
    const Case cases[] = {{AnimTrack::kObjectTrack, 80, "0-9 20-29 "},
                          {AnimTrack::kCameraTrack, 35, "0-9 20-29 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trackType);
        TargetScene m("", c.trackType);
        m.camera->setLens(80);
        EXPECT_EQ(m.manager.applyAnimationPreset("", "", file_), 0);
        EXPECT_EQ(m.spans(), c.spans);
        EXPECT_DOUBLE_EQ(m.camera->lens(), c.lens);
        EXPECT_DOUBLE_EQ(m.camera->clipNear(), 1.0);
        EXPECT_DOUBLE_EQ(m.camera->clipFar(), 1000.0);
    }
}

TEST_F(ApplyPreset, TheOfflineCameraComesBackOnEveryRoad) {
    std::ofstream(path("newer"), std::ios::binary) << " animVersion \"5.1\"\n lensType \"3\"\n";
    struct Case {
        const char* file;
        bool selectRow;
        int result;
    };
    const Case cases[] = {
        {"preset", true, 0}, {"missing", true, -1}, {"newer", true, -1}, {"preset", false, -1}};
    for (const Case& c : cases) {
        TargetScene m("");
        if (!c.selectRow) m.control.row(0)->setSelected(false);
        setOfflineCamera(true);
        EXPECT_EQ(m.manager.applyAnimationPreset("", "", path(c.file)), c.result) << c.file;
        EXPECT_TRUE(offlineCamera()) << c.file;
        setOfflineCamera(false);
    }
}

int gAskedOffline = 0;
int answerNotingOffline(const char* text, const char* const* buttons, int count) {
    gAskedOffline += sceneManager() != nullptr && sceneManager()->offline() ? 1 : 0;
    return answer(text, buttons, count);
}

// The program's scene manager is offline while a preset is applied (the question about the room
// is asked meanwhile), and back as it was by every road out, also when it was offline before.
TEST_F(ApplyPreset, TheSceneManagerIsOfflineWhileAPresetIsApplied) {
    LumiSceneManager* kept = sceneManager();
    LumiSceneManager program;
    setSceneManager(&program);
    struct Case {
        const char* file;
        bool selectRow;
        int result;
        bool asked;
    };
    const Case cases[] = {
        {"preset", true, 0, true}, {"missing", true, -1, false}, {"preset", false, -1, false}};
    for (const Case& c : cases) {
        for (const bool before : {false, true}) {
            TargetScene m("45-50");
            m.globals().setCurrFrame(30);
            m.ui.ask = answerNotingOffline;
            gAnswer = 2;  // Cancel
            gAskedOffline = 0;
            if (!c.selectRow) m.control.row(0)->setSelected(false);
            program.setOffline(before);
            EXPECT_EQ(m.manager.applyAnimationPreset("", "", path(c.file)), c.result) << c.file;
            EXPECT_EQ(gAsked, c.asked ? 1 : 0) << c.file;
            EXPECT_EQ(gAskedOffline, gAsked) << c.file;
            EXPECT_EQ(program.offline(), before) << c.file << " offline before: " << before;
        }
    }
    setSceneManager(kept);
}

TEST_F(ApplyPreset, EveryRoadThatAppliesNothingHandsTheCameraToTheSceneManager) {
    std::ofstream(path("newer"), std::ios::binary) << " animVersion \"5.1\"\n lensType \"3\"\n";
    std::ofstream(path("unversioned"), std::ios::binary) << " lensType \"3\"\nend CameraX\n";
    std::ofstream(path("broken"), std::ios::binary)
        << " animVersion \"5.0\"\n lensType \"3\"\n lens \"wide\"\nend CameraX\n";
    std::filesystem::create_directory(path("folder"));
    struct Case {
        const char* name;  // a preset name, or a file next to the test's preset
        bool byName;
        bool selectRow;
        int result;
    };
    const Case cases[] = {
        {"preset", false, true, 0},  {"preset", false, false, -1}, {"missing", false, true, -1},
        {"folder", false, true, -1}, {"newer", false, true, -1},   {"unversioned", false, true, -1},
        {"broken", false, true, -1}, {"..", true, true, -1},
    };
    for (const Case& c : cases) {
        for (const bool secondKept : {false, true}) {
            TargetScene m("");
            LumiSceneManager records;
            LumiSceneManager* kept = sceneManager();
            setSceneManager(&records);
            // The second record, kept before or not.
            records.animatedCameraState.eye = {7, 8, 9};
            records.animatedCameraStateValid = secondKept;
            m.camera->setMode(CameraMode::lookAt);
            m.camera->setEye({1, 2, 3});
            if (!c.selectRow) m.control.row(0)->setSelected(false);
            setOfflineCamera(true);

            const int result = c.byName
                                   ? m.manager.applyAnimationPreset(c.name, kObjectAnimations, "")
                                   : m.manager.applyAnimationPreset("", "", path(c.name));
            const std::string label = std::string(c.name) + (secondKept ? " kept" : "");
            EXPECT_EQ(result, c.result) << label;
            const bool applied = c.result == 0;
            // Applied to an object track: the user's camera as it was, the records untouched.
            // Not applied: the camera is the first record and takes the second when it was kept,
            // else the second counts as kept.
            const Vector3 eye = m.camera->eye();
            const Vector3 expected = applied      ? Vector3{1, 2, 3}
                                     : secondKept ? Vector3{7, 8, 9}
                                                  : Vector3{1, 2, 3};
            EXPECT_EQ(eye.x, expected.x) << label;
            EXPECT_EQ(eye.z, expected.z) << label;
            EXPECT_EQ(records.userCameraState.eye.x, applied ? 0 : 1) << label;
            EXPECT_EQ(records.animatedCameraStateValid, secondKept || !applied) << label;
            EXPECT_TRUE(offlineCamera()) << label;

            setOfflineCamera(false);
            setSceneManager(kept);
        }
    }
}

TEST_F(ApplyPreset, PresetCommandsHaveThePanelsDrawnAfresh) {
    struct Case {
        const char* command;
        int result;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {"apply", 0, {"panel 1", "panel 0", "panel 2", "panel 3", "refresh all"}},
        {"apply missing", -1, {}},
        {"save", 0, {"panel 3"}},
        {"save nothing selected", -1, {}},
        {"delete", 0, {"panel 3"}},
        {"save segment", 0, {"panel 3"}},
    };
    for (const Case& c : cases) {
        TargetScene m("");
        gAnswer = 0;
        m.ui.drawn.clear();
        const std::string command = c.command;
        int result = 1;
        if (command == "apply") result = m.manager.applyAnimationPreset("", "", file_);
        if (command == "apply missing")
            result = m.manager.applyAnimationPreset("", "", path("missing"));
        if (command == "save") result = m.manager.saveAnimationPreset(path("saved"));
        if (command == "save nothing selected") {
            m.control.row(0)->setSelected(false);
            result = m.manager.saveAnimationPreset(path("saved"));
        }
        if (command == "delete")
            result = m.manager.deleteAnimationPreset("", "", false, path("saved"));
        if (command == "save segment") {
            m.manager.setPresetRoot(path("presets"));
            m.control.row(0)->track()->appendPose()->setLength(10);
            m.manager.rebuildTimeline();
            m.control.row(0)->segmentControl(0)->select(true);
            result = m.manager.saveFragmentationPreset(m.control.row(0), "Pieces");
        }
        EXPECT_EQ(result, c.result) << command;
        // Rows redrawn on the way (selecting rows) come before the panels.
        std::vector<std::string> panels;
        for (const std::string& line : m.ui.drawn)
            if (line.rfind("panel", 0) == 0 || !panels.empty()) panels.push_back(line);
        EXPECT_EQ(panels, c.drawn) << command;
    }
}

TEST_F(ApplyPreset, GroupsComeOverByObjectPositionAndClearStartsFromTheFirstPose) {
    // The second pose groups the objects at positions 2 and 7 of the object list.
    std::ofstream(path("grouped"), std::ios::binary)
        << " animVersion \"5.0\"\n lensType \"3\"\nend CameraX\n\nend AnimGlobals\n\n name "
           "\"T\"\n begin AnimPose\n  frameStart 0.0\n  frameEnd 9.0\n end AnimPose\n begin "
           "AnimPose\n  frameStart 20.0\n  frameEnd 29.0\n  begin AnimGroup\n   groupName "
           "\"Word\"\n   groupType \"hard\"\n   groupObject \"2\"\n   groupObject \"7\"\n  end "
           "AnimGroup\n end AnimPose\nend AnimTrack\n\n";
    TargetScene m("45-50");
    m.object("a");
    ObjectP* b = m.object("b");
    ASSERT_EQ(m.scene.indexOfObject(b), 2);
    m.globals().setCurrFrame(30);
    gAnswer = 0;  // Clear
    timeline_test::segmentLog().clear();
    EXPECT_EQ(m.manager.applyAnimationPreset("", "", path("grouped")), 0);
    // The objects took the first pose before the track was emptied.
    ASSERT_FALSE(timeline_test::segmentLog().empty());
    EXPECT_EQ(timeline_test::segmentLog().front(), "eval 45..50 45.0");
    EXPECT_EQ(m.spans(), "30-39 50-59 ");
    EXPECT_TRUE(m.track->segmentAt(0)->groups().empty());
    ASSERT_EQ(m.track->segmentAt(1)->groups().size(), 1u);
    const AnimGroup& word = *m.track->segmentAt(1)->groups()[0];
    EXPECT_STREQ(word.groupNodeHandle().name(), "Word");
    EXPECT_EQ(word.groupType(), 1);
    int at = -1;
    EXPECT_TRUE(word.containsMember(b, &at));
    EXPECT_EQ(word.memberCount(), 1);
    // The target row is selected again, its new bars not.
    EXPECT_TRUE(m.control.row(0)->hasSelectedSegment());
    EXPECT_LT(m.control.row(0)->firstSelectedSegment(), 0);
}

}  // namespace apply_preset_test

namespace apply_preset_test {

// The spans of the scene's first track: undo puts copies of the tracks in their place.
std::string firstTrackSpans(SceneX& scene) {
    auto* track = dynamic_cast<AnimTrack*>(scene.animTrack(0));
    std::string out;
    for (const AnimTrackSegment* s :
         track != nullptr ? track->segments() : std::vector<AnimTrackSegment*>())
        out += std::to_string(s->startFrame()) + "-" + std::to_string(s->endFrame()) + " ";
    return out;
}

// Replacing a track with a preset reads the preset whole before anything changes, and is one
// undo level that also holds the main camera (which a preset on the camera's track sets) and the
// work area, both ways; a preset that does not read leaves the track, the camera and the undo
// history as they were.
TEST_F(ApplyPreset, ReplacingReadsFirstAndIsOneUndoLevel) {
    {
        std::ofstream(path("newer"), std::ios::binary) << " animVersion \"5.1\"\n lensType \"3\"\n";
        // Whole up to its last segment, whose block is damaged.
        std::string broken = kPreset;
        broken.replace(broken.find("frameEnd 29.0"), 13, "frameEnd 2x");
        std::ofstream(path("damaged"), std::ios::binary) << broken;
        // Ends inside its last pose: a read at the end makes no progress and must stop.
        const std::string whole = kPreset;
        std::ofstream(path("cut"), std::ios::binary)
            << whole.substr(0, whole.find("frameEnd 29.0"));
        // Its later pose listed first: the poses still land from the start frame, in order.
        std::string unordered = kPreset;
        unordered.replace(unordered.find("frameStart 0.0"), 14, "frameStart 40.0");
        unordered.replace(unordered.find("frameEnd 9.0"), 12, "frameEnd 49.0");
        std::ofstream(path("unordered"), std::ios::binary) << unordered;
    }
    struct Case {
        const char* file;
        int result;
        const char* spans;
    };
    const Case cases[] = {
        {"preset", 0, "0-9 20-29 "}, {"newer", -1, "40-50 "},        {"damaged", -1, "40-50 "},
        {"cut", -1, "40-50 "},       {"unordered", 0, "0-9 20-29 "}, {"missing", -1, "40-50 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TargetScene m("40-50");
        setUndoDepth(&m.scene, 8);
        m.globals().setCurrFrame(45);
        m.camera->setLens(80);
        gAnswer = 2;  // any overlap question is cancelled
        EXPECT_EQ(m.manager.replaceTrackWithPreset("", "", path(c.file)), c.result);
        EXPECT_EQ(firstTrackSpans(m.scene), c.spans);
        int levels = 0;
        int redo = 0;
        undoState(&m.scene, levels, redo);
        EXPECT_EQ(levels, c.result == 0 ? 1 : 0);
        EXPECT_EQ(gAsked, 0);
        if (c.result != 0) {
            EXPECT_DOUBLE_EQ(m.camera->lens(), 80);
            continue;
        }
        // An object preset leaves the user's camera.
        EXPECT_DOUBLE_EQ(m.camera->lens(), 80);
        EXPECT_EQ(m.manager.sceneCurrentFrame(), m.manager.sceneFrameStart());
        // The timeline then sets the preset's work area, and a camera preset the lens, under
        // the same level: Undo gives back the earlier ones, Redo the later ones (Redo once left
        // the work area and the camera as Undo had put them).
        const int workEnd = m.manager.sceneWorkFrameEnd();
        m.manager.setSceneWorkFrameEnd(29);
        m.camera->setLens(35);
        DynArray<SceneMember*> list(4, 4);
        EXPECT_EQ(undoStep(&m.scene, list), kUndoResultContent);
        EXPECT_EQ(firstTrackSpans(m.scene), "40-50 ");
        auto* camera = dynamic_cast<Camera*>(m.scene.camera(0));
        ASSERT_NE(camera, nullptr);
        EXPECT_DOUBLE_EQ(camera->lens(), 80);
        EXPECT_EQ(m.manager.sceneWorkFrameEnd(), workEnd);
        EXPECT_EQ(redoStep(&m.scene, list), kUndoResultContent);
        EXPECT_EQ(firstTrackSpans(m.scene), c.spans);
        camera = dynamic_cast<Camera*>(m.scene.camera(0));
        ASSERT_NE(camera, nullptr);
        EXPECT_DOUBLE_EQ(camera->lens(), 35);
        EXPECT_EQ(m.manager.sceneWorkFrameEnd(), 29);
    }
}

// Appending lays the preset after the track's segments from the current frame, one undo level;
// a preset whose segments find no room leaves the track as it was and no level behind, not even
// one to redo (a Redo would give back the track as it stood inside the cancelled append).
TEST_F(ApplyPreset, AppendingLandsAfterTheTrackOrChangesNothing) {
    struct Case {
        double frame;
        int answer;
        int result;
        const char* spans;
        int levels;
    };
    const Case cases[] = {
        {51, 0, 0, "40-50 51-60 71-80 ", 1}, {45, 2, -1, "40-50 ", 0},  // overlap, cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        TargetScene m("40-50");
        setUndoDepth(&m.scene, 8);
        m.globals().setCurrFrame(c.frame);
        gAnswer = c.answer;
        EXPECT_EQ(m.manager.appendPresetToTrack("", "", file_), c.result);
        EXPECT_EQ(firstTrackSpans(m.scene), c.spans);
        int levels = 0;
        int redo = 0;
        undoState(&m.scene, levels, redo);
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(redo, 0);
    }
}

}  // namespace apply_preset_test

namespace apply_preset_test {

// Rebuilding fragments has the panels make the rows afresh: the apply finds its row again by
// its track instead of using the one it held before.
TEST_F(ApplyPreset, RowsMadeAfreshByAFragmentRebuildAreFoundAgain) {
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace);
        TargetScene m("40-50");
        setUndoDepth(&m.scene, 8);
        m.track->addObjectAtFrame(m.object("Letter"), 45, false);
        timeline_test::ScriptedObjectEditor editor;
        int rebuilds = 0;
        editor.rebuild = [&](const std::vector<Object*>&) {
            ++rebuilds;
            m.manager.rebuildTimeline();
        };
        m.globals().setCurrFrame(51);
        const int result = replace ? m.manager.replaceTrackWithPreset("", "", file_)
                                   : m.manager.appendPresetToTrack("", "", file_);
        EXPECT_EQ(result, 0);
        EXPECT_GT(rebuilds, 0);
        EXPECT_EQ(firstTrackSpans(m.scene), replace ? "0-9 20-29 " : "40-50 51-60 71-80 ");
    }
}

}  // namespace apply_preset_test
