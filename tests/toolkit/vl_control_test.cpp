/*
 * Checks how controls pass the focus, report clicks and drag onto targets, using injected mouse
 * input and hand-made command events. Mouse input is queued on a control's window, and
 * dispatchQueued runs it through the control, which sends commands to its parent. The parents and
 * targets record what reaches them as short strings, and the tests compare those records with the
 * expected order. Resetting the input state between runs keeps one press from being joined to an
 * earlier one.
 */
#include "toolkit/vl_control.h"

#include <gtest/gtest.h>

#include "tests/toolkit/vl_test_support.h"
#include "toolkit/vl_drag_ctl.h"

namespace {

// A control that notes when it is offered the focus.
class Focusable : public vlControl {
  public:
    // The id also sets the place, so controls with different ids do not overlap: id 2 covers 20 to
    // 28 from top to bottom.
    Focusable(vlWindow* parent, int id, std::vector<int>* log, bool refuse = false)
        : vlControl(vlRect(0, 10 * id, 30, 10 * id + 8), parent, "f", id),
          log_(log),
          refuse_(refuse) {}
    // Notes the offer even when it is refused, so the log shows every control that was asked.
    // Forward offers are logged as the id and backward ones as its negative.
    bool acceptTabFocus() override {
        log_->push_back(commandId());
        return !refuse_;
    }
    bool acceptBackTabFocus() override {
        log_->push_back(-commandId());
        return !refuse_;
    }
    void setRefuse(bool on) { refuse_ = on; }

  private:
    // Shared by several controls, which puts their offers into one sequence. It belongs to the
    // test and must outlive them.
    std::vector<int>* log_;
    bool refuse_;
};

// Records commands as "id=value" in the order they arrive.
class Panel : public vlTabbedWindow {
  public:
    explicit Panel(const vlRect& r)
        : vlTabbedWindow(r, nullptr, "panel", true, false, false, false, false, false, false) {}
    std::vector<std::string> reports;
    bool onCommand(vlEvent& e) override {
        // The value 2 is a Tab request and goes to the base class, which walks the tab order; it
        // is not recorded.
        if (e.value == 2) return vlTabbedWindow::onCommand(e);
        reports.push_back(std::to_string(e.id) + "=" + std::to_string(e.value));
        return false;
    }
};

// Control 1 refuses the focus, so a walk that starts there has to move on. Going forward it is
// offered to 1 and then 2; going backward it wraps from 1 to 3.
TEST(TabOrderTest, TabWalksFromTheSenderAroundTheList) {
    Panel panel(vlRect(0, 0, 100, 100));
    ASSERT_EQ(panel.create(), 0);
    // Declared before the controls, so it is still alive when they are destroyed.
    std::vector<int> log;
    Focusable a(&panel, 1, &log, true), b(&panel, 2, &log), c(&panel, 3, &log);
    for (Focusable* f : {&a, &b, &c}) {
        ASSERT_EQ(f->create(), 0);
        ASSERT_EQ(panel.addToTabOrder(f), 0);
    }
    // The same command and window id as a listed control: refused, list unchanged.
    Focusable twin(&panel, 2, &log);
    EXPECT_EQ(panel.addToTabOrder(&twin), -1);
    EXPECT_EQ(panel.addToTabOrder(nullptr), -1);
    EXPECT_EQ(panel.tabOrder().size(), 3u);

    struct Case {
        int sender;
        bool shift;
        bool disableB;
        // The expected log: ids in the order asked, negative when walking backward. A disabled
        // control is not asked at all, so 2 is missing from {1, 3}.
        std::vector<int> offered;
    };
    const std::vector<Case> cases = {
        {1, false, false, {1, 2}},   // the sender refuses; the next accepts
        {1, true, false, {-1, -3}},  // Shift from the first goes to the last
        {1, false, true, {1, 3}},    // a disabled control is passed over
        {3, false, false, {3}},      // a plain control accepts its own request
    };
    for (const Case& k : cases) {
        log.clear();
        if (k.disableB) b.disable();
        // Built by hand in place of a real Tab key: the id names the sender, the value 2 asks for
        // the walk and shift turns it backward.
        vlEvent e(&panel, 0, 0, 0);
        e.id = k.sender;
        e.value = 2;
        e.shift = k.shift;
        EXPECT_TRUE(panel.onCommand(e));
        EXPECT_EQ(log, k.offered) << "sender " << k.sender << " shift " << k.shift;
        // Each case expects to start with this control enabled, whatever the one before did.
        b.enable();
    }
    EXPECT_EQ(panel.removeFromTabOrder(&b), 2);
}

// A click counts when the button is released inside the control, wherever the pointer went in
// between. Positions are relative to the control, which is 30 by 20, so 5,5 is inside and 50,50 is
// outside.
TEST(ControlTest, PressAndReleaseReportClicksOnlyInside) {
    Panel panel(vlRect(0, 0, 100, 100));
    ASSERT_EQ(panel.create(), 0);
    vlControl control(vlRect(10, 10, 40, 30), &panel, "c", 7);
    ASSERT_EQ(control.create(), 0);
    plat::Window h = control.handle();
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> moves;
        std::pair<int, int> release;
        bool clicked;
    };
    const std::vector<Case> cases = {
        {"inside", {}, {5, 5}, true},
        {"dragged out", {{50, 50}}, {50, 50}, false},
        {"out and back", {{50, 50}, {5, 5}}, {5, 5}, true},
    };
    for (const Case& c : cases) {
        panel.reports.clear();
        // Forgets the buttons of the previous case, so that this press starts a new click.
        plat::resetInputState();
        plat::injectButton(h, 5, 5, 1, true);
        for (auto [x, y] : c.moves)
            plat::injectMouseMove(h, x, y);
        plat::injectButton(h, c.release.first, c.release.second, 1, false);
        dispatchQueued();
        // A click is reported with the value 0. Looking at the last report alone lets other
        // reports come before it.
        EXPECT_EQ(!panel.reports.empty() && panel.reports.back() == "7=0", c.clicked) << c.what;
    }
    // Disabled: no report at all, yet the press still takes the focus.
    control.disable();
    panel.reports.clear();
    plat::injectButton(h, 5, 5, 1, true);
    plat::injectButton(h, 5, 5, 1, false);
    dispatchQueued();
    EXPECT_TRUE(panel.reports.empty());
    EXPECT_EQ(focusedWindow(), &control);
}

