/*
 * Checks how a workspace tree is saved to text, read back, validated, scaled to a window and
 * turned into live frames. The file tests go through WorkspaceFile, which owns finished trees and
 * acts as both the command object the stream reads into and the store that receives a tree once
 * its block is complete. The fixture's write and read helpers put real temporary files between the
 * two directions, so text and return codes are compared from end to end. The remaining tests work
 * on trees in memory, several of them starting from one shared sample layout whose numbers the
 * expected values depend on.
 */
#include "toolkit/vl_frame_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/a_file_io.h"
#include "core/command_io.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/frame_fakes.h"
#include "toolkit/vl_frame.h"

namespace vl_frame_tree_test {

using frame_fakes::AlertCatcher;
using frame_fakes::FakeHost;
using frame_fakes::FakePanel;
using frame_fakes::FakePanels;

// A workspace file: a sequence of vlFrameTree blocks, each handed to the store when read.
class WorkspaceFile : public CommandEnabler, public vlWorkspaceStore {
  public:
    WorkspaceFile() {
        registerCommand("begin", [](CommandIO* io, CommandEnabler* self) {
            std::string cls;
            if (io->readTokenText(cls) != 0 || cls != "vlFrameTree") return -1;
            auto* file = static_cast<WorkspaceFile*>(self);
            file->reading = std::make_unique<vlFrameTree>();
            // The store must be set before the block is read, because the finished tree reaches
            // adoptWorkspace through it.
            file->reading->setStore(file);
            // The stream gets only a raw pointer; the tree stays owned by reading while its
            // commands are parsed.
            io->pushObject(file->reading.get());
            return 0;
        });
    }
    // One table serves every WorkspaceFile, so a handler must take its object from the self
    // argument and not capture an instance.
    NameTable& commandTable() override {
        static NameTable table(kCommandTableBuckets);
        return table;
    }
    const char* className() const override { return "WorkspaceFile"; }
    // Writes the adopted trees in order and stops at the first failure. A tree still held in
    // reading is not written.
    int writeCommands(CommandIO* io) override {
        for (auto& tree : trees) {
            if (tree->writeObject(io) != 0) return -1;
        }
        return 0;
    }
    // Ownership moves from reading to trees only when the pointer is the block now being read; any
    // other tree is ignored.
    void adoptWorkspace(vlFrameTree* tree) override {
        if (tree == reading.get()) trees.push_back(std::move(reading));
    }

