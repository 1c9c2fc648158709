/*
 * Drives AnimTrack through small scenes and checks which segment answers for a frame, where the
 * track node and its members end up, and what recompute, member lists, tweaks and member parents
 * yield. The smaller tests read the calls that segments write into the shared segmentLog(), so a
 * test that reads the log clears it just before the step it measures. The last test swaps in the
 * real pose and transition classes, builds two equal scenes and steps one with AnimTrack::evaluate
 * and the other with the reference evaluation. After each frame the two must agree in child order
 * and bit for bit in placement.
 */
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_pose.h"
#include "anim/anim_track.h"
#include "anim/anim_transition.h"
#include "anim/element_cache.h"
#include "anim/segment_factory.h"
#include "core/random_uniform.h"
#include "tests/anim/anim_track_test_support.h"
#include "tests/anim/track_evaluation_reference.h"
#include "tests/support/started_program.h"

namespace anim_track_evaluation_test {

using anim_track_test::segmentLog;
using anim_track_test::TrackScene;

// Calling back() on an empty vector is undefined, so an empty log gives an empty string, which
// then fails the comparison as an ordinary mismatch.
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
    // The spans 10..19 and 30..39 leave 20..29 uncovered, which is where the 25.0 case falls.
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
    // Checked after the hidden evaluation, this also shows that neither setMembers nor adding a
    // segment attaches a member: the attachment seen further down comes from evaluate itself.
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
    // The pin reaches the node's matrix when both flags are off; either flag alone holds it back.
    const Case cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        // Starting from the identity means a translation of (1, 2, 3) can have come from this
        // case's evaluation alone, whatever order the cases stand in.
        t.node->localTransform().setMatrix(Matrix4::identity());
        t.track->evaluate(0.0, c.startOnly, false, false, c.skip);
        const Matrix4 m = t.node->localTransform().matrix();
        // Entries 12, 13 and 14 hold the translation. The whole conjunction is compared with the
        // flag, so an unpinned case passes as soon as one of the three differs.
        EXPECT_EQ(m.m[12] == 1.0 && m.m[13] == 2.0 && m.m[14] == 3.0, c.pinned);
    }
}

TEST(AnimTrackEvaluation, FollowPassBeforeTheFirstSegmentKeepsTheWorldMatrix) {
    TrackScene t;
    ObjectP* parent = t.object("P");
    parent->localTransform().setTranslate(5.0, 0.0, 0.0);
    t.node->localTransform().setTranslate(0.0, 1.0, 0.0);
    AnimTrackSegment* s = t.add(false, 10, 19);
    // The identity is passed while the parent already stands at x = 5, so the parent counts as
    // having moved by 5. At frame 12 the node, itself at x = 0, is therefore expected at 0 + 5 =
    // 5.
    s->setParent(&parent->nameHandle(), Matrix4::identity(), true);
    segmentLog().clear();
    t.track->evaluate(2.0, false, false, true, false);
    EXPECT_TRUE(segmentLog().empty());  // the follow pass places nothing
    const Matrix4 m = t.node->localTransform().matrix();
    // Frame 2 lies before the span 10..19: the node keeps its own y of 1 and takes nothing of the
    // parent's 5 along x.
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
    // P2 is absent from the log that follows, so the first recompute must have left it clean. T1
    // runs again because a dirty pose on either side of a transition dirties it.
    t.track->segmentAt(0)->setDirty(true);
    t.track->recompute(-1);
    EXPECT_EQ(segmentLog(), (std::vector<std::string>{"recompute P0", "recompute T1"}));

    segmentLog().clear();
    // Neither 7 nor -2 names one of the three segments, and both are ignored; -1 is the value that
    // stands for the whole track.
    t.track->recompute(7);
    t.track->recompute(-2);
    EXPECT_TRUE(segmentLog().empty());
    // Asking for one index runs that segment although the previous full pass has just recomputed
    // it.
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
    // The track's own list answers here, with the node in front and the order of setMembers, even
    // though the segment at frame 5 lists b and a.
    EXPECT_EQ(t.track->collectMembers(members, 5.0, false), (std::vector<Object*>{t.node, c, a}));
    t.track->setAnimType(AnimTrack::kPerSegment);
    EXPECT_EQ(t.track->collectMembers(members, 5.0, false), (std::vector<Object*>{b, a}));
    EXPECT_EQ(t.track->collectMembers(members, 15.0, false), (std::vector<Object*>{c, a}));
    // A negative frame joins the lists of all segments in order and keeps the first occurrence of
    // each object: {b, a} followed by {c, a} gives b, a, c.
    EXPECT_EQ(t.track->collectMembers(members, -1.0, false), (std::vector<Object*>{b, a, c}));
    // The last argument brings back the track-wide list, node included, even for a per-segment
    // track.
    EXPECT_EQ(t.track->collectMembers(members, 5.0, true), (std::vector<Object*>{t.node, c, a}));
    EXPECT_EQ(t.track->memberIndex(c, 15.0), 0);
    EXPECT_EQ(t.track->memberIndex(c, 5.0), -1);
    // Set to 0 so that the -1 expected below has to be written by refersTo: the node is referred
    // to but has no place among the members.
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
    // The caches follow the order given to addObjectElements, so [1] belongs to the stranger and
    // [0] to a.
    pose->elementCaches()[1]->tweakTransform().setScale(1.0, 1.0, 1.00001);
    EXPECT_FALSE(t.track->hasTweaksFor({stranger}));  // not one of the track's objects
    // A turn as small as 2e-6 already counts, and one tweaked track object in the queried list is
    // enough.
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
    // In the second segment a was added after p, so its cache is [1]. The first segment also holds
    // a and must stay untouched, since its span does not contain frame 12.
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
    // The node is moved off the origin so that a result built from the node's own placement would
    // show up as 4 in entry 12.
    t.node->localTransform().setTranslate(4.0, 0.0, 0.0);
    const Matrix4 m = t.track->averagePlacementAt(3.0);
    const Matrix4 identity = Matrix4::identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], identity.m[i], 1e-12) << i;
}

