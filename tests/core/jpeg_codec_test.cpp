/*
 * Round-trips pixel buffers through JpegCodec in memory and checks how it answers bad input.
 * testCard() makes a gentle RGBA ramp, compress() turns it into a byte vector, decompress() turns
 * that back into a JpegImage, and maxChannelError() measures the loss over the colour channels.
 * Both codec calls return 0 on success and -1 on failure, so the tests assert 0 before they use a
 * result.
 */
#include "core/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace jpeg_codec_test {

// A smooth RGBA test card: JPEG keeps it within a few levels at quality 100.
std::vector<uint8_t> testCard(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[static_cast<size_t>((y * width + x) * 4)];
            p[0] = static_cast<uint8_t>(60 + x * 40 / width);
            p[1] = static_cast<uint8_t>(90 + y * 40 / height);
            p[2] = static_cast<uint8_t>(128);
            p[3] = static_cast<uint8_t>(x % 2 == 0 ? 0 : 200);  // alpha is not stored
        }
    }
    return pixels;
}

// Alpha, the fourth byte of a pixel, is skipped because the codec does not keep it. b is indexed
// by a's length, so callers must compare the sizes first.
int maxChannelError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;
        worst = std::max(worst, std::abs(int{a[i]} - int{b[i]}));
    }
    return worst;
}

TEST(JpegCodecTest, RoundTripsThroughMemoryInBlocks) {
    // Sizes whose output spans one block and many blocks of the destination.
    for (int side : {8, 37, 300}) {
        std::vector<uint8_t> pixels = testCard(side, side / 2 + 1);
        std::vector<uint8_t> jpeg;
        ASSERT_EQ(JpegCodec::compress(pixels.data(), side, side / 2 + 1, 4, side * 4, 100, jpeg),
                  0);
        ASSERT_GT(jpeg.size(), 4u);
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
        EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
        // At 300 by 151 pixels the output must need at least three destination blocks.
        if (side == 300) {
            EXPECT_GT(jpeg.size(), 2 * JpegCodec::kBlockSize);
        }

        JpegImage image;
        ASSERT_EQ(JpegCodec::decompress(jpeg.data(), jpeg.size(), 1 << 20, image), 0);
        EXPECT_EQ(image.width, side);
        EXPECT_EQ(image.height, side / 2 + 1);
        ASSERT_EQ(image.rgba.size(), pixels.size());
        EXPECT_LE(maxChannelError(image.rgba, pixels), 6) << side;
        // The card's first pixel has alpha 0, so 255 here shows that decoding fills in opaque
        // alpha.
        EXPECT_EQ(image.rgba[3], 255);
    }
}

TEST(JpegCodecTest, RgbRowsWithPaddingCompressToo) {
    // Five RGB pixels take 15 bytes, so a stride of 16 leaves one padding byte per row for the
    // compressor to step over.
    const int width = 5, height = 3, stride = 16;
    std::vector<uint8_t> rows(static_cast<size_t>(stride * height), 90);
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(JpegCodec::compress(rows.data(), width, height, 3, stride, 90, jpeg), 0);
    JpegImage image;
    ASSERT_EQ(JpegCodec::decompress(jpeg.data(), jpeg.size(), 100, image), 0);
    EXPECT_NEAR(image.rgba[0], 90, 2);
}

TEST(JpegCodecTest, BadInputFailsWithoutEndingTheProcess) {
    std::vector<uint8_t> pixels = testCard(40, 30);
    std::vector<uint8_t> jpeg;
    ASSERT_EQ(JpegCodec::compress(pixels.data(), 40, 30, 4, 160, 100, jpeg), 0);

    JpegImage image;
    // A marker value: the failed calls below must leave the caller's width as it was.
    image.width = 7;
    // Not a JPEG at all, a header cut short, and an image larger than allowed.
    std::vector<uint8_t> garbage(500, 0x5A);
    EXPECT_EQ(JpegCodec::decompress(garbage.data(), garbage.size(), 1 << 20, image), -1);
    EXPECT_EQ(JpegCodec::decompress(jpeg.data(), 20, 1 << 20, image), -1);
    EXPECT_EQ(JpegCodec::decompress(jpeg.data(), jpeg.size(), 40 * 30 - 1, image), -1);
    EXPECT_EQ(image.width, 7);
    // Damaged entropy data decode to something of the right size, or fail; never crash.
    std::vector<uint8_t> damaged = jpeg;
    // Every seventh byte of the second half is overwritten; the bound keeps the last two bytes,
    // the end marker, intact.
    for (size_t i = damaged.size() / 2; i < damaged.size() - 2; i += 7)
        damaged[i] = 0xFF;
    JpegImage partial;
    int r = JpegCodec::decompress(damaged.data(), damaged.size(), 1 << 20, partial);
    if (r == 0) {
        EXPECT_EQ(partial.rgba.size(), pixels.size());
    }
    // A stream cut in its image data ends as if its end marker were there.
    std::vector<uint8_t> large = testCard(200, 100);
    std::vector<uint8_t> longJpeg;
    ASSERT_EQ(JpegCodec::compress(large.data(), 200, 100, 4, 800, 100, longJpeg), 0);
    JpegImage cut;
    ASSERT_EQ(JpegCodec::decompress(longJpeg.data(), longJpeg.size() * 3 / 4, 1 << 20, cut), 0);
    EXPECT_EQ(cut.width, 200);

    // Filled beforehand so that the empty check proves a failed compress() clears its output.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(JpegCodec::compress(pixels.data(), 0, 30, 4, 160, 100, out), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(JpegCodec::compress(pixels.data(), 40, 30, 2, 160, 100, out), -1);
    // A row of 40 RGBA pixels needs 160 bytes, so a stride of 100 is refused.
    EXPECT_EQ(JpegCodec::compress(pixels.data(), 40, 30, 4, 100, 100, out), -1);
}

}  // namespace jpeg_codec_test
