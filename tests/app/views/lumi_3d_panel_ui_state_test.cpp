/*
 * Checks how the panel's settings record travels through its text form: linesOf writes a record as
 * one line per key, and readInto parses such lines into a record that starts with its defaults.
 * Writing, a round trip, range limits and unreadable values are covered this way. The last test
 * instead writes a picture, cuts the JPEG bytes out of the text stream and hands them to the
 * jpeginfo program.
 */
#include "app/views/lumi_3d_panel_ui_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/command_io.h"
#include "project/lumi_scene_manager.h"
#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"
#include "toolkit/vl_picture.h"

namespace lumi_3d_panel_ui_state_test {

using text_command_stream::linesOf;
using text_command_stream::readInto;

class Lumi3DPanelUIStateTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }
    void TearDown() override { setSceneManager(nullptr); }
};

// The literals join into one string that is compared whole, so a key that is added, renamed or
// moved, or a changed default, fails the test until this text follows.
const char kFreshRecord[] =
    "Mode \"Camera\"\n"
    "Tool \"Tumble\"\n"
    "SubTool \"Tumble\"\n"
    "ViewQuality 2\n"
    "BackgroundColor 0.9 0.9 0.9 1\n"
    "BackgroundOpacity 1\n"
    "BackgroundImage \"\"\n"
    "BackgroundImageOn 1\n"
    "BackgroundImageLocked 0\n"
    "ObjectAxisMode 0\n"
    "SimulationOn 1\n"
    "ViewsActive 4\n"
    "ViewsHorizPercent 0.5\n"
    "ViewsVertPercent 0.5\n"
    "OneCamera \"dflt_cam\"\n"
    "TwoVertCamera1 \"dflt_cam\"\n"
    "TwoVertCamera2 \"|CamTop\"\n"
    "TwoHorizCamera1 \"|CamTop\"\n"
    "TwoHorizCamera2 \"dflt_cam\"\n"
    "FourCamera1 \"|CamTop\"\n"
    "FourCamera2 \"dflt_cam\"\n"
    "FourCamera3 \"|CamFront\"\n"
    "FourCamera4 \"|CamRight\"\n"
    "ShowFloor 1\n"
    "AlphaCheckers 0\n"
    "GridActionSafe 0\n"
    "GridTitleSafe 0\n"
    "GridLowerThird 0\n"
    "GridUpperThird 0\n"
    "Grid12Field 0\n"
    "Grid4x3Inside16x9 0\n";

TEST_F(Lumi3DPanelUIStateTest, AFreshRecordWritesEveryKeyInOrder) {
    auto state = Lumi3DPanelUIState::create();
    EXPECT_EQ(linesOf(*state), kFreshRecord);
}

TEST_F(Lumi3DPanelUIStateTest, AWrittenRecordReadsBackUnchanged) {
    // The numbers set here are exact in binary (0.25, 0.75, 0.125), so their decimal text can read
    // back to the same value.
    Lumi3DPanelUIState state;
    state.mode = 3;
    state.tool = 11;
    state.subTool = 66;
    state.viewQuality = 0;
    state.backgroundColor[0] = 0.25f;
    state.backgroundOpacity = 0.75;
    // Quotes and backslashes in names go through the one quoting rule and come back unchanged.
    state.backgroundImage = "C:\\pictures\\say \"cheese\"\\";
    state.oneCamera = "|CamBack";
    // The final backslash lands next to the closing quote, where a reader without proper escaping
    // would take the pair for a quote inside the name.
    state.fourCamera4 = "a name with \"quotes\" and a\\";
    state.viewsActive = 2;
    state.viewsVertPercent = 0.125;
    state.gridTitleSafe = true;
    state.showFloor = false;
    const std::string text = linesOf(state);

    Lumi3DPanelUIState back;
    ASSERT_EQ(readInto(back, text), 0) << text;
    EXPECT_EQ(linesOf(back), text);
    // Equal texts alone would miss a value that is lost in writing, since both records would then
    // write the same; these fields are compared directly.
    EXPECT_EQ(back.backgroundImage, state.backgroundImage);
    EXPECT_EQ(back.fourCamera4, state.fourCamera4);
    EXPECT_EQ(back.subTool, 66);
}

TEST_F(Lumi3DPanelUIStateTest, TheLayoutIsBroughtIntoRange) {
    struct Case {
        const char* line;
        int viewsActive;
    };
    // Below 1 becomes 1 and above 4 becomes 4, while 3 passes through unchanged.
    const Case cases[] = {
        {"ViewsActive 0\n", 1}, {"ViewsActive -3\n", 1}, {"ViewsActive 3\n", 3},
        {"ViewsActive 5\n", 4}, {"ViewsActive 9\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Lumi3DPanelUIState state;
        EXPECT_EQ(readInto(state, c.line), 0);
        EXPECT_EQ(state.viewsActive, c.viewsActive);
    }
}

TEST_F(Lumi3DPanelUIStateTest, AnUnreadableValueKeepsTheFieldAndTheRestIsRead) {
    Lumi3DPanelUIState state;
    EXPECT_EQ(readInto(state, "ViewsActive many\nBackgroundColor 1 x\nOneCamera \"|CamLeft\"\n"),
              0);
    // The colour line has a good first number, 1, before the bad one. The field still holds 0.9,
    // so a partly readable colour is not taken over by halves.
    EXPECT_FLOAT_EQ(state.backgroundColor[0], 0.9f);
    EXPECT_EQ(state.viewsActive, 4);
    EXPECT_EQ(state.oneCamera, "|CamLeft");
}

// The thumbnail a project keeps is a JPEG that an outside checker accepts.
TEST_F(Lumi3DPanelUIStateTest, TheWrittenThumbnailIsAValidJpeg) {
    Lumi3DPanelUIState state;
    state.thumbnail = std::make_unique<vlPicture>(24, 12);
    state.thumbnail->fill(vlFloatColor{0.2f, 0.5f, 0.9f, 1.0f});
    text_command_stream::TextIO io;
    ASSERT_EQ(state.thumbnail->writeThumbnail(&io, true), 0);
    const std::string marker = "JPEGBinaryThumbnail\n";
    const size_t at = io.text.find(marker);
    ASSERT_NE(at, std::string::npos) << io.text;
    // After the marker line comes the byte count in decimal, a newline, then that many raw bytes.
    // stoul stops at the newline, and pos is moved just past it to the first JPEG byte.
    size_t pos = at + marker.size();
    const size_t count = std::stoul(io.text.substr(pos));
    pos = io.text.find('\n', pos) + 1;
    // substr would quietly return fewer bytes if the count ran past the end, so the length is
    // checked first.
    ASSERT_LE(pos + count, io.text.size());
    const std::string jpeg = io.text.substr(pos, count);
    // Named after the process: several test runs may share the folder.
    const std::string file =
        ::testing::TempDir() + "ui_state_thumbnail_" + std::to_string(getpid()) + ".jpg";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before jpeginfo opens it.
    std::ofstream(file, std::ios::binary) << jpeg;
    const std::string command = "jpeginfo -c '" + file + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_NE(status, -1) << "jpeginfo (package jpeginfo) could not be run";
    EXPECT_EQ(status, 0) << "jpeginfo -c refused " << file;
    std::remove(file.c_str());
}

}  // namespace lumi_3d_panel_ui_state_test
