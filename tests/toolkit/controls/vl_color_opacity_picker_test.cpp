/*
 * Runs the colour and opacity picker through synthetic drags, typed fields, arrow clicks and
 * screen picks, and checks its fields, pictures and reports. Either the colour or the opacity is
 * the part being edited; setting one blanks the other's fields and decides whether the dropper
 * works, which part a press takes and how the pictures are drawn. Changes made by dragging reach
 * the parent under id 30. Arrow steps arrive under id 31 as requests, and the picker leaves its
 * own colour alone until the parent acts.
 */
#include "toolkit/controls/vl_color_opacity_picker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/toolkit/controls/controls_test_support.h"
#include "toolkit/controls/vl_picture_button.h"

namespace {

using Reports = std::vector<std::string>;

// The Part's 200 x 150 picker: hue strip (8, 8, 192, 25), square (8, 31, 148, 119), opacity
// strip (154, 31, 192, 119).
class ColorPickerTest : public ::testing::Test {
  protected:
    // The constructor changes the rectangle it is given: a height of 150 comes back as 127, which
    // is the bottom of the square at 119 plus a margin of 8. Callers that lay out controls below
    // the picker should read the rectangle afterwards.
    std::unique_ptr<vlColorOpacityPicker> make() {
        vlRect bounds(0, 0, 200, 150);
        auto p = std::make_unique<vlColorOpacityPicker>(bounds, &parent, 30, 31);
        EXPECT_EQ(bounds.height(), 127);
        return p;
    }
    // Channels must be 0 to 255: 255 * 257 is 65535, the largest value that fits, and anything
    // higher would wrap in the cast.
    static vlColor rgb8(int r, int g, int b) {
        return vlColor(static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                       static_cast<uint16_t>(b * 257), vlColor::kModelRGB);
    }
    // Points are in the picker's own coordinates. A drag is a press, moves and a release in that
    // order, and the later points may lie outside the picker.
    static void pressAt(vlColorOpacityPicker& p, int x, int y) {
        vlEvent e = mouseAt(&p, x, y);
        p.onMouseDown(e);
    }
    static void moveTo(vlColorOpacityPicker& p, int x, int y) {
        vlEvent e = mouseAt(&p, x, y);
        p.onMouseMove(e);
    }
    static void releaseAt(vlColorOpacityPicker& p, int x, int y) {
        vlEvent e = mouseAt(&p, x, y);
        p.onMouseUp(e);
    }
    ReportingParent parent{vlRect(0, 0, 400, 300)};
};

TEST_F(ColorPickerTest, Layout) {
    auto p = make();
    const struct {
        vlRect got, want;
    } rects[] = {{p->hueRect(), vlRect(8, 8, 192, 25)},
                 {p->svRect(), vlRect(8, 31, 148, 119)},
                 {p->opacityRect(), vlRect(154, 31, 192, 119)}};
    for (const auto& r : rects)
        EXPECT_TRUE(r.got.equals(r.want))
            << r.got.left() << "," << r.got.top() << "," << r.got.right() << "," << r.got.bottom();
    vlRect f;
    p->field(0)->bounds(&f);
    EXPECT_EQ(f.top(), 125);
    EXPECT_EQ(f.left(), 78 - 64);
    EXPECT_STREQ(p->channelCaption(0)->name(), "R");
    // Mode 0 labels the three channels for RGB and mode 1 for HSV, so the same field changes
    // meaning with the mode.
    p->setFieldMode(1);
    EXPECT_STREQ(p->channelCaption(2)->name(), "V");
}

TEST_F(ColorPickerTest, ColoursRoundTripThroughHueSaturationAndValue) {
    auto p = make();
    const int colours[][3] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},   {0x12, 0x34, 0x56},
                              {128, 128, 128}, {1, 2, 3},     {250, 100, 7}, {17, 240, 199},
                              {254, 255, 255}, {200, 13, 111}};
    for (const auto& c : colours) {
        p->setFromColor(rgb8(c[0], c[1], c[2]), true, true);
        // Back through the picker's own colour (as a mode switch does): the fields still read
        // the colour that was set, white included.
        p->setFromColor(p->color(), true, true);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p->field(i)->getText(), std::to_string(c[i]))
                << c[0] << "," << c[1] << "," << c[2];
        const vlColor back = p->color();
        // A tolerance of 128 is just under half of 257, so a channel that passes still rounds to
        // the same 8-bit number. For 18 the target is 4626, and 4498 to 4754 all round back to 18.
        EXPECT_NEAR(back.rgbRed(), c[0] * 257, 128);
        EXPECT_NEAR(back.rgbGreen(), c[1] * 257, 128);
        EXPECT_NEAR(back.rgbBlue(), c[2] * 257, 128);
    }
    // Hue, saturation and value come back exactly, not one step lower.
    const uint16_t hsv[][3] = {{12345, 1000, 65535},
                               {40000, 65535, 30000},
                               {1, 2, 3},
                               {65534, 50000, 65535},
                               {21845, 43690, 65535}};
    for (const auto& c : hsv) {
        p->setFromColor(vlColor(c[0], c[1], c[2], vlColor::kModelHSV), true, true);
        const vlColor back = p->color();
        // Compared without tolerance: a colour given as HSV must keep its raw channels, including
        // values such as 1 and 65534 next to the ends of the range, where a truncated conversion
        // would show.
        EXPECT_EQ(back.rawHue(), c[0]);
        EXPECT_EQ(back.rawSaturation(), c[1]);
        EXPECT_EQ(back.rawValue(), c[2]);
    }
}

