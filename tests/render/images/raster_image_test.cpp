/*
 * Checks RasterImage in its float and byte formats, along with the pixel conversions and the row
 * store beneath them. Images are filled through setPixel or a float array, put through one
 * operation, then read back by getPixel or compared as raw bytes. Premultiplication and resampling
 * are held against slow reference versions kept here, whose order of arithmetic is part of what is
 * tested. Several tests also follow the transparency flag, which is state beside the pixels and
 * not a property read from them.
 */
#include "render/images/raster_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "render/images/pixel_conversion.h"
#include "render/images/summed_area_table.h"

namespace raster_image_test {

TEST(RasterImage, OutsideReadsClampOutsideWritesAreDropped) {
    for (int format : {RasterImage::kFloat, RasterImage::kByte}) {
        RasterImage image(4, 4, format);
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        const float clear[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        // This is the pixel that the stray coordinates below would clamp to: (-3, 7) becomes x =
        // 0, y = 3. A write that clamped as reads do would turn it from red to clear green.
        ASSERT_EQ(image.setPixel(0, 3, red), 0);
        // A stray write must not land on the edge pixel (0, 3), nor raise the transparency flag.
        EXPECT_EQ(image.setPixel(-3, 7, clear), -1) << format;
        EXPECT_EQ(image.setPixel(4, 3, clear), -1) << format;
        EXPECT_FALSE(image.hasTransparentPixels()) << format;
        float px[4];
        EXPECT_EQ(image.getPixel(0, 3, px), 0);
        EXPECT_GT(px[0], 0.99f) << format;
        EXPECT_GT(px[3], 0.99f) << format;
        // Reads outside take the nearest edge pixel and say so.
        EXPECT_EQ(image.getPixel(-3, 7, px), -1);
        EXPECT_GT(px[0], 0.99f) << format;
        EXPECT_EQ(image.getPixel(9, -1, px), -1);
    }
    // A default-made image has width -1 and no edge pixel to clamp to, so a read can only report
    // -1.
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
        // Exact comparison is intended: a byte reads back as its value times 0.00392157f. An input
        // of 0.5 is stored as 128 and returns as about 0.50196, not 0.5.
        EXPECT_EQ(px[0], c.out) << c.in;
    }
}

TEST(RasterImage, CopyConvertsAndDropsAlphaFlag) {
    RasterImage source(2, 1, RasterImage::kFloat);
    source.setHasAlpha(true);
    const float half[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    source.setPixel(1, 0, half);
    // The copy converts pixels to bytes, so 0.5 comes back as byte 128. The two flags part ways
    // here: the alpha flag is not carried over, while the transparency flag is set in the copy.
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
    // Written after premultiplyAll, so this pixel is still straight when the division comes: 0.9 /
    // 0.6 = 1.5, which must be cut to 1. Pixel 0 makes the normal round trip, 0.8 * 0.5 = 0.4 and
    // 0.4 / 0.5 = 0.8.
    image.setPixel(2, 0, pixels[2]);  // straight 0.9 at alpha 0.6 would exceed 1 when divided
    image.unpremultiplyAll();
    image.getPixel(0, 0, px);
    EXPECT_FLOAT_EQ(px[0], 0.8f);
    image.getPixel(1, 0, px);  // alpha 0 stays as it is
    EXPECT_FLOAT_EQ(px[0], 0.0f);
    image.getPixel(2, 0, px);
    EXPECT_FLOAT_EQ(px[0], 1.0f);
}

// The whole-image premultiplication as it was, a pixel at a time through the accessors.
void referencePremultiply(RasterImage& image, bool undo) {
    float px[4];
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.getPixel(x, y, px);
            if (!undo) {
                // Written as a negated comparison so that an alpha that is no number is skipped
                // along with 1 and above. Negative alphas do pass and are multiplied. Byte 255
                // reads back slightly above 1, so opaque byte pixels are skipped as well.
                if (!(px[3] < 1.0f)) continue;
                for (int c = 0; c < 3; ++c)
                    px[c] *= px[3];
            } else {
                // Zero and negative alphas are left alone, which also avoids dividing by zero; the
                // negated form again skips an alpha that is no number.
                if (!(px[3] > 0.0f && px[3] < 1.0f)) continue;
                const float inverse = 1.0f / px[3];
                for (int c = 0; c < 3; ++c)
                    px[c] = std::min(px[c] * inverse, 1.0f);
            }
            // Reached only by pixels that were changed. Skipped ones are not written back, so they
            // neither go through another conversion nor touch the transparency flag.
            image.setPixel(x, y, px);
        }
    }
}

