#include "toolkit/vl_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/native_window.h"
#include "tests/toolkit/vl_test_support.h"

namespace {

// A dialog whose handler runs a step when it receives the program's message 1.
class StepWindow : public RecordingWindow {
  public:
    StepWindow(const vlRect& r, bool popup) : RecordingWindow(r, nullptr, false, false, popup) {}
    std::function<void()> step;
    bool onCommand(vlEvent& e) override {
        RecordingWindow::onCommand(e);
        if (e.id == 1 && step) step();
        return false;
    }
    void post() { plat::postMessage(handle(), kMessageAppCommand, 1, 0); }
};

class LoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::resetInputState();
        dispatchQueued();
    }
    void TearDown() override {
        plat::Message m;
        while (plat::peekMessage(&m, true)) {
        }
    }
};

TEST_F(LoopTest, EndingWithNoModalLoopQuitsTheMainLoop) {
    StepWindow main(vlRect(0, 0, 50, 50), false);
    ASSERT_EQ(main.create(), 0);
    main.step = [] { endModalLoop(); };
    main.post();
    EXPECT_EQ(runMainLoop(&main), 0);
    EXPECT_EQ(loopWindow(), nullptr);
}

TEST_F(LoopTest, NestedDialogsDisableOnlyWhatIsOutsideThem) {
    StepWindow main(vlRect(0, 0, 50, 50), false);
    StepWindow outer(vlRect(0, 0, 50, 50), true);
    StepWindow inner(vlRect(0, 0, 50, 50), true);
    for (StepWindow* w : {&main, &outer, &inner})
        ASSERT_EQ(w->create(), 0);
    std::vector<std::string> seen;
    auto state = [&](const char* when) {
        seen.push_back(std::string(when) + (plat::isWindowEnabled(main.handle()) ? " M" : " m") +
                       (plat::isWindowEnabled(outer.handle()) ? "O" : "o") +
                       (plat::isWindowEnabled(inner.handle()) ? "I" : "i"));
    };
    inner.step = [&] {
        state("inner");
        endModalLoop();
    };
    outer.step = [&] {
        state("outer");
        inner.post();
        runModalLoop(&inner);
        state("back");
        endModalLoop();
    };
    outer.post();
    runModalLoop(&outer);
    state("done");
    const std::vector<std::string> expected = {"outer mOi", "inner moI", "back mOi", "done MOI"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(modalDepth(), 0);
}

TEST_F(LoopTest, AQuitInsideAModalLoopEndsItAndReachesTheMainLoop) {
    StepWindow main(vlRect(0, 0, 50, 50), false);
    StepWindow dialog(vlRect(0, 0, 50, 50), true);
    ASSERT_EQ(main.create(), 0);
    ASSERT_EQ(dialog.create(), 0);
    bool modalReturned = false;
    dialog.step = [] { plat::postQuitMessage(3); };
    main.step = [&] {
        dialog.post();
        runModalLoop(&dialog);
        modalReturned = true;
    };
    main.post();
    EXPECT_EQ(runMainLoop(&main), 3);
    EXPECT_TRUE(modalReturned);
}

TEST_F(LoopTest, ClicksQueuedBeforeAModalLoopAreDiscarded) {
    StepWindow dialog(vlRect(0, 0, 50, 50), true);
    ASSERT_EQ(dialog.create(), 0);
    plat::injectButton(dialog.handle(), 5, 5, 1, true);
    plat::injectButton(dialog.handle(), 5, 5, 1, false);
    dialog.step = [] { endModalLoop(); };
    dialog.post();
    runModalLoop(&dialog);
    for (const auto& call : dialog.calls)
        EXPECT_EQ(call.rfind("down", 0), std::string::npos);
}

TEST_F(LoopTest, PumpingStopsAtACommandAndLeavesItQueued) {
    StepWindow w(vlRect(0, 0, 50, 50), false);
    ASSERT_EQ(w.create(), 0);
    plat::postMessage(w.handle(), plat::msg::kMouseMove, 0, plat::packPoint(1, 1));
    plat::postMessage(w.handle(), plat::msg::kCommand, 9, kCommandFromProgram | 4);
    plat::postMessage(w.handle(), plat::msg::kMouseMove, 0, plat::packPoint(2, 2));
    pumpPendingMessages(&w);
    EXPECT_EQ(w.calls, std::vector<std::string>{"move 1,1"});
    // The command is handled by the loop afterwards, not lost.
    dispatchQueued();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"move 1,1", "cmd 9=4", "move 2,2"}));
}