TEST_F(ColorPickerTest, TypedChannelsAreEightBitTimes257) {
    auto p = make();
    p->setFromColor(rgb8(0, 0, 0), true, true);
    // Typed numbers are limited to 255 before they are widened: 300 is stored as 65535 and the
    // field is rewritten to 255, while 128 gives 128 * 257 = 32896.
    const struct {
        const char* typed;
        uint16_t red;
        const char* shown;
    } cases[] = {{"128", 32896, "128"}, {"255", 65535, "255"}, {"300", 65535, "255"}};
    for (const auto& c : cases) {
        p->field(0)->setText(c.typed);
        // The picker is told to read the field by a command carrying the field's id. The first
        // field is 2 and the second is 5, with the arrows of each at the two ids that follow.
        p->sendCommand(2, 0, kEventOther);
        EXPECT_EQ(p->color().rgbRed(), c.red) << c.typed;
        EXPECT_EQ(p->field(0)->getText(), c.shown) << c.typed;
    }
    // In HSV mode the fields hold hue, saturation and value.
    p->setFieldMode(1);
    // The last case left pure red, which has full saturation, so the 0 read back must come from
    // this entry.
    p->field(1)->setText("0");
    p->sendCommand(5, 0, kEventOther);
    EXPECT_EQ(p->color().rawSaturation(), 0);
}

TEST_F(ColorPickerTest, OneActivePartAtATime) {
    auto p = make();
    EXPECT_FALSE(p->colorActive());
    EXPECT_FALSE(p->opacityActive());
    // The opacity reads back limited to 1, while the field shows the value as given times 255: 1.2
    // * 255 = 306.
    p->setOpacity(1.2);
    EXPECT_EQ(p->opacity(), 1);
    EXPECT_EQ(p->field(3)->getText(), "306");
    EXPECT_EQ(p->field(0)->getText(), "");
    // The strip runs from 154 to 192, so its picture is 38 wide.
    EXPECT_EQ(p->opacityPicture().width(), 38);
    // Setting a colour hands the editing back: the opacity field goes blank and the opacity stops
    // being active.
    p->setFromColor(rgb8(10, 20, 30), true, true);
    EXPECT_EQ(p->field(3)->getText(), "");
    EXPECT_FALSE(p->opacityActive());
}

// A picker of a colour alone: the square takes the opacity strip's room, and nothing makes an
// opacity the part being edited, neither a set opacity nor a typed channel, nor a press at the
// right edge, which lands in the square.
TEST_F(ColorPickerTest, AColourAloneHasNoOpacityPart) {
    vlRect bounds(0, 0, 200, 150);
    vlColorOpacityPicker p(bounds, &parent, 30, 31, false);
    // The square now ends at 192, where the opacity strip would have ended, instead of at 148.
    EXPECT_TRUE(p.svRect().equals(vlRect(8, 31, 192, 119)));
    // Without an opacity part its field and arrows do not exist, so code that serves both kinds of
    // picker must check for null.
    EXPECT_EQ(p.field(3), nullptr);
    EXPECT_EQ(p.arrowButton(12), nullptr);
    p.setFromColor(rgb8(10, 20, 30), true, true);
    p.setOpacity(0.5);
    EXPECT_TRUE(p.colorActive());
    EXPECT_FALSE(p.opacityActive());
    EXPECT_EQ(p.field(0)->getText(), "10");
    p.field(0)->setText("200");
    p.sendCommand(2, 0, kEventOther);
    EXPECT_EQ(p.field(0)->getText(), "200");
    EXPECT_TRUE(p.colorActive());
    // In the full picker x = 190 belongs to the opacity strip; here the widened square has to take
    // the press.
    pressAt(p, 190, 60);
    EXPECT_EQ(p.dragPart(), vlColorOpacityPicker::kSquarePart);
    releaseAt(p, 190, 60);
}