TEST(RasterImage, PremultiplyingAsAPixelAtATime) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Alphas of every kind: opaque, clear, partial, above 1, negative, no number.
    const float alphas[] = {1.0f, 0.0f, 0.5f, 0.999f, 1.5f, -0.25f, nan, 1e-6f};
    struct Case {
        int format;
        bool opaque;  // alphas of 1 and above only: the transparency flag stays clear
    };
    const Case cases[] = {{RasterImage::kFloat, false},
                          {RasterImage::kFloat, true},
                          {RasterImage::kByte, false},
                          {RasterImage::kByte, true}};
    // A width of 37 is no multiple of 4 or 8, so code that takes pixels in groups is left with a
    // remainder to handle.
    constexpr int kW = 37;
    constexpr int kH = 11;
    for (const Case& c : cases) {
        for (bool undo : {false, true}) {
            std::vector<float> floats(static_cast<size_t>(kW) * kH * 4);
            // Every fourth float is an alpha. Colours cycle through 13 steps from -0.2 to 1.12,
            // and as 13 shares no factor with 4, each channel meets all of them. For i = 7 the
            // pixel is 1, so the mixed case takes alphas[1] = 0; for i = 12 the colour is 12 *
            // 0.11 - 0.2 = 1.12.
            for (size_t i = 0; i < floats.size(); ++i) {
                const size_t pixel = i / 4;
                floats[i] = i % 4 == 3 ? (c.opaque ? (pixel % 2 == 0 ? 1.0f : 1.5f)
                                                   : alphas[pixel % std::size(alphas)])
                                       : static_cast<float>(i % 13) * 0.11f - 0.2f;
            }
            RasterImage source(kW, kH, RasterImage::kFloat, floats.data());
            RasterImage ours(source, c.format);
            RasterImage reference(source, c.format);
            // The conversion from source may already have raised the flag. Clearing it in both
            // images makes the later checks show only what the operation itself raised.
            ours.setHasTransparentPixels(false);
            reference.setHasTransparentPixels(false);
            if (undo)
                ours.unpremultiplyAll();
            else
                ours.premultiplyAll();
            referencePremultiply(reference, undo);
            const size_t bytes =
                static_cast<size_t>(kW) * kH * (c.format == RasterImage::kFloat ? 16 : 4);
            const std::string label = "format " + std::to_string(c.format) +
                                      (c.opaque ? " opaque" : "") + (undo ? " undone" : "");
            // Raw bytes are compared because == would call two equal not-a-number values different
            // and would not tell 0 from negative zero.
            EXPECT_EQ(std::memcmp(ours.pixels(), reference.pixels(), bytes), 0) << label;
            EXPECT_EQ(ours.hasTransparentPixels(), reference.hasTransparentPixels()) << label;
            EXPECT_EQ(ours.hasTransparentPixels(), !c.opaque) << label;
        }
    }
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
        // Row 4 held 4 / 5 = 0.8 in its second channel and is now on top. The tolerance allows for
        // byte rounding. With five rows the middle one has no partner and must stay in place.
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
    // Each of the four source pixels covers a quarter of the single target pixel, so the result is
    // their plain mean.
    source.resampleInto(half);
    float px[4];
    half.getPixel(0, 0, px);
    EXPECT_NEAR(px[0], (0.1f + 0.5f + 0.9f + 0.3f) / 4, 1e-6);
    EXPECT_NEAR(px[3], 1.0f, 1e-6);
}

