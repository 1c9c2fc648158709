/*
 * Checks how the track manager keeps three things in agreement: a track's member list, the element
 * caches its segments hold, and the scene's own objects and parents. A test builds a small scene,
 * calls the manager, and reads back member names, caches, parents or selection. The fixtures build
 * on ManagerScene: Hierarchy adds a tree of tracked objects, Fragmented puts an object with two
 * fragments and their caches on the same track, and OldGroups sets up segments that still carry
 * group records. Most scenes use the logging segments that ManagerScene registers; tests that need
 * stored placements register the real pose class before making a track.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_group.h"
#include "anim/anim_pose.h"
#include "anim/element_cache.h"
#include "scene/group.h"
#include "scene/root.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/timeline_rows.h"

namespace track_bookkeeping_test {

using anim_track_test::memberNames;
using timeline_test::ManagerScene;

// A track "Set" whose members are a top-level T with children c1 (holding g) and c2, and x.
struct Hierarchy : ManagerScene {
    AnimTrack* track;
    ObjectP* top;
    ObjectP* c1;
    ObjectP* c2;
    ObjectP* g;
    ObjectP* x;
    Hierarchy() {
        track = addTrack("Set", AnimTrack::kObjectTrack);
        top = object("T");
        c1 = object("c1");
        c2 = object("c2");
        g = object("g");
        x = object("x");
        c1->setParentByName("T");
        c2->setParentByName("T");
        g->setParentByName("c1");
        // The track's node is not passed here, yet it heads the member list, so the expected
        // strings below open with "Set".
        track->setMembers({top, c1, g, c2, x});
    }
    std::vector<NameHandle> handles(std::initializer_list<ObjectP*> objects) {
        std::vector<NameHandle> out;
        for (ObjectP* o : objects)
            out.push_back(o->nameHandle());
        return out;
    }
    // Sets both sides of the relation: the parent link and isFragment on the child, hasFragments
    // on the parent. The new object is not put on the track, so a test that wants it there has to
    // call setMembers again with it in the list.
    ObjectP* fragmentOf(ObjectP* parent, const char* name) {
        ObjectP* f = object(name);
        f->setParentByName(parent->name());
        f->setFlag(ObjectFlags::isFragment, true);
        parent->setFlag(ObjectFlags::hasFragments, true);
        return f;
    }
};

// T is in the list itself but stays because it is top-level; c1, c2 and the deeper g leave in its
// place. x does not hang below T and is untouched.
TEST(ReleaseObjectsFromTracks, TopLevelObjectsStayAndGiveUpWhatHangsBelowThem) {
    Hierarchy h;
    EXPECT_EQ(h.manager.releaseObjectsFromTracks(h.handles({h.top}), 0, false), 0);
    EXPECT_EQ(memberNames(*h.track), "Set,T,x");
}

// c1 is not top-level, so it leaves the track itself and takes f1 and f2 along. Its ordinary child
// g stays, which shows that for such an object just the fragments follow. Listing f1 a second time
// must not disturb the result.
TEST(ReleaseObjectsFromTracks, FragmentChildrenGoWithTheirObjectOnceEach) {
    Hierarchy h;
    ObjectP* f1 = h.fragmentOf(h.c1, "f1");
    ObjectP* f2 = h.fragmentOf(h.c1, "f2");
    h.track->setMembers({h.top, h.c1, f1, f2, h.g, h.c2, h.x});
    // f1 listed as well, and an unresolvable handle passed over.
    std::vector<NameHandle> list = h.handles({h.c1, f1});
    list.emplace_back();
    EXPECT_EQ(h.manager.releaseObjectsFromTracks(list, 0, false), 0);
    EXPECT_EQ(memberNames(*h.track), "Set,T,g,c2,x");
}

TEST(ReleaseObjectsFromTracks, ReparentMovesChildrenOfTopLevelObjectsToTheRootInPlace) {
    Hierarchy h;
    h.top->localTransform().setTranslate(5, 0, 0);
    h.c1->localTransform().setTranslate(0, 2, 0);
    // The origin of c1 in world space, about (5, 2, 0): 5 in x from T and 2 in y from c1 itself.
    // It has to be read before the release, because afterwards T no longer contributes and the
    // local transform must make up for it.
    const Vector3 before = Matrix4::transformPoint(h.c1->worldMatrix(), Vector3{});
    EXPECT_EQ(h.manager.releaseObjectsFromTracks(h.handles({h.c1, h.g}), 0, true), 0);
    EXPECT_EQ(h.c1->parent(), h.scene.root());
    const Vector3 after = Matrix4::transformPoint(h.c1->worldMatrix(), Vector3{});
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // g's parent c1 was not top-level when g's turn came (the list is walked backwards).
    EXPECT_EQ(h.g->parent(), h.c1);
    // Reparenting does not replace the release: c1 and g are both off the member list, although g
    // kept its parent.
    EXPECT_EQ(memberNames(*h.track), "Set,T,c2,x");
}

TEST(TrackBookkeeping, TracksThenTheirNodes) {
    ManagerScene m;
    AnimTrack* a = m.addTrack("A", AnimTrack::kObjectTrack);
    // This track is never given a node, so it adds one entry to the list instead of two: three
    // tracks and two nodes make five.
    auto* bare = new AnimTrack(&m.scene, "Bare_AnimTrack", AnimTrack::kObjectTrack);
    AnimTrack* c = m.addTrack("C", AnimTrack::kObjectTrack);
    std::vector<SceneMember*> list;
    m.manager.collectTracksAndNodes(list, true);
    const std::vector<SceneMember*> expected = {a, bare, c, a->node(), c->node()};
    EXPECT_EQ(list, expected);
    list.clear();
    m.manager.collectTracksAndNodes(list, false);
    EXPECT_EQ(list.size(), 3u);
    // A track without a node is not taken for an orphan: the call reports false and the three
    // tracks remain.
    EXPECT_FALSE(m.manager.removeOrphanTracks(true));
    EXPECT_EQ(m.manager.sceneTracks().size(), 3u);
}

TEST(ClearTimelineRows, KeepsOrDeletesTracksAndReselectsWhatSurvived) {
    struct Case {
        bool withControl;
        bool withTracks;
        bool lateTrack;  // a track made after the rows were built, so without a row
        size_t tracksLeft;
        int selected;  // the node of A and x were selected
    };
    // Without withTracks the two or three tracks stay and both selected objects are selected
    // again. With it the tracks go together with their nodes, so A's node cannot be reselected and
    // x alone is left.
    const Case cases[] = {
        {true, false, false, 2, 2}, {true, true, false, 0, 1}, {false, false, false, 2, 2},
        {false, true, false, 0, 1}, {true, false, true, 3, 2}, {true, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        ManagerScene m;
        LumiMultiTrackControl control;
        AnimTrack* a = m.addTrack("A", AnimTrack::kObjectTrack);
        m.addTrack("B", AnimTrack::kObjectTrack);
        ObjectP* x = m.object("x");
        if (c.withControl) {
            m.manager.setTimelineControl(&control);
            ASSERT_EQ(m.manager.rebuildTimeline(), 0);
        }
        // Has to come after rebuildTimeline, otherwise the track would get a row. It shows that
        // tracks are deleted or kept by what the scene holds, not by what the rows show.
        if (c.lateTrack) m.addTrack("C", AnimTrack::kObjectTrack);
        m.scene.addToSelection(a->node(), false, false, false);
        m.scene.addToSelection(x, false, false, false);
        m.manager.clearTimelineRowsKeepingSelection(c.withTracks);
        EXPECT_EQ(control.rowCount(), 0);
        EXPECT_EQ(m.manager.sceneTracks().size(), c.tracksLeft);
        EXPECT_EQ(m.scene.selectionCount(), c.selected);
        // x was selected last and must still come last: index 1 when A's node survived, index 0
        // when it did not.
        EXPECT_EQ(m.scene.selected(c.selected - 1), x);
        EXPECT_EQ(m.scene.findObject("A") == nullptr, c.withTracks);
        if (c.lateTrack) {
            EXPECT_EQ(m.scene.findObject("C") == nullptr, c.withTracks);
        }
    }
}

// An object O on a track "Set" with two fragment children; one pose holds caches for all three.
struct Fragmented : Hierarchy {
    ObjectP* o;
    ObjectP* f1;
    ObjectP* f2;
    AnimTrackSegment* pose;
    AnimTrackSegment* transition;
    // setMembers replaces the members Hierarchy put on the track; T, c1 and the others stay in the
    // scene but off the track. The transition gets caches for the same three objects so that a
    // test can tell whether a sync wrote to it.
    Fragmented() {
        o = object("O");
        f1 = fragmentOf(o, "f1");
        f2 = fragmentOf(o, "f2");
        track->setMembers({o, f1, f2});
        pose = track->segmentAt(0);
        pose->addObjectElements({o, f1, f2});
        transition = track->appendTransition();
        transition->addObjectElements({o, f1, f2});
    }
    // Gives the segment's record for the object, or null when the segment has none. Callers that
    // write through the result rely on the constructor having added the elements.
    AnimElementCache* cache(AnimTrackSegment* s, ObjectP* of) {
        return AnimTrackSegment::findElementCache(s->elementCaches(), of, nullptr);
    }
};

TEST(SyncFragmentPlacements, FragmentsFollowTheObjectsPlacementAboutTheirOwnPivot) {
    Fragmented f;
    NodeTransform placed("trs", "xyz");
    placed.setTranslate(10, 0, 0);
    placed.setScale(2, 2, 2);
    f.cache(f.pose, f.o)->setStartTransform(placed);
    NodeTransform pivot("trs", "xyz");
    pivot.setOrigin(1, 2, 3);
    f.cache(f.pose, f.f1)->setStartTransform(pivot);
    // A copy taken before the sync, to compare with the transition's cache afterwards.
    const NodeTransform transitionBefore = f.cache(f.transition, f.f1)->startTransform();
    f.manager.syncFragmentPlacements(f.o, false);
    NodeTransform t = f.cache(f.pose, f.f1)->startTransform();
    const Vector3 origin = t.origin();
    const Vector3 move = t.translate();
    const Vector3 scale = t.scale();
    EXPECT_DOUBLE_EQ(origin.x, 1);
    EXPECT_DOUBLE_EQ(origin.z, 3);
    // (1, 2, 3) scaled by 2 and moved by (10, 0, 0), less (1, 2, 3).
    EXPECT_NEAR(move.x, 11, 1e-9);
    // In y and z the object does not move, so what remains comes from scaling about the pivot: 2 *
    // 2 - 2 = 2 and 3 * 2 - 3 = 3.
    EXPECT_NEAR(move.y, 2, 1e-9);
    EXPECT_NEAR(move.z, 3, 1e-9);
    EXPECT_NEAR(scale.y, 2, 1e-9);
    // Transitions are never touched.
    EXPECT_EQ(f.cache(f.transition, f.f1)->startTransform(), transitionBefore);
}

// With true the copy runs the other way, from fragments to object. f2 keeps its default tweak, so
// the 45 degrees found on O can come from f1 alone.
TEST(SyncFragmentPlacements, FromFragmentsTheObjectTakesItsFirstChildsTweak) {
    Fragmented f;
    NodeTransform tweak("trs", "xyz");
    tweak.setRotate(0, 0, 45);
    f.cache(f.pose, f.f1)->setTweak(tweak);
    f.manager.syncFragmentPlacements(f.o, true);
    EXPECT_NEAR(f.cache(f.pose, f.o)->tweakTransform().rotate().z, 45, 1e-9);
}

TEST(SyncFragmentPlacements, PassesOverUntrackedAndUnshownObjectsAndMissingCaches) {
    Fragmented f;
    NodeTransform tweak("trs", "xyz");
    tweak.setRotate(0, 0, 45);
    f.cache(f.pose, f.f1)->setTweak(tweak);
    // Fragments not shown: passed over.
    f.o->setFlag(ObjectFlags::fragmentsShown, false);
    // The same call is made twice with the same tweak in place, and just the fragmentsShown flag
    // changes between them. The object keeps 0 the first time and takes 45 the second, so the flag
    // decides.
    f.manager.syncFragmentPlacementsOf({f.o}, true);
    EXPECT_NEAR(f.cache(f.pose, f.o)->tweakTransform().rotate().z, 0, 1e-9);
    f.o->setFlag(ObjectFlags::fragmentsShown, true);
    f.manager.syncFragmentPlacementsOf({f.o}, true);
    EXPECT_NEAR(f.cache(f.pose, f.o)->tweakTransform().rotate().z, 45, 1e-9);
    // No track: nothing happens (and nothing breaks).
    ObjectP* loose = f.object("loose");
    f.manager.syncFragmentPlacements(loose, false);
    // A fragment without a cache in the pose is passed over.
    ObjectP* f3 = f.fragmentOf(f.o, "f3");
    // The pose got its elements before f3 existed, so f3 is a member and a fragment but has no
    // cache there. The sync must pass over it without making one.
    f.track->setMembers({f.o, f.f1, f.f2, f3});
    f.manager.syncFragmentPlacements(f.o, false);
    EXPECT_EQ(f.cache(f.pose, f3), nullptr);
}

TEST(ApplyPlacementToAllPoses, EveryPoseOfEveryTrackTakesTheTransform) {
    ManagerScene m;
    // Real poses here: the logging stand-ins hold no placements.
    registerAnimPoseClass();
    ObjectP* o = m.object("o");
    std::vector<AnimPose*> poses;
    // Two tracks hold o, each in a pose of its own, so a call that stopped after the first track
    // would fail on B.
    for (const char* name : {"A", "B"}) {
        AnimTrack* t = m.addTrack(name, AnimTrack::kObjectTrack);
        auto* pose = dynamic_cast<AnimPose*>(t->segmentAt(0));
        ASSERT_NE(pose, nullptr);
        pose->addObjectElements({o});
        poses.push_back(pose);
    }
    NodeTransform t("trs", "xyz");
    t.setTranslate(3, 4, 5);
    EXPECT_EQ(m.manager.applyPlacementToAllPoses(o, t, true, false, false, true), 0);
    for (AnimPose* pose : poses) {
        AnimElementCache* c = AnimTrackSegment::findElementCache(pose->elementCaches(), o, nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->startTransform().translate().y, 4, 1e-9);
    }
}

// Objects about to be deleted leave the poses' records with the member list: a record left
// behind took a later object of the same name (a paste of the deleted one) as its own, with the
// deleted one's parent, and the save wrote a parent the reading could not find.
TEST(DropMembers, DeletedObjectsLeaveTheMemberListAndThePosesRecords) {
    ManagerScene m;
    registerAnimPoseClass();
    ObjectP* gone = m.object("gone");
    ObjectP* kept = m.object("kept");
    AnimTrack* track = m.addTrack("A", AnimTrack::kObjectTrack);
    track->setMembers({gone, kept});
    AnimTrackSegment* second = track->appendPose();
    // Both poses get records for both objects, so clearing just the first pose, or clearing too
    // much, shows up below.
    for (AnimTrackSegment* pose : {track->segmentAt(0), second})
        pose->addObjectElements({gone, kept});

    // The object is still alive when its handle is passed and stays alive afterwards, which lets
    // the lookups below search by its pointer.
    m.manager.dropMembers({gone->nameHandle()});
    EXPECT_EQ(memberNames(*track), "A,kept");
    for (AnimTrackSegment* pose : {track->segmentAt(0), second}) {
        EXPECT_EQ(AnimTrackSegment::findElementCache(pose->elementCaches(), gone, nullptr),
                  nullptr);
        EXPECT_NE(AnimTrackSegment::findElementCache(pose->elementCaches(), kept, nullptr),
                  nullptr);
    }
}

}  // namespace track_bookkeeping_test

namespace track_bookkeeping_test {

// An older project's track: every segment has a group record for the group node and an element
// naming the group, beside the elements of the group's members a and b.
struct OldGroups : ManagerScene {
    AnimTrack* track;
    Group* node;
    ObjectP* a;
    ObjectP* b;
    // Every segment gets three elements in the order a, b, group, plus its own AnimGroup record,
    // and all those records refer to the one group node. Segment 0 already exists from addTrack;
    // the others are appended. The object "after" is made behind a and b so that the place of an
    // inserted null can be seen in the scene's order.
    explicit OldGroups(const std::string& groupName = "G", int segments = 2) {
        track = addTrack("Set", AnimTrack::kObjectTrack);
        a = object("a");
        b = object("b");
        object("after");
        node = new Group(&scene, groupName.c_str());
        track->setMembers({a, b});
        for (int i = 0; i < segments; ++i) {
            AnimTrackSegment* s = i == 0 ? track->segmentAt(0) : track->appendPose();
            s->addObjectElements({a, b});
            s->addEmptyElement()->setGroup(node);
            auto record = std::make_unique<AnimGroup>(&scene, groupName.c_str(), 1);
            record->setGroupNode(node);
            record->addMember(a);
            record->addMember(b);
            // The segment's list takes ownership of the record, so record must not be used after
            // this.
            s->groups().push_back(std::move(record));
        }
    }
    std::string objectOrder() {
        std::string out;
        // Empty slots in the scene's list are skipped, as is the track's node, which no test here
        // asks about.
        for (SceneMember* m : scene.memberList(SceneX::kObjectList))
            if (m != nullptr && m != track->node())
                out += std::string(out.empty() ? "" : ",") + m->name();
        return out;
    }
};

TEST(ConvertElementGroups, OneNullPerGroupSharedBySegmentsParentOfTheMembers) {
    OldGroups o;
    EXPECT_EQ(o.manager.convertElementGroups(), 0);
    Object* null = o.scene.findObject("Updated G");
    ASSERT_NE(null, nullptr);
    // Handed the place one below the first member's, after which the scene inserts.
    EXPECT_EQ(o.objectOrder(), "a,b,Updated G,after");
    EXPECT_EQ(o.a->parent(), null);
    EXPECT_EQ(o.b->parent(), null);
    // In the track's list the null follows the first member directly, while in the scene's order
    // it comes after b.
    EXPECT_EQ(memberNames(*o.track), "Set,a,Updated G,b");
    for (AnimTrackSegment* s : o.track->segments()) {
        EXPECT_TRUE(s->groups().empty());
        for (const auto& c : s->elementCaches()) {
            EXPECT_EQ(c->group(), nullptr);
            EXPECT_EQ(c->parentMember(), null);
        }
        // The constructor added a and b first, so index 2 is the element that named the group.
        EXPECT_EQ(s->elementCaches()[2]->groupType(), 1);
    }
    EXPECT_EQ(o.track->animType(), AnimTrack::kPerTrack);
}

// A project read in set mode has its groups made into nulls; outside set mode they stay.
TEST(ConvertElementGroups, AfterALoadOnlyInSetMode) {
    OldGroups kept;
    EXPECT_EQ(kept.manager.setModePostLoad(), 0);
    EXPECT_EQ(kept.scene.findObject("Updated G"), nullptr);
    EXPECT_FALSE(kept.track->segmentAt(0)->groups().empty());

    OldGroups converted;
    // Set mode has to be on before setModePostLoad runs, since that call decides by it. It returns
    // 0 in both cases, so the scene has to be inspected to tell whether a conversion took place.
    converted.manager.setSetMode(true);
    EXPECT_EQ(converted.manager.setModePostLoad(), 0);
    Object* null = converted.scene.findObject("Updated G");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(converted.a->parent(), null);
    for (AnimTrackSegment* s : converted.track->segments())
        EXPECT_TRUE(s->groups().empty());
}

TEST(ConvertElementGroups, PerTrackTurnsPerSegmentWhenAnElementIsAdded) {
    OldGroups o;
    // The second segment now has four elements against three in the first, so one shared layout no
    // longer describes the track. The first test above, with equal segments, ends up as kPerTrack.
    o.track->segmentAt(1)->addEmptyElement();
    o.manager.convertElementGroups();
    EXPECT_EQ(o.track->animType(), AnimTrack::kPerSegment);
}

TEST(ConvertElementGroups, UpdatedNamesOfLongGroupNamesFitTheNameLimit) {
    const std::string longName(250, 'g');
    OldGroups o(longName, 1);
    o.manager.convertElementGroups();
    // The prefix "Updated " takes 8 characters, so 247 of the 250 are kept, for 255 in total.
    // Without the cut the name would be 258 long.
    const std::string expected = "Updated " + longName.substr(0, 247);
    Object* null = o.scene.findObject(expected.c_str());
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(o.a->parent(), null);
}

}  // namespace track_bookkeeping_test