TEST_F(ColorPickerTest, DisablingReachesEveryPart) {
    auto p = make();
    auto parts = [&] {
        std::vector<vlControl*> all = {p->swatch(), p->channelCaption(0), p->channelCaption(1),
                                       p->channelCaption(2)};
        for (int id : {3, 4, 6, 7, 9, 10, 12, 13})
            all.push_back(p->arrowButton(id));
        return all;
    };
    p->setFromColor(rgb8(10, 20, 30), true, true);
    // Checked first, because a dropper that was off from the start would make the disabled check
    // below prove nothing.
    ASSERT_FALSE(p->dropper()->isDisabled());
    p->disable();
    for (vlControl* part : parts())
        EXPECT_TRUE(part->isDisabled()) << part->className();
    // Fields are asked whether they accept input, not whether they are disabled as the other parts
    // are.
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(p->field(n)->acceptsInput()) << n;
    EXPECT_TRUE(p->dropper()->isDisabled());
    // Editing a colour while disabled does not wake the dropper.
    p->setFromColor(rgb8(40, 50, 60), true, true);
    EXPECT_TRUE(p->dropper()->isDisabled());
    p->enable();
    for (vlControl* part : parts())
        EXPECT_FALSE(part->isDisabled()) << part->className();
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(p->field(n)->acceptsInput()) << n;
    EXPECT_FALSE(p->dropper()->isDisabled());
    // With only the opacity being edited, enabling leaves the dropper off.
    p->disable();
    // The active part changes while the picker is disabled, so enable has to look at the current
    // part and not restore the dropper's earlier state.
    p->setOpacity(0.5);
    p->enable();
    EXPECT_TRUE(p->dropper()->isDisabled());
}

TEST_F(ColorPickerTest, DragsClampAtTheEdgesAndReport) {
    auto p = make();
    p->setFromColor(rgb8(255, 0, 0), true, true);
    pressAt(*p, 50, 15);  // the hue strip
    EXPECT_EQ(p->dragPart(), vlColorOpacityPicker::kHuePart);
    // Far beyond the strip's right edge at 192, so the hue stops at 1; the move to -50 stops it at
    // 0.
    moveTo(*p, 500, 15);
    EXPECT_EQ(p->hue(), 1);
    moveTo(*p, -50, 15);
    EXPECT_EQ(p->hue(), 0);
    releaseAt(*p, -50, 15);
    // The press sends 1, then 2 and 0; each of the two moves sends 2 and 0; the release sends a
    // last 0. That makes 3 + 2 + 2 + 1 = 8 reports, and their order matters to a parent that
    // follows the drag.
    EXPECT_EQ(parent.reports,
              (Reports{"30=1", "30=2", "30=0", "30=2", "30=0", "30=2", "30=0", "30=0"}));

    pressAt(*p, 78, 75);  // the square
    EXPECT_EQ(p->dragPart(), vlColorOpacityPicker::kSquarePart);
    // Past the right and top edges together: saturation stops at 1 and darkness at 0. With the hue
    // left at 0 by the first drag this is pure red, hence 255 in the red field.
    moveTo(*p, 300, -40);
    EXPECT_EQ(p->saturation(), 1);
    EXPECT_EQ(p->darkness(), 0);
    releaseAt(*p, 300, -40);
    EXPECT_EQ(p->field(0)->getText(), "255");
}

TEST_F(ColorPickerTest, OverlapOfHueAndOpacityPressAreas) {
    // Rows 23 and 24 right of the square lie in both press areas.
    auto p = make();
    // The hue strip covers rows up to 24, and the opacity's press area starts above its strip,
    // which is drawn from row 31. In the shared rows the part being edited wins: the opacity here,
    // the hue once a colour is set.
    p->setOpacity(0.5);
    pressAt(*p, 170, 23);
    EXPECT_EQ(p->dragPart(), vlColorOpacityPicker::kOpacityPart);
    releaseAt(*p, 170, 23);
    p->setFromColor(rgb8(1, 2, 3), true, true);
    pressAt(*p, 170, 23);
    EXPECT_EQ(p->dragPart(), vlColorOpacityPicker::kHuePart);
    releaseAt(*p, 170, 23);
}