// --- evaluation against the reference ---

// The real pose and transition kinds while it lives; what was registered before comes back.
class RealKinds {
  public:
    // The initializers read the registry before the body runs, so the saved makers are those in
    // force before the start-up calls.
    RealKinds()
        : pose_(findSegmentClass("AnimPose")), transition_(findSegmentClass("AnimTransition")) {
        anim_record_test::prepareObjectClasses();
        started_program::start();
    }
    ~RealKinds() {
        registerSegmentClass("AnimPose", pose_);
        registerSegmentClass("AnimTransition", transition_);
    }
    // A copy would put the saved makers back when it died, while the first object still counts on
    // the real ones.
    RealKinds(const RealKinds&) = delete;
    RealKinds& operator=(const RealKinds&) = delete;

  private:
    SegmentMaker pose_;
    SegmentMaker transition_;
};

// The test's table fills these flags by position, so a new flag belongs at the end; inserting or
// reordering would silently change what each row sets up.
struct SceneSetup {
    bool perSegment = false;
    bool turnedNode = false;       // the node rotated and scaled unevenly
    bool strayChild = false;       // a child of the node that the track does not animate
    bool memberElsewhere = false;  // one member starts under another node
    bool flatNode = false;  // the node scaled to nothing along y: members drift on re-attachment
};

