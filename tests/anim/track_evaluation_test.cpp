#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_track.h"
#include "anim/element_cache.h"
#include "tests/anim/anim_track_test_support.h"

namespace anim_track_evaluation_test {

using anim_track_test::segmentLog;
using anim_track_test::TrackScene;

std::string lastLine() {
    return segmentLog().empty() ? std::string() : segmentLog().back();
}

TEST(AnimTrackEvaluation, FrameChoosesTheSegmentTable) {
    struct Case {
        double frame;
        const char* evaluated;
    };
    const Case cases[] = {
        {-3.0, "eval 10..19 -3.0"},  // before the first segment
        {12.9, "eval 10..19 12.9"},  // truncated for the choice, passed on whole
        {25.0, "eval 10..19 25.0"},  // a gap: the segment before it
        {30.0, "eval 30..39 30.0"}, {99.0, "eval 30..39 99.0"},  // after the last
    };
    TrackScene t;
    t.add(false, 10, 19);
    t.add(true, 30, 39);
    for (const Case& c : cases) {
        segmentLog().clear();
        EXPECT_EQ(t.track->evaluate(c.frame, false, false, false, false), 0);
        EXPECT_EQ(lastLine(), c.evaluated) << c.frame;
    }
}

TEST(AnimTrackEvaluation, MembersHangUnderTheNodeAndHiddenTracksStayPut) {
    TrackScene t;
    ObjectP* a = t.object("A");
    t.track->setMembers({a});
    t.add(false, 0, 9);
    t.node->setVisible(false);
    segmentLog().clear();
    t.track->evaluate(3.0, false, false, false, false);
    EXPECT_TRUE(segmentLog().empty());
    EXPECT_NE(a->parent(), t.node);
    t.node->setVisible(true);
    t.track->evaluate(3.0, false, false, false, false);
    EXPECT_EQ(a->parent(), t.node);
    EXPECT_EQ(lastLine(), "eval 0..9 3.0");
}

TEST(AnimTrackEvaluation, TrackTransformPinsOnlyTheFirstMember) {
    TrackScene t;
    ObjectP* a = t.object("A");
    t.track->setMembers({a});
    t.add(false, 0, 9);
    NodeTransform pin("trs", "xyz");
    pin.setTranslate(1.0, 2.0, 3.0);
    t.track->setTrackTransform(pin);
    struct Case {
        bool startOnly, skip, pinned;
    };
    const Case cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        t.node->localTransform().setMatrix(Matrix4::identity());
        t.track->evaluate(0.0, c.startOnly, false, false, c.skip);
        const Matrix4 m = t.node->localTransform().matrix();
        EXPECT_EQ(m.m[12] == 1.0 && m.m[13] == 2.0 && m.m[14] == 3.0, c.pinned);
    }
}

TEST(AnimTrackEvaluation, FollowPassBeforeTheFirstSegmentKeepsTheWorldMatrix) {
    TrackScene t;
    ObjectP* parent = t.object("P");
    parent->localTransform().setTranslate(5.0, 0.0, 0.0);
    t.node->localTransform().setTranslate(0.0, 1.0, 0.0);
    AnimTrackSegment* s = t.add(false, 10, 19);
    s->setParent(&parent->nameHandle(), Matrix4::identity(), true);
    segmentLog().clear();
    t.track->evaluate(2.0, false, false, true, false);
    EXPECT_TRUE(segmentLog().empty());  // the follow pass places nothing
    const Matrix4 m = t.node->localTransform().matrix();
    EXPECT_DOUBLE_EQ(m.m[13], 1.0);
    EXPECT_DOUBLE_EQ(m.m[12], 0.0);
    // Inside the span, the node follows the parent's move since the segment was made.
    t.track->evaluate(12.0, false, false, true, false);
    EXPECT_DOUBLE_EQ(t.node->localTransform().matrix().m[12], 5.0);
}

TEST(AnimTrackEvaluation, RecomputeOrder) {
    TrackScene t;
    t.add(false, 0, 9)->setDirty(false);
    t.add(true, 10, 19)->setDirty(false);
    t.add(false, 20, 29)->setDirty(true);
    segmentLog().clear();
    EXPECT_EQ(t.track->recompute(-1), 0);
    // The transition was dirtied by the dirty pose after it; poses go first.
    EXPECT_EQ(segmentLog(), (std::vector<std::string>{"recompute P2", "recompute T1"}));

    segmentLog().clear();
    t.track->segmentAt(0)->setDirty(true);
    t.track->recompute(-1);
    EXPECT_EQ(segmentLog(), (std::vector<std::string>{"recompute P0", "recompute T1"}));

    segmentLog().clear();
    t.track->recompute(7);
    t.track->recompute(-2);
    EXPECT_TRUE(segmentLog().empty());
    t.track->recompute(1);
    EXPECT_EQ(segmentLog(), (std::vector<std::string>{"recompute T1 single"}));
}

