// "ffdev controls-gallery" and "workspace-demo" run as programs: the picture goes only to a .png
// name, and one that cannot be written whole leaves no cut file and an older picture as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/ffdev_command.h"

namespace ffdev_controls_gallery_test {

class FfdevControlsGalleryTest : public ffdev_command::WithCommands {
  protected:
    std::string ffdev(const std::string& args) const {
        return "'" + std::string(FF_FFDEV_PATH) + "' " + args;
    }
};

TEST_F(FfdevControlsGalleryTest, OtherNamesThanPngAreRefused) {
    struct Case {
        const char* command;
        const char* name;
    };
    const Case cases[] = {{"controls-gallery", "gallery.jpg"},
                          {"controls-gallery", "gallery"},
                          {"workspace-demo", "demo.bmp"}};
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(run(ffdev(std::string(c.command) + " '" + path(c.name) + "'"), out, err), 1)
            << c.name;
        EXPECT_NE(err.find("does not name a .png file"), std::string::npos)
            << c.name << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(path(c.name))) << c.name;
    }
}

TEST_F(FfdevControlsGalleryTest, APictureThatCannotBeWrittenWholeLeavesTheOldOne) {
    const std::string png = path("gallery.png");
    for (const bool old : {false, true}) {
        std::filesystem::remove(png);
        if (old) std::ofstream(png) << "an older picture";
        std::string out, err;
        // The gallery's picture is far larger than 16 KB.
        EXPECT_EQ(
            run("trap '' XFSZ; ulimit -f 16; " + ffdev("controls-gallery '" + png + "'"), out, err),
            1);
        EXPECT_NE(err.find("could not write"), std::string::npos) << err;
        if (old) {
            EXPECT_EQ(readAll(png), "an older picture");
        } else {
            EXPECT_FALSE(std::filesystem::exists(png));
        }
        for (const auto& entry : std::filesystem::directory_iterator(path("")))
            EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos)
                << entry.path();
    }
    // Without the limit the picture is written.
    std::string out, err;
    ASSERT_EQ(run(ffdev("controls-gallery '" + png + "'"), out, err), 0) << err;
    EXPECT_EQ(readAll(png).substr(1, 3), "PNG");
}

}  // namespace ffdev_controls_gallery_test
