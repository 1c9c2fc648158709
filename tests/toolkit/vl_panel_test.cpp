/*
 * Drives a panel 300 wide and 400 high through layouts, wheel turns and scroll commands, and
 * checks where its content and bars end up. The fixture puts the panel in a recording host window
 * and gives it a bare content window; the tests set the content's size and read back its bounds.
 * Bars come from a replaceable maker and keep just a maximum and a position, which the panel turns
 * into pixel offsets.
 */
#include "toolkit/vl_panel.h"

#include <gtest/gtest.h>

#include "tests/toolkit/vl_test_support.h"

namespace {

// A scroll bar with only the state panels read.
class TestBar : public vlScrollbarBase {
  public:
    TestBar(const vlRect& r, vlWindow* parent, int id, int max, int pos)
        : vlScrollbarBase(r, parent, "bar", id), max_(max), pos_(pos) {
        create();
    }
    // Stores both values unclamped; setPosition is where the range 0 to max_ is kept.
    void set(int, int maximum, int position) override {
        max_ = maximum;
        pos_ = position;
    }
    void setPosition(int p) override { pos_ = std::clamp(p, 0, max_); }
    int position() const override { return pos_; }
    int maximum() const override { return max_; }
    void moveBy(int steps) override { setPosition(pos_ + steps); }
    void stepBy(int pages) override { setPosition(pos_ + pages * 5); }
    void setPageStep(int) override {}

  private:
    int max_;
    int pos_;
};

vlScrollbarBase* makeTestBar(const vlRect& r, vlWindow* parent, bool, int id, int, int max,
                             int pos) {
    return new TestBar(r, parent, id, max, pos);
}

class Content : public vlPanelChild {
  public:
    Content()
        : vlPanelChild(vlRect(0, 0, 10, 10), nullptr, "content", true, false, false, false, false) {
    }
    void reload(int32_t) override {}
    void onTabActivated(int32_t) override {}
};

class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before the panel exists, so that the bars it makes are TestBars.
        setScrollbarMaker(makeTestBar);
        host = std::make_unique<RecordingWindow>(vlRect(0, 0, 800, 800), nullptr);
        ASSERT_EQ(host->create(), 0);
        panel = new vlPanel(vlRect(0, 0, 300, 400), host.get(), "Object Controls", 3);
        content = new Content;
        content->create();
        panel->setContent(content);
    }
    void TearDown() override {
        // The panel goes before its host, which the unique_ptr frees only with the fixture, after
        // TearDown. If SetUp stopped at the host, panel is still null and the delete does nothing.
        delete panel;
        setScrollbarMaker(nullptr);
    }
    vlRect contentBounds() const {
        vlRect r;
        content->bounds(&r);
        return r;
    }
    std::unique_ptr<RecordingWindow> host;
    vlPanel* panel = nullptr;
    Content* content = nullptr;
};

TEST_F(PanelTest, TallContentGetsAVerticalBarOfWholeSteps) {
    content->setContentHeight(1000, true);
    ASSERT_NE(panel->verticalBar(), nullptr);
    EXPECT_EQ(panel->horizontalBar(), nullptr);
    panel->layout();
    // The content overhangs by 1000 - 400 = 600 pixels, which is 30 steps of 20.
    EXPECT_EQ(panel->verticalBar()->maximum(), 30);
    panel->verticalBar()->setPosition(30);
    panel->layout();
    EXPECT_EQ(contentBounds().top(), -600);
    EXPECT_EQ(contentBounds().bottom(), 400);
    // The vertical bar takes 15 of the 300 pixels.
    EXPECT_EQ(contentBounds().right(), 285);
    // A wheel notch scrolls one step of 20 pixels.
    panel->verticalBar()->setPosition(10);
    panel->onMouseWheel(0.0, 1.0f);
    // The notch took the bar from 10 to 11, and 11 * 20 = 220.
    EXPECT_EQ(contentBounds().top(), -220);

    // Grown until the content fits: the bar goes off-screen, hidden and back at 0.
    panel->layoutIn(vlRect(0, 0, 300, 1000), true);
    vlRect b;
    panel->verticalBar()->bounds(&b);
    EXPECT_EQ(b.left(), -500);
    EXPECT_TRUE(panel->verticalBar()->isHidden());
    EXPECT_EQ(panel->verticalBar()->position(), 0);
    EXPECT_EQ(contentBounds().top(), 0);
}

TEST_F(PanelTest, ExactWidthNeedsABarOnlyWhenTheOtherBarTakesItsRoom) {
    struct Case {
        int width;
        int height;
        bool horizontal;
        bool vertical;
    };
    // A width of 300 fits exactly until a vertical bar leaves 285; then 300 and even 286 need a
    // horizontal bar too, while 285 does not.
    for (const Case& c : {Case{300, 100, false, false}, Case{300, 1000, true, true},
                          Case{286, 1000, true, true}, Case{285, 1000, false, true}}) {
        delete panel;
        panel = new vlPanel(vlRect(0, 0, 300, 400), host.get(), "P", 1);
        content = new Content;
        content->create();
        panel->setContent(content);
        // False just stores the width; the height call below passes true and lays out with both
        // sizes known.
        content->setContentWidth(c.width, false);
        content->setContentHeight(c.height, true);
        EXPECT_EQ(panel->horizontalBar() != nullptr, c.horizontal) << c.width << "x" << c.height;
        EXPECT_EQ(panel->verticalBar() != nullptr, c.vertical) << c.width << "x" << c.height;
    }
}

TEST_F(PanelTest, HiddenPanelsMakeNoBarsAndStoredSizesWaitForALayout) {
    content->setContentHeight(1000, false);
    EXPECT_EQ(panel->verticalBar(), nullptr);
    panel->hide();
    panel->layout();
    EXPECT_EQ(panel->verticalBar(), nullptr);
    panel->show();
    panel->layout();
    EXPECT_NE(panel->verticalBar(), nullptr);
    EXPECT_GT(panel->titleWidth(), 40);
}

TEST_F(PanelTest, ScrollCommandsMoveTheBar) {
    content->setContentHeight(1000, true);
    struct Case {
        int kind;
        int value;
        int expected;
    };
    // The cases share one panel, each starting where the last one stopped: 0 to 1, a page of 5
    // steps to 6, back to 5, then straight to 12.
    for (const Case& c : {Case{kEventScrollLineDown, 0, 1}, Case{kEventScrollPageDown, 0, 6},
                          Case{kEventScrollLineUp, 0, 5}, Case{kEventScrollTo, 12, 12}}) {
        vlEvent e(panel, 0, 0, 0);
        e.kind = c.kind;
        e.id = vlPanel::kVerticalBarId;
        e.value = c.value;
        EXPECT_TRUE(panel->onCommand(e));
        EXPECT_EQ(panel->verticalBar()->position(), c.expected);
        EXPECT_EQ(contentBounds().top(), -20 * c.expected);
    }
}

}  // namespace
