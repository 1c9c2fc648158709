#include "render/images/image_file_io.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "render/images/raster_image.h"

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

void expectSwatch(const RasterImage& image, const char* label) {
    ASSERT_EQ(image.width(), 4) << label;
    ASSERT_EQ(image.height(), 2) << label;
    float px[4];
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.getPixel(x, y, px);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(px[c], kSwatch[y][x][static_cast<size_t>(c)], 1e-4)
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

TEST(ImageFileIo, LoadableFiles) {
    struct Case {
        std::string path;
        bool loadable;
    };
    const Case cases[] = {
        {"/nowhere/clip.mov", true},  // movies are accepted by name alone
        {"/nowhere/CLIP.MOV", true},         {"/nowhere/Clip.Mov", true},
        {"/nowhere/clip.mOv", false},  // other spellings go to FreeImage, which has no file
        {fixture("palette.png"), true},      {fixture("png_named.jpg"), true},
        {fixture("not_an_image.png"), true},  // judged by its name when the content says nothing
        {"/nowhere/file.unknownext", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isLoadableImageFile(c.path.c_str()), c.loadable) << c.path;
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

}  // namespace image_file_io_test
