// Track commands leave one undo level each, and undoing it gives back the same saved bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "anim/anim_globals.h"
#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "core/alert_message.h"
#include "objects/object_classes.h"
#include "objects/object_p.h"
#include "scene/scene_loader.h"
#include "scene/scene_x.h"
#include "scene/undo_checkpoints.h"
#include "tests/support/scene_files.h"
#include "timeline/timeline_rows.h"
#include "timeline/track_manager.h"

namespace track_undo_test {

void registerOnce() {
    static const bool once =
        (registerObjectClasses(), registerAnimGlobalsClass(), registerAnimTrackClass(),
         registerAnimPoseClass(), registerAnimTransitionClass(), true);
    (void)once;
}

void quiet(const char*, vlWindow*) {}

class TrackUndo : public scene_files::WithSceneFiles<> {
  protected:
    void SetUp() override {
        registerOnce();
        setAlertMessageHandler(quiet);
        scene_ = std::make_unique<SceneX>();
        manager_.setSceneSource([this] { return scene_.get(); });
        setUndoDepth(scene_.get(), 8);
        auto* node = ObjectP::createNullObject(scene_.get(), "Logo", 0);
        auto* a = new ObjectP(scene_.get(), "a");
        auto* b = new ObjectP(scene_.get(), "b");
        auto* track = new AnimTrack(scene_.get(), "Logo_AnimTrack", AnimTrack::kObjectTrack);
        track->setTrackNode(node->nameHandle());
        const std::vector<Object*> members = {node, a, b};
        track->setMembers(members);
        track->insertSegmentForObjects(members, 0, 0, 9, nullptr, nullptr);
        track->insertSegmentForObjects(members, 0, 20, 29, nullptr, nullptr);
        track->insertSegmentForObjects(members, 0, 40, 49, nullptr, nullptr);
        track->insertSegmentForObjects(members, 1, 10, 19, nullptr, nullptr);
        track->insertSegmentForObjects(members, 1, 30, 39, nullptr, nullptr);
        // Seeds of their own, or the first recompute would take the clock's.
        for (AnimTrackSegment* segment : track->segments()) {
            if (auto* t = dynamic_cast<AnimTransition*>(segment)) t->sequence.launchSeed = 7;
            if (auto* p = dynamic_cast<AnimPose*>(segment)) {
                p->poseSettings.shuffleSeed = 3;
                p->poseSettings.distributeSeed = 4;
                p->poseSettings.randomizeSeed = 5;
            }
        }
        track->segmentAt(0)->setDescription("first");
        track->recompute(-1);
        manager_.setTimelineControl(&control_);
        manager_.rebuildTimeline();
    }
    void TearDown() override {
        manager_.setTimelineControl(nullptr);
        setAlertMessageHandler(nullptr);
    }
    std::string saved(const char* name) {
        const std::string file = path(name);
        scene_->setWriteAll(true);
        EXPECT_EQ(writeSceneFile(file.c_str(), scene_.get()), 0);
        return readAll(file);
    }
    // The first lines that differ, for the failure message.
    std::string difference(const char* a, const char* b) {
        const std::string out = path("diff.txt");
        const std::string command =
            "diff '" + path(a) + "' '" + path(b) + "' | head -n 20 > '" + out + "'";
        if (std::system(command.c_str()) < 0) return {};
        return readAll(out);
    }
    int undoLevels() {
        int position = 0;
        int redo = 0;
        undoState(scene_.get(), position, redo);
        return position;
    }
    void redoAndRebuild() {
        DynArray<SceneMember*> list;
        EXPECT_EQ(redoStep(scene_.get(), list), kUndoResultContent);
        manager_.clearTimelineRows(false);
        manager_.rebuildTimeline();
        manager_.updateAnimation(-1.0, true, 0, true);
    }
    void undoAndRebuild() {
        DynArray<SceneMember*> list;
        EXPECT_EQ(undoStep(scene_.get(), list), kUndoResultContent);
        // As after every undo: the rows from the tracks, the scene at its frame again.
        manager_.rebuildTimeline();
        manager_.updateAnimation(-1.0, true, 0, true);
    }