TEST_F(LoopTest, AutoRepeatMovesOnlyWhileAButtonIsHeldPastTheDelay) {
    StepWindow dialog(vlRect(0, 0, 50, 50), true);
    ASSERT_EQ(dialog.create(), 0);
    dialog.setAutoRepeat(true);
    dialog.takeFocus(nullptr);
    auto movesDuring = [&](int ms) {
        dialog.calls.clear();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        dialog.step = [&] {
            if (std::chrono::steady_clock::now() >= until)
                endModalLoop();
            else
                dialog.post();
        };
        dialog.post();
        runModalLoop(&dialog);
        return std::count_if(dialog.calls.begin(), dialog.calls.end(),
                             [](const std::string& s) { return s.rfind("move", 0) == 0; });
    };
    EXPECT_EQ(movesDuring(250), 0) << "no button held";
    plat::injectButton(dialog.handle(), 5, 5, 1, true);
    dispatchQueued();
    const auto moves = movesDuring(450);
    // Held from the start: the first after 100 ms, then at most one each 100 ms per place.
    EXPECT_GE(moves, 1);
    EXPECT_LE(moves, 8);
    plat::injectButton(dialog.handle(), 5, 5, 1, false);
    dispatchQueued();
}

TEST_F(LoopTest, IdleHooksRunChildrenFirstOnTheFocusedTree) {
    std::vector<std::string> log;
    RecordingWindow top(vlRect(0, 0, 50, 50), nullptr);
    top.setName("top");
    ASSERT_EQ(top.create(), 0);
    RecordingWindow a(vlRect(0, 0, 10, 10), &top, true);
    a.setName("a");
    RecordingWindow b(vlRect(0, 0, 10, 10), &a, true);
    b.setName("b");
    for (RecordingWindow* w : {&top, &a, &b})
        w->shared = &log;
    top.takeFocus(nullptr);
    log.clear();
    runIdleOnTree(&top);
    EXPECT_EQ(log, (std::vector<std::string>{"b:idle", "a:idle", "top:idle"}));
}

// A window that asks for idle time gets it without the focus, once a pass even when it is in the
// focused tree too, and no more once it stops asking or is destroyed.
TEST_F(LoopTest, IdleReachesEveryWindowThatAsksForIt) {
    std::vector<std::string> log;
    RecordingWindow focused(vlRect(0, 0, 50, 50), nullptr);
    focused.setName("focused");
    RecordingWindow inside(vlRect(0, 0, 10, 10), &focused, true);
    inside.setName("inside");
    RecordingWindow panel(vlRect(0, 0, 50, 50), nullptr);
    panel.setName("panel");
    ASSERT_EQ(focused.create(), 0);
    ASSERT_EQ(panel.create(), 0);
    auto gone = std::make_unique<RecordingWindow>(vlRect(0, 0, 50, 50), nullptr);
    gone->setName("gone");
    ASSERT_EQ(gone->create(), 0);
    for (RecordingWindow* w : {&focused, &inside, &panel, gone.get()})
        w->shared = &log;
    focused.takeFocus(nullptr);
    const auto idleLog = [&] {
        log.clear();
        runIdleTasks();
        std::vector<std::string> idle;
        for (const std::string& entry : log)
            if (entry.ends_with(":idle")) idle.push_back(entry);
        return idle;
    };
    using Log = std::vector<std::string>;
    EXPECT_EQ(idleLog(), (Log{"inside:idle", "focused:idle"})) << "nobody asked yet";
    requestIdle(&panel, true);
    requestIdle(&panel, true);
    requestIdle(&inside, true);
    requestIdle(gone.get(), true);
    EXPECT_EQ(idleLog(), (Log{"inside:idle", "focused:idle", "panel:idle", "gone:idle"}));
    gone.reset();
    requestIdle(&panel, false);
    EXPECT_EQ(idleLog(), (Log{"inside:idle", "focused:idle"}));
    requestIdle(&panel, true);
    plat::setFocus(nullptr);
    EXPECT_EQ(idleLog(), (Log{"inside:idle", "panel:idle"}));
    requestIdle(&panel, false);
    requestIdle(&inside, false);
}

