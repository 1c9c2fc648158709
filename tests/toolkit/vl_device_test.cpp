/*
 * Judges the drawing layer by the pixels it leaves on in-memory surfaces. Some tests paint through
 * a CanvasWindow, whose draw clears to white and then runs a callback; others build a vlDevice
 * straight on a canvas or a picture. Another group follows pens, brushes and fonts being selected,
 * where destroying an object gives the device back its earlier one, so the scopes and the order of
 * destruction in those tests are part of what they check.
 */
#include "toolkit/vl_device.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"
#include "toolkit/vl_draw_object.h"
#include "toolkit/vl_picture.h"

namespace {

// A window whose paint runs a drawing function on a white background.
class CanvasWindow : public vlWindow {
  public:
    CanvasWindow(const vlRect& r, vlWindow* parent, bool windowless)
        : vlWindow(r, parent, "c", true, false, false, windowless, false, false, false) {}
    std::function<void(vlDevice&)> paint;
    bool draw(vlEvent&) override {
        vlPaintDevice device(this);
        vlRect r;
        clientRect(&r);
        vlBrush white(65535, 65535, 65535);
        device.fillRect(r, white);
        if (paint) paint(device);
        return false;
    }
};

// Each paint starts from white again, because draw fills the client area before it runs the
// callback. Both calls in a test ask for the same window's surface, so read the pixels of one
// paint before starting the next.
struct Painted {
    CanvasWindow window{vlRect(0, 0, 40, 30), nullptr, false};
    Painted() { window.create(); }
    plat::Surface& paint(std::function<void(vlDevice&)> f) {
        window.paint = std::move(f);
        // The callers read pixels, and their callbacks use captured locals, straight after this
        // call, so the redraw has to run draw before it returns.
        window.redrawTree(true);
        return *plat::windowSurface(window.handle());
    }
};

// Looks at red alone, which is enough for black on white. A pure blue pixel (0, 0, 255) would
// count as dark too, and an orange one with red 255 would not.
bool dark(const plat::Surface& s, int x, int y) {
    return s.pixel(x, y).r < 128;
}

TEST(DeviceTest, OutlinesLieInsideTheExclusiveEdges) {
    Painted p;
    plat::Surface& s = p.paint([](vlDevice& d) { d.strokeRect(vlRect(10, 10, 20, 20)); });
    // The rectangle ends at 20 exclusively, so its last row and column are 19. Running i from 10
    // to 19 walks all four sides, corners included.
    for (int i = 10; i < 20; ++i) {
        EXPECT_TRUE(dark(s, 10, i) && dark(s, 19, i) && dark(s, i, 10) && dark(s, i, 19)) << i;
    }
    EXPECT_FALSE(dark(s, 20, 15));
    EXPECT_FALSE(dark(s, 15, 20));
    EXPECT_FALSE(dark(s, 15, 15));
}

TEST(DeviceTest, ArcIsACircleOfHalfTheWidth) {
    Painted p;
    plat::Surface& s = p.paint([](vlDevice& d) { d.drawArc(vlRect(0, 0, 11, 11), 0); });
    // A box 11 wide has its centre at 5 and a radius of 5, so the circle touches 0 and 10 on each
    // axis; x = 11 is already outside.
    for (auto [x, y] : {std::pair{10, 5}, {0, 5}, {5, 0}, {5, 10}})
        EXPECT_TRUE(dark(s, x, y));
    EXPECT_FALSE(dark(s, 5, 5));
    EXPECT_FALSE(dark(s, 11, 5));
}

TEST(DeviceTest, FocusRectangleDrawnTwiceLeavesNoTrace) {
    Painted p;
    plat::Surface& once = p.paint([](vlDevice& d) { d.drawFocusRect(vlRect(2, 2, 30, 20)); });
    int changed = 0;
    for (int x = 2; x < 30; ++x)
        changed += dark(once, x, 2) ? 1 : 0;
    // More than 10 of the 28 pixels on the top edge is enough, so a dotted line passes as well as
    // a solid one.
    EXPECT_GT(changed, 10);
    // Both rectangles go into one paint, so the second has to undo the first exactly; a separate
    // paint would start from white and prove nothing.
    plat::Surface& twice = p.paint([](vlDevice& d) {
        d.drawFocusRect(vlRect(2, 2, 30, 20));
        d.drawFocusRect(vlRect(2, 2, 30, 20));
    });
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y)
            ASSERT_EQ(twice.pixel(x, y), (plat::Rgb{255, 255, 255}));
}