// The area resampling as it was first written, a source pixel at a time, kept as the reference
// the faster form must match bit for bit.
void referenceResample(const RasterImage& source, RasterImage& target) {
    // Projects each source pixel onto the target grid and adds its colour to every target pixel it
    // touches, weighted by the shared area. Going from 3 to 2 columns, source column 1 spans 0.667
    // to 1.333 and gives a third to each target column; column 0 adds the other two thirds of
    // target column 0. The weights on a target pixel thus sum to 1 apart from rounding, and no
    // final division is needed.
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    std::vector<float> sum(static_cast<size_t>(tw) * static_cast<size_t>(th) * 4, 0.0f);
    for (int y = 0; y < sh; ++y) {
        // Multiplying before dividing keeps borders that fall on whole target pixels exact: for 48
        // rows to 12, row 4 starts at 48 / 48 = 1.
        const double ylo = static_cast<double>(y) * th / sh;
        const double yhi = static_cast<double>(y + 1) * th / sh;
        for (int x = 0; x < sw; ++x) {
            const double xlo = static_cast<double>(x) * tw / sw;
            const double xhi = static_cast<double>(x + 1) * tw / sw;
            float px[4];
            source.getPixel(x, y, px);
            for (int j = std::max(0, static_cast<int>(ylo));
                 j <= std::min(th - 1, static_cast<int>(yhi)); ++j) {
                const double wy = 1.0 - std::max(0.0, ylo - j) - std::max(0.0, (j + 1) - yhi);
                // The upper end is inclusive, so a span ending exactly on a border also visits the
                // next pixel with weight 0. From 64 to 16 columns, column 3 spans 0.75 to 1 and
                // reaches i = 1 with 1 - 0 - 1 = 0. That visit matters: infinity times 0 is not a
                // number and spoils the neighbour's sum, which a matching version has to
                // reproduce.
                for (int i = std::max(0, static_cast<int>(xlo));
                     i <= std::min(tw - 1, static_cast<int>(xhi)); ++i) {
                    const double wx = 1.0 - std::max(0.0, xlo - i) - std::max(0.0, (i + 1) - xhi);
                    // The weights are multiplied in double and narrowed once, while the sums are
                    // kept in float. Float addition depends on order, so changing either the types
                    // or the source-pixel loop order can alter the last bits.
                    const auto w = static_cast<float>(wx * wy);
                    float* acc = &sum[(static_cast<size_t>(j) * static_cast<size_t>(tw) +
                                       static_cast<size_t>(i)) *
                                      4];
                    for (int c = 0; c < 4; ++c)
                        acc[c] += px[c] * w;
                }
            }
        }
    }
    // Sums reach the target only when complete, so a byte image is rounded once per pixel and not
    // at every contribution.
    for (int j = 0; j < th; ++j) {
        for (int i = 0; i < tw; ++i)
            target.setPixel(
                i, j,
                &sum[(static_cast<size_t>(j) * static_cast<size_t>(tw) + static_cast<size_t>(i)) *
                     4]);
    }
}

