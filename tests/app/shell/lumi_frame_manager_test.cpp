#include "app/shell/lumi_frame_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/frame_panels.h"
#include "platform/window/native_window.h"
#include "project/panel_registry.h"
#include "tests/app/shell/frame_manager_fakes.h"
#include "toolkit/vl_frame.h"
#include "toolkit/vl_frame_tree.h"
#include "toolkit/vl_frame_window.h"
#include "toolkit/vl_panel.h"

namespace lumi_frame_manager_test {

using namespace frame_manager_fakes;

// The frame window lives in memory: the panels, the layout and the workspace commands are
// checked without a display.
class FrameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { registerTestMakers(makers); }
    std::unique_ptr<LumiFrameManager> make() {
        return std::make_unique<LumiFrameManager>(makers, testEnvironment(&screenW, &screenH));
    }
    vlFrame* frameOf(LumiFrameManager& fm, int number) {
        vlFrame* found = nullptr;
        vlFrameTree::visitPreorder(fm.frameWindow()->currentTree()->root(),
                                   [&](vlFrameTreeNode& node) {
                                       if (!node.frame) return true;
                                       for (int i = 0; i < node.frame->panelCount(); ++i) {
                                           if (node.frame->panelAt(i)->panelNumber() == number)
                                               found = node.frame.get();
                                       }
                                       return true;
                                   });
        return found;
    }

    PanelMakers makers;
    int32_t screenW = 1280;
    int32_t screenH = 1024;
};

// Every number, before the panels exist, with them, and after they went: the numbers outside
// 0 to 16 never give a panel, and the timeline (2) is found among the extra
// panels though it has no menu holder.
TEST_F(FrameManagerTest, PanelsByNumber) {
    auto fm = make();
    for (int n = -1; n <= 17; ++n)
        EXPECT_EQ(fm->panel(n), nullptr) << n;
    fm->createPanels(false, false);
    for (int n = -1; n <= 17; ++n) {
        const bool exists = n >= 0 && n <= 16;
        EXPECT_EQ(fm->panel(n) != nullptr, exists) << n;
        EXPECT_EQ(fm->holder(n, true) != nullptr, exists) << n;
        EXPECT_EQ(fm->holder(n, false) != nullptr, exists && n != 2) << n;
        if (exists) {
            EXPECT_EQ(fm->holder(n, true)->panelNumber(), n);
            EXPECT_STREQ(fm->holder(n, true)->name(), kFramePanels[n].title);
            EXPECT_EQ(fm->panel(n)->contentWidth(), kFramePanels[n].contentWidth) << n;
            EXPECT_EQ(fm->panel(n)->contentHeight(), kFramePanels[n].contentHeight) << n;
        }
    }
    fm->destroyPanels();
    fm->destroyPanels();
    for (int n = -1; n <= 17; ++n)
        EXPECT_EQ(fm->panel(n), nullptr) << n;
    EXPECT_EQ(fm->frameWindow(), nullptr);
}

// Only what is registered is made; a number without a maker is simply missing.
TEST_F(FrameManagerTest, OnlyRegisteredPanelsAreMade) {
    PanelMakers some;
    registerTestMakers(some, {1, 2});
    LumiFrameManager fm(some, testEnvironment(&screenW, &screenH));
    fm.createPanels(false, false);
    EXPECT_NE(fm.panel(1), nullptr);
    EXPECT_NE(fm.panel(2), nullptr);
    for (int n : {0, 4, 6, 15})
        EXPECT_EQ(fm.panel(n), nullptr) << n;
    EXPECT_FALSE(fm.isPanelShown(6));
    fm.showPanel(6);
    fm.bringPanelToFront(6);
    EXPECT_FALSE(fm.isPanelShown(6));
    EXPECT_FALSE(some.registerMaker(17, PanelMaker{}));
    EXPECT_FALSE(some.registerMaker(-1, PanelMaker{}));
}