TEST(DeviceTest, BrushesColourFillsAndStandardFontText) {
    Painted p;
    plat::Surface& s = p.paint([](vlDevice& d) {
        vlBrush orange(65535, 32768, 0);
        d.fillRect(vlRect(0, 0, 5, 5), orange);
        vlFont font(3);
        font.select(&d);
        // Text takes its colour from the selected brush, so the brush is selected as well as the
        // font.
        orange.select(&d);
        d.drawText("MMMM", vlRect(5, 5, 40, 30), 0);
    });
    // Brush channels run up to 65535 and surface pixels up to 255, so 32768 comes out as 128.
    EXPECT_EQ(s.pixel(2, 2), (plat::Rgb{255, 128, 0}));
    // Some text pixel carries the brush's colour.
    bool found = false;
    // Letter edges may blend with the white ground, so one pixel of the exact colour is enough,
    // and both loops stop there.
    for (int x = 5; x < 40 && !found; ++x)
        for (int y = 5; y < 30 && !found; ++y)
            found = s.pixel(x, y) == plat::Rgb{255, 128, 0};
    EXPECT_TRUE(found);
}

TEST(DeviceTest, DrawingObjectsPutThePreviousObjectBack) {
    plat::Surface surface(4, 4);
    plat::Canvas canvas(&surface);
    vlDevice device(&canvas);
    // Taken before anything is selected, so that the last comparison shows the chain unwinding
    // fully: b gives way to a, and a to this one.
    const vlGdiObject* original = device.selectedBrush();
    {
        vlBrush a(1, 2, 3);
        a.select(&device);
        {
            vlBrush b(4, 5, 6);
            b.select(&device);
            EXPECT_EQ(device.selectedBrush(), b.handle());
        }
        EXPECT_EQ(device.selectedBrush(), a.handle());
    }
    EXPECT_EQ(device.selectedBrush(), original);
    // A pen never selected goes without touching any device.
    vlPen unused(2, nullptr);
    EXPECT_EQ(device.selectedPen()->width, 1);
}

TEST(DeviceTest, TextPathsAndWidths) {
    plat::Surface surface(200, 40);
    plat::Canvas canvas(&surface);
    vlDevice device(&canvas);
    EXPECT_EQ(device.textWidth(""), 0);
    vlFont plain("Arial", 14, false, false);
    plain.select(&device);
    // This width is the yardstick for the rest: standard font 2 must come within 1 of it, and
    // Arial at height 20 must exceed it.
    const int gdi = device.textWidth("Width");
    {
        vlFont standard(2);
        standard.select(&device);
        // A font made from a number gives the device a textFont value, while one made from a face
        // and height leaves it empty; this tells the two text paths apart.
        EXPECT_TRUE(device.textFont().has_value());
        EXPECT_NEAR(device.textWidth("Width"), gdi, 1);
    }
    // A font by face and height goes the plain way even after a standard font.
    vlFont other("Arial", 20, false, false);
    other.select(&device);
    EXPECT_FALSE(device.textFont().has_value());
    EXPECT_GT(device.textWidth("Width"), gdi);
    // Two lines are twice as high as one.
    EXPECT_EQ(device.textHeight("a\rb"), 2 * device.textHeight("a"));
}

