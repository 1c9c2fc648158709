// "ffdev text-scene" run as a program: its camera sees every letter it built, whatever the
// text's shape, and lines break only where the text breaks them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/images/image_file_io.h"
#include "render/images/raster_image.h"
#include "tests/tools/ffdev_command.h"

namespace ffdev_text_scene_test {

std::string quote(const std::string& s) {
    return "'" + s + "'";
}

class FfdevTextSceneTest : public ffdev_command::WithCommands {};

// The box of the letters' pixels in a 16:9 picture of the scene's camera; whether a letter's
// pixel lies on the picture's border (the text is cut).
struct Seen {
    int xMin = 1 << 30, yMin = 1 << 30, xMax = -1, yMax = -1;
    bool onBorder = false;
};

TEST_F(FfdevTextSceneTest, TheCameraSeesTheWholeTextAndLinesBreakOnlyWhereAsked) {
    std::string longText;
    for (int i = 0; i < 16; ++i)
        longText += "Lorem i";  // 112 letters
    const struct {
        const char* name;
        std::string text;
        bool oneLine;
    } cases[] = {
        {"three lines", "Line one\nLine two\nLine three", false},
        {"one letter", "o", true},
        {"112 letters", longText, true},
        {"14 Greek letters",
         "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 "
         "\xCE\xBA\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5",
         true},
    };
    constexpr int kWidth = 160;
    constexpr int kHeight = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scene = path("text.vlscene");
        const std::string picture = path("text.png");
        std::string out, err;
        ASSERT_EQ(run(quote(FF_FFDEV_PATH) + " text-scene 'DejaVu Sans Bold' " + quote(c.text) +
                          " " + quote(scene),
                      out, err),
                  0)
            << err;
        ASSERT_EQ(
            run(quote(FF_FFDEV_PATH) + " render " + quote(scene) + " dflt_cam " +
                    std::to_string(kWidth) + " " + std::to_string(kHeight) + " " + quote(picture),
                out, err),
            0)
            << err;
        RasterImage image;
        std::string why;
        ASSERT_EQ(loadImageFile(image, picture.c_str(), &why), 0) << why;
        Seen seen;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                float p[4];
                image.getPixel(x, y, p);
                if (p[3] <= 0.0f) continue;
                seen.xMin = std::min(seen.xMin, x);
                seen.xMax = std::max(seen.xMax, x);
                seen.yMin = std::min(seen.yMin, y);
                seen.yMax = std::max(seen.yMax, y);
                if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) seen.onBorder = true;
            }
        }
        ASSERT_GE(seen.xMax, 0) << "no letter in sight";
        EXPECT_FALSE(seen.onBorder) << "the text is cut at the picture's edge";
        // Framed, not lost in the middle: the text fills most of the width or of the height.
        const int w = seen.xMax - seen.xMin + 1;
        const int h = seen.yMax - seen.yMin + 1;
        EXPECT_TRUE(w > kWidth * 2 / 3 || h > kHeight * 2 / 3) << w << " x " << h;
        // A line of DejaVu Sans Bold is about 1.2 of its size tall; a single line is far wider
        // than tall, three are taller than one.
        if (c.oneLine && c.text.size() > 4) {
            EXPECT_GT(w, 4 * h) << w << " x " << h;
        }
    }
}

// A Type 1 file the system does not list is saved under the name the file gives its face, and the
// scene read back finds that face in the file, with no stand-in.
TEST_F(FfdevTextSceneTest, AType1SceneReadsBackWithItsOwnFont) {
    const struct {
        const char* file;
        const char* face;
    } cases[] = {
        {"/usr/share/fonts/type1/urw-base35/URWGothic-Book.t1", "URW Gothic Book"},
        {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", "Nimbus Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string scene = path("t1.vlscene");
        const std::string again = path("t1-again.vlscene");
        std::string out, err;
        ASSERT_EQ(run(quote(FF_FFDEV_PATH) + " text-scene " + quote(c.file) + " Hi " + quote(scene),
                      out, err),
                  0)
            << err;
        const std::string named = std::string("fontName \"") + c.face + "\"\n";
        EXPECT_NE(readAll(scene).find(named), std::string::npos);
        ASSERT_EQ(
            run(quote(FF_FFDEV_PATH) + " scene-roundtrip " + quote(scene) + " " + quote(again), out,
                err),
            0)
            << err;
        EXPECT_EQ(err.find("is used in its place"), std::string::npos) << err;
        EXPECT_NE(readAll(again).find(named), std::string::npos);
    }
}

}  // namespace ffdev_text_scene_test
