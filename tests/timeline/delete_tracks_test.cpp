/*
 * Runs the manager's deleteTracks against small scenes. A test adds tracks, rebuilds so that each
 * has a row, selects rows or passes one, and deletes. The scripted ask function records each
 * question and returns gAnswer, and the outcome is read from the remaining track names, the
 * scene's objects and the recorded questions.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/timeline/timeline_test_support.h"
#include "timeline/timeline_rows.h"

namespace delete_tracks_test {

using timeline_test::ManagerScene;

std::vector<std::string> gQuestions;
int gAnswer = 0;
int ask(const char* text, const char* const*, int) {
    gQuestions.emplace_back(text);
    return gAnswer;
}

struct RowsScene : ManagerScene {
    LumiMultiTrackControl control;
    RowsScene() {
        manager.setTimelineControl(&control);
        gQuestions.clear();
        gAnswer = 0;
    }
    // Call this once the tracks are added and before a row is used. It also installs ask, without
    // which a test would record no questions.
    void rebuild() {
        manager.rebuildTimeline();
        ui.ask = ask;
    }
    std::string trackNames() const {
        std::string out;
        for (AnimTrack* t : manager.sceneTracks())
            out += std::string(t->displayName()) + " ";
        return out;
    }
};

TEST(DeleteTracks, WarpRowsGoWithTheirObjectRowAndOneQuestionIsAsked) {
    RowsScene m;
    AnimTrack* o = m.addTrack("O", AnimTrack::kObjectTrack);
    m.addTrack("W1", AnimTrack::kWarpTrack);
    m.addTrack("W2", AnimTrack::kWarpTrack);
    m.addTrack("Cam", AnimTrack::kCameraTrack);
    AnimTrack* light = m.addTrack("L", AnimTrack::kLightTrack);
    ObjectP* member = m.object("member");
    o->setMembers({member});
    m.rebuild();
    // Rows follow the order of adding: 0 is O, 3 is Cam, 4 is L. The warp rows 1 and 2 stay
    // unselected, so their removal comes from row 0 alone.
    m.control.row(0)->setSelected(true);
    m.control.row(4)->setSelected(true);
    (void)light;
    EXPECT_EQ(m.manager.deleteTracks(nullptr, false, true), 0);
    ASSERT_EQ(gQuestions.size(), 1u);
    EXPECT_EQ(gQuestions[0],
              "\rAre you sure you want to delete the selected tracks and the objects in them?");
    EXPECT_EQ(m.trackNames(), "Cam ");
    EXPECT_EQ(m.scene.findObject("member"), nullptr);
    EXPECT_EQ(m.scene.findObject("O"), nullptr);
    EXPECT_EQ(m.scene.selectionCount(), 0);
    EXPECT_TRUE(m.manager.rowsMatchTracks());
}

TEST(DeleteTracks, NoKeepsEverythingAndAnEmptyGivenRowIsNotAskedAbout) {
    RowsScene m;
    AnimTrack* o = m.addTrack("O", AnimTrack::kObjectTrack);
    m.addTrack("Empty", AnimTrack::kObjectTrack);
    o->setMembers({m.object("member")});
    m.rebuild();
    m.control.row(0)->setSelected(true);
    // 1 is the No answer; the default 0 lets the deletion go ahead.
    gAnswer = 1;
    m.manager.deleteTracks(nullptr, false, true);
    EXPECT_EQ(m.trackNames(), "O Empty ");
    EXPECT_NE(m.scene.findObject("member"), nullptr);
    gQuestions.clear();
    // The row passed in decides, not the selection made above on row 0: Empty goes and O stays.
    m.manager.deleteTracks(m.control.row(1), false, true);
    EXPECT_TRUE(gQuestions.empty());
    EXPECT_EQ(m.trackNames(), "O ");
    EXPECT_TRUE(m.manager.rowsMatchTracks());
}

TEST(DeleteTracks, NothingSelectedDeletesNothing) {
    RowsScene m;
    m.addTrack("O", AnimTrack::kObjectTrack);
    m.rebuild();
    m.manager.deleteTracks(nullptr, false, true);
    EXPECT_EQ(m.trackNames(), "O ");
}

}  // namespace delete_tracks_test
