/*
 * Checks how a track is written to record lines and read back, how it answers frame lookups, and
 * how renaming, copying and destroying it affect its node, members and segments. Most cases start
 * from a TrackScene, which registers logging segment kinds, makes a node "Logo" and ties a track
 * to it before the test body runs. Text goes out through savedRecordLines and in through
 * loadRecordLines, where 0 means success, and comparing the two texts proves a round trip. Cases
 * that need real segment classes or whole scenes build a SceneX themselves after starting the
 * program.
 */
#include "anim/anim_track.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_group.h"
#include "core/command_io.h"
#include "scene/camera_x.h"
#include "scene/group.h"
#include "scene/member_class_registry.h"
#include "scene/undo_services.h"
#include "tests/anim/anim_track_test_support.h"
#include "tests/support/started_program.h"

namespace anim_track_record_test {

using anim_record_test::loadRecordLines;
using anim_record_test::savedRecordLines;
using anim_track_test::memberNames;
using anim_track_test::TrackScene;

// Only A and B are inserted, yet "Logo" is expected as the first associatedObject line, because
// the node set by TrackScene is itself a member and leads the list.
TEST(AnimTrack, FreshTrackWritesItsLinesInOrder) {
    TrackScene t;
    t.track->insertMembers({t.object("A"), t.object("B")}, nullptr, false);
    EXPECT_EQ(savedRecordLines(*t.track),
              "name \"Logo_AnimTrack\"\ntrackType \"object\"\nvis \"on\"\nsolo \"off\"\n"
              "lock \"off\"\nanimType \"per_track\"\ntrackNode \"Logo\"\n"
              "associatedObject \"Logo\"\nassociatedObject \"A\"\nassociatedObject \"B\"\n");
}

TEST(AnimTrack, OutOfRangeStatesWriteNoLine) {
    TrackScene t;
    // Type 7 has no keyword, so no trackType line is expected. The same holds for vis 2, lock 2
    // and animType 5 below. Solo is left alone and still writes "off", and a track without a node
    // writes an empty trackNode name.
    AnimTrack loose(&t.scene, "Loose", 7);
    loose.setVisState(2);
    loose.setLockState(2);
    loose.setAnimType(5);
    EXPECT_EQ(savedRecordLines(loose), "name \"Loose\"\nsolo \"off\"\ntrackNode \"\"\n");
    // The lock state 2 is answered before the node's flag.
    EXPECT_EQ(loose.lockState(), 2);
}

TEST(AnimTrack, ThreeSegmentTrackRoundTripsByteForByte) {
    TrackScene t;
    t.track->insertMembers({t.object("A"), t.object("B")}, nullptr, false);
    // Per-segment type and solo state 2 differ from what a new track holds, so the round trip
    // fails if either line is dropped or read as the default.
    t.track->setAnimType(AnimTrack::kPerSegment);
    t.track->setSoloState(2);
    t.add(false, 0, 29)->setDescription("first pose");
    t.add(true, 30, 59);
    t.add(false, 60, 89);
    const std::string first = savedRecordLines(*t.track);

    AnimTrack copy(&t.scene, "Copy", 0);
    // The track starts as "Copy" without a node or segments, so matching text at the end shows
    // that the name, node, members and segments all came from the lines read. The test kinds held
    // by t must still be registered here, since the segment blocks are created by class name.
    ASSERT_EQ(loadRecordLines(copy, first), 0);
    ASSERT_EQ(copy.segmentCount(), 3);
    EXPECT_EQ(copy.segmentAt(1)->isTransition(), 1);
    EXPECT_EQ(copy.segmentAt(2)->startFrame(), 60);
    EXPECT_EQ(copy.segmentAt(2)->endFrame(), 89);
    // Segments made while reading must point at the track that read them, not at the one that was
    // saved.
    EXPECT_EQ(copy.segmentAt(0)->track(), &copy);
    EXPECT_EQ(savedRecordLines(copy), first);
}

// Stored vis, solo and lock use 0 for on and 1 for off, with 2 for a ghost solo. A new track
// therefore reads 0, 1, 1. Unknown words do not fail the read: "Camera" turns the warp track into
// type 0, so keywords are case sensitive, "segment" leaves animType at 1, and lock "anything"
// counts as on.
TEST(AnimTrack, KeywordTokensTable) {
    struct Case {
        const char* lines;
        int trackType, animType, vis, solo, lock;
    };
    // The track is made as a warp track: rows without a trackType line keep it.
    const Case cases[] = {
        {"trackType \"camera\"\n", 1, 1, 0, 1, 1},
        {"trackType \"light\"\n", 2, 1, 0, 1, 1},
        {"trackType \"warp\"\n", 3, 1, 0, 1, 1},
        {"trackType \"Camera\"\n", 0, 1, 0, 1, 1},
        {"animType \"per_segment\"\n", 3, 2, 0, 1, 1},
        {"animType \"segment\"\n", 3, 1, 0, 1, 1},
        {"vis \"off\"\nsolo \"on\"\nlock \"on\"\n", 3, 1, 1, 0, 0},
        {"vis \"anything\"\nsolo \"ghost\"\nlock \"anything\"\n", 3, 1, 0, 2, 0},
    };
    // A new scene and track per row keep one row's states from leaking into the next.
    for (const Case& c : cases) {
        SceneX scene;
        AnimTrack track(&scene, "T", 3);
        ASSERT_EQ(loadRecordLines(track, c.lines), 0) << c.lines;
        EXPECT_EQ(track.trackType(), c.trackType) << c.lines;
        EXPECT_EQ(track.animType(), c.animType) << c.lines;
        EXPECT_EQ(track.storedVis(), c.vis) << c.lines;
        EXPECT_EQ(track.storedSolo(), c.solo) << c.lines;
        EXPECT_EQ(track.storedLock(), c.lock) << c.lines;
    }
}

TEST(AnimTrack, DamagedBlocksFail) {
    const char* damaged[] = {
        "begin AnimKey\n",              // a class no track holds
        "begin\n",                      // no class token
        "end AnimPose\nvis \"off\"\n",  // the wrong end
    };
    for (const char* lines : damaged) {
        anim_track_test::TestKinds kinds;
        SceneX scene;
        AnimTrack track(&scene, "T", 0);
        EXPECT_NE(loadRecordLines(track, lines), 0) << lines;
        // Failing is not enough: a damaged block must not leave a segment behind in the track.
        EXPECT_EQ(track.segmentCount(), 0) << lines;
    }
}

TEST(AnimTrack, SegmentWithoutVersionLineReadsAsThreeZero) {
    TrackScene t;
    // The first block has frames but no version line, the second a version but no frames. Each
    // must keep its own version text, so "5.5" in the second must not change the "3.0" of the
    // first.
    ASSERT_EQ(loadRecordLines(*t.track,
                              "begin AnimPose\nframeStart 5\nframeEnd 9\nend AnimPose\n"
                              "begin AnimPose\nanimVersion \"5.5\"\nend AnimPose\n"),
              0);
    ASSERT_EQ(t.track->segmentCount(), 2);
    EXPECT_EQ(t.track->segmentAt(0)->animVersionText(), "3.0");
    // The integer form keeps the whole part of the first segment's version: "3.0" gives 3.
    EXPECT_EQ(t.track->firstSegmentAnimVersion(), 3);
    EXPECT_EQ(t.track->segmentAt(1)->animVersionText(), "5.5");
}

TEST(AnimTrack, StatesReadBeforeTheNodeLeaveItsFlags) {
    TrackScene t;
    AnimTrack track(&t.scene, "Other", 0);
    // The order of the lines matters: vis and solo are read while the track has no node, so they
    // are only stored. The later trackNode line does not push them on to the node.
    ASSERT_EQ(loadRecordLines(track, "vis \"off\"\nsolo \"ghost\"\ntrackNode \"Logo\"\n"), 0);
    EXPECT_EQ(track.storedVis(), 1);
    EXPECT_TRUE(t.node->isVisible(true));
    EXPECT_EQ(track.visState(), 0);  // the node answers
    // The stored solo is ghost, but with a node present the answer comes from the node's flag,
    // which is still off. Once that flag is set, the same call gives 2.
    EXPECT_EQ(track.soloState(), 1);
    t.node->setSoloGhost(true);
    EXPECT_EQ(track.soloState(), 2);
    // Setters reach the node once it is known.
    track.setVisState(1);
    EXPECT_FALSE(t.node->isVisible(true));
    track.setLockState(0);
    EXPECT_TRUE(t.node->isLocked(true));
    EXPECT_EQ(track.lockState(), 0);
}

TEST(AnimTrack, MembersReadFromLines) {
    TrackScene t;
    t.object("A");
    // Both keywords feed one list. "Missing" names no object and is skipped without failing the
    // read, and the second "A" is a duplicate that adds nothing, which leaves the node and A.
    ASSERT_EQ(
        loadRecordLines(*t.track, "associatedObject \"A\"\nmember \"Missing\"\nmember \"A\"\n"), 0);
    EXPECT_EQ(memberNames(*t.track), "Logo,A");
    // A reader that creates missing members makes a placeholder object.
    ASSERT_EQ(loadRecordLines(*t.track, "member \"Missing\"\n", true), 0);
    EXPECT_EQ(memberNames(*t.track), "Logo,A,Missing");
    EXPECT_NE(t.scene.findObject("Missing"), nullptr);
}

TEST(AnimTrack, FrameLookupsTable) {
    TrackScene t;
    t.add(false, 10, 19);
    t.add(false, 30, 39);
    struct Case {
        int frame;
        int withoutFallback, withFallback, covering;
    };
    // The segments cover 10..19 and 30..39. Without fallback the lookup gives the first segment
    // that ends at or after the frame: 20 gives 1, and 45 gives -1. With fallback a frame in a gap
    // or past the end takes the segment before it, so 25 gives 0 and 45 gives 1, while frame 5 has
    // none before it and takes the first. The covering lookup gives -1 outside both ranges.
    const Case cases[] = {
        {5, 0, 0, -1},  {10, 0, 0, 0}, {19, 0, 0, 0}, {20, 1, 0, -1},
        {25, 1, 0, -1}, {30, 1, 1, 1}, {39, 1, 1, 1}, {45, -1, 1, -1},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a first lookup that leaves the index unwritten shows up as a
        // failure.
        int index = 99;
        t.track->segmentAtFrame(c.frame, false, &index, nullptr);
        EXPECT_EQ(index, c.withoutFallback) << c.frame;
        t.track->segmentAtFrame(c.frame, true, &index, nullptr);
        EXPECT_EQ(index, c.withFallback) << c.frame;
        t.track->segmentCoveringFrame(c.frame, &index);
        EXPECT_EQ(index, c.covering) << c.frame;
    }
    // Skipping: a frame inside the skipped segment lies in a gap; frame 5 still gives the first.
    int index = 99;
    t.track->segmentAtFrame(15, false, &index, t.track->segmentAt(0));
    EXPECT_EQ(index, 1);
    t.track->segmentAtFrame(5, true, &index, t.track->segmentAt(0));
    EXPECT_EQ(index, 0);
    // Without skipping, frame 45 falls back to segment 1, as in the table. With that one skipped,
    // the fallback moves on to segment 0.
    t.track->segmentAtFrame(45, true, &index, t.track->segmentAt(1));
    EXPECT_EQ(index, 0);
    // An index outside 0..1 gives null rather than an error, at both ends.
    EXPECT_EQ(t.track->segmentAt(-1), nullptr);
    EXPECT_EQ(t.track->segmentAt(2), nullptr);
}

TEST(AnimTrack, PoseAtOrBefore) {
    TrackScene t;
    // A track without segments has no pose to give.
    EXPECT_EQ(t.track->poseAtOrBefore(3), nullptr);
    AnimTrackSegment* opening = t.add(true, 0, 9);
    AnimTrackSegment* pose = t.add(false, 10, 19);
    t.add(true, 20, 29);
    AnimTrackSegment* last = t.add(false, 30, 39);
    // A frame before the first start gives the first segment even though it is a transition, so
    // callers cannot assume that the result is a pose.
    EXPECT_EQ(t.track->poseAtOrBefore(-5), opening);  // before the first start
    // A transition at index 0 has no pose before it.
    EXPECT_EQ(t.track->poseAtOrBefore(5), nullptr);
    EXPECT_EQ(t.track->poseAtOrBefore(15), pose);
    // Frame 25 lies in the transition 20..29, so the answer steps back to the pose over 10..19.
    EXPECT_EQ(t.track->poseAtOrBefore(25), pose);
    EXPECT_EQ(t.track->poseAtOrBefore(35), last);
    EXPECT_EQ(t.track->poseAtOrBefore(99), last);
}

TEST(AnimTrack, RenameNamesNodeAndTrack) {
    TrackScene t;
    // The plain name goes to the node, and the track takes it with the "_AnimTrack" suffix, which
    // displayName leaves out. A track without a node, like the one below, takes the name unchanged
    // and gets no suffix.
    t.track->rename("Title");
    EXPECT_STREQ(t.node->name(), "Title");
    EXPECT_STREQ(t.track->name(), "Title_AnimTrack");
    EXPECT_STREQ(t.track->displayName(), "Title");
    AnimTrack loose(&t.scene, "Loose", 0);
    loose.rename("Free");
    EXPECT_STREQ(loose.name(), "Free");
    EXPECT_STREQ(loose.displayName(), "Free");
}

TEST(AnimTrack, CopyIntoAnotherSceneKeepsUnresolvedNames) {
    TrackScene t;
    t.track->insertMembers({t.object("A"), t.object("B")}, nullptr, false);
    t.add(false, 0, 9);
    t.add(true, 10, 19);
    // The target scene has objects for Logo and A but none for B, so one member handle of the copy
    // cannot resolve.
    SceneX other;
    new ObjectP(&other, "Logo");
    new ObjectP(&other, "A");
    auto* copy = new AnimTrack(&other, "Logo_AnimTrack", *t.track);
    // The trailing comma stands for the third handle: it is kept in the list with an empty name,
    // and it is saved that way too.
    EXPECT_EQ(memberNames(*copy), "Logo,A,");
    EXPECT_EQ(copy->segmentCount(), 2);
    EXPECT_EQ(copy->segmentAt(1)->isTransition(), 1);
    EXPECT_EQ(copy->segmentAt(1)->startFrame(), 10);
    const std::string text = savedRecordLines(*copy);
    EXPECT_NE(text.find("associatedObject \"\"\n"), std::string::npos);
    // The node is looked up by name in the new scene, so the copy must not point back at the
    // source scene's Logo.
    EXPECT_EQ(copy->node(), other.findObject("Logo"));
}

TEST(AnimTrack, RegisteredClassIsCreatedByTheSceneAndAnswersItsNode) {
    anim_track_test::TestKinds kinds;
    started_program::start();
    SceneX scene;
    auto* node = new ObjectP(&scene, "Logo");
    SceneMember* member = MemberClassRegistry::instance().create("AnimTrack", &scene, "t");
    auto* track = dynamic_cast<AnimTrack*>(member);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->typeId(), kMemberAnimTrack);
    // Creating the track already enters it in the scene's track list, with no separate add call.
    EXPECT_EQ(scene.animTrackCount(), 1);
    track->setTrackNode(node->nameHandle());
    const AnimTrackInterface* asked = track;
    EXPECT_EQ(asked->animatedNode()->target(), node);
    // The scene finds a track by the name of its animated node, so this answer depends on the
    // setTrackNode call above.
    EXPECT_EQ(scene.findTrackForMember("Logo"), track);
}

