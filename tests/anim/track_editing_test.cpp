/*
 * Puts an AnimTrack through edits to its segments and its member list and checks what the track
 * holds afterwards. Tests start from a fresh TrackScene, the table tests from one per case, lay
 * down segments with add or members with setMembers, make the edit, and mostly compare the outcome
 * as text: spans for the frames, memberNames for the list. Insertion gets the widest cover: where
 * the new range falls, what a split hands on, dirty flags and refused ranges. The last test mixes
 * random inserts and removals and saves and reloads the track after each step.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "scene/group.h"
#include "tests/anim/anim_track_test_support.h"

namespace anim_track_editing_test {

using anim_record_test::loadRecordLines;
using anim_record_test::savedRecordLines;
using anim_track_test::memberNames;
using anim_track_test::TrackScene;

TEST(AnimTrackEditing, InsertionTable) {
    // Both ends are inclusive: a span 10..29 covers 20 frames and the next one may start at 30.
    struct Span {
        int first, last;
    };
    struct Case {
        const char* what;
        std::vector<Span> before;
        // The kind is compared with isTransition() below, so 0 inserts a pose and 1 a transition;
        // s and e are the first and last frame asked for.
        int kind, s, e;
        const char* after;
        int returned;
        // Expected only when a segment is split, and then equal to the returned index; the other
        // insertions give -1.
        int indexOut;
    };
    // A segment pushed later keeps its length if there is room. In "split", 10..29 has 20 frames,
    // so the tail restarts at 20 and runs to 39; in "head moves later" the whole segment shifts to
    // 15..34. With a neighbour at 30, both end at 29 instead. The new range is clipped the same
    // way: 40..60 before a segment at 50 becomes 40..49.
    const Case cases[] = {
        {"split", {{10, 29}}, 0, 15, 19, "10..14 15..19 20..39", 1, 1},
        {"head moves later", {{10, 29}}, 0, 10, 14, "10..14 15..34", 0, -1},
        {"tail trimmed", {{10, 29}}, 0, 25, 29, "10..24 25..29", 1, -1},
        {"end clipped", {{10, 29}, {50, 59}}, 1, 40, 60, "10..29 40..49 50..59", 1, -1},
        {"into an empty track", {}, 0, 5, 9, "5..9", 0, -1},
        {"before everything", {{10, 29}}, 1, 0, 4, "0..4 10..29", 0, -1},
        // A moved or split segment stops before the next one, so spans stay ascending.
        {"moved head clipped", {{10, 29}, {30, 39}}, 0, 10, 14, "10..14 15..29 30..39", 0, -1},
        // A range from inside a segment past its end shortens it and ends before the next.
        {"over the end of a segment", {{0, 9}, {20, 29}}, 1, 5, 25, "0..4 5..19 20..29", 1, -1},
        {"split tail clipped",
         {{10, 29}, {30, 39}},
         0,
         15,
         19,
         "10..14 15..19 20..29 30..39",
         1,
         1},
    };
    for (const Case& c : cases) {
        TrackScene t;
        for (const Span& span : c.before)
            t.add(false, span.first, span.last);
        AnimTrackSegment* segOut = nullptr;
        // Starts at a value no case expects, so the -1 of a plain insertion must have been written
        // by the call.
        int indexOut = 99;
        const int at = t.track->insertSegmentForObjects({}, c.kind, c.s, c.e, &segOut, &indexOut);
        EXPECT_EQ(t.spans(), c.after) << c.what;
        EXPECT_EQ(at, c.returned) << c.what;
        EXPECT_EQ(indexOut, c.indexOut) << c.what;
        ASSERT_NE(t.track->segmentAt(at), nullptr) << c.what;
        EXPECT_EQ(t.track->segmentAt(at)->isTransition(), c.kind) << c.what;
        EXPECT_TRUE(t.track->segmentAt(at)->isDirty()) << c.what;
        // The prefix of the label decides whether a tail segment is expected, so a new case that
        // splits has to have a label beginning with "split", and no other case may.
        EXPECT_EQ(segOut != nullptr, std::string(c.what).rfind("split", 0) == 0) << c.what;
    }
}

TEST(AnimTrackEditing, SplitTailIsAFullCopyAndTheNewPoseTakesThePreviousElements) {
    TrackScene t;
    ObjectP* a = t.object("A");
    ObjectP* b = t.object("B");
    AnimTrackSegment* pose = t.add(false, 10, 29);
    pose->addObjectElements({a, b});
    pose->setDescription("held");
    AnimTrackSegment* tail = nullptr;
    // Only A is passed, yet the new pose is expected to hold B as well: its elements come from the
    // pose before it, not just from this list. The range lies inside 10..29, which makes this a
    // split and fills in the tail.
    const int at = t.track->insertSegmentForObjects({a}, 0, 15, 19, &tail, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(t.track->segmentAt(2), tail);
    EXPECT_STREQ(tail->description(), "held");
    EXPECT_EQ(tail->elementCount(), 2);
    EXPECT_TRUE(pose->isDirty());
    // The new pose copies the pose before it, all of whose elements now count as inherited.
    AnimTrackSegment* fresh = t.track->segmentAt(at);
    ASSERT_EQ(fresh->elementCount(), 2);
    EXPECT_EQ(fresh->elementCaches()[1]->object(), b);
    EXPECT_TRUE(fresh->elementCaches()[0]->isInherited());
}

TEST(AnimTrackEditing, PoseInsertionDirtiesNeighbouringTransitions) {
    TrackScene t;
    // Flags are cleared before the insertion so that a set flag afterwards can only come from it.
    t.add(true, 0, 9)->setDirty(false);
    t.add(false, 10, 29)->setDirty(false);
    t.add(true, 30, 39)->setDirty(false);
    t.track->insertSegmentForObjects({}, 0, 25, 29, nullptr, nullptr);
    EXPECT_EQ(t.spans(), "0..9 10..24 25..29 30..39");
    EXPECT_TRUE(t.track->segmentAt(0)->isDirty());
    // The transition at 30..39 was segment 2; the new pose at 25..29 takes that index and moves it
    // to 3. Its frames are unchanged, but it now starts from a different pose.
    EXPECT_TRUE(t.track->segmentAt(3)->isDirty());
}

TEST(AnimTrackEditing, InsertMembersTable) {
    struct Case {
        const char* what;
        const char* anchor;  // nullptr: none; "Logo": the node
        bool after;
        const char* added;  // names, comma-separated
        const char* result;
    };
    // The node "Logo" is at the front in every result, and inserted objects keep the order they
    // were passed in. Without an anchor the after flag makes no difference. In "already listed", B
    // keeps its place and only X is appended.
    const Case cases[] = {
        {"after the node", "Logo", true, "X,Y", "Logo,X,Y,A,B"},
        {"appended", nullptr, true, "X,Y", "Logo,A,B,X,Y"},
        {"appended without after", nullptr, false, "X,Y", "Logo,A,B,X,Y"},
        {"before an anchor", "B", false, "X,Y", "Logo,A,X,Y,B"},
        {"after an anchor", "A", true, "X,Y", "Logo,A,X,Y,B"},
        {"already listed", nullptr, true, "B,X", "Logo,A,B,X"},
    };
    for (const Case& c : cases) {
        TrackScene t;
        ObjectP* a = t.object("A");
        ObjectP* b = t.object("B");
        t.object("X");
        t.object("Y");
        t.track->setMembers({a, b});
        std::vector<Object*> added;
        std::string names = c.added;
        // Splits at the commas. For "X,Y" the first pass takes X and sets from to 2; the second
        // finds no comma, takes Y up to the end and sets from to 4, past the size of 3, which ends
        // the loop.
        for (size_t from = 0; from <= names.size();) {
            size_t comma = names.find(',', from);
            if (comma == std::string::npos) comma = names.size();
            added.push_back(t.scene.findObject(names.substr(from, comma - from).c_str()));
            from = comma + 1;
        }
        const Object* anchor = c.anchor != nullptr ? t.scene.findObject(c.anchor) : nullptr;
        t.track->insertMembers(added, anchor, c.after);
        EXPECT_EQ(memberNames(*t.track), c.result) << c.what;
    }
}

TEST(AnimTrackEditing, SetMembersPutsTheNodeFirst) {
    TrackScene t;
    t.track->setMembers({t.object("A"), t.object("B")});
    EXPECT_EQ(memberNames(*t.track), "Logo,A,B");
    // An empty list still leaves the node in place; removing by index is what takes it out, since
    // it is the entry at index 0.
    t.track->setMembers({});
    EXPECT_EQ(memberNames(*t.track), "Logo");
    t.track->removeMemberAt(0);
    EXPECT_EQ(memberNames(*t.track), "");
}

TEST(AnimTrackEditing, RemoveObjectsGoesByIdentity) {
    // A per_segment track's collected members do not line up with its member list: the handles
    // of exactly the removed objects go.
    TrackScene t;
    ObjectP* a = t.object("A");
    ObjectP* b = t.object("B");
    ObjectP* c = t.object("C");
    t.track->setAnimType(AnimTrack::kPerSegment);
    t.track->setMembers({a, b, c});
    // B is the second element here, the first in the next segment and third in the member list, so
    // one shared index could not remove it from all three.
    t.add(false, 0, 9)->addObjectElements({c, b});
    t.add(false, 10, 19)->addObjectElements({b, a});
    t.track->removeObjects({b});
    EXPECT_EQ(memberNames(*t.track), "Logo,A,C");
    EXPECT_EQ(t.track->segmentAt(0)->elementCount(), 1);
    EXPECT_EQ(t.track->segmentAt(1)->elementCaches()[0]->object(), a);
}

TEST(AnimTrackEditing, ExpandGroupMembersPutsChildrenAfterTheGroup) {
    TrackScene t;
    ObjectP* a = t.object("A");
    ObjectP* b = t.object("B");
    ObjectP* g = t.object("G");
    ObjectP* c1 = t.object("C1");
    ObjectP* c2 = t.object("C2");
    ObjectP* c3 = t.object("C3");
    for (ObjectP* child : {c1, c2, c3})
        child->setParentByName("G");
    // C2 is already a member, directly after G. Expanding must list it once and still put C1 ahead
    // of it.
    t.track->setMembers({a, b, g, c2});
    t.track->expandGroupMembers(g);
    EXPECT_EQ(memberNames(*t.track), "Logo,A,B,G,C1,C2,C3");
}

TEST(AnimTrackEditing, AnimatedFlagReachesEverySegmentOrTheOneAtTheFrame) {
    TrackScene t;
    ObjectP* a = t.object("A");
    for (int i = 0; i < 3; ++i)
        t.add(false, i * 10, i * 10 + 9)->addObjectElements({a});
    // Frame 15 falls in the segment 10..19, so only index 1 changes; the -1 further down addresses
    // all three segments.
    t.track->setElementAnimatedAt(a, 15.0, false);
    EXPECT_TRUE(t.track->segmentAt(0)->elementCaches()[0]->isAnimatedFlag());
    EXPECT_FALSE(t.track->segmentAt(1)->elementCaches()[0]->isAnimatedFlag());
    t.track->setElementAnimatedAt(a, -1.0, false);
    for (const AnimTrackSegment* s : t.track->segments())
        EXPECT_FALSE(s->elementCaches()[0]->isAnimatedFlag());
}

TEST(AnimTrackEditing, RemoveSegmentClosesTheGap) {
    TrackScene t;
    t.add(false, 0, 9);
    AnimTrackSegment* kept = t.add(true, 10, 19);
    t.track->removeSegmentAt(0);
    ASSERT_EQ(t.track->segmentCount(), 1);
    // The surviving segment is the same object, moved from index 1 to 0, so a pointer to it
    // outlives the removal of its neighbour.
    EXPECT_EQ(t.track->segmentAt(0), kept);
}

TEST(AnimTrackEditing, RetargetMapsNodeAndMembersToTheNewScene) {
    TrackScene t;
    ObjectP* a = t.object("A");
    t.track->setMembers({a});
    t.add(false, 0, 9);
    SceneX other;
    auto* node2 = new ObjectP(&other, "Logo2");
    auto* a2 = new ObjectP(&other, "A2");
    auto* copy = new AnimTrack(&other, "Copy", *t.track);
    // No members of those names there: the handles stay, unresolved.
    ASSERT_EQ(copy->associatedObjects().size(), 2u);
    EXPECT_EQ(copy->associatedObjects()[1].target(), nullptr);
    // The two lists are matched by position: the old node goes to node2 and A to a2. The names
    // differ between the scenes, so a lookup by name could not find the replacements.
    copy->retargetFrom(*t.track, {t.node, a}, {node2, a2});
    EXPECT_EQ(copy->node(), node2);
    EXPECT_EQ(memberNames(*copy), "Logo2,A2");
}

TEST(AnimTrackEditing, DependsOnMarksEverySegmentWhenFollowingAnotherTrack) {
    TrackScene t;
    ObjectP* a = t.object("A");
    t.track->setMembers({a});
    auto* follower = new AnimTrack(&t.scene, "F_AnimTrack", 0);
    AnimTrackSegment* s0 = follower->appendPose();
    AnimTrackSegment* s1 = follower->appendTransition();
    s0->setDirty(false);
    s1->setDirty(false);
    EXPECT_FALSE(follower->dependsOn(*t.track));
    // Only the second segment is parented to A, a member of the other track. That is enough for
    // the whole follower to depend on it, and dependsOn then dirties the first segment too, so it
    // is more than a query.
    s1->setParent(&a->nameHandle(), Matrix4::identity(), true);
    EXPECT_TRUE(follower->dependsOn(*t.track));
    EXPECT_TRUE(s0->isDirty());
    EXPECT_TRUE(s1->isDirty());
}

// A range with no frame left for the new segment or for the one it lands on is refused, the
// track unchanged.
TEST(AnimTrackEditing, InsertionsThatWouldLeaveAnEmptySegmentAreRefused) {
    struct Case {
        const char* what;
        int s, e;
    };
    // Compare "head moves later" above, which also starts on a segment's first frame: its range
    // ends inside the segment and leaves frames over, while 10..19 and 10..25 cover all of this
    // one. The range 30..29 has no frame itself.
    const Case cases[] = {
        {"exactly over a segment", 10, 19},
        {"from a segment's start past its end", 10, 25},
        {"end before start", 30, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrackScene t;
        t.add(false, 0, 9);
        t.add(false, 10, 19);
        AnimTrackSegment* segOut = nullptr;
        int indexOut = 99;
        EXPECT_EQ(t.track->insertSegmentForObjects({}, 0, c.s, c.e, &segOut, &indexOut), -1);
        EXPECT_EQ(t.spans(), "0..9 10..19");
        EXPECT_EQ(segOut, nullptr);
        EXPECT_EQ(indexOut, -1);
    }
}

// Random inserts (splits among them) and deletes: after every edit each segment covers at least
// one frame, the spans ascend without overlap, and the saved track reads back as saved.
TEST(AnimTrackEditing, EveryEditLeavesATrackThatReadsBack) {
    TrackScene t;
    // A fixed seed makes a failing step repeatable. The multiplication wraps, which is well
    // defined for unsigned values, and the shift keeps the high bits, as the low bits of such a
    // generator repeat quickly. n must be above zero.
    uint64_t seed = 7;
    const auto next = [&seed](int n) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((seed >> 33) % static_cast<uint64_t>(n));
    };
    for (int step = 0; step < 400; ++step) {
        // Built before the edit, so a failure reports the spans the step started from.
        SCOPED_TRACE("step " + std::to_string(step) + " on " + t.spans());
        // The count is tested first because next cannot take a zero; an empty track therefore
        // always gets an insertion.
        if (t.track->segmentCount() > 0 && next(4) == 0) {
            t.track->removeSegmentAt(next(t.track->segmentCount()));
        } else {
            const int s = next(120);
            // The end lies between s - 3 and s + 36, so draws of 0 to 2 put it before the start
            // and exercise refusal as well.
            t.track->insertSegmentForObjects({}, next(2), s, s + next(40) - 3, nullptr, nullptr);
        }
        int previousEnd = -1000000;
        for (const AnimTrackSegment* segment : t.track->segments()) {
            ASSERT_GE(segment->length(), 1);
            // Strictly greater, as end frames are inclusive; gaps between segments are allowed.
            ASSERT_GT(segment->startFrame(), previousEnd);
            previousEnd = segment->endFrame();
        }
        const std::string saved = savedRecordLines(*t.track);
        AnimTrack copy(&t.scene, "Copy", 0);
        ASSERT_EQ(loadRecordLines(copy, saved), 0);
        ASSERT_EQ(savedRecordLines(copy), saved);
    }
}

}  // namespace anim_track_editing_test