    // A block that fails to parse stays here, out of trees, until the next begin replaces it or
    // the file object is destroyed.
    std::unique_ptr<vlFrameTree> reading;
    std::vector<std::unique_ptr<vlFrameTree>> trees;
};

// selected is an index into panels, not a panel number: {0, 4, 5} with 2 selects panel 5.
std::unique_ptr<vlFrameTreeNode> leaf(const vlRect& r, std::vector<int32_t> panels, int selected) {
    auto node = std::make_unique<vlFrameTreeNode>();
    node->frameRect = r;
    node->panelNumbers = std::move(panels);
    node->selectedPanel = selected;
    return node;
}

// (4, 4, 804, 604): a left column of 300 beside a right column split at 200 from its top.
std::unique_ptr<vlFrameTree> sampleLayout() {
    auto tree = std::make_unique<vlFrameTree>();
    // Direction 1 puts the children side by side, 2 one above the other. The split amount counts
    // from the node's own left or top edge, so the rails lie at 4 + 300 = 304 and 4 + 200 = 204,
    // exactly where the child rectangles meet.
    auto right = std::make_unique<vlFrameTreeNode>(2, vlRect(304, 4, 804, 604), 200,
                                                   leaf(vlRect(304, 4, 804, 204), {1, 2}, 1),
                                                   leaf(vlRect(304, 204, 804, 604), {3}, 0));
    tree->rootNode = std::make_unique<vlFrameTreeNode>(1, vlRect(4, 4, 804, 604), 300,
                                                       leaf(vlRect(4, 4, 304, 604), {0, 4, 5}, 2),
                                                       std::move(right));
    return tree;
}

class VlFrameTreeFileTest : public ff_test::TempFolderTest {
  protected:
    std::string write(WorkspaceFile& file, const char* name = "w.txt") {
        AFileIO io(&file, false);
        EXPECT_EQ(io.openWrite(path(name).c_str()), 0);
        EXPECT_EQ(file.writeCommands(&io), 0);
        EXPECT_EQ(io.closeWrite(), 0);
        return get(path(name));
    }
    int read(WorkspaceFile& file, const std::string& text) {
        put(path("r.txt"), text);
        AFileIO io(&file, false);
        // A value apart from the parser's -1, so a file that could not be opened is not mistaken
        // for refused text.
        if (io.openRead(path("r.txt").c_str()) != 0) return -99;
        return io.loadRoot();
    }
};

// Pins the order and quoting of the properties. Empty strings are still written, while a tree
// without a root writes no node block.
TEST_F(VlFrameTreeFileTest, ANewTreeWritesItsDefaults) {
    WorkspaceFile file;
    file.trees.push_back(std::make_unique<vlFrameTree>());
    // One level in: the file's own object is the stream's root.
    EXPECT_EQ(write(file),
              " begin vlFrameTree\n"
              "  Name \"\"\n"
              "  TreeType \"Current\"\n"
              "  ThreeDPanelViewType \"Undefined\"\n"
              "  ThreeDPanelHorizSplit 0.5\n"
              "  ThreeDPanelVertSplit 0.5\n"
              "  ThreeDPanelCamera1 \"\"\n"
              "  ThreeDPanelCamera2 \"\"\n"
              "  ThreeDPanelCamera3 \"\"\n"
              "  ThreeDPanelCamera4 \"\"\n"
              " end vlFrameTree\n");
}

TEST_F(VlFrameTreeFileTest, WorkspacesReadBackByteForByte) {
    WorkspaceFile file;
    file.trees.push_back(sampleLayout());
    // The reference stays good across the later push_back: the vector may move its unique_ptrs,
    // but the tree itself stays where it is on the heap.
    vlFrameTree& first = *file.trees[0];
    // Quotes and backslashes in names must not end the quoted text early.
    first.name = "My \"big\" view \\ 2\\";
    first.treeType = vlFrameTree::treeUser;
    first.threeDViewType = 3;
    first.threeDHorizSplit = 0.25;
    first.threeDCameras[0] = "Camera \"A\"";
    // The 300 and 400 character strings make sure that long values are neither cut off nor refused
    // on the way out or back.
    first.threeDCameras[3] = std::string(300, 'c');
    file.trees.push_back(std::make_unique<vlFrameTree>());
    file.trees[1]->name = std::string(400, 'n');
    file.trees[1]->treeType = vlFrameTree::treeButton;
    const std::string text = write(file);
    // A leaf writes direction 0, its rectangle as left, top, right, bottom, one Panel line per
    // number in tab order, and the selected index.
    EXPECT_NE(
        text.find("   begin vlFrameTreeNode\n    SplitDirection 0\n    FrameRect 4 4 304 604\n"
                  "    SplitAmount 0\n    Panel 0\n    Panel 4\n    Panel 5\n"
                  "    SelectedPanel 2\n   end vlFrameTreeNode\n"),
        std::string::npos)
        << text;

    WorkspaceFile again;
    ASSERT_EQ(read(again, text), 0) << commandErrorText;
    ASSERT_EQ(again.trees.size(), 2u);
    EXPECT_EQ(again.trees[0]->name, first.name);
    EXPECT_EQ(again.trees[0]->threeDCameras[0], "Camera \"A\"");
    EXPECT_EQ(again.trees[1]->name.size(), 400u);
    EXPECT_TRUE(again.trees[0]->isValid());
    // Comparing the whole text a second time also covers the fields that are not checked one by
    // one above.
    EXPECT_EQ(write(again, "again.txt"), text);
}

TEST_F(VlFrameTreeFileTest, ReadingWordsNumbersAndBlocks) {
    struct Case {
        const char* body;
        int result;
        // An amount of -1 means that the root node is not checked. children packs both child
        // amounts as first * 10 + second, and is checked only when above 0.
        int treeType, viewType, amount, children;
    };
    // Unknown words are not errors: they read as value 0, the default. A negative split amount
    // reads as 0. Text where a number is expected, or an end that names another class, fails the
    // whole read with -1. In the nested case children with amounts 1, 2 and 3 leave 1 and 3, hence
    // 1 * 10 + 3 = 13.
    const Case cases[] = {
        {"TreeType \"System\" ThreeDPanelViewType \"Two Horizontal\"", 0, 1, 3, -1, -1},
        {"TreeType \"Other\" ThreeDPanelViewType \"Nine\"", 0, 0, 0, -1, -1},
        {"begin vlFrameTreeNode SplitAmount -12 end vlFrameTreeNode", 0, 0, 0, 0, 0},
        {"begin vlFrameTreeNode SplitDirection 1 SplitAmount 7 begin vlFrameTreeNode "
         "SplitAmount 1 end vlFrameTreeNode begin vlFrameTreeNode SplitAmount 2 end "
         "vlFrameTreeNode begin vlFrameTreeNode SplitAmount 3 end vlFrameTreeNode end "
         "vlFrameTreeNode",
         0, 0, 0, 7, 13},
        {"ThreeDPanelHorizSplit x", -1, 0, 0, -1, -1},
        {"begin vlFrameTreeNode SplitAmount q end vlFrameTreeNode", -1, 0, 0, -1, -1},
        {"begin vlFrameTreeNode end vlFrame", -1, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        WorkspaceFile file;
        const std::string text = std::string("begin vlFrameTree ") + c.body + " end vlFrameTree\n";
        EXPECT_EQ(read(file, text), c.result) << c.body;
        if (c.result != 0) {
            // A block that fails is never handed over.
            EXPECT_TRUE(file.trees.empty()) << c.body;
            continue;
        }
        ASSERT_EQ(file.trees.size(), 1u);
        const vlFrameTree& tree = *file.trees[0];
        EXPECT_EQ(tree.treeType, c.treeType) << c.body;
        EXPECT_EQ(tree.threeDViewType, c.viewType) << c.body;
        // Zero is checked too, which is what shows that -12 was not stored as it stands.
        if (c.amount >= 0) {
            ASSERT_TRUE(tree.rootNode);
            EXPECT_EQ(tree.rootNode->splitAmount, c.amount);
        }
        if (c.children > 0) {
            // The third child block replaces the second: the first and the last are kept.
            EXPECT_EQ(tree.rootNode->firstChild->splitAmount * 10 +
                          tree.rootNode->secondChild->splitAmount,
                      c.children);
        }
    }
}

TEST_F(VlFrameTreeFileTest, OutOfRangeWordsAreWrittenAsTheDefaults) {
    WorkspaceFile file;
    file.trees.push_back(std::make_unique<vlFrameTree>());
    // Neither 7 nor 9 has a word of its own, so the writer must fall back to the word for 0 and
    // still produce text that can be read.
    file.trees[0]->treeType = 7;
    file.trees[0]->threeDViewType = 9;
    const std::string text = write(file);
    EXPECT_NE(text.find("TreeType \"Current\""), std::string::npos);
    EXPECT_NE(text.find("ThreeDPanelViewType \"Undefined\""), std::string::npos);
}

// Thousands of nested blocks must end in the ordinary -1 result, with the unfinished tree never
// adopted.
TEST_F(VlFrameTreeFileTest, DeepNestingIsRefused) {
    std::string text = "begin vlFrameTree\n";
    for (int i = 0; i < 5000; ++i)
        text += "begin vlFrameTreeNode\n";
    WorkspaceFile file;
    EXPECT_EQ(read(file, text), -1);
    EXPECT_TRUE(file.trees.empty());
}

TEST(VlFrameTreeTest, InvalidLayoutsFallBackToTheDefault) {
    const vlRect area(4, 4, 1004, 704);
    auto good = sampleLayout();
    // The last argument is the number of panels. It matters only for the default layout, which
    // lists the panels from 0 up to one less than that number; a valid tree keeps its own lists.
    auto copy = vlFrameTree::copyForWindow(*good, area, 6);
    ASSERT_TRUE(copy->rootNode);
    EXPECT_TRUE(copy->isValid());
    EXPECT_EQ(copy->rootNode->splitAmount, 375);  // 300 x 1000 / 800
    EXPECT_EQ(copy->rootNode->firstChild->panelNumbers, (std::vector<int32_t>{0, 4, 5}));

    using Breaker = void (*)(vlFrameTree&);
    // Each entry breaks one rule: an unknown direction; a split with one child; a rail at 4 + 250
    // = 254 while the children meet at 304; a left child ending one pixel short of the rail; a
    // leaf direction on a node with children; a root of zero width; panels listed on a split node;
    // no root at all.
    const Breaker breakers[] = {
        [](vlFrameTree& t) { t.rootNode->splitDirection = 5; },
        [](vlFrameTree& t) { t.rootNode->secondChild.reset(); },
        [](vlFrameTree& t) { t.rootNode->splitAmount = 250; },
        [](vlFrameTree& t) { t.rootNode->firstChild->frameRect.setRight(304 - 1); },
        [](vlFrameTree& t) { t.rootNode->secondChild->splitDirection = 0; },
        [](vlFrameTree& t) { t.rootNode->frameRect.set(4, 4, 4, 604); },
        [](vlFrameTree& t) { t.rootNode->panelNumbers.push_back(1); },
        [](vlFrameTree& t) { t.rootNode.reset(); },
    };
    for (Breaker b : breakers) {
        // A fresh layout for each breaker keeps the faults from adding up, so each one must be
        // caught by itself.
        auto bad = sampleLayout();
        b(*bad);
        std::string why;
        EXPECT_FALSE(bad->isValid(&why));
        EXPECT_FALSE(why.empty());
        auto shown = vlFrameTree::copyForWindow(*bad, area, 3);
        ASSERT_TRUE(shown->rootNode);
        EXPECT_TRUE(shown->rootNode->isLeaf());
        EXPECT_TRUE(shown->rootNode->frameRect.equals(area));
        EXPECT_EQ(shown->rootNode->panelNumbers, (std::vector<int32_t>{0, 1, 2}));
    }
}

TEST(VlFrameTreeTest, ScaledCopiesSnapToTheReference) {
    vlFrameTree tree;
    // The rectangle is 100 by 150 from (4, 4). Only the size is scaled, not the origin: right
    // becomes 4 + 100 * 2 = 204 and bottom 4 + 150 * 0.5 = 79. Direction 2 splits along the
    // height, so the amount follows the vertical factor: 100 * 0.5 = 50.
    tree.rootNode = leaf(vlRect(4, 4, 104, 154), {7}, 0);
    tree.rootNode->splitDirection = 2;
    tree.rootNode->splitAmount = 100;
    tree.name = "kept?";
    tree.threeDViewType = 4;
    vlFrameTree copy(tree, 2.0, 0.5, vlRect(4, 4, 404, 304));
    EXPECT_TRUE(copy.rootNode->frameRect.equals(vlRect(4, 4, 204, 79)));
    EXPECT_EQ(copy.rootNode->splitAmount, 50);
    // The scaling constructor does not carry over the name or the 3D view type; both come out as
    // in a new tree.
    EXPECT_TRUE(copy.name.empty());
    EXPECT_EQ(copy.threeDViewType, 0);
    // An edge computed within 4 pixels of the reference's lands on it.
    tree.rootNode->frameRect.set(4, 4, 203, 300);
    vlFrameTree near(tree, 2.0, 1.0, vlRect(4, 4, 404, 304));
    EXPECT_EQ(near.rootNode->frameRect.right(), 404);
    EXPECT_EQ(near.rootNode->frameRect.bottom(), 304);
}

TEST(VlFrameTreeTest, BuildingFramesSkipsMissingPanels) {
    // Host and panels are declared before the tree, so they are destroyed after it and outlive the
    // frames built with them.
    FakeHost host;
    FakePanels panels(6);
    auto tree = sampleLayout();
    // Six panels exist, numbered 0 to 5, so 99 and 98 cannot be found. The stored selection of 2
    // was made for a list of three.
    tree->rootNode->firstChild->panelNumbers = {0, 99, 5};
    tree->rootNode->secondChild->secondChild->panelNumbers = {98};
    tree->rootNode->buildFrame(&host, &panels);
    vlFrame* left = tree->rootNode->firstChild->frame.get();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->panelCount(), 2);
    // The stored index 2 names no panel of the shorter list: the first one comes to the front.
    EXPECT_EQ(left->selectedTab, 0);
    EXPECT_TRUE(panels.at(0)->shown);
    EXPECT_FALSE(panels.at(5)->shown);
    // A leaf whose panels are all missing still gets a frame, empty and with -1 as its selection.
    vlFrame* lower = tree->rootNode->secondChild->secondChild->frame.get();
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->panelCount(), 0);
    EXPECT_EQ(lower->selectedTab, -1);
    // Building empties the stored list; from then on the frame holds the panels.
    EXPECT_TRUE(tree->rootNode->firstChild->panelNumbers.empty());

    // A live leaf writes its frame's panels, not a stored list.
    tree->rootNode->firstChild->panelNumbers = {42};
    // A stored list that is not empty wins even over a live frame, so 42 is copied. After the list
    // is cleared, the next copy takes 0 and 5 from the frame. Factors of 1.0 and the root's own
    // rectangle leave the geometry unchanged.
    vlFrameTree captured(*tree, 1.0, 1.0, tree->rootNode->currentRect());
    EXPECT_EQ(captured.rootNode->firstChild->panelNumbers, (std::vector<int32_t>{42}));
    tree->rootNode->firstChild->panelNumbers.clear();
    vlFrameTree captured2(*tree, 1.0, 1.0, tree->rootNode->currentRect());
    EXPECT_EQ(captured2.rootNode->firstChild->panelNumbers, (std::vector<int32_t>{0, 5}));
}

}  // namespace vl_frame_tree_test
