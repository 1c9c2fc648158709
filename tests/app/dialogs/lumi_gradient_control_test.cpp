// The gradient stop control driven by synthetic mouse events as in the editor (529 x 97): where
// stops sit and what a click finds, adding, selecting, dragging, duplicating, spreading, dragging
// off and back, rubber bands, the keyboard operations, the colour dialog and what the parent hears.

#include "app/dialogs/lumi_gradient_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "tests/support/started_program.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"

namespace lumi_gradient_control_test {

using Reports = std::vector<std::string>;

// Builds an unselected stop from 16-bit channels, 0xFFFF being full. An opacity stop keeps its
// opacity as a grey, with three equal channels.
ColorStop stopOf(uint16_t r, uint16_t g, uint16_t b, double position, bool opacity = false) {
    ColorStop s(opacity);
    s.setRGB(r, g, b);
    s.position = position;
    return s;
}

// The colour dialog's stand-in: answers gChosen, or cancels when gAccept is false.
bool gAccept = true;
// Eight bits per channel, unlike the 16 of a stop.
plat::Rgb gChosen{255, 0, 0};
int gDialogRuns = 0;
// The colour chooser's stand-in: counts its runs and answers as told.
class FakeDialog : public ColorChooser {
  public:
    // Ignores the parent, the starting colour and the custom colours. On cancel it returns false
    // and leaves *chosen untouched, so a caller that ignored the result would show up in the
    // cancelled case.
    bool chooseColor(vlWindow*, plat::Rgb, std::array<uint32_t, 16>&, plat::Rgb* chosen) override {
        ++gDialogRuns;
        if (gAccept) *chosen = gChosen;
        return gAccept;
    }
};
// Global, so it outlives every control and fixture while it is installed as the chooser.
FakeDialog fakeDialog;
// The program's own chooser, held from SetUp to TearDown.
ColorChooser* keptChooser = nullptr;

class GradientControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        started_program::start();
        // Drops any button or key state that an earlier test left behind.
        plat::resetInputState();
        gradient_.clearStops();
        gradient_.interpType = Gradient::interpRGB;
        gradient_.interpSmoothness = 0.0;
        // Black to white under full opacity: halfway along, the colour is mid grey, which the
        // tests for added stops rely on.
        gradient_.addStop(false, stopOf(0, 0, 0, 0.0));
        gradient_.addStop(false, stopOf(0xFFFF, 0xFFFF, 0xFFFF, 1.0));
        gradient_.addStop(true, stopOf(0xFFFF, 0xFFFF, 0xFFFF, 0.0, true));
        gradient_.addStop(true, stopOf(0xFFFF, 0xFFFF, 0xFFFF, 1.0, true));
        // The rectangle is given by its edges: 532 - 3 = 529 wide and 291 - 194 = 97 high. The 20
        // is the control's id, the number before "=" in every report.
        control_ = std::make_unique<LumiGradient>(vlRect(3, 194, 532, 291), &parent_, 20, nullptr);
        control_->setGradient(&gradient_);
        // Anything reported while the gradient was being set is dropped, so each test starts with
        // an empty list.
        parent_.reports.clear();
        keptChooser = colorChooser();
        setColorChooser(&fakeDialog);
        gAccept = true;
        gDialogRuns = 0;
    }
    void TearDown() override { setColorChooser(keptChooser); }

    vlEvent at(int x, int y, bool shift = false, bool alt = false) {
        vlEvent e = mouseAt(control_.get(), x, y);
        e.shift = shift;
        e.alt = alt;
        return e;
    }
    void press(int x, int y, bool shift = false, bool alt = false) {
        vlEvent e = at(x, y, shift, alt);
        control_->onMouseDown(e);
    }
    // Moves and releases carry no modifier keys. The Alt and Shift tests set them on the press
    // alone, so the control must remember there what kind of drag it is.
    void move(int x, int y) {
        vlEvent e = at(x, y);
        control_->onMouseMove(e);
    }
    void release(int x, int y) {
        vlEvent e = at(x, y);
        control_->onMouseUp(e);
    }
    // Asks the control for the pixel of a position, so the tests press exactly where it puts the
    // marker.
    int xOf(double p) const { return control_->positionToX(p); }
    // Reads the gradient the control is editing, in row order, so a changed order shows as well as
    // changed values.
    std::vector<double> positions(bool opacity) const {
        std::vector<double> out;
        for (const ColorStop& s : gradient_.stops(opacity))
            out.push_back(s.position);
        return out;
    }
    std::vector<bool> selection(bool opacity) const {
        std::vector<bool> out;
        for (const ColorStop& s : gradient_.stops(opacity))
            out.push_back(s.selected);
        return out;
    }

    // Declared before control_, which points to both the parent and the gradient: members are
    // destroyed in reverse order, so the control goes first.
    ReportingParent parent_{vlRect(0, 0, 544, 687)};
    Gradient gradient_;
    std::unique_ptr<LumiGradient> control_;
};

