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
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    float untouched[4] = {9, 9, 9, 9};
    EXPECT_EQ(table.sampleArea(nan, 0, 1, 1, untouched), -1);
    EXPECT_EQ(table.sampleArea(0, 0, inf, 1, untouched), -1);
    EXPECT_EQ(untouched[0], 9.0f);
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

}  // namespace summed_area_table_test