// The control is 30 by 20, so the move to 3,3 enters it and the one to 60,60 leaves it. Both are
// reported with the same value, 12345, so a parent cannot tell them apart by the value.
TEST(ControlTest, LabelledControlsReportEnteringAndLeaving) {
    Panel panel(vlRect(0, 0, 100, 100));
    ASSERT_EQ(panel.create(), 0);
    vlControl control(vlRect(10, 10, 40, 30), &panel, "c", 4);
    ASSERT_EQ(control.create(), 0);
    control.setLabel(std::string(400, 'x').c_str());
    EXPECT_EQ(std::string(control.label()).size(), 400u) << "labels are not cut";
    plat::injectMouseMove(control.handle(), 3, 3);
    plat::injectMouseMove(control.handle(), 60, 60);
    dispatchQueued();
    EXPECT_EQ(panel.reports, (std::vector<std::string>{"4=12345", "4=12345"}));
}

// The empty control lies at 20,30 in its parent, and that offset is added to each position: 1,2
// arrives as 21,32 and 3,4 as 23,34. The parent also gets a command with id -1 after the release.
TEST(ControlTest, EmptyControlPassesClicksThroughConverted) {
    RecordingWindow under(vlRect(0, 0, 100, 100), nullptr);
    ASSERT_EQ(under.create(), 0);
    vlEmpty empty(vlRect(20, 30, 60, 70), &under);
    plat::injectButton(empty.handle(), 1, 2, 1, true);
    plat::injectButton(empty.handle(), 3, 4, 1, false);
    dispatchQueued();
    EXPECT_EQ(under.calls, (std::vector<std::string>{"down 21,32", "up 23,34", "cmd -1=0"}));
}

// A drop target that notes the drag operations it receives.
class Target : public RecordingWindow {
  public:
    Target(const vlRect& r, vlWindow* parent, bool accepts, bool outline)
        : RecordingWindow(r, parent), accepts_(accepts), outline_(outline) {}
    // The answer decides whether a later release here becomes a drop.
    bool dragEnter(vlDragCtl*, vlEvent&) override {
        note("enter");
        return accepts_;
    }
    // Decides through show whether the drag outline is visible. It records nothing, so the log
    // holds only entering, leaving and dropping.
    bool dragOver(vlDragCtl*, vlEvent&, bool* show) override {
        *show = outline_;
        return true;
    }
    bool dragLeave(vlDragCtl*, vlEvent&) override {
        note("leave");
        return true;
    }
    bool drop(vlDragCtl*, vlEvent&) override {
        note("drop");
        return true;
    }

  private:
    bool accepts_;
    bool outline_;
};