// Undoing a rename of an animated member renames it through its track, which follows.
TEST(AnimTrack, AnAnimatedMemberIsRenamedWithItsTrack) {
    anim_track_test::TestKinds kinds;
    started_program::start();
    SceneX scene;
    auto* node = new ObjectP(&scene, "Logo");
    auto* track = new AnimTrack(&scene, "Logo_AnimTrack", AnimTrack::kObjectTrack);
    track->setTrackNode(node->nameHandle());
    renameAnimatedMember(track, node, "Crest");
    EXPECT_STREQ(node->name(), "Crest");
    EXPECT_STREQ(track->name(), "Crest_AnimTrack");
}

TEST(AnimTrack, DestroyingDeletesASharedGroupNodeOnceAndFreesItsMembers) {
    TrackScene t;
    ObjectP* a = t.object("A");
    // The pose over 0..9 and the transition over 10..19 each own an AnimGroup named "Word1", and
    // both stand for the one scene group of that name.
    for (bool transition : {false, true}) {
        AnimTrackSegment* s = t.add(transition, transition ? 10 : 0, transition ? 19 : 9);
        auto group = std::make_unique<AnimGroup>(&t.scene, "Word1", 1);
        group->addMember(a);
        s->groups().push_back(std::move(group));
    }
    SceneMember* node = t.scene.findGroup("Word1");
    ASSERT_NE(node, nullptr);
    a->setParentByName("Word1");
    ASSERT_EQ(a->parent(), node);
    // The track is deleted ahead of its scene and has to take itself out of the scene's list, or
    // the scene would still refer to it at teardown. t.track dangles from here on.
    delete t.track;
    EXPECT_EQ(t.scene.findGroup("Word1"), nullptr);
    // A survives the removal of its parent group and goes back under the scene root instead of
    // pointing at a deleted node.
    EXPECT_EQ(a->parent(), t.scene.root());
    EXPECT_EQ(t.scene.animTrackCount(), 0);
}