TEST_F(ColorPickerTest, ArrowsRequestStepsFromTheParent) {
    auto p = make();
    p->setFromColor(rgb8(10, 20, 30), true, true);
    // Channels count 1 to 3 for RGB, 4 onwards in HSV mode, and 7 for the opacity. Shift makes a
    // step ten times larger: arrow 4 with Shift in mode 1 asks for channel 4 by -10.
    const struct {
        int id;
        bool shift;
        int mode;
        int channel;
        double amount;
    } cases[] = {{3, false, 0, 1, 1},  {7, false, 0, 2, -1}, {9, true, 0, 3, 10},
                 {4, true, 1, 4, -10}, {12, false, 0, 7, 1}, {13, true, 0, 7, -10}};
    for (const auto& c : cases) {
        p->setFieldMode(c.mode);
        parent.reports.clear();
        vlEvent e(p.get(), 0, 0, 0);
        e.id = c.id;
        e.value = 0;
        e.shift = c.shift;
        p->onCommand(e);
        EXPECT_EQ(p->stepChannel(), c.channel) << c.id;
        EXPECT_EQ(p->stepAmount(), c.amount) << c.id;
        // The report carries only 0, so the parent has to read stepChannel and stepAmount to learn
        // what was asked.
        EXPECT_EQ(parent.reports, (Reports{"31=0"})) << c.id;
    }
    // The picker itself changes nothing: the parent applies the step.
    p->setFieldMode(0);
    EXPECT_EQ(p->field(0)->getText(), "10");
}

TEST_F(ColorPickerTest, PicturesFollowTheActivePart) {
    auto p = make();
    p->setFromColor(rgb8(0, 0, 255), true, true);
    const vlPicture& square = p->saturationValuePicture();
    auto px = [](const vlPicture& pic, int x, int y) {
        // Pixels take four bytes and rows follow each other without padding, so in a picture 38
        // wide, pixel (0, 1) starts at byte 152. The fourth byte is not compared.
        const uint8_t* q = pic.pixels() + (static_cast<size_t>(y) * pic.width() + x) * 4;
        return plat::Rgb{q[0], q[1], q[2]};
    };
    // Saturation grows to the right and value falls downwards, so the pure hue sits at the top
    // right, white at the top left and black along the bottom.
    EXPECT_EQ(px(square, square.width() - 1, 0), (plat::Rgb{0, 0, 255}));  // full blue
    EXPECT_EQ(px(square, 0, 0), (plat::Rgb{255, 255, 255}));
    EXPECT_EQ(px(square, 0, square.height() - 1), (plat::Rgb{0, 0, 0}));
    const vlPicture& hue = p->huePicture();
    EXPECT_EQ(px(hue, 0, 5), (plat::Rgb{255, 0, 0}));
    p->setOpacity(1);
    const vlPicture& strip = p->opacityPicture();
    EXPECT_EQ(px(strip, 0, 0), (plat::Rgb{255, 255, 255}));
    const vlPicture& pale = p->huePicture();
    // While the opacity is edited the hue strip is drawn three quarters of the way to white: a
    // channel of 0 becomes 191 and one of 255 stays.
    EXPECT_EQ(px(pale, 0, 5), (plat::Rgb{255, 191, 191}));
    plat::Surface* s = paintedSurface(p.get());
    // The strip's corner is at (8, 8), so surface pixel (10, 10) is picture pixel (2, 2). The
    // frame checked next covers the picture's outermost column.
    EXPECT_EQ(s->pixel(10, 10), px(p->huePicture(), 2, 2));     // drawn at the strip's corner
    EXPECT_EQ(s->pixel(8, 10), (plat::Rgb{0x88, 0x88, 0x88}));  // grey frame: inactive
}

