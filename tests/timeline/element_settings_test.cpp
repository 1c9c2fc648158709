/*
 * Checks two edits that the track manager makes to an object's elements in the segments of its
 * track: clearing their animated flag and setting their pivot. Each test gives a track its
 * members, adds elements for them to every segment and rebuilds before it makes the edit. Results
 * are read back from the segments' element caches and, in the first two tests, from a shared
 * segment log cleared just before the edit.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/element_cache.h"
#include "core/box3.h"
#include "tests/timeline/timeline_test_support.h"
#include "text/text_block.h"

namespace element_settings_test {

using timeline_test::segmentLog;
using timeline_test::TimelineScene;

// An object whose box the test sets.
class BoxObject : public ObjectP {
  public:
    using ObjectP::ObjectP;
    Box3 box{0, 10, 0, 10, 0, 0};
    void localBounds(Box3& out, int) override { out = box; }
    void boundsAtQuality(Box3& out, int) override { out = box; }
};

// Callers use the result without a null check, so the object needs elements in that segment first.
AnimElementCache* element(AnimTrack* track, int segment, const Object* o) {
    return AnimTrackSegment::findElementCache(track->segmentAt(segment)->elementCaches(), o,
                                              nullptr);
}

// Read by the scene's shift callback when it is called, not when it is installed, so a case can
// set it afterwards.
bool shiftDown = false;

TEST(SetObjectAnimated, ShiftReachesEverySegmentElseTheOneEvaluationChooses) {
    struct Case {
        const char* what;
        bool shift;
        double frame;
        std::vector<bool> animated;  // per segment, after clearing the flag
    };
    // The segments cover 5 to 9 and 20 to 29. Frame 15 lies between them and clears the flag in
    // segment 0, which ended at 9; frame 2 comes before both and falls to segment 0 as well.
    const Case cases[] = {
        {"inside the second segment", false, 25, {true, false}},
        {"in the gap: the segment that ended last", false, 15, {false, true}},
        {"before the first segment: the first", false, 2, {false, true}},
        {"Shift: every segment", true, 25, {false, false}},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        m.ui.shift = [] { return shiftDown; };
        shiftDown = c.shift;
        AnimTrack* track = m.trackOf("A", "P5-9 P20-29");
        ObjectP* a = m.object("a");
        track->setMembers({a});
        for (AnimTrackSegment* s : track->segments())
            s->addObjectElements({a});
        m.rebuild();
        m.manager.setSceneCurrentFrame(c.frame);
        segmentLog().clear();
        m.manager.setObjectAnimated(a, false, true);
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ(element(track, k, a)->isAnimatedFlag(), c.animated[static_cast<size_t>(k)])
                << c.what << " segment " << k;
        EXPECT_NE(segmentLog().size(), 0u) << c.what;  // recomputed

        // An object no track holds changes nothing.
        ObjectP* loose = m.object("loose");
        segmentLog().clear();
        m.manager.setObjectAnimated(loose, false, true);
        EXPECT_TRUE(segmentLog().empty()) << c.what;
    }
    shiftDown = false;
}

// The pivot of a group's elements centred on its members' box in the group's own space, each
// member's element taking the member's placement; a per_segment track changes only the segment
// at the current frame.
TEST(SetElementOrigin, CentredOnTheMembersInEachReachedSegment) {
    struct Case {
        const char* what;
        int animType;
        std::vector<bool> moved;  // per segment
        std::vector<std::string> anchors;
    };
    // The anchors are the first evaluations expected in the log: the first segment at both its
    // ends, then the third at its start. An empty list skips that check.
    const Case cases[] = {
        {"per track: every segment",
         AnimTrack::kPerTrack,
         {true, true, true},
         {"eval 0..9 0.0", "eval 0..9 9.0", "eval 20..29 20.0"}},
        {"per segment: the segment at the frame", AnimTrack::kPerSegment, {false, false, true}, {}},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        AnimTrack* track = m.trackOf("G", "P0-9 T10-19 P20-29");
        track->setAnimType(c.animType);
        ObjectP* group = m.object("group");
        group->localTransform().setTranslate(10, 0, 0);
        auto* left = new BoxObject(&m.scene, "left");
        auto* right = new BoxObject(&m.scene, "right");
        // This box stretches the union to x 1..30, y 0..12 and z 0..4; its centre at x 15.5 less
        // the group's 10 gives the expected 5.5.
        right->box = Box3{20, 30, 0, 10, 0, 4};
        track->setMembers({group, left, right});
        for (AnimTrackSegment* s : track->segments())
            s->addObjectElements({group, left, right});
        // Moved since its elements were made.
        left->localTransform().setTranslate(1, 2, 3);
        m.rebuild();
        m.manager.setSceneCurrentFrame(25);
        segmentLog().clear();
        // With members given, the point is a result: 99 is a value no check accepts, so a call
        // that left it alone would fail.
        Vector3 point{99, 99, 99};
        const std::vector<NameHandle> members{left->nameHandle(), right->nameHandle()};
        m.manager.setElementOrigin(group, point, &members, true);
        // left's box lies 1, 2, 3 off: (1..11, 2..12, 3..3) with (20..30, 0..10, 0..4) gives
        // the centre (15.5, 6, 2), 10 to the right of the group's pivot.
        EXPECT_NEAR(point.x, 5.5, 1e-9) << c.what;
        EXPECT_NEAR(point.y, 6.0, 1e-9) << c.what;
        EXPECT_NEAR(point.z, 2.0, 1e-9) << c.what;
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(c.what) + " segment " + std::to_string(k));
            const bool moved = c.moved[static_cast<size_t>(k)];
            EXPECT_EQ(element(track, k, group)->startTransform().origin().x, moved ? 5.5 : 0.0);
            // The elements of left were made while it stood at z 0, so a 3 here shows that the
            // edit took the newer placement.
            EXPECT_EQ(element(track, k, left)->startTransform().translate().z, moved ? 3.0 : 0.0);
        }
        std::vector<std::string> evaluations;
        for (const std::string& line : segmentLog())
            if (line.rfind("eval", 0) == 0) evaluations.push_back(line);
        if (!c.anchors.empty()) {
            // Has to stop the test on a short log, since the range built next would run past its
            // end.
            ASSERT_GE(evaluations.size(), c.anchors.size()) << c.what;
            EXPECT_EQ(
                std::vector<std::string>(evaluations.begin(),
                                         evaluations.begin() + static_cast<long>(c.anchors.size())),
                c.anchors)
                << c.what;
        }
    }
}

// Without a member list the point is an input, and both segments take its y of 2 unchanged. For an
// object on no track the point comes back as it went in.
TEST(SetElementOrigin, APointWithoutMembersAndAnObjectWithoutATrack) {
    TimelineScene m;
    AnimTrack* track = m.trackOf("A", "P0-9 P10-19");
    ObjectP* a = m.object("a");
    track->setMembers({a});
    for (AnimTrackSegment* s : track->segments())
        s->addObjectElements({a});
    m.rebuild();
    Vector3 point{1, 2, 3};
    m.manager.setElementOrigin(a, point, nullptr, false);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(element(track, k, a)->startTransform().origin().y, 2.0) << k;
    ObjectP* loose = m.object("loose");
    Vector3 untouched{4, 5, 6};
    m.manager.setElementOrigin(loose, untouched, nullptr, true);
    EXPECT_EQ(untouched.x, 4.0);
}

}  // namespace element_settings_test
