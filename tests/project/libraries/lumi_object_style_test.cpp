// Object style swatch records: the block with its description and settings read back byte for
// byte, descriptions at and over their limit, older wide thumbnails resampled when the block
// closes, and the rendered sample object.

#include "project/libraries/lumi_object_style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/a_file_io.h"
#include "objects/object_x_style.h"
#include "tests/project/libraries/swatch_fixture.h"

namespace lumi_object_style_test {

using ff_test::alerts;

// Adds to the swatch fixture a way to carry one record through a bare block: block() writes a
// record to a file and returns its text, and readBlock() puts such text in a file and loads it
// into another record. Whole swatch files go through save() and readSwatchFile() instead.
class LumiObjectStyleTest : public ff_test::SwatchFixture {
  protected:
    // Each call makes another style of the same name in the project's scene, so a test that calls
    // it repeatedly has to delete the previous one first.
    ObjectXStyle* bevel() { return new ObjectXStyle(&project(), "Bevel", ObjectXStyle::kAllParts); }
    // The record written as a block, as a library file holds it.
    std::string block(LumiObjectStyle& record) {
        const std::string file = path("block.txt");
        std::string reason;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value; after a failure the text is still returned.
        EXPECT_EQ(
            saveLibraryFile(
                file, nullptr, [&record](CommandIO* io) { return record.writeObject(io); }, reason),
            0);
        return get(file);
    }
    // Reads "begin LumiObjectStyle" ... into the record: the handler's result.
    int readBlock(const std::string& text, LumiObjectStyle& record) {
        const std::string file = path("in.txt");
        put(file, text);
        AFileIO io(nullptr, false);
        if (io.openRead(file.c_str()) != 0) return -2;
        char token[64];
        // The words "begin" and "LumiObjectStyle" are consumed here, so loadObject starts at the
        // first line inside the block. A file that can't be opened or ends too early gives -2,
        // which fails the callers' check for 0.
        if (io.readToken(token, sizeof token) != 0 || io.readToken(token, sizeof token) != 0)
            return -2;
        return io.loadObject(&record);
    }
};

TEST_F(LumiObjectStyleTest, SwatchFileKeepsDescriptionSettingsAndStyle) {
    LumiObjectStyle record(&project(), bevel(), false, 1);
    ASSERT_TRUE(record.setDescription("Gold \"rim\" bevel"));
    record.needsUpdate = true;
    record.setThumbnail(std::make_unique<ImageThumbnail>(64, 73));
    const std::string file = path("Bevel.vls");
    ASSERT_EQ(save(file, record), 0);
    const std::string text = get(file);
    EXPECT_NE(text.find("UseDefaultScene 0\nNeedsUpdate 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Object Style Swatch\""), std::string::npos);

    // The project already has a "Bevel", so reading into an empty scene proves that the style
    // found below came from the file.
    SceneX scratch;
    LumiObjectStyle read(&scratch);
    ASSERT_EQ(readSwatchFile(file, read), 0);
    EXPECT_EQ(read.description(), "Gold \"rim\" bevel");
    EXPECT_FALSE(read.useDefaultScene);
    EXPECT_TRUE(read.needsUpdate);
    SceneMember* style = scratch.findObjectStyle("Bevel");
    ASSERT_NE(style, nullptr);
    // Binds the record to the style just read, so the second save starts from what the file
    // delivered.
    read.setNameHandle(style->nameHandle(), nullptr);
    ASSERT_EQ(save(path("again.vls"), read), 0);
    EXPECT_EQ(get(path("again.vls")), text);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(LumiObjectStyleTest, KeywordValuesAtTheirLimits) {
    struct Case {
        const char* what;
        std::string line;
        std::string description;
        bool useDefault;
    };
    const std::string longest(254, 'd');
    // Where an ignored line leaves "kept", the text was neither cut nor cleared. The third case
    // first switches the flag off, so true can only come from the 7.
    const Case cases[] = {
        {"254 characters are taken", "Description \"" + longest + "\"\n", longest, true},
        {"255 are ignored", "Description \"" + std::string(255, 'e') + "\"\n", "kept", true},
        {"any non-zero number is on", "UseDefaultScene 0\nUseDefaultScene 7\n", "kept", true},
        {"zero is off", "UseDefaultScene 0\n", "kept", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LumiObjectStyle record(&project());
        record.setDescription("kept");
        const std::string file = path("limits.vls");
        put(file, c.line);
        EXPECT_EQ(readSwatchFile(file, record), 0);
        EXPECT_EQ(record.description(), c.description);
        EXPECT_EQ(record.useDefaultScene, c.useDefault);
    }
}

TEST_F(LumiObjectStyleTest, OlderWideThumbnailsAreResampledWhenTheBlockCloses) {
    struct Case {
        int width, height;
        int readWidth, readHeight;
    };
    // Of these widths only 110 is brought to 64; 120 stays as it is, so being wider than 64 is not
    // enough. The height is 73 throughout.
    const Case cases[] = {{110, 73, 64, 73}, {120, 73, 120, 73}, {64, 73, 64, 73}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        LumiObjectStyle source(&project(), bevel(), true, 1);
        source.setThumbnail(std::make_unique<ImageThumbnail>(c.width, c.height));
        const std::string text = block(source);
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(text.rfind("begin LumiObjectStyle\n", 0), 0u);
        LumiObjectStyle read(&project());
        EXPECT_EQ(readBlock(text, read), 0);
        const ImageThumbnail* picture = read.currentThumbnail();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), c.readWidth);
        EXPECT_EQ(picture->height(), c.readHeight);
        // Frees the name for the style that the next pass creates.
        delete project().findObjectStyle("Bevel");
    }
}

TEST_F(LumiObjectStyleTest, NewSwatchOfAStyleIsRenderedAtOnce) {
    LumiObjectStyle record(&project(), bevel(), true, 1);
    // No picture was set and none was asked for by size, so this one was made during construction.
    const ImageThumbnail* picture = record.currentThumbnail();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), LumiObjectStyle::kThumbnailWidth);
    EXPECT_EQ(picture->height(), LumiObjectStyle::kThumbnailHeight);
    EXPECT_FALSE(record.isThumbnailStale());
    // The ground of the preview is the light grey of the swatches.
    EXPECT_EQ(picture->pixels()[0], 230);
    // The mark is there although the test has placed the record in no bin.
    EXPECT_EQ(record.styleMember()->alwaysMark(), 1);
    EXPECT_FALSE(record.hasMissingImages());
}

}  // namespace lumi_object_style_test
