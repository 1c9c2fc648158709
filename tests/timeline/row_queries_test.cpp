/*
 * These tests drive the timeline manager through small scenes and check its answers, the rows, the
 * tracks behind them and the recorded logs. Tracks are written as span strings such as "P0-9
 * T10-19", where P is a pose, T a transition and both end frames belong to the segment. A rebuild
 * turns the tracks into rows of bars, so tests that use rows add their tracks first, rebuild, and
 * then fetch rows and bars by index. Drawing requests and segment evaluations land in logs, which
 * tests clear after the setup when they care about one later step.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "anim/anim_globals.h"
#include "anim/element_cache.h"
#include "scene/undo_services.h"
#include "tests/timeline/timeline_test_support.h"
#include "timeline/timeline_rows.h"

namespace row_queries_test {

using timeline_test::ManagerScene;
using timeline_test::segmentLog;
using timeline_test::TimelineScene;

// The scene has a track but no timeline control, so the queries have no rows to read. Indices come
// back as -1 and pointers as null, while the last used frame falls back to the frame end of 80.
TEST(RowQueries, WithoutATimelineControlTheyAnswerAsForAnEmptyTimeline) {
    ManagerScene m;
    m.addTrack("A", AnimTrack::kObjectTrack);
    m.globals().setFrameEnd(80);
    LumiTrackControl stray(m.tracks[0]);
    // Two different nonzero values show that the span query leaves its outputs untouched when
    // there is nothing to measure; a caller must therefore set them beforehand.
    int first = 7;
    int last = 8;
    m.manager.segmentsFrameSpan(first, last);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(last, 8);
    EXPECT_EQ(m.manager.trackRowAt(0), nullptr);
    EXPECT_EQ(m.manager.indexOfTrackRow(&stray), -1);
    EXPECT_EQ(m.manager.lastUsedFrame(), 80);
    EXPECT_EQ(m.manager.firstSelectedRowIndex(true), -1);
    EXPECT_EQ(m.manager.firstRowWithSelectedSegment(nullptr), nullptr);
    EXPECT_EQ(m.manager.soleSegmentOfFirstRow(), nullptr);
    EXPECT_EQ(m.manager.lockStateOfRow(nullptr), 1);
    EXPECT_EQ(m.manager.clearRowRange(nullptr, 0, 10), -1);
    EXPECT_EQ(m.manager.recomputeRowTrack(nullptr, 0), -1);
}

TEST(RowQueries, SelectedRowIndicesCountASingleRowWhenAsked) {
    struct Case {
        int rows;
        int ownFlagRow;  // -1: no row selected
        // Whether a lone row counts as selected although its track is not flagged.
        bool single;
        int first;
        int last;
    };
    // The fallback needs exactly one row: one unflagged row gives 0 when asked and -1 otherwise,
    // but two unflagged rows give -1 even when asked. A flagged row is found either way.
    const Case cases[] = {
        {1, -1, true, 0, 0}, {1, -1, false, -1, -1}, {2, -1, true, -1, -1},
        {2, 1, true, 1, 1},  {3, 1, false, 1, 1},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        for (int r = 0; r < c.rows; ++r)
            m.trackOf(("T" + std::to_string(r)).c_str(), "P0-9");
        m.rebuild();
        // The flag is set on the track after the rebuild, so the queries have to read it from
        // there and not from a copy taken when the rows were built.
        if (c.ownFlagRow >= 0) m.control.row(c.ownFlagRow)->track()->setActive(true);
        SCOPED_TRACE(std::to_string(c.rows) + " rows, flag " + std::to_string(c.ownFlagRow));
        EXPECT_EQ(m.manager.firstSelectedRowIndex(c.single), c.first);
        EXPECT_EQ(m.manager.lastSelectedRowIndex(c.single), c.last);
    }
}

TEST(RowQueries, BarsAndRowsAreFoundByPositionAndSelection) {
    TimelineScene m;
    m.trackOf("A", "P10-19");
    AnimTrack* b = m.trackOf("B", "P5-7 T8-9 P10-12");
    m.rebuild();
    int first = 0;
    int last = 0;
    // The span is taken over both rows: the start 5 comes from row B and the end 19 from row A.
    m.manager.segmentsFrameSpan(first, last);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 19);

    LumiTrackControl* rowB = m.control.row(1);
    LumiTrackSegmentControl* t = rowB->segmentControl(1);
    int rowIndex = -5;
    EXPECT_EQ(m.manager.trackRowOfSegmentBar(t, &rowIndex), rowB);
    EXPECT_EQ(rowIndex, 1);
    // This bar wraps the same segment as row B's first bar but belongs to no row. The lookup goes
    // by the bar itself, so it fails, and it overwrites the index 1 left by the previous call with
    // -1.
    LumiTrackSegmentControl stray(b->segmentAt(0));
    EXPECT_EQ(m.manager.trackRowOfSegmentBar(&stray, &rowIndex), nullptr);
    EXPECT_EQ(rowIndex, -1);
    EXPECT_EQ(m.manager.indexOfTrackRow(rowB), 1);
    EXPECT_EQ(m.manager.indexOfSegmentBar(rowB, t), 1);
    // Row B has bars 0 to 2, so 3 is one past the end and gives null.
    EXPECT_EQ(m.manager.segmentBarOfRow(rowB, 3), nullptr);
    EXPECT_EQ(m.manager.soleSegmentOfFirstRow(), m.control.row(0)->segmentControl(0));

    // Nothing selected, then bars 1 and 2 of row B with bar 2 current.
    int bar = -5;
    // Starting from -5 shows that the -1 expected below was written by a query and is not a
    // leftover.
    rowIndex = -5;
    EXPECT_EQ(m.manager.selectedSegmentBar(&rowIndex, &bar), nullptr);
    EXPECT_EQ(m.manager.firstRowWithSelectedSegment(&rowIndex), nullptr);
    EXPECT_EQ(rowIndex, -1);
    m.selectBars(1, {1, 2});
    // Selected and current are separate marks. The selection query returns bar 1, the first
    // selected one, while the query for the current segment returns bar 2.
    rowB->segmentControl(2)->setCurrent(true);
    EXPECT_EQ(m.manager.selectedSegmentBar(&rowIndex, &bar), t);
    EXPECT_EQ(rowIndex, 1);
    EXPECT_EQ(bar, 1);
    EXPECT_EQ(m.manager.firstCurrentSegmentPosition(&rowIndex, &bar), rowB);
    EXPECT_EQ(bar, 2);
    EXPECT_EQ(m.manager.firstSelectedSegmentOfRow(rowB), 1);
    EXPECT_EQ(m.manager.lastSelectedSegmentOfRow(rowB), 2);
    // The null entry placed here must be gone afterwards: collecting replaces the contents of the
    // vector and does not append to them.
    std::vector<LumiTrackSegmentControl*> bars{nullptr};
    m.manager.collectSelectedSegmentBars(bars);
    EXPECT_EQ(bars, (std::vector<LumiTrackSegmentControl*>{t, rowB->segmentControl(2)}));

    // A segment ending after the frame end counts.
    m.globals().setFrameEnd(15);
    // Row A ends at 19, beyond the frame end of 15, so the segment decides the answer.
    EXPECT_EQ(m.manager.lastUsedFrame(), 19);
}

TEST(RowQueries, ObjectsSortByTheirRowThenByObjectOrder) {
    TimelineScene m;
    AnimTrack* t0 = m.trackOf("R0", "P0-9");
    m.trackOf("R1", "P0-9");
    AnimTrack* t2 = m.trackOf("R2", "P0-9");
    ObjectP* first = m.object("first");
    ObjectP* second = m.object("second");
    ObjectP* late = m.object("late");
    ObjectP* loose = m.object("loose");
    t0->setMembers({first, second});
    t2->setMembers({late});
    m.rebuild();
    // The input is in reverse of the expected order. The row key moves "late" (row 2) to the end,
    // and the tie between the two objects on row 0 is settled by object order.
    std::vector<Object*> objects{late, second, first};
    m.manager.sortObjectsByTimeline(objects);
    EXPECT_EQ(objects, (std::vector<Object*>{first, second, late}));
    // An object without a row counts as row -1.
    objects = {late, loose};
    m.manager.sortObjectsByTimeline(objects);
    EXPECT_EQ(objects, (std::vector<Object*>{loose, late}));
}

TEST(RowQueries, SelectRowSegmentsClearsThenSelectsOneRowOrAll) {
    TimelineScene m;
    m.trackOf("A", "P0-9 T10-19 P20-29");
    m.trackOf("B", "P0-9");
    m.rebuild();
    // Row 1 starts with a selected bar so that the next call can show that choosing row 0 clears
    // the other rows.
    m.selectBars(1, {0});
    m.manager.selectRowSegments(0, true);
    EXPECT_EQ(m.control.row(0)->selectedSegmentCount(), 3);
    EXPECT_EQ(m.control.row(1)->selectedSegmentCount(), 0);
    // Row -1 stands for every row: 3 bars in the first and 1 in the second.
    m.manager.selectRowSegments(-1, true);
    EXPECT_EQ(m.control.row(0)->selectedSegmentCount(), 3);
    EXPECT_EQ(m.control.row(1)->selectedSegmentCount(), 1);
    m.manager.selectRowSegments(-1, false);
    EXPECT_EQ(m.control.row(0)->selectedSegmentCount(), 0);
    EXPECT_EQ(m.control.row(1)->selectedSegmentCount(), 0);
}

TEST(TimelineDrawing, ReachesThePanelOnlyWhileThereIsATimelineControl) {
    TimelineScene m;
    m.trackOf("A", "P0-9");
    m.rebuild();
    m.globals().setFrameEnd(120);
    m.globals().setVisibleFrameStart(10);
    m.globals().setVisibleFrameEnd(90);
    LumiTrackControl* row = m.control.row(0);
    // The same calls run three times: with control and panel, without the control, and without the
    // panel. The range sync must return 0 in each run, so its result does not tell whether
    // anything was drawn.
    const auto everything = [&m, row] {
        m.manager.refreshTimeline(nullptr);
        m.manager.refreshTimeline(row);
        EXPECT_EQ(m.manager.syncTimelineRange(nullptr), 0);
        EXPECT_EQ(m.manager.syncTimelineRange(row), 0);
        m.manager.updateTimelineLabels();
        m.manager.forwardTimelineCommand(1, 2, 3, 4);
    };
    everything();
    // A null row asks for the "all" form and a given row for the "row" form. The layout entries
    // carry the visible range 10 to 90 before the range that ends at the frame end, 120.
    EXPECT_EQ(m.ui.drawn,
              (std::vector<std::string>{"refresh all", "refresh row", "layout all 10 90 0 120",
                                        "layout row 10 90 0 120", "labels", "command 1 2 3 4"}));
    EXPECT_EQ(m.ui.refreshedRow, row);

    // No timeline control: nothing is drawn. No panel registered: the safe answers.
    m.ui.drawn.clear();
    m.manager.setTimelineControl(nullptr);
    everything();
    EXPECT_TRUE(m.ui.drawn.empty());
    // The control is put back first, so that the missing panel is the one thing that can keep the
    // last run from drawing.
    m.manager.setTimelineControl(&m.control);
    // The panel registration is shared beyond this scene, so the registered one is kept and put
    // back after the run.
    TimelineUserInterface* scripted = registeredTimelineUserInterface();
    setTimelineUserInterface(nullptr);
    everything();
    setTimelineUserInterface(scripted);
    EXPECT_TRUE(m.ui.drawn.empty());
}

TEST(TimelineDrawing, CommandsThatChangeRowsHaveThemRedrawn) {
    struct Case {
        const char* command;
        const char* drawn;  // the last drawing asked for
    };
    // Flipping and moving an edge redraw just the row they touch; the selection commands and the
    // deletion end with a redraw of the whole timeline.
    const Case cases[] = {
        {"select row segments", "refresh all"}, {"select rows", "refresh all"},
        {"delete segments", "refresh all"},     {"flip", "refresh row"},
        {"move start", "refresh row"},          {"move end", "refresh row"},
        {"restore selection", "refresh all"},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        m.trackOf("A", "P0-9 T10-19 P20-29 T30-39 P40-49");
        m.rebuild();
        m.selectBars(0, {0, 1, 2});
        // The restore case needs a captured selection to return to, so the capture comes before
        // any command.
        m.manager.captureTimelineSelection();
        // Cleared after the setup, so that the last entry must come from the command under test.
        m.ui.drawn.clear();
        const std::string command = c.command;
        // Bar 4 is the pose P40-49, whose span is passed to both move calls. It lies outside the
        // selected bars 0 to 2.
        LumiTrackSegmentControl* bar = m.control.row(0)->segmentControl(4);
        if (command == "select row segments") m.manager.selectRowSegments(0, true);
        if (command == "select rows") m.manager.selectTrackRows(m.control.row(0), 1, false, false);
        if (command == "delete segments") m.manager.deleteSelectedSegments(false);
        if (command == "flip") {
            EXPECT_EQ(m.manager.flipSelectedSegments(), 0);
        }
        if (command == "move start")
            m.manager.moveSegmentStart(bar, 40, 49, -1, -1, false, false, 0, 44, false, false,
                                       nullptr);
        if (command == "move end")
            m.manager.moveSegmentEnd(bar, 40, 49, -1, -1, false, false, 0, 46, false, false,
                                     nullptr);
        if (command == "restore selection") m.manager.restoreTimelineSelection();
        // This must stop the test on an empty log, because back() on an empty vector is undefined.
        ASSERT_FALSE(m.ui.drawn.empty()) << command;
        EXPECT_EQ(m.ui.drawn.back(), c.drawn) << command;
        if (std::string(c.drawn) == "refresh row") {
            EXPECT_EQ(m.ui.refreshedRow, m.control.row(0));
        }
    }
}

TEST(RowQueries, ApplyPoseAtFrameSetsTheFirstPoseFromTheFrameOnObjectRowsOnly) {
    struct Case {
        int type;
        int from;
        std::string log;
    };
    // The search takes the first pose that ends at or after the start frame and evaluates it at
    // its own first frame: from 3 the log shows 0.0, not 3.0. The end frame does not limit the
    // search: from 12 the range passed is 12 to 17, yet the pose at 20 is used.
    const Case cases[] = {
        {AnimTrack::kObjectTrack, 3, "eval 0..9 0.0"},
        {AnimTrack::kObjectTrack, 12, "eval 20..29 20.0"},  // over the transition
        {AnimTrack::kObjectTrack, 35, "eval 40..49 40.0"},  // in the gap: the next one
        {AnimTrack::kObjectTrack, 10, "eval 20..29 20.0"},  // a transition's first frame
        {AnimTrack::kObjectTrack, 60, ""},                  // after the end: nothing follows
        {AnimTrack::kCameraTrack, 12, ""},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        m.trackOf("A", "P0-9 T10-19 P20-29 P40-49", c.type);
        m.rebuild();
        segmentLog().clear();
        // The result is 0 even when no pose is applied, as for frame 60 or a camera track, so the
        // log is what tells the cases apart.
        EXPECT_EQ(m.manager.applyPoseAtFrame(m.control.row(0), c.from, c.from + 5), 0);
        // All entries are joined, so a second evaluation would also fail the comparison.
        std::string log;
        for (const std::string& line : segmentLog())
            log += line;
        EXPECT_EQ(log, c.log) << "from " << c.from;
    }
}

TEST(RowQueries, ClearRowRangeDeletesTheSegmentsMeetingIt) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29 P40-49");
    m.rebuild();
    // The range 15 to 25 touches T10-19 and P20-29 only in part, yet both go as a whole. Nothing
    // is trimmed, and the neighbours do not grow into the gap from 10 to 39.
    EXPECT_EQ(m.manager.clearRowRange(m.control.row(0), 15, 25), 0);
    EXPECT_EQ(TimelineScene::spans(a), "P0-9 P40-49");
    // The rows already follow the track here without a further rebuild by the caller.
    EXPECT_TRUE(m.manager.rowsMatchTracks());
}

TEST(RowQueries, LabelsTypedIntoBarsReachTheSegmentsOnlyWhenCommitted) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    AnimTrack* b = m.trackOf("B", "P0-9");
    m.rebuild();
    // This segment's bar gets no edit, so committing must leave its description alone.
    a->segmentAt(2)->setDescription("kept");
    m.control.row(0)->segmentControl(0)->editLabel("Fly in");
    m.control.row(1)->segmentControl(0)->editLabel("say \"hi\"\tnow");
    // An empty edit is still an edit: committing it erases the description set on the next line.
    // It must not be confused with a bar that has no edit at all.
    m.control.row(0)->segmentControl(1)->editLabel("");
    a->segmentAt(1)->setDescription("cleared");
    EXPECT_STREQ(a->segmentAt(0)->description(), "");
    m.manager.commitSegmentLabels();
    EXPECT_STREQ(a->segmentAt(0)->description(), "Fly in");
    EXPECT_STREQ(a->segmentAt(1)->description(), "");
    EXPECT_STREQ(a->segmentAt(2)->description(), "kept");
    // A label is sanitized as any description is.
    EXPECT_STREQ(b->segmentAt(0)->description(), "say 'hi'_now");
    // Committing also drops the pending edit, which is why the second commit below has nothing to
    // write.
    EXPECT_FALSE(m.control.row(0)->segmentControl(0)->hasLabelEdit());
    // Committed once: a later commit leaves an edited description alone.
    a->segmentAt(0)->setDescription("later");
    m.manager.commitSegmentLabels();
    EXPECT_STREQ(a->segmentAt(0)->description(), "later");
}

TEST(MarkerFrames, FromTheFrameTheRangesAndTheBarsOfWideEnoughRulers) {
    struct Case {
        int visibleEnd;
        // With the frame in use, the list opens with the given frame 12 and leaves out the work
        // range; without it, the work range 5 and 90 follows the scene range.
        bool useFrame;
        bool skipSelected;
        bool leaveOutFirst;
        std::vector<int> markers;
    };
    // Frames 0-100, work range 5-90; row A: 0-9 (selected) and 10-29; row B: 40-49.
    const Case cases[] = {
        {30, true, false, false, {}},
        {49, true, false, false, {}},
        {50, true, false, false, {12, 0, 100, 0, 10, 30, 40, 50}},
        {200, false, false, false, {0, 100, 5, 90, 0, 10, 30, 40, 50}},
        // The selected bar and the one after it give no start.
        {200, true, true, false, {12, 0, 100, 30, 40, 50}},
        {200, true, false, true, {12, 0, 100, 10, 30, 40, 50}},
    };
    for (const Case& c : cases) {
        TimelineScene m;
        m.globals().setFrameStart(0);
        m.globals().setFrameEnd(100);
        m.manager.setSceneWorkFrameStart(5);
        m.manager.setSceneWorkFrameEnd(90);
        m.manager.setSceneVisibleFrameStart(0);
        m.manager.setSceneVisibleFrameEnd(c.visibleEnd);
        m.trackOf("A", "P0-9 P10-29");
        m.trackOf("B", "P40-49");
        m.rebuild();
        // The bar is selected in every case, so the cases without skipping also show that a
        // selection alone removes no marker.
        m.selectBars(0, {0});
        // A stale marker that must vanish in every case, including the narrow rulers, where the
        // list ends up empty.
        m.manager.setMarkerFrames({999});
        m.manager.buildMarkerFrames(
            12, c.useFrame, c.skipSelected,
            c.leaveOutFirst ? m.control.row(0)->segmentControl(0) : nullptr);
        EXPECT_EQ(m.manager.markerFrames(), c.markers)
            << "visible end " << c.visibleEnd << " useFrame " << c.useFrame << " skip "
            << c.skipSelected;
    }
}

TEST(ResetTracks, ChosenRowsGetOneFreshPoseAndNoSelectionIsRefused) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    AnimTrack* b = m.trackOf("B", "P0-9 T10-19 P20-29");
    AnimTrack* c = m.trackOf("C", "P0-9");
    m.rebuild();
    // The fresh pose starts at the current frame and is 30 frames long, hence P50-79 below.
    m.globals().setCurrFrame(50.0);
    // A null row means the selected rows. The refusal also returns 0, so it shows only in the
    // alert and in the unchanged track.
    EXPECT_EQ(m.manager.resetTracks(nullptr), 0);
    EXPECT_EQ(TimelineScene::alert(), "No Tracks are selected.\r\rSelect a Track and try again.");
    EXPECT_EQ(TimelineScene::spans(a), "P0-9 T10-19 P20-29");

    // Rows A (a bar) and C (its own flag) are chosen before either changes.
    m.selectBars(0, {1});
    c->setActive(true);
    EXPECT_EQ(m.manager.resetTracks(nullptr), 0);
    EXPECT_EQ(TimelineScene::spans(a), "P50-79");
    EXPECT_EQ(TimelineScene::spans(b), "P0-9 T10-19 P20-29");
    EXPECT_EQ(TimelineScene::spans(c), "P50-79");
    EXPECT_TRUE(m.manager.rowsMatchTracks());

    // A given row alone, whatever is selected.
    EXPECT_EQ(m.manager.resetTracks(m.control.row(1)), 0);
    EXPECT_EQ(TimelineScene::spans(b), "P50-79");
}

TEST(SegmentDeletion, TheObjectsFirstTakeThePoseTheDeletedSpanLeadsInto) {
    TimelineScene m;
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29 T30-39 P40-49");
    m.rebuild();
    // The selected bars are T10-19 and P20-29.
    m.selectBars(0, {1, 2});
    segmentLog().clear();
    EXPECT_EQ(m.manager.deleteSelectedSegments(false), 0);
    ASSERT_FALSE(segmentLog().empty());
    // The evaluation has to come before the removal, because the pose 20..29 is itself among the
    // deleted segments.
    EXPECT_EQ(segmentLog().front(), "eval 20..29 20.0");
    // The transition that followed the deleted bars takes over their frames, growing from 30-39 to
    // 10-39, so no gap is left.
    EXPECT_EQ(TimelineScene::spans(a), "P0-9 T10-39 P40-49");
}

TEST(SegmentDeletion, AnEmptiedTrackMakesItsNodeTheSceneSelection) {
    TimelineScene m;
    m.trackOf("A", "P0-9");
    AnimTrack* b = m.trackOf("B", "P0-9 P10-19");
    m.rebuild();
    // Both bars of B are selected, so the deletion leaves that track without segments, while A
    // keeps its pose.
    m.selectBars(1, {0, 1});
    m.manager.deleteSelectedSegments(false);
    ASSERT_EQ(m.scene.selectionCount(), 1);
    EXPECT_EQ(m.scene.selected(0), b->node());
    EXPECT_FALSE(m.control.row(0)->hasSelectedSegment());
}

namespace {
// Counts the stop requests while it is alive. It registers itself on construction and puts the
// previous service back on destruction, so it must not outlive that service.
struct CountingPlayback : TimelinePlaybackService {
    int stops = 0;
    // Member initializers run before the constructor body, so this reads the previous service
    // before the counter replaces it.
    TimelinePlaybackService* kept = timelinePlaybackService();
    CountingPlayback() { setTimelinePlaybackService(this); }
    ~CountingPlayback() override { setTimelinePlaybackService(kept); }
    // A copy would not register itself, yet its destructor would put the old service back while
    // the original is still counting.
    CountingPlayback(const CountingPlayback&) = delete;
    CountingPlayback& operator=(const CountingPlayback&) = delete;
    void stopPlayback() override { ++stops; }
};

// Joins the object names of a segment's element caches in their stored order, so that order can be
// compared as one string. A cache without an object shows as "-", and no caches give an empty
// string.
std::string cacheNames(const AnimTrackSegment& s) {
    std::string out;
    for (const auto& cache : s.elementCaches())
        out += std::string(out.empty() ? "" : ",") +
               (cache->object() != nullptr ? cache->object()->name() : "-");
    return out;
}
}  // namespace

TEST(RebuildTimeline, ObjectsAndElementsFollowTheTracksAndPlaybackStops) {
    TimelineScene m;
    CountingPlayback playback;
    // Created first but a member of no track, so the rebuild has to move it behind the members of
    // A and B.
    ObjectP* loose = m.object("loose");
    m.addTrack("Cam", AnimTrack::kCameraTrack);
    AnimTrack* a = m.trackOf("A", "P0-9 T10-19 P20-29");
    m.addTrack("W", AnimTrack::kWarpTrack);
    AnimTrack* b = m.trackOf("B", "P0-9 P10-19");
    ObjectP* b1 = m.object("b1");
    ObjectP* a1 = m.object("a1");
    ObjectP* a2 = m.object("a2");
    a->setMembers({a1, a2});
    b->setMembers({b1});
    // The elements are added in the reverse of the member order, so finding "a1,a2" later proves
    // that the rebuild sorted them.
    for (AnimTrackSegment* s : a->segments())
        s->addObjectElements({a2, a1});
    // Per segment: each segment's own members give its order.
    b->setAnimType(AnimTrack::kPerSegment);
    b->segmentAt(0)->addObjectElements({b1});
    b->segmentAt(1)->addObjectElements({b1});
    // Both marks are set on the tracks before the rebuild, to check that the new rows and bars
    // take them over.
    a->segmentAt(2)->setSelected(true);
    b->setActive(true);

    m.rebuild();
    EXPECT_EQ(playback.stops, 1);
    EXPECT_TRUE(m.manager.rowsMatchTracks());
    EXPECT_LT(m.scene.indexOfObject(a1), m.scene.indexOfObject(a2));
    EXPECT_LT(m.scene.indexOfObject(a2), m.scene.indexOfObject(b1));
    EXPECT_LT(m.scene.indexOfObject(b1), m.scene.indexOfObject(loose));
    for (const AnimTrackSegment* s : a->segments())
        EXPECT_EQ(cacheNames(*s), "a1,a2");
    // Rows follow the order in which the tracks were added: Cam 0, A 1, W 2, B 3.
    EXPECT_TRUE(m.control.row(1)->segmentControl(2)->isSelected());
    // No bar of B is selected; the track's own flag is enough for the row to report a selection.
    EXPECT_TRUE(m.control.row(3)->hasSelectedSegment());
    // Every track recomputed, each segment once: camera, A, warp, B.
    int recomputes = 0;
    for (const std::string& line : segmentLog())
        recomputes += line.rfind("recompute", 0) == 0 ? 1 : 0;
    // The camera and warp tracks count one each, A three and B two, 7 in total. The log is not
    // cleared in this test, so a recompute during the setup would be counted too.
    EXPECT_EQ(recomputes, 1 + 3 + 1 + 2);

    // Without a timeline control: -1, the playback stopped all the same.
    ManagerScene bare;
    EXPECT_EQ(bare.manager.rebuildTimeline(), -1);
    EXPECT_EQ(playback.stops, 2);
}

}  // namespace row_queries_test