// A panel menu item on a panel whose tab is behind another brings it forward and redraws that
// frame only, as a click on its tab does, not the whole window with the other frames' views,
// which draw with OpenGL. Taking the panel out redraws the whole window, whose layout changes.
TEST_F(FrameManagerTest, BringingATabForwardRedrawsOnlyItsFrame) {
    auto fm = make();
    fm->createPanels(false, false);
    vlFrameWindow* window = fm->frameWindow();
    ASSERT_NE(window, nullptr);
    vlFrame* tabbed = nullptr;
    vlFrameTree::visitPreorder(window->currentTree()->root(), [&](vlFrameTreeNode& node) {
        if (!node.frame) return true;
        if (tabbed == nullptr && node.frame->panelCount() >= 2) tabbed = node.frame.get();
        return true;
    });
    ASSERT_NE(tabbed, nullptr) << "the default layout has no frame of several tabs";
    const int behind = tabbed->selectedTab == 0 ? 1 : 0;
    const int number = tabbed->panelAt(behind)->panelNumber();
    const int tabbedRequests = tabbed->redrawRequests;
    window->setNeedsRedraw(false);
    window->clearRedrawTree();
    fm->bringPanelToFront(number);
    EXPECT_EQ(tabbed->selectedTab, behind);
    EXPECT_GT(tabbed->redrawRequests, tabbedRequests);
    EXPECT_FALSE(window->needsRedraw()) << "the whole window redraws for a tab";
    fm->showPanel(number);
    EXPECT_FALSE(fm->isPanelShown(number));
    EXPECT_TRUE(window->needsRedraw());
}

TEST(FramePanelMenuTest, MenuPositionsAndCommands) {
    const int expected[] = {0, 1, 15, 4, 14, 5, 6, 7, 12, 8, 9, 10, 11, 3, 16, 13};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(LumiFrameManager::menuPanelAt(i), expected[i]) << "command " << 4001 + i;
        EXPECT_EQ(LumiFrameManager::menuIndexOf(expected[i]), i);
    }
    for (int position : {-1, 16})
        EXPECT_EQ(LumiFrameManager::menuPanelAt(position), -1);
    for (int number : {2, 17, -1})
        EXPECT_EQ(LumiFrameManager::menuIndexOf(number), -1) << number;
}

// The recorded window location: validated, then scaled from the screen it was recorded on.
TEST_F(FrameManagerTest, WindowLocationIsCheckedAndScaled) {
    struct Case {
        const char* what;
        int32_t recordedW, recordedH;  // origScreen
        int32_t left, top, width, height;
        int32_t expected[4];
    };
    const Case cases[] = {
        {"kept", 1280, 1024, 30, 40, 800, 600, {30, 40, 800, 600}},
        {"width 99", 1280, 1024, 30, 40, 99, 600, {25, 25, 1280 - 175, 1024 - 200}},
        {"height 99", 1280, 1024, 30, 40, 800, 99, {25, 25, 1280 - 175, 1024 - 200}},
        {"left beyond", 1280, 1024, 10001, 40, 800, 600, {25, 25, 1280 - 175, 1024 - 200}},
        {"top below", 1280, 1024, 30, -10001, 800, 600, {25, 25, 1280 - 175, 1024 - 200}},
        {"doubled screen", 640, 512, 30, 40, 800, 600, {60, 80, 1600, 1200}},
        {"no recorded screen", 0, -5, 30, 40, 800, 600, {30, 40, 800, 600}},
        // Scaled from a far larger recorded screen the window would have no room for a panel.
        {"shrunk to nothing", 180280, 1024, 30, 40, 800, 600, {25, 25, 1280 - 175, 1024 - 200}},
    };
    for (const Case& c : cases) {
        auto fm = make();
        fm->origScreenWidth = c.recordedW;
        fm->origScreenHeight = c.recordedH;
        const FrameLocation location{c.left, c.top, c.width, c.height};
        fm->captureWindowLocation(&location);
        fm->createPanels(false, false);
        vlRect r;
        fm->frameWindow()->bounds(&r);
        EXPECT_EQ((std::vector<int32_t>{r.left(), r.top(), r.width(), r.height()}),
                  (std::vector<int32_t>{c.expected, c.expected + 4}))
            << c.what;
        EXPECT_EQ(fm->origScreenWidth, 1280) << c.what;
        EXPECT_EQ(fm->origScreenHeight, 1024) << c.what;
    }
}

TEST_F(FrameManagerTest, ALocationFromASmallerScreenDoubles) {
    screenW = 2560;
    screenH = 2048;
    auto fm = make();
    fm->origScreenWidth = 1280;
    fm->origScreenHeight = 1024;
    const FrameLocation location{30, 40, 800, 600};
    fm->captureWindowLocation(&location);
    fm->createPanels(false, false);
    EXPECT_EQ(
        (std::vector<int32_t>{fm->windowLeft, fm->windowTop, fm->windowWidth, fm->windowHeight}),
        (std::vector<int32_t>{60, 80, 1600, 1200}));
}

