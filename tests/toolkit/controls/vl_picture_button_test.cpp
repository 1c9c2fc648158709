/*
 * Checks the picture button and the controls tested beside it: a three-state button, a pair of
 * spin halves that step an edit field, and a dropper that picks a colour from the screen. Events
 * are built relative to the control and passed straight to its handlers, after which the chosen
 * picture, the painted pixels or the parent's reports are compared. Pictures are named by resource
 * id and come from a shared cache, so equal ids can be compared by the picture they give. The spin
 * and dropper fixtures build on the button's fixture and share its parent.
 */
#include "toolkit/controls/vl_picture_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/native_window.h"
#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_edit_field.h"
#include "toolkit/vl_event.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace {

using Reports = std::vector<std::string>;

// Six distinct bitmaps for the six slots.
constexpr int kNormal = 22004, kHover = 22005, kDown = 22006, kDownHover = 22007, kPressed = 22008,
              kDisabled = 22009;

class PictureButtonTest : public ::testing::Test {
  protected:
    void SetUp() override { plat::resetInputState(); }
    ReportingParent parent{vlRect(0, 0, 300, 200)};
};

// The numbers in the setters do not follow the order of the states: 4 is hover and 5 is pressed,
// while 2 and 3 are the down pair.
void setAll(vlPictureButton& b) {
    b.setPicture1(kNormal);
    b.setPicture4(kHover);
    b.setPicture2(kDown);
    b.setPicture3(kDownHover);
    b.setPicture5(kPressed);
    b.setPicture6(kDisabled);
}

TEST_F(PictureButtonTest, PictureByState) {
    // The flags are applied in a fixed order: down, press inside, pointer move, disable. "Held
    // outside" is therefore a press that began on the button and left it, and it shows the normal
    // picture. Disabled wins over hover, and a state without a picture of its own falls back to
    // the normal one.
    struct Case {
        const char* what;
        bool down, over, held, disabled, onlyNormal;
        int expected;
    };
    const Case cases[] = {
        {"normal", false, false, false, false, false, kNormal},
        {"hover", false, true, false, false, false, kHover},
        {"pressed", false, true, true, false, false, kPressed},
        {"held outside", false, false, true, false, false, kNormal},
        {"down", true, false, false, false, false, kDown},
        {"down hover", true, true, false, false, false, kDownHover},
        {"disabled", false, true, false, true, false, kDisabled},
        {"only normal, hover", false, true, false, false, true, kNormal},
        {"only normal, down", true, false, false, false, true, kNormal},
        {"only normal, disabled", false, false, false, true, true, kNormal},
    };
    for (const Case& c : cases) {
        vlPictureButton b(vlRect(10, 10, 40, 30), &parent, 7, 0, 0, 0, 0, 0);
        if (c.onlyNormal)
            b.setPicture1(kNormal);
        else
            setAll(b);
        if (c.down) b.setDown();
        vlEvent in = mouseAt(&b, 5, 5), out = mouseAt(&b, 100, 5);
        if (c.held) b.onMouseDown(in);
        b.onMouseMove(c.over ? in : out);
        // Disabling comes last because a disabled button does not respond to a press.
        if (c.disabled) b.disable();
        EXPECT_EQ(b.chosenPicture(), pictureForResource(c.expected)) << c.what;
    }
}

// A button names its six pictures but makes each only when it is first shown: the program's
// start draws the pictures of the buttons on screen, not every state of every button.
TEST_F(PictureButtonTest, PicturesAreMadeWhenFirstShown) {
    // Earlier tests may have filled the shared cache, and the counts below start from zero.
    freePictureCache();
    vlPictureButton b(vlRect(10, 10, 40, 30), &parent, 7, 0, 0, 0, 0, 0);
    setAll(b);
    EXPECT_EQ(cachedResourcePictureCount(), 0);
    EXPECT_EQ(b.chosenPicture(), pictureForResource(kNormal));
    // The comparison above asks for the same id as the button does, so it adds no second entry.
    EXPECT_EQ(cachedResourcePictureCount(), 1);
    b.setDown();
    EXPECT_EQ(b.chosenPicture(), pictureForResource(kDown));
    EXPECT_EQ(b.downPicture(), pictureForResource(kDown));
    EXPECT_EQ(cachedResourcePictureCount(), 2);
    // A new id replaces the one made.
    b.setPicture2(kPressed);
    EXPECT_EQ(b.chosenPicture(), pictureForResource(kPressed));
    // The picture for kDown stays in the cache after the slot is given a new id, so the count goes
    // from 2 to 3.
    EXPECT_EQ(cachedResourcePictureCount(), 3);
}

