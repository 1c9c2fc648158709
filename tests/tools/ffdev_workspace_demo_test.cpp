// "ffdev workspace-demo" runs as a program: under a server of its own (xvfb-run) it saves the
// frame window's picture with all eight workspace buttons; "Save User Workspace..." asks for a
// name, writes the layout and says where; without a display it says so and writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    // Wide enough for the eighth workspace button (x 940 to 1040): its face and right outline
    // are inside the window, the bar's grey beyond them.
    EXPECT_EQ(out, "1050 600");
    const char* probes[][2] = {{"2,300", "60"},     {"480,10", "172"},  {"160,590", "172"},
                               {"480,590", "180"},  {"200,300", "197"}, {"700,150", "197"},
                               {"1030,590", "180"}, {"1039,590", "64"}, {"1045,590", "172"}};
    for (const auto& probe : probes) {
        ASSERT_EQ(
            run("convert '" + png + "' -format '%[fx:int(255*p{" + probe[0] + "}.r+0.5)]' info:",
                out, err),
            0)
            << err;
        EXPECT_EQ(out, probe[1]) << probe[0];
    }
}

// The menu's "Save User Workspace..." item driven with xdotool: the name typed into the dialog
// names the layout written beside the picture, and the demo says where it went.
TEST_F(FfdevWorkspaceDemoTest, SaveUserWorkspaceAsksANameWritesTheLayoutAndSaysWhere) {
    const std::string png = path("saving.png");
    const std::string script = path("drive.sh");
    const std::string workspaces = path("saving.workspaces");
    const std::string log = path("demo.log");
    {
        // The demo's output goes to a log the script waits on: the layout file is written
        // before the demo says where, so waiting on the file alone can end it mid-sentence.
        std::string text = "#!/bin/sh\n" + std::string(FF_FFDEV_PATH) + " workspace-demo '" + png +
                           "' --keep-open >'" + log +
                           "' &\n"
                           "pid=$!\n"
                           "for i in $(seq 50); do [ -f '" +
                           png +
                           "' ] && break; sleep 0.2; done\n"
                           "w=$(xdotool search --name '^Workspace$' | head -1)\n"
                           // The workspace menu, then its third row in the popup below it;
                           // on a busy machine the popup may come late, so the two clicks are
                           // tried again until the name dialog shows.
                           "for try in 1 2 3 4 5; do\n"
                           "  xdotool mousemove --window $w 112 590 click 1; sleep 1\n"
                           "  xdotool mousemove --window $w 150 632 click 1\n"
                           "  d=$(timeout 5 xdotool search --sync --onlyvisible"
                           " --name '^Workspace Name$' | head -1)\n"
                           "  [ -n \"$d\" ] && break\n"
                           "done\n"
                           // The dialog takes keys once it is shown and focused.
                           "sleep 0.5; xdotool type --delay 30 Lettering; sleep 0.3;"
                           " xdotool key Return\n"
                           "for i in $(seq 50); do grep -q 'saved the workspace' '" +
                           log +
                           "' && break; sleep 0.2; done\n"
                           "kill $pid; wait $pid; cat '" +
                           log + "'\n";
        std::ofstream(script) << text;
    }
    std::string out, err;
    run("xvfb-run -a -s '-screen 0 1280x1024x24' sh '" + script + "'", out, err);
    EXPECT_NE(out.find("saved the workspace \"Lettering\" to " + workspaces), std::string::npos)
        << out << err << " (xdotool comes with the package xdotool)";
    const std::string saved = readAll(workspaces);
    EXPECT_NE(saved.find("begin vlFrameTree"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Name \"Lettering\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("TreeType \"User\""), std::string::npos) << saved;
    // The five panels of the demo's layout are in it.
    EXPECT_NE(saved.find("Panel 4"), std::string::npos) << saved;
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