// Down, up, by whole and by uneven factors, to and from one pixel, in both formats, over values
// that include the ones arithmetic treats apart (infinities, no number, negative zero): every
// target byte as the reference makes it.
TEST(RasterImage, ResampleMatchesTheReferenceBitForBit) {
    struct Size {
        int w;
        int h;
    };
    // Each entry is a source size and a target size. The 50 x 50 to 49 x 51 pair shrinks one axis
    // while stretching the other. Even at equal sizes the reference is not a plain copy: negative
    // zero added to the zeroed sum gives positive zero.
    const Size pairs[][2] = {{{64, 48}, {16, 12}}, {{64, 48}, {21, 17}}, {{37, 29}, {64, 50}},
                             {{5, 3}, {1, 1}},     {{1, 1}, {7, 4}},     {{33, 1}, {10, 1}},
                             {{1, 40}, {1, 13}},   {{50, 50}, {49, 51}}, {{17, 9}, {17, 9}}};
    const float specials[] = {std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              -0.0f,
                              1e30f,
                              -1e-30f};
    // Declared outside the loops, so the sequence runs on and each source image gets fresh values,
    // yet every run of the test sees the same ones.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly. Dividing by 16777216 gives 0 up
        // to but not including 1, and the scaling then yields about -0.25 to 1.25, so byte images
        // meet values needing a clamp at both ends.
        return static_cast<float>(seed >> 8) / 16777216.0f * 1.5f - 0.25f;
    };
    for (const auto& pair : pairs) {
        for (int format : {RasterImage::kFloat, RasterImage::kByte}) {
            for (bool withSpecials : {false, true}) {
                RasterImage source(pair[0].w, pair[0].h, format);
                int k = 0;
                for (int y = 0; y < pair[0].h; ++y) {
                    for (int x = 0; x < pair[0].w; ++x, ++k) {
                        // A braced list is evaluated from left to right, so the channels draw from
                        // the sequence in a fixed order.
                        float px[4] = {next(), next(), next(), next()};
                        // Specials land on pixels 3, 10, 17, 24 and so on. Pixel 3 puts negative
                        // zero in the alpha, pixel 10 puts 1e30 in blue, and pixel 24 puts
                        // infinity in red. As 7 shares no factor with 4 or 6, larger images get
                        // every special and every channel; the 1 x 1 source gets none.
                        if (withSpecials && k % 7 == 3) px[k % 4] = specials[k % 6];
                        source.setPixel(x, y, px);
                    }
                }
                RasterImage ours(pair[1].w, pair[1].h, format);
                RasterImage reference(pair[1].w, pair[1].h, format);
                source.resampleInto(ours);
                referenceResample(source, reference);
                const size_t bytes = static_cast<size_t>(pair[1].w) *
                                     static_cast<size_t>(pair[1].h) *
                                     (format == RasterImage::kFloat ? 16 : 4);
                EXPECT_EQ(std::memcmp(ours.pixels(), reference.pixels(), bytes), 0)
                    << pair[0].w << "x" << pair[0].h << " to " << pair[1].w << "x" << pair[1].h
                    << " format " << format << (withSpecials ? " with specials" : "");
            }
        }
    }
}

TEST(RasterImage, ChannelValues) {
    RasterImage opaque(1, 1, RasterImage::kFloat);
    RasterImage clear(1, 1, RasterImage::kFloat);
    // The last three channels depend on the image's state. Without transparency, 3 gives 1 and
    // both 4 and 5 give luminance; with it, 3 and 4 give the alpha 0.4 and 5 gives its complement
    // 0.6.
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
        // The pixel is passed in, and the image contributes only its flags; its own pixel is still
        // transparent black.
        ASSERT_EQ(opaque.channelValue(c, k.channel, value), 0);
        EXPECT_FLOAT_EQ(value, k.opaque) << k.channel;
        ASSERT_EQ(clear.channelValue(c, k.channel, value), 0);
        EXPECT_FLOAT_EQ(value, k.clear) << k.channel;
    }
    // An unknown channel must leave the output alone, which the odd starting value makes visible.
    float value = 7.0f;
    EXPECT_EQ(opaque.channelValue(c, 6, value), -1);
    EXPECT_EQ(value, 7.0f);
}

TEST(RasterImage, SizesAreChecked) {
    struct Case {
        int width;
        int height;
    };
    // INT_MAX x INT_MAX x 16 bytes wraps even 64-bit arithmetic; negative sizes are no size.
    const Case cases[] = {{-1, 4}, {4, -1}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}};
    for (const Case& c : cases) {
        for (int format : {RasterImage::kFloat, RasterImage::kByte})
            EXPECT_THROW(RasterImage(c.width, c.height, format), std::bad_alloc)
                << c.width << "x" << c.height;
    }
    EXPECT_THROW(RasterImage(2, 2, 7), std::bad_alloc);
    // Zero is a legal size, unlike a negative one. The image can be made but holds no pixel, so
    // even (0, 0) lies outside.
    RasterImage none(0, 5, RasterImage::kFloat);
    float px[4];
    EXPECT_EQ(none.getPixel(0, 0, px), -1);
    EXPECT_EQ(none.setPixel(0, 0, px), -1);
}

