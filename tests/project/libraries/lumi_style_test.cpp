// The swatch record base: the thumbnail cache and when it renders, the picture made from a
// rendered image, the thumbnail lines written and read back, and renaming the shown member.

#include "project/libraries/lumi_style.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "materials/material_x.h"
#include "project/libraries/swatch_thumbnails.h"
#include "render/images/raster_image.h"
#include "tests/project/libraries/swatch_fixture.h"

namespace lumi_style_test {

using ff_test::alerts;

// A record whose renders are counted; each gives a plain picture of the asked size.
class CountingRecord : public LumiStyle {
  public:
    using LumiStyle::LumiStyle;
    std::unique_ptr<ImageThumbnail> renderThumbnail(int width, int height) override {
        ++renders;
        return std::make_unique<ImageThumbnail>(width, height);
    }
    int renders = 0;
};

class LumiStyleTest : public ff_test::SwatchFixture {};

TEST_F(LumiStyleTest, ThumbnailIsRenderedOnlyWhenMissingStaleOrOfAnotherSize) {
    CountingRecord record(&project());
    bool rendered = true;
    EXPECT_EQ(record.thumbnail(-1, -1, &rendered), nullptr);
    EXPECT_FALSE(rendered);
    EXPECT_EQ(record.renders, 0);
    record.setBinPosition(1, 1);
    ImageThumbnail* first = record.thumbnail(50, 50, &rendered);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(rendered);
    EXPECT_FALSE(record.isThumbnailStale());
    EXPECT_EQ(record.thumbnail(50, 50, &rendered), first);
    EXPECT_FALSE(rendered);
    EXPECT_EQ(record.renders, 1);
    record.thumbnail(60, 60, nullptr);  // another size
    record.setThumbnailStale(true);
    record.thumbnail(60, 60, nullptr);  // stale
    EXPECT_EQ(record.renders, 3);
    EXPECT_TRUE(record.setThumbnail(nullptr));
    EXPECT_TRUE(record.isThumbnailStale());
    EXPECT_EQ(record.thumbnail(-1, -1, nullptr), nullptr);
}

// A picture rendered anew for a record in the bin asks the loader to save the bin again; the
// first row and the first column are cells like the others (their swatches were never re-saved).
TEST_F(LumiStyleTest, RenderedFlagForEveryCellOfTheBin) {
    struct Case {
        int row, column;
        bool flagged;
    };
    const Case cases[] = {{0, 0, true}, {0, 5, true},    {5, 0, true},
                          {1, 1, true}, {-1, -1, false}, {-2, -2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        CountingRecord record(&project());
        record.setBinPosition(c.row, c.column);
        bool rendered = !c.flagged;
        record.thumbnail(50, 50, &rendered);
        EXPECT_EQ(rendered, c.flagged);
        EXPECT_EQ(record.renders, 1);
        // A fresh picture of that size is not rendered again and not flagged.
        record.thumbnail(50, 50, &rendered);
        EXPECT_FALSE(rendered);
    }
}

// Components are clamped to [0, 1] and rounded: an over-bright glint stays white instead of
// wrapping round to a dark byte, a negative one stays black.
TEST_F(LumiStyleTest, PictureBytesAreClampedAndRounded) {
    struct Case {
        float value;
        int byte;
    };
    const Case cases[] = {{1.2f, 255},  {0.999f, 255},
                          {1.0f, 255},  {0.5f, 128},
                          {0.0f, 0},    {-0.3f, 0},
                          {0.002f, 1},  {0.001f, 0},
                          {1e30f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        RasterImage image(1, 1, 0);
        const float rgba[4] = {c.value, 0.0f, c.value, 1.0f};
        image.setPixel(0, 0, rgba);
        std::unique_ptr<ImageThumbnail> picture = thumbnailFromImage(image, 1, 1);
        EXPECT_EQ(picture->pixels()[0], c.byte);
        EXPECT_EQ(picture->pixels()[1], 0);
        EXPECT_EQ(picture->pixels()[2], c.byte);
    }
}

TEST_F(LumiStyleTest, PictureLargerThanTheImageRepeatsItsLastRowAndColumn) {
    RasterImage image(2, 2, 0);
    const float colours[4][4] = {
        {0.2f, 0, 0, 1}, {0.4f, 0, 0, 1}, {0.6f, 0, 0, 1}, {0.8f, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        image.setPixel(i % 2, image.rowOfLine(i / 2), colours[i]);
    std::unique_ptr<ImageThumbnail> picture = thumbnailFromImage(image, 3, 3);
    auto red = [&](int x, int y) { return picture->pixels()[(y * 3 + x) * 4]; };
    EXPECT_EQ(red(0, 0), 51);
    EXPECT_EQ(red(1, 0), 102);
    EXPECT_EQ(red(2, 0), 102);  // the last column again
    EXPECT_EQ(red(0, 2), 153);  // the last row again
    EXPECT_EQ(red(2, 2), 204);
}

TEST_F(LumiStyleTest, ThumbnailLinesReadBackToTheSameBytes) {
    LumiStyle record(&project());
    auto picture = std::make_unique<ImageThumbnail>(6, 4);
    for (int i = 0; i < 6 * 4; ++i)
        picture->pixels()[i * 4] = static_cast<uint8_t>(i * 10);
    record.setThumbnail(std::move(picture));
    const std::string first = path("first.vlm");
    ASSERT_EQ(save(first, record), 0);
    const std::string text = get(first);
    EXPECT_EQ(text.rfind("ThumbnailSize 6 4\nJPEGBinaryThumbnail\n", 0), 0u)
        << "[" << text.substr(0, 40) << "]";

    LumiStyle again(&project());
    put(first, "BinPosition 7 9\n" + text);
    ASSERT_EQ(readSwatchFile(first, again), 0);
    EXPECT_FALSE(again.isThumbnailStale());
    EXPECT_EQ(again.row(), -2);  // cells come from the index, not the file
    const std::string second = path("second.vlm");
    ASSERT_EQ(save(second, again), 0);
    EXPECT_EQ(get(second), text);
    EXPECT_TRUE(alerts().empty());
}

// Thumbnail lines from a damaged file: the record keeps no picture (it is drawn again when shown)
// and the JPEG data are read past whole, never taken for keywords, whatever the size line said.
TEST_F(LumiStyleTest, ThumbnailDataWithoutAUsableSizeOrPictureLeaveTheRecordStale) {
    // Real JPEG data of an 8 x 8 picture, to be declared at other sizes.
    std::string eight;
    {
        LumiStyle source(&project());
        source.setThumbnail(std::make_unique<ImageThumbnail>(8, 8));
        ASSERT_EQ(save(path("eight.vlm"), source), 0);
        eight = get(path("eight.vlm"));
        ASSERT_EQ(eight.rfind("ThumbnailSize 8 8\n", 0), 0u);
        eight = eight.substr(std::string("ThumbnailSize 8 8\n").size());
    }
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"data without a size", "JPEGBinaryThumbnail\n5\nabcde"},
        {"data that are no JPEG", "ThumbnailSize 4 4\nJPEGBinaryThumbnail\n5\nabcde"},
        {"a size no picture can have", "ThumbnailSize 0 4\nJPEGBinaryThumbnail\n5\nabcde"},
        {"a picture of another size than declared", "ThumbnailSize 4 4\n" + eight},
        {"a picture declared larger than it is", "ThumbnailSize 8 9\n" + eight},
        {"a size far beyond any thumbnail", "ThumbnailSize 100000 100000\n" + eight},
        {"a size beyond the bins' bound", "ThumbnailSize 2000 2000\n" + eight},
        {"a size whose data never come", "ThumbnailSize 8 8\n"},
        {"hexadecimal digits that are not", "ThumbnailSize 4 4\nJPEGThumbnail\n4\nzz99\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts().clear();
        LumiStyle record(&project());
        const std::string file = path("broken.vlm");
        put(file, c.text + "BinPosition 1 2\n");
        EXPECT_EQ(readSwatchFile(file, record), 0);
        EXPECT_TRUE(record.isThumbnailStale());
        // The data were read past, not taken for keywords.
        EXPECT_TRUE(alerts().empty()) << alerts().front();
    }
}

// A count larger than what the file still holds is refused before anything is allocated; the
// record keeps no picture.
TEST_F(LumiStyleTest, AJpegCountBeyondTheFileIsRefused) {
    LumiStyle record(&project());
    const std::string file = path("short.vlm");
    put(file, "ThumbnailSize 8 8\nJPEGBinaryThumbnail\n2000000000\n\xff\xd8\xff\xd9");
    readSwatchFile(file, record);
    EXPECT_TRUE(record.isThumbnailStale());
    EXPECT_EQ(record.currentThumbnail(), nullptr);
}

TEST_F(LumiStyleTest, RenameRefusesTakenNamesAndMakesTheNameSafeForAFile) {
    auto* gold = new MaterialX(&project(), "Gold");
    new MaterialX(&project(), "Chrome");
    LumiStyle record(&project());
    record.setNameHandle(gold->nameHandle(), nullptr);
    EXPECT_FALSE(record.rename("Chrome"));
    EXPECT_STREQ(record.name(), "Gold");
    EXPECT_TRUE(record.rename("Old/Gold"));
    EXPECT_STREQ(gold->name(), "Old_Gold");
    EXPECT_STREQ(record.name(), "Old_Gold");
    LumiStyle unbound(&project());
    EXPECT_FALSE(unbound.rename("Anything"));
}

}  // namespace lumi_style_test
