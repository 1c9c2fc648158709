#include "render/images/raster_image.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/images/summed_area_table.h"

namespace raster_image_test {

TEST(RasterImage, OutsideCoordinatesClampAndReport) {
    for (int format : {RasterImage::kFloat, RasterImage::kByte}) {
        RasterImage image(4, 4, format);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        EXPECT_EQ(image.setPixel(-3, 7, red), -1);
        float px[4];
        EXPECT_EQ(image.getPixel(0, 3, px), 0);
        EXPECT_GT(px[0], 0.99f) << format;
        EXPECT_EQ(image.getPixel(9, -1, px), -1);
    }
    RasterImage empty;
    float px[4];
    EXPECT_EQ(empty.getPixel(0, 0, px), -1);
    EXPECT_EQ(empty.width(), -1);
}

TEST(RasterImage, ByteConversions) {
    RasterImage image(1, 1, RasterImage::kByte);
    struct Case {
        float in;
        float out;
    };
    const Case cases[] = {
        {1.0f, 255 * 0.00392157f},  // 1.0000002: just above 1
        {0.5f, 128 * 0.00392157f},
        {2.0f, 255 * 0.00392157f},  // clamped
        {-1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float v[4] = {c.in, c.in, c.in, c.in};
        image.setPixel(0, 0, v);
        float px[4];
        image.getPixel(0, 0, px);
        EXPECT_EQ(px[0], c.out) << c.in;
    }
}

TEST(RasterImage, CopyConvertsAndDropsAlphaFlag) {
    RasterImage source(2, 1, RasterImage::kFloat);
    source.setHasAlpha(true);
    const float half[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    source.setPixel(1, 0, half);
    RasterImage copy(source, RasterImage::kByte);
    EXPECT_FALSE(copy.hasAlpha());
    EXPECT_TRUE(copy.hasTransparentPixels());  // the first pixel is transparent black too
    float px[4];
    copy.getPixel(1, 0, px);
    EXPECT_EQ(px[1], 128 * 0.00392157f);
}

TEST(RasterImage, PremultiplyAndBack) {
    RasterImage image(3, 1, RasterImage::kFloat);
    const float pixels[3][4] = {
        {0.8f, 0.4f, 0.2f, 0.5f}, {0.3f, 0.3f, 0.3f, 0.0f}, {0.9f, 0.9f, 0.9f, 0.6f}};
    for (int x = 0; x < 3; ++x)
        image.setPixel(x, 0, pixels[x]);
    image.premultiplyAll();
    float px[4];
    image.getPixel(0, 0, px);
    EXPECT_FLOAT_EQ(px[0], 0.4f);
    image.setPixel(2, 0, pixels[2]);  // straight 0.9 at alpha 0.6 would exceed 1 when divided
    image.unpremultiplyAll();
    image.getPixel(0, 0, px);
    EXPECT_FLOAT_EQ(px[0], 0.8f);
    image.getPixel(1, 0, px);  // alpha 0 stays as it is
    EXPECT_FLOAT_EQ(px[0], 0.0f);
    image.getPixel(2, 0, px);
    EXPECT_FLOAT_EQ(px[0], 1.0f);
}

TEST(RasterImage, FlipTwiceRestoresBytes) {
    for (int format : {RasterImage::kFloat, RasterImage::kByte}) {
        RasterImage image(3, 5, format);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 3; ++x) {
                const float v[4] = {static_cast<float>(x) / 3, static_cast<float>(y) / 5, 0.3f,
                                    1.0f};
                image.setPixel(x, y, v);
            }
        }
        const size_t bytes = 3 * 5 * (format == RasterImage::kFloat ? 16 : 4);
        std::vector<uint8_t> before(image.pixels(), image.pixels() + bytes);
        ASSERT_EQ(image.flipVertical(), 0);
        float px[4];
        image.getPixel(0, 0, px);
        EXPECT_NEAR(px[1], 0.8f, 0.01f);
        image.flipVertical();
        EXPECT_EQ(std::memcmp(before.data(), image.pixels(), bytes), 0) << format;
    }
}

TEST(RasterImage, ResampleSameSizeIsCopyHalvingAverages) {
    RasterImage source(2, 2, RasterImage::kFloat);
    const float v[4][4] = {{0.1f, 0.2f, 0.3f, 1.0f},
                           {0.5f, 0.6f, 0.7f, 1.0f},
                           {0.9f, 0.1f, 0.2f, 1.0f},
                           {0.3f, 0.4f, 0.5f, 1.0f}};
    for (int i = 0; i < 4; ++i)
        source.setPixel(i % 2, i / 2, v[i]);
    RasterImage same(2, 2, RasterImage::kFloat);
    source.resampleInto(same);
    EXPECT_EQ(std::memcmp(source.pixels(), same.pixels(), 2 * 2 * 16), 0);
    RasterImage half(1, 1, RasterImage::kFloat);
    source.resampleInto(half);
    float px[4];
    half.getPixel(0, 0, px);
    EXPECT_NEAR(px[0], (0.1f + 0.5f + 0.9f + 0.3f) / 4, 1e-6);
    EXPECT_NEAR(px[3], 1.0f, 1e-6);
}

TEST(RasterImage, ChannelValues) {
    RasterImage opaque(1, 1, RasterImage::kFloat);
    RasterImage clear(1, 1, RasterImage::kFloat);
    clear.setHasAlpha(true);
    clear.setHasTransparentPixels(true);
    const float c[4] = {0.5f, 0.25f, 1.0f, 0.4f};
    const float luminance = 0.299f * 0.5f + 0.587f * 0.25f + 0.114f * 1.0f;
    struct Case {
        int channel;
        float opaque;
        float clear;
    };
    const Case cases[] = {{0, 0.5f, 0.5f}, {1, 0.25f, 0.25f},    {2, 1.0f, 1.0f},
                          {3, 1.0f, 0.4f}, {4, luminance, 0.4f}, {5, luminance, 0.6f}};
    for (const Case& k : cases) {
        float value = -1.0f;
        ASSERT_EQ(opaque.channelValue(c, k.channel, value), 0);
        EXPECT_FLOAT_EQ(value, k.opaque) << k.channel;
        ASSERT_EQ(clear.channelValue(c, k.channel, value), 0);
        EXPECT_FLOAT_EQ(value, k.clear) << k.channel;
    }
    float value = 7.0f;
    EXPECT_EQ(opaque.channelValue(c, 6, value), -1);
    EXPECT_EQ(value, 7.0f);
}

}  // namespace raster_image_test
