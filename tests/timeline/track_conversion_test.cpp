/*
 * Checks when converting a track needs the user's consent. Each table row builds a scene, gives
 * the first and a later segment their versions, scripts the reply, then compares the return value,
 * the number of questions and the first segment's version afterwards. The reply travels through
 * gAnswer and gAsked, which outlive a row and so are reset before the call.
 */
#include <gtest/gtest.h>

#include "tests/timeline/timeline_test_support.h"

namespace track_conversion_test {

using timeline_test::TimelineScene;

int gAsked = 0;
int gAnswer = 0;
int answer(const char*, const char* const*, int) {
    ++gAsked;
    return gAnswer;
}

TEST(ConfirmConvertTrack, OnlyOlderObjectTracksAreOfferedAndCancelStops) {
    struct Case {
        int type;
        int firstVersion;
        int laterVersion;
        int answer;
        bool result;
        int asked;
        int firstAfter;  // the first segment's major version afterwards
    };
    // The first segment's version decides: 4 followed by 3 asks nothing, 3 asks once. Reply 1
    // leaves version 3, reply 0 raises it to 5.
    const Case cases[] = {
        {AnimTrack::kCameraTrack, 3, 3, 0, true, 0, 3},
        {AnimTrack::kObjectTrack, 4, 3, 0, true, 0, 4},
        {AnimTrack::kObjectTrack, 3, 3, 1, false, 1, 3},
        {AnimTrack::kObjectTrack, 3, 3, 0, true, 1, 5},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        m.ui.ask = answer;
        gAsked = 0;
        gAnswer = c.answer;
        AnimTrack* t = m.addTrack("A", c.type);
        t->segmentAt(0)->setAnimVersion(c.firstVersion, 0);
        AnimTrackSegment* later = t->appendPose();
        later->setStartFrame(200);
        later->setLength(10);
        later->setAnimVersion(c.laterVersion, 0);
        m.rebuild();
        EXPECT_EQ(m.manager.confirmConvertTrack(0), c.result);
        EXPECT_EQ(gAsked, c.asked);
        EXPECT_EQ(t->segmentAt(0)->animVersionMajor(), c.firstAfter);
    }
    TimelineScene m;
    EXPECT_TRUE(m.manager.confirmConvertTrack(-1));
}

}  // namespace track_conversion_test
