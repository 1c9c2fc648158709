#include "render/images/summed_area_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/images/raster_image.h"

namespace summed_area_table_test {

// Pixel (x, y) has red x / w, green y / h, opaque.
RasterImage* ramp(int w, int h) {
    auto* image = new RasterImage(w, h, RasterImage::kFloat);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float v[4] = {static_cast<float>(x) / static_cast<float>(w),
                                static_cast<float>(y) / static_cast<float>(h), 0.5f, 1.0f};
            image->setPixel(x, y, v);
        }
    }
    return image;
}

// The plain average of the whole pixels x0..x1 (exclusive) by brute force.
float columnAverage(int x0, int x1, int w) {
    double sum = 0;
    for (int x = x0; x < x1; ++x)
        sum += static_cast<double>(x) / w;
    return static_cast<float>(sum / (x1 - x0));
}

TEST(SummedAreaTable, WholePixelFootprintIsThePixel) {
    std::unique_ptr<RasterImage> image(ramp(8, 4));
    SummedAreaTable table(*image);
    float out[4];
    ASSERT_EQ(table.sampleArea(3.0, 1.0, 4.0, 2.0, out), 0);
    EXPECT_NEAR(out[0], 3.0f / 8, 1e-6);
    EXPECT_NEAR(out[1], 1.0f / 4, 1e-6);
    // A degenerate footprint is widened and sampled bilinearly at its place: the centre of a
    // pixel reads that pixel.
    ASSERT_EQ(table.sampleArea(5.5, 2.5, 5.5, 2.5, out), 0);
    EXPECT_NEAR(out[0], 5.0f / 8, 1e-3);
    // On the border between two pixels it reads their mean.
    ASSERT_EQ(table.sampleArea(5.0, 2.5, 5.0, 2.5, out), 0);
    EXPECT_NEAR(out[0], 4.5f / 8, 1e-3);
}

TEST(SummedAreaTable, WrappedFootprintSplitsAtTheEdge) {
    std::unique_ptr<RasterImage> image(ramp(256, 2));
    SummedAreaTable table(*image);
    float out[4];
    ASSERT_EQ(table.sampleArea(250.0, 0.0, 10.0, 2.0, out), 0);
    // 250..256 weighs 6/16, 0..10 weighs 10/16.
    const float expected =
        columnAverage(250, 256, 256) * 6.0f / 16 + columnAverage(0, 10, 256) * 10.0f / 16;
    EXPECT_NEAR(out[0], expected, 1e-5);
}