// The Panel menu's toggle on the Material Editor: put back at its place when missing, brought
// forward when behind another panel, taken away when in front; bringPanelToFront never takes
// it away.
TEST_F(FrameManagerTest, PanelMenuToggle) {
    auto fm = make();
    fm->createPanels(false, false);
    vlPanel* editor = fm->holder(6, false);
    bool selected = true;
    ASSERT_TRUE(fm->isPanelShown(6));
    ASSERT_TRUE(fm->frameWindow()->holdsPanel(editor, &selected));
    ASSERT_FALSE(selected) << "the default layout shows panel 0 in front";

    enum State { hidden, behind, front };
    auto state = [&] {
        bool isFront = false;
        if (!fm->frameWindow()->holdsPanel(editor, &isFront)) return hidden;
        return isFront ? front : behind;
    };
    // Each press does exactly one thing, decided by where the panel is before it.
    for (int press = 0; press < 6; ++press) {
        const State before = state();
        fm->showPanel(6);
        const State after = state();
        if (before == hidden) {
            EXPECT_NE(after, hidden) << "press " << press << ": put back at its place";
        } else {
            EXPECT_EQ(after, before == front ? hidden : front) << "press " << press;
        }
        EXPECT_EQ(fm->isPanelShown(6), after != hidden);
        EXPECT_EQ(frameOf(*fm, 6) != nullptr, after != hidden);
    }
    for (int press = 0; press < 3; ++press) {
        fm->bringPanelToFront(6);
        EXPECT_TRUE(fm->isPanelShown(6)) << press;
    }
    auto other = make();
    other->createPanels(false, false);
    vlPanel* behindOne = other->holder(6, false);
    other->bringPanelToFront(6);
    EXPECT_TRUE(other->frameWindow()->holdsPanel(behindOne, &selected));
    EXPECT_TRUE(selected) << "a panel behind another comes forward";
    for (int n : {-1, 2, 17}) {
        fm->showPanel(n);
        fm->bringPanelToFront(n);
        EXPECT_FALSE(fm->isPanelShown(n)) << n;
    }
    fm->bringPanelToFront(13);
    EXPECT_TRUE(fm->isPanelShown(13)) << "Forces, last in the Panel menu";
}

// The records go through the panels that have them, and only those.
TEST_F(FrameManagerTest, UIStatesReachOnlyPanelsWithRecords) {
    auto fm = make();
    fm->createPanels(false, false);
    asTest(*fm->panel(5)).value = 42;
    fm->saveUIStates();
    fm->applyUIStates();
    fm->refreshPanels(true);
    for (int n = 0; n < 17; ++n) {
        if (fm->panel(n) == nullptr) continue;
        const TestPanel& p = asTest(*fm->panel(n));
        const bool hasRecord = recordClasses().count(n) != 0;
        EXPECT_EQ(p.saves, hasRecord ? 1 : 0) << n;
        EXPECT_EQ(p.applies, hasRecord ? 1 : 0) << n;
        EXPECT_EQ(p.resets, hasRecord ? 1 : 0) << n;
        EXPECT_EQ(p.refreshes, 1) << n;
        EXPECT_EQ(fm->uiState(n) != nullptr, hasRecord) << n;
    }
    EXPECT_EQ(static_cast<TestState*>(fm->uiState(5))->value, 0) << "reset";
    for (int n : {0, 2, 4, 7, 9, 12})
        EXPECT_EQ(fm->uiState(n), nullptr) << n;
}

// The last words of a panel (the Material Editor's open material) come once, before the panels'
// states are saved, and a second teardown or the destructor does not repeat them.
TEST_F(FrameManagerTest, PanelsSayTheirLastWordsOnce) {
    std::vector<std::string> calls;
    PanelMaker editor;
    editor.make = [](const vlRect& b, vlWindow* parent) {
        return std::make_unique<TestPanel>(b, parent);
    };
    editor.makeUIState = [] { return std::make_unique<TestState>("LumiMaterialPanelUIState"); };
    editor.beforeDestroy = [&calls](vlPanelChild&) { calls.push_back("last words"); };
    editor.saveUIState = [&calls](vlPanelChild&, vlUIState&) { calls.push_back("save"); };
    makers.registerMaker(6, std::move(editor));
    {
        auto fm = make();
        fm->createPanels(false, false);
        fm->destroyPanels();
        fm->destroyPanels();
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"last words", "save"}));
}

// The records outlive the panels: the state saved at destroyPanels comes back to new panels.
TEST_F(FrameManagerTest, StatesSurviveTheRecreationOfPanels) {
    auto fm = make();
    fm->createPanels(false, false);
    asTest(*fm->panel(15)).value = 7;
    fm->destroyPanels();
    fm->createPanels(false, false);
    fm->applyUIStates();
    EXPECT_EQ(asTest(*fm->panel(15)).value, 7);
}

// The project commands reach the built panels that answer them, and no longer once the panels
// went.
class ProjectSidePanel : public TestPanel, public ProjectPanel {
  public:
    using TestPanel::TestPanel;
    void run(PanelStep, int) override { ++runs; }
    int runs = 0;
};

