#include "render/images/image_file_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "platform/memory_block.h"
#include "render/images/raster_image.h"
#include "tests/support/movie_tools.h"
#include "tests/support/test_files.h"

namespace image_file_io_test {

using Rgb = std::array<float, 3>;

std::string fixture(const char* name) {
    return std::string(FF_TEST_DATA_DIR) + "/images/" + name;
}

// The swatch of tools/make_image_fixtures.sh as loaded: the file's bottom line is row 0.
const Rgb kSwatch[2][4] = {
    {{0, 0, 0}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}},  // bottom line: black yellow cyan magenta
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}},  // top line: red green blue white
};

void expectSwatch(const RasterImage& image, const char* label, double tolerance = 1e-4) {
    ASSERT_EQ(image.width(), 4) << label;
    ASSERT_EQ(image.height(), 2) << label;
    float px[4];
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.getPixel(x, y, px);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(px[c], kSwatch[y][x][static_cast<size_t>(c)], tolerance)
                    << label << " pixel " << x << "," << y << " channel " << c;
            EXPECT_FLOAT_EQ(px[3], 1.0f) << label;
        }
    }
}

TEST(ImageFileIo, EveryPixelTypeLoadsWithItsColours) {
    // Palette files keep their colours (not grey indices); 16-bit channels are not word/32767;
    // a PNG named .jpg is found by its content.
    const char* files[] = {"palette.png", "palette.gif", "rgb16.tif", "float.tif", "png_named.jpg"};
    for (const char* name : files) {
        RasterImage image;
        std::string message;
        ASSERT_EQ(image.load(fixture(name).c_str(), false, &message), 0) << name << ": " << message;
        EXPECT_EQ(image.format(), RasterImage::kFloat) << name;
        EXPECT_FALSE(image.hasAlpha()) << name;
        expectSwatch(image, name);
    }
}

TEST(ImageFileIo, EveryFormatLoadsTheSwatch) {
    struct Case {
        const char* name;
        double tolerance;  // lossy JPEG; 5-bit channels of the packed BMP
    };
    const Case cases[] = {
        {"swatch.jpg", 0.08}, {"cmyk.jpg", 0.08},   {"rgb24.bmp", 1e-4},  {"palette4.bmp", 1e-4},
        {"rgb565.bmp", 0.04}, {"swatch.tga", 1e-4}, {"swatch.psd", 1e-4}, {"swatch.jp2", 1e-4},
        {"swatch.pcx", 1e-4}, {"swatch.ppm", 1e-4}, {"rgb16.png", 1e-4},  {"rgb.hdr", 1e-3},
    };
    for (const Case& c : cases) {
        RasterImage image;
        std::string message;
        ASSERT_EQ(image.load(fixture(c.name).c_str(), false, &message), 0)
            << c.name << ": " << message;
        EXPECT_EQ(image.format(), RasterImage::kFloat) << c.name;
        EXPECT_FALSE(image.hasAlpha()) << c.name;
        expectSwatch(image, c.name, c.tolerance);
    }
}

TEST(ImageFileIo, SixteenBitGreyKeepsItsLevels) {
    // Grey of the swatch: 16-bit words scale by 1/65535, so white reads 1, not 65535/32767.
    RasterImage image;
    ASSERT_EQ(image.load(fixture("gray16.png").c_str(), false), 0);
    float px[4];
    image.getPixel(3, 1, px);  // white
    EXPECT_NEAR(px[0], 1.0f, 1e-4);
    EXPECT_NEAR(px[2], 1.0f, 1e-4);
    image.getPixel(0, 0, px);  // black
    EXPECT_NEAR(px[1], 0.0f, 1e-4);
    image.getPixel(1, 1, px);  // green: a mid grey, the same in all three
    EXPECT_GT(px[0], 0.3f);
    EXPECT_LT(px[0], 0.9f);
    EXPECT_EQ(px[0], px[1]);
    EXPECT_EQ(px[0], px[2]);
}

TEST(ImageFileIo, AlphaFilesCarryAlpha) {
    for (const char* name : {"rgba.png", "rgba.tga", "rgba16.png"}) {
        RasterImage image;
        ASSERT_EQ(image.load(fixture(name).c_str(), false), 0) << name;
        EXPECT_TRUE(image.hasAlpha()) << name;
        EXPECT_TRUE(image.hasTransparentPixels()) << name;
        const float alphas[4] = {1.0f, 127.0f / 255.0f, 0.0f, 1.0f};
        float px[4];
        for (int x = 0; x < 4; ++x) {
            image.getPixel(x, 0, px);
            EXPECT_NEAR(px[3], alphas[x], 1.5f / 255.0f) << name << " " << x;
        }
    }
}

TEST(ImageFileIo, PaletteWithAClearEntryCarriesAlpha) {
    for (const char* name : {"palette_clear.png", "palette_clear.gif"}) {
        RasterImage image;
        ASSERT_EQ(image.load(fixture(name).c_str(), false), 0) << name;
        EXPECT_TRUE(image.hasAlpha()) << name;
        EXPECT_TRUE(image.hasTransparentPixels()) << name;
        float px[4];
        image.getPixel(0, 0, px);
        EXPECT_FLOAT_EQ(px[0], 1.0f) << name;
        EXPECT_FLOAT_EQ(px[3], 1.0f) << name;
        image.getPixel(1, 0, px);
        EXPECT_FLOAT_EQ(px[3], 0.0f) << name;
        image.getPixel(2, 0, px);
        EXPECT_FLOAT_EQ(px[2], 1.0f) << name;
        EXPECT_FLOAT_EQ(px[0], 0.0f) << name;
    }
}

TEST(ImageFileIo, OneBitBmpKeepsBlackAndWhite) {
    RasterImage image;
    ASSERT_EQ(image.load(fixture("mono.bmp").c_str(), false), 0);
    float px[4];
    image.getPixel(2, 0, px);
    EXPECT_FLOAT_EQ(px[0], 0.0f);
    image.getPixel(2, 1, px);
    EXPECT_FLOAT_EQ(px[0], 1.0f);
    EXPECT_FLOAT_EQ(px[1], 1.0f);
}