// At rest the loop sleeps: an idle hook that asks to come back in 40 ms is run again about then,
// not on every turn of the loop, and a pass starts with no request of its own.
TEST_F(LoopTest, AnIdleHookThatAsksToComeBackIsRunWhenDueAndNotBefore) {
    class Blinking : public StepWindow {
      public:
        using StepWindow::StepWindow;
        int passes = 0;
        std::chrono::steady_clock::time_point until;
        void onIdle() override {
            ++passes;
            if (std::chrono::steady_clock::now() >= until)
                endModalLoop();
            else
                wakeIdleWithin(40);
        }
    };
    Blinking main(vlRect(0, 0, 50, 50), false);
    ASSERT_EQ(main.create(), 0);
    requestIdle(&main, true);
    main.until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    runMainLoop(&main);
    requestIdle(&main, false);
    // About five passes in 200 ms; a loop that turned every millisecond made some two hundred.
    EXPECT_GE(main.passes, 2);
    EXPECT_LE(main.passes, 12);

    wakeIdleWithin(50);
    EXPECT_GT(millisUntilIdleWake(), 0);
    EXPECT_LE(millisUntilIdleWake(), 50);
    runIdleTasks();
    EXPECT_EQ(millisUntilIdleWake(), -1);
}

// Work that no picture needs waits for the idle moment: it runs after the window's idle hook and
// the watcher's mark, once; a task that asks again (with a wake) runs at a later pass, not in a
// loop of its own within the same one.
TEST_F(LoopTest, WorkForTheIdleMomentRunsAfterTheMarkOnceEach) {
    struct Watcher : LoopIdleWatcher {
        std::vector<std::string>* log = nullptr;
        void loopIdle() override { log->push_back("mark"); }
    };
    class Hooked : public StepWindow {
      public:
        using StepWindow::StepWindow;
        std::vector<std::string>* log = nullptr;
        void onIdle() override { log->push_back("idle"); }
    };
    std::vector<std::string> log;
    Hooked main(vlRect(0, 0, 50, 50), false);
    ASSERT_EQ(main.create(), 0);
    main.log = &log;
    requestIdle(&main, true);
    Watcher watcher;
    watcher.log = &log;
    setLoopIdleWatcher(&watcher);
    int polls = 0;
    std::function<void()> poll = [&] {
        log.push_back("poll");
        if (++polls == 3) {
            endModalLoop();
            return;
        }
        wakeIdleWithin(5);
        runWhenDrawnAndIdle(poll);
    };
    runWhenDrawnAndIdle([&] { log.push_back("probe"); });
    runWhenDrawnAndIdle(poll);
    EXPECT_TRUE(log.empty());
    runMainLoop(&main);
    setLoopIdleWatcher(nullptr);
    requestIdle(&main, false);
    // The loop's last pass, at the quit, tells no watcher and runs nothing for the idle moment.
    const std::vector<std::string> expected = {"idle", "mark", "probe", "poll", "idle", "mark",
                                               "poll", "idle", "mark",  "poll", "idle"};
    EXPECT_EQ(log, expected);
    // Nothing is left for a later loop.
    log.clear();
    runDrawnAndIdleTasks();
    EXPECT_TRUE(log.empty());
}