TEST(RasterImage, NewImagesAreTransparentBlackAfterOthersWereFreed) {
    // Large pixel blocks reuse the memory of freed ones; a new image must not show their pixels.
    struct Case {
        int width;
        int height;
        int format;
    };
    // The blocks range from about 8 to 16 MB. The last one, 2000 x 999 x 4 = 7992000 bytes, is no
    // multiple of 4096, so clearing must also cover a partial page at the end.
    const Case cases[] = {{1024, 1024, RasterImage::kFloat},
                          {1024, 1000, RasterImage::kFloat},
                          {2048, 1024, RasterImage::kByte},
                          {2000, 999, RasterImage::kByte}};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (const Case& c : cases) {
        {
            // The inner scope frees this white image before the next one of the same size is made,
            // giving the allocator the chance to hand back the same memory.
            RasterImage earlier(c.width, c.height, c.format);
            earlier.fill(white);
        }
        RasterImage image(c.width, c.height, c.format);
        const size_t bytes = static_cast<size_t>(c.width) * static_cast<size_t>(c.height) *
                             (c.format == RasterImage::kFloat ? 16 : 4);
        const uint8_t* p = image.pixels();
        // Counting gives one check per image instead of up to 16 million expectations.
        size_t nonZero = 0;
        for (size_t i = 0; i < bytes; ++i)
            nonZero += p[i] != 0;
        EXPECT_EQ(nonZero, 0u) << c.width << "x" << c.height << " format " << c.format;
        // The pixels have alpha 0, yet the flag stays clear: making an image does not raise it.
        EXPECT_FALSE(image.hasTransparentPixels());
    }
}

TEST(PixelConversion, BytesAndFloats) {
    struct Case {
        float in;
        uint8_t byte;
    };
    const Case cases[] = {{-0.2f, 0},  {0.999f, 255}, {0.5f, 128}, {1.0f, 255},
                          {1.2f, 255}, {0.0f, 0},     {0.25f, 64}};
    for (const Case& c : cases) {
        const float in[4] = {c.in, c.in, c.in, c.in};
        uint8_t out[4];
        rgbaToBytes(in, out);
        EXPECT_EQ(out[0], c.byte) << c.in;
        EXPECT_EQ(out[3], c.byte) << c.in;
    }
    // Every byte survives byte -> float -> byte.
    for (int b = 0; b < 256; ++b) {
        // The channels mostly differ, so a swapped order would show as well: b = 10 gives 10, 0,
        // 255, 245.
        const uint8_t bytes[4] = {static_cast<uint8_t>(b), 0, 255, static_cast<uint8_t>(255 - b)};
        float colour[4];
        bytesToRGBA(bytes, colour);
        uint8_t back[4];
        rgbaToBytes(colour, back);
        EXPECT_EQ(std::memcmp(bytes, back, 4), 0) << b;
    }
    EXPECT_EQ(byteToComponent(255), 255 * 0.00392157f);
    // An opaque byte lies just above 1 as a float, so opacity has to be tested as "not below 1"
    // and never as equal to 1.
    EXPECT_GT(byteToComponent(255), 1.0f);
}

// A 2 x 2 image of given pixels, row by row.
void setAll(RasterImage& image, const float (*pixels)[4]) {
    // Takes its size from the image, so the array must hold width times height pixels. In a 2 x 2
    // image, index 3 goes to (1, 1).
    for (int i = 0; i < image.width() * image.height(); ++i)
        image.setPixel(i % image.width(), i / image.width(), pixels[i]);
}

