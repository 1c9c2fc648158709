/*
 * Exercises the calls that add a segment to a timeline row: inserting a pose, inserting a
 * transition into a gap, and copying a dragged bar to where it was dropped. Tracks are mostly
 * built from span strings such as "P0-9 T10-19", a pose and then a transition with both end frames
 * included. The segments belong to the track while the row holds bars for them, so rebuild() has
 * to run after the track is set up and before a bar is fetched or a call is made. Results are then
 * read back from the track, and rowsMatchTracks() confirms that the bars kept up.
 */
#include <string>

#include <gtest/gtest.h>

#include "anim/anim_transition.h"
#include "tests/timeline/timeline_test_support.h"

namespace segment_insert_test {

using timeline_test::TimelineScene;

TEST(InsertSegment, PosesGoWhereNothingOrAWholeTransitionLiesUnderTheirStart) {
    struct Case {
        const char* spans;
        int kind;
        int first;
        int last;
        // 0 when the pose goes in, -1 when it is refused; a refusal must leave the track's spans
        // as they were.
        int result;
    };
    const Case cases[] = {
        {"P0-9 T10-49 P50-59", 0, 20, 29, 0},   // inside a long transition
        {"P0-9 T10-49 P50-59", 0, 40, 49, 0},   // ends on the transition's last frame
        {"P0-9 T10-49 P50-59", 0, 40, 50, -1},  // one frame past it
        {"P0-9 T10-49 P50-59", 0, 5, 8, -1},    // on a pose
        {"P0-9 T10-19 P20-29", 0, 15, 25, -1},  // a transition that does not hold it
        {"P0-9", 0, 20, 29, 0},                 // after the last segment
        {"P0-9", 0, 29, 20, -1},                // reversed
    };
    for (const Case& c : cases) {
        TimelineScene m;
        AnimTrack* t = m.trackOf("A", c.spans);
        m.rebuild();
        const std::string before = TimelineScene::spans(t);
        EXPECT_EQ(m.manager.insertPose(m.control.row(0), c.first, c.last, -1, true), c.result)
            << c.spans << " " << c.first;
        EXPECT_TRUE(m.manager.rowsMatchTracks()) << c.spans;
        if (c.result != 0) {
            EXPECT_EQ(TimelineScene::spans(t), before);
            continue;
        }
        // The new bar is the selected and current one.
        LumiTrackSegmentControl* bar = m.control.row(0)->firstSelectedBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->segment()->startFrame(), c.first);
        EXPECT_TRUE(bar->isCurrent());
    }
    // Without a row the insertion is refused rather than dereferencing null.
    EXPECT_EQ(TimelineScene().manager.insertPose(nullptr, 0, 9, -1, false), -1);
}

TEST(InsertSegment, ASourceBarGivesItsSettingsButNotItsFrames) {
    for (const bool copy : {true, false}) {
        TimelineScene m;
        AnimTrack* t = m.trackOf("A", "P0-9");
        // The description serves as the marker that shows whether the source's settings reached
        // the new segment.
        t->segmentAt(0)->setDescription("Wave");
        m.rebuild();
        EXPECT_EQ(
            m.manager.insertSegment(m.control.row(0), 0, 20, 29,
                                    m.control.row(0)->segmentControl(0), false, copy, nullptr),
            0);
        ASSERT_EQ(t->segmentCount(), 2);
        const AnimTrackSegment* made = t->segmentAt(1);
        EXPECT_EQ(made->startFrame(), 20);
        EXPECT_EQ(made->endFrame(), 29);
        EXPECT_EQ(std::string(made->description()), copy ? "Wave" : "");
    }
}

TEST(InsertSegment, TransitionsOfCameraTracksSmoothThemselves) {
    for (const int type : {AnimTrack::kCameraTrack, AnimTrack::kObjectTrack}) {
        TimelineScene m;
        // Real transitions here: the logging stand-ins have no smoothing.
        registerAnimTransitionClass();
        AnimTrack* t = m.addTrack("A", type);
        t->segmentAt(0)->setLength(10);
        AnimTrackSegment* p = t->appendPose();
        // Poses of ten frames leave 10-29 free before frame 30, so the transition fills the gap
        // exactly and becomes segment 1.
        p->setStartFrame(30);
        p->setLength(10);
        m.rebuild();
        EXPECT_EQ(m.manager.insertTransition(m.control.row(0), 10, 29, nullptr), 0);
        auto* made = dynamic_cast<AnimTransition*>(t->segmentAt(1));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->doAutoSmooth, type == AnimTrack::kCameraTrack);
    }
}

TEST(CopySegmentToSpan, TheDraggedBarGoesBackAndItsCopyLandsOnTheDrop) {
    struct Case {
        int bar;
        int dropFirst;
        int dropLast;
        bool copy;
        const char* spans;
        // Description expected on the last segment after the copy; null marks a drop that must be
        // refused.
        const char* copiedLabel;
    };
    const Case cases[] = {
        {2, 40, 49, true, "P0-9 T10-19 P20-29 P40-49", "Wave"},
        {2, 40, 49, false, "P0-9 T10-19 P20-29 P40-49", ""},
        {0, 22, 25, true, "P0-9 T10-19 P20-29", nullptr},  // a pose dropped onto a pose
    };
    for (const Case& c : cases) {
        TimelineScene m;
        AnimTrack* t = m.trackOf("A", "P0-9 T10-19 P20-29");
        t->segmentAt(c.bar)->setDescription("Wave");
        m.rebuild();
        LumiTrackSegmentControl* bar = m.control.row(0)->segmentControl(c.bar);
        AnimTrackSegment* dragged = bar->segment();
        // Sets up by hand the state a drag leaves behind: drag.start and drag.end keep the frames
        // the bar came from, while the segment itself already lies on the drop. For the first case
        // that is 20-29 remembered and 40-49 occupied, with a length of 49 - 40 + 1 = 10.
        bar->drag.start = dragged->startFrame();
        bar->drag.end = dragged->endFrame();
        dragged->setStartFrame(c.dropFirst);
        dragged->setLength(c.dropLast - c.dropFirst + 1);
        EXPECT_EQ(m.manager.copySegmentToSpan(m.control.row(0), bar, c.copy),
                  c.copiedLabel != nullptr ? 0 : -1);
        // A refused drop also puts the bar back: the pose left at 22-25 returns to 0-9.
        EXPECT_EQ(TimelineScene::spans(t), c.spans) << c.dropFirst;
        EXPECT_TRUE(m.manager.rowsMatchTracks());
        if (c.copiedLabel == nullptr) continue;
        // An accepted copy lands behind all the others, so it is the last segment and the dragged
        // one keeps its index and its description.
        EXPECT_EQ(std::string(t->segmentAt(t->segmentCount() - 1)->description()), c.copiedLabel);
        EXPECT_EQ(std::string(t->segmentAt(c.bar)->description()), "Wave");
    }
    TimelineScene m;
    m.trackOf("A", "P0-9");
    m.rebuild();
    // A bar without a segment, held by no row, is refused even though the row is valid; the next
    // call has a valid bar but no row.
    LumiTrackSegmentControl stray(nullptr);
    EXPECT_EQ(m.manager.copySegmentToSpan(m.control.row(0), &stray, true), -1);
    EXPECT_EQ(m.manager.copySegmentToSpan(nullptr, m.control.row(0)->segmentControl(0), true), -1);
}

}  // namespace segment_insert_test
