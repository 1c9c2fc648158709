// The frame drawn around document windows: which part lies under a point, the content it leaves,
// and its pixels (title bar, close box with its cross, a pressed box sunken).

#include "platform/window/document_frame.h"

#include <gtest/gtest.h>

#include "platform/draw/canvas.h"

namespace document_frame_test {

using plat::DocumentFrame;
using Part = DocumentFrame::Part;

TEST(DocumentFrame, PartsUnderPoints) {
    const int w = 200;
    const int h = 100;
    const DocumentFrame::Box close = DocumentFrame::closeBox(w);
    struct Case {
        int x, y;
        Part part;
    };
    const Case cases[] = {
        {-1, 5, Part::outside},
        {200, 5, Part::outside},
        {0, 0, Part::border},
        {2, 50, Part::border},
        {199, 99, Part::border},
        {3, 3, Part::titleBar},
        {100, 20, Part::titleBar},
        {close.left, close.top, Part::closeBox},
        {close.right - 1, close.bottom - 1, Part::closeBox},
        {close.right, close.top, Part::titleBar},
        {3, 21, Part::content},
        {196, 96, Part::content},
        {197, 96, Part::border},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentFrame::partAt(w, h, c.x, c.y), c.part) << c.x << "," << c.y;
    const DocumentFrame::Box content = DocumentFrame::content(w, h);
    EXPECT_EQ(content.right - content.left, 194);
    EXPECT_EQ(content.bottom - content.top, 76);
    EXPECT_EQ(DocumentFrame::outerWidth(194), w);
    EXPECT_EQ(DocumentFrame::outerHeight(76), h);
    // A window too small for its frame has an empty content, never an inverted one.
    const DocumentFrame::Box tiny = DocumentFrame::content(4, 4);
    EXPECT_EQ(tiny.right, tiny.left);
    EXPECT_EQ(tiny.bottom, tiny.top);
}

TEST(DocumentFrame, TitleBarAndCloseBoxPixels) {
    const int w = 120;
    const int h = 60;
    const DocumentFrame::Box close = DocumentFrame::closeBox(w);
    for (const bool pressed : {false, true}) {
        plat::Surface surface(w, h);
        plat::Canvas canvas(&surface);
        canvas.fillRect(0, 0, w, h, plat::Rgb{1, 2, 3});
        DocumentFrame::draw(canvas, w, h, "A rather long title that cannot fit", true, pressed);
        // The content is left as it was; the bar is filled.
        EXPECT_TRUE(surface.pixel(60, 40) == (plat::Rgb{1, 2, 3}));
        EXPECT_FALSE(surface.pixel(8, 10) == (plat::Rgb{1, 2, 3}));
        // The close box's edge: light raised, dark when held; its cross black in the middle.
        const plat::Rgb edge = surface.pixel(close.left, close.top);
        EXPECT_TRUE(edge == (pressed ? plat::Rgb{0x40, 0x40, 0x40} : plat::Rgb{0xFF, 0xFF, 0xFF}))
            << pressed;
        const int mid = (close.left + close.right) / 2;
        const int midY = (close.top + close.bottom) / 2;
        bool crossSeen = false;
        for (int dx = -1; dx <= 1; ++dx)
            crossSeen = crossSeen || surface.pixel(mid + dx, midY) == (plat::Rgb{0, 0, 0});
        EXPECT_TRUE(crossSeen) << pressed;
    }
}

}  // namespace document_frame_test
