/*
 * Drives the task accounting with a hand-set clock, so each charged time is an exact number.
 * Switching or pushing makes a task current, and leaving it charges the ticks since it took over;
 * memory and disk counters go to whichever task is current when they are called. The report turns
 * the same records into three tables, with 1000 ticks to the second.
 */
#include "core/task_timers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace task_timers_test {

// fakeClock takes no argument, so its reading lives out here and carries over from one test to the
// next; a test that checks times must set it first.
int64_t fakeNow = 0;
int64_t fakeClock() {
    return fakeNow;
}

TEST(TaskTimers, SwitchingChargesTheRunningTask) {
    fakeNow = 1000;
    TaskTimers t(fakeClock);
    EXPECT_EQ(t.switchTo("load"), 0);
    fakeNow = 1250;
    EXPECT_EQ(t.switchTo("render"), 1);
    fakeNow = 1300;
    // Switching to the current task again neither charges nor counts.
    EXPECT_EQ(t.switchTo(1), 1);
    EXPECT_EQ(t.records()[1].invocations, 1);
    fakeNow = 1400;
    // A known name finds its old record, so the index is 0 again and the visit counts as a second
    // invocation.
    EXPECT_EQ(t.switchTo("load"), 0);
    // Only the span from 1000 to 1250 is in: the second visit has just begun, and its ticks are
    // added when it ends.
    EXPECT_EQ(t.records()[0].cpuTicks, 250);
    // The span from 1250 to 1400 is charged whole; the repeated switch at 1300 did not restart it.
    EXPECT_EQ(t.records()[1].cpuTicks, 150);
    EXPECT_EQ(t.records()[0].invocations, 2);
    // An index outside the list leaves no task current; counters then go nowhere.
    fakeNow = 1500;
    // Leaving for no task still charges the one that was running: 250 + (1500 - 1400) = 350.
    EXPECT_EQ(t.switchTo(5), -1);
    EXPECT_EQ(t.current(), -1);
    EXPECT_EQ(t.records()[0].cpuTicks, 350);
    t.addRead(100);
    EXPECT_EQ(t.records()[0].readCalls, 0);
}

TEST(TaskTimers, StackAndCounters) {
    fakeNow = 0;
    TaskTimers t(fakeClock);
    t.switchTo("outer");
    EXPECT_EQ(t.push("inner"), 1);
    t.addAllocated(1000);
    t.addReleased(600);
    t.addAllocated(100);  // 500 in use, below the earlier peak of 1000
    t.countOpen();
    t.addRead(10);
    t.addRead(20);
    t.addWrite(5);
    // Pop returns the index of the task that resumes, here outer.
    EXPECT_EQ(t.pop(), 0);
    EXPECT_EQ(t.pop(), -1);  // empty stack
    // The counters were called between push and pop, so they belong to inner, whose record
    // outlives the pop.
    const TaskRecord& r = t.records()[1];
    EXPECT_EQ(r.bytesAllocated, 1100);
    EXPECT_EQ(r.bytesReleased, 600);
    EXPECT_EQ(r.maxInUse, 1000);
    EXPECT_EQ(r.opens, 1);
    EXPECT_EQ(r.readCalls, 2);
    EXPECT_EQ(r.bytesRead, 30);
    EXPECT_EQ(r.writeCalls, 1);
    EXPECT_EQ(r.bytesWritten, 5);

    // Names are kept to 31 characters, and a long name finds its record again.
    const char* longName = "a task name that is far longer than thirty-one characters";
    const int i = t.switchTo(longName);
    EXPECT_EQ(std::string(t.records()[i].name).size(), 31u);
    EXPECT_EQ(t.switchTo("outer"), 0);
    // The stored name is cut, so the lookup has to match the full name against its cut form;
    // otherwise this call would add a fourth record after outer, inner and the long one.
    EXPECT_EQ(t.switchTo(longName), i);
    EXPECT_EQ(t.records().count(), 3);

    t.reset();
    EXPECT_EQ(t.records().count(), 0);
    EXPECT_EQ(t.current(), -1);
    EXPECT_EQ(t.pop(), -1);
}

TEST(TaskTimers, ReportTables) {
    fakeNow = 0;
    TaskTimers t(fakeClock);
    t.switchTo("Load");
    // Two times 1048576 bytes, printed as 2.000 Mb.
    t.addAllocated(2097152);
    t.addRead(1048576);
    fakeNow = 1500;
    t.switchTo("Draw");
    // Load ran for 1500 ticks and Draw for 500, which makes the 75.0% and 25.0% of the table.
    fakeNow = 2000;
    const std::string dir = testing::TempDir();
    const std::string path = dir + "task_report.txt";
    ASSERT_EQ(t.writeReport(path.c_str()), 0);
    // Writing the report ends the running task; that is how Draw gets its last 500 ticks without
    // another switch.
    EXPECT_EQ(t.current(), -1);
    // Binary mode keeps the \r\n pairs as they are on disk, since the text is compared byte for
    // byte.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    EXPECT_EQ(text, t.reportText());
    const std::string want =
        "\r\n\r\n\t\tCPU Time Report\r\n\r\n\r\n"
        "Task                               Invoked     CPU Time (secs)\r\n\r\n"
        "Load                                 1          1.50   (75.0%)\r\n"
        "Draw                                 1          0.50   (25.0%)\r\n"
        "Total                                           2.00   (100.0%)\r\n"
        "\r\n\r\n\t\tHeap Allocation Report\r\n\r\n\r\n"
        "Task                        Alloc'd (Mb) Dealloc'd (Mb) Maximum\r\n\r\n"
        "Load                               2.000     0.000     2.000\r\n"
        "Draw                               0.000     0.000     0.000\r\n"
        "Total                              2.000     0.000\r\n"
        "\r\n\r\n\t\tDisk Activity Report\r\n\r\n\r\n"
        "Task                           Opens Reads (Mb) Writes (Mb)\r\n\r\n"
        "Load                            0     1   1.000     0   0.000\r\n"
        "Draw                            0     0   0.000     0   0.000\r\n"
        "Total                           0     1   1.000     0   0.000\r\n";
    EXPECT_EQ(text, want);
    std::remove(path.c_str());

    // The folder does not exist, so the file cannot be opened and the failure comes back as -1.
    EXPECT_EQ(t.writeReport("/nonexistent-folder/x/report.txt"), -1);
}

TEST(TaskTimers, EmptyReportHasHeadingsAndZeroTotals) {
    TaskTimers t(fakeClock);
    const std::string text = t.reportText();
    EXPECT_NE(text.find("CPU Time Report"), std::string::npos);
    EXPECT_NE(text.find("Heap Allocation Report"), std::string::npos);
    EXPECT_NE(text.find("Disk Activity Report"), std::string::npos);
    // With no time recorded the total still reads 100.0%; a share computed as 0 / 0 would not.
    EXPECT_NE(text.find("Total                                           0.00   (100.0%)\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Total                              0.000     0.000\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Total                           0     0   0.000     0   0.000\r\n"),
              std::string::npos);
}

}  // namespace task_timers_test