TEST(SummedAreaTable, HugeAndBrokenCoordinatesEndQuickly) {
    std::unique_ptr<RasterImage> image(ramp(4, 4));
    SummedAreaTable table(*image);
    float out[4] = {9, 9, 9, 9};
    // Whole periods are taken off at once: no loop of 1e300 / 4 steps.
    EXPECT_EQ(table.sampleArea(1e300, 1e300, 1e300 + 1e285, 1e300, out), 0);
    for (float v : out)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(table.sampleArea(-1e-300, -5.5, 2.0, -4.0, out), 0);
    // A footprint that is no finite rectangle samples transparent black.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double broken[][4] = {{nan, 0, 1, 1}, {0, 0, inf, 1}, {0, -inf, 1, 1}, {0, 0, 1, nan}};
    for (const auto& b : broken) {
        float sample[4] = {9, 9, 9, 9};
        EXPECT_EQ(table.sampleArea(b[0], b[1], b[2], b[3], sample), 0);
        for (float v : sample)
            EXPECT_EQ(v, 0.0f);
    }
    // Direct area averages far outside count nothing and stay finite.
    table.areaAverage(-1e300, 0.0, 1e300, 4.0, out);
    for (float v : out)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(SummedAreaTable, TransparentRegionIsZero) {
    RasterImage image(4, 4, RasterImage::kFloat);  // transparent black
    const float opaque[4] = {1, 1, 1, 1};
    image.setPixel(3, 3, opaque);
    image.setHasAlpha(true);
    SummedAreaTable table(image);
    float out[4];
    ASSERT_EQ(table.sampleArea(0.0, 0.0, 2.0, 2.0, out), 0);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    float value = 0;
    EXPECT_EQ(table.channelValue(out, 6, value), -1);
}

TEST(SummedAreaTable, CellsHoldPremultipliedPrefixSums) {
    // 2 x 2: (0.5, 0, 1, 0.5), (1, 1, 1, 1) / (0, 0, 0, 0), (1, 0, 0, 0.25).
    RasterImage image(2, 2, RasterImage::kFloat);
    const float p00[4] = {0.5f, 0, 1, 0.5f};
    const float p10[4] = {1, 1, 1, 1};
    const float p11[4] = {1, 0, 0, 0.25f};
    image.setPixel(0, 0, p00);
    image.setPixel(1, 0, p10);
    image.setPixel(1, 1, p11);
    SummedAreaTable table(image, "squares");
    EXPECT_EQ(table.name(), "squares");
    struct Case {
        int x, y;
        double r, g, b, a;
    };
    const Case cases[] = {{0, 0, 0.25, 0, 0.5, 0.5},
                          {1, 0, 1.25, 1, 1.5, 1.5},
                          {0, 1, 0.25, 0, 0.5, 0.5},
                          {1, 1, 1.5, 1, 1.5, 1.75}};
    for (const Case& c : cases) {
        const double* cell = table.cell(c.x, c.y);
        ASSERT_NE(cell, nullptr);
        EXPECT_DOUBLE_EQ(cell[0], c.r) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(cell[1], c.g);
        EXPECT_DOUBLE_EQ(cell[2], c.b);
        EXPECT_DOUBLE_EQ(cell[3], c.a);
    }
    EXPECT_EQ(table.cell(2, 0), nullptr);
    EXPECT_EQ(table.cell(0, -1), nullptr);
    // Whole-pixel boxes: the average over the box, cells outside counting 0.
    float out[4];
    table.boxAverage(1, 0, 1, 1, out);
    EXPECT_FLOAT_EQ(out[3], 0.625f);
    EXPECT_FLOAT_EQ(out[0], 0.625f);
    table.boxAverage(-1, -1, 0, 0, out);
    EXPECT_FLOAT_EQ(out[3], 0.125f);
}

TEST(SummedAreaTable, FootprintWeights) {
    // Red is x / 8, green y / 4.
    std::unique_ptr<RasterImage> image(ramp(8, 4));
    SummedAreaTable table(*image);
    struct Case {
        const char* what;
        double s0, t0, s1, t1;
        double red, green;  // times 8 and times 4
    };
    const Case cases[] = {
        // Area average with fractional pieces: column 2 weighs 0.5, column 3 weighs 1.
        {"area pieces", 2.5, 1.0, 4.0, 2.0, (2 * 0.5 + 3) / 1.5, 1},
        // 0.5 x 1.5: k = 0.5 of the area average (2, 4/3) and of the bilinear (2.25, 1.25).
        {"long thin", 2.5, 1.0, 3.0, 2.5, (2 + 2.25) / 2, (4.0 / 3 + 1.25) / 2},
        // Below a texel: bilinear between the pixel centres.
        {"small", 3.25, 1.25, 3.75, 1.75, 3, 1},
        {"small between", 3.75, 1.25, 4.25, 1.75, 3.5, 1},
        // Wrapped across the right edge: 7..8 weighs 1/2, 0..1 weighs 1/2.
        {"wrapped", 7.0, 1.0, 1.0, 3.0, (7 + 0) / 2.0, 1.5},
    };
    for (const Case& c : cases) {
        float out[4];
        ASSERT_EQ(table.sampleArea(c.s0, c.t0, c.s1, c.t1, out), 0);
        EXPECT_NEAR(out[0] * 8, c.red, 1e-5) << c.what;
        EXPECT_NEAR(out[1] * 4, c.green, 1e-5) << c.what;
        EXPECT_NEAR(out[3], 1.0, 1e-6) << c.what;
    }
    // Wrapped in both directions: four corners weighted by their areas.
    float out[4];
    ASSERT_EQ(table.sampleArea(7.0, 3.0, 2.0, 1.0, out), 0);
    // Columns 7 (1 wide) and 0..1 (2 wide); rows 3 (1 high) and 0 (1 high).
    const double red = (7.0 * 1 + 0.5 * 2) / 3;
    const double green = (3.0 * 1 + 0.0 * 1) / 2;
    EXPECT_NEAR(out[0] * 8, red, 1e-5);
    EXPECT_NEAR(out[1] * 4, green, 1e-5);
}

TEST(SummedAreaTable, DeferredTableBuildsOnFirstRead) {
    auto image = std::unique_ptr<RasterImage>(ramp(8, 4));
    image->setFileName("ramp.png");
    SummedAreaTable table(std::move(image), nullptr, true);
    EXPECT_EQ(table.name(), "ramp.png");
    int w = 0;
    int h = 0;
    ASSERT_EQ(table.getSize(w, h), 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    const double* cell = table.cell(7, 3);
    ASSERT_NE(cell, nullptr);
    EXPECT_DOUBLE_EQ(cell[3], 32.0);
    // A table never read deletes its image unbuilt (checked by the leak checker).
    SummedAreaTable unread(std::unique_ptr<RasterImage>(ramp(4, 4)), "unread", true);
    SummedAreaTable none(nullptr, "none", false);
    EXPECT_EQ(none.getSize(w, h), -1);
    EXPECT_EQ(none.cell(0, 0), nullptr);
    float out[4] = {9, 9, 9, 9};
    EXPECT_EQ(none.sampleArea(0, 0, 1, 1, out), -1);
    EXPECT_EQ(out[0], 9.0f);
}

TEST(SummedAreaTable, ResampleAveragesPremultiplied) {
    RasterImage image(4, 2, RasterImage::kFloat);
    const float half[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    const float opaque[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, x < 2 ? half : opaque);
    }
    // The same size is an exact copy, colour as stored.
    std::unique_ptr<RasterImage> same = resampleImage(image, 4, 2);
    float px[4];
    same->getPixel(1, 1, px);
    EXPECT_EQ(px[0], 1.0f);
    EXPECT_EQ(px[1], 0.5f);
    EXPECT_EQ(px[3], 0.5f);
    // Halved: each new pixel averages two by two, premultiplied.
    for (bool fromLast : {false, true}) {
        std::unique_ptr<RasterImage> small = resampleImage(image, 2, 1, fromLast);
        ASSERT_EQ(small->width(), 2);
        ASSERT_EQ(small->height(), 1);
        small->getPixel(0, 0, px);
        EXPECT_FLOAT_EQ(px[0], 0.5f);
        EXPECT_FLOAT_EQ(px[1], 0.25f);
        EXPECT_FLOAT_EQ(px[3], 0.5f);
        small->getPixel(1, 0, px);
        EXPECT_FLOAT_EQ(px[2], 1.0f);
        EXPECT_FLOAT_EQ(px[3], 1.0f);
    }
}

}  // namespace summed_area_table_test
