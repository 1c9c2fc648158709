#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/timeline/timeline_test_support.h"

namespace row_selection_test {

using timeline_test::TimelineScene;

// Four rows R0..R3 of "P0-9 T10-9 P10-19 T20-29 P30-39" (a transition of no frames between two
// touching poses).
struct RowScene : TimelineScene {
    explicit RowScene(const char* spans = "P0-9 T10-9 P10-19 T20-29 P30-39", int rows = 4) {
        for (int r = 0; r < rows; ++r)
            trackOf(("R" + std::to_string(r)).c_str(), spans);
        rebuild();
    }
    LumiTrackSegmentControl* bar(int row, int i) { return control.row(row)->segmentControl(i); }
    // Selected rows, "r:bars" with "*" after the current bar.
    std::string selection() {
        std::string out;
        for (int r = 0; r < control.rowCount(); ++r) {
            LumiTrackControl* row = control.row(r);
            if (!row->hasSelectedSegment()) continue;
            out += (out.empty() ? "" : " ") + std::to_string(r) + ":";
            for (int i = 0; i < row->barCount(); ++i)
                if (row->segmentControl(i)->isSelected() || row->segmentControl(i)->isCurrent())
                    out += std::to_string(i) + (row->segmentControl(i)->isCurrent() ? "*" : "");
        }
        return out;
    }
};

TEST(SelectTrackRows, RangesFromTheSelectedRows) {
    struct Case {
        std::vector<int> selected;
        int row;  // -1: none
        bool extend;
        const char* expected;
    };
    const Case cases[] = {
        // Row 1 also has its first bar selected; an extension keeps it.
        {{1, 2}, 3, true, "1:0 2: 3:"},
        {{1, 2}, 0, true, "0: 1:0 2:"},
        {{}, 2, true, "0: 1: 2:"},
        // Without extend every other row loses its bars too.
        {{1, 2}, 3, false, "3:"},
        {{1, 2}, -1, false, ""},
    };
    for (const Case& c : cases) {
        RowScene m;
        for (int r : c.selected)
            m.control.row(r)->setSelected(true);
        if (!c.selected.empty()) m.bar(1, 0)->select(true);
        EXPECT_EQ(m.manager.selectTrackRows(c.row >= 0 ? m.control.row(c.row) : nullptr, 1,
                                            c.extend, false),
                  0);
        EXPECT_EQ(m.selection(), c.expected) << c.row << (c.extend ? " extend" : "");
    }
    RowScene m;
    EXPECT_EQ(m.manager.selectTrackRowAt(-1), 0);
    EXPECT_EQ(m.manager.selectTrackRowAt(4), 0);
    EXPECT_EQ(m.selection(), "");
}

// Label edits still open on the bars are committed before any row changes: the timeline panel
// gets its commit command first, also from a click on a bar.
TEST(SelectTrackRows, OpenLabelEditsAreCommittedFirst) {
    RowScene m;
    for (int step = 0; step < 2; ++step) {
        m.ui.drawn.clear();
        if (step == 0) {
            EXPECT_EQ(m.manager.selectTrackRows(m.control.row(2), 1, false, false), 0);
        } else {
            EXPECT_EQ(m.manager.selectSegment(m.bar(1, 2), true, false, false), 0);
        }
        ASSERT_FALSE(m.ui.drawn.empty()) << step;
        EXPECT_EQ(m.ui.drawn.front(), "panel command 10026 -1 22") << step;
    }
    // Without a timeline control nothing is sent.
    m.manager.setTimelineControl(nullptr);
    m.ui.drawn.clear();
    m.manager.selectTrackRows(nullptr, 1, false, false);
    EXPECT_TRUE(m.ui.drawn.empty());
}

TEST(SelectTrackRows, TheFirstRowsNodeBecomesTheSelectionAndFurtherNodesJoin) {
    RowScene m;
    m.control.row(1)->setSelected(true);
    m.manager.selectTrackRows(m.control.row(2), 1, true, true);
    ASSERT_EQ(m.scene.selectionCount(), 2);
    EXPECT_STREQ(m.scene.selected(0)->name(), "R1");
    EXPECT_STREQ(m.scene.selected(1)->name(), "R2");
    m.manager.selectTrackRowAt(3);
    ASSERT_EQ(m.scene.selectionCount(), 1);
    EXPECT_STREQ(m.scene.selected(0)->name(), "R3");
}

TEST(SelectSegment, ClicksKeepOrMoveTheCurrentMark) {
    RowScene m;
    m.manager.selectSegment(m.bar(0, 2), true, false, true);
    EXPECT_EQ(m.selection(), "0:2*");
    // Extending in another row keeps the first row's selection and the current bar; the rows
    // between join the row range.
    m.manager.selectSegment(m.bar(2, 4), true, true, true);
    EXPECT_EQ(m.selection(), "0:2* 1: 2:4");
    // A plain click elsewhere clears the others; the former current bar is no longer selected,
    // so the clicked row's first selected bar takes the mark.
    m.manager.selectSegment(m.bar(3, 0), true, false, true);
    EXPECT_EQ(m.selection(), "3:0*");
    // Extending within a row selects the run.
    m.manager.selectSegment(m.bar(3, 3), true, true, true);
    EXPECT_EQ(m.selection(), "3:0*123");
    m.manager.selectSegment(nullptr, true, false, true);
    EXPECT_EQ(m.selection(), "");
}

// A step shows the current frame, truncated, on the timeline and redraws the Animation Controls;
// a step that finds no bar shows nothing.
TEST(SelectNextSegment, AStepShowsTheCurrentFrame) {
    RowScene m;
    m.globals().setCurrFrame(7.75);
    m.manager.selectSegment(m.bar(1, 0), true, false, true);
    m.ui.drawn.clear();
    EXPECT_EQ(m.manager.selectNextSegment(m.control.row(1), false), 0);
    ASSERT_GE(m.ui.drawn.size(), 2u);
    EXPECT_EQ(m.ui.drawn[m.ui.drawn.size() - 2], "show 7 notify");
    EXPECT_EQ(m.ui.drawn.back(), "panel 3");
    m.ui.drawn.clear();
    EXPECT_EQ(m.manager.selectPreviousSegment(m.control.row(1), false), 0);
    EXPECT_EQ(m.manager.selectPreviousSegment(m.control.row(1), false), 0);
    EXPECT_EQ(std::count(m.ui.drawn.begin(), m.ui.drawn.end(), std::string("show 7 notify")), 1);
}

TEST(SelectNextSegment, StepsOverSegmentsShorterThanAFrame) {
    struct Case {
        const char* spans;
        int selectedBar;
        bool next;
        const char* expected;
    };
    const Case cases[] = {
        {"P0-9 T10-9 P10-19", 0, true, "0:2*"},   // over the transition of no frames
        {"P0-9 T10-9 P10-19", 2, false, "0:0*"},  // back over it
        {"P0-9 T10-9", 0, true, ""},              // only segments of no frames follow: all cleared
        {"T0-1 P2-9", 1, false, "0:0*"},
        {"P0-9 T10-9 P10-19", 2, true, "0:2*"},  // no bar after: nothing happens
        {"P0-9 T10-9 P10-19", -1, true, ""},     // nothing selected: nothing happens
        // A segment of one frame is a segment: steps stop on it and go on past it.
        {"P0-9 T10-10 P11-19", 0, true, "0:1*"},
        {"P0-9 T10-10 P11-19", 2, false, "0:1*"},
        {"P0-9 T10-10 P11-19", 1, true, "0:2*"},
        {"P0-9 T10-10 P11-19", 1, false, "0:0*"},
    };
    for (const Case& c : cases) {
        RowScene m(c.spans, 1);
        if (c.selectedBar >= 0) m.manager.selectSegment(m.bar(0, c.selectedBar), true, false, true);
        LumiTrackControl* row = m.control.row(0);
        if (c.next)
            m.manager.selectNextSegment(row, false);
        else
            m.manager.selectPreviousSegment(row, false);
        EXPECT_EQ(m.selection(), c.expected) << c.spans << " " << c.selectedBar;
    }
}

}  // namespace row_selection_test
