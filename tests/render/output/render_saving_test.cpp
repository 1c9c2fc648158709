/*
 * Checks how a rendered picture is saved and which file name is proposed for a title. The fixture
 * makes a temporary folder and a small picture, half opaque and half clear. The main test saves it
 * in several file types, loads it back from the path that saveRenderedImage has changed, and looks
 * at one pixel of each half: the clear one shows whether alpha was kept or flattened onto the
 * background.
 */
#include "render/output/render_saving.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/file_types.h"
#include "render/images/raster_image.h"

namespace {

class RenderSavingTest : public ::testing::Test {
  protected:
    RenderSavingTest() {
        // A writable array, since mkdtemp puts the unique name in place of the X characters.
        char pattern[] = "/tmp/ff_render_saving_XXXXXX";
        folder = mkdtemp(pattern);
        // Left half opaque blue, right half fully transparent.
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, x < 4 ? blue : clear);
        }
    }
    ~RenderSavingTest() override {
        const std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string folder;
    RasterImage image{8, 4, RasterImage::kFloat};
    const float background[4] = {0.2f, 0.4f, 0.6f, 1.0f};
};

TEST_F(RenderSavingTest, TheTypeGivesTheSuffixAndTheAlpha) {
    struct Case {
        const char* name;
        int type;
        const char* written;
        bool keepsAlpha;
    };
    // The type decides the suffix, whatever the name ended in: a three-letter ending such as .old
    // is replaced, while .432 seconds is no ending and stays.
    const Case cases[] = {
        {"Render 1 - 5.432 seconds", kFileTypePng, "Render 1 - 5.432 seconds.png", true},
        {"shot.png", kFileTypeTarga, "shot.tga", true},
        {"shot.tga", kFileTypeTiff, "shot.tif", true},
        {"shot.tiff", kFileTypeJpeg, "shot.tiff.jpg", false},  // only three letters go
        {"shot", kFileTypeBmp, "shot.bmp", false},
        {"shot.old", kFileTypeJpeg, "shot.jpg", false},
    };
    for (const Case& c : cases) {
        FilePath path;
        path.assignNormalized((folder + "/" + c.name).c_str());
        std::string message;
        ASSERT_EQ(saveRenderedImage(path, c.type, image, background, &message), 0)
            << c.name << ": " << message;
        // The path is changed in place to the name written, and the load below relies on that.
        EXPECT_EQ(std::string(path.c_str()), folder + "/" + c.written);
        RasterImage back;
        ASSERT_EQ(back.load(path.c_str(), false), 0) << path.c_str();
        float left[4];
        float right[4];
        back.getPixel(1, 1, left);
        back.getPixel(6, 1, right);
        // The tolerance of 0.02 is about five steps of 1/255, which leaves room for the losses of
        // JPEG.
        EXPECT_NEAR(left[2], 1.0f, 0.02f) << c.name;
        if (c.keepsAlpha) {
            EXPECT_NEAR(right[3], 0.0f, 0.01f) << c.name;
        } else {
            // Flattened onto the background: opaque and its colour.
            EXPECT_NEAR(right[3], 1.0f, 0.01f) << c.name;
            EXPECT_NEAR(right[0], 0.2f, 0.03f) << c.name;
            EXPECT_NEAR(right[1], 0.4f, 0.03f) << c.name;
        }
    }
}

TEST_F(RenderSavingTest, AFailedSaveIsReported) {
    FilePath path;
    // The folder "missing" is never created, so the file cannot be opened for writing.
    path.assignNormalized((folder + "/missing/shot").c_str());
    EXPECT_NE(saveRenderedImage(path, kFileTypePng, image, background), 0);
}

TEST(RenderFileNameTest, TitlesLoseOnlyAThreeLetterEnding) {
    struct Case {
        const char* title;
        const char* name;
    };
    // An ending goes only if it is a dot and exactly three letters: .pn1 has a digit and .jpeg
    // four letters, so both stay.
    const Case cases[] = {
        {"studio - Render 1 - 5.432 seconds", "studio - Render 1 - 5.432 seconds"},
        {"shot.png", "shot"},
        {"a.png", "a"},
        {".png", ".png"},  // shorter than five characters
        {"shot.pn1", "shot.pn1"},
        {"shot.jpeg", "shot.jpeg"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposedRenderFileName(c.title), c.name) << c.title;
    // Longer names are cut to 255 characters.
    EXPECT_EQ(proposedRenderFileName(std::string(300, 'r').c_str()).size(), 255u);
}

}  // namespace