    std::unique_ptr<SceneX> scene_;
    LumiTrackManager manager_;
    LumiMultiTrackControl control_;
};

TEST_F(TrackUndo, DeletingAndFlippingSegmentsUndoToTheSameBytes) {
    struct Step {
        const char* name;
        std::vector<int> bars;
        int (*run)(LumiTrackManager&);
    };
    const Step steps[] = {
        {"delete", {2}, [](LumiTrackManager& m) { return m.deleteSelectedSegments(true); }},
        {"flip", {0, 4}, [](LumiTrackManager& m) { return m.flipSelectedSegments(); }},
        {"reset", {1}, [](LumiTrackManager& m) { return m.resetTracks(nullptr); }},
    };
    for (const Step& s : steps) {
        const std::string before = saved("before.vlscene");
        const int levels = undoLevels();
        for (int b : s.bars)
            control_.row(0)->segmentControl(b)->select(true);
        manager_.updateAnimation(-1.0, true, 0, true);
        const std::string selected = saved("selected.vlscene");
        EXPECT_EQ(s.run(manager_), 0) << s.name;
        EXPECT_EQ(undoLevels(), levels + 1) << s.name;
        EXPECT_TRUE(saved("after.vlscene") != selected) << s.name;
        undoAndRebuild();
        EXPECT_TRUE(saved("undone.vlscene") == selected)
            << s.name << "\n"
            << difference("selected.vlscene", "undone.vlscene");
        EXPECT_TRUE(manager_.rowsMatchTracks()) << s.name;
        control_.row(0)->selectAllBars(false);
        (void)before;
    }
}

// Members renamed after the level was taken (Convert Text To Outlines renames the letters it
// keeps): the undo gives the track back naming them as they were called, so that the members
// brought back under those names are the track's again, in their places. The kept track once
// held its names in the live scene, where they followed the rename.
TEST_F(TrackUndo, AMemberRenamedAfterTheLevelIsTheTracksAgainOnUndo) {
    const std::string before = saved("before.vlscene");
    ASSERT_EQ(checkpointSceneContent(scene_.get(), true), 0);
    scene_->findObject("a")->setName("Converted a");
    undoAndRebuild();
    EXPECT_EQ(scene_->findObject("Converted a"), nullptr);
    const std::string undone = saved("undone.vlscene");
    EXPECT_TRUE(undone == before) << difference("before.vlscene", "undone.vlscene");
}

TEST_F(TrackUndo, ARefusedCommandLeavesNoUndoLevel) {
    const int levels = undoLevels();
    control_.row(0)->segmentControl(1)->select(true);  // a transition alone
    manager_.deleteSelectedSegments(true);
    EXPECT_EQ(manager_.flipSelectedSegments(), -1);
    EXPECT_EQ(undoLevels(), levels);
}

// Commands whose snapshot the timeline panel takes before calling them (the panel is not built
// yet, so the table takes it), and the ones that take their own: each is one undo level, undo
// gives back the bytes before it and redo the bytes after.
TEST_F(TrackUndo, EveryTrackCommandUndoesAndRedoesToTheSameBytes) {
    using Command = int (*)(LumiTrackManager&, LumiMultiTrackControl&);
    struct Step {
        const char* name;
        std::vector<int> bars;
        bool panelSnapshots;
        Command run;
    };
    const Step steps[] = {
        {"delete",
         {2},
         false,
         [](LumiTrackManager& m, LumiMultiTrackControl&) {
             return m.deleteSelectedSegments(true);
         }},
        {"flip",
         {0, 4},
         false,
         [](LumiTrackManager& m, LumiMultiTrackControl&) { return m.flipSelectedSegments(); }},
        {"insert pose",
         {},
         true,
         [](LumiTrackManager& m, LumiMultiTrackControl& c) {
             return m.insertPose(c.row(0), 60, 69, 0, true);
         }},
        {"insert pose in a transition",
         {},
         true,
         [](LumiTrackManager& m, LumiMultiTrackControl& c) {
             return m.insertPose(c.row(0), 12, 15, -1, false);
         }},
        {"copy a dropped bar",
         {},
         true,
         [](LumiTrackManager& m, LumiMultiTrackControl& c) {
             LumiTrackSegmentControl* bar = c.row(0)->segmentControl(4);
             bar->drag.start = 40;
             bar->drag.end = 49;
             bar->segment()->setStartFrame(70);
             return m.copySegmentToSpan(c.row(0), bar, true);
         }},
        {"typed segment start",
         {},
         true,
         [](LumiTrackManager& m, LumiMultiTrackControl& c) {
             return m.setRowSegmentStart(c.row(0)->segmentControl(2), 23);
         }},
        {"adjust at pose",
         {},
         true,
         [](LumiTrackManager& m, LumiMultiTrackControl&) {
             SceneX* scene = m.mainScene();
             auto* a = dynamic_cast<Object*>(scene->findMember("a"));
             scene->addToSelection(a, false, false, false);
             m.setSceneCurrentFrame(25);
             a->localTransform().setTranslate(3, 4, 5);
             return m.adjustAtPose(false, true, false, nullptr, nullptr, true);
         }},
    };
    for (const Step& s : steps) {
        // A fresh scene for every command.
        TearDown();
        control_.clearRows();
        SetUp();
        const int levels = undoLevels();
        for (int b : s.bars)
            control_.row(0)->segmentControl(b)->select(true);
        manager_.updateAnimation(-1.0, true, 0, true);
        const std::string before = saved("before.vlscene");
        const double frame = manager_.sceneCurrentFrame();
        if (s.panelSnapshots) manager_.takeUndoLevel();
        EXPECT_EQ(s.run(manager_, control_), 0) << s.name;
        EXPECT_EQ(undoLevels(), levels + 1) << s.name;
        manager_.updateAnimation(-1.0, true, 0, true);
        const std::string after = saved("after.vlscene");
        EXPECT_TRUE(after != before) << s.name;
        // The time marker is not part of an undo level.
        const double frameAfter = manager_.sceneCurrentFrame();
        undoAndRebuild();
        manager_.setSceneCurrentFrame(frame);
        manager_.updateAnimation(-1.0, true, 0, true);
        EXPECT_TRUE(saved("undone.vlscene") == before)
            << s.name << "\n"
            << difference("before.vlscene", "undone.vlscene");
        redoAndRebuild();
        manager_.setSceneCurrentFrame(frameAfter);
        manager_.updateAnimation(-1.0, true, 0, true);
        EXPECT_TRUE(saved("redone.vlscene") == after)
            << s.name << "\n"
            << difference("after.vlscene", "redone.vlscene");
        EXPECT_TRUE(manager_.rowsMatchTracks()) << s.name;
    }
}

// A gesture in a 3D view snapshots the tracks with the members it moves. Poses saved without
// seeds (a seed is drawn only when settings are copied onto another pose) must come back without
// seeds, not with the clock's, or the undone project saves differently and lays out differently.
TEST_F(TrackUndo, UnseededPosesUndoAMovedMemberToTheSameBytes) {
    auto* track = dynamic_cast<AnimTrack*>(scene_->animTrack(0));
    ASSERT_NE(track, nullptr);
    for (AnimTrackSegment* segment : track->segments()) {
        if (auto* p = dynamic_cast<AnimPose*>(segment)) {
            p->poseSettings.shuffleSeed = 0;
            p->poseSettings.distributeSeed = 0;
            p->poseSettings.randomizeSeed = 0;
        }
    }
    const std::string before = saved("before.vlp");
    ASSERT_NE(before.find("shuffleSeed 0\n"), std::string::npos);
    Object* a = scene_->findObject("a");
    ASSERT_NE(a, nullptr);
    DynArray<SceneMember*> gesture(0, 4);
    gesture.append(track);
    gesture.append(a);
    const int levels = undoLevels();
    ASSERT_EQ(checkpointMemberList(gesture, true), 0);
    EXPECT_EQ(undoLevels(), levels + 1);
    a->localTransform().setTranslate(12, 0, 0);
    undoAndRebuild();
    EXPECT_TRUE(saved("after.vlp") == before) << difference("before.vlp", "after.vlp");
}

}  // namespace track_undo_test