TEST(RasterImage, CompositeOverImageAndColour) {
    const float top[4][4] = {{1.0f, 0.5f, 0.0f, 1.0f},
                             {0.8f, 0.4f, 0.2f, 0.5f},
                             {0.2f, 0.2f, 0.2f, 0.0f},
                             {0.6f, 0.0f, 0.3f, 0.25f}};
    const float back[4][4] = {{0.0f, 0.0f, 1.0f, 1.0f},
                              {0.4f, 0.4f, 0.4f, 0.5f},
                              {1.0f, 0.0f, 0.0f, 1.0f},
                              {0.2f, 0.6f, 1.0f, 0.0f}};
    for (bool straight : {true, false}) {
        for (bool flip : {false, true}) {
            // Compositing overwrites the image, so every combination starts from fresh copies.
            RasterImage image(2, 2, RasterImage::kFloat);
            RasterImage background(2, 2, RasterImage::kFloat);
            setAll(image, top);
            setAll(background, back);
            ASSERT_EQ(image.compositeOverImage(&background, straight, flip), 0);
            for (int i = 0; i < 4; ++i) {
                const int x = i % 2;
                const int y = i / 2;
                const float* t = top[i];
                // Flipping turns only the background upside down: for i = 1, at (1, 0), it reads
                // back[3].
                const float* b = back[flip ? (1 - y) * 2 + x : i];
                const float f = 1.0f - t[3];
                float px[4];
                image.getPixel(x, y, px);
                for (int c = 0; c < 3; ++c) {
                    // The background colour is weighted by 1 - alpha of the top and not by its own
                    // alpha. For pixel 1 unflipped, straight red is 0.8 * 0.5 + 0.4 * 0.5 = 0.6,
                    // while premultiplied red is 0.8 + 0.2 = 1. The alpha is 0.5 + 0.5 * 0.5 =
                    // 0.75 in both cases.
                    const float want = straight ? t[c] * t[3] + b[c] * f : t[c] + b[c] * f;
                    EXPECT_FLOAT_EQ(px[c], want) << straight << flip << i << c;
                }
                EXPECT_FLOAT_EQ(px[3], t[3] + f * b[3]) << straight << flip << i;
            }
        }
    }
    RasterImage image(2, 2, RasterImage::kFloat);
    RasterImage wrongSize(2, 3, RasterImage::kFloat);
    EXPECT_EQ(image.compositeOverImage(&wrongSize, true, false), -1);
    EXPECT_EQ(image.compositeOverImage(nullptr, true, false), -1);

    // Over a colour the colour's alpha weighs in; flattening ignores it and makes alpha 1.
    const float colour[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    RasterImage over(2, 2, RasterImage::kFloat);
    setAll(over, top);
    over.compositeOverColor(colour, true);
    float px[4];
    over.getPixel(1, 0, px);
    EXPECT_FLOAT_EQ(px[1], 0.4f * 0.5f + 1.0f * 0.5f);
    EXPECT_FLOAT_EQ(px[3], 0.5f * 0.5f + 0.5f);
    EXPECT_TRUE(over.hasTransparentPixels());
    RasterImage flatSource(2, 2, RasterImage::kByte);
    setAll(flatSource, top);
    std::unique_ptr<RasterImage> flat = flatSource.flattenOverColor(colour, false);
    ASSERT_EQ(flat->format(), RasterImage::kByte);
    flat->getPixel(0, 1, px);  // clear pixel: the colour alone, opaque
    EXPECT_NEAR(px[1], 1.0f, 0.01f);
    EXPECT_NEAR(px[3], 1.0f, 0.01f);
    // This overload writes into an image supplied by the caller and refuses one whose size differs
    // from the source.
    RasterImage smallTarget(1, 1, RasterImage::kFloat);
    EXPECT_EQ(flatSource.flattenOverColor(colour, false, smallTarget), -1);
}

TEST(RasterImage, CropClampsItsRectangle) {
    RasterImage image(4, 3, RasterImage::kFloat);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Each pixel stores its own coordinates, so a result pixel tells where it came from.
            // This needs the float format, as bytes would clamp 2 and 3 to 1.
            const float v[4] = {static_cast<float>(x), static_cast<float>(y), 0.0f, 1.0f};
            image.setPixel(x, y, v);
        }
    }
    struct Case {
        int x, y, w, h;
        bool upsideDown;
        int wantW, wantH;
        int firstX, firstY;  // the source pixel of result pixel (0, 0)
    };
    // Size is settled before position. For the second case the 2 x 2 size fits, so the corner
    // moves to 4 - 2 = 2 and 3 - 2 = 1. For the last, 9 x 9 shrinks to 4 x 3, which leaves (0, 0)
    // as the only corner. A zero size stands for the full extent.
    const Case cases[] = {
        {-5, -5, 0, 0, false, 4, 3, 0, 0},  // a full copy
        {3, 2, 2, 2, false, 2, 2, 2, 1},    // past the corner: moved back inside
        {1, 0, 2, 3, true, 2, 3, 1, 2},     // upside down: the last row first
        {1, 1, 9, 9, false, 4, 3, 0, 0},    // larger than the image: the whole image
    };
    for (const Case& c : cases) {
        std::unique_ptr<RasterImage> out = image.crop(c.x, c.y, c.w, c.h, c.upsideDown);
        ASSERT_EQ(out->width(), c.wantW) << c.x << "," << c.y;
        ASSERT_EQ(out->height(), c.wantH);
        float px[4];
        out->getPixel(0, 0, px);
        EXPECT_EQ(px[0], static_cast<float>(c.firstX)) << c.x << "," << c.y;
        EXPECT_EQ(px[1], static_cast<float>(c.firstY)) << c.x << "," << c.y;
    }
    RasterImage empty;
    // Cropping an empty image still returns an object, itself empty, and not a null pointer.
    EXPECT_EQ(empty.crop(0, 0, 1, 1, false)->width(), -1);
}