// Bytes that are no UTF-8 (a damaged file's text in a notice) are drawn as Windows-1252 reads
// them, or as U+FFFD where it has no character; the rest of the text and what is drawn after it
// still show (Cairo would draw nothing more on the context).
TEST(DeviceTest, TextThatIsNoUtf8IsDrawnWithEveryCharacterItCan) {
    // The given bytes and the valid UTF-8 in drawnAs must produce the same pixels and the same
    // width.
    struct Case {
        const char* given;
        const char* drawnAs;
    };
    const Case cases[] = {
        {"A\xff\xfe B", "A\xc3\xbf\xc3\xbe B"},
        {"say \x93hi\x94", "say \xe2\x80\x9chi\xe2\x80\x9d"},
        {"x\x81y", "x\xef\xbf\xbdy"},
        // Cut short, overlong and a surrogate: each byte on its own.
        {"a\xe2\x80", "a\xc3\xa2\xe2\x82\xac"},
        {"\xc0\xafz", "\xc3\x80\xc2\xafz"},
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
    };
    // Each call builds its own surface and device, so nothing left by one string can affect the
    // picture of the next.
    const auto draw = [](const char* text) {
        plat::Surface surface(120, 24);
        plat::Canvas canvas(&surface);
        vlDevice device(&canvas);
        vlBrush white(65535, 65535, 65535);
        device.fillRect(vlRect(0, 0, 120, 24), white);
        vlFont font(2);
        font.select(&device);
        device.drawText(text, vlRect(0, 0, 100, 24), 0);
        // Drawn after the text and to the right of its rectangle, which ends at 100, so this bar
        // shows that the canvas still accepts drawing.
        vlBrush orange(65535, 32768, 0);
        device.fillRect(vlRect(110, 0, 120, 24), orange);
        std::vector<plat::Rgb> pixels;
        // Row by row, so pixel (x, y) lands at index y * 120 + x.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x)
                pixels.push_back(surface.pixel(x, y));
        return std::make_pair(pixels, device.textWidth(text));
    };
    for (const Case& c : cases) {
        const auto [given, width] = draw(c.given);
        const auto [expected, expectedWidth] = draw(c.drawnAs);
        EXPECT_EQ(width, expectedWidth) << c.given;
        EXPECT_GT(width, 0) << c.given;
        EXPECT_TRUE(given == expected) << c.given;
        // Index 12 * 120 + 115 is pixel (115, 12), in the middle of the orange bar.
        EXPECT_EQ(given[12 * 120 + 115], (plat::Rgb{255, 128, 0})) << c.given;
    }
}

