/*
 * Exercises the ways objects join, leave and move between tracks, and what has to agree
 * afterwards: the member list, the elements in the segments, the object's parent in the scene and
 * the parent recorded in its element. The tests build tracks from short segment scripts or by
 * hand, call a manager operation and compare the outcome, often as names joined into one string.
 * The segment log and the record of fragment rebuilds outlive a single test, so they are cleared
 * shortly before the call they measure.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/element_cache.h"
#include "scene/group.h"
#include "tests/timeline/timeline_test_support.h"

namespace track_membership_test {

using anim_track_test::memberNames;
using timeline_test::TimelineScene;

// Counts the log lines that begin with "recompute". Searching backwards from position 0 can match
// just at the start, so a line that has the word further on is not counted.
int recomputeCount() {
    int n = 0;
    for (const std::string& line : timeline_test::segmentLog())
        n += line.rfind("recompute", 0) == 0;
    return n;
}

// Joins the display names in track order, so one comparison covers the number of tracks, their
// names and their order.
std::string trackNames(const LumiTrackManager& manager) {
    std::string out;
    for (AnimTrack* t : manager.sceneTracks())
        out += std::string(out.empty() ? "" : ",") + t->displayName();
    return out;
}

TEST(EnsureObjectTrack, OneTrackPerObjectOrOneForAllEachRecomputedOnce) {
    struct Case {
        bool onePerObject;
        const char* tracks;
        int recomputes;
    };
    for (const Case& c : {Case{true, "Object Track.1,Object Track.2,Object Track.3", 3},
                          Case{false, "Object Track.1", 1}}) {
        TimelineScene m;
        // Sits at index 0 and gets no track: the call starts at 1, so four objects lead to three
        // tracks, or to a single one.
        m.object("before");
        for (const char* name : {"a", "b", "c"})
            m.object(name);
        // Setting up the scene may already have logged something, and the counts below are exact.
        timeline_test::segmentLog().clear();
        EXPECT_EQ(m.manager.ensureObjectTrack(1, 0, c.onePerObject), 0);
        EXPECT_EQ(trackNames(m.manager), c.tracks);
        // With one shared track the recompute must wait until the three objects are in: the count
        // is 1, not 3.
        EXPECT_EQ(recomputeCount(), c.recomputes);
        EXPECT_TRUE(m.manager.rowsMatchTracks());
    }
}

TEST(AddObjectsToTrack, TakesTheObjectOutOfItsFormerTrack) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    AnimTrack* b = m.trackOf("B", "P0-29");
    ObjectP* x = m.object("x");
    ObjectP* y = m.object("y");
    // The member list and the segment's elements are separate records of the same membership. Both
    // are filled here so that the test can see both being cleaned up.
    b->setMembers({x, y});
    b->segmentAt(0)->addObjectElements({x, y});
    m.rebuild();
    EXPECT_EQ(m.manager.addObjectsToTrack(0, {x}, nullptr, true, false), 0);
    EXPECT_EQ(memberNames(*b), "B,y");
    // The element of y is left. An element of x remaining here would let its former track go on
    // holding data for it.
    EXPECT_EQ(b->segmentAt(0)->elementCaches().size(), 1u);
    EXPECT_EQ(memberNames(*a), "A,x");
    // Joining the track gives x an element in each of the three segments, not just in the first.
    for (AnimTrackSegment* s : a->segments())
        EXPECT_NE(AnimTrackSegment::findElementCache(s->elementCaches(), x, nullptr), nullptr);
    EXPECT_EQ(x->parent(), a->node());
    EXPECT_TRUE(m.control.row(0)->hasSelectedSegment());
}

// Objects moved under a group object of their own track and added again after it: the recompute
// of the track that loses each one evaluates it, which hangs its members under the track's node;
// every listed object goes back under the group and its elements record the group.
TEST(AddObjectsToTrack, ObjectsReAddedUnderAGroupOfTheirTrackStayUnderIt) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    ObjectP* g = m.object("g");
    ObjectP* x = m.object("x");
    ObjectP* y = m.object("y");
    Object* node = asObject(a->node());
    a->setMembers({node, x, y});
    for (AnimTrackSegment* s : a->segments())
        s->addObjectElements({node, x, y});
    m.rebuild();
    g->setParentByName("A");
    // The group becomes a member first, placed after x. Only then are x and y hung under it, so
    // the next call meets objects that are already in the track but have a new parent.
    m.manager.addObjectsToTrack(0, {g}, x, false, true);
    x->setParentByName("g");
    y->setParentByName("g");
    EXPECT_EQ(m.manager.addObjectsToTrack(0, {x, y}, g, true, true), 0);
    // The order has changed from x,g,y to g,x,y, because x and y were inserted again after the
    // group, in the order listed.
    EXPECT_EQ(memberNames(*a), "A,g,x,y");
    for (ObjectP* o : {x, y}) {
        EXPECT_EQ(o->parent(), g) << o->name();
        for (AnimTrackSegment* s : a->segments()) {
            const AnimElementCache* e =
                AnimTrackSegment::findElementCache(s->elementCaches(), o, nullptr);
            ASSERT_NE(e, nullptr) << o->name();
            // The element's record has to match the scene parent, since evaluating the track hangs
            // members by what the elements say.
            EXPECT_EQ(e->parentMember(), g) << o->name();
        }
    }
}

// An object under the track's node added after a member of a group of that track (a copy
// pasted after a text's last letter): it stays a direct member, its elements record the node, and
// the recompute leaves it there instead of hanging it in the group.
TEST(AddObjectsToTrack, AnObjectUnderTheNodeAddedAfterAGroupedMemberStaysUnderTheNode) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    ObjectP* g = m.object("g");
    ObjectP* x = m.object("x");
    Object* node = asObject(a->node());
    g->setParentByName("A");
    x->setParentByName("g");
    // The node is a member of its track but no element of its segments, as in a saved title.
    a->setMembers({node, g, x});
    for (AnimTrackSegment* s : a->segments()) {
        s->addObjectElements({g, x});
        // The recorded parents repeat the scene's own hierarchy: the group under the node, x under
        // the group. Without them the rebuild would not start from a consistent track.
        AnimTrackSegment::findElementCache(s->elementCaches(), g, nullptr)->setParent(node);
        AnimTrackSegment::findElementCache(s->elementCaches(), x, nullptr)->setParent(g);
    }
    m.rebuild();
    ObjectP* z = m.object("z");
    // The new object is hung under the node before it is added. Its neighbour in the list, x, sits
    // one level deeper, and that level must not be passed on to z.
    z->setParentByName("A");
    EXPECT_EQ(m.manager.addObjectsToTrack(0, {z}, x, true, true), 0);
    EXPECT_EQ(z->parent(), a->node());
    for (AnimTrackSegment* s : a->segments()) {
        const AnimElementCache* e =
            AnimTrackSegment::findElementCache(s->elementCaches(), z, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->parentMember(), node);
    }
}

TEST(AddObjectsToTrack, APlainNullJoinsOnlyTheSegmentAtTheCurrentFrameOfAPerSegmentTrack) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    a->setAnimType(AnimTrack::kPerSegment);
    m.rebuild();
    // Frame 25 lies in the third segment, which covers 20 to 29, so index 2 is the one expected to
    // receive the null.
    m.manager.setSceneCurrentFrame(25);
    ObjectP* null = ObjectP::createNullObject(&m.scene, "n", 0);
    m.manager.addObjectsToTrack(0, {null}, nullptr, true, false);
    // Collects the indexes of the segments that hold the null. Joining the three segments would
    // give "012", so the comparison also catches extra elements.
    std::string holders;
    for (int i = 0; i < a->segmentCount(); ++i)
        if (AnimTrackSegment::findElementCache(a->segmentAt(i)->elementCaches(), null, nullptr))
            holders += std::to_string(i);
    EXPECT_EQ(holders, "2");
}

TEST(AddDuplicateToTrack, WithoutItsSourceTheDuplicateGoesToTheEnd) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-29");
    ObjectP* x = m.object("x");
    a->setMembers({x});
    m.rebuild();
    ObjectP* copy = m.object("x copy");
    // The source given as 99 is not found. That is no failure: the call still returns 0 and the
    // copy goes after the last member.
    EXPECT_EQ(m.manager.addDuplicateToTrack(copy, 99, 0, -1, false), 0);
    EXPECT_EQ(memberNames(*a), "A,x,x copy");
}

TEST(GiveTracksNodes, AnOldTrackGetsANullOfItsNameAndTheSuffix) {
    TimelineScene m;
    // Built directly instead of through the scene's helper, so the track starts without a node,
    // and its segment and element have to be added by hand.
    auto* old = new AnimTrack(&m.scene, "Logo", AnimTrack::kObjectTrack);
    ObjectP* x = m.object("x");
    old->setMembers({x});
    AnimTrackSegment* s = old->appendPose();
    s->setStartFrame(0);
    s->setLength(30);
    s->addObjectElements({x});
    m.rebuild();
    EXPECT_EQ(m.manager.giveTracksNodes(), 0);
    // The null takes over the plain name, and the track moves aside to the name with the suffix.
    EXPECT_STREQ(old->name(), "Logo_AnimTrack");
    ASSERT_NE(old->node(), nullptr);
    EXPECT_STREQ(old->node()->name(), "Logo");
    EXPECT_EQ(x->parent(), old->node());
    // Hanging x under the new node is not enough; the element has to record that node as parent
    // too.
    EXPECT_EQ(s->elementCaches().back()->parentMember(), old->node());
}

namespace {
// A static inside the function is created at first use and keeps its text between tests, so the
// test clears it before measuring.
std::string& rebuiltFragments() {
    static std::string calls;
    return calls;
}
// Writes one bracketed group per call, which shows how objects were split over calls and in what
// order. It dereferences each entry, so a null in the caller's list must be gone by the time it
// gets here.
void noteRebuild(const std::vector<Object*>& objects) {
    rebuiltFragments() += '[';
    for (size_t i = 0; i < objects.size(); ++i)
        rebuiltFragments() += std::string(i > 0 ? " " : "") + objects[i]->name();
    rebuiltFragments() += ']';
}
}  // namespace

TEST(RecomputeTracksOfObjects, SplitsFragmentedObjectsTrackByTrackKeepingTheSelection) {
    timeline_test::TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    AnimTrack* b = m.trackOf("B", "P0-29");
    AnimTrack* c = m.trackOf("C", "P0-29");
    ObjectP* a1 = m.object("a1");
    ObjectP* a2 = m.object("a2");
    ObjectP* b1 = m.object("b1");
    ObjectP* c1 = m.object("c1");
    a->setMembers({a1, a2});
    b->setMembers({b1});
    c->setMembers({c1});
    // c1 is left without fragments. Its track is still recomputed, but it must not appear among
    // the rebuilt objects.
    for (ObjectP* o : {a1, a2, b1})
        o->setFlag(ObjectFlags::hasFragments, true);
    // Two separate bits are set so that the checks below can tell clearing bit 64 from clearing
    // everything.
    for (ObjectP* o : {a1, a2, b1, c1})
        o->addDirtyBits(64 | 1);
    m.rebuild();
    // Selects the third segment of the first row, so that losing the selection during the
    // recompute would show.
    m.control.row(0)->segmentControl(2)->select(true);
    rebuiltFragments().clear();
    timeline_test::ScriptedObjectEditor editor;
    editor.rebuild = noteRebuild;
    anim_track_test::segmentLog().clear();
    // The list mixes the tracks and ends in a null. The result is grouped by track, so a1 and a2
    // share one call although b1 stands between them, and c1, listed first, causes no rebuild.
    EXPECT_EQ(m.manager.recomputeTracksOfObjects({c1, a1, b1, a2, nullptr}), 0);
    EXPECT_EQ(rebuiltFragments(), "[a1 a2][b1]");
    for (ObjectP* o : {a1, a2, b1, c1}) {
        // Bit 64 is cleared for c1 as well, which has no fragments, while bit 1 stays set on the
        // four objects.
        EXPECT_FALSE(o->hasChangeBits(64)) << o->name();
        EXPECT_TRUE(o->hasChangeBits(1)) << o->name();
    }
    EXPECT_TRUE(m.control.row(0)->segmentControl(2)->isSelected());
    EXPECT_TRUE(m.manager.rowsMatchTracks());
    // Without the rebuild service nothing is split, the tracks are still recomputed.
    setTimelineObjectEditor(nullptr);
    rebuiltFragments().clear();
    // The call still succeeds with no editor set, although a1 is marked as having fragments.
    EXPECT_EQ(m.manager.recomputeTracksOfObjects({a1}), 0);
    EXPECT_EQ(rebuiltFragments(), "");
}

TEST(ConvertSetGroups, GroupsBecomeTheFirstTwoSetsAndGo) {
    struct Case {
        const char* what;
        bool setMode;
        const char* objects;  // the sets' members after the conversion, then the groups left
        const char* groups;
    };
    // The bar separates the two sets. A lone bar means that neither track has a member, not even
    // the leading name that appears once a set has been filled.
    const Case cases[] = {
        {"set mode: groups 0 and 1 fill the sets, the others' children go to the first; the "
         "loose object meets set 1 first",
         true, "Objects,a,c,d|Set 1,b,e", ""},
        {"outside set mode: nothing", false, "|", "G0,G1,G2"},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        AnimTrack* objects = m.trackOf("Objects", "P0-29");
        AnimTrack* set1 = m.trackOf("Set 1", "P0-29");
        m.rebuild();
        if (c.setMode) m.manager.setSetMode(true);
        std::vector<Group*> groups;
        for (const char* name : {"G0", "G1", "G2"}) {
            groups.push_back(new Group(&m.scene, name));
            groups.back()->setParentByName("Root");
            groups.back()->localTransform().setTranslate(5, 0, 0);
        }
        const char* parents[][2] = {{"a", "G0"}, {"b", "G1"}, {"c", "G2"}, {"d", "G2"}};
        for (const auto& p : parents)
            m.object(p[0])->setParentByName(p[1]);
        // Belongs to none of the three groups, so it tests what happens to objects outside them.
        m.object("e");
        m.manager.convertSetGroups();
        EXPECT_EQ(memberNames(*objects) + "|" + memberNames(*set1), c.objects) << c.what;
        // Lists the surviving groups by name. In set mode the string is empty: G2 goes too,
        // although no set of its own took its children.
        std::string left;
        for (int g = 0; g < m.scene.groupCount(); ++g)
            left += std::string(left.empty() ? "" : ",") + m.scene.group(g)->name();
        EXPECT_EQ(left, c.groups) << c.what;
        // Outside set mode nothing was moved, so the parent checks below do not apply.
        if (!c.setMode) continue;
        // Under the sets' nodes.
        for (const char* name : {"a", "c"}) {
            auto* o = dynamic_cast<Object*>(m.scene.findMember(name));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->parent(), objects->node()) << name;
        }
        // The child of G1 must hang under the second set's node, which tells the two sets apart in
        // the scene as well as in the member lists.
        EXPECT_EQ(dynamic_cast<Object*>(m.scene.findMember("b"))->parent(), set1->node());
    }
}

}  // namespace track_membership_test