TEST(ImageFileIo, RgbaPngCarriesAlpha) {
    RasterImage image;
    ASSERT_EQ(image.load(fixture("rgba.png").c_str(), false), 0);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_TRUE(image.hasTransparentPixels());
    const float alphas[4] = {1.0f, 127.0f / 255.0f, 0.0f, 1.0f};
    float px[4];
    for (int x = 0; x < 4; ++x) {
        image.getPixel(x, 0, px);
        EXPECT_NEAR(px[3], alphas[x], 1.0f / 255.0f) << x;
    }
    // Straight colour: the half-transparent green stays full green.
    image.getPixel(1, 0, px);
    EXPECT_NEAR(px[1], 1.0f, 1e-6);
    RasterImage premultiplied;
    ASSERT_EQ(premultiplied.load(fixture("rgba.png").c_str(), true), 0);
    premultiplied.getPixel(1, 0, px);
    EXPECT_NEAR(px[1], px[3], 1e-6);
}

TEST(ImageFileIo, RefusalsSayWhy) {
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {fixture("not_an_image.png"), "not an image file"},
        {fixture("no_such_file.png"), "cannot be opened"},
        {std::string(300, 'a'), "too long"},
    };
    for (const Case& c : cases) {
        RasterImage image;
        std::string message;
        EXPECT_EQ(image.load(c.path.c_str(), false, &message), -1) << c.path;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(image.width(), -1);
        EXPECT_EQ(image.pixels(), nullptr);
    }
}

class ImageSave : public ::testing::Test {
  protected:
    ImageSave() {
        char templ[] = "/tmp/ff_image_save_XXXXXX";
        if (mkdtemp(templ) != nullptr) folder_ = templ;
    }
    ~ImageSave() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string path(const char* name) const { return folder_ + "/" + name; }

    std::string folder_;
};

// Headers that claim huge pictures over a few bytes: refused from the header, naming the size,
// before the decoder allocates anything for them.
TEST_F(ImageSave, HeadersClaimingHugePicturesAreRefusedUnread) {
    auto bytes = [](std::initializer_list<int> list) {
        std::string out;
        for (int b : list)
            out += static_cast<char>(b);
        return out;
    };
    const struct {
        const char* name;
        std::string content;
        const char* size;
    } cases[] = {
        // Signature, then IHDR: 20000 x 20000, 8-bit RGB, with its CRC.
        {"huge.png", bytes({0x89, 'P',  'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0,    0,    0,
                            13,   'I',  'H', 'D', 'R',  0,    0,    0x4E, 0x20, 0,    0,
                            0x4E, 0x20, 8,   2,   0,    0,    0,    0x6C, 0x12, 0xD1, 0x6E}),
         "20000 x 20000 pixels"},
        // BITMAPFILEHEADER and BITMAPINFOHEADER: 20000 x 20000 at 24 bits, no pixels.
        {"huge.bmp", bytes({'B',  'M',  54, 0, 0,    0,    0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                            0x20, 0x4E, 0,  0, 0x20, 0x4E, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, 0, 0,
                            0,    0,    0,  0, 0,    0,    0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0}),
         "20000 x 20000 pixels"},
        // A small logical screen, a graphic control extension, then an image descriptor of
        // 60000 x 50000 and a scrap of image data.
        {"huge.gif", bytes({'G', 'I', 'F',  '8',  '9',  'a',  16, 0, 16, 0,    0x80, 0, 0,    0, 0,
                            0,   255, 255,  255,  0x21, 0xF9, 4,  0, 0,  0,    0,    0, 0x2C, 0, 0,
                            0,   0,   0x60, 0xEA, 0x50, 0xC3, 0,  2, 2,  0x44, 0x01, 0, 0x3B}),
         "60000 x 50000 pixels"},
        // An uncompressed true-colour TGA header of 60000 x 40000 at 24 bits, no pixels.
        {"huge.tga", bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x60, 0xEA, 0x40, 0x9C, 24, 0}),
         "60000 x 40000 pixels"},
        // A Sun raster header of 60000 x 40000 at 24 bits, and a scrap of pixels: the decoder
        // allocated for the claim.
        {"huge.ras",
         bytes({0x59, 0xA6, 0x6A, 0x95, 0, 0, 0xEA, 0x60, 0, 0, 0x9C, 0x40, 0, 0, 0, 24, 0, 0,
                0,    0,    0,    0,    0, 1, 0,    0,    0, 0, 0,    0,    0, 0, 1, 2,  3}),
         "60000 x 40000 pixels"},
        // A run-length PCX header of 60000 x 40000 in three 8-bit planes, and a scrap of data:
        // the size is refused before the data is walked (which would call it short).
        {"huge.pcx",
         [&] {
             std::string header(128, '\0');
             const std::string start = bytes({0x0A, 5, 1, 8, 0, 0, 0, 0, 0x5F, 0xEA, 0x3F, 0x9C});
             header.replace(0, start.size(), start);
             header[65] = 3;
             header[66] = static_cast<char>(0x60);
             header[67] = static_cast<char>(0xEA);
             return header + bytes({0xC5, 7, 1, 2, 3});
         }(),
         "60000 x 40000 pixels"},
    };
    setImagePixelBudget(uint64_t{16384} * 16384);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path(c.name), std::ios::binary) << c.content;
        RasterImage image;
        std::string message;
        EXPECT_EQ(image.load(path(c.name).c_str(), false, &message), -1);
        EXPECT_NE(message.find(c.size), std::string::npos) << message;
        EXPECT_NE(message.find("more than the image size limit of 268,435,456 pixels"),
                  std::string::npos)
            << message;
        EXPECT_EQ(image.width(), -1);
    }
    setImagePixelBudget(0);
}

