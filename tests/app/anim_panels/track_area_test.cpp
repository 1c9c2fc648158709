#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/anim_panels/segment_bar_painter.h"
#include "core/dyn_array.h"
#include "platform/draw/canvas.h"
#include "project/panel_registry.h"
#include "tests/app/anim_panels/timeline_fixture.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_picture.h"

namespace track_area_test {

using timeline_fixture::TimelinePanelTest;

class TrackArea : public TimelinePanelTest {
  protected:
    // The area's picture as it paints it.
    std::unique_ptr<plat::Surface> picture() {
        vlRect client;
        area().clientRect(&client);
        auto s = std::make_unique<plat::Surface>(client.width(), client.height());
        plat::Canvas canvas(s.get());
        area().paint(canvas);
        return s;
    }
    LumiTrackSegmentControl* bar(int row, int i) {
        return area().rows().row(row)->segmentControl(i);
    }
    int undo() {
        DynArray<SceneMember*> list(4, 4);
        const int code = undoStep(scene.get(), list);
        panel->refreshPanel();
        return code;
    }
};

TEST_F(TrackArea, RowsAreAThousandPixelsAndBarsTakeTheirKindsColours) {
    struct Case {
        int type;
        const char* spans;
        plat::Rgb centre;
    };
    const Case cases[] = {
        {AnimTrack::kObjectTrack, "P0-49", {96, 113, 145}},
        {AnimTrack::kObjectTrack, "T0-49", {159, 169, 194}},
        {AnimTrack::kCameraTrack, "P0-49", {117, 145, 110}},
        {AnimTrack::kLightTrack, "P0-49", {193, 160, 99}},
        {AnimTrack::kWarpTrack, "P0-49", {120, 88, 132}},
    };
    int row = 0;
    for (const Case& c : cases)
        track(("T" + std::to_string(row++)).c_str(), c.spans, c.type);
    open();
    EXPECT_EQ(area().rowWidth(), 1000);
    ASSERT_EQ(area().rows().rowCount(), 5);
    const std::unique_ptr<plat::Surface> picture_ = picture();
    const plat::Surface& s = *picture_;
    for (int i = 0; i < 5; ++i) {
        // The rows follow the tracks (a camera track goes first).
        const AnimTrack* t = area().rows().row(i)->track();
        const Case* c = nullptr;
        for (const Case& k : cases)
            if (k.type == t->trackType() &&
                (k.spans[0] == 'T') == (t->segmentAt(0)->isTransition() != 0))
                c = &k;
        ASSERT_NE(c, nullptr);
        const vlRect r = area().barRect(i, 0);
        EXPECT_EQ(r.left(), LumiTrackArea::kLayerColumnWidth + 1);
        EXPECT_EQ(r.width(), 499);
        EXPECT_EQ(s.pixel((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2), c->centre)
            << t->displayName();
        // The row shows its grey interior after the bar.
        EXPECT_EQ(s.pixel(r.right() + 20, r.top() + 8), (plat::Rgb{0xCC, 0xCC, 0xCC}));
    }
}

// Over the layer column stand three picture buttons naming its icon columns: visibility, solo
// and lock, 20 x 20 on the band's grey; they send no command.
TEST_F(TrackArea, TheColumnPicturesArePictureButtonsOverTheLayerColumn) {
    open();
    const int pictures[] = {1195, 1196, 1197};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const vlPictureButton* icon = area().columnIcon(i);
        ASSERT_NE(icon, nullptr);
        vlRect at;
        icon->bounds(&at);
        EXPECT_EQ(at.left(), 5 + 20 * i);
        EXPECT_EQ(at.top(), 3);
        EXPECT_EQ(at.width(), 20);
        EXPECT_EQ(at.height(), 20);
        EXPECT_EQ(icon->commandId(), -1);
        EXPECT_EQ(icon->kind(), 5);
        EXPECT_EQ(icon->pictureIdAt(vlPictureButton::kNormal), pictures[i]);
        const vlPicture* picture = icon->chosenPicture();
        ASSERT_NE(picture, nullptr) << "no picture " << pictures[i];
        EXPECT_EQ(picture->width(), 20);
        EXPECT_EQ(picture->height(), 20);
    }
    EXPECT_EQ(area().columnIcon(3), nullptr);
}

TEST_F(TrackArea, AClickSelectsWithARedFrameAndShiftClickAddsAGreenOne) {
    track("Logo", "P0-29 T30-59 P60-89");
    open();
    click(middleOf(0, 0));
    EXPECT_TRUE(bar(0, 0)->isSelected());
    EXPECT_TRUE(bar(0, 0)->isCurrent());
    click(middleOf(0, 2), true);
    EXPECT_TRUE(bar(0, 0)->isSelected());
    EXPECT_TRUE(bar(0, 2)->isSelected());
    EXPECT_FALSE(bar(0, 2)->isCurrent());
    const std::unique_ptr<plat::Surface> picture_ = picture();
    const plat::Surface& s = *picture_;
    auto frameColours = [&](int i) {
        const vlRect r = area().barRect(0, i);
        std::string seen;
        for (int x = r.left(); x < r.right(); ++x) {
            const plat::Rgb p = s.pixel(x, r.top());
            if (p == plat::Rgb{255, 0, 0}) seen += seen.find('r') == std::string::npos ? "r" : "";
            if (p == plat::Rgb{0, 168, 47}) seen += seen.find('g') == std::string::npos ? "g" : "";
            if (p == plat::Rgb{255, 255, 255})
                seen += seen.find('w') == std::string::npos ? "w" : "";
        }
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    EXPECT_EQ(frameColours(0), "rw");
    EXPECT_EQ(frameColours(2), "gw");
    // Shift extends the selection to a run: the transition between is selected too.
    EXPECT_TRUE(bar(0, 1)->isSelected());
    EXPECT_EQ(frameColours(1), "gw");
    // Shift-click on a selected bar cuts the run there; nothing of a click is an undo level.
    click(middleOf(0, 2), true);
    EXPECT_FALSE(bar(0, 2)->isSelected());
    EXPECT_TRUE(bar(0, 1)->isSelected());
    EXPECT_EQ(picture()->pixel(area().barRect(0, 2).left() + 3, area().barRect(0, 2).top()),
              segmentBarColours(0, true).light);
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(TrackArea, AClickOnAnEndZoneSelectsNothing) {
    struct Case {
        const char* spans;
        int dx;  // from the bar's left edge; negative from its right edge
    };
    // Frames 0-0 and 0-1 at 9.98 pixels a frame: bars of 9 and 19 pixels... a 12-pixel bar at
    // a span of 83 frames (12.02 pixels a frame).
    const Case cases[] = {{"P0-49", 2}, {"P0-49", 4}, {"P0-49", -1}, {"P0-49", -5}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        track("Logo", c.spans);
        open();
        const vlRect r = area().barRect(0, 0);
        const int x = c.dx >= 0 ? r.left() + c.dx : r.right() + c.dx;
        click(vlPoint(x, r.top() + 5));
        EXPECT_FALSE(bar(0, 0)->isSelected()) << c.dx;
        EXPECT_EQ(spans(0), c.spans);
    }
    // On a 12-pixel bar the zones are 4 pixels: x 4 is the middle already.
    TearDown();
    SetUp();
    manager.setSceneVisibleFrameEnd(83);
    track("Logo", "P0-0 T1-9");
    open();
    const vlRect r = area().barRect(0, 0);
    ASSERT_EQ(r.width(), 12);
    click(vlPoint(r.left() + 3, r.top() + 5));
    EXPECT_FALSE(bar(0, 0)->isSelected());
    click(vlPoint(r.left() + 4, r.top() + 5));
    EXPECT_TRUE(bar(0, 0)->isSelected());
}

TEST_F(TrackArea, DraggingAPoseMovesItsBlockAndOneUndoPutsAllBack) {
    track("Logo", "P0-29 T30-59 P60-89");
    open();
    const vlPoint from = middleOf(0, 2);
    drag(from, vlPoint(from.x() + 100, from.y()));
    EXPECT_EQ(spans(0), "P0-29 T30-69 P70-99");
    EXPECT_EQ(undoLevels(), 1);
    EXPECT_GT(undo(), 0);
    EXPECT_EQ(spans(0), "P0-29 T30-59 P60-89");
    // The rows follow the restored tracks.
    ASSERT_EQ(area().rows().rowCount(), 1);
    EXPECT_EQ(area().rows().row(0)->barCount(), 3);
}

TEST_F(TrackArea, AnEdgeDragMovesOneEndAndItsTouchingNeighbour) {
    track("Logo", "P0-29 T30-59 P60-89");
    open();
    const vlRect r = area().barRect(0, 2);
    drag(vlPoint(r.right() - 2, r.top() + 5), vlPoint(r.right() + 48, r.top() + 5));
    EXPECT_EQ(spans(0), "P0-29 T30-59 P60-93");
    const vlRect l = area().barRect(0, 2);
    drag(vlPoint(l.left() + 1, l.top() + 5), vlPoint(l.left() - 99, l.top() + 5));
    EXPECT_EQ(spans(0), "P0-29 T30-49 P50-93");
    EXPECT_EQ(undoLevels(), 2);
}

TEST_F(TrackArea, AnAltDragCopiesToFreeFramesAndChangesNothingOnTakenOnes) {
    struct Case {
        int dx;
        const char* expected;
        int levels;
    };
    const Case cases[] = {
        // The copy lands on free frames; a transition joins it to the pose before.
        {1000, "P0-29 T30-59 P60-89 T90-99 P100-129", 1},
        {300, "P0-29 T30-59 P60-89", 1},  // onto the transition: refused
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        manager.setSceneVisibleFrameEnd(200);
        track("Logo", "P0-29 T30-59 P60-89");
        open();
        const vlPoint from = middleOf(0, 0);
        drag(from, vlPoint(from.x() + c.dx / 2, from.y()), false, true);
        EXPECT_EQ(spans(0), c.expected) << c.dx;
        EXPECT_LE(undoLevels(), c.levels);
        // No bar is left in copy mode.
        for (int i = 0; i < area().rows().row(0)->barCount(); ++i)
            EXPECT_FALSE(bar(0, i)->drag.freeMove);
    }
}

TEST_F(TrackArea, ABarDraggedPastTheViewScrollsItAlong) {
    struct Case {
        const char* spans;
        int bar;
        int dx;
        int visibleStart;
    };
    const Case cases[] = {
        {"P0-29 T30-59 P60-89", 2, 200, 9},    // the end at 109: the view ends there
        {"P20-49 T50-59 P60-89", 0, -300, 0},  // stops at frame 0, already in view
        {"P0-29 T30-59 P60-189", 2, 200, 0},   // longer than the view: no scroll for its end
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        track("Logo", c.spans);
        open();
        const vlPoint from = middleOf(0, c.bar);
        drag(from, vlPoint(from.x() + c.dx, from.y()));
        EXPECT_EQ(manager.sceneVisibleFrameStart(), c.visibleStart) << c.spans;
        EXPECT_EQ(manager.sceneVisibleFrameEnd() - manager.sceneVisibleFrameStart(), 100);
        EXPECT_EQ(area().ruler()->viewStartFrame(), c.visibleStart);
    }
    // Past the start: the view follows the bar back.
    TearDown();
    SetUp();
    manager.setSceneVisibleFrameStart(50);
    manager.setSceneVisibleFrameEnd(150);
    track("Logo", "P0-9 T10-59 P60-89");
    open();
    const vlPoint from = middleOf(0, 2);
    drag(from, vlPoint(from.x() - 150, from.y()));
    EXPECT_EQ(spans(0), "P0-9 T10-43 P44-73");
    EXPECT_EQ(manager.sceneVisibleFrameStart(), 44);
}

TEST_F(TrackArea, AnAltClickOnATransitionPutsAPoseThereWithOneUndoLevel) {
    struct Case {
        const char* spans;
        int bar;
        const char* expected;
        int levels;
    };
    const Case cases[] = {
        {"P0-9 T10-89 P90-99", 1, "P0-9 T10-49 P50-81 T82-89 P90-99", 1},
        {"P0-29 T30-59 P60-89", 0, "P0-29 T30-59 P60-89", 0},  // a pose: a beep, nothing else
        {"P0-9 T10-11 P12-99", 1, "P0-9 T10-11 P12-99", 0},    // a transition under 3 frames
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        track("Logo", c.spans);
        open();
        const vlPoint at = middleOf(0, c.bar);
        vlEvent down = mouse(at, false, true);
        area().onMouseDown(down);
        vlEvent up = mouse(at, false, true);
        area().onMouseUp(up);
        EXPECT_EQ(spans(0), c.expected) << c.spans;
        EXPECT_EQ(undoLevels(), c.levels) << c.spans;
        // The current frame went to the clicked frame.
        EXPECT_NEAR(manager.sceneCurrentFrame(), (at.x() - 201) / 9.98, 1.0) << c.spans;
    }
}

TEST_F(TrackArea, ADisabledCameraTrackShowsItsNoticeInsteadOfBars) {
    AnimTrack* camera = track("Cam", "P0-49", AnimTrack::kCameraTrack);
    camera->setLockState(2);
    open();
    const std::unique_ptr<plat::Surface> shot = picture();
    const vlRect r = area().barRect(0, 0);
    int hatch = 0;
    int grey = 0;
    int bars = 0;
    for (int x = r.left(); x < r.right(); ++x)
        for (int y = r.top(); y < r.bottom(); ++y) {
            const plat::Rgb p = shot->pixel(x, y);
            hatch += p == plat::Rgb{255, 200, 200};
            grey += p == plat::Rgb{180, 180, 180};
            bars += p == segmentBarColours(1, true).fill;
        }
    EXPECT_GT(hatch, 200);
    EXPECT_GT(grey, hatch);
    EXPECT_EQ(bars, 0);
    // Selected, it keeps the plain look; a press beeps and selects nothing.
    click(middleOf(0, 0));
    EXPECT_FALSE(area().rows().row(0)->segmentControl(0)->isSelected());
}

TEST_F(TrackArea, IdleFramesCrawlAndNothingElseChanges) {
    track("Logo", "P0-29 T30-59 P60-89");
    open();
    click(middleOf(0, 1));
    // The crawl is shared by every timeline: a run at a later time first (as an earlier test or
    // window would leave it), then at the fixture's own, earlier time.
    const int64_t start = clock.now;
    for (const int64_t at : {start + 10'000, start}) {
        clock.now = at;
        area().onIdle();
        const std::unique_ptr<plat::Surface> before = picture();
        clock.now += 100;
        area().onIdle();
        const std::unique_ptr<plat::Surface> after = picture();
        const vlRect r = area().barRect(0, 1);
        int changed = 0;
        for (int y = 0; y < before->height(); ++y)
            for (int x = 0; x < before->width(); ++x) {
                if (before->pixel(x, y) == after->pixel(x, y)) continue;
                ++changed;
                // Only the selected bar's one-pixel frame.
                const bool onFrame =
                    (x == r.left() || x == r.right() - 1 || y == r.top() || y == r.bottom() - 1) &&
                    x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom();
                EXPECT_TRUE(onFrame) << x << "," << y;
            }
        EXPECT_GT(changed, 0) << "at " << at;
    }
}

TEST_F(TrackArea, RulerLabelsKeepAGapAtEveryZoomOfA1180PixelPanel) {
    struct Case {
        bool frames;
        int viewStart;
        int viewEnd;
    };
    // Three- and four-digit frame numbers were drawn 19 pixels apart and ran into each other.
    const Case cases[] = {{true, 0, 65},       {true, 100, 200},    {true, 1000, 1100},
                          {true, 0, 1000},     {true, 9000, 30000}, {false, 0, 100},
                          {false, 1800, 2100}, {false, 0, 3000},    {false, 100000, 140000}};
    plat::FontChoice labelFont;
    labelFont.family = "Arial";
    labelFont.pixelHeight = 11;
    for (const Case& c : cases) {
        manager.setSceneDisplayAsFrames(c.frames);
        manager.setSceneFrameEnd(std::max(300, c.viewEnd));
        manager.setSceneWorkFrameEnd(std::max(300, c.viewEnd));
        manager.setSceneVisibleFrameStart(c.viewStart);
        manager.setSceneVisibleFrameEnd(c.viewEnd);
        manager.setSceneCurrentFrame(c.viewStart);
        open(1180);
        vlTimeline& ruler = *area().ruler();
        ASSERT_EQ(ruler.viewStartFrame(), c.viewStart);
        ruler.markTreeForRedraw();
        ruler.redrawTree(true);
        const plat::Surface* s = plat::windowSurface(ruler.handle());
        ASSERT_NE(s, nullptr);
        plat::Surface scratch(8, 8);
        plat::Canvas measure(&scratch);
        const int widest = std::max(measure.textWidth(ruler.labelOf(c.viewStart), labelFont),
                                    measure.textWidth(ruler.labelOf(c.viewEnd), labelFont));
        vlRect r;
        ruler.rulerRect(&r);
        // Columns with label ink, away from the three markers.
        std::vector<bool> ink(static_cast<size_t>(s->width()), false);
        for (int x = r.left(); x < r.right(); ++x) {
            bool nearMarker = false;
            for (const int f : {ruler.currentFrame(), ruler.inFrame(), ruler.outFrame()}) {
                const int m = r.left() + ruler.frameToOffset(f);
                nearMarker = nearMarker || (x >= m - 8 && x <= m + 13);
            }
            for (int y = r.top() + 5; y < r.bottom() - 2 && !nearMarker; ++y) {
                const plat::Rgb p = s->pixel(x, y);
                if (p.r < 80 && p.g < 80 && p.b < 80) ink[static_cast<size_t>(x)] = true;
            }
        }
        // Runs of ink closer than 4 blank columns are one label.
        std::vector<std::pair<int, int>> labels;
        for (int x = r.left(); x < r.right(); ++x) {
            if (!ink[static_cast<size_t>(x)]) continue;
            if (!labels.empty() && x - labels.back().second <= 4)
                labels.back().second = x;
            else
                labels.emplace_back(x, x);
        }
        const std::string where = std::string(c.frames ? "frames " : "time code ") +
                                  std::to_string(c.viewStart) + "-" + std::to_string(c.viewEnd);
        EXPECT_GE(labels.size(), 3u) << where;
        for (const auto& [left, right] : labels)
            EXPECT_LE(right - left + 1, widest) << where << " at x " << left;
        panel.reset();
    }
}

TEST_F(TrackArea, PressesOffTheBarsAndControlClicksSelectTheRowOnly) {
    track("A", "P0-29 T30-59 P60-89");
    track("B", "P0-29");
    open();
    click(middleOf(0, 0));
    ASSERT_TRUE(bar(0, 0)->isSelected());
    // Off the bars of row 1: that row alone is selected, no bar anywhere.
    click(vlPoint(LumiTrackArea::kLayerColumnWidth + 700, LumiTrackArea::kRowsTop + 25));
    EXPECT_TRUE(area().rows().row(1)->track()->isActive());
    EXPECT_FALSE(area().rows().row(0)->track()->isActive());
    EXPECT_FALSE(bar(0, 0)->isSelected());
    // Control on a bar: its row, no bar, and no drag.
    const vlPoint from = middleOf(0, 2);
    vlEvent down = mouse(from, false, false, true);
    area().onMouseDown(down);
    vlEvent move = mouse(vlPoint(from.x() + 100, from.y()), false, false, true);
    area().onMouseMove(move);
    area().onMouseUp(move);
    EXPECT_TRUE(area().rows().row(0)->track()->isActive());
    EXPECT_FALSE(bar(0, 2)->isSelected());
    EXPECT_EQ(spans(0), "P0-29 T30-59 P60-89");
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(TrackArea, AnAltDragOfAnEndStretchesTheSelectionAboutItsOtherEnd) {
    track("Logo", "P0-9 P10-19 P20-29");
    open();
    click(middleOf(0, 0));
    click(middleOf(0, 1), true);
    ASSERT_TRUE(bar(0, 1)->isSelected());
    // The start zone of the first selected bar, Alt held: the run 0..19 shrinks towards 19.
    const vlRect r = area().barRect(0, 0);
    drag(vlPoint(r.left() + 1, r.top() + 5), vlPoint(r.left() + 101, r.top() + 5), false, true);
    EXPECT_EQ(spans(0), "P9-14 P15-19 P20-29");  // half as long, as the manager rounds it
    EXPECT_EQ(undoLevels(), 1);
    undo();
    EXPECT_EQ(spans(0), "P0-9 P10-19 P20-29");
}

TEST_F(TrackArea, LockedTracksRefuseEveryPress) {
    AnimTrack* t = track("Logo", "P0-29 T30-59 P60-89");
    t->setLockState(0);
    open();
    const vlPoint from = middleOf(0, 2);
    drag(from, vlPoint(from.x() + 100, from.y()));
    EXPECT_EQ(spans(0), "P0-29 T30-59 P60-89");
    EXPECT_FALSE(bar(0, 2)->isSelected());
    EXPECT_EQ(undoLevels(), 0);
}

TEST_F(TrackArea, ArrowKeysStepTheSelectionAlongTheRow) {
    track("Logo", "P0-29 T30-59 P60-89");
    open();
    click(middleOf(0, 1));
    const auto press = [&](uint32_t key, bool shift = false) {
        vlEvent e;
        e.key = key;
        e.shift = shift;
        return area().onKeyDown(e);
    };
    EXPECT_TRUE(press(kKeyRight));
    EXPECT_TRUE(bar(0, 2)->isSelected());
    EXPECT_FALSE(bar(0, 1)->isSelected());
    EXPECT_TRUE(press(kKeyLeft, true));
    EXPECT_TRUE(bar(0, 1)->isSelected());
    EXPECT_TRUE(bar(0, 2)->isSelected());
    EXPECT_EQ(undoLevels(), 0);
    // Nothing selected: the keys are left to others.
    manager.clearTimelineSelection(nullptr);
    EXPECT_FALSE(press(kKeyRight));
}

TEST_F(TrackArea, DeleteTakesOneUndoLevelBeforeTheSegmentsGo) {
    track("Logo", "P0-29 T30-59 P60-89");
    open();
    click(middleOf(0, 2));
    vlEvent key;
    key.key = kKeyDelete;
    EXPECT_TRUE(area().onKeyDown(key));
    EXPECT_EQ(spans(0), "P0-29");
    EXPECT_EQ(undoLevels(), 1);
    undo();
    EXPECT_EQ(spans(0), "P0-29 T30-59 P60-89");
}

TEST_F(TrackArea, RenamingStoresOnlyAnEditedTextAndKeepsLongDescriptions) {
    const std::string longName(200, 'n');
    struct Case {
        std::string typed;  // empty: left as it opened
        std::string stored;
    };
    const Case cases[] = {
        {"", longName},                                  // unedited: never cut to a field's size
        {std::string(100, 'x'), std::string(100, 'x')},  // longer than 63 characters, kept whole
        {"say \"hi\"", "say 'hi'"},                      // the description's own rules apply
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        AnimTrack* t = track("Logo", "P0-29 T30-59 P60-89");
        t->segmentAt(2)->setDescription(longName.c_str());
        open();
        click(middleOf(0, 0));
        vlEvent twice = mouse(middleOf(0, 2));
        area().onDoubleClick(twice);
        ASSERT_TRUE(area().renaming());
        EXPECT_FALSE(bar(0, 0)->isSelected());
        EXPECT_EQ(area().renameField()->getText(), longName);
        if (!c.typed.empty()) area().renameField()->setText(c.typed.c_str());
        vlEvent committed;
        committed.id = LumiTrackArea::kRenameId;
        committed.value = 1;
        area().onCommand(committed);
        EXPECT_FALSE(area().renaming());
        EXPECT_EQ(std::string(manager.sceneTrackAt(0)->segmentAt(2)->description()), c.stored);
    }
}

TEST_F(TrackArea, APressOnABarCommitsAnOpenRename) {
    track("Logo", "P0-29 T30-59 P60-89");
    open();
    vlEvent twice = mouse(middleOf(0, 1));
    area().onDoubleClick(twice);
    area().renameField()->setText("fly in");
    click(middleOf(0, 0));
    EXPECT_FALSE(area().renaming());
    EXPECT_EQ(std::string(manager.sceneTrackAt(0)->segmentAt(1)->description()), "fly in");
}

// A double click on a row's free frames, or the Add Pose command (over a bar, where a double
// click renames).
TEST_F(TrackArea, AddPosePlacesASecondLongPoseWithOneUndoLevelAfterItsChecks) {
    struct Case {
        const char* spans;
        int frame;  // where the double click lands
        const char* expected;
        int levels;
        const char* message;
        int type = AnimTrack::kObjectTrack;
    };
    const Case cases[] = {
        // After the last pose: one second of frames, joined by a transition.
        {"P0-29", 60, "P0-29 T30-59 P60-89", 1, ""},
        // A gap too short for a second: the pose stops before the next segment.
        {"P0-29 P70-89", 50, "P0-29 T30-49 P50-69 P70-89", 1, ""},
        // Inside a transition (the command): it is split around the new pose, which runs a
        // second and a frame; on a light track two frames.
        {"P0-9 T10-89 P90-99", 40, "P0-9 T10-39 P40-71 T72-89 P90-99", 1, ""},
        {"P0-9 T10-89 P90-99", 40, "P0-9 T10-39 P40-41 T42-89 P90-99", 1, "",
         AnimTrack::kLightTrack},
        // On a pose: refused before anything is recorded.
        {"P0-29 T30-59 P60-89", 70, "P0-29 T30-59 P60-89", 0, "\rYou cannot place a pose here."},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        track("Logo", c.spans, c.type);
        open();
        manager.setSceneCurrentFrame(c.frame);
        panel->setCurrentFrame(c.frame, false);
        const vlRect r = area().barRect(0, 0);
        const int x = LumiTrackArea::kLayerColumnWidth + 1 +
                      static_cast<int>(c.frame * (area().rowWidth() - 2) / 100.0) + 3;
        int row = -1;
        int bar = -1;
        area().hitTest(x, r.top() + 5, &row, &bar);
        if (bar < 0) {
            vlEvent twice = mouse(vlPoint(x, r.top() + 5));
            area().onDoubleClick(twice);
        } else {
            manager.selectTrackRows(area().rows().row(0), 0, false, false);
            panel->sendCommand(LumiAnimTimelinePanel::kAddPose, 5, kEventCommand);
        }
        EXPECT_EQ(spans(0), c.expected) << c.spans << " at " << c.frame;
        EXPECT_EQ(undoLevels(), c.levels) << c.spans;
        EXPECT_EQ(alert(), c.message) << c.spans;
        if (c.levels == 1) {
            undo();
            EXPECT_EQ(spans(0), c.spans);
        }
    }
}

// Rows never outlive their tracks: a track deleted behind the timeline's back (as a merge into
// the scene or an undo does it) and a closing project leave no row that paints, plays, takes a
// click or a key from freed memory (the address sanitizer watches).
TEST_F(TrackArea, RowsLetGoOfDeletedTracksAndOfTheirScene) {
    AnimTrack* doomed = track("Doomed", "P0-29 T30-59 P60-89");
    track("Kept", "P0-49");
    open();
    ASSERT_EQ(area().rows().rowCount(), 2);
    const auto useTheTimeline = [&] {
        picture();
        area().onIdle();
        panel->playCommand(LumiAnimTimelinePanel::kPlayStop);
        clock.now += 200;
        panel->tickUnlessSuspended();
        panel->stopPlayback();
        click(vlPoint(LumiTrackArea::kLayerColumnWidth + 100, area().rowTop(0) + 10));
        vlEvent right;
        right.key = kKeyRight;
        area().onKeyDown(right);
        picture();
    };
    click(middleOf(0, 1));
    ASSERT_TRUE(bar(0, 1)->isSelected());
    delete doomed;
    useTheTimeline();
    ASSERT_EQ(area().rows().rowCount(), 1);
    EXPECT_STREQ(area().rows().row(0)->track()->displayName(), "Kept");
    EXPECT_EQ(area().layerList()->rowCount(false), 1);

    // A closing project: the panel lets go of the rows before the scene goes.
    ProjectPanel* hook = projectPanel(kTimelinePanel);
    ASSERT_NE(hook, nullptr);
    hook->run(PanelStep::reset, 0);
    EXPECT_EQ(area().rows().rowCount(), 0);
    scene = std::make_unique<SceneX>();
    useTheTimeline();
    EXPECT_EQ(area().rows().rowCount(), 0);

    // The next scene's rows, then its track deleted with its node, as an undo of the whole scene
    // does it, with nothing told.
    AnimTrack* next = track("Next", "P0-29 T30-59 P60-89");
    panel->refreshPanel();
    ASSERT_EQ(area().rows().rowCount(), 1);
    delete next->node();
    delete next;
    useTheTimeline();
    EXPECT_EQ(area().rows().rowCount(), 0);
    EXPECT_EQ(area().layerList()->rowCount(false), 0);
}

}  // namespace track_area_test