TEST_F(PictureButtonTest, PictureIsCentredInTheBoxWithOffsets) {
    // 10 x 16 picture in a 30 x 20 button: (10, 2); in a 20 x 20 box moved by (3, -1): (8, 1).
    // Its light top line starts in its fourth column.
    vlPictureButton plain(vlRect(0, 0, 30, 20), &parent, 7, 0, 0, 0, 0, 0);
    plain.setPicture1(kNormal);
    plat::Surface* s = paintedSurface(&plain);
    ASSERT_NE(s, nullptr);
    // The light line starts three columns into the picture, so at 10 + 3 = 13 here and 8 + 3 = 11
    // in the moved box. The pixel one row higher must differ, which pins the top edge.
    EXPECT_EQ(s->pixel(13, 2), (plat::Rgb{235, 235, 235}));
    EXPECT_NE(s->pixel(13, 1), (plat::Rgb{235, 235, 235}));
    // The last four arguments are the offset and the box size. A box of 0 by 0, as above, centres
    // in the whole button.
    vlPictureButton boxed(vlRect(0, 40, 30, 60), &parent, 7, 0, 3, -1, 20, 20);
    boxed.setPicture1(kNormal);
    s = paintedSurface(&boxed);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixel(11, 1), (plat::Rgb{235, 235, 235}));
    EXPECT_NE(s->pixel(11, 0), (plat::Rgb{235, 235, 235}));
}

TEST_F(PictureButtonTest, ClicksAndDoubleClicksReport) {
    vlPictureButton b(vlRect(10, 10, 40, 30), &parent, 7, 0, 0, 0, 0, 0);
    vlEvent in = mouseAt(&b, 5, 5), out = mouseAt(&b, 100, 5);
    b.onMouseDown(in);
    b.onMouseUp(in);
    EXPECT_EQ(parent.reports, Reports{"7=0"});
    // Released outside: nothing.
    b.onMouseDown(in);
    b.onMouseMove(out);
    b.onMouseUp(out);
    EXPECT_EQ(parent.reports, Reports{"7=0"});
    // A click does not latch the button.
    EXPECT_FALSE(b.isDown());

    parent.reports.clear();
    b.setReportsDoubleClick(true);
    b.setPreNotifies(true);
    b.onMouseDown(in);
    b.onDoubleClick(in);
    // The announcement comes first, then the click's 0, then the double click's 1, although no
    // release was sent in between.
    EXPECT_EQ(parent.reports, (Reports{"7=-12345", "7=0", "7=1"}));

    // Notify-on-press reports at the press and not again at the release.
    parent.reports.clear();
    b.setPreNotifies(false);
    b.setExtraFlag(true);
    b.onMouseDown(in);
    EXPECT_EQ(parent.reports, Reports{"7=0"});
    b.onMouseUp(in);
    EXPECT_EQ(parent.reports, Reports{"7=0"});

    parent.reports.clear();
    b.disable();
    b.onMouseDown(in);
    b.onMouseUp(in);
    EXPECT_TRUE(parent.reports.empty());
}

TEST_F(PictureButtonTest, SettingTheSameIdDoesNotRedraw) {
    vlPictureButton b(vlRect(10, 10, 40, 30), &parent, 7, 0, 0, 0, 0, 0);
    b.setPicture1(kNormal);
    // Clears the mark left by the first set, so that the next check sees just the effect of
    // setting the same id again.
    b.setNeedsRedraw(false);
    b.setPicture1(kNormal);
    EXPECT_FALSE(b.needsRedraw());
    b.setPicture1(kHover);
    EXPECT_TRUE(b.needsRedraw());
}

