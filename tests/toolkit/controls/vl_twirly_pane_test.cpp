/*
 * Opens, closes, moves and fills collapsible panes of two kinds, titled and compact, and checks
 * rectangles, pictures, reports and painted pixels. A pane keeps an open and a closed rectangle
 * and its window takes one of them, so a change to a stored rectangle need not show in the window
 * at once. Controls made by the pane's adders become children of its contents window and can be
 * found again by id. A click on the twirl goes through the press and release handlers and reports
 * to the parent, whereas opening with showOpen(false) reports nothing.
 */
#include "toolkit/controls/vl_twirly_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_button.h"
#include "toolkit/controls/vl_cap_ed.h"
#include "toolkit/controls/vl_caption.h"
#include "toolkit/controls/vl_control_makers.h"
#include "toolkit/controls/vl_direction_knob.h"
#include "toolkit/controls/vl_divider.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/controls/vl_fill.h"
#include "toolkit/controls/vl_picture_button.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace {

using Reports = std::vector<std::string>;

vlRect boundsOf(vlWindow* w) {
    vlRect r;
    w->bounds(&r);
    return r;
}

// Gives left, top, right and bottom as text, so that a failed comparison prints both rectangles in
// full.
std::string str(const vlRect& r) {
    return std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
           std::to_string(r.right()) + "," + std::to_string(r.bottom());
}

class TwirlyPaneTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::resetInputState(); }
    void click(vlControl* c) {
        // The point is in the control's own coordinates, and 3,3 lies inside even the 10 by 10
        // twirl button.
        vlEvent e = mouseAt(c, 3, 3);
        c->onMouseDown(e);
        c->onMouseUp(e);
    }
    ReportingParent parent{vlRect(0, 0, 400, 400)};
};

TEST_F(TwirlyPaneTest, TitledPaneOpensByItsTwirl) {
    vlTwirlyPane pane(vlRect(0, 0, 200, 120), &parent, 60, "Bevel", false, false, 0);
    EXPECT_TRUE(pane.isHidden());
    EXPECT_EQ(str(boundsOf(&pane)), "0,0,200,15");
    EXPECT_EQ(str(boundsOf(pane.title())), "15,0,205,14");
    EXPECT_EQ(str(boundsOf(pane.twirlButton())), "0,0,10,10");
    // The contents already have the size for the open pane while the window is still 15 high.
    EXPECT_EQ(str(boundsOf(pane.contents())), "5,15,195,119");
    EXPECT_EQ(pane.twirlButton()->chosenPicture(), pictureForResource(1073));
    click(pane.twirlButton());
    EXPECT_TRUE(pane.isOpen());
    EXPECT_EQ(pane.twirlButton()->chosenPicture(), pictureForResource(1075));
    EXPECT_EQ(str(boundsOf(&pane)), "0,0,200,120");
    EXPECT_EQ(parent.reports, Reports{"60=0"});
    click(pane.twirlButton());
    EXPECT_FALSE(pane.isOpen());
    EXPECT_EQ(str(boundsOf(&pane)), "0,0,200,15");
    EXPECT_EQ(parent.reports, (Reports{"60=0", "60=0"}));
}

TEST_F(TwirlyPaneTest, CompactPaneContentsFollowItsState) {
    // The last argument, 20, is the height while closed. The contents sit one pixel inside the
    // pane, which makes their bottom 19 now and 59 once the pane opens to its full 60.
    vlTwirlyPane pane(vlRect(10, 20, 110, 80), &parent, 61, "", false, true, 20);
    EXPECT_EQ(pane.title(), nullptr);
    EXPECT_EQ(str(boundsOf(pane.contents())), "1,1,99,19");
    // With no title bar to hold it, the twirl button is a child of the contents.
    EXPECT_EQ(pane.twirlButton()->parent(), pane.contents());
    EXPECT_EQ(pane.twirlButton()->chosenPicture(), pictureForResource(20636));
    pane.showOpen(false);
    EXPECT_EQ(str(boundsOf(pane.contents())), "1,1,99,59");
    EXPECT_EQ(str(boundsOf(&pane)), "10,20,110,80");
    EXPECT_TRUE(parent.reports.empty());
}