TEST_F(FrameManagerTest, BuiltPanelsAreRegisteredForTheProjectCommands) {
    PanelMaker maker;
    maker.make = [](const vlRect& b, vlWindow* parent) {
        return std::make_unique<ProjectSidePanel>(b, parent);
    };
    makers.registerMaker(15, std::move(maker));
    auto fm = make();
    EXPECT_EQ(projectPanel(15), nullptr);
    fm->createPanels(false, false);
    ASSERT_NE(projectPanel(15), nullptr);
    projectPanel(15)->run(PanelStep::refresh, 0);
    EXPECT_EQ(dynamic_cast<ProjectSidePanel*>(fm->panel(15))->runs, 1);
    fm->destroyPanels();
    EXPECT_EQ(projectPanel(15), nullptr);
}

// Button slots whose layout has no name or no frames are emptied when the window is made, and
// their buttons read "- unassigned -".
TEST_F(FrameManagerTest, EmptyButtonSlotsAreUnassigned) {
    auto fm = make();
    auto named = std::make_unique<vlFrameTree>();
    named->name = "Mine";
    named->treeType = vlFrameTree::treeButton;
    named->makeDefaultRoot(2, vlRect(4, 4, 500, 400));
    auto nameless = std::make_unique<vlFrameTree>();
    nameless->treeType = vlFrameTree::treeButton;
    nameless->makeDefaultRoot(2, vlRect(4, 4, 500, 400));
    fm->appendButtonWorkspace(std::make_unique<vlFrameTree>());
    fm->appendButtonWorkspace(std::move(named));
    fm->appendButtonWorkspace(std::make_unique<vlFrameTree>());
    fm->appendButtonWorkspace(std::move(nameless));
    fm->createPanels(false, false);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(fm->buttonWorkspace(i) != nullptr, i == 1) << i;
        EXPECT_EQ(fm->frameWindow()->layout().buttonLabel(i), i == 1 ? "Mine" : "- unassigned -")
            << i;
    }
}

// The window's place follows the recorded location, and the window shows and hides.
TEST_F(FrameManagerTest, WindowLocationAppliedShownAndHidden) {
    auto fm = make();
    EXPECT_FALSE(fm->showFrameWindow());
    fm->hideFrameWindow();
    fm->applyWindowLocation();
    fm->createPanels(false, false);
    const FrameLocation location{100, 120, 640, 480};
    fm->captureWindowLocation(&location);
    fm->applyWindowLocation();
    vlRect r;
    fm->frameWindow()->bounds(&r);
    EXPECT_EQ((std::vector<int32_t>{r.left(), r.top(), r.width(), r.height()}),
              (std::vector<int32_t>{100, 120, 640, 480}));
    fm->captureWindowLocation(nullptr);
    EXPECT_EQ(fm->windowWidth, 640);
    EXPECT_TRUE(fm->showFrameWindow());
    EXPECT_FALSE(fm->frameWindow()->isHidden());
    fm->hideFrameWindow();
    EXPECT_TRUE(fm->frameWindow()->isHidden());
    fm->releaseWindowCaches();
    EXPECT_EQ(asTest(*fm->panel(1)).releases, 1);
}

// The frame window hosted in the main frame's client (as the program hosts it) keeps its place
// when the place is taken from the window and given back, as every File > Open does: the place
// is in the host's coordinates, not the screen's.
TEST_F(FrameManagerTest, AHostedFrameTakenAndPlacedAgainStaysWhereItIs) {
    auto fm = make();
    fm->createPanels(false, false);
    vlWindow host(vlRect(50, 70, 1230, 970), nullptr, "host", true, false, false, false, false,
                  false, false);
    ASSERT_EQ(host.create(), 0);
    plat::Window frame = fm->frameWindow()->drawingHandle();
    ASSERT_NE(frame, nullptr);
    plat::setParentWindow(frame, host.handle());
    const FrameLocation location{10, 20, 640, 480};
    fm->captureWindowLocation(&location);
    fm->applyWindowLocation();
    for (int open = 0; open < 3; ++open) {
        fm->captureWindowLocation(nullptr);
        fm->applyWindowLocation();
    }
    int x = 0, y = 0, w = 0, h = 0;
    plat::windowBounds(frame, &x, &y, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{10, 20, 640, 480}));
    EXPECT_EQ((std::vector<int32_t>{fm->windowLeft, fm->windowTop}),
              (std::vector<int32_t>{10, 20}));
    plat::setParentWindow(frame, nullptr);
}

}  // namespace lumi_frame_manager_test
