#include "app/views/lumi_3d_panel_ui_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/command_io.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_thumbnail.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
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

TEST_F(Lumi3DPanelUIStateTest, ThePreferencesLeaveTheBackgroundImageOut) {
    LumiSceneManager manager;
    setSceneManager(&manager);
    Lumi3DPanelUIState state;
    state.backgroundImage = "/pictures/sky.png";
    state.thumbnail = std::make_unique<vlPicture>(4, 3);
    manager.writingPrefs = true;
    const std::string prefs = linesOf(state);
    EXPECT_EQ(prefs.find("BackgroundImage \""), std::string::npos) << prefs;
    EXPECT_EQ(prefs.find("Thumbnail"), std::string::npos) << prefs;
    manager.writingPrefs = false;
    const std::string project = linesOf(state);
    EXPECT_NE(project.find("BackgroundImage \"/pictures/sky.png\"\n"), std::string::npos);
    EXPECT_NE(project.find("ThumbnailSize 4 3"), std::string::npos);
}

TEST_F(Lumi3DPanelUIStateTest, AWrittenRecordReadsBackUnchanged) {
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
    state.fourCamera4 = "a name with \"quotes\" and a\\";
    state.viewsActive = 2;
    state.viewsVertPercent = 0.125;
    state.gridTitleSafe = true;
    state.showFloor = false;
    const std::string text = linesOf(state);

    Lumi3DPanelUIState back;
    ASSERT_EQ(readInto(back, text), 0) << text;
    EXPECT_EQ(linesOf(back), text);
    EXPECT_EQ(back.backgroundImage, state.backgroundImage);
    EXPECT_EQ(back.fourCamera4, state.fourCamera4);
    EXPECT_EQ(back.subTool, 66);
}

