// "ffdev workspace-demo" runs as a program: under a server of its own (xvfb-run) it saves the
// frame window's picture; without a display it says so and writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/ffdev_command.h"

namespace ffdev_workspace_demo_test {

class FfdevWorkspaceDemoTest : public ffdev_command::WithCommands {};

TEST_F(FfdevWorkspaceDemoTest, SavesTheFrameWindowAsTheServerShowsIt) {
    const std::string png = path("demo.png");
    std::string out, err;
    ASSERT_EQ(run("xvfb-run -a -s '-screen 0 1280x1024x24' " + std::string(FF_FFDEV_PATH) +
                      " workspace-demo '" + png + "'",
                  out, err),
              0)
        << err << " (xvfb-run comes with the package xvfb)";
    // identify and convert come with imagemagick: the size, the holder's dark grey border, the
    // top and bottom bars' greys (a workspace button's face in the bottom one) and an empty panel's
    // grey.
    ASSERT_EQ(run("identify -format '%w %h' '" + png + "'", out, err), 0) << err;
    EXPECT_EQ(out, "960 600");
    const char* probes[][2] = {{"2,300", "60"},    {"480,10", "172"},  {"160,590", "172"},
                               {"480,590", "180"}, {"200,300", "197"}, {"700,150", "197"}};
    for (const auto& probe : probes) {
        ASSERT_EQ(
            run("convert '" + png + "' -format '%[fx:int(255*p{" + probe[0] + "}.r+0.5)]' info:",
                out, err),
            0)
            << err;
        EXPECT_EQ(out, probe[1]) << probe[0];
    }
}

TEST_F(FfdevWorkspaceDemoTest, WithoutADisplayItSaysSoAndWritesNothing) {
    const std::string png = path("none.png");
    std::string out, err;
    EXPECT_EQ(run("env -u DISPLAY " + std::string(FF_FFDEV_PATH) + " workspace-demo '" + png + "'",
                  out, err),
              1);
    EXPECT_NE(err.find("no X display"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_EQ(run(std::string(FF_FFDEV_PATH) + " workspace-demo", out, err), 2);
}

}  // namespace ffdev_workspace_demo_test