TEST(AnimTrackEvaluation, CollectMembersPerSegmentAndPerTrack) {
    TrackScene t;
    ObjectP* a = t.object("A");
    ObjectP* b = t.object("B");
    ObjectP* c = t.object("C");
    t.track->setMembers({c, a});
    t.add(false, 0, 9)->addObjectElements({b, a});
    t.add(false, 10, 19)->addObjectElements({c, a});
    std::vector<Object*> members;
    EXPECT_EQ(t.track->collectMembers(members, 5.0, false), (std::vector<Object*>{t.node, c, a}));
    t.track->setAnimType(AnimTrack::kPerSegment);
    EXPECT_EQ(t.track->collectMembers(members, 5.0, false), (std::vector<Object*>{b, a}));
    EXPECT_EQ(t.track->collectMembers(members, 15.0, false), (std::vector<Object*>{c, a}));
    EXPECT_EQ(t.track->collectMembers(members, -1.0, false), (std::vector<Object*>{b, a, c}));
    EXPECT_EQ(t.track->collectMembers(members, 5.0, true), (std::vector<Object*>{t.node, c, a}));
    EXPECT_EQ(t.track->memberIndex(c, 15.0), 0);
    EXPECT_EQ(t.track->memberIndex(c, 5.0), -1);
    int index = 0;
    EXPECT_TRUE(t.track->refersTo(t.node, &index, 5.0));
    EXPECT_EQ(index, -1);
}

TEST(AnimTrackEvaluation, TweaksCountOnlyInPosesAndForTheTracksObjects) {
    TrackScene t;
    ObjectP* a = t.object("A");
    ObjectP* stranger = t.object("S");
    t.track->setMembers({a});
    AnimTrackSegment* pose = t.add(false, 0, 9);
    pose->addObjectElements({a, stranger});
    AnimTrackSegment* move = t.add(true, 10, 19);
    move->addObjectElements({a});
    EXPECT_FALSE(t.track->hasTweaksFor({a}));
    move->elementCaches()[0]->tweakTransform().setTranslate(0.0, 5.0, 0.0);
    EXPECT_FALSE(t.track->hasTweaksFor({a}));  // transitions hold no tweaks that count
    pose->elementCaches()[1]->tweakTransform().setScale(1.0, 1.0, 1.00001);
    EXPECT_FALSE(t.track->hasTweaksFor({stranger}));  // not one of the track's objects
    pose->elementCaches()[0]->tweakTransform().setRotate(0.0, 0.0, 2e-6);
    EXPECT_TRUE(t.track->hasTweaksFor({stranger, a}));
}

TEST(AnimTrackEvaluation, MemberParentGoesToTheSegmentsAtTheFrame) {
    TrackScene t;
    ObjectP* a = t.object("A");
    ObjectP* p = t.object("P");
    t.track->setAnimType(AnimTrack::kPerSegment);
    t.add(false, 0, 9)->addObjectElements({a});
    t.add(false, 10, 19)->addObjectElements({p, a});
    EXPECT_EQ(t.track->setMemberParentAt(a, p, 12.0), 0);
    EXPECT_EQ(t.track->segmentAt(1)->elementCaches()[1]->parentMember(), p);
    EXPECT_NE(t.track->segmentAt(0)->elementCaches()[0]->parentMember(), p);
    EXPECT_EQ(t.track->setMemberParentAt(p, nullptr, 3.0), -1);  // not a member at frame 3
    // No parent means the track node.
    EXPECT_EQ(t.track->setMemberParentAt(a, nullptr, 3.0), 0);
    EXPECT_EQ(t.track->segmentAt(0)->elementCaches()[0]->parentMember(), t.node);
}

TEST(AnimTrackEvaluation, AveragePlacementWithoutQualifyingMembersIsTheIdentity) {
    TrackScene t;
    t.add(false, 0, 9);
    t.node->localTransform().setTranslate(4.0, 0.0, 0.0);
    const Matrix4 m = t.track->averagePlacementAt(3.0);
    const Matrix4 identity = Matrix4::identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], identity.m[i], 1e-12) << i;
}

}  // namespace anim_track_evaluation_test