TEST_F(PictureButtonTest, ThreeStateButtonReportsEveryReleaseAndCycles) {
    vlTriPictureButton b(vlRect(10, 10, 40, 30), &parent, 8);
    b.setState0Picture(kNormal);
    b.setState1Picture(kHover);
    b.setState2Picture(kDown);
    b.setDisabledPicture(kDisabled);
    // The button starts in state 0, so the first step shows state 1 and the third wraps round to
    // state 0.
    const int expected[] = {kHover, kDown, kNormal};
    for (int want : expected) {
        b.cycleState();
        EXPECT_EQ(b.chosenPicture(), pictureForResource(want));
    }
    vlEvent in = mouseAt(&b, 5, 5), out = mouseAt(&b, 100, 5);
    b.onMouseDown(in);
    b.onMouseMove(out);
    b.onMouseUp(out);
    // Unlike the plain button, this one reports even when the release falls outside it.
    EXPECT_EQ(parent.reports, Reports{"8=0"});
    b.disable();
    EXPECT_EQ(b.chosenPicture(), pictureForResource(kDisabled));
}

class SpinTest : public PictureButtonTest {
  protected:
    vlEditField field{vlRect(0, 0, 40, 16),
                      &parent,
                      55,
                      true,
                      false,
                      false,
                      false,
                      false,
                      false,
                      false,
                      false,
                      false};
    // Steps of 1 and -1, or 10 and -10 with Shift. The field is declared first because the spin
    // control is given its address.
    vlScrollButton spin{vlRect(50, 0, 60, 17), &parent, 56, &field, 1.0, -1.0, 10.0, -10.0};
};

TEST_F(SpinTest, HalvesStepTheField) {
    // The control is 17 rows tall: rows 0 to 8 step up and rows 9 to 16 step down. With Shift, "5"
    // becomes 15 at row 0 and -5 at row 16. Parentheses around a number are dropped and do not
    // make it negative: "(12.5)" gives 13.5.
    struct Case {
        const char* start;
        int row;
        bool shift;
        const char* expected;
    };
    const Case cases[] = {
        {"5", 8, false, "6"},  {"5", 9, false, "4"},         {"5", 0, true, "15"},
        {"5", 16, true, "-5"}, {"(12.5)", 2, false, "13.5"}, {"-2", 3, false, "-1"},
    };
    for (const Case& c : cases) {
        field.setText(c.start);
        parent.reports.clear();
        vlEvent e = mouseAt(&spin, 5, c.row);
        e.shift = c.shift;
        spin.onMouseDown(e);
        EXPECT_EQ(field.getText(), c.expected) << c.start << " row " << c.row;
        EXPECT_EQ(spin.isUpperPressed(), c.row <= 8) << c.row;
        // The reports carry the field's id, 55, not the spin control's 56, and all three are sent
        // at the press, before the release.
        EXPECT_EQ(parent.reports, (Reports{"55=-12345", "55=1", "55=0"}));
        spin.onMouseUp(e);
        EXPECT_FALSE(spin.isUpperPressed() || spin.isLowerPressed());
    }
}

TEST_F(SpinTest, NonNumberTextIsLeftAlone) {
    for (const char* text : {"abc", ""}) {
        field.setText(text);
        parent.reports.clear();
        vlEvent e = mouseAt(&spin, 5, 2);
        // Text that is not a number gives nothing to step from, so the press changes and reports
        // nothing.
        spin.onMouseDown(e);
        EXPECT_EQ(field.getText(), text);
        EXPECT_TRUE(parent.reports.empty());
    }
}

TEST_F(SpinTest, WithoutPicturesACrossIsDrawn) {
    plat::Surface* s = paintedSurface(&spin);
    ASSERT_NE(s, nullptr);
    // The middle of the 10 by 17 area, where the lines of the cross meet.
    EXPECT_EQ(s->pixel(5, 8), (plat::Rgb{0, 0, 0}));
}

// Every screen pixel's red and green are its coordinates.
class CoordinatePixels : public ScreenPixelReader {
  public:
    bool readPixel(int x, int y, plat::Rgb* out) const override {
        *out = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200};
        // The casts above keep the low 8 bits, so x 300 reads as 44; the expected values are
        // masked with 0xFF to match.
        return true;
    }
};

