// Material swatch records: the swatch file (thumbnail lines and a scene holding a copy of the
// material) written and read back byte for byte, the reading keywords and their failures, the
// copy and member constructors, copying settings to another swatch, and the rendered ball.

#include "project/libraries/lumi_material_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "materials/material_x.h"
#include "tests/project/libraries/swatch_fixture.h"
#include "tests/support/movie_tools.h"

namespace lumi_material_style_test {

using ff_test::alerts;

// Supplies a material with known colour and specular values and a picture with a known pattern, so
// that tests can check exact settings and pixels without rendering a ball first.
class LumiMaterialStyleTest : public ff_test::SwatchFixture {
  protected:
    MaterialX* gold() {
        auto* material = new MaterialX(&project(), "Gold");
        const float colour[4] = {0.8f, 0.6f, 0.1f, 1.0f};
        material->setColor(colour);
        material->setSpecular(40.0, 0.7);
        return material;
    }
    static std::unique_ptr<ImageThumbnail> picture(int width, int height) {
        auto made = std::make_unique<ImageThumbnail>(width, height);
        // Writes only the second byte of each four-byte pixel. The cast wraps at 256, so pixel 36
        // gets 252 and pixel 37 gets 259 - 256 = 3; neighbouring pixels therefore differ, and a
        // shifted or cut picture would not compare equal.
        for (int i = 0; i < width * height; ++i)
            made->pixels()[i * 4 + 1] = static_cast<uint8_t>(i * 7);
        return made;
    }
};

// Saves a record, loads it into an empty scene, then saves the loaded record again. Equal bytes in
// both files show that nothing the format stores is lost or changed by reading, the thumbnail
// lines included.
TEST_F(LumiMaterialStyleTest, SwatchFileReadsBackToTheSameMaterialAndBytes) {
    LumiMaterialStyle record(&project(), gold(), 1);
    record.setThumbnail(picture(50, 50));
    const std::string file = path("Gold.vlm");
    ASSERT_EQ(save(file, record), 0);
    const std::string text = get(file);
    EXPECT_NE(text.find("begin SceneX"), std::string::npos);
    EXPECT_NE(text.find("\"Material Swatch\""), std::string::npos);
    EXPECT_EQ(text.find("begin LumiMaterialStyle"), std::string::npos);  // top-level lines

    SceneX scratch;
    LumiMaterialStyle read(&scratch);
    EXPECT_EQ(std::string(read.name()).rfind("New Material.", 0), 0u) << read.name();
    ASSERT_EQ(readSwatchFile(file, read), 0);
    auto* copy = dynamic_cast<MaterialX*>(scratch.findMaterial("Gold"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEqual(record.material()));
    // The picture came from the file, so the loaded record has no need to draw one.
    EXPECT_FALSE(read.isThumbnailStale());
    // Ties the record to the name of the loaded material before the second save, because a record
    // without a material refuses to write.
    read.setNameHandle(copy->nameHandle(), nullptr);
    ASSERT_EQ(save(path("again.vlm"), read), 0);
    EXPECT_EQ(get(path("again.vlm")), text);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(LumiMaterialStyleTest, RecordWhoseMaterialWentWritesNothing) {
    MaterialX* material = gold();
    LumiMaterialStyle record(&project(), material, 1);
    // The record outlives its material here, so the save has to notice the loss and return -1
    // instead of using a dangling pointer.
    delete material;
    const std::string file = path("gone.vlm");
    put(file, "old");
    EXPECT_EQ(save(file, record), -1);
    EXPECT_EQ(get(file), "old");  // the failed write kept the old file
}

TEST_F(LumiMaterialStyleTest, ReadingKeywordsAndTheirFailures) {
    gold();
    struct Case {
        const char* what;
        const char* text;
        int result;
        bool placed;
    };
    // Only a name that a material in the owner scene bears succeeds and puts the record in the
    // material bin. The other inputs return -1, leave the bin empty and raise one alert that names
    // the record class.
    const Case cases[] = {
        {"a name of the owner's material enters the bin", "Name \"Gold\"\n", 0, true},
        {"a name no material bears", "Name \"Brass\"\n", -1, false},
        {"a block of another class", "begin TextAttr\nend TextAttr\n", -1, false},
        {"an end of another class", "end LumiObjectStyle\n", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alerts().clear();
        emptyBins();
        // Ownership depends on the outcome: a failed read leaves the record with this pointer,
        // which frees it at the end of the pass, while a placed record belongs to the bin and must
        // be released to avoid a second delete. The raw pointer stays usable for the checks in
        // both cases.
        auto record = std::make_unique<LumiMaterialStyle>(&project());
        LumiMaterialStyle* raw = record.get();
        const std::string file = path("case.vlm");
        put(file, c.text);
        EXPECT_EQ(readSwatchFile(file, *raw), c.result);
        StyleList& bin = styleManagers().materials->list();
        EXPECT_EQ(bin.count(), c.placed ? 1 : 0);
        if (c.placed) {
            (void)record.release();  // the bin holds it now
            EXPECT_STREQ(raw->name(), "Gold");
            EXPECT_EQ(raw->row(), 0);
            EXPECT_EQ(raw->column(), 0);
        } else {
            ASSERT_EQ(alerts().size(), 1u);
            EXPECT_NE(alerts()[0].find("LumiMaterialStyle"), std::string::npos) << alerts()[0];
        }
    }
}

TEST_F(LumiMaterialStyleTest, CopiesBringTheMaterialAndThumbnailIntoTheOwner) {
    LumiMaterialStyle source(&project(), gold(), 1);
    source.setThumbnail(picture(50, 50));
    SceneX library("Library");
    {
        // The inner block ends the copy's life early, so that the mark it holds on its material
        // can be seen to fall from 1 to 0 afterwards. The empty name makes the copy take the
        // default one.
        LumiMaterialStyle copy(&library, source, "", 2);
        EXPECT_STREQ(copy.name(), "New Material.");
        ASSERT_NE(copy.material(), nullptr);
        EXPECT_EQ(copy.material()->scene(), &library);
        EXPECT_TRUE(copy.material()->isEqual(source.material()));
        EXPECT_EQ(copy.material()->alwaysMark(), 1);
        EXPECT_FALSE(copy.isThumbnailStale());
        EXPECT_TRUE(copy.currentThumbnail()->samePixels(*source.currentThumbnail()));
    }
    EXPECT_EQ(library.findMaterial("New Material.")->alwaysMark(), 0);  // let go with the record
    LumiMaterialStyle named(&library, source, "Gold", 2);
    EXPECT_STREQ(named.name(), "Gold");
    LumiMaterialStyle empty(&library);
    // A record that has no material cannot be copied; the constructor throws, so no half-made
    // record comes into being.
    EXPECT_THROW(LumiMaterialStyle(&library, empty, "x", 2), std::bad_alloc);
    // A material of another scene is brought in first.
    LumiMaterialStyle member(&library, project().findMaterial("Gold"), 2);
    EXPECT_EQ(member.material()->scene(), &library);
}

TEST_F(LumiMaterialStyleTest, CopyToSwatchTakesTheSettingsAndThePicture) {
    LumiMaterialStyle source(&project(), gold(), 1);
    source.setThumbnail(picture(50, 50));
    // The target starts with a plain material of its own, which keeps its identity while its
    // settings are overwritten.
    LumiMaterialStyle target(&project(), new MaterialX(&project(), "Plain"), 1);
    source.copyToSwatch(target);
    float colour[4];
    target.material()->color(colour);
    EXPECT_FLOAT_EQ(colour[0], 0.8f);
    double sharpness = 0, brightness = 0;
    target.material()->specular(sharpness, brightness, true);
    EXPECT_DOUBLE_EQ(sharpness, 40.0);
    EXPECT_DOUBLE_EQ(brightness, 0.7);
    ASSERT_NE(target.currentThumbnail(), nullptr);
    EXPECT_TRUE(target.currentThumbnail()->samePixels(*source.currentThumbnail()));
    // Changing the style through the record marks the thumbnail stale, since the picture copied
    // just before was made for the earlier settings.
    target.setMaterialStyle(3);
    EXPECT_EQ(target.materialStyle(), 3);
    EXPECT_TRUE(target.isThumbnailStale());
}

TEST_F(LumiMaterialStyleTest, BallThumbnailIsRenderedAndSavedAsAJpegOfItsSize) {
    LumiMaterialStyle record(&project(), gold(), 1);
    ImageThumbnail* ball = record.thumbnail(50, 50, nullptr);
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(ball->width(), 50);
    // The gold ball over the grey backdrop is not one flat colour.
    const uint8_t* p = ball->pixels();
    bool varies = false;
    // Compares the first and third bytes of each pixel with those of pixel 0 and stops at the
    // first difference.
    for (int i = 1; i < 50 * 50 && !varies; ++i)
        varies = p[i * 4] != p[0] || p[i * 4 + 2] != p[2];
    EXPECT_TRUE(varies);
    ASSERT_EQ(save(path("Gold.vlm"), record), 0);
    const std::string text = get(path("Gold.vlm"));
    const std::string head = "JPEGBinaryThumbnail\n";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    const size_t count = text.find('\n', at + head.size());
    // The header line is followed by a decimal byte count on its own line, then that many raw
    // bytes. With the 20-character header at offset 100 and a count of 1234, the digits start at
    // 120, the newline is at 124 and the image data begins at 125.
    const size_t bytes = std::stoul(text.substr(at + head.size(), count - at - head.size()));
    put(path("ball.jpg"), text.substr(count + 1, bytes));
    // An outside program reads the extracted bytes, so the format and size are confirmed
    // independently of the code that wrote them.
    EXPECT_EQ(
        ff_test::runCommand("identify -format '%m %wx%h' " + ff_test::quoted(path("ball.jpg"))),
        "JPEG 50x50");
}

// Matte and shadow-catching materials show their drawn picture whatever their colours: the same
// pixels for two materials, the picture's last row and column repeated in a larger thumbnail.
TEST_F(LumiMaterialStyleTest, MatteAndShadowCatcherShowTheirPicture) {
    // Copies the pixels out, four bytes each, so that pictures can be compared after the loop has
    // moved on to other records.
    auto pixelsOf = [](ImageThumbnail* t) {
        return std::vector<uint8_t>(t->pixels(), t->pixels() + t->width() * t->height() * 4);
    };
    std::vector<uint8_t> seen[2];
    for (int32_t style : {kStyleMatte, kStyleShadowCatcher}) {
        SCOPED_TRACE(style);
        const std::string name = materialStyleName(style);
        auto* first = new MaterialX(&project(), (name + " red").c_str());
        const float red[4] = {0.9f, 0.1f, 0.1f, 1.0f};
        first->setColor(red);
        first->setMaterialStyle(style);
        auto* second = new MaterialX(&project(), (name + " blue").c_str());
        const float blue[4] = {0.1f, 0.2f, 0.9f, 1.0f};
        second->setColor(blue);
        second->setMaterialStyle(style);
        LumiMaterialStyle a(&project(), first, 1);
        LumiMaterialStyle b(&project(), second, 1);
        ImageThumbnail* small = a.thumbnail(50, 50, nullptr);
        ASSERT_NE(small, nullptr);
        const std::vector<uint8_t> picture = pixelsOf(small);
        // The red and blue materials differ in colour alone, so equal pixels show that the colour
        // plays no part.
        EXPECT_EQ(pixelsOf(b.thumbnail(50, 50, nullptr)), picture);
        seen[style == kStyleMatte ? 0 : 1] = picture;

        // A fresh record over the same material, so the 50x50 picture already made for the first
        // record is not at hand when 60x60 is asked for.
        LumiMaterialStyle c(&project(), first, 1);
        ImageThumbnail* large = c.thumbnail(60, 60, nullptr);
        ASSERT_NE(large, nullptr);
        ASSERT_EQ(large->width(), 60);
        bool same = true;
        // Coordinates beyond 49 are clamped to the last column or row of the small picture. Pixel
        // (55, 10) of the large one starts at byte (10 * 60 + 55) * 4 = 2620 and must match pixel
        // (49, 10) of the small one, at byte (10 * 50 + 49) * 4 = 2196.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x)
                for (int k = 0; k < 4; ++k)
                    same = same && large->pixels()[(y * 60 + x) * 4 + k] ==
                                       picture[(std::min(y, 49) * 50 + std::min(x, 49)) * 4 + k];
        EXPECT_TRUE(same);
    }
    // Without this check, one shared picture for both styles would pass everything above.
    EXPECT_NE(seen[0], seen[1]);
}

}  // namespace lumi_material_style_test