// Title with characters C0.. under it: pose 0..19 with a random action, transition 20..39 with
// one, pose 40..59 laid out on a square.
struct EvaluatedScene {
    explicit EvaluatedScene(const SceneSetup& setup) {
        node = new ObjectP(&scene, "Title");
        if (setup.flatNode) node->localTransform().setScale(2.0, 0.0, 1.0);
        // This scale is written after the flat one and would replace it if both flags were on; no
        // row of the table combines them.
        if (setup.turnedNode) {
            node->localTransform().setRotate(17.0, -33.0, 71.0);
            node->localTransform().setScale(3.0, 0.25, 1e-3);
            node->localTransform().setTranslate(1e4, -2.5, 0.125);
        }
        new ObjectP(&scene, "Other");
        track = new AnimTrack(&scene, "Title_AnimTrack", AnimTrack::kObjectTrack);
        track->setTrackNode(node->nameHandle());
        for (int i = 0; i < 24; ++i) {
            const std::string name = "C" + std::to_string(i);
            auto* c = new ObjectP(&scene, name.c_str());
            c->setParentByName(setup.memberElsewhere && i == 5 ? "Other" : "Title");
            // Eight columns and three rows: for i = 10 the column is 2 and the row 1, giving (1.2,
            // -1.2, 1.0).
            c->localTransform().setTranslate((i % 8) * 0.6, -(i / 8) * 1.2, 0.1 * i);
            characters.push_back(c);
        }
        if (setup.strayChild) (new ObjectP(&scene, "Stray"))->setParentByName("Title");
        // Not in character order, so that the first evaluation reorders the node's children; the
        // badge is a member that no segment places.
        std::vector<Object*> members(characters.rbegin(), characters.rend());
        auto* badge = new ObjectP(&scene, "Badge");
        badge->localTransform().setTranslate(3.0, 4.0, 5.0);
        // The list becomes C23, C22, C21, Badge, C20 and so on, which puts the badge between
        // members that the segments do place.
        members.insert(members.begin() + 3, badge);
        track->setMembers(members);
        if (setup.perSegment) track->setAnimType(AnimTrack::kPerSegment);
        track->insertSegmentForObjects(characters, 0, 0, 19, nullptr, nullptr);
        track->insertSegmentForObjects(characters, 0, 40, 59, nullptr, nullptr);
        // The transition goes into the gap between the two poses, and the segments are then read
        // back in frame order, so it is found at index 1 although it was inserted last.
        track->insertSegmentForObjects(characters, 1, 20, 39, nullptr, nullptr);
        auto* from = dynamic_cast<AnimPose*>(track->segmentAt(0));
        auto* transition = dynamic_cast<AnimTransition*>(track->segmentAt(1));
        auto* to = dynamic_cast<AnimPose*>(track->segmentAt(2));
        // Leaves ready false when a segment is not of the real kind, and the test stops on that
        // before evaluating.
        if (from == nullptr || transition == nullptr || to == nullptr) return;
        from->pathAction.actionType = kActionPoseFreeWanderTumble2;
        from->pathAction.amount[0] = 90;
        from->pathAction.amount[1] = 2;
        from->pathAction.randomSeed = 11;
        from->elementCaches()[3]->tweakTransform().setRotate(0.0, 5.0, 0.0);
        to->poseSettings.distributeType = static_cast<int32_t>(DistributeType::FilledSquareZ);
        to->poseSettings.distributeSize = 80;
        to->pathAction.actionType = kActionPoseSpin;
        to->pathAction.amount[0] = 45;
        to->pathAction.useCommonCenter = true;
        transition->sequence.overlap = 60;
        transition->path.bowAmount = 50;
        transition->pathAction.actionType = kActionPathFreeWanderTumble2;
        transition->pathAction.amount[0] = 180;
        transition->pathAction.amount[1] = 4;
        transition->pathAction.randomSeed = 3;
        // The two scenes are built one after the other; restarting the random sequence here keeps
        // the second from carrying on where the first stopped.
        resetRandomUniform();
        track->recompute(-1);
        compared = characters;
        compared.push_back(badge);
        ready = true;
    }
    // The node's children by name, then every component, matrix entry and opacity of each
    // character.
    std::vector<std::string> childNames() const {
        std::vector<std::string> out;
        // A null child is written as "-", so the positions of the others still line up.
        for (int i = 0; i < node->childCount(false); ++i)
            out.push_back(node->child(i) != nullptr ? node->child(i)->name() : "-");
        return out;
    }
    // Comparing bits is stricter than comparing doubles: 0.0 and -0.0 differ, while a NaN equals
    // the same NaN.
    std::vector<uint64_t> placementBits() const {
        std::vector<uint64_t> out;
        // Each object gives 4 vectors of 3 components, 16 matrix entries and the opacity: 12 + 16
        // + 1 = 29.
        out.reserve(compared.size() * 29);
        for (Object* c : compared) {
            NodeTransform& t = c->localTransform();
            for (const Vector3& v : {t.origin(), t.translate(), t.rotate(), t.scale()})
                for (const double d : {v.x, v.y, v.z})
                    out.push_back(std::bit_cast<uint64_t>(d));
            for (const double d : t.matrix().m)
                out.push_back(std::bit_cast<uint64_t>(d));
            out.push_back(std::bit_cast<uint64_t>(c->opacity()));
        }
        return out;
    }
    // The objects and the track are created on this scene with new and are not deleted by this
    // struct; the pointers below merely refer to them.
    SceneX scene;
    ObjectP* node = nullptr;
    AnimTrack* track = nullptr;
    std::vector<Object*> characters;
    std::vector<Object*> compared;  // the characters and the badge
    bool ready = false;
};

TEST(AnimTrackEvaluation, SameChildOrderAndPlacementsAsTheReference) {
    // Declared before the scenes, so the real classes stay registered until every scene of the
    // loop is gone.
    RealKinds kinds;
    const SceneSetup setups[] = {
        {},
        {true, false, false, false},
        {false, true, false, false},
        {false, false, true, false},
        {false, false, false, true},
        {true, true, true, true},
        {false, false, false, false, true},
        {true, false, true, true, true},
    };
    // Forward through every frame, then scrubbing back and jumping about.
    std::vector<double> frames;
    // The range runs past both ends of the segments' 0..59, so frames before the first and after
    // the last are compared too.
    for (int f = -2; f <= 62; ++f)
        frames.push_back(f);
    for (const double f : {38.5, 30.0, 21.25, 19.0, 7.0, 45.5, 0.0, 59.0, 20.0})
        frames.push_back(f);
    for (size_t k = 0; k < std::size(setups); ++k) {
        SCOPED_TRACE(k);
        // Each setup gets a fresh pair, because child order and any drift carry over from one
        // evaluated frame to the next.
        EvaluatedScene ours(setups[k]);
        EvaluatedScene reference(setups[k]);
        ASSERT_TRUE(ours.ready && reference.ready);
        for (size_t i = 0; i < frames.size(); ++i) {
            const double f = frames[i];
            // Entry 20 is frame -2 + 20 = 18, inside the first pose, when the members have already
            // been attached by earlier frames. Both scenes get the child, so they stay comparable.
            if (i == 20) {
                // A child added under the node mid-scrub must end up before the members again.
                for (EvaluatedScene* s : {&ours, &reference})
                    (new ObjectP(&s->scene, "Late"))->setParentByName("Title");
            }
            ours.track->evaluate(f, false, false, false, false);
            track_evaluation_reference::evaluate(*reference.track, f);
            // The check stops at the first differing frame, since later ones would start from
            // scenes that already differ.
            ASSERT_EQ(ours.childNames(), reference.childNames()) << "frame " << f;
            ASSERT_EQ(ours.placementBits(), reference.placementBits()) << "frame " << f;
        }
    }
}

}  // namespace anim_track_evaluation_test