// The press is at x 5 and the target begins at x 60. Releasing at 80 is 75 away and over the
// target; releasing at 8 is 3 away and still over the swatch, so no drop follows. A refusing
// target gets no drop either, though the outline stays visible.
TEST(DragTest, DropsNeedDistanceAndAnAcceptingTarget) {
    struct Case {
        const char* what;
        bool accepts;
        bool outline;
        int releaseX;
        bool dropped;
        bool outlineShown;
    };
    const std::vector<Case> cases = {
        {"accepting, far", true, true, 80, true, true},
        {"accepting, 3 pixels", true, true, 8, false, true},
        {"refusing", false, true, 80, false, true},
        {"outline hidden by the target", true, false, 80, true, false},
    };
    for (const Case& c : cases) {
        Panel panel(vlRect(0, 0, 200, 100));
        ASSERT_EQ(panel.create(), 0);
        vlDragCtl swatch(vlRect(0, 0, 30, 20), &panel, "s", 3, 1);
        ASSERT_EQ(swatch.create(), 0);
        Target target(vlRect(60, 0, 160, 100), &panel, c.accepts, c.outline);
        ASSERT_EQ(target.create(), 0);
        plat::resetInputState();
        plat::injectButton(swatch.handle(), 5, 5, 1, true);
        plat::injectMouseMove(swatch.handle(), c.releaseX, 6);
        dispatchQueued();
        // Checked between the move and the release, while the drag is still going on.
        EXPECT_EQ(swatch.feedbackShown(), c.outlineShown) << c.what;
        plat::injectButton(swatch.handle(), c.releaseX, 6, 1, false);
        dispatchQueued();
        const bool dropped =
            std::find(target.calls.begin(), target.calls.end(), "drop") != target.calls.end();
        EXPECT_EQ(dropped, c.dropped) << c.what;
        // Whether or not a drop took place, the release must end the drag and clear the payload,
        // which is shared by all controls.
        EXPECT_FALSE(swatch.isDragging()) << c.what;
        EXPECT_EQ(currentDragPayload(), nullptr) << c.what;
    }
}

// The first click reports 5=0 and the double click 5=1. Without the suppression the second release
// would add another 5=0. That release also uses the suppression up, so the next separate click is
// reported normally.
TEST(DragTest, DoubleClickSuppressesOnlyTheNextRelease) {
    Panel panel(vlRect(0, 0, 100, 100));
    ASSERT_EQ(panel.create(), 0);
    vlDragCtl ctl(vlRect(0, 0, 30, 20), &panel, "s", 5, 1);
    ASSERT_EQ(ctl.create(), 0);
    plat::resetInputState();
    plat::Window h = ctl.handle();
    plat::injectButton(h, 5, 5, 1, true);
    plat::injectButton(h, 5, 5, 1, false);
    plat::injectButton(h, 5, 5, 1, true);  // the double click
    plat::injectButton(h, 5, 5, 1, false);
    dispatchQueued();
    EXPECT_EQ(panel.reports, (std::vector<std::string>{"5=0", "5=1"}));
    EXPECT_FALSE(ctl.clickSuppressed());
    plat::resetInputState();
    plat::injectButton(h, 6, 5, 1, true);
    plat::injectButton(h, 6, 5, 1, false);
    dispatchQueued();
    EXPECT_EQ(panel.reports.back(), "5=0") << "a later click is reported again";
}

// The control is 10 high and pressed at 5. Moving to 15 and 25 is one and two heights down,
// reported as 1 and 2, and -5 is one height up, reported as -1. The return to 5 is no whole height
// away and is not reported, nor is the release.
TEST(DragTest, HeldButtonReportsWholeControlHeights) {
    // A plain parent: a tabbed window would take the value 2 for a Tab request.
    RecordingWindow panel(vlRect(0, 0, 100, 100), nullptr);
    ASSERT_EQ(panel.create(), 0);
    vlDragCtl ctl(vlRect(0, 40, 30, 50), &panel, "r", 6, 0);
    ASSERT_EQ(ctl.create(), 0);
    ctl.setAutoRepeat(true);
    plat::resetInputState();
    plat::Window h = ctl.handle();
    plat::injectButton(h, 5, 5, 1, true);
    for (int y : {15, 25, 5, -5})
        plat::injectMouseMove(h, 5, y);
    plat::injectButton(h, 5, -5, 1, false);
    dispatchQueued();
    std::vector<std::string> reports;
    // The window also records other calls, so only entries that begin with "cmd" are kept.
    for (const auto& call : panel.calls)
        if (call.rfind("cmd", 0) == 0) reports.push_back(call);
    EXPECT_EQ(reports, (std::vector<std::string>{"cmd 6=1", "cmd 6=2", "cmd 6=-1"}));
}

}  // namespace
