#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/timeline/timeline_test_support.h"

namespace segment_drag_test {

using timeline_test::TimelineScene;

// One pixel per frame from frame 0, 500 frames visible (snap distance 10), the current frame out
// of the way unless a case puts it near an edge.
struct DragScene : TimelineScene {
    DragScene() {
        manager.setSceneFrameEnd(1000);
        manager.setSceneVisibleFrameStart(0);
        manager.setSceneVisibleFrameEnd(500);
        manager.setSceneCurrentFrame(900);
        control.setGeometry(0, 1.0);
    }
    LumiTrackSegmentControl* bar(int row, int i) { return control.row(row)->segmentControl(i); }
    std::string row(int i) { return spans(control.row(i)->track()); }
    // A drag of the bar from pixel 1000 by the offset.
    void drag(int row, int i, int mode, int offset, bool multiRow = false) {
        manager.beginSegmentDrag(1000, bar(row, i), mode, multiRow);
        manager.dragSegments(1000 + offset, bar(row, i), multiRow);
    }
};

TEST(SegmentDrag, EdgesStopAtTheirLimitsNeighboursAndTheCurrentFrame) {
    struct Case {
        const char* spans;
        int bar;
        int mode;  // 1 start edge, 2 end edge
        int offset;
        double current;
        std::vector<int> markers;
        const char* expected;
    };
    const Case cases[] = {
        // A pose keeps one frame, a transition may shrink to none.
        {"P10-19", 0, 1, 200, 900, {}, "P19-19"},
        {"T10-19", 0, 1, 200, 900, {}, "T20-19"},
        {"P10-19", 0, 2, -200, 900, {}, "P10-10"},
        {"P10-19", 0, 1, -50, 900, {}, "P0-19"},
        // The current frame three pixels away wins, also over a nearer marker.
        {"P10-19", 0, 1, -4, 9, {7}, "P9-19"},
        {"P10-19", 0, 1, -4, 900, {7}, "P7-19"},
        // A touching pose follows down to one frame; a gap makes it block.
        {"P0-9 P10-19", 1, 1, -50, 900, {}, "P0-0 P1-19"},
        {"P0-8 P10-19", 1, 1, -50, 900, {}, "P0-8 P9-19"},
        {"P0-9 P10-19", 0, 2, 50, 900, {}, "P0-18 P19-19"},
        {"P0-9 P12-19", 0, 2, 50, 900, {}, "P0-11 P12-19"},
    };
    for (const Case& c : cases) {
        DragScene m;
        m.trackOf("A", c.spans);
        m.rebuild();
        m.manager.setSceneCurrentFrame(c.current);
        m.manager.setMarkerFrames(c.markers);
        m.drag(0, c.bar, c.mode, c.offset);
        EXPECT_EQ(m.row(0), c.expected) << c.spans << " mode " << c.mode << " by " << c.offset;
    }
}

TEST(SegmentDrag, TypedStartAndEndComeThroughTheEdgeRules) {
    DragScene m;
    m.trackOf("A", "P0-9 P10-29");
    m.rebuild();
    EXPECT_EQ(m.manager.setRowSegmentEnd(m.bar(0, 1), 41), 0);
    EXPECT_EQ(m.row(0), "P0-9 P10-40");
    EXPECT_EQ(m.manager.setRowSegmentStart(m.bar(0, 1), 5), 0);
    EXPECT_EQ(m.row(0), "P0-4 P5-40");
    // A bar no row holds changes nothing.
    LumiTrackSegmentControl stray(m.bar(0, 0)->segment());
    EXPECT_EQ(m.manager.setRowSegmentStart(&stray, 2), -1);
    EXPECT_EQ(m.row(0), "P0-4 P5-40");
}

TEST(SegmentDrag, ScalingASelectedRunAboutItsOtherEnd) {
    struct Case {
        bool atStart;
        int offset;
        const char* expected;
    };
    const Case cases[] = {
        // E = 19, W = 20: the start dragged from 0 to 10 gives r = 0.5.
        {true, 10, "P9-14 P15-19 P20-29"},
        // S = 0: the end dragged from 19 to 9 gives r = 0.5; the neighbour follows.
        {false, -10, "P0-4 P5-9 P10-29"},
    };
    for (const Case& c : cases) {
        DragScene m;
        m.trackOf("A", "P0-9 P10-19 P20-29");
        m.rebuild();
        m.selectBars(0, {0, 1});
        m.manager.beginSegmentDrag(0, m.bar(0, 0), c.atStart ? 1 : 2, false);
        if (c.atStart)
            m.manager.moveSegmentStart(m.bar(0, 0), 0, 9, -1, -1, true, false, c.offset, -1, false,
                                       true, nullptr);
        else
            m.manager.moveSegmentEnd(m.bar(0, 1), 10, 19, 20, 29, true, false, c.offset, -1, false,
                                     true, nullptr);
        EXPECT_EQ(m.row(0), c.expected);
        // Asked for its answer only, the run reports r x 100000 and stays.
        DragScene q;
        q.trackOf("A", "P0-9 P10-19");
        q.rebuild();
        q.selectBars(0, {0, 1});
        q.manager.beginSegmentDrag(0, q.bar(0, 0), 1, false);
        int agreed = LumiTrackManager::kUndecided;
        q.manager.moveSegmentStart(q.bar(0, 0), 0, 9, -1, -1, true, false, 10, -1, false, true,
                                   &agreed);
        EXPECT_EQ(agreed, 50000);
        EXPECT_EQ(q.row(0), "P0-9 P10-19");
    }
}

TEST(SegmentDrag, SnapsToTheNearestMarkerWithinAFiftiethOfTheVisibleSpan) {
    struct Case {
        std::vector<int> markers;
        int expected;
    };
    const Case cases[] = {
        {{100, 105}, 105}, {{105, 100}, 105}, {{100, 106}, 100},
        {{106, 100}, 106}, {{113}, 103},      {{}, 103},
    };
    for (const Case& c : cases) {
        DragScene m;
        m.manager.setMarkerFrames(c.markers);
        EXPECT_EQ(m.manager.snapToMarker(103), c.expected);
    }
}

TEST(SegmentDrag, RescalingEveryBarKeepsEachSegmentAFrameInItsOrder) {
    struct Case {
        const char* spans;
        double factor;
        const char* expected;
    };
    const Case cases[] = {
        {"P0-29 T30-39", 2.0, "P0-58 T60-78"},
        // Neighbours rounded onto one frame: the earlier one ends before the later one starts.
        {"P0-29 T30-59 P60-89", 0.5, "P0-14 T15-29 P30-45"},
        // At one frame a second from thirty every segment still keeps a frame.
        {"P0-29 T30-59 P60-89", 1.0 / 30.0, "P0-0 T1-1 P2-3"},
        {"P0-29 T30-31 P32-61", 1.0 / 30.0, "P0-0 T1-1 P2-2"},
        {"P10-10 T11-11 P12-12", 0.1, "P1-1 T2-2 P3-3"},
    };
    for (const Case& c : cases) {
        DragScene m;
        m.trackOf("A", c.spans);
        m.rebuild();
        EXPECT_EQ(m.manager.scaleSegmentTimes(c.factor), 0);
        EXPECT_EQ(m.row(0), c.expected) << c.spans << " x " << c.factor;
    }
}

TEST(SegmentDrag, RowsDraggedTogetherMoveByTheLeastMovement) {
    DragScene m;
    m.trackOf("A", "P10-19 P30-39");
    m.trackOf("B", "P10-19 P24-30");
    m.rebuild();
    m.selectBars(0, {0});
    m.selectBars(1, {0});
    m.drag(0, 0, 3, 10);
    EXPECT_EQ(m.row(0), "P14-23 P30-39");
    EXPECT_EQ(m.row(1), "P14-23 P24-30");
    struct Case {
        std::vector<int> answers;
        int agreed;
    };
    const Case cases[] = {
        {{10, 4}, 4}, {{-3, -7}, -3}, {{-3, 2}, 2},
        {{0, 5}, 0},  {{}, 0},        {{LumiTrackManager::kUndecided, -2}, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumiTrackManager::combineDragAnswers(c.answers), c.agreed);
}

TEST(SegmentDrag, WholeSegmentsPushLinkedNeighboursOrJumpIntoFreeRoom) {
    struct Case {
        const char* spans;
        int bar;
        int offset;
        const char* expected;
    };
    const Case cases[] = {
        // Linked on the right: pushes into it down to one frame, stretching back on the left.
        {"P0-9 P10-19 P20-29", 1, 5, "P0-14 P15-24 P25-29"},
        {"P0-9 P10-19 P20-29", 1, -5, "P0-4 P5-14 P15-29"},
        // Not linked: ends the frame before the neighbour.
        {"P0-9 P12-19 P22-29", 1, 5, "P0-9 P14-21 P22-29"},
        // Free room past the neighbour: the segment jumps there, the rest as before.
        {"P0-9 P10-19 P40-49", 0, 25, "P10-19 P25-34 P40-49"},
        // Off the start of the row nothing is jumped; frame 0 bounds it.
        {"P5-9 P20-29", 0, -20, "P0-4 P20-29"},
    };
    for (const Case& c : cases) {
        DragScene m;
        m.trackOf("A", c.spans);
        m.rebuild();
        m.drag(0, c.bar, 3, c.offset);
        EXPECT_EQ(m.row(0), c.expected) << c.spans << " by " << c.offset;
        EXPECT_TRUE(m.manager.rowsMatchTracks());
    }
}

TEST(SegmentDrag, FreeMoveGoesAnywhereAndIsBlockedWhereFramesAreTaken) {
    struct Case {
        const char* spans;
        int bar;
        int offset;
        const char* expected;
        bool blocked;
    };
    const Case cases[] = {
        // At the press the copy would lie on the segment it copies.
        {"P0-9 P20-29 P40-49", 1, 0, "P0-9 P20-29 P40-49", true},
        {"P0-9 P20-29 P40-49", 1, 5, "P0-9 P25-34 P40-49", true},
        {"P0-9 P20-29 P40-49", 1, 25, "P0-9 P45-54 P40-49", true},
        {"P0-9 P20-29 P40-49", 1, 35, "P0-9 P55-64 P40-49", false},
        {"P0-9 P20-29 P40-49", 1, -15, "P0-9 P5-14 P40-49", true},
        {"P0-9 P20-29 P40-49", 1, -40, "P0-9 P0-9 P40-49", true},
        // A touching neighbour neither follows nor stops the move.
        {"P0-9 P10-19 P40-49", 1, 15, "P0-9 P25-34 P40-49", false},
    };
    for (const Case& c : cases) {
        DragScene m;
        m.trackOf("A", c.spans);
        m.rebuild();
        m.manager.beginSegmentDrag(1000, m.bar(0, c.bar), 3, false, true);
        m.manager.dragSegments(1000 + c.offset, m.bar(0, c.bar), false);
        EXPECT_EQ(m.row(0), c.expected) << c.spans << " by " << c.offset;
        EXPECT_EQ(m.bar(0, c.bar)->drag.blocked, c.blocked) << c.spans << " by " << c.offset;
        // Only the moving bar is in free-move mode.
        EXPECT_FALSE(m.bar(0, c.bar == 0 ? 1 : 0)->drag.freeMove);
    }
}

TEST(SegmentDrag, OneBlockedRowBlocksEveryFreeMovingBarOnlyAcrossRows) {
    for (const bool multiRow : {false, true}) {
        DragScene m;
        m.trackOf("A", "P0-9");
        m.trackOf("B", "P0-9 P25-39");
        m.rebuild();
        m.selectBars(0, {0});
        m.selectBars(1, {0});
        m.manager.beginSegmentDrag(1000, m.bar(0, 0), 3, multiRow, true);
        m.manager.dragSegments(1020, m.bar(0, 0), multiRow);
        EXPECT_EQ(m.row(0), "P20-29");
        EXPECT_EQ(m.row(1), "P20-29 P25-39");
        EXPECT_TRUE(m.bar(1, 0)->drag.blocked);
        EXPECT_EQ(m.bar(0, 0)->drag.blocked, multiRow) << multiRow;
        // A later plain drag starts without the marks.
        m.manager.beginSegmentDrag(1000, m.bar(0, 0), 3, multiRow);
        EXPECT_FALSE(m.bar(0, 0)->drag.freeMove || m.bar(0, 0)->drag.blocked);
    }
}

}  // namespace segment_drag_test

namespace segment_drag_test {

TEST(EndSegmentDrag, RecomputesTheRowsThatTookPartOnlyWhenSomethingMoved) {
    struct Case {
        int mode;
        bool select;  // the first bar of every row selected
        int offset;
        int recomputes;  // one per segment of each recomputed row
    };
    const Case cases[] = {
        {1, false, 3, 1},  // one bar: its row alone (one segment)
        {1, false, 0, 0},  // no movement: nothing
        {3, true, 5, 1 + 2 + 3},
        {3, true, 0, 0},
    };
    for (const Case& c : cases) {
        DragScene m;
        m.trackOf("A", "P10-19");
        m.trackOf("B", "P10-19 P40-49");
        m.trackOf("C", "P10-19 P40-49 P60-69");
        m.rebuild();
        if (c.select)
            for (int r = 0; r < 3; ++r)
                m.selectBars(r, {0});
        m.drag(0, 0, c.mode, c.offset);
        timeline_test::segmentLog().clear();
        EXPECT_EQ(m.manager.endSegmentDrag(m.bar(0, 0), false), 0);
        int recomputes = 0;
        for (const std::string& line : timeline_test::segmentLog())
            recomputes += line.rfind("recompute", 0) == 0;
        EXPECT_EQ(recomputes, c.recomputes) << c.mode << " by " << c.offset;
        // The timeline panel updates after a change, its ruler keeping its frame; the preview is
        // redrawn in any case.
        std::vector<std::string> panels;
        for (const std::string& line : m.ui.drawn)
            if (line.rfind("panel", 0) == 0 || line.rfind("show", 0) == 0) panels.push_back(line);
        const std::vector<std::string> expected =
            c.recomputes > 0 ? std::vector<std::string>{"panel 2", "show -1 quiet", "panel 1"}
                             : std::vector<std::string>{"panel 1"};
        EXPECT_EQ(panels, expected) << c.mode << " by " << c.offset;
    }
}

}  // namespace segment_drag_test
