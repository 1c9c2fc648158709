/*
 * Compares the installed TrackSoloStates reader with the track manager on the same scene. The
 * start-up runs first because it is what installs the reader; each table row then builds its own
 * ManagerScene, sets the two track states and reads four entries in one call. The scene-wide flags
 * are checked against the table, the per-object results against the manager's own answers.
 */
#include "timeline/track_solo_reader.h"

#include <gtest/gtest.h>

#include "render/gl/track_solo.h"
#include "tests/support/started_program.h"
#include "tests/timeline/timeline_test_support.h"

namespace track_solo_reader_test {

using timeline_test::ManagerScene;

TEST(TrackSoloReader, ReadsAsTheTrackManagerAnswers) {
    // Track A's node, a member of track B and an object of no track, under A's solo state and
    // B's vis state: the views' reading agrees with the track manager object by object.
    struct Case {
        int soloA;
        int visB;
        bool anySoloed;
        bool anyGhosted;
    };
    // Track A's state alone decides both flags here: 0 and 2 count as soloed, 1 does not, and only
    // 2 ghosts. Changing visB leaves them as they were.
    const Case cases[] = {
        {1, 0, false, false}, {0, 0, true, false}, {2, 0, true, true},
        {1, 1, false, false}, {0, 1, true, false},
    };
    started_program::start();
    TrackSoloStates* reader = trackSoloStates();
    ASSERT_NE(reader, nullptr) << "the start-up installs the reader";
    for (const Case& c : cases) {
        ManagerScene m;
        AnimTrack* a = m.addTrack("A", AnimTrack::kObjectTrack);
        AnimTrack* b = m.addTrack("B", AnimTrack::kObjectTrack);
        ObjectP* ofB = m.object("OfB");
        ObjectP* loose = m.object("Loose");
        b->setMembers({ofB});
        a->setSoloState(c.soloA);
        b->setVisState(c.visB);
        const std::vector<Object*> objects = {a->node() != nullptr ? asObject(a->node()) : nullptr,
                                              ofB, loose, nullptr};
        const TrackSoloReading r = reader->read(m.scene, objects);
        EXPECT_EQ(r.anySoloed, c.anySoloed) << c.soloA << c.visB;
        EXPECT_EQ(r.anyGhosted, c.anyGhosted) << c.soloA << c.visB;
        ASSERT_EQ(r.soloState.size(), objects.size());
        ASSERT_EQ(r.drawnNow.size(), objects.size());
        // Stops before the closing null entry, which is checked by itself below and never put to
        // the manager.
        for (size_t k = 0; k + 1 < objects.size(); ++k) {
            EXPECT_EQ(r.soloState[k], m.manager.soloStateOfObject(objects[k]))
                << c.soloA << c.visB << " object " << k;
            EXPECT_EQ(r.drawnNow[k] != 0, m.manager.isObjectShownInScene(objects[k]))
                << c.soloA << c.visB << " object " << k;
        }
        // A null entry keeps its slot, so results stay indexed like the input.
        EXPECT_EQ(r.soloState.back(), 1);
        EXPECT_EQ(r.drawnNow.back(), 0);
    }
}

}  // namespace track_solo_reader_test