TEST(RasterImage, FieldRowsAndAuxValues) {
    for (bool odd : {false, true}) {
        RasterImage frame(2, 5, RasterImage::kByte);
        RasterImage field(2, 5, RasterImage::kByte);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        field.fill(white);
        frame.copyFieldRows(field, odd);
        float px[4];
        for (int y = 0; y < 5; ++y) {
            frame.getPixel(1, y, px);
            // With odd set, rows 1 and 3 turn white; otherwise rows 0, 2 and 4 do. The remaining
            // rows must keep their transparent black.
            EXPECT_EQ(px[0] > 0.5f, (y % 2 == 1) == odd) << odd << " row " << y;
        }
        // The formats have to agree: a float frame takes nothing from a byte field and no
        // conversion is made.
        RasterImage otherFormat(2, 5, RasterImage::kFloat);
        otherFormat.copyFieldRows(field, odd);
        otherFormat.getPixel(0, 1, px);
        EXPECT_EQ(px[0], 0.0f);
    }
    RasterImage image(3, 2, RasterImage::kFloat);
    // The extra values do not exist until asked for. Then there is one per pixel, here 6 for 3 x
    // 2, starting at zero.
    EXPECT_EQ(image.auxValues(), nullptr);
    image.createAuxValues();
    ASSERT_NE(image.auxValues(), nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(image.auxValues()[i], 0.0);
    image.auxValues()[5] = 2.5;
    // Changing the pixel format must not lose or round these values; index 5 belongs to the last
    // pixel.
    RasterImage copy(image, RasterImage::kByte);
    ASSERT_NE(copy.auxValues(), nullptr);
    EXPECT_EQ(copy.auxValues()[5], 2.5);
}

TEST(PixelStore, RowsInRangeOnly) {
    std::unique_ptr<PixelStore> store = PixelStore::make8(3, 2);
    // A row is 3 pixels of 4 floats. The byte store takes and returns floats but keeps bytes, so
    // 0.5 comes back as 128 * 0.00392157f.
    std::vector<float> row(12, 0.5f);
    EXPECT_EQ(store->putRow8(1, row.data()), 0);
    EXPECT_EQ(store->putRow8(2, row.data()), -1);
    EXPECT_EQ(store->putRow8(-1, row.data()), -1);
    std::vector<float> back(12, 0.0f);
    EXPECT_EQ(store->getRow8(1, back.data()), 0);
    EXPECT_EQ(back[11], 128 * 0.00392157f);
    // Row 0 was never written, so it shows that the store starts zeroed and that the refused rows
    // 2 and -1 did not spill into it.
    EXPECT_EQ(store->getRow8(0, back.data()), 0);
    EXPECT_EQ(back[0], 0.0f);
    std::unique_ptr<PixelStore> floats = PixelStore::makeFloat(3, 2);
    EXPECT_EQ(floats->putRowFloat(0, row.data()), 0);
    EXPECT_EQ(floats->getRowFloat(5, back.data()), -1);
}

}  // namespace raster_image_test
