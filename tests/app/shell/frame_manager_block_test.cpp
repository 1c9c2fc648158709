// The frame manager's block in "Prefs" and project files, and the layouts it carries.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/lumi_frame_manager.h"
#include "core/alert_message.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "tests/support/recorded_alerts.h"
#include "tests/support/text_command_stream.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window.h"

namespace frame_manager_block_test {

using namespace frame_manager_fakes;
using text_command_stream::blockText;
using text_command_stream::TextIO;

class FrameManagerBlockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestMakers(makers);
        ff_test::alerts().clear();
        setAlertMessageHandler(ff_test::recordAlert);
    }
    void TearDown() override { setAlertMessageHandler(nullptr); }
    std::unique_ptr<LumiFrameManager> make() {
        return std::make_unique<LumiFrameManager>(makers, testEnvironment(&screenW, &screenH));
    }
    // Reads a whole block, its "begin" line included, as the project reader hands it over.
    static int readBlock(LumiFrameManager& fm, const std::string& text) {
        TextIO io(text);
        std::string token;
        if (io.readTokenText(token) != 0 || token != "begin") return -2;
        if (io.readTokenText(token) != 0 || token != "LumiFrameManager") return -2;
        const int r = io.loadObject(&fm);
        fm.endBlockRead();
        return r;
    }

    PanelMakers makers;
    int32_t screenW = 1280;
    int32_t screenH = 1024;
};

std::string panelLines() {
    std::string lines;
    for (int n = 0; n < 17; ++n)
        lines += " PanelLocation " + std::to_string(n) + "  0 0 1 1\n";
    return lines;
}

// A fresh manager with its window at 30, 40 and 800 x 600: the keys in order, every panel's
// place (two blanks after the number), no layout yet, and the records in panel order.
TEST_F(FrameManagerBlockTest, GoldenBlockOfAFreshManager) {
    auto fm = make();
    const FrameLocation location{30, 40, 800, 600};
    fm->captureWindowLocation(&location);
    std::string expected =
        "begin LumiFrameManager\n"
        " OrigScreenSize 1280 1024\n"
        " WindowLocation 30 40 830 640\n" +
        panelLines();
    for (const auto& [number, cls] : recordClasses())
        expected += " begin " + cls + "\n  Value 0\n end " + cls + "\n";
    expected += "end LumiFrameManager\n";
    const std::string text = blockText(*fm);
    EXPECT_EQ(text, expected);
    // The two blanks after the panel number, byte for byte.
    EXPECT_NE(text.find("PanelLocation 5  0 0 1 1\n"), std::string::npos);

    auto back = make();
    ASSERT_EQ(readBlock(*back, text), 0) << commandErrorText;
    EXPECT_EQ((std::vector<int32_t>{back->windowLeft, back->windowTop, back->windowWidth,
                                    back->windowHeight}),
              (std::vector<int32_t>{30, 40, 800, 600}));
    EXPECT_EQ(blockText(*back), text);
}

TEST_F(FrameManagerBlockTest, PanelLocationLines) {
    struct Case {
        const char* line;
        int number;
        std::array<double, 4> expected;
    };
    const Case cases[] = {
        {"PanelLocation 5  0.25 0 1 0.5", 5, {0.25, 0, 1, 0.5}},
        {"PanelLocation 5  -1 0 1 1", 5, {0, 0, 0, 0}},
        {"PanelLocation 5  0 0 1 -0.001", 5, {0, 0, 0, 0}},
        {"PanelLocation 0  0 0.5 3 1", 0, {0, 0.5, 1, 1}},  // beyond the area: the area
        {"PanelLocation 16  0.5 0.5 1 1", 16, {0.5, 0.5, 1, 1}},
    };
    for (const Case& c : cases) {
        auto fm = make();
        ASSERT_EQ(readBlock(*fm, std::string("begin LumiFrameManager\n") + c.line +
                                     "\nend LumiFrameManager\n"),
                  0)
            << c.line;
        EXPECT_EQ(fm->panelLocations[static_cast<size_t>(c.number)], c.expected) << c.line;
    }
    // Numbers outside 0 to 16 change nothing, and the line after them is read.
    auto fm = make();
    ASSERT_EQ(readBlock(*fm,
                        "begin LumiFrameManager\nPanelLocation 17  0.5 0.5 1 1\n"
                        "PanelLocation -1  0.5 0.5 1 1\nOrigScreenSize 640 480\n"
                        "end LumiFrameManager\n"),
              0);
    for (const auto& place : fm->panelLocations)
        EXPECT_EQ(place, (std::array<double, 4>{0, 0, 1, 1}));
    EXPECT_EQ(fm->origScreenWidth, 640);
}