TEST_F(Lumi3DPanelUIStateTest, ToolKeywordsReadBackAndUnknownOnesKeepTheField) {
    struct Case {
        const char* text;
        int mode, tool, subTool;
    };
    const Case cases[] = {
        // The gear shape has a keyword of its own and comes back as itself.
        {"SubTool \"GearShape\"\n", 0, 4, 63},
        {"Mode \"Object\"\nTool \"Pen\"\nSubTool \"PenAuto\"\n", 1, 14, 49},
        // Unknown words, other cases and the empty text change nothing.
        {"Mode \"Spin\"\nTool \"zoom\"\nSubTool \"\"\n", 0, 4, 4},
        {"Mode \"\"\nTool \"Gear\"\n", 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Lumi3DPanelUIState state;
        EXPECT_EQ(readInto(state, c.text), 0);
        EXPECT_EQ(state.mode, c.mode);
        EXPECT_EQ(state.tool, c.tool);
        EXPECT_EQ(state.subTool, c.subTool);
    }
    Lumi3DPanelUIState gear;
    gear.tool = 17;
    gear.subTool = 63;
    const std::string text = linesOf(gear);
    EXPECT_NE(text.find("SubTool \"GearShape\"\n"), std::string::npos) << text;
    Lumi3DPanelUIState back;
    ASSERT_EQ(readInto(back, text), 0);
    EXPECT_EQ(back.tool, 17);
    EXPECT_EQ(back.subTool, 63);
}

TEST_F(Lumi3DPanelUIStateTest, ReadValuesAreBroughtIntoRange) {
    struct Case {
        const char* line;
        int viewsActive;
        int mode;
    };
    const Case cases[] = {
        {"ViewsActive 0\n", 1, 0},
        {"ViewsActive -3\n", 1, 0},
        {"ViewsActive 3\n", 3, 0},
        {"ViewsActive 5\n", 4, 0},
        {"ViewsActive 9\n", 4, 0},
        {"Mode \"Light\"\n", 4, 3},
        // An unknown word keeps the field as it was.
        {"Mode \"Sideways\"\n", 4, 2},
        {"Mode \"Tumble\"\n", 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Lumi3DPanelUIState state;
        state.mode = 2;
        EXPECT_EQ(readInto(state, c.line), 0);
        EXPECT_EQ(state.viewsActive, c.viewsActive);
        if (std::string(c.line).rfind("Mode", 0) == 0) {
            EXPECT_EQ(state.mode, c.mode);
        }
    }
}

TEST_F(Lumi3DPanelUIStateTest, AnUnreadableValueKeepsTheFieldAndTheRestIsRead) {
    Lumi3DPanelUIState state;
    EXPECT_EQ(readInto(state, "ViewsActive many\nBackgroundColor 1 x\nOneCamera \"|CamLeft\"\n"),
              0);
    EXPECT_FLOAT_EQ(state.backgroundColor[0], 0.9f);
    EXPECT_EQ(state.viewsActive, 4);
    EXPECT_EQ(state.oneCamera, "|CamLeft");
}

TEST_F(Lumi3DPanelUIStateTest, EndOfAnotherClassFails) {
    Lumi3DPanelUIState state;
    EXPECT_NE(readInto(state, "ViewQuality 1\n", "Lumi3DPanelUIStateX"), 0);
}

// Reads the lines as the record's block from a memory stream, which carries raw bytes.
int readBlock(Lumi3DPanelUIState& state, const std::string& lines) {
    const std::string text = lines + "end Lumi3DPanelUIState\n";
    plat::MemoryBlock block;
    if (!block.allocate(text.size())) return -1;
    std::memcpy(block.lock(), text.data(), text.size());
    block.unlock();
    MemCmdIO io(&state);
    io.attachRead(&block, 0);
    return io.loadObject(&state);
}

// A JPEG of the given size as the hexadecimal thumbnail lines, announced as another size.
std::string thumbnailLines(int announcedW, int announcedH, int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgb[i] = 200;
    std::vector<uint8_t> jpeg;
    EXPECT_EQ(JpegCodec::compress(rgb.data(), w, h, 3, w * 3, 90, jpeg), 0);
    text_command_stream::TextIO io;
    jpeg_thumbnail::write(&io, announcedW, announcedH, jpeg, false);
    return io.text;
}

TEST_F(Lumi3DPanelUIStateTest, TheThumbnailTakesTheSizeOfItsOwnData) {
    struct Case {
        const char* name;
        int announcedW, announcedH;
    };
    const Case cases[] = {
        {"as announced", 16, 8}, {"announced larger", 4000, 3000}, {"announced smaller", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lumi3DPanelUIState state;
        ASSERT_EQ(readBlock(state, thumbnailLines(c.announcedW, c.announcedH, 16, 8)), 0);
        ASSERT_NE(state.thumbnail, nullptr);
        EXPECT_EQ(state.thumbnail->width(), 16);
        EXPECT_EQ(state.thumbnail->height(), 8);
        EXPECT_GT(state.thumbnail->getPixel(3, 3).r, 0.6f);
    }
}

TEST_F(Lumi3DPanelUIStateTest, AnImpossibleThumbnailSizeMakesNoPicture) {
    for (const char* size : {"0 5", "-4 4", "70000 2", "60000 60000", "wide 4"}) {
        SCOPED_TRACE(size);
        Lumi3DPanelUIState state;
        state.thumbnail = std::make_unique<vlPicture>(2, 2);
        EXPECT_EQ(readBlock(state, std::string("ThumbnailSize ") + size + "\nViewQuality 1\n"), 0);
        EXPECT_EQ(state.thumbnail, nullptr);
        EXPECT_EQ(state.viewQuality, 1);
    }
}

TEST_F(Lumi3DPanelUIStateTest, ThumbnailDataWithoutASizeAreSkippedAsTokens) {
    Lumi3DPanelUIState state;
    const std::string lines = thumbnailLines(16, 8, 16, 8);
    const std::string data = lines.substr(lines.find("JPEGThumbnail"));
    readBlock(state, data + "ViewQuality 0\n");
    EXPECT_EQ(state.thumbnail, nullptr);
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
    size_t pos = at + marker.size();
    const size_t count = std::stoul(io.text.substr(pos));
    pos = io.text.find('\n', pos) + 1;
    ASSERT_LE(pos + count, io.text.size());
    const std::string jpeg = io.text.substr(pos, count);
    const std::string file = ::testing::TempDir() + "ui_state_thumbnail.jpg";
    std::ofstream(file, std::ios::binary) << jpeg;
    const std::string command = "jpeginfo -c '" + file + "' > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_NE(status, -1) << "jpeginfo (package jpeginfo) could not be run";
    EXPECT_EQ(status, 0) << "jpeginfo -c refused " << file;
    std::remove(file.c_str());
}

}  // namespace lumi_3d_panel_ui_state_test