TEST(DeviceTest, CentredTextCentresOnTheRectanglesOwnMiddle) {
    Painted p;
    plat::Surface& s = p.paint([](vlDevice& d) {
        vlFont font(2);
        font.select(&d);
        d.drawText("II", vlRect(20, 0, 40, 20), 1);
    });
    // The bounds start crossed over, so if no dark pixel is found left stays above right and the
    // assertion below stops the test before a meaningless average.
    int left = 40, right = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            if (dark(s, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LE(left, right);
    // The rectangle covers columns 20 to 39, whose middle is (20 + 39) / 2 = 29.5. The tolerance
    // leaves room for the blank space beside the letters.
    EXPECT_NEAR((left + right) / 2.0, 29.5, 2.0);
}

TEST(DeviceTest, OffscreenCopiesAndEmptySizes) {
    Painted p;
    plat::Surface& s = p.paint([&](vlDevice& d) {
        vlOffscreenDevice off(&p.window);
        vlBrush blue(0, 0, 65535);
        vlRect r(0, 0, 40, 30);
        off.fillRect(r, blue);
        off.copyTo(nullptr);
        off.copyTo(&d);
    });
    // The last pixel of a 40 by 30 window, blue only if the copy reached the far corner.
    EXPECT_EQ(s.pixel(39, 29), (plat::Rgb{0, 0, 255}));
    // With no width there is nothing to draw on, yet filling and copying must still run through
    // without failing.
    CanvasWindow empty(vlRect(0, 0, 0, 10), nullptr, false);
    empty.create();
    vlOffscreenDevice off(&empty);
    EXPECT_EQ(off.width(), 0);
    vlBrush blue(0, 0, 65535);
    off.fillRect(vlRect(0, 0, 10, 10), blue);
    off.copyTo(nullptr);
}

TEST(DeviceTest, WindowlessPaintLeavesTheHostOriginAndClipsItOut) {
    CanvasWindow host(vlRect(0, 0, 40, 30), nullptr, false);
    host.create();
    CanvasWindow inner(vlRect(10, 10, 20, 20), &host, true);
    inner.create();
    inner.paint = [](vlDevice& d) {
        vlBrush black(0, 0, 0);
        // In the host's coordinates this fill would run from 5 to 60 both ways, so only clipping
        // to the child keeps it within 10 to 19.
        d.fillRect(vlRect(-5, -5, 50, 50), black);
    };
    host.redrawTree(true);
    plat::Surface& s = *plat::windowSurface(host.handle());
    // The child's fill stopped at its own rectangle, and the host painted around it.
    EXPECT_TRUE(dark(s, 10, 10));
    EXPECT_TRUE(dark(s, 19, 19));
    EXPECT_FALSE(dark(s, 9, 10));
    EXPECT_FALSE(dark(s, 20, 19));
    // The child painted on the host's canvas with the origin moved to (10, 10). Had it stayed
    // there, later drawing by the host would land shifted.
    plat::Canvas* hc = vlDevice::hostCanvas(&host);
    EXPECT_EQ(hc->originX(), 0);
    EXPECT_EQ(hc->originY(), 0);
}

TEST(DeviceTest, PictureDeviceDrawsIntoThePicture) {
    vlPicture picture(6, 4);
    {
        vlDevice d(&picture);
        vlBrush green(0, 65535, 0);
        d.fillRect(vlRect(1, 1, 3, 3), green);
    }
    // Pixels are four bytes each in rows of six, so (2, 1) starts at byte (1 * 6 + 2) * 4 = 32,
    // and the byte after that is its green.
    const uint8_t* px = picture.pixels() + (1 * 6 + 2) * 4;
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(picture.pixels()[1], 0);
}

}  // namespace

namespace {

TEST(DeviceObjectsTest, AnObjectGoneOutOfOrderIsNotPutBack) {
    plat::Surface surface(4, 4);
    plat::Canvas canvas(&surface);
    vlDevice device(&canvas);
    // Held by pointer so that it can be destroyed before b, which nested scopes would not allow.
    // Widths 3 and 5 both differ from the default 1, so a wrong pen shows.
    auto a = std::make_unique<vlPen>(3, nullptr);
    a->select(&device);
    {
        vlPen b(5, nullptr);
        b.select(&device);
        a.reset();  // goes while b is still selected over it
    }
    // b's previous object was a's: the device is back at its default pen, not at a freed one.
    ASSERT_NE(device.selectedPen(), nullptr);
    EXPECT_EQ(device.selectedPen()->width, 1);
    // Drawing a line makes the device use its current pen, so a dangling one would be touched
    // here.
    device.moveTo(0, 0);
    device.lineTo(3, 0);
}

}  // namespace

namespace {

TEST(DeviceObjectsTest, TextIsMeasuredEvenBeforeAWindowIsMade) {
    vlWindow notYet(vlRect(0, 0, 50, 20), nullptr, "w", true, false, false, false, false, false,
                    false);
    // Neither measurement has a created window behind it: notYet never had create called, and the
    // next call passes null.
    const int small = textWidthInUIFont(&notYet, "Object Controls", true);
    const int large = textWidthInUIFont(nullptr, "Object Controls", false);
    EXPECT_GT(small, 40);
    EXPECT_GT(large, small);
}

}  // namespace
