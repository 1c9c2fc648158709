/*
 * Drives a time ruler through its setters, zoom calls and simulated mouse events, then reads back
 * its frames, view and reports to the parent. A press picks the part to move, drags move that part
 * or scroll the view, and the release ends the scrub, so the pointer helpers are called in that
 * order. The scrubbing flag lives outside the ruler and is shared between tests. Nearly all
 * expected numbers rest on a strip 12 pixels narrower than the window, with its left edge at
 * client x 5.
 */
#include "toolkit/controls/vl_timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"

namespace {

using Reports = std::vector<std::string>;

// The defaults show the whole 300-frame range with the in and out points at its ends, so a test
// sets just the fields it cares about.
struct View {
    int32_t current = 0, rangeStart = 0, rangeEnd = 300, in = 0, out = 300, viewStart = 0,
            viewEnd = 300;
    bool frameNumbers = false;
    double fps = 30;
    bool keep = false;
};

// A ruler whose strip runs from client x 5 to 305: 300 pixels, one a frame over a 300-frame view.
std::unique_ptr<vlTimeline> makeRuler(vlWindow* parent, const View& v, int width = 312) {
    // The id 10016 is what the parent's reports begin with, as in "10016=0".
    return std::make_unique<vlTimeline>("", vlRect(0, 0, width, 30), parent, 10016, v.current,
                                        v.rangeStart, v.rangeEnd, v.in, v.out, v.viewStart,
                                        v.viewEnd, v.frameNumbers, v.fps, v.keep);
}

// The pointer helpers hold y at 10, so where a press lands depends on x alone.
void press(vlTimeline& t, int x) {
    vlEvent e = mouseAt(&t, x, 10);
    t.onMouseDown(e);
}
void drag(vlTimeline& t, int x) {
    vlEvent e = mouseAt(&t, x, 10);
    t.onMouseMove(e);
}
void release(vlTimeline& t, int x) {
    vlEvent e = mouseAt(&t, x, 10);
    t.onMouseUp(e);
}

class TimelineTest : public ::testing::Test {
  protected:
    // Clears the global flag, since a failed assertion can leave a test between its press and its
    // release and the next test would start as if scrubbing.
    void TearDown() override { setTimeRulerScrubbing(false); }
    ReportingParent parent{vlRect(0, 0, 400, 200)};
};

TEST_F(TimelineTest, TimecodeTexts) {
    // Leading fields appear once they are needed, or when full is set. At 30 frames a second,
    // frame 45 is one second and 15 frames, and 3599 is one frame short of two minutes; an hour is
    // 108000 frames there but 90000 at 25.
    const struct {
        double fps;
        int32_t frame;
        bool full;
        const char* text;
    } cases[] = {{30, 0, false, "00:00"},           {30, 45, false, "01:15"},
                 {30, 1800, false, "01:00:00"},     {30, 3599, false, "01:59:29"},
                 {30, 108000, false, "1:00:00:00"}, {30, 45, true, "0:00:01:15"},
                 {25, 90000, false, "1:00:00:00"},  {25, 24, false, "00:24"}};
    for (const auto& c : cases) {
        View v;
        v.fps = c.fps;
        auto t = makeRuler(&parent, v);
        EXPECT_EQ(t->formatTimecode(c.frame, c.full), c.text) << c.frame << " at " << c.fps;
    }
}

TEST_F(TimelineTest, TickStepsForFrameNumbersAndTimecode) {
    // The steps round the input up to a convenient spacing, and the boundaries are not alike: 100
    // keeps 100 while 200 already moves on to 500. In timecode at 30 frames a second 11 goes to a
    // whole second, 30, and 100 to five seconds, 150. The very large 3240001 comes back unchanged.
    const struct {
        bool frameNumbers;
        int32_t q;
        int32_t step;
    } cases[] = {{true, 0, 1},       {true, 2, 2},        {true, 10, 10},
                 {true, 11, 25},     {true, 100, 100},    {true, 101, 200},
                 {true, 150, 200},   {true, 199, 200},    {true, 200, 500},
                 {true, 4999, 5000}, {true, 9000, 10000}, {false, 0, 1},
                 {false, 10, 10},    {false, 11, 30},     {false, 30, 30},
                 {false, 31, 60},    {false, 100, 150},   {false, 3240001, 3240001}};
    for (const auto& c : cases) {
        View v;
        v.frameNumbers = c.frameNumbers;
        auto t = makeRuler(&parent, v);
        EXPECT_EQ(t->tickStep(c.q), c.step) << "q " << c.q << (c.frameNumbers ? " frames" : "");
    }
}

TEST_F(TimelineTest, NarrowRulerStillHasOneDivisionAndDraws) {
    auto wide = makeRuler(&parent, View{});
    EXPECT_EQ(wide->labelsAcross(30), 9);  // 300 / 33
    // A width of 20 leaves a strip of 20 - 12 = 8 pixels, less than one label of 30, yet the count
    // stays at 1. A label width of 0 gives 8, one division a pixel.
    auto narrow = makeRuler(&parent, View{}, 20);
    EXPECT_EQ(narrow->labelsAcross(30), 1);
    EXPECT_EQ(narrow->labelsAcross(0), 8);
    // Drawing a ruler narrower than its widest label must not divide by zero.
    plat::Surface* s = paintedSurface(narrow.get());
    ASSERT_NE(s, nullptr);
}

TEST_F(TimelineTest, OffsetsAndFramesUnderThePointer) {
    View v;
    v.viewStart = 100;
    v.viewEnd = 250;  // two pixels a frame
    auto t = makeRuler(&parent, v);
    // Offsets are not clipped to the view, so frame 99 lies at -2, left of the strip.
    const struct {
        int32_t frame, offset;
    } offsets[] = {{100, 0}, {101, 2}, {175, 150}, {250, 300}, {99, -2}};
    for (const auto& c : offsets)
        EXPECT_EQ(t->frameToOffset(c.frame), c.offset) << c.frame;
    // Half frames round up: x 6 is offset 1, which is 0.5 of a frame past 100 and gives 101, and x
    // 8 is 1.5 past it and gives 102.
    const struct {
        int32_t x, frame;
    } frames[] = {{5, 100}, {6, 101}, {7, 101}, {8, 102}, {305, 250}};
    for (const auto& c : frames)
        EXPECT_EQ(t->xToFrame(c.x), c.frame) << c.x;
    EXPECT_EQ(t->frameAtOffset(1), 101);
}

TEST_F(TimelineTest, ZoomingAboutAFrame) {
    // A centre of -1 stands for the current frame. Zooming halves or doubles the view's length
    // while the centre keeps its share of the width: zooming out about 10 in 0 to 100 gives -10 to
    // 190, and the start is then raised to 0. A centre outside the view lands in the middle of the
    // new one. About 250 in 100 to 300 the result is -50 to 350, cut at both ends to 0 to 300.
    const struct {
        bool in;
        int32_t centre;
        int32_t current, start, end;
        bool keep;
        int32_t wantStart, wantEnd;
    } cases[] = {
        {true, -1, 50, 0, 100, false, 25, 75},    // the centre keeps its place
        {false, -1, 50, 25, 75, false, 0, 100},   // and back again
        {true, -1, 50, 0, 10, false, 0, 10},      // ten frames or fewer: unchanged
        {true, 200, 0, 0, 100, false, 175, 225},  // a centre outside the view
        {false, 10, 0, 0, 100, false, 0, 190},    // the start raised to 0, the end kept
        {false, 250, 250, 100, 300, true, 0, 300}, {true, 290, 290, 0, 300, true, 145, 295},
    };
    for (const auto& c : cases) {
        View v;
        v.current = c.current;
        v.viewStart = c.start;
        v.viewEnd = c.end;
        v.keep = c.keep;
        auto t = makeRuler(&parent, v);
        if (c.in) {
            t->zoomIn(c.centre);
        } else {
            t->zoomOut(c.centre);
        }
        EXPECT_EQ(t->viewStartFrame(), c.wantStart) << (c.in ? "in " : "out ") << c.centre;
        EXPECT_EQ(t->viewEndFrame(), c.wantEnd) << (c.in ? "in " : "out ") << c.centre;
    }
}

TEST_F(TimelineTest, SettersKeepTheRangeRules) {
    View v;
    v.keep = true;
    v.viewEnd = 100;
    auto t = makeRuler(&parent, v);
    // The frame is held to the range's end, 300, and the 100-frame view slides along to 200 to 300
    // without changing its length.
    t->setCurrentFrame(500);
    EXPECT_EQ(t->currentFrame(), 300);
    EXPECT_EQ(t->viewStartFrame(), 200);
    EXPECT_EQ(t->viewEndFrame(), 300);

    View w;
    w.viewStart = 100;
    w.viewEnd = 150;
    auto e = makeRuler(&parent, w);
    // Shortening the range pulls the view's end and the out point back with it, even though just
    // two frames stay in view.
    e->setEndFrame(102);
    EXPECT_EQ(e->viewStartFrame(), 100);
    EXPECT_EQ(e->viewEndFrame(), 102);
    EXPECT_EQ(e->outFrame(), 102);

    auto s = makeRuler(&parent, View{});
    // The in point, the current frame and the view's start all stood at 0, so the new start pushes
    // each of them up to 20.
    s->setStartFrame(20);
    EXPECT_EQ(s->inFrame(), 20);
    EXPECT_EQ(s->currentFrame(), 20);
    EXPECT_EQ(s->viewStartFrame(), 20);
    EXPECT_EQ(s->viewEndFrame(), 300);
    // A start of -1 leaves the view as it was.
    s->setView(-1, 0);
    EXPECT_EQ(s->viewStartFrame(), 20);
    // The current frame was 20, before the new view, and is raised to the view's start.
    s->setView(50, 80);
    EXPECT_EQ(s->currentFrame(), 50);
    // Without keeping in range the view stays where it is.
    s->setCurrentFrame(500);
    EXPECT_EQ(s->currentFrame(), 500);
    EXPECT_EQ(s->viewEndFrame(), 80);
}

TEST_F(TimelineTest, PressAwayFromTheMarkersMovesTheCurrentFrameAndScrubs) {
    View v;
    v.current = 10;
    v.in = 5;
    v.out = 250;
    auto t = makeRuler(&parent, v);
    press(*t, 125);
    // x 125 is 120 pixels into the strip, and at one pixel a frame that is frame 120.
    EXPECT_EQ(t->currentFrame(), 120);
    EXPECT_EQ(t->activePart(), vlTimeline::kCurrentPart);
    EXPECT_TRUE(timeRulerScrubbing());
    EXPECT_EQ(parent.reports, (Reports{"10016=0"}));
    drag(*t, 145);
    EXPECT_EQ(t->currentFrame(), 140);
    release(*t, 145);
    EXPECT_FALSE(timeRulerScrubbing());
    EXPECT_EQ(t->activePart(), 0);
    // Press, drag and release each send one report.
    EXPECT_EQ(parent.reports, (Reports{"10016=0", "10016=0", "10016=0"}));
}

TEST_F(TimelineTest, MarkersAreGrabbedWhereTheyStand) {
    // A grabbed marker moves by the pointer's travel and does not jump to the pointer. The in
    // point at 50 stands at x 55; pressed at 57 and dragged 30 pixels, it goes to 80. The out
    // point at 200 is pressed 2 pixels to its left and dragged back 50, to 150.
    const struct {
        int32_t current, in, out;
        int pressX, dragX;
        int32_t part, wantIn, wantOut;
    } cases[] = {
        {100, 50, 200, 57, 87, vlTimeline::kInPart, 80, 200},     // in flag, grabbed 2 in
        {100, 50, 200, 203, 153, vlTimeline::kOutPart, 50, 150},  // out flag
        // In and out together at the view's start: the out point, wherever the press lands.
        {100, 0, 0, 205, 255, vlTimeline::kOutPart, 0, 50},
        // Together at the view's end: the in point.
        {100, 300, 300, 50, -50, vlTimeline::kInPart, 200, 300},
        {100, 50, 200, 107, 110, vlTimeline::kCurrentPart, 50, 200},  // current-frame marker
    };
    for (const auto& c : cases) {
        View v;
        v.current = c.current;
        v.in = c.in;
        v.out = c.out;
        auto t = makeRuler(&parent, v);
        press(*t, c.pressX);
        EXPECT_EQ(t->activePart(), c.part) << c.pressX;
        drag(*t, c.dragX);
        EXPECT_EQ(t->inFrame(), c.wantIn) << c.pressX;
        EXPECT_EQ(t->outFrame(), c.wantOut) << c.pressX;
        // The current-frame marker moves from 100 by 110 - 107 = 3 frames; dragging another part
        // must leave the current frame alone.
        EXPECT_EQ(t->currentFrame(), c.part == vlTimeline::kCurrentPart ? 103 : c.current);
        release(*t, c.dragX);
    }
}

TEST_F(TimelineTest, ScrubbingPastTheRightEdgeScrollsUntilTheLimit) {
    View v;
    v.viewEnd = 50;  // six pixels a frame; limit 2 x 30 + 0 = 60
    auto t = makeRuler(&parent, v);
    press(*t, 5);  // on the current-frame marker
    EXPECT_EQ(t->activePart(), vlTimeline::kCurrentPart);
    drag(*t, 311);
    // x 311 is 306 pixels into the strip, and 306 / 6 = 51, one frame past the view. The view
    // ended at 50, within the limit of 60, so it moves on by a page that starts at the new current
    // frame.
    EXPECT_EQ(t->currentFrame(), 51);
    EXPECT_EQ(t->viewStartFrame(), 51);
    EXPECT_EQ(t->viewEndFrame(), 101);
    // The view now ends past the limit: the current frame stops at its end.
    drag(*t, 311);
    EXPECT_EQ(t->currentFrame(), 101);
    EXPECT_EQ(t->viewEndFrame(), 101);
    // The drag that moved the view reports 1; the press and the drag that was stopped report 0.
    // The check comes before the release, which sends a report of its own.
    EXPECT_EQ(parent.reports, (Reports{"10016=0", "10016=1", "10016=0"}));
    release(*t, 311);
}

TEST_F(TimelineTest, KeepInRangeTheViewFollowsTheScrub) {
    View v;
    v.keep = true;
    v.current = 50;
    v.viewEnd = 100;  // three pixels a frame
    auto t = makeRuler(&parent, v);
    // Past the right edge the view follows only while its end is within the scroll limit.
    t->setScrollLimitFrame(300);
    press(*t, 155);
    // Each step starts from the view the last one left. From 0, x 400 is 395 / 3 = 131.7, so frame
    // 132, and the view is centred on it at 82 to 182. Then x -30 is 11.7 frames before 82, so
    // frame 70. The last two steps overshoot the range and stop at 0 and 300 with the view still
    // 100 frames long.
    const struct {
        int x;
        int32_t current, start, end;
    } steps[] = {
        {400, 132, 82, 182}, {-30, 70, 20, 120}, {-1000, 0, 0, 100}, {2000, 300, 200, 300}};
    for (const auto& s : steps) {
        drag(*t, s.x);
        EXPECT_EQ(t->currentFrame(), s.current) << s.x;
        EXPECT_EQ(t->viewStartFrame(), s.start) << s.x;
        EXPECT_EQ(t->viewEndFrame(), s.end) << s.x;
        EXPECT_EQ(parent.reports.back(), "10016=1") << s.x;
    }
    release(*t, 0);
}

TEST_F(TimelineTest, DisabledRulerIgnoresThePointerAndAReleaseStillEndsTheScrub) {
    auto t = makeRuler(&parent, View{});
    t->disable();
    press(*t, 125);
    EXPECT_EQ(t->currentFrame(), 0);
    EXPECT_FALSE(timeRulerScrubbing());
    t->enable();

    // Disabled in the middle of a scrub: the release still ends it.
    press(*t, 125);
    ASSERT_TRUE(timeRulerScrubbing());
    t->disable();
    drag(*t, 200);
    // The drag is ignored while disabled, so the frame is still the one the press set.
    EXPECT_EQ(t->currentFrame(), 120);
    release(*t, 200);
    EXPECT_FALSE(timeRulerScrubbing());
    EXPECT_EQ(t->activePart(), 0);
}

TEST_F(TimelineTest, DrawsTheBandAndTheMarkers) {
    View v;
    v.current = 150;
    v.in = 50;
    v.out = 250;
    v.rangeEnd = 280;
    auto t = makeRuler(&parent, v);
    plat::Surface* s = paintedSurface(t.get());
    ASSERT_NE(s, nullptr);
    // One pixel stands for one frame here, so each probe is 5 plus a frame number. The in flag is
    // probed 2 pixels right of its frame and the out flag 2 pixels left of its own.
    EXPECT_EQ(s->pixel(5 + 150, 8), (plat::Rgb{255, 255, 0}));     // current-frame pointer
    EXPECT_EQ(s->pixel(5 + 52, 5), (plat::Rgb{0, 85, 0}));         // in flag
    EXPECT_EQ(s->pixel(5 + 248, 5), (plat::Rgb{255, 0, 0}));       // out flag
    EXPECT_EQ(s->pixel(5 + 100, 25), (plat::Rgb{200, 200, 200}));  // in/out band
    EXPECT_EQ(s->pixel(5 + 20, 25), (plat::Rgb{221, 221, 221}));   // range before the in point
    EXPECT_EQ(s->pixel(5 + 290, 25), (plat::Rgb{128, 100, 100}));  // past the range's end
}

}  // namespace
