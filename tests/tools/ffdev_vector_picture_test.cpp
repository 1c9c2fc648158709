// "ffdev vector-picture" through tools/make_vector_picture.sh under a private X server: the
// picture of the vector editing views is the one docs/ holds (the README's), pixel for pixel;
// without a display, or for a name other than .png, nothing is written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/draw/canvas.h"
#include "tests/tools/ffdev_command.h"

namespace ffdev_vector_picture_test {

class FfdevVectorPictureTest : public ffdev_command::WithCommands {
  protected:
    static std::string sourceRoot() { return std::string(FF_EXAMPLES_DIR) + "/.."; }
    // The tool's own run: GL drivers keep memory to the end, which the leak check would report.
    static std::string withTool(const std::string& command) {
        return "ASAN_OPTIONS=detect_leaks=0 FFDEV='" + std::string(FF_FFDEV_PATH) + "' " + command;
    }
};

TEST_F(FfdevVectorPictureTest, ThePictureIsTheReadmesOne) {
    const std::string folder = path("pictures");
    std::string out, err;
    ASSERT_EQ(run(withTool("'" + sourceRoot() + "/tools/make_vector_picture.sh' '" + folder + "'"),
                  out, err),
              0)
        << err;
    plat::Surface made(1, 1);
    plat::Surface golden(1, 1);
    ASSERT_TRUE(made.readPng(folder + "/vector-editing.png"));
    const std::string goldenFile = sourceRoot() + "/docs/vector-editing.png";
    ASSERT_TRUE(golden.readPng(goldenFile)) << goldenFile;
    ASSERT_EQ(made.width(), golden.width());
    ASSERT_EQ(made.height(), golden.height());
    int differing = 0;
    for (int y = 0; y < made.height(); ++y) {
        for (int x = 0; x < made.width(); ++x) {
            const plat::Rgb a = made.pixel(x, y);
            const plat::Rgb b = golden.pixel(x, y);
            if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8)
                ++differing;
        }
    }
    // Drawn again after a change of the views' looks with tools/make_vector_picture.sh.
    EXPECT_EQ(differing, 0) << "pixels differ from " << goldenFile;
}

TEST_F(FfdevVectorPictureTest, NoDisplayOrNoPngNameWritesNothing) {
    const struct {
        const char* what;
        const char* name;
        const char* display;
        const char* message;
    } cases[] = {
        {"not a png name", "views.jpg", ":0", "does not name a .png file"},
        {"no display", "views.png", nullptr, "no X display"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = path(c.name);
        const std::string display =
            c.display != nullptr ? "DISPLAY=" + std::string(c.display) : "env -u DISPLAY";
        std::string out, err;
        EXPECT_EQ(
            run(display + " '" + std::string(FF_FFDEV_PATH) + "' vector-picture '" + target + "'",
                out, err),
            1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(target));
    }
}

}  // namespace ffdev_vector_picture_test
