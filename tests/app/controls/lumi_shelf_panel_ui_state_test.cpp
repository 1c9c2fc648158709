// The keys both shelf panels' saved states share, run through each record: tool keywords, the
// thumbnail's size and data, and the end line.

#include "app/controls/lumi_shelf_panel_ui_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/panels/lumi_object_editor_panel_ui_state.h"
#include "app/views/lumi_3d_panel_ui_state.h"
#include "core/global_settings.h"
#include "core/jpeg_codec.h"
#include "core/jpeg_thumbnail.h"
#include "core/mem_cmd_io.h"
#include "platform/memory_block.h"
#include "project/lumi_scene_manager.h"
#include "tests/support/started_program.h"
#include "tests/support/text_command_stream.h"
#include "toolkit/vl_picture.h"

namespace lumi_shelf_panel_ui_state_test {

using text_command_stream::linesOf;
using text_command_stream::readInto;

// The record's lines through a memory stream, which carries the thumbnail's binary form.
std::string memoryLines(CommandEnabler& state) {
    plat::MemoryBlock block;
    if (!block.allocate(256)) return std::string();
    MemCmdIO io(&state);
    io.attachWrite(&block, 0);
    state.writeCommands(&io);
    io.finishWrite();
    std::string text(static_cast<const char*>(block.lock()), block.size() - 1);
    block.unlock();
    return text;
}

// Reads the lines as the record's block from a memory stream: the load result.
int readMemoryLines(CommandEnabler& state, const std::string& lines) {
    const std::string text = lines + "end " + state.className() + "\n";
    plat::MemoryBlock block;
    if (!block.allocate(text.size())) return -1;
    std::memcpy(block.lock(), text.data(), text.size());
    block.unlock();
    MemCmdIO io(&state);
    io.attachRead(&block, 0);
    return io.loadObject(&state);
}

template <class State>
class ShelfPanelUIStateTest : public ::testing::Test {
  protected:
    void SetUp() override { started_program::start(); }
    void TearDown() override { setSceneManager(nullptr); }
};

using Records = ::testing::Types<Lumi3DPanelUIState, LumiObjectEditorPanelUIState>;
TYPED_TEST_SUITE(ShelfPanelUIStateTest, Records);

TYPED_TEST(ShelfPanelUIStateTest, ToolKeywordsReadBackAndUnknownOnesKeepTheField) {
    struct Case {
        const char* text;
        int mode, tool, subTool;
    };
    const Case cases[] = {
        // The gear shape has a keyword of its own and comes back as itself.
        {"SubTool \"GearShape\"\n", 0, 4, 63},
        {"Mode \"Object\"\nTool \"Pen\"\nSubTool \"PenAuto\"\n", 1, 14, 49},
        {"Mode \"Light\"\n", 3, 4, 4},
        {"Mode \"Tumble\"\n", 4, 4, 4},
        // Unknown words, other cases and the empty text change nothing.
        {"Mode \"Spin\"\nTool \"zoom\"\nSubTool \"\"\n", 0, 4, 4},
        {"Mode \"Sideways\"\nTool \"pen\"\nSubTool \"\"\n", 0, 4, 4},
        {"Mode \"\"\nTool \"Gear\"\n", 0, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TypeParam state;
        EXPECT_EQ(readInto(state, c.text), 0);
        EXPECT_EQ(state.mode, c.mode);
        EXPECT_EQ(state.tool, c.tool);
        EXPECT_EQ(state.subTool, c.subTool);
    }
    TypeParam gear;
    gear.tool = 17;
    gear.subTool = 63;
    const std::string text = linesOf(gear);
    EXPECT_NE(text.find("SubTool \"GearShape\"\n"), std::string::npos) << text;
    TypeParam back;
    ASSERT_EQ(readInto(back, text), 0);
    EXPECT_EQ(back.tool, 17);
    EXPECT_EQ(back.subTool, 63);
}

TYPED_TEST(ShelfPanelUIStateTest, ThePreferencesLeaveTheBackgroundImageOut) {
    LumiSceneManager manager;
    setSceneManager(&manager);
    TypeParam state;
    state.backgroundImage = "/pictures/trace me.png";
    state.thumbnail = std::make_unique<vlPicture>(4, 3);
    manager.writingPrefs = true;
    const std::string prefs = linesOf(state);
    EXPECT_EQ(prefs.find("BackgroundImage \""), std::string::npos) << prefs;
    EXPECT_EQ(prefs.find("Thumbnail"), std::string::npos) << prefs;
    manager.writingPrefs = false;
    const std::string project = linesOf(state);
    EXPECT_NE(project.find("BackgroundImage \"/pictures/trace me.png\"\n"), std::string::npos);
    EXPECT_NE(project.find("ThumbnailSize 4 3"), std::string::npos);
}

TYPED_TEST(ShelfPanelUIStateTest, OnlyItsOwnClassNameEndsTheRecord) {
    TypeParam state;
    EXPECT_NE(readInto(state, "ViewQuality 0\n", "LumiShelfPanelUIState"), 0);
    TypeParam longName;
    EXPECT_NE(readInto(longName, "", std::string(300, 'L').c_str()), 0);
}

// A JPEG of w x h in red as the hexadecimal thumbnail lines, announced as another size.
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

// The data lines alone, without the size before them.
std::string thumbnailData() {
    const std::string lines = thumbnailLines(16, 8, 16, 8);
    return lines.substr(lines.find("JPEGThumbnail"));
}

TYPED_TEST(ShelfPanelUIStateTest, TheThumbnailSizeIsBoundedAndTakenFromItsData) {
    // What the record holds afterwards: the data's picture, none, or the one it held before.
    enum Picture { kRead, kNone, kKept };
    struct Case {
        const char* name;
        std::string lines;
        Picture picture;
    };
    const Case cases[] = {
        {"as announced", thumbnailLines(16, 8, 16, 8), kRead},
        {"announced larger", thumbnailLines(4000, 3000, 16, 8), kRead},
        {"announced smaller", thumbnailLines(2, 2, 16, 8), kRead},
        {"announced huge", thumbnailLines(60000, 60000, 16, 8), kNone},
        {"announced too wide", thumbnailLines(70000, 2, 16, 8), kNone},
        {"announced empty", thumbnailLines(0, 8, 16, 8), kNone},
        {"announced negative", thumbnailLines(-4, 4, 16, 8), kNone},
        {"size unreadable", "ThumbnailSize wide 4\n", kNone},
        {"size alone", "ThumbnailSize 0 5\n", kNone},
        // Data without a size are read past whole, so that none of their bytes is taken for a
        // key and the keys after them are read.
        {"no size", thumbnailData(), kKept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TypeParam state;
        state.thumbnail = std::make_unique<vlPicture>(2, 2);
        EXPECT_EQ(readMemoryLines(state, c.lines + "ViewQuality 0\n"), 0);
        EXPECT_EQ(state.viewQuality, 0);
        ASSERT_EQ(state.thumbnail == nullptr, c.picture == kNone);
        if (c.picture == kKept) {
            EXPECT_EQ(state.thumbnail->width(), 2);
        }
        if (c.picture == kRead) {
            EXPECT_EQ(state.thumbnail->width(), 16);
            EXPECT_EQ(state.thumbnail->height(), 8);
            EXPECT_GT(state.thumbnail->getPixel(3, 3).r, 0.6f);
        }
    }
}

TYPED_TEST(ShelfPanelUIStateTest, ARefusedThumbnailSizeIsWarnedOf) {
    TypeParam state;
    text_command_stream::TextIO io(std::string("ThumbnailSize 60000 60000\nend ") +
                                   state.className() + "\n");
    EXPECT_EQ(io.loadObject(&state), 0);
    EXPECT_NE(io.firstWarning().find("60000 60000"), std::string::npos) << io.firstWarning();
}

// The thumbnail written in either form reads back at its size, and writes the same bytes again:
// a picture of detail, which loses a little at every compression, keeps its saved data.
TYPED_TEST(ShelfPanelUIStateTest, TheThumbnailReadsBackInBothForms) {
    TypeParam state;
    state.thumbnail = std::make_unique<vlPicture>(8, 6);
    uint8_t* pixels = state.thumbnail->pixels();
    for (int i = 0; i < 8 * 6 * 4; ++i)
        pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 37 % 251);
    const bool ascii = gAsciiSaveMode;
    for (const bool hex : {true, false}) {
        SCOPED_TRACE(hex ? "hexadecimal" : "binary");
        gAsciiSaveMode = hex;
        const std::string block = memoryLines(state);
        TypeParam again;
        ASSERT_EQ(readMemoryLines(again, block), 0);
        ASSERT_NE(again.thumbnail, nullptr);
        EXPECT_EQ(again.thumbnail->width(), 8);
        EXPECT_EQ(again.thumbnail->height(), 6);
        EXPECT_EQ(memoryLines(again), block);
        // As the panel stores it: a copy of its chooser's copy of the record's picture.
        TypeParam stored;
        stored.thumbnail = std::make_unique<vlPicture>(vlPicture(*again.thumbnail, -1, -1));
        EXPECT_EQ(memoryLines(stored), block);
    }
    gAsciiSaveMode = ascii;
}

}  // namespace lumi_shelf_panel_ui_state_test