TEST_F(GradientControlTest, StopsSitOnTheBarEndsAndClicksMapBack) {
    EXPECT_EQ(control_->barWidth(), 505);
    EXPECT_EQ(control_->barHeight(), 33);
    EXPECT_EQ(xOf(0.0), 12);
    // The bar covers pixels 12 to 516, which makes 505, and position 1.0 sits on the last of them.
    EXPECT_EQ(xOf(1.0), 516);
    struct Case {
        int x;
        double position;
    };
    // A click maps to (x - 12) / 505, limited to 0 and 1. So 264 gives 252 / 505, and the last
    // pixel, 516, gives 504 / 505; only 517 reaches 1.0. Mapping a position to a pixel and back
    // can thus lose up to a pixel.
    for (const Case& c : {Case{0, 0.0}, Case{12, 0.0}, Case{13, 1.0 / 505}, Case{264, 252.0 / 505},
                          Case{516, 504.0 / 505}, Case{517, 1.0}, Case{600, 1.0}})
        EXPECT_DOUBLE_EQ(control_->xToPosition(c.x), c.position) << c.x;
    // Colour markers answer in y 13 to 30, transparency markers in 67 to 84.
    struct Hit {
        int x, y, color, opacity;
    };
    // A marker answers up to 6 pixels to either side of its centre: 18 still finds the stop at 12
    // and 19 does not, while 510 finds the one at 516. The y limits belong to the marker, and -1
    // means no stop.
    for (const Hit& h : {Hit{12, 13, 0, -1}, Hit{18, 30, 0, -1}, Hit{19, 20, -1, -1},
                         Hit{12, 31, -1, -1}, Hit{510, 20, 1, -1}, Hit{12, 67, -1, 0},
                         Hit{516, 84, -1, 1}, Hit{516, 85, -1, -1}, Hit{12, 66, -1, -1}}) {
        EXPECT_EQ(control_->hitColorStop(h.x, h.y), h.color) << h.x << "," << h.y;
        EXPECT_EQ(control_->hitOpacityStop(h.x, h.y), h.opacity) << h.x << "," << h.y;
    }
}

TEST_F(GradientControlTest, PaintShowsTheBarTheMarkersAndTheLabels) {
    plat::Surface* s = paintedSurface(control_.get());
    ASSERT_NE(s, nullptr);
    ASSERT_NE(control_->barPicture(), nullptr);
    EXPECT_EQ(control_->barPicture()->width(), 505);
    EXPECT_EQ(control_->barPicture()->height(), 33);
    EXPECT_EQ(s->pixel(12, 40), (plat::Rgb{0, 0, 0}));
    EXPECT_EQ(s->pixel(516, 40), (plat::Rgb{255, 255, 255}));
    EXPECT_EQ(s->pixel(200, 5).r, s->pixel(2, 2).r) << "background away from the label";
    // An unselected marker is white inside its outline; a selected one black.
    EXPECT_EQ(s->pixel(516 - 5, 20), (plat::Rgb{0, 0, 0})) << "outline";
    EXPECT_EQ(s->pixel(516 + 1, 15 + 4), (plat::Rgb{255, 255, 255})) << "white swatch";
    gradient_.colorStops[1].selected = true;
    // The flag was set directly in the gradient, behind the control's back; this makes the control
    // take note of it before it paints again.
    control_->syncCurrentStops();
    s = paintedSurface(control_.get());
    EXPECT_EQ(s->pixel(516 - 4, 28 - 4), (plat::Rgb{0, 0, 0})) << "selected fill";
    // Without a gradient only the frame, ticks and labels.
    LumiGradient bare(vlRect(0, 0, 529, 97), &parent_, 21, nullptr);
    s = paintedSurface(&bare);
    EXPECT_EQ(bare.barPicture(), nullptr);
    // With no gradient there is no bar, so a pixel inside the bar's area matches the background to
    // its left.
    EXPECT_EQ(s->pixel(12, 40), s->pixel(2, 40));
}