// A header that ends or goes wrong before the picture's size is refused before any decoder sees
// it, and the message names the byte where it broke and what belonged there.
TEST_F(ImageSave, HeadersBrokenBeforeTheirSizeSayWhere) {
    auto bytes = [](std::initializer_list<int> list) {
        std::string out;
        for (int b : list)
            out += static_cast<char>(b);
        return out;
    };
    const std::string gif = bytes({'G', 'I', 'F', '8', '9', 'a', 16, 0, 16, 0, 0, 0, 0});
    const std::string pngSignature = bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    const struct {
        const char* name;
        std::string content;
        const char* where;
    } cases[] = {
        {"cut_screen.gif", gif.substr(0, 9),
         "at byte 6: expected the logical screen's width and height"},
        // The trailer where the first image belongs: a GIF of no picture.
        {"no_image.gif", gif + bytes({0x3B}),
         "at byte 13: expected an image descriptor or an extension block"},
        {"cut_extension.gif", gif + bytes({0x21, 0xF9}),
         "at byte 15: expected an extension's sub-block length"},
        {"cut_descriptor.gif", gif + bytes({0x2C, 0, 0, 0}),
         "at byte 14: expected the image descriptor's size"},
        // The global colour table the flags announce is not there.
        {"cut_colour_table.gif", gif.substr(0, 10) + bytes({0x87, 0, 0}) + std::string(30, '\0'),
         "at byte 781: expected an image descriptor or an extension block"},
        {"cut_ihdr.png", pngSignature + bytes({0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1}),
         "at byte 16: expected IHDR's width and height"},
        {"no_ihdr.png",
         pngSignature + bytes({0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}),
         "at byte 12: expected the IHDR chunk first"},
        {"cut.psd", bytes({'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}),
         "at byte 14: expected the rows and columns"},
        {"cut.dds", bytes({'D', 'D', 'S', ' ', 124, 0, 0, 0, 7, 0x10, 0, 0, 16, 0}),
         "at byte 12: expected the height and width (dwHeight, dwWidth)"},
        {"cut.ras", bytes({0x59, 0xA6, 0x6A, 0x95, 0, 0, 0, 16, 0, 0}),
         "at byte 4: expected the width and height"},
        {"cut.sgi", bytes({0x01, 0xDA, 0, 1, 0, 2, 0, 16}), "at byte 6: expected xsize and ysize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path(c.name), std::ios::binary) << c.content;
        RasterImage image;
        std::string message;
        EXPECT_EQ(image.load(path(c.name).c_str(), false, &message), -1);
        EXPECT_NE(message.find("the image could not be decoded: its header is damaged"),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(c.where), std::string::npos) << message;
        EXPECT_EQ(image.width(), -1);
    }
    // A whole one still loads.
    RasterImage whole;
    ASSERT_EQ(whole.load(fixture("palette.gif").c_str(), false), 0);
}

// A chunk that claims more bytes than the file holds is refused before the PNG library allocates
// its claimed length (a damaged length asked for 1.6 GB); a chunk that fits is read as before.
TEST_F(ImageSave, PngChunksRunningPastTheEndAreRefused) {
    RasterImage image(4, 1, RasterImage::kFloat);
    ASSERT_EQ(saveImageFile(image, path("small.png").c_str(), true), 0);
    std::ifstream in(path("small.png"), std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t iend = png.rfind("IEND");
    ASSERT_NE(iend, std::string::npos);
    const struct {
        const char* name;
        std::string chunk;  // put before IEND's length
        bool loads;
    } cases[] = {
        {"fits.png", std::string("\0\0\0\2tEXtab\x33\x79\x84\x1E", 14), true},
        {"past.png", std::string("\x64\0\0\0tEXtab", 10), false},
        {"negative.png", std::string("\x80\0\0\2tEXtab\0\0\0\0", 14), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = png;
        bytes.insert(iend - 4, c.chunk);
        std::ofstream(path(c.name), std::ios::binary) << bytes;
        RasterImage back;
        std::string message;
        EXPECT_EQ(back.load(path(c.name).c_str(), false, &message), c.loads ? 0 : -1) << message;
        if (!c.loads) {
            EXPECT_NE(message.find("a chunk runs past the file's end"), std::string::npos)
                << message;
            const std::string where =
                "(at byte " + std::to_string(iend - 4) + ": expected a chunk within the file)";
            EXPECT_NE(message.find(where), std::string::npos) << message;
        }
    }
}

// A TGA whose image ID or colour map runs past the file's end is refused before decoding: the
// run-length decoder sized its buffer by the bytes left after them, which came out negative.
TEST_F(ImageSave, TargaHeadersRunningPastTheEndAreRefused) {
    std::ifstream in(fixture("swatch.tga"), std::ios::binary);
    const std::string tga((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(tga.size(), 44u);  // 18 header bytes, 26 of run-length pixels
    ASSERT_EQ(tga[2], 10);
    const struct {
        const char* name;
        int idLength;
        int mapType;
        int mapEntries;  // of 24 bits
        bool loads;
    } cases[] = {
        {"whole.tga", 0, 0, 0, true},
        {"id_far_past_end.tga", 200, 0, 0, false},
        {"id_one_past_end.tga", 27, 0, 0, false},
        {"colour_map_past_end.tga", 0, 1, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = tga;
        bytes[0] = static_cast<char>(c.idLength);
        bytes[1] = static_cast<char>(c.mapType);
        bytes[5] = static_cast<char>(c.mapEntries & 255);
        bytes[6] = static_cast<char>(c.mapEntries >> 8);
        bytes[7] = static_cast<char>(c.mapEntries != 0 ? 24 : 0);
        std::ofstream(path(c.name), std::ios::binary) << bytes;
        RasterImage image;
        std::string message;
        EXPECT_EQ(image.load(path(c.name).c_str(), false, &message), c.loads ? 0 : -1) << message;
        if (c.loads) {
            expectSwatch(image, c.name);
        } else {
            EXPECT_NE(message.find("its header runs past the file's end"), std::string::npos)
                << message;
            EXPECT_NE(
                message.find(c.mapType == 1 ? "(at byte 18: expected the image ID and colour map)"
                                            : "(at byte 18: expected the image ID)"),
                std::string::npos)
                << message;
        }
    }
}

// A TGA or PNM whose pixel data ends before the picture is full is refused before its decoder
// (the TGA one reads run-length packets past its buffer, the PNM one past the file's end one
// sample at a time). Counted for uncompressed data, walked packet by packet
// for run-length data; the fuzzer's file claims 1024 x 66 pixels in 74 bytes.
TEST_F(ImageSave, PixelsRunningPastTheEndAreRefused) {
    std::ifstream in(fixture("swatch.tga"), std::ios::binary);
    const std::string rle((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rle.size(), 44u);
    // 2 x 1 uncompressed, 24 bits, the top line first: a blue and a red pixel.
    const std::string raw(
        "\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x18\x20"
        "\xFF\0\0\0\0\xFF",
        24);
    std::ifstream fuzzed(fixture("damaged/rle_runs_short.tga"), std::ios::binary);
    const std::string found((std::istreambuf_iterator<char>(fuzzed)),
                            std::istreambuf_iterator<char>());
    ASSERT_EQ(found.size(), 92u);
    std::ifstream ppmIn(fixture("swatch.ppm"), std::ios::binary);
    const std::string ppm((std::istreambuf_iterator<char>(ppmIn)),
                          std::istreambuf_iterator<char>());
    ASSERT_EQ(ppm.size(), 35u);  // "P6\n4 2\n255\n" and 24 bytes of pixels
    std::ifstream pastIn(fixture("damaged/rle_run_past_picture.tga"), std::ios::binary);
    const std::string past((std::istreambuf_iterator<char>(pastIn)),
                           std::istreambuf_iterator<char>());
    const char* const kShort = "its pixels run past the file's end";
    const struct {
        const char* name;
        std::string content;
        const char* reason;  // nullptr: the picture loads
    } cases[] = {
        {"rle_whole.tga", rle, nullptr},
        {"rle_last_packet_cut.tga", rle.substr(0, 43), kShort},
        {"rle_header_only.tga", rle.substr(0, 18), kShort},
        {"raw_whole.tga", raw, nullptr},
        {"raw_last_byte_cut.tga", raw.substr(0, 23), kShort},
        {"rle_fuzzed.tga", found, kShort},
        // 63 x 2 pixels, and a first run of 128: the decoder wrote past the picture.
        {"rle_run_past_picture.tga", past, "a run of pixels runs past the picture's end"},
        {"swatch_whole.ppm", ppm, nullptr},
        {"swatch_last_byte_cut.ppm", ppm.substr(0, ppm.size() - 1), kShort},
        {"swatch_header_only.ppm", ppm.substr(0, 11), kShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path(c.name), std::ios::binary) << c.content;
        RasterImage image;
        std::string message;
        EXPECT_EQ(image.load(path(c.name).c_str(), false, &message), c.reason == nullptr ? 0 : -1)
            << message;
        if (c.reason != nullptr) {
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_EQ(image.width(), -1);
        }
    }
    RasterImage image;
    ASSERT_EQ(image.load(path("raw_whole.tga").c_str(), false), 0);
    ASSERT_EQ(image.width(), 2);
    float px[4];
    image.getPixel(0, 0, px);
    EXPECT_EQ((Rgb{px[0], px[1], px[2]}), (Rgb{0, 0, 1}));
    image.getPixel(1, 0, px);
    EXPECT_EQ((Rgb{px[0], px[1], px[2]}), (Rgb{1, 0, 0}));
}

// A JNG chunk claiming more than the file holds is refused before the reader allocates its
// length: the fuzzer's 538-byte file grew the reader's buffer past 2 GB, and a file of 13 bytes
// ending inside its first chunk's length and type asked for 4 GB.
TEST(ImageFileIo, JngChunkRunningPastTheEndIsRefused) {
    for (const char* name :
         {"damaged/jng_chunk_past_end.jng", "damaged/jng_cut_in_chunk_header.jng"}) {
        RasterImage image;
        std::string message;
        EXPECT_EQ(image.load(fixture(name).c_str(), false, &message), -1) << name;
        EXPECT_NE(message.find("a chunk runs past the file's end"), std::string::npos) << message;
    }
}

// Files the fuzzer damaged, each refused before its decoder sees it. PSD: a bit depth the format
// does not have (the decoder filled gigabytes for it), an image resource longer than its section
// (the decoder copied -1 bytes), a width of 4,194,304,004 (refused from the header by the budget).
// The swatch still loads.
TEST(ImageFileIo, DamagedHeadersAreRefused) {
    const struct {
        const char* name;
        const char* reason;
        const char* where;
    } cases[] = {
        {"damaged/psd_depth_71.psd", "its structure is damaged",
         "at byte 22: expected 1, 8, 16 or 32 bits a channel"},
        {"damaged/psd_resource_past_section.psd", "its structure is damaged",
         "at byte 34: expected an image resource within its section"},
        {"damaged/psd_huge_width.psd", kOverPixelBudget, "4194304004 x 2 pixels"},
        // "-Y -2 +X 4": the decoder freed memory it had not allocated.
        {"damaged/hdr_negative_height.hdr", "its header is damaged",
         "at byte 90: expected a resolution line"},
        // A width, then letters where the height belongs: the decoder read past the end of the
        // 58 bytes a sample at a time, for seconds.
        {"damaged/ppm_letters_for_height.ppm", "its header is damaged",
         "at byte 7: expected a height"},
        // 5 pixels wide in lines of 4 bytes: the decoder read past its line.
        {"damaged/pcx_lines_shorter_than_width.pcx", "its data is damaged",
         "at byte 66: expected lines long enough"},
        // Three pictures listed in a file too short for their entries: the decoder seeked to
        // offsets it never read.
        {"damaged/ico_entries_past_end.ico", "its data is damaged",
         "at byte 4: expected a count of pictures"},
        // A FORM claiming 1.1 GB over 25 bytes, and an MNG of its signature alone: both decoders
        // went on reading at the file's end for seconds.
        {"damaged/iff_form_past_end.iff", "its data is damaged",
         "at byte 4: expected a FORM length"},
        {"damaged/mng_signature_only.mng", "a chunk runs past the file's end",
         "at byte 8: expected the end chunk"},
    };
    for (const auto& c : cases) {
        RasterImage image;
        std::string message;
        EXPECT_EQ(image.load(fixture(c.name).c_str(), false, &message), -1) << c.name;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // The refusal says where the file went wrong and what was expected there.
        EXPECT_NE(message.find(c.where), std::string::npos) << message;
    }
    RasterImage swatch;
    ASSERT_EQ(swatch.load(fixture("swatch.psd").c_str(), false), 0);
    expectSwatch(swatch, "swatch.psd");
}

// The format comes from the file's own first bytes: every format with a signature loads under a
// name that says nothing, and a format without one (TGA) only by its name. Content that names no
// format is refused whatever it is called, without any decoder looking at it: a camera-raw
// header that the library's content probe took for a raw file, and noise.
TEST_F(ImageSave, FormatsAreToldByTheirSignatures) {
    auto copyAs = [this](const char* from, const char* to) {
        std::filesystem::copy_file(fixture(from), path(to),
                                   std::filesystem::copy_options::overwrite_existing);
        return path(to);
    };
    for (const char* name : {"swatch.jpg", "rgb24.bmp", "swatch.psd", "swatch.jp2", "swatch.pcx",
                             "swatch.ppm", "rgba.png", "palette.gif", "rgb16.tif", "rgb.hdr"}) {
        SCOPED_TRACE(name);
        RasterImage named;
        RasterImage unnamed;
        std::string message;
        ASSERT_EQ(named.load(fixture(name).c_str(), false), 0);
        const std::string copy = copyAs(name, "picture");
        EXPECT_TRUE(isLoadableImageFile(copy.c_str()));
        ASSERT_EQ(unnamed.load(copy.c_str(), false, &message), 0) << message;
        ASSERT_EQ(unnamed.width(), named.width());
        ASSERT_EQ(unnamed.height(), named.height());
        float a[4];
        float b[4];
        named.getPixel(named.width() - 1, named.height() - 1, a);
        unnamed.getPixel(unnamed.width() - 1, unnamed.height() - 1, b);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(a[c], b[c]);
    }

    std::string noise(4096, '\0');
    uint32_t state = 12345;
    for (char& ch : noise) {
        state = state * 1664525u + 1013904223u;
        ch = static_cast<char>(state >> 24);
    }
    std::ofstream(path("noise.png"), std::ios::binary) << noise;
    std::ofstream(path("noise.dat"), std::ios::binary) << noise;
    const struct {
        std::string path;
        const char* reason;
    } refused[] = {
        {copyAs("swatch.tga", "picture"), "not an image file"},
        {copyAs("damaged/camera_raw_header.bin", "raw.bin"), "not an image file"},
        {path("noise.png"), "not an image file"},
        {path("noise.dat"), "not an image file"},
    };
    for (const auto& c : refused) {
        RasterImage image;
        std::string message;
        EXPECT_EQ(image.load(c.path.c_str(), false, &message), -1) << c.path;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_FALSE(isLoadableImageFile(path("raw.bin").c_str()));
    EXPECT_FALSE(isLoadableImageFile(path("noise.dat").c_str()));
    EXPECT_TRUE(isLoadableImageFile(copyAs("swatch.tga", "swatch_copy.tga").c_str()));
}

// The budget is a setting: a picture of 8 pixels loads under a budget of 8 and not under 7.
TEST(ImageFileIo, PixelBudgetIsASetting) {
    const uint64_t before = imagePixelBudget();
    EXPECT_GE(before, uint64_t{1} << 20);
    EXPECT_LE(before, uint64_t{16384} * 16384);
    for (const char* name : {"rgb24.bmp", "palette.gif", "swatch.tga", "swatch.psd"}) {
        SCOPED_TRACE(name);
        RasterImage image;
        std::string message;
        setImagePixelBudget(7);
        EXPECT_EQ(image.load(fixture(name).c_str(), false, &message), -1);
        EXPECT_NE(message.find("4 x 2 pixels is more than the image size limit of 7 pixels"),
                  std::string::npos)
            << message;
        setImagePixelBudget(8);
        EXPECT_EQ(image.load(fixture(name).c_str(), false, &message), 0) << message;
    }
    setImagePixelBudget(0);
    EXPECT_EQ(imagePixelBudget(), before);
}

// A few bytes claiming a huge picture cannot take the machine's memory: at the bytes a pixel
// costs while it is read, the default budget stays within its share of the memory, and a 35-byte
// GIF claiming 9000 x 9000 is refused before anything is decoded where that share is passed.
TEST_F(ImageSave, TheDefaultBudgetKeepsReadingWithinAShareOfMemory) {
    setImagePixelBudget(0);
    const uint64_t budget = imagePixelBudget();
    const uint64_t memory = plat::physicalMemoryBytes();
    ASSERT_GT(memory, 0u);
    EXPECT_LE(budget * kBytesPerReadPixel, memory / kPixelBudgetMemoryShare);
    EXPECT_GE(budget, uint64_t{1} << 20);

    const std::string gif = path("claims.gif");
    // Logical screen and image 9000 x 9000 (0x2328), a two-colour table, one LZW code.
    const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x28, 0x23, 0x28,
                                   0x23, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff,
                                   0xff, ',',  0x00, 0x00, 0x00, 0x00, 0x28, 0x23, 0x28,
                                   0x23, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, ';'};
    std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    ASSERT_EQ(std::filesystem::file_size(gif), 35u);
    if (uint64_t{9000} * 9000 * kBytesPerReadPixel <= memory / kPixelBudgetMemoryShare)
        GTEST_SKIP() << "this machine's memory holds such a picture";
    RasterImage image;
    std::string message;
    EXPECT_EQ(loadImageFile(image, gif.c_str(), &message), -1);
    EXPECT_NE(message.find("9000 x 9000 pixels is more than the image size limit"),
              std::string::npos)
        << message;
    EXPECT_FALSE(image.hasStore());
}

// A FIFO (or a folder, or a device) named as an image is refused without being opened: opening
// a FIFO for reading would wait for a writer.
TEST_F(ImageSave, WhatIsNotARegularFileIsRefusedUnopened) {
    const std::string fifo = path("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {fifo, folder_, std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        auto refused = std::async(std::launch::async, [&] {
            RasterImage image;
            std::string message;
            const bool loaded = image.load(name.c_str(), false, &message) == 0;
            return std::make_pair(loaded || isLoadableImageFile(name.c_str()), message);
        });
        ASSERT_EQ(refused.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "the load blocked";
        const auto [accepted, message] = refused.get();
        EXPECT_FALSE(accepted);
        EXPECT_NE(message.find("cannot be opened"), std::string::npos) << message;
    }
}

// Run-length data longer than the checks read at a time (PCX and PSD lines well past 64 KB):
// whole files load with their last pixels, and a file missing its last byte of data, or with a
// last line that decodes past its width, is refused.
TEST_F(ImageSave, RunLengthDataLongerThanAReadIsWalkedToTheEnd) {
    auto put16le = [](std::string& out, size_t at, unsigned v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>(v >> 8);
    };
    auto append16be = [](std::string& out, unsigned v) {
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xFF);
    };
    auto append32be = [&](std::string& out, unsigned v) {
        append16be(out, v >> 16);
        append16be(out, v & 0xFFFF);
    };
    // A PCX of 320 x 256 grey palette indices, one plane, each byte literal (below 0xC0) but a
    // run of two at the end of every line; then the palette of 256 greys.
    constexpr int kPcxWidth = 320;
    constexpr int kPcxHeight = 256;
    auto pcxIndex = [](int x, int y) { return (x + y) % 0xC0; };
    std::string pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    put16le(pcx, 8, kPcxWidth - 1);
    put16le(pcx, 10, kPcxHeight - 1);
    pcx[65] = 1;
    put16le(pcx, 66, kPcxWidth);
    pcx[68] = 1;
    for (int y = 0; y < kPcxHeight; ++y) {
        for (int x = 0; x + 2 < kPcxWidth; ++x)
            pcx += static_cast<char>(pcxIndex(x, y));
        pcx += static_cast<char>(0xC2);
        pcx += static_cast<char>(pcxIndex(kPcxWidth - 2, y));
    }
    std::string palette(1, '\x0C');
    for (int i = 0; i < 256; ++i)
        palette += std::string(3, static_cast<char>(i));
    // A PSD of 200 x 120 in three 8-bit channels: every line two literal packets of 128 and 72
    // bytes.
    constexpr int kPsdWidth = 200;
    constexpr int kPsdHeight = 120;
    auto psdValue = [](int x, int y, int c) { return (x + 3 * y + 50 * c) % 256; };
    auto psd = [&](bool lastLineTooLong) {
        std::string out = "8BPS";
        append16be(out, 1);
        out += std::string(6, '\0');
        append16be(out, 3);
        append32be(out, kPsdHeight);
        append32be(out, kPsdWidth);
        append16be(out, 8);
        append16be(out, 3);  // RGB
        append32be(out, 0);  // colour mode data
        append32be(out, 0);  // image resources
        append32be(out, 0);  // layers and masks
        append16be(out, 1);  // run-length
        std::string lines;
        for (int c = 0; c < 3; ++c) {
            for (int y = 0; y < kPsdHeight; ++y) {
                std::string line(1, static_cast<char>(127));
                for (int x = 0; x < 128; ++x)
                    line += static_cast<char>(psdValue(x, y, c));
                line += static_cast<char>(71);
                for (int x = 128; x < kPsdWidth; ++x)
                    line += static_cast<char>(psdValue(x, y, c));
                if (lastLineTooLong && c == 2 && y == kPsdHeight - 1) line += "\xFF\x07";
                append16be(out, static_cast<unsigned>(line.size()));
                lines += line;
            }
        }
        return out + lines;
    };
    const std::string pcxData = pcx;
    const struct {
        const char* name;
        std::string content;
        const char* reason;  // nullptr: the picture loads
    } cases[] = {
        {"long.pcx", pcxData + palette, nullptr},
        {"long_cut.pcx", pcxData.substr(0, pcxData.size() - 1) + palette, "its data is damaged"},
        {"long.psd", psd(false), nullptr},
        {"long_last_line_too_long.psd", psd(true), "its structure is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.content.size(), size_t{65536} + 4096);
        std::ofstream(path(c.name), std::ios::binary) << c.content;
        RasterImage image;
        std::string message;
        ASSERT_EQ(image.load(path(c.name).c_str(), false, &message), c.reason == nullptr ? 0 : -1)
            << message;
        if (c.reason != nullptr) {
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            continue;
        }
        // The file's first line is the top row; its last line row 0.
        float px[4];
        const bool isPcx = image.width() == kPcxWidth;
        const int height = isPcx ? kPcxHeight : kPsdHeight;
        ASSERT_EQ(image.height(), height);
        for (const int fileLine : {0, height - 1}) {
            const int x = image.width() - 1;
            image.getPixel(x, height - 1 - fileLine, px);
            for (int ch = 0; ch < 3; ++ch) {
                const int expected = isPcx ? pcxIndex(x - 1, fileLine) : psdValue(x, fileLine, ch);
                EXPECT_NEAR(px[ch], expected / 255.0, 1e-6) << "line " << fileLine;
            }
        }
    }
}

TEST_F(ImageSave, LoadableFiles) {
    auto copy = [this](const char* from, const char* to) {
        std::filesystem::copy_file(fixture(from), path(to));
        return path(to);
    };
    struct Case {
        std::string path;
        bool loadable;
    };
    const Case cases[] = {
        {"/nowhere/clip.mov", true},  // movies are accepted by name alone
        {"/nowhere/CLIP.MOV", true},
        {"/nowhere/Clip.Mov", true},
        {"/nowhere/clip.mOv", false},  // other spellings go to FreeImage, which has no file
        {fixture("palette.png"), true},
        {fixture("png_named.jpg"), true},
        // Content without a signature: only a format that has none goes by its name, as the
        // loader decides.
        {fixture("not_an_image.png"), false},
        {copy("not_an_image.png", "text.jpg"), false},
        {copy("not_an_image.png", "text.tga"), true},
        {"/nowhere/picture.png", true},  // a file that is not there goes by its name
        {"/nowhere/file.unknownext", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isLoadableImageFile(c.path.c_str()), c.loadable);
        if (!std::filesystem::exists(c.path)) continue;
        // What is not loadable is what the loader calls no image file.
        RasterImage image;
        std::string message;
        const int loaded = image.load(c.path.c_str(), false, &message);
        EXPECT_EQ(loaded != 0 && message.find("not an image file") != std::string::npos,
                  !c.loadable)
            << message;
    }
}

TEST_F(ImageSave, RoundTripReversesRowsAndClamps) {
    RasterImage image(2, 2, RasterImage::kFloat);
    const float top[4] = {1.5f, 0.5f, -0.25f, 1.0f};  // above 1 must clamp, not wrap
    const float bottom[4] = {0.0f, 1.0f, 0.25f, 0.5f};
    image.setPixel(0, 0, top);
    image.setPixel(1, 0, top);
    image.setPixel(0, 1, bottom);
    image.setPixel(1, 1, bottom);
    ASSERT_EQ(saveImageFile(image, path("frame.png").c_str(), true), 0);
    RasterImage back;
    ASSERT_EQ(back.load(path("frame.png").c_str(), false), 0);
    float px[4];
    // The saver writes row 0 at the top; the loader returns the top line as the last row.
    back.getPixel(0, 1, px);
    EXPECT_FLOAT_EQ(px[0], 1.0f);
    EXPECT_NEAR(px[1], 127.0f / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(px[2], 0.0f);
    back.getPixel(1, 0, px);
    EXPECT_NEAR(px[2], 63.0f / 255.0f, 1e-6);
    EXPECT_NEAR(px[3], 127.0f / 255.0f, 1e-6);
}

// A picture read and written back is the same picture, whichever way its rows run in memory;
// ffmpeg decodes the original and the copy.
TEST_F(ImageSave, LoadedPicturesSaveTheRightWayUp) {
    ASSERT_TRUE(ff_test::haveFfmpegTools()) << "ffmpeg is missing: tools/deps.sh installs it";
    const struct {
        const char* name;
        bool alpha;
    } cases[] = {{"rgb24.bmp", false}, {"swatch.tga", false}, {"rgba.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RasterImage image;
        ASSERT_EQ(image.load(fixture(c.name).c_str(), false), 0);
        EXPECT_EQ(image.rowOrder(), RasterImage::RowOrder::bottomLineFirst);
        const std::string copy = path("copy.png");
        ASSERT_EQ(saveImageFile(image, copy.c_str(), c.alpha), 0);
        const auto original = ff_test::decodeFrameRgba(fixture(c.name), 0);
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(ff_test::decodeFrameRgba(copy, 0), original);
        // Turned the other way in memory, it is still the same picture.
        ASSERT_EQ(image.flipVertical(), 0);
        EXPECT_EQ(image.rowOrder(), RasterImage::RowOrder::topLineFirst);
        ASSERT_EQ(saveImageFile(image, copy.c_str(), c.alpha), 0);
        EXPECT_EQ(ff_test::decodeFrameRgba(copy, 0), original);
        // Copies, crops and resampled copies keep the order they were made in.
        const RasterImage same(image, RasterImage::kByte);
        EXPECT_EQ(same.rowOrder(), RasterImage::RowOrder::topLineFirst);
        EXPECT_EQ(image.crop(0, 0, 0, 0, true)->rowOrder(), RasterImage::RowOrder::bottomLineFirst);
        RasterImage resampled(2, 2, RasterImage::kFloat);
        image.crop(0, 0, 0, 0, true)->resampleInto(resampled);
        EXPECT_EQ(resampled.rowOrder(), RasterImage::RowOrder::bottomLineFirst);
    }
}

TEST_F(ImageSave, FailuresAreReported) {
    RasterImage image(3, 3, RasterImage::kFloat);
    std::string message;
    // FreeImage cannot write 32-bit JPEG; the failure reaches the caller.
    EXPECT_EQ(saveImageFile(image, path("frame.jpg").c_str(), true, &message), -1);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(saveImageFile(image, path("frame.jpg").c_str(), false), 0);
    EXPECT_EQ(saveImageFile(image, path("frame.nosuchformat").c_str(), false), -1);
    EXPECT_EQ(saveImageFile(image, path("missing_folder/frame.png").c_str(), false, &message), -1);
    EXPECT_NE(message.find("could not be written"), std::string::npos) << message;
    RasterImage empty;
    EXPECT_EQ(saveImageFile(empty, path("empty.png").c_str(), false), -1);
}

// On a full disk (here the file-size limit) every format fails with the system's reason, an older
// picture of the name stays as it was, and no cut or temporary file is left.
TEST_F(ImageSave, FullDiskKeepsTheOlderPicture) {
    const std::string older = "an older picture";
    for (const char* name : {"full.png", "full.jpg", "full.tif", "full.bmp", "new.png"}) {
        const bool hadOne = std::string(name) != "new.png";
        if (hadOne) std::ofstream(path(name), std::ios::binary) << older;
        // Noise, which no format packs into the few bytes allowed.
        RasterImage image(64, 64, RasterImage::kFloat);
        unsigned seed = 7;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float px[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                for (int c = 0; c < 3; ++c) {
                    seed = seed * 1103515245u + 12345u;
                    px[c] = static_cast<float>((seed >> 16) & 255u) / 255.0f;
                }
                image.setPixel(x, y, px);
            }
        std::string message;
        {
            ff_test::ScopedFileSizeLimit limit(1000);
            EXPECT_EQ(saveImageFile(image, path(name).c_str(), false, &message), -1) << name;
        }
        EXPECT_NE(message.find("could not be written: File too large"), std::string::npos)
            << message;
        if (hadOne) {
            std::ifstream in(path(name), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), older) << name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(path(name)));
        }
        for (const auto& entry : std::filesystem::directory_iterator(path("")))
            EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos)
                << entry.path();
        // Once there is room the picture replaces the older one.
        ASSERT_EQ(saveImageFile(image, path(name).c_str(), false, &message), 0) << message;
        RasterImage back;
        EXPECT_EQ(loadImageFile(back, path(name).c_str(), &message), 0) << message;
        EXPECT_EQ(back.width(), 64);
    }
}

// What ImageMagick's identify says of a file ("%[channels] %A": channel layout and whether
// alpha is present); empty when identify is not installed.
std::string identify(const std::string& file) {
    if (std::system("identify -version > /dev/null 2>&1") != 0) return {};
    const std::string command = "identify -format '%[channels] %A' '" + file + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    return out;
}

// What the process writes to standard error while `run` runs.
template <typename Run>
std::string standardErrorOf(const std::string& file, Run run) {
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* sink = std::fopen(file.c_str(), "wb");
    if (saved < 0 || sink == nullptr) return "cannot capture standard error";
    dup2(fileno(sink), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(sink);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The TIFF codec's own warnings and errors never reach standard error: a TIFF is written and read
// silently, and a damaged one is refused with the codec's reason in the one message.
TEST_F(ImageSave, TiffCodecMessagesStayOffStandardError) {
    RasterImage image(64, 64, RasterImage::kFloat);
    const float px[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, px);
    const std::string tif = path("quiet.tif");
    std::string message;
    int saved = -1;
    int loaded = -1;
    int damagedLoad = 0;
    std::string damagedMessage;
    const std::string printed = standardErrorOf(path("stderr.txt"), [&] {
        saved = saveImageFile(image, tif.c_str(), true, &message);
        RasterImage back;
        loaded = loadImageFile(back, tif.c_str(), &message);
        // The header kept, the directory it points at cut away.
        std::ifstream in(tif, std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        bytes.resize(bytes.size() / 3);
        std::ofstream(path("cut.tif"), std::ios::binary) << bytes;
        RasterImage cut;
        damagedLoad = loadImageFile(cut, path("cut.tif").c_str(), &damagedMessage);
    });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(loaded, 0) << message;
    EXPECT_EQ(damagedLoad, -1);
    EXPECT_NE(damagedMessage.find("cut.tif: "), std::string::npos) << damagedMessage;
    EXPECT_EQ(damagedMessage.find('\n'), std::string::npos) << damagedMessage;
    EXPECT_EQ(printed, "");
}

TEST_F(ImageSave, AlphaSurvivesWhereTheFormatHasIt) {
    // 64 x 64 in four quadrants (JPEG 2000 needs some size for its resolution levels).
    constexpr int kSide = 64;
    RasterImage image(kSide, kSide, RasterImage::kFloat);
    const float quadrants[4][4] = {{1.0f, 0.0f, 0.0f, 1.0f},
                                   {0.0f, 1.0f, 0.0f, 0.5f},
                                   {0.0f, 0.0f, 1.0f, 0.0f},
                                   {1.0f, 1.0f, 1.0f, 1.0f}};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            image.setPixel(x, y, quadrants[(y >= kSide / 2 ? 2 : 0) + (x >= kSide / 2 ? 1 : 0)]);
    }
    const bool haveIdentify = !identify(fixture("rgba.png")).empty();
    struct Case {
        const char* name;
        float tolerance;  // JPEG 2000 is written lossy
    };
    // Not PSD: FreeImage writes its fourth channel as an extra channel, which other programs do
    // not take for transparency.
    const Case cases[] = {{"alpha.png", 1.5f / 255.0f},
                          {"alpha.tif", 1.5f / 255.0f},
                          {"alpha.tga", 1.5f / 255.0f},
                          {"alpha.jp2", 0.05f}};
    for (const Case& c : cases) {
        const std::string file = path(c.name);
        std::string message;
        ASSERT_EQ(saveImageFile(image, file.c_str(), true, &message), 0) << c.name << message;
        RasterImage back;
        ASSERT_EQ(back.load(file.c_str(), false), 0) << c.name;
        EXPECT_TRUE(back.hasAlpha()) << c.name;
        float px[4];
        // Row 0 was saved as the top line and comes back as the last row.
        back.getPixel(48, 48, px);
        EXPECT_NEAR(px[3], 127.0f / 255.0f, c.tolerance) << c.name;
        EXPECT_NEAR(px[1], 1.0f, c.tolerance) << c.name;
        back.getPixel(16, 16, px);
        EXPECT_NEAR(px[3], 0.0f, c.tolerance) << c.name;
        if (haveIdentify) {
            const std::string said = identify(file);
            EXPECT_NE(said.find("srgba"), std::string::npos) << c.name << ": " << said;
            EXPECT_EQ(said.find("False"), std::string::npos) << c.name << ": " << said;
        }
    }
    // Formats without alpha refuse it (up front, or when the encoder turns it down) and write
    // the colours alone.
    for (const char* name : {"opaque.jpg", "opaque.ppm"}) {
        const std::string file = path(name);
        std::string message;
        EXPECT_EQ(saveImageFile(image, file.c_str(), true, &message), -1) << name;
        EXPECT_FALSE(message.empty()) << name;
        ASSERT_EQ(saveImageFile(image, file.c_str(), false), 0) << name;
        if (haveIdentify) {
            const std::string said = identify(file);
            EXPECT_EQ(said.find("srgba"), std::string::npos) << name << ": " << said;
        }
    }
    EXPECT_TRUE(haveIdentify) << "ImageMagick's identify is missing: tools/deps.sh installs it";
}

class MadeByImageMagick : public ImageSave {
  protected:
    // Runs ImageMagick's convert with the arguments, output into the folder; false when it fails
    // (not installed, or without the format).
    bool convert(const std::string& arguments, const char* output) const {
        const std::string command = "convert " + arguments + " '" + path(output) + "' 2>/dev/null";
        return std::system(command.c_str()) == 0 && std::filesystem::exists(path(output));
    }
};

TEST_F(MadeByImageMagick, WebPFilesLoad) {
    // The swatch of tools/make_image_fixtures.sh, lossless; and the RGBA row of rgba.png.
    const std::string swatch =
        "\\( xc:'#ff0000' xc:'#00ff00' xc:'#0000ff' xc:'#ffffff' +append \\) "
        "\\( xc:'#000000' xc:'#ffff00' xc:'#00ffff' xc:'#ff00ff' +append \\) -append";
    const std::string rgba =
        "-size 1x1 xc:'rgba(255,0,0,1)' xc:'rgba(0,255,0,0.5)' xc:'rgba(0,0,255,0)' "
        "xc:'rgba(255,255,255,1)' +append";
    if (!convert(swatch + " -define webp:lossless=true", "swatch.webp") ||
        !convert(rgba + " -define webp:lossless=true -define webp:exact=true", "rgba.webp"))
        FAIL()
            << "ImageMagick's convert is missing or cannot write WebP: tools/deps.sh installs it";

    EXPECT_TRUE(isLoadableImageFile(path("swatch.webp").c_str()));
    RasterImage image;
    std::string message;
    ASSERT_EQ(image.load(path("swatch.webp").c_str(), false, &message), 0) << message;
    EXPECT_FALSE(image.hasAlpha());
    expectSwatch(image, "swatch.webp");

    RasterImage clear;
    ASSERT_EQ(clear.load(path("rgba.webp").c_str(), false, &message), 0) << message;
    EXPECT_TRUE(clear.hasAlpha());
    EXPECT_TRUE(clear.hasTransparentPixels());
    const float alphas[4] = {1.0f, 127.5f / 255.0f, 0.0f, 1.0f};
    float px[4];
    for (int x = 0; x < 4; ++x) {
        clear.getPixel(x, 0, px);
        EXPECT_NEAR(px[3], alphas[x], 1.0f / 255.0f) << x;
    }
    clear.getPixel(1, 0, px);
    EXPECT_NEAR(px[1], 1.0f, 1e-6);  // straight colour under partial alpha
}

TEST_F(ImageSave, WebPRoundTrip) {
    // Written lossy by the library; read back by the loader with its alpha.
    constexpr int kSide = 32;
    RasterImage image(kSide, kSide, RasterImage::kFloat);
    const float left[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const float right[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            image.setPixel(x, y, x < kSide / 2 ? left : right);
    }
    std::string message;
    ASSERT_EQ(saveImageFile(image, path("frame.webp").c_str(), true, &message), 0) << message;
    RasterImage back;
    ASSERT_EQ(back.load(path("frame.webp").c_str(), false, &message), 0) << message;
    EXPECT_TRUE(back.hasAlpha());
    float px[4];
    back.getPixel(4, 4, px);
    EXPECT_NEAR(px[0], 1.0f, 0.05f);
    EXPECT_NEAR(px[3], 1.0f, 0.05f);
    back.getPixel(kSide - 4, 4, px);
    EXPECT_NEAR(px[3], 0.0f, 0.05f);
}

}  // namespace image_file_io_test
