// The program's own pictures: every one embedded decodes to what Cairo reads from the same PNG
// file, shows by its id at its size, and the decoder refuses what is not a picture of its kind.

#include "toolkit/vl_toolkit_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "toolkit/vl_picture.h"
#include "toolkit/vl_resource_bitmaps.h"

namespace vl_toolkit_pictures_test {

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixel of a decoded picture as Cairo gives them.
plat::Rgb rgbAt(const vlPicture& p, int x, int y) {
    const uint8_t* px = p.pixels() + (static_cast<size_t>(y) * p.width() + x) * 4;
    return plat::Rgb{px[0], px[1], px[2]};
}

void expectSamePixels(const vlPicture& decoded, const plat::Surface& oracle,
                      const std::string& what) {
    ASSERT_EQ(decoded.width(), oracle.width()) << what;
    ASSERT_EQ(decoded.height(), oracle.height()) << what;
    int differing = 0;
    for (int y = 0; y < oracle.height(); ++y)
        for (int x = 0; x < oracle.width(); ++x)
            differing += rgbAt(decoded, x, y) == oracle.pixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0) << what;
}

TEST(VlToolkitPictures, EveryPictureDecodesAsCairoReadsItsFile) {
    const std::string folder = std::string(FF_TEST_DATA_DIR) + "/../../toolkit/pictures";
    int seen = 0;
    for (const EmbeddedPng& png : embeddedPngs()) {
        const std::string path = folder + "/" + std::to_string(png.id) + ".png";
        // The build embedded the file as it stands.
        EXPECT_EQ(bytesOf(path), std::vector<uint8_t>(png.bytes, png.bytes + png.size)) << path;
        vlPicture decoded;
        std::string why;
        ASSERT_TRUE(decodePng(png.bytes, png.size, decoded, &why)) << png.id << ": " << why;
        plat::Surface oracle(1, 1);
        ASSERT_TRUE(oracle.readPng(path)) << path;
        expectSamePixels(decoded, oracle, path);
        ++seen;
    }
    EXPECT_EQ(seen, static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                                   std::filesystem::directory_iterator())));
}

TEST(VlToolkitPictures, PicturesShowByTheirIdsAtTheirSizes) {
    struct Case {
        int id, width, height;
    };
    // The delete button, the empty dock, layer icons and the twirl strip.
    const Case cases[] = {{20828, 15, 15}, {28101, 50, 50}, {1174, 20, 20}, {1181, 20, 20},
                          {20494, 20, 20}, {20495, 12, 20}, {20830, 20, 20}};
    for (const Case& c : cases) {
        const vlPicture* p = pictureForResource(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->resourceId(), c.id);
        EXPECT_EQ(p->width(), c.width) << c.id;
        EXPECT_EQ(p->height(), c.height) << c.id;
    }
    // An empty dock's ball is lighter at its upper left than at its lower right, on a darker
    // ground; the pale eye is lighter than the dark one.
    const vlPicture* ball = pictureForResource(28101);
    EXPECT_GT(rgbAt(*ball, 18, 18).r, rgbAt(*ball, 36, 36).r);
    EXPECT_GT(rgbAt(*ball, 25, 25).r, rgbAt(*ball, 1, 1).r);
    EXPECT_GT(rgbAt(*pictureForResource(1174), 10, 10).r,
              rgbAt(*pictureForResource(1175), 10, 10).r);
    EXPECT_FALSE(pictureForResource(20827)->hasPixels());
}

// Rows written with every filter libpng chooses decode to the pixels they were made from.
TEST(VlToolkitPictures, FilteredRowsDecodeToTheirPixels) {
    plat::Surface source(37, 23);
    uint8_t* data = source.data();
    ASSERT_NE(data, nullptr);
    uint32_t seed = 12345;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // Smooth ramps in some rows and noise in others draw different filters.
            seed = seed * 1103515245u + 12345u;
            const uint32_t noise = (seed >> 8) & 0xFFFFFF;
            const uint32_t ramp = static_cast<uint32_t>(x * 6) << 16 |
                                  static_cast<uint32_t>(y * 9) << 8 |
                                  static_cast<uint32_t>((x + y) * 3);
            const uint32_t v = y % 3 == 0 ? noise : ramp;
            std::memcpy(data + y * source.stride() + x * 4, &v, 4);
        }
    }
    const std::string path = ::testing::TempDir() + "filtered.png";
    ASSERT_TRUE(source.writePng(path));
    const std::vector<uint8_t> bytes = bytesOf(path);
    vlPicture decoded;
    std::string why;
    ASSERT_TRUE(decodePng(bytes.data(), bytes.size(), decoded, &why)) << why;
    plat::Surface oracle(1, 1);
    ASSERT_TRUE(oracle.readPng(path));
    expectSamePixels(decoded, oracle, path);
}

TEST(VlToolkitPictures, WhatIsNoPictureOfItsKindIsRefusedAndChangesNothing) {
    const EmbeddedPng& png = embeddedPngs().front();
    const std::vector<uint8_t> good(png.bytes, png.bytes + png.size);
    // Offsets in the IHDR chunk: its data start at 16.
    constexpr size_t kWidth = 16, kDepth = 24, kColour = 25, kInterlace = 28;
    const auto edited = [&good](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const auto cut = [&good](size_t keep) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(keep));
    };
    std::vector<uint8_t> damaged = good;
    damaged[good.size() - 20] ^= 0xFF;  // inside the compressed pixels
    std::vector<uint8_t> huge = good;
    huge[kWidth] = 0x7F;  // a width of over two thousand million
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"signature only", cut(8)},
        {"cut in the header", cut(20)},
        {"cut in the pixels", cut(good.size() - 30)},
        {"no signature", edited(1, 'X')},
        {"16-bit", edited(kDepth, 16)},
        {"grey", edited(kColour, 0)},
        {"interlaced", edited(kInterlace, 1)},
        {"a huge side", huge},
        {"damaged pixels", damaged},
    };
    for (const Case& c : cases) {
        vlPicture kept(3, 2);
        kept.pixels()[0] = 77;
        std::string why;
        EXPECT_FALSE(decodePng(c.bytes.data(), c.bytes.size(), kept, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(kept.width(), 3) << c.what;
        EXPECT_EQ(kept.pixels()[0], 77) << c.what;
    }
}

}  // namespace vl_toolkit_pictures_test