TEST_F(GradientControlTest, ClickingAddsSelectsAndReports) {
    // An empty spot of the colour row: a stop of the colour the bar already had there.
    press(xOf(0.5), 20);
    release(xOf(0.5), 20);
    ASSERT_EQ(gradient_.colorStops.size(), 3u);
    const ColorStop& added = gradient_.colorStops[1];
    // One pixel is 1 / 505, about 0.002, so 0.003 allows for a position that is off by one pixel
    // but not by two.
    EXPECT_NEAR(added.position, 0.5, 0.003);
    EXPECT_NEAR(added.color().rgbRed(), 0x8000, 0x200);
    EXPECT_EQ(selection(false), (std::vector<bool>{false, true, false}));
    // A click that adds a stop reports once, with the value 2, and not again for the release.
    EXPECT_EQ(parent_.reports, (Reports{"20=2"}));

    // A stop clicked and released in place reports 0; shift-click adds, shift again removes.
    parent_.reports.clear();
    press(xOf(0.0), 20);
    release(xOf(0.0), 20);
    EXPECT_EQ(parent_.reports, (Reports{"20=0"}));
    EXPECT_EQ(selection(false), (std::vector<bool>{true, false, false}));
    press(xOf(1.0), 20, true);
    release(xOf(1.0), 20);
    EXPECT_EQ(selection(false), (std::vector<bool>{true, false, true}));
    // A plain click on a selected stop keeps the selection, so that it can be dragged.
    press(xOf(1.0), 20);
    release(xOf(1.0), 20);
    EXPECT_EQ(selection(false), (std::vector<bool>{true, false, true}));
    press(xOf(1.0), 20, true);
    release(xOf(1.0), 20);
    EXPECT_EQ(selection(false), (std::vector<bool>{true, false, false}));
    bool has = false;
    ColorStop current;
    // The caller may pass null for the row it doesn't want; here that is the opacity row.
    control_->getCurrentStops(&has, &current, nullptr, nullptr);
    EXPECT_TRUE(has);
    EXPECT_EQ(current.position, 0.0);

    // An opacity stop from the transparency row takes the opacity there.
    gradient_.opacityStops[1].setRGB(0, 0, 0);
    press(xOf(0.5), 75);
    release(xOf(0.5), 75);
    ASSERT_EQ(gradient_.opacityStops.size(), 3u);
    EXPECT_NEAR(gradient_.opacityStops[1].color().rgbRed(), 0x8000, 0x200);
}

TEST_F(GradientControlTest, DraggingMovesReordersAndReportsOnce) {
    gradient_.addStop(false, stopOf(0xFFFF, 0, 0, 0.25));
    // Needed after a stop is added directly to the gradient, so that the control works with the
    // current stops.
    control_->syncCurrentStops();
    press(xOf(0.25), 20);
    move(xOf(0.5), 20);
    move(xOf(0.75), 20);
    // A plain click reports no 1, so the 1 comes from the first move, which turns the press into a
    // drag. Movement reports 0, and the release adds the closing 2 checked below.
    EXPECT_EQ(parent_.reports, (Reports{"20=1", "20=0", "20=0"}));
    // Dragged past the black stop: the rows reorder by position.
    move(5, 20);
    // x = 5 lies left of the bar and is limited to 0.0, so the dragged stop and the black one
    // share a position for a moment.
    EXPECT_EQ(positions(false), (std::vector<double>{0.0, 0.0, 1.0}));
    move(xOf(0.9), 20);
    release(xOf(0.9), 20);
    ASSERT_EQ(gradient_.colorStops.size(), 3u);
    // Index 1 must be the red stop again: the drag has to follow its stop through the reordering
    // and not hold on to an index.
    EXPECT_EQ(gradient_.colorStops[1].color().rgbRed(), 0xFFFF);
    EXPECT_EQ(gradient_.colorStops[1].color().rgbGreen(), 0);
    EXPECT_NEAR(gradient_.colorStops[1].position, 0.9, 0.003);
    EXPECT_EQ(parent_.reports.back(), "20=2");
    // The dragged stop is still the one under the pointer.
    EXPECT_EQ(control_->hitColorStop(xOf(0.9), 20), 1);
}

