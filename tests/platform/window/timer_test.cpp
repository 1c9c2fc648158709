/*
 * Checks window timers by moving a fake clock by hand and pumping the message queue. The fixture
 * installs the clock, then makes a window whose procedure records the id of each timer message in
 * a global list. Tests set a timer, advance the clock, drain the queue and compare that list, so
 * timer due times don't hang on real time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/window/native_window.h"

namespace timer_test {

struct FakeClock : plat::MonotonicClock {
    int64_t now = 5'000'000'000;  // past 32 bits of milliseconds: nothing may wrap
    int64_t nowMillis() const override { return now; }
};

std::vector<uint64_t> gTicks;

int64_t tickProc(plat::Window w, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == plat::msg::kTimer) gTicks.push_back(wParam);
    return plat::defaultWindowProc(w, message, wParam, lParam);
}

// A hidden window (no paints in the way) whose timers run on a fake clock.
class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plat::setMonotonicClock(&clock);
        plat::registerWindowClass("timer_rec", tickProc, false);
        plat::CreateParams p;
        p.className = "timer_rec";
        p.width = 10;
        p.height = 10;
        window = plat::createWindow(p);
        ASSERT_NE(window, nullptr);
        // Messages left from creating the window are dispatched first, so that the list then
        // starts empty for the test.
        drain();
        gTicks.clear();
    }
    void TearDown() override {
        plat::destroyWindow(window);
        plat::unregisterWindowClass("timer_rec");
        // The clock is a member of the fixture, so the platform must let go of its pointer before
        // the fixture is destroyed.
        plat::setMonotonicClock(nullptr);
    }
    static void drain() {
        plat::Message m;
        while (plat::peekMessage(&m, true))
            plat::dispatchMessage(m);
    }
    FakeClock clock;
    plat::Window window = nullptr;
};

TEST_F(TimerTest, FiresOncePerDuePeriodOnTheInjectedClock) {
    ASSERT_TRUE(plat::setTimer(window, 7, 33));
    EXPECT_EQ(plat::millisUntilNextTimer(), 33);
    drain();
    EXPECT_TRUE(gTicks.empty());
    // At 32 of 33 ms nothing is due; the one millisecond added next reaches the deadline exactly.
    clock.now += 32;
    drain();
    EXPECT_TRUE(gTicks.empty());
    clock.now += 1;
    drain();
    EXPECT_EQ(gTicks, std::vector<uint64_t>{7});
    // Ten periods late still gives one message; the next period counts from then.
    clock.now += 330;
    drain();
    EXPECT_EQ(gTicks.size(), 2u);
    EXPECT_EQ(plat::millisUntilNextTimer(), 33);
}

TEST_F(TimerTest, IntervalsBelowOneMillisecondAreRaisedAndIdsRestart) {
    // The same id is set three times, so the count below stays at one.
    for (int asked : {0, -5, 1}) {
        ASSERT_TRUE(plat::setTimer(window, 1, asked));
        EXPECT_EQ(plat::timerInterval(window, 1), 1) << asked;
    }
    EXPECT_EQ(plat::timerCount(), 1u);
    ASSERT_TRUE(plat::setTimer(window, 1, 40));
    EXPECT_EQ(plat::timerCount(), 1u);
    EXPECT_EQ(plat::timerInterval(window, 1), 40);
    EXPECT_TRUE(plat::killTimer(window, 1));
    EXPECT_FALSE(plat::killTimer(window, 1));
    // With no timer left there is no deadline, which is reported as -1.
    EXPECT_EQ(plat::millisUntilNextTimer(), -1);
    EXPECT_FALSE(plat::setTimer(nullptr, 1, 10));
}

TEST_F(TimerTest, AProcedureTakesTheMessageAndMayKillItsTimer) {
    int calls = 0;
    ASSERT_TRUE(plat::setTimer(window, 3, 10, [&](plat::Window w, uint64_t id) {
        ++calls;
        // The timer is removed while its own callback is still running.
        plat::killTimer(w, id);
    }));
    clock.now += 10;
    drain();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gTicks.empty());
    EXPECT_FALSE(plat::hasTimer(window, 3));
}

TEST_F(TimerTest, TimersGoWithTheirWindowAndWaitsEndAtTheDeadline) {
    ASSERT_TRUE(plat::setTimer(window, 1, 5));
    // The clock stands still: the wait sleeps a millisecond, not forever, and finds nothing due.
    EXPECT_FALSE(plat::waitMessage(-1));
    clock.now += 5;
    EXPECT_TRUE(plat::waitMessage(1000));
    plat::destroyWindow(window);
    // Keeps TearDown from passing the destroyed handle to destroyWindow again.
    window = nullptr;
    EXPECT_EQ(plat::timerCount(), 0u);
    EXPECT_FALSE(plat::peekMessage(nullptr, false, plat::msg::kTimer, plat::msg::kTimer));
}

}  // namespace timer_test