class DropperTest : public PictureButtonTest {
  protected:
    void SetUp() override {
        // This override hides the base version, which resets the input state and so has to be
        // called here.
        PictureButtonTest::SetUp();
        setScreenPixelReader(&pixels);
    }
    // The reader is a member of this fixture, so the global pointer to it is cleared before the
    // fixture goes away.
    void TearDown() override { setScreenPixelReader(nullptr); }
    CoordinatePixels pixels;
    vlColor colour{1000, 2000, 3000, vlColor::kModelRGB};
    // The dropper reaches the colour through these two functions: one stores a picked colour, the
    // other reads the present one, which it needs to restore on cancel.
    vlDropper dropper{
        vlRect(0, 0, 16, 16), &parent, 60,
        vlDropper::Target{[this](const vlColor& c) { colour = c; }, [this] { return colour; }}};
};

TEST_F(DropperTest, PickFollowsTheHeldButtonAndReportsAtTheEnd) {
    vlEvent at = mouseAt(&dropper, 5, 5);
    dropper.onMouseDown(at);
    dropper.onMouseUp(at);
    // One click starts picking. The button then stays down and keeps the mouse captured after the
    // release, so later events reach it from outside its bounds.
    ASSERT_TRUE(dropper.isPicking());
    EXPECT_TRUE(dropper.isDown());
    EXPECT_TRUE(dropper.mouseCaptured());
    parent.reports.clear();
    // The pointer roams with nothing held: no colour yet.
    vlEvent roam = mouseAt(&dropper, 30, 40);
    dropper.onMouseMove(roam);
    EXPECT_EQ(colour.rgbRed(), 1000);
    // Held: every move picks the screen pixel under the pointer; each 8-bit channel is taken
    // times 257, so 255 is full.
    int sx = 70, sy = 80;
    // Pixels are read in screen coordinates while events are relative to the dropper, so the
    // expected point is mapped first.
    plat::mapPoint(dropper.handle(), nullptr, &sx, &sy);
    vlEvent press = mouseAt(&dropper, 50, 60);
    dropper.onMouseDown(press);
    vlEvent move = mouseAt(&dropper, 70, 80);
    dropper.onMouseMove(move);
    EXPECT_EQ(colour.rgbRed(), (sx & 0xFF) * 257);
    EXPECT_EQ(colour.rgbGreen(), (sy & 0xFF) * 257);
    EXPECT_EQ(colour.rgbBlue(), 200 * 257);
    EXPECT_TRUE(parent.reports.empty());
    // Picking ends at this release, and the single report is sent now; the moves before it changed
    // the colour silently.
    dropper.onMouseUp(move);
    EXPECT_FALSE(dropper.isPicking());
    EXPECT_FALSE(dropper.isDown());
    EXPECT_FALSE(dropper.mouseCaptured());
    EXPECT_EQ(parent.reports, Reports{"60=0"});
}

TEST_F(DropperTest, EscapeCancelsAndGivesTheColourBack) {
    vlEvent at = mouseAt(&dropper, 5, 5);
    dropper.onMouseDown(at);
    dropper.onMouseUp(at);
    parent.reports.clear();
    vlEvent press = mouseAt(&dropper, 50, 60);
    dropper.onMouseDown(press);
    // The press alone already picks a colour, so there is something to undo when Escape arrives.
    EXPECT_EQ(colour.rgbBlue(), 200 * 257);
    vlEvent esc(&dropper, 0, 0, 0);
    esc.key = plat::key::kEscape;
    dropper.onKeyDown(esc);
    EXPECT_FALSE(dropper.isPicking());
    EXPECT_FALSE(dropper.mouseCaptured());
    // The colour from before the pick is back, and the parent hears nothing of the cancelled
    // attempt.
    EXPECT_EQ(colour.rgbRed(), 1000);
    EXPECT_EQ(colour.rgbBlue(), 3000);
    EXPECT_TRUE(parent.reports.empty());
}

TEST_F(DropperTest, DisabledDropperDoesNotPick) {
    dropper.disable();
    vlEvent at = mouseAt(&dropper, 5, 5);
    dropper.onMouseDown(at);
    dropper.onMouseUp(at);
    EXPECT_FALSE(dropper.isPicking());
    // The disabled picture is the dropper's own; the test sets none.
    EXPECT_EQ(dropper.chosenPicture(), pictureForResource(1507));
}

}  // namespace