TEST_F(GradientControlTest, DraggedOffTheRowAStopCanComeBackOrBeDeleted) {
    gradient_.addStop(false, stopOf(0xFFFF, 0, 0, 0.5));
    // Not the 0.5 a stop has after it was dragged off and brought back, so the check below can see
    // the difference.
    gradient_.colorStops[1].midPoint = 0.3;
    control_->syncCurrentStops();
    press(xOf(0.5), 20);
    move(xOf(0.5), 9);
    EXPECT_TRUE(control_->isHeldOff());
    // The stop leaves the gradient as soon as it is off the row, not only on release, so the bar
    // shows the result during the drag.
    EXPECT_EQ(gradient_.colorStops.size(), 2u);
    move(xOf(0.6), 20);
    EXPECT_FALSE(control_->isHeldOff());
    ASSERT_EQ(gradient_.colorStops.size(), 3u);
    const ColorStop& back = gradient_.colorStops[1];
    EXPECT_TRUE(back.selected);
    EXPECT_EQ(back.color().rgbRed(), 0xFFFF);
    // The midpoint of 0.3 is not restored; the stop comes back selected and in its own colour, but
    // with an even midpoint.
    EXPECT_EQ(back.midPoint, 0.5);
    EXPECT_NEAR(back.position, 0.6, 0.003) << "the drag goes on at once";
    // Taken off again at y 9; y 12 lies between the two zones and brings nothing back.
    move(xOf(0.6), 9);
    EXPECT_EQ(gradient_.colorStops.size(), 2u);
    move(xOf(0.6), 12);
    EXPECT_EQ(gradient_.colorStops.size(), 2u) << "hysteresis";
    // Releasing while the stop is off the row makes the removal final.
    release(xOf(0.6), 9);
    EXPECT_EQ(gradient_.colorStops.size(), 2u);
    EXPECT_FALSE(control_->isHeldOff());
    EXPECT_EQ(parent_.reports.back(), "20=2");

    // An opacity stop dragged below its row goes the same way.
    gradient_.addStop(true, stopOf(0x8000, 0x8000, 0x8000, 0.5, true));
    control_->syncCurrentStops();
    press(xOf(0.5), 75);
    move(xOf(0.5), 95);
    EXPECT_EQ(gradient_.opacityStops.size(), 2u);
    move(xOf(0.5), 75);
    EXPECT_EQ(gradient_.opacityStops.size(), 3u);
    release(xOf(0.5), 75);
    EXPECT_EQ(gradient_.opacityStops.size(), 3u);
}

TEST_F(GradientControlTest, DragOffZonesOfBothRows) {
    gradient_.addStop(false, stopOf(0xFFFF, 0, 0, 0.5));
    gradient_.addStop(true, stopOf(0x8000, 0x8000, 0x8000, 0.5, true));
    control_->syncCurrentStops();
    struct Case {
        int pressY, y;
        bool off;
    };
    // Colour row: off above y 10 or below 35; opacity row: off above 62 or below 89.
    const Case cases[] = {{20, 9, true},  {20, 10, false}, {20, 35, false}, {20, 36, true},
                          {75, 61, true}, {75, 62, false}, {75, 89, false}, {75, 90, true}};
    for (const Case& c : cases) {
        press(xOf(0.5), c.pressY);
        move(xOf(0.5), c.y);
        EXPECT_EQ(control_->isHeldOff(), c.off) << c.pressY << " to " << c.y;
        // Brings the stop back before the release, because all cases share one gradient and the
        // next one needs the stop at 0.5 again.
        move(xOf(0.5), c.pressY);
        EXPECT_FALSE(control_->isHeldOff()) << c.pressY << " back";
        release(xOf(0.5), c.pressY);
        EXPECT_EQ(gradient_.colorStops.size(), 3u);
        EXPECT_EQ(gradient_.opacityStops.size(), 3u);
    }
}

