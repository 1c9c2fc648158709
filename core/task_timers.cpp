/*
 * Splits processor time, heap use and file traffic among named tasks and prints the totals as
 * three text tables. One task at most is current, and whatever is counted goes to its record. Each
 * switch first charges the time since the last clock reading to the outgoing task, and push() and
 * pop() build nested tasks on top of switching. The report only reads the records, so time still
 * running must be charged before it is made.
 */
#include "core/task_timers.h"

#include <charconv>
#include <cstring>
#include <string>

#include "core/a_file.h"
#include "platform/clock.h"

namespace task_timers_detail {

constexpr const char* kEol = "\r\n";
constexpr double kMegabytes = 9.5367431640625e-7;  // 1 / 1048576
constexpr double kSeconds = 0.001;

// printf-style fields built without printf, so no locale reaches the report.
std::string fixed(double v, int decimals) {
    char buffer[64];
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("nan");
}

// The longest 64-bit value takes 20 characters, so the conversion always fits and its result needs
// no check.
std::string integer(int64_t v) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Pads but never cuts: text wider than its column pushes the rest of the line to the right.
std::string right(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string left(const std::string& s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string heading(const char* title) {
    return std::string(kEol) + kEol + "\t\t" + title + kEol + kEol + kEol;
}

}  // namespace task_timers_detail

TaskTimers::TaskTimers(Clock clock) : clock_(clock ? clock : plat::cpuTimeMillis) {}

// Must run before current_ changes, or the interval goes to the wrong task. One clock reading both
// ends the old interval and starts the next, so no time falls between tasks: since_ 100 and now
// 130 charge 30. With no task running the interval is dropped.
void TaskTimers::charge() {
    const int64_t now = clock_();
    if (TaskRecord* r = running()) r->cpuTicks += now - since_;
    since_ = now;
}

// Switching to the task already running does nothing: no new invocation is counted and its
// interval runs on. An index out of range, such as -1, charges the old task and leaves none
// current.
int TaskTimers::switchTo(int i) {
    if (i == current_ && i >= 0) return i;
    charge();
    if (i < 0 || i >= records_.count()) {
        current_ = -1;
        return -1;
    }
    current_ = i;
    ++records_[i].invocations;
    return i;
}

int TaskTimers::switchTo(const char* name) {
    // Compare with the name as it is stored, so a long name finds its own record again.
    char key[sizeof(TaskRecord::name)] = {};
    // Copies at most one byte less than the array holds, and the zero fill supplies the
    // terminator. A null name shares the record of the empty name.
    std::strncpy(key, name ? name : "", sizeof key - 1);
    for (int i = 0; i < records_.count(); ++i) {
        if (std::strcmp(records_[i].name, key) == 0) return switchTo(i);
    }
    TaskRecord r;
    std::memcpy(r.name, key, sizeof key);
    // A name seen for the first time gets a new record, and the result of append() serves as its
    // index.
    return switchTo(records_.append(r));
}

// Saves the current task even when it is -1, so that pop() can go back to no task. The stack grows
// even if the switch then fails, so every push needs its pop.
int TaskTimers::push(int i) {
    stack_.append(current_);
    return switchTo(i);
}

int TaskTimers::push(const char* name) {
    stack_.append(current_);
    return switchTo(name);
}

// Going back is an ordinary switch and counts as an invocation: starting A, pushing B and popping
// leaves A with 2. An empty stack ends with no task current.
int TaskTimers::pop() {
    if (stack_.count() == 0) return switchTo(-1);
    const int top = stack_[stack_.count() - 1];
    stack_.setCount(stack_.count() - 1);
    return switchTo(top);
}

void TaskTimers::addAllocated(int64_t n) {
    if (TaskRecord* r = running()) {
        r->bytesAllocated += n;
        // The peak is of this task's own allocations less its own releases: adding 10, releasing 4
        // and adding 3 leaves it at 10, since 9 is no new high. Memory released while another task
        // runs is booked to that other task.
        if (r->bytesAllocated - r->bytesReleased > r->maxInUse) {
            r->maxInUse = r->bytesAllocated - r->bytesReleased;
        }
    }
}

void TaskTimers::addReleased(int64_t n) {
    if (TaskRecord* r = running()) r->bytesReleased += n;
}

void TaskTimers::countOpen() {
    if (TaskRecord* r = running()) ++r->opens;
}

// n is added as it comes, so a negative error result would lower the total; the call is counted
// whatever n is.
void TaskTimers::addRead(int64_t n) {
    if (TaskRecord* r = running()) {
        ++r->readCalls;
        r->bytesRead += n;
    }
}

void TaskTimers::addWrite(int64_t n) {
    if (TaskRecord* r = running()) {
        ++r->writeCalls;
        r->bytesWritten += n;
    }
}

// Earlier indices become invalid here. Reading the clock again keeps the time before the reset
// from being charged to the first new task.
void TaskTimers::reset() {
    records_.setCount(0);
    stack_.setCount(0);
    current_ = -1;
    since_ = clock_();
}

// Does not charge the running task, so its time since the last switch is missing unless charge()
// was called first, as writeReport() does.
std::string TaskTimers::reportText() const {
    namespace ttd = task_timers_detail;
    std::string text;
    const char* eol = ttd::kEol;

    // Summed ahead of the rows because each row's percentage needs the total.
    int64_t totalTicks = 0;
    for (const TaskRecord& r : records_)
        totalTicks += r.cpuTicks;
    const double totalSeconds = static_cast<double>(totalTicks) * ttd::kSeconds;
    text += ttd::heading("CPU Time Report");
    text +=
        std::string("Task                               Invoked     CPU Time (secs)") + eol + eol;
    for (const TaskRecord& r : records_) {
        const double seconds = static_cast<double>(r.cpuTicks) * ttd::kSeconds;
        // No time charged at all gives 0 %, not a division by zero.
        const double percent = totalTicks > 0 ? 100.0 * static_cast<double>(r.cpuTicks) /
                                                    static_cast<double>(totalTicks)
                                              : 0.0;
        // The percentage column is 3 wide, enough for "5.0"; "50.0" makes its line one character
        // longer.
        text += ttd::left(r.name, 30) + ttd::right(ttd::integer(r.invocations), 8) +
                ttd::right(ttd::fixed(seconds, 2), 14) + "   (" +
                ttd::right(ttd::fixed(percent, 1), 3) + "%)" + eol;
    }
    // 46 + 6 puts the end of the total at column 52, the same as 30 + 8 + 14 in the rows above.
    text +=
        ttd::left("Total", 46) + ttd::right(ttd::fixed(totalSeconds, 2), 6) + "   (100.0%)" + eol;

    text += ttd::heading("Heap Allocation Report");
    text +=
        std::string("Task                        Alloc'd (Mb) Dealloc'd (Mb) Maximum") + eol + eol;
    int64_t allocated = 0, released = 0;
    for (const TaskRecord& r : records_) {
        allocated += r.bytesAllocated;
        released += r.bytesReleased;
        text +=
            ttd::left(r.name, 30) +
            ttd::right(ttd::fixed(static_cast<double>(r.bytesAllocated) * ttd::kMegabytes, 3), 10) +
            ttd::right(ttd::fixed(static_cast<double>(r.bytesReleased) * ttd::kMegabytes, 3), 10) +
            ttd::right(ttd::fixed(static_cast<double>(r.maxInUse) * ttd::kMegabytes, 3), 10) + eol;
    }
    // No maximum is given here: the tasks may have peaked at different times, so adding their
    // peaks would not give a real one.
    text += ttd::left("Total", 30) +
            ttd::right(ttd::fixed(static_cast<double>(allocated) * ttd::kMegabytes, 3), 10) +
            ttd::right(ttd::fixed(static_cast<double>(released) * ttd::kMegabytes, 3), 10) + eol;

    text += ttd::heading("Disk Activity Report");
    text += std::string("Task                           Opens Reads (Mb) Writes (Mb)") + eol + eol;
    // Rows and total share this line builder, so a change of width keeps them aligned.
    auto diskLine = [&](const char* name, int64_t opens, int64_t reads, int64_t bytesRead,
                        int64_t writes, int64_t bytesWritten) {
        return ttd::left(name, 30) + ttd::right(ttd::integer(opens), 3) +
               ttd::right(ttd::integer(reads), 6) +
               ttd::right(ttd::fixed(static_cast<double>(bytesRead) * ttd::kMegabytes, 3), 8) +
               ttd::right(ttd::integer(writes), 6) +
               ttd::right(ttd::fixed(static_cast<double>(bytesWritten) * ttd::kMegabytes, 3), 8) +
               eol;
    };
    int64_t opens = 0, reads = 0, bytesRead = 0, writes = 0, bytesWritten = 0;
    for (const TaskRecord& r : records_) {
        opens += r.opens;
        reads += r.readCalls;
        bytesRead += r.bytesRead;
        writes += r.writeCalls;
        bytesWritten += r.bytesWritten;
        text += diskLine(r.name, r.opens, r.readCalls, r.bytesRead, r.writeCalls, r.bytesWritten);
    }
    text += diskLine("Total", opens, reads, bytesRead, writes, bytesWritten);

    return text;
}

// Charges the running task and then stops timing, even if the file cannot be created. The stack is
// untouched, so a later pop() resumes the outer task.
int TaskTimers::writeReport(const char* path) {
    charge();
    current_ = -1;
    AFile file(path);
    if (file.create(0, 0, 0) != 0) return -1;
    const std::string text = reportText();
    const auto n = static_cast<int32_t>(text.size());
    const bool written = n == 0 || file.write(text.data(), n) == n;
    // Closed in a statement of its own, so the file is closed even after a failed write; a failed
    // close also makes the result -1.
    const bool closed = file.close() == 0;
    return written && closed ? 0 : -1;
}
