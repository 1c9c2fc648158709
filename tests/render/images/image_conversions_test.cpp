#include "render/images/image_conversions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/images/raster_image.h"

namespace image_conversions_test {

// 3 x 2: row 0 red, green, (1.2, 0.5, -1); row 1 half-clear blue, clear white, opaque grey.
void fillImage(RasterImage& image) {
    const float pixels[6][4] = {{1.0f, 0.0f, 0.0f, 1.0f},  {0.0f, 1.0f, 0.0f, 1.0f},
                                {1.2f, 0.5f, -1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.5f},
                                {1.0f, 1.0f, 1.0f, 0.0f},  {0.5f, 0.5f, 0.5f, 1.0f}};
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, pixels[i]);
}

TEST(ImageConversions, FrameRowsAndClampedBytes) {
    RasterImage image(3, 2, RasterImage::kFloat);
    fillImage(image);
    for (bool upsideDown : {false, true}) {
        BytePicture frame;
        ASSERT_EQ(toFrame(image, upsideDown, frame), 0);
        ASSERT_EQ(frame.width, 3);
        ASSERT_EQ(frame.height, 2);
        ASSERT_EQ(frame.channels, 4);
        const uint8_t* p = frame.pixel(2, upsideDown ? 1 : 0);
        // 1.2 clamps to 255 instead of wrapping to 50; -1 to 0.
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 127);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], 255);
        EXPECT_EQ(frame.pixel(0, upsideDown ? 0 : 1)[3], 127) << upsideDown;
    }
    RasterImage empty;
    BytePicture frame;
    EXPECT_EQ(toFrame(empty, false, frame), -1);
}

TEST(ImageConversions, PictureBordersBackgroundAndEdge) {
    RasterImage image(3, 2, RasterImage::kFloat);
    fillImage(image);
    RasterImage before(image, RasterImage::kNoPixels);
    RasterImage background(1, 1, RasterImage::kFloat);  // smaller: its one pixel repeats
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    background.fill(red);

    BytePicture picture;
    // A stale picture of the right size: every band must be cleared, the top and bottom too.
    picture.width = 3 + 4;
    picture.height = 2 + 2;
    picture.channels = 3;
    picture.bytes.assign(7 * 4 * 3, 0xAB);
    ASSERT_EQ(toPicture(image, &background, false, 2, 1, picture), 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const bool band = x < 2 || x >= 5 || y < 1 || y >= 3;
            if (!band) continue;
            const uint8_t* p = picture.pixel(x, y);
            EXPECT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
        }
    }
    // Half-clear blue over red: (0 + 0.5, 0, 1); the clear white shows the background alone.
    const uint8_t* halfBlue = picture.pixel(2, 2);
    EXPECT_EQ(halfBlue[0], 127);
    EXPECT_EQ(halfBlue[2], 255);
    const uint8_t* clear = picture.pixel(3, 2);
    EXPECT_EQ(clear[0], 255);
    EXPECT_EQ(clear[1], 0);
    // The source image is left as it was (the clear white keeps its colour).
    EXPECT_EQ(std::memcmp(image.pixels(), before.pixels(), 3 * 2 * 16), 0);

    BytePicture plain;
    ASSERT_EQ(toPicture(image, nullptr, false, 0, 0, plain), 0);
    EXPECT_EQ(plain.pixel(1, 1)[0], 255);  // no background: the colour as it is
    BytePicture edged;
    ASSERT_EQ(toPicture(image, nullptr, true, 0, 0, edged), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(edged.pixel(i % 3, i / 3)[1], 0) << i;  // every pixel is on the ring

    RasterImage single(1, 1, RasterImage::kFloat);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    single.fill(white);
    BytePicture one;
    ASSERT_EQ(toPicture(single, nullptr, true, 0, 0, one), 0);
    EXPECT_EQ(one.bytes, std::vector<uint8_t>({0, 0, 0}));

    BytePicture wrongSize;
    wrongSize.width = 1;
    wrongSize.height = 1;
    wrongSize.channels = 3;
    wrongSize.bytes.assign(3, 0);
    EXPECT_EQ(toPicture(image, nullptr, false, 0, 0, wrongSize), -1);
    BytePicture unused;
    EXPECT_EQ(toPicture(image, nullptr, false, -1, 0, unused), -1);
}

TEST(ImageConversions, PictureBackToImageBottomLineFirst) {
    BytePicture picture;
    picture.width = 2;
    picture.height = 2;
    picture.channels = 3;
    picture.bytes = {255, 0, 0,   0,  255, 0,  // top line: red, green
                     0,   0, 255, 51, 102, 153};
    std::unique_ptr<RasterImage> image = imageFromPicture(picture, "builtin:swatch");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->fileName(), "builtin:swatch");
    float px[4];
    image->getPixel(0, 1, px);  // the top line is the last row
    EXPECT_FLOAT_EQ(px[0], 1.0f);
    image->getPixel(1, 0, px);
    EXPECT_FLOAT_EQ(px[0], static_cast<float>(51 / 255.0));
    EXPECT_FLOAT_EQ(px[2], static_cast<float>(153 / 255.0));
    EXPECT_EQ(px[3], 1.0f);
    EXPECT_EQ(imageFromPicture(BytePicture{}, "none"), nullptr);
}

}  // namespace image_conversions_test