TEST_F(GradientControlTest, AltDuplicatesOrSpreadsTheSelection) {
    // A single stop: an unselected twin stays behind.
    gradient_.addStop(false, stopOf(0xFFFF, 0, 0, 0.5));
    control_->syncCurrentStops();
    press(xOf(0.5), 20, false, true);
    move(xOf(0.7), 20);
    release(xOf(0.7), 20);
    // Two end stops, the dragged one and its twin. The twin keeps the exact position, hence the
    // tight tolerance, while the dragged stop is only as exact as a pixel.
    ASSERT_EQ(gradient_.colorStops.size(), 4u);
    EXPECT_NEAR(gradient_.colorStops[1].position, 0.5, 1e-9);
    EXPECT_FALSE(gradient_.colorStops[1].selected);
    EXPECT_NEAR(gradient_.colorStops[2].position, 0.7, 0.003);
    EXPECT_TRUE(gradient_.colorStops[2].selected);

    // Three stops selected, Alt on the leftmost: scaled about the rightmost.
    gradient_.clearStops();
    for (double p : {0.2, 0.5, 0.8}) {
        // The green channel differs with the position, so the three stops are not alike.
        ColorStop s = stopOf(0, static_cast<uint16_t>(p * 60000), 0, p);
        s.selected = true;
        gradient_.addStop(false, s);
    }
    control_->syncCurrentStops();
    struct Case {
        const char* what;
        double to;
        std::vector<double> expected;
    };
    // The pivot is 0.8. Dragging 0.2 to 0.5 shrinks its distance from 0.6 to 0.3, a factor of 0.5,
    // so the stop at 0.5 moves to 0.8 - 0.15 = 0.65. Dragging to 1.0 gives the factor -1/3: 0.5
    // lands on 0.9, and after sorting the pivot comes first.
    const Case cases[] = {
        {"halfway to the pivot halves the distances", 0.5, {0.5, 0.65, 0.8}},
        {"across the pivot mirrors", 1.0, {0.8, 0.9, 1.0}},
    };
    for (const Case& c : cases) {
        // Each case must start from 0.2, 0.5 and 0.8, and the drag changes the gradient in place.
        Gradient start = gradient_;
        press(xOf(0.2), 20, false, true);
        // Computed here and not through xOf, because 1.0 needs pixel 517: xOf(1.0) is 516, which
        // maps back to just under 1.0.
        move(static_cast<int>(12 + c.to * 505), 20);
        const std::vector<double> got = positions(false);
        ASSERT_EQ(got.size(), 3u) << c.what;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 0.004) << c.what << " " << i;
        release(static_cast<int>(12 + c.to * 505), 20);
        gradient_ = start;
        control_->setGradient(&gradient_);
    }
}

TEST_F(GradientControlTest, RubberBandsSelectByRow) {
    gradient_.addStop(false, stopOf(0xFFFF, 0, 0, 0.5));
    gradient_.addStop(true, stopOf(0x8000, 0x8000, 0x8000, 0.5, true));
    control_->syncCurrentStops();
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        bool shift, alt;
        bool preselectWhite;
        std::vector<bool> colors, opacities;
    };
    // The band runs from x 200 to 300 and so reaches only the middle stops, near 264. Its y range
    // picks the rows: 90 to 50 crosses only the transparency markers, 10 to 20 only the colour
    // markers, and 10 to 90 both.
    const Case cases[] = {
        {"below the bar: opacity only",
         200,
         90,
         300,
         50,
         false,
         false,
         false,
         {false, false, false},
         {false, true, false}},
        {"across both rows",
         200,
         10,
         300,
         90,
         false,
         false,
         false,
         {false, true, false},
         {false, true, false}},
        {"plain band replaces",
         200,
         10,
         300,
         20,
         false,
         false,
         true,
         {false, true, false},
         {false, false, false}},
        {"alt band adds",
         200,
         10,
         300,
         20,
         false,
         true,
         true,
         {false, true, true},
         {false, false, false}},
    };
    for (const Case& c : cases) {
        gradient_.clearSelection();
        // The white stop at the right end lies outside every band, so whether it stays selected
        // shows if the band replaced the selection or added to it.
        if (c.preselectWhite) gradient_.colorStops[2].selected = true;
        // The press has to miss both marker rows, as here at y 10 and 90; on an empty spot of a
        // row it would add a stop.
        press(c.x0, c.y0, c.shift, c.alt);
        EXPECT_TRUE(control_->isBanding()) << c.what;
        move(c.x1, c.y1);
        release(c.x1, c.y1);
        EXPECT_FALSE(control_->isBanding()) << c.what;
        EXPECT_EQ(selection(false), c.colors) << c.what;
        EXPECT_EQ(selection(true), c.opacities) << c.what;
    }
}

