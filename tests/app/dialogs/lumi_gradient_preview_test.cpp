// The gradient picture: the linear ramp's ends and equal rows, the checkerboard under transparent
// pixels, the clockwise sweep of the radial type, the frame and the means of several samples.

#include "app/dialogs/lumi_gradient_preview.h"

#include <gtest/gtest.h>

#include <array>

#include "materials/shaders/gradient.h"
#include "toolkit/vl_picture.h"

namespace lumi_gradient_preview_test {

using Pixel = std::array<int, 4>;

Pixel pixelAt(const vlPicture& p, int x, int y) {
    const uint8_t* px = p.pixels() + (static_cast<size_t>(y) * p.width() + x) * 4;
    return {px[0], px[1], px[2], px[3]};
}

// Black at 0 to white at 1, opacity `opacity` everywhere.
Gradient blackToWhite(double opacity = 1.0) {
    Gradient g;
    g.clearStops();
    g.interpType = Gradient::interpRGB;
    g.interpSmoothness = 0.0;
    ColorStop black, white;
    black.setRGB(0, 0, 0);
    black.position = 0;
    white.setRGB(0xFFFF, 0xFFFF, 0xFFFF);
    white.position = 1;
    g.addStop(false, black);
    g.addStop(false, white);
    const auto grey = static_cast<uint16_t>(opacity * 65535);
    for (double pos : {0.0, 1.0}) {
        ColorStop o(true);
        o.setRGB(grey, grey, grey);
        o.position = pos;
        g.addStop(true, o);
    }
    return g;
}

TEST(GradientPreview, LinearRampRunsFromTheFirstColumnToTheLastWithEqualRows) {
    const Gradient g = blackToWhite();
    auto pic =
        renderGradientPreview(g, 505, 33, Gradient::linear, 0.0, 1.0, true, false, true, false, 1);
    ASSERT_EQ(pic->width(), 505);
    ASSERT_EQ(pic->height(), 33);
    EXPECT_EQ(pixelAt(*pic, 0, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(pixelAt(*pic, 504, 0), (Pixel{255, 255, 255, 255}));
    // The middle column is t = 0.5 of the ramp.
    EXPECT_NEAR(pixelAt(*pic, 252, 0)[0], 127, 2);
    for (int y = 1; y < 33; ++y)
        for (int x = 0; x < 505; ++x)
            ASSERT_EQ(pixelAt(*pic, x, y), pixelAt(*pic, x, 0)) << x << "," << y;
    // A turned ramp is computed per pixel and still runs left to right at 180 degrees mirrored.
    auto turned = renderGradientPreview(g, 505, 33, Gradient::linear, 180.0, 1.0, false, false,
                                        true, false, 1);
    EXPECT_GT(pixelAt(*turned, 0, 16)[0], 250);
    EXPECT_LT(pixelAt(*turned, 504, 16)[0], 5);
}

TEST(GradientPreview, TransparentPixelsShowTheCheckerboardOrTheirOwnColour) {
    const Gradient g = blackToWhite(0.0);
    struct Case {
        const char* what;
        bool checkerboard, opaque;
        int x, y;
        Pixel expected;
    };
    const Case cases[] = {
        {"even square", true, false, 0, 0, {209, 209, 209, 0}},
        {"odd square", true, false, 4, 0, {145, 145, 145, 0}},
        {"next row of squares", true, false, 4, 4, {209, 209, 209, 0}},
        {"opaque keeps the compositing", true, true, 4, 0, {145, 145, 145, 255}},
        {"no checkerboard keeps the colour", false, false, 504, 0, {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        auto pic = renderGradientPreview(g, 505, 33, Gradient::linear, 0.0, 1.0, c.checkerboard,
                                         false, c.opaque, false, 1);
        EXPECT_EQ(pixelAt(*pic, c.x, c.y), c.expected) << c.what;
    }
}

TEST(GradientPreview, RadialSweepsClockwiseFromBelowTheCentre) {
    // A red ramp makes t readable: red = t x 255.
    Gradient g;
    g.clearStops();
    g.interpType = Gradient::interpRGB;
    g.interpSmoothness = 0.0;
    ColorStop a, b;
    a.setRGB(0, 0, 0);
    a.position = 0;
    b.setRGB(0xFFFF, 0, 0);
    b.position = 1;
    g.addStop(false, a);
    g.addStop(false, b);
    auto pic = renderGradientPreview(g, 101, 101, Gradient::radial, 0.0, 1.0, false, false, false,
                                     false, 1);
    struct Case {
        const char* what;
        int x, y;
        double t;
    };
    const Case cases[] = {
        {"below", 50, 90, 0.0},  {"left", 10, 50, 0.25},   {"above", 50, 10, 0.5},
        {"right", 90, 50, 0.75}, {"centre", 50, 50, 0.75},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(pixelAt(*pic, c.x, c.y)[0], c.t * 255, 1.0) << c.what;
        EXPECT_EQ(pixelAt(*pic, c.x, c.y)[3], 255) << c.what;
    }
    // MirrorWrap: the two halves mirror each other about the vertical through the centre.
    auto mirror = renderGradientPreview(g, 101, 101, Gradient::mirrorWrap, 0.0, 1.0, false, false,
                                        false, false, 1);
    for (int d : {5, 20, 40})
        EXPECT_NEAR(pixelAt(*mirror, 50 - d, 30)[0], pixelAt(*mirror, 50 + d, 30)[0], 1) << d;
}

TEST(GradientPreview, EmptyListsFramesAndSamples) {
    Gradient empty;
    empty.clearStops();
    auto pic = renderGradientPreview(empty, 20, 10, Gradient::circle, 0.0, 1.0, true, true, false,
                                     false, 2);
    EXPECT_EQ(pixelAt(*pic, 0, 5), (Pixel{0, 0, 0, 255})) << "frame";
    EXPECT_EQ(pixelAt(*pic, 19, 9), (Pixel{0, 0, 0, 255})) << "frame";
    EXPECT_EQ(pixelAt(*pic, 10, 5), (Pixel{255, 255, 255, 255})) << "white and opaque";

    // Two samples a side average a pixel with its neighbours: a hard edge between columns gives
    // a grey mean there.
    Gradient hard;
    hard.clearStops();
    ColorStop b, w1;
    b.setRGB(0, 0, 0);
    b.position = 0.45;
    w1.setRGB(0xFFFF, 0xFFFF, 0xFFFF);
    w1.position = 0.45;
    hard.addStop(false, b);
    hard.addStop(false, w1);
    auto one = renderGradientPreview(hard, 11, 4, Gradient::linear, 0.0, 1.0, false, false, true,
                                     false, 1);
    auto four = renderGradientPreview(hard, 11, 4, Gradient::linear, 0.0, 1.0, false, false, true,
                                      false, 2);
    const int single = pixelAt(*one, 4, 0)[0];
    const int mean = pixelAt(*four, 4, 0)[0];
    EXPECT_EQ(single, 0);
    EXPECT_EQ(mean, 127);
}

}  // namespace lumi_gradient_preview_test