TEST(AnimTrack, SceneBlockWithATrackReadsBackByteForByte) {
    anim_track_test::TestKinds kinds;
    started_program::start();
    SceneX scene;
    // Null objects: their blocks hold no geometry, which the string stream cannot carry.
    ObjectP* node = ObjectP::createNullObject(&scene, "Logo", 0);
    ObjectP* a = ObjectP::createNullObject(&scene, "A", 0);
    ObjectP* b = ObjectP::createNullObject(&scene, "B", 0);
    struct {
        SceneX& scene;
        AnimTrack* track;
        AnimTrackSegment* add(bool transition, int first, int last) {
            AnimTrackSegment* s = transition ? track->appendTransition() : track->appendPose();
            s->setStartFrame(first);
            s->setLength(last - first + 1);
            return s;
        }
    } t{scene, new AnimTrack(&scene, "Logo_AnimTrack", 0)};
    t.track->setTrackNode(node->nameHandle());
    t.track->setMembers({a, b});
    // A state other than the default makes the vis line part of what has to come back.
    t.track->setVisState(1);
    t.add(false, 0, 29);
    t.add(true, 30, 59);
    t.add(false, 60, 89);
    // Set before saving on both scenes, so that the two texts are written under the same setting.
    t.scene.setWriteAll(true);
    const std::string first = savedRecordLines(t.scene);
    ASSERT_NE(first.find("begin AnimTrack"), std::string::npos);

    SceneX again;
    ASSERT_EQ(loadRecordLines(again, first), 0) << commandErrorText;
    ASSERT_EQ(again.animTrackCount(), 1);
    auto* track = dynamic_cast<AnimTrack*>(again.animTrack(0));
    ASSERT_NE(track, nullptr);
    EXPECT_STREQ(track->name(), "Logo_AnimTrack");
    EXPECT_EQ(track->node(), again.findObject("Logo"));
    EXPECT_EQ(memberNames(*track), "Logo,A,B");
    EXPECT_EQ(track->segmentCount(), 3);
    again.setWriteAll(true);
    // The track block comes back byte for byte (object blocks answer for their own lines).
    const std::string second = savedRecordLines(again);
    // The comparison runs from the first track block to the end of the text, so whatever is
    // written after the track has to match as well.
    EXPECT_EQ(second.substr(second.find("begin AnimTrack")),
              first.substr(first.find("begin AnimTrack")));
}