TEST_F(GradientControlTest, KeyboardOperations) {
    // Next wraps within the colour row.
    gradient_.colorStops[1].selected = true;
    control_->selectNextStop();
    EXPECT_EQ(selection(false), (std::vector<bool>{true, false}));
    // Going back from the first stop wraps to the last, the opposite of the step above.
    control_->selectPreviousStop();
    EXPECT_EQ(selection(false), (std::vector<bool>{false, true}));
    EXPECT_EQ(parent_.reports, (Reports{"20=0", "20=0"}));

    // Nudges stop as a block at the ends.
    gradient_.clearStops();
    for (double p : {0.5, 0.999}) {
        ColorStop s = stopOf(0, 0, static_cast<uint16_t>(p * 1000), p);
        s.selected = true;
        gradient_.addStop(false, s);
    }
    // The stop at 0.999 has only 0.001 of room, so the whole selection moves by 0.001 and the
    // distance between the stops is kept.
    control_->nudgeSelectionRight(0.01, false);
    EXPECT_NEAR(positions(false)[0], 0.501, 1e-12);
    EXPECT_DOUBLE_EQ(positions(false)[1], 1.0);
    // The flag makes the step larger than the 0.1 given: both stops move by 0.501, which is all
    // the room the first one has.
    control_->nudgeSelectionLeft(0.1, true);
    EXPECT_NEAR(positions(false)[0], 0.0, 1e-12);
    EXPECT_NEAR(positions(false)[1], 0.499, 1e-12);

    // Each position p becomes 1 - p and the row is sorted again: 0.499 turns into 0.501 and comes
    // first, 0.0 turns into 1.0.
    control_->reverseStops();
    EXPECT_NEAR(positions(false)[0], 0.501, 1e-12);
    EXPECT_NEAR(positions(false)[1], 1.0, 1e-12);

    // Selects both rows, so the deletion empties the opacity stops too. The bar must still paint
    // without any stop.
    control_->selectAllStops();
    control_->deleteSelectedStops();
    EXPECT_TRUE(gradient_.colorStops.empty());
    EXPECT_TRUE(gradient_.opacityStops.empty());
    plat::Surface* s = paintedSurface(control_.get());
    EXPECT_EQ(s->pixel(100, 40), (plat::Rgb{255, 255, 255})) << "white and opaque";
}

TEST_F(GradientControlTest, DoubleClickPicksAColourStopsColour) {
    struct Case {
        const char* what;
        bool accept;
        uint16_t red;
        int runs;
    };
    // The chosen red of 255 becomes the high byte of the 16-bit channel, 0xFF00 and not 0xFFFF.
    // When cancelled, the dialog still runs once but the stop stays black.
    for (const Case& c : {Case{"pure red", true, 0xFF00, 1}, Case{"cancelled", false, 0, 1}}) {
        // The first case leaves the stop red; without this the cancelled case could not tell an
        // unchanged stop.
        gradient_.colorStops[0].setRGB(0, 0, 0);
        gAccept = c.accept;
        gDialogRuns = 0;
        press(12, 20);
        release(12, 20);
        vlEvent e = at(12, 20);
        control_->onDoubleClick(e);
        EXPECT_EQ(gDialogRuns, c.runs) << c.what;
        EXPECT_EQ(gradient_.colorStops[0].color().rgbRed(), c.red) << c.what;
        EXPECT_EQ(gradient_.colorStops[0].color().rgbGreen(), 0) << c.what;
        // The dialog opened during a mouse press must not leave the control believing that the
        // button is still down.
        EXPECT_FALSE(control_->isPressed()) << c.what;
    }
    // A first click that added a stop keeps the second from opening the dialog.
    gDialogRuns = 0;
    press(xOf(0.5), 20);
    release(xOf(0.5), 20);
    vlEvent e = at(xOf(0.5), 20);
    // The stop under the pointer exists only since the click before, so the double click belongs
    // to adding it and opens nothing.
    control_->onDoubleClick(e);
    EXPECT_EQ(gDialogRuns, 0);
    // Opacity stops open nothing.
    press(12, 75);
    release(12, 75);
    e = at(12, 75);
    control_->onDoubleClick(e);
    EXPECT_EQ(gDialogRuns, 0);
}

}  // namespace lumi_gradient_control_test