TEST_F(FrameManagerBlockTest, DamagedBlocksFailTheLine) {
    const char* damaged[] = {
        "begin LumiFrameManager\nbegin SomethingElse\nend SomethingElse\nend LumiFrameManager\n",
        "begin LumiFrameManager\nend LumiFrameManagerX\n",
        "begin LumiFrameManager\nWindowLocation 1 2 three 4\nend LumiFrameManager\n",
    };
    for (const char* text : damaged) {
        auto fm = make();
        EXPECT_EQ(readBlock(*fm, text), -1) << text;
    }
    // A layout cut short is dropped; the one complete before it is kept.
    auto fm = make();
    readBlock(*fm,
              "begin LumiFrameManager\n begin vlFrameTree\n  Name \"A\"\n  TreeType \"User\"\n"
              " end vlFrameTree\n begin vlFrameTree\n  Name \"B\"\n  TreeType \"User\"\n");
    ASSERT_EQ(fm->userCount(), 1);
    EXPECT_EQ(fm->userWorkspace(0)->name, "A");
}

// The layout read in a block files itself by its own type; a recorded one becomes the current
// layout without the live window's state coming over the location the block gave.
TEST_F(FrameManagerBlockTest, LayoutsFileThemselvesByType) {
    auto fm = make();
    fm->createPanels(false, false);
    const std::string text =
        "begin LumiFrameManager\n"
        " WindowLocation 50 60 850 660\n"
        " begin vlFrameTree\n  Name \"\"\n  TreeType \"Current\"\n"
        "  begin vlFrameTreeNode\n   SplitDirection 0\n"
        "   FrameRect 4 4 700 500\n   SplitAmount 0\n   Panel 1\n"
        "   Panel 6\n   SelectedPanel 1\n  end vlFrameTreeNode\n"
        " end vlFrameTree\n"
        " begin vlFrameTree\n  Name \"Sys\"\n  TreeType \"System\"\n"
        " end vlFrameTree\n"
        " begin vlFrameTree\n  Name \"Usr\"\n  TreeType \"User\"\n"
        " end vlFrameTree\n"
        " begin LumiObjectListPanelUIState\n  Value 9\n"
        " end LumiObjectListPanelUIState\n"
        "end LumiFrameManager\n";
    ASSERT_EQ(readBlock(*fm, text), 0) << commandErrorText;
    ASSERT_NE(fm->currentLayout(), nullptr);
    EXPECT_EQ(fm->currentLayout()->root()->panelNumbers, (std::vector<int32_t>{1, 6}));
    EXPECT_EQ(fm->windowLeft, 50);
    EXPECT_EQ(fm->windowWidth, 800);
    ASSERT_EQ(fm->systemCount(), 1);
    EXPECT_EQ(fm->systemWorkspace(0)->name, "Sys");
    ASSERT_EQ(fm->userCount(), 1);
    EXPECT_EQ(static_cast<TestState*>(fm->uiState(15))->value, 9);
    fm->applyUIStates();
    EXPECT_EQ(asTest(*fm->panel(15)).value, 9);
}

// The recorded layout: an empty name, "Current" and "Undefined"; names are written with the
// stream's one quoting rule, so a quote or a backslash in them reads back unchanged.
TEST_F(FrameManagerBlockTest, RecordedLayoutAndQuotedNames) {
    auto fm = make();
    fm->createPanels(false, false);
    fm->syncFrameLayout();
    ASSERT_NE(fm->currentLayout(), nullptr);
    const std::string layout = blockText(*fm->currentLayout());
    EXPECT_EQ(layout.substr(0, layout.find(" begin vlFrameTreeNode")),
              "begin vlFrameTree\n"
              " Name \"\"\n"
              " TreeType \"Current\"\n"
              " ThreeDPanelViewType \"Undefined\"\n"
              " ThreeDPanelHorizSplit 0.5\n"
              " ThreeDPanelVertSplit 0.5\n"
              " ThreeDPanelCamera1 \"\"\n"
              " ThreeDPanelCamera2 \"\"\n"
              " ThreeDPanelCamera3 \"\"\n"
              " ThreeDPanelCamera4 \"\"\n");

    for (const std::string& name :
         {std::string("Say \"hi\""), std::string("C:\\path\\"), std::string(300, 'x') + "\"end"}) {
        auto source = make();
        auto tree = std::make_unique<vlFrameTree>();
        tree->name = name;
        tree->treeType = vlFrameTree::treeUser;
        source->appendUserWorkspace(std::move(tree));
        std::string text = "begin LumiFrameManager\n" + blockText(*source->userWorkspace(0)) +
                           "end LumiFrameManager\n";
        auto back = make();
        ASSERT_EQ(readBlock(*back, text), 0) << text;
        ASSERT_EQ(back->userCount(), 1);
        EXPECT_EQ(back->userWorkspace(0)->name, name);
    }
}

}  // namespace frame_manager_block_test