TEST_F(TwirlyPaneTest, HeightsAndMoves) {
    vlTwirlyPane open(vlRect(0, 0, 200, 120), &parent, 62, "Open", true, false, 0);
    // Storing a new open height does not resize a pane that is already open: the window keeps 120
    // until showOpen applies the 80.
    open.setOpenHeight(80);
    EXPECT_EQ(boundsOf(&open).height(), 120);
    open.showOpen(false);
    EXPECT_EQ(boundsOf(&open).height(), 80);

    vlTwirlyPane closed(vlRect(0, 40, 200, 160), &parent, 63, "Closed", false, false, 0);
    // Both stored rectangles move and keep their heights, 15 and 120, so a later opening happens
    // at the new place.
    closed.moveToY(100);
    EXPECT_EQ(str(closed.closedRect()), "0,100,200,115");
    EXPECT_EQ(str(closed.openRect()), "0,100,200,220");
    EXPECT_EQ(str(boundsOf(&closed)), "0,100,200,115");
    closed.setClosedHeight(20);
    // The window keeps its 15 although the stored closed rectangle is now 20 high.
    EXPECT_EQ(boundsOf(&closed).height(), 15);
    EXPECT_EQ(closed.closedRect().height(), 20);
}

TEST_F(TwirlyPaneTest, AddersMakeStandardSizesAndFindThemAgain) {
    vlTwirlyPane pane(vlRect(0, 0, 300, 200), &parent, 64, "Items", true, false, 0);
    vlEditField* field = pane.addEditField(5, 5, 77, "12", 0);
    // The last argument picks between the two standard widths, 135 and 62; the caption's length
    // plays no part in the numbers expected here.
    vlButton* wide = pane.addButton(5, 30, 78, "Apply to All", true);
    vlButton* narrow = pane.addButton(5, 50, 79, "OK", false);
    vlDivider* line = pane.addHorizontalDivider(5, 70, 100);
    pane.addLabel(5, 80, "Depth");
    EXPECT_EQ(boundsOf(field).width(), 33);
    EXPECT_EQ(boundsOf(field).height(), 16);
    EXPECT_EQ(boundsOf(wide).width(), 135);
    EXPECT_EQ(boundsOf(narrow).width(), 62);
    EXPECT_EQ(boundsOf(narrow).height(), 16);
    EXPECT_EQ(field->getText(), "12");
    EXPECT_EQ(field->parent(), pane.contents());
    EXPECT_EQ(pane.itemCount(), 5u);
    // The field's command id is 0: it is found by its window id.
    EXPECT_EQ(pane.findItem(77), field);
    EXPECT_EQ(pane.findItem(78), wide);
    // 5 is a position used above and no control's id, so the search finds nothing.
    EXPECT_EQ(pane.findItem(5), nullptr);
    // The divider takes the contents' grey and its darker shade.
    EXPECT_EQ(line->color()->rgbRed(), 32767);
    // 21844 is two thirds of 32767, rounded down.
    EXPECT_EQ(line->shadeColor()->rgbRed(), 21844);
    ASSERT_NE(wide->backgroundColor(), nullptr);
    EXPECT_EQ(wide->backgroundColor()->rgbRed(), 32767);
}