// A picture drawn in pieces at idle holds the loop awake without a drawn-and-idle moment: input
// that arrives meanwhile is handled between the pieces, the watcher hears only of frames shown
// with drawing left, and the idle mark and the idle moment's work come after the last piece.
TEST_F(LoopTest, DrawingLeftInPiecesTakesInputBetweenThemAndMarksIdleOnlyAfterTheLast) {
    struct Watcher : LoopIdleWatcher {
        std::vector<std::string>* log = nullptr;
        void loopIdle() override {
            log->push_back("mark");
            endModalLoop();
        }
        void loopShownWithDrawingLeft() override {
            if (log->empty() || log->back() != "shown") log->push_back("shown");
        }
    };
    class Pieces : public StepWindow {
      public:
        using StepWindow::StepWindow;
        std::vector<std::string>* log = nullptr;
        int left = 4;
        void onIdle() override {
            if (left == 0) return;
            log->push_back("piece");
            // Input comes while the second piece is drawn.
            if (left == 3) post();
            if (--left == 0) {
                setDrawingLeft(this, false);
                requestIdle(this, false);
            }
        }
    };
    std::vector<std::string> log;
    Pieces main(vlRect(0, 0, 50, 50), false);
    ASSERT_EQ(main.create(), 0);
    main.log = &log;
    main.step = [&] { log.push_back("input"); };
    requestIdle(&main, true);
    setDrawingLeft(&main, true);
    EXPECT_TRUE(drawingLeft());
    Watcher watcher;
    watcher.log = &log;
    setLoopIdleWatcher(&watcher);
    runWhenDrawnAndIdle([&] { log.push_back("idle work"); });
    const auto began = std::chrono::steady_clock::now();
    runMainLoop(&main);
    setLoopIdleWatcher(nullptr);
    requestIdle(&main, false);
    EXPECT_FALSE(drawingLeft());
    // The passes after a message draw a piece too; what matters is the order of the kinds.
    const auto last = [&](const char* what) {
        return std::find(log.rbegin(), log.rend(), what).base() - log.begin() - 1;
    };
    const auto first = [&](const char* what) {
        return std::find(log.begin(), log.end(), what) - log.begin();
    };
    EXPECT_EQ(std::count(log.begin(), log.end(), "piece"), 4);
    EXPECT_LT(first("input"), last("piece")) << "the input waited for the whole picture";
    EXPECT_LT(first("shown"), last("piece"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "mark"), 1);
    EXPECT_GT(first("mark"), last("piece")) << "marked idle with drawing left";
    EXPECT_EQ(log.back(), "idle work");
    // The pieces follow each other without the loop's sleep at rest between them.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
}

// A window destroyed with drawing left leaves the loop free to sleep and mark idle.
TEST_F(LoopTest, ADestroyedWindowLeavesNoDrawingLeft) {
    {
        StepWindow window(vlRect(0, 0, 50, 50), false);
        ASSERT_EQ(window.create(), 0);
        setDrawingLeft(&window, true);
        EXPECT_TRUE(drawingLeft());
    }
    EXPECT_FALSE(drawingLeft());
}

// The owner of a dialog opened without one: the top-level window around the focus (a popup's
// parent is its owner, so the walk stops at it), else the loop's window, else the frame.
TEST_F(LoopTest, TheForegroundWindowIsTheTopLevelAroundTheFocus) {
    StepWindow frame(vlRect(0, 0, 80, 80), false);
    ASSERT_EQ(frame.create(), 0);
    RecordingWindow child(vlRect(0, 0, 20, 20), &frame);
    ASSERT_EQ(child.create(), 0);
    StepWindow dialog(vlRect(0, 0, 50, 50), true);
    ASSERT_EQ(dialog.create(), 0);
    RecordingWindow field(vlRect(0, 0, 20, 20), &dialog);
    ASSERT_EQ(field.create(), 0);
    setAppWindows(frame.handle(), nullptr);
    const struct {
        plat::Window focus;
        plat::Window expected;
    } cases[] = {
        {child.handle(), frame.handle()},
        {field.handle(), dialog.handle()},
        {dialog.handle(), dialog.handle()},
        {nullptr, frame.handle()},
    };
    for (const auto& c : cases) {
        plat::setFocus(c.focus);
        EXPECT_EQ(foregroundWindow(), c.expected);
    }
    plat::Window inLoop = nullptr;
    dialog.step = [&] {
        plat::setFocus(nullptr);
        inLoop = foregroundWindow();
        endModalLoop();
    };
    dialog.post();
    runModalLoop(&dialog);
    EXPECT_EQ(inLoop, dialog.handle());
    setAppWindows(nullptr, nullptr);
}

}  // namespace

namespace {

TEST(ModalMisuseTest, ALoopWithoutAWindowReturnsAtOnceAndDisablesNothing) {
    RecordingWindow other(vlRect(0, 0, 10, 10), nullptr);
    ASSERT_EQ(other.create(), 0);
    EXPECT_EQ(runModalLoop(nullptr), -1);
    vlWindow notMade(vlRect(0, 0, 10, 10), nullptr, "n", true, true, false, false, false, false,
                     false);
    EXPECT_EQ(runModalLoop(&notMade), -1);
    EXPECT_TRUE(plat::isWindowEnabled(other.handle()));
    EXPECT_EQ(modalDepth(), 0);
}

}  // namespace
