#pragma once

#include <cstdint>
#include <string>

#include "core/dyn_array.h"

// Counters of one task. Ticks are milliseconds of CPU time.
struct TaskRecord {
    char name[32] = {};  // at most 31 characters
    int32_t invocations = 0;
    int64_t cpuTicks = 0;
    int64_t bytesAllocated = 0;
    int64_t bytesReleased = 0;
    int64_t maxInUse = 0;  // largest allocated - released seen
    int32_t opens = 0;
    int32_t readCalls = 0;
    int64_t bytesRead = 0;
    int32_t writeCalls = 0;
    int64_t bytesWritten = 0;
};

// Charges CPU time, heap and disk activity to the current task of a list of named tasks, and
// writes them as a text report.
class TaskTimers {
  public:
    using Clock = int64_t (*)();

    // The clock gives milliseconds; by default the process CPU time.
    explicit TaskTimers(Clock clock = nullptr);

    // Makes task i current (charging the one before); -1 and no current task for an index
    // outside the list. Switching to the current task changes nothing.
    int switchTo(int i);
    // As switchTo for the named task, adding it when new (names are cut to 31 characters).
    int switchTo(const char* name);
    // Remembers the current task on a stack, then switches.
    int push(int i);
    int push(const char* name);
    // Switches back to the task on top of the stack; -1 when it is empty.
    int pop();

    void addAllocated(int64_t n);
    void addReleased(int64_t n);
    void countOpen();
    void addRead(int64_t n);
    void addWrite(int64_t n);

    void reset();
    // Charges the running task, leaves no task current and writes the three tables to the
    // file: 0, or -1 when the file cannot be written.
    int writeReport(const char* path);

    int current() const { return current_; }
    const DynArray<TaskRecord>& records() const { return records_; }
    // The three tables as text, lines ended by "\r\n".
    std::string reportText() const;

  private:
    void charge();
    TaskRecord* running() { return current_ >= 0 ? &records_[current_] : nullptr; }

    Clock clock_;
    DynArray<TaskRecord> records_;
    DynArray<int> stack_;
    int current_ = -1;
    int64_t since_ = 0;
};