TEST_F(TwirlyPaneTest, CompoundAddersPlaceTheirControlsAndColourThem) {
    vlTwirlyPane pane(vlRect(0, 0, 300, 400), &parent, 64, "Items", true, false, 0);
    // The x passed in is the left edge of the field itself; the caption goes to its left and ends
    // at 60. The wide kind has a field of 48 pixels in place of 33, so its arrows begin at 60 + 48
    // = 108.
    vlCapEd* narrow = pane.addCapEd(60, 200, 40, 83, "Depth", 2.5, 1, 10);
    vlCapEd* wide = pane.addWideCapEd(60, 220, 40, 84, "Width", 0, 1, 10);
    vlDirectionKnob* knob = pane.addKnob(5, 240, 85, "Angle", 30, 90, true);
    vlFill* fill = pane.addFill(5, 290, 50, 20);
    // The knob 135 x 40.
    const struct {
        vlWindow* control;
        vlRect bounds;
    } placed[] = {{narrow->field(), vlRect(60, 200, 93, 217)},
                  {wide->field(), vlRect(60, 220, 108, 237)},
                  {knob, vlRect(5, 240, 140, 280)},
                  {fill, vlRect(5, 290, 55, 310)}};
    for (const auto& p : placed)
        EXPECT_EQ(str(boundsOf(p.control)), str(p.bounds)) << p.control->className();
    // A labelled field counts as one item although it is made of a caption, a field and arrows.
    EXPECT_EQ(pane.itemCount(), 4u);
    for (int id = 83; id <= 85; ++id)
        EXPECT_NE(pane.findItem(id), nullptr) << id;
    // The labelled field: caption left of the field, numbers only, arrows beside it.
    EXPECT_EQ(boundsOf(narrow->caption()).right(), 60);
    EXPECT_FALSE(narrow->captionAbove());
    EXPECT_EQ(narrow->field()->getText(), "2.5");
    EXPECT_EQ(boundsOf(wide->arrows()).left(), 108);
    // The knob with its two fields and both angles.
    EXPECT_TRUE(knob->hasTwoHandles());
    EXPECT_NE(knob->secondField(), nullptr);
    EXPECT_EQ(knob->secondAngle(), 90);
    // The fill is an outline in the line grey; every control is on the contents' grey.
    EXPECT_TRUE(fill->outlineOnly());
    EXPECT_EQ(fill->fillColor()->rgbRed(), paneLineColor().rgbRed());
    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // pointers to different classes.
    for (vlWindow* w : {static_cast<vlWindow*>(narrow->field()), static_cast<vlWindow*>(knob),
                        static_cast<vlWindow*>(fill)}) {
        ASSERT_NE(w->backgroundColor(), nullptr) << w->className();
        EXPECT_EQ(w->backgroundColor()->rgbRed(), 32767) << w->className();
    }
    EXPECT_EQ(narrow->field()->parent(), pane.contents());
}

// A titled pane hands a child's command on to its own parent, while a compact pane keeps it.
TEST_F(TwirlyPaneTest, CommandsGoOnFromTitledPanesOnly) {
    vlTwirlyPane titled(vlRect(0, 0, 300, 100), &parent, 65, "Titled", true, false, 0);
    vlButton* b = titled.addButton(5, 5, 80, "Go", false);
    click(b);
    EXPECT_EQ(parent.reports, Reports{"80=0"});
    // Emptied so that the last check sees just what the compact pane lets through.
    parent.reports.clear();
    vlTwirlyPane compact(vlRect(0, 100, 300, 200), &parent, 66, "", true, true, 20);
    vlButton* c = compact.addButton(20, 5, 81, "Go", false);
    click(c);
    EXPECT_TRUE(parent.reports.empty());
}

TEST_F(TwirlyPaneTest, EtchedFrameShowsWhileOpenOrCompact) {
    struct Case {
        const char* what;
        bool open, compact;
        vlPoint dark;
        bool framed;
    };
    // Row 14 is the last row of a closed titled pane and the row just above the contents of an
    // open one, so the same point tells the two states apart. A compact pane has its frame along
    // row 0 even when closed.
    const Case cases[] = {
        {"titled closed", false, false, vlPoint(50, 14), false},
        {"titled open", true, false, vlPoint(50, 14), true},
        {"compact closed", false, true, vlPoint(50, 0), true},
    };
    for (const Case& c : cases) {
        vlTwirlyPane pane(vlRect(0, 0, 200, 100), &parent, 67, "Frame", c.open, c.compact, 20);
        // A new pane starts hidden, so it is shown before it is painted.
        pane.show();
        plat::Surface* s = paintedSurface(&pane);
        ASSERT_NE(s, nullptr);
        const bool dark = s->pixel(c.dark.x(), c.dark.y()) == plat::Rgb{102, 102, 102};
        EXPECT_EQ(dark, c.framed) << c.what;
    }
}

}  // namespace