// The camera list is never saved: a camera track read back is made for the cameras its elements
// name (once each), so that segments added to it later, a preset laid over it, place them too.
TEST(AnimTrack, ACameraTrackReadBackIsMadeForTheCamerasItsElementsName) {
    // The test segment kinds are left out on purpose: their addCameraElements does nothing, so the
    // poses would name no camera. The real classes are needed here.
    started_program::start();
    struct Case {
        const char* what;
        int trackType;
        bool elements;
        const char* cameras;
    };
    const Case cases[] = {
        {"a camera track", AnimTrack::kCameraTrack, true, "|CamAlt1"},
        {"a camera track whose poses name no camera", AnimTrack::kCameraTrack, false, ""},
        {"an object track", AnimTrack::kObjectTrack, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneX scene;
        // This camera is in the scene but no element names it, so it must not turn up in the list
        // read back.
        new CameraX(&scene, "dflt_cam");
        auto* placed = new CameraX(&scene, "|CamAlt1");
        auto* track = new AnimTrack(&scene, "Camera Track_AnimTrack", c.trackType);
        // Two poses, over 0..9 and 30..39, name the same camera. Adding it once per pose would
        // give "|CamAlt1,|CamAlt1" instead of a single name.
        for (int first : {0, 30}) {
            AnimTrackSegment* pose = track->appendPose();
            pose->setStartFrame(first);
            pose->setLength(10);
            if (c.elements) pose->addCameraElements({placed});
        }
        scene.setWriteAll(true);
        SceneX again;
        ASSERT_EQ(loadRecordLines(again, savedRecordLines(scene)), 0) << commandErrorText;
        ASSERT_EQ(again.animTrackCount(), 1);
        auto* read = dynamic_cast<AnimTrack*>(again.animTrack(0));
        ASSERT_NE(read, nullptr);
        std::vector<Camera*> cameras;
        read->cameras(cameras);
        std::string names;
        for (const Camera* camera : cameras)
            names += (names.empty() ? "" : ",") + std::string(camera->name());
        EXPECT_EQ(names, c.cameras);
    }
}

// Member lines read in work linear in their count: each line costs a few probes of the read
// index, never a search of the list read so far (the figure for 100,000 members is in the track
// benchmark). Duplicate lines still add nothing, and the node stays first.
TEST(AnimTrack, MemberListsReadInLinearWork) {
    TrackScene t;
    const int n = 10000;
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        names.push_back("M" + std::to_string(i));
        t.object(names.back().c_str());
    }
    const auto lines = [&](const char* keyword) {
        std::string text;
        for (const std::string& name : names)
            text += std::string(keyword) + " \"" + name + "\"\n";
        // Repeats of members already read.
        text += std::string(keyword) + " \"M0\"\n" + keyword + " \"M9999\"\n";
        return text;
    };
    // The counter is a running total shared by all readers, so each figure below is a difference
    // between two readings.
    const uint64_t before = MemberReadIndex::probes();
    AnimTrack track(&t.scene, "Read", 0);
    // The node is set before the lines are read, which puts it at index 0. M0 then lands at index
    // 1 and M9999 at index n, and the list holds n + 1 entries although n + 2 lines are read.
    track.setTrackNode(t.node->nameHandle());
    ASSERT_EQ(loadRecordLines(track, lines("associatedObject")), 0);
    ASSERT_EQ(track.associatedObjects().size(), static_cast<size_t>(n + 1));
    EXPECT_EQ(track.associatedObjects()[0].name(), std::string("Logo"));
    EXPECT_EQ(track.associatedObjects()[n].name(), std::string("M9999"));
    const uint64_t trackProbes = MemberReadIndex::probes() - before;

    AnimGroup group(&t.scene, "ReadGroup", 0);
    ASSERT_EQ(loadRecordLines(group, lines("groupObject")), 0);
    // A group has no node entry, so its count is exactly n once the two repeats are dropped.
    EXPECT_EQ(group.memberCount(), n);
    const uint64_t groupProbes = MemberReadIndex::probes() - before - trackProbes;
    for (const uint64_t probes : {trackProbes, groupProbes}) {
        // The lower bound shows that the index was really used, since a reader that bypassed it
        // would count no probes. The upper bound allows 80,000 probes, while searching the list
        // for each line would take about 50 million comparisons.
        EXPECT_GE(probes, static_cast<uint64_t>(n));
        EXPECT_LE(probes, static_cast<uint64_t>(8 * n));
    }
}

}  // namespace anim_track_record_test