TEST_F(ColorPickerTest, ClicksOnTheArrowButtonsRequestSteps) {
    auto p = make();
    p->setFromColor(rgb8(10, 20, 30), true, true);
    // Id, the channel and amount asked for; the arrows sit right of their fields, up above down.
    const struct {
        int id, left, top, channel;
        double amount;
    } cases[] = {{3, 46, 125, 1, 1},   {4, 46, 133, 1, -1},  {6, 106, 125, 2, 1},
                 {7, 106, 133, 2, -1}, {9, 166, 125, 3, 1},  {10, 166, 133, 3, -1},
                 {12, 195, 125, 7, 1}, {13, 195, 133, 7, -1}};
    for (const auto& c : cases) {
        vlPictureButton* b = p->arrowButton(c.id);
        ASSERT_NE(b, nullptr) << c.id;
        vlRect r;
        b->bounds(&r);
        EXPECT_EQ(r.left(), c.left) << c.id;
        EXPECT_EQ(r.top(), c.top) << c.id;
        parent.reports.clear();
        // The point is relative to the button, not the picker, and the same event serves for press
        // and release.
        vlEvent e = mouseAt(b, 7, 4);
        b->onMouseDown(e);
        b->onMouseUp(e);
        EXPECT_EQ(p->stepChannel(), c.channel) << c.id;
        EXPECT_EQ(p->stepAmount(), c.amount) << c.id;
        EXPECT_EQ(parent.reports, (Reports{"31=0"})) << c.id;
    }
    // Id 5 belongs to the second field, so asking for it as an arrow gives null.
    EXPECT_EQ(p->arrowButton(5), nullptr);
    // Eight clicks later the green is still 20, since this parent only records the requests.
    EXPECT_EQ(p->field(1)->getText(), "20");
}

// A white screen.
class WhitePixels : public ScreenPixelReader {
  public:
    // Any position reads white, so the result of a pick does not depend on the real screen or on
    // where the mouse is.
    bool readPixel(int, int, plat::Rgb* out) const override {
        *out = {255, 255, 255};
        return true;
    }
};

class ColorPickerDropperTest : public ColorPickerTest {
  protected:
    void SetUp() override { setScreenPixelReader(&white); }
    // The reader is a member of the fixture, so it must be uninstalled here, before the fixture is
    // destroyed and the installed pointer is left dangling.
    void TearDown() override { setScreenPixelReader(nullptr); }
    WhitePixels white;
    static void click(vlWindow* w) {
        vlEvent e = mouseAt(w, 5, 5);
        w->onMouseDown(e);
        w->onMouseUp(e);
    }
};

TEST_F(ColorPickerDropperTest, PickedWhiteShows255AndIsReported) {
    auto p = make();
    vlDropper* dropper = p->dropper();
    ASSERT_NE(dropper, nullptr);
    vlRect r;
    dropper->bounds(&r);
    EXPECT_TRUE(r.equals(vlRect(8, 123, 28, 143)));
    // Nothing edited yet, or an opacity edited: the dropper is off.
    EXPECT_TRUE(dropper->isDisabled());
    p->setFromColor(rgb8(10, 20, 30), true, true);
    EXPECT_FALSE(dropper->isDisabled());
    // The first click starts a pick and the second takes the colour under the mouse.
    click(dropper);
    ASSERT_TRUE(dropper->isPicking());
    parent.reports.clear();
    click(dropper);
    EXPECT_FALSE(dropper->isPicking());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(p->field(i)->getText(), "255") << i;
    EXPECT_EQ(p->swatch()->color().rgbRed(), 65535);
    // The pick reports under both ids, 31 before 30, so a parent must not treat a report under 31
    // as proof of an arrow click.
    EXPECT_EQ(parent.reports, (Reports{"31=0", "30=0"}));
    p->setOpacity(0.5);
    EXPECT_TRUE(dropper->isDisabled());
}

TEST_F(ColorPickerDropperTest, EscapeKeepsTheColourBeforeThePick) {
    auto p = make();
    p->setFromColor(rgb8(10, 20, 30), true, true);
    click(p->dropper());
    vlEvent press = mouseAt(p->dropper(), 5, 5);
    // Pressed but not released, so the pick is still under way when Escape arrives. The white
    // under the mouse must then give way to the earlier colour, in the field and in the swatch.
    p->dropper()->onMouseDown(press);
    vlEvent esc(p->dropper(), 0, 0, 0);
    esc.key = plat::key::kEscape;
    p->dropper()->onKeyDown(esc);
    EXPECT_FALSE(p->dropper()->isPicking());
    EXPECT_EQ(p->field(0)->getText(), "10");
    EXPECT_EQ(p->swatch()->color().rgbRed(), 10 * 257);
}

}  // namespace
