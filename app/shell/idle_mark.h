#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/vl_loop.h"

// The program's drawn-and-idle mark, for whoever drives it from outside (window tests, scripts):
// with FACETFORGE_IDLE_FD naming a pipe it inherited, the program writes "idle <ns>\n" (or "idle
// <ns> <detail>\n") when its loops find nothing to do. ns is the system's monotonic clock
// (CLOCK_MONOTONIC, shared by every process) read before a round trip to the X server that found no
// event waiting: every input the server had taken before that moment has been handled and drawn. A
// driver that notes the clock after its input and waits for a later mark knows the program is still
// and done. While a view still draws its picture in slices no idle mark is written; the same
// moments then give "shown <ns>\n": everything but that picture is drawn and input is answered.
class IdleMark : public LoopIdleWatcher {
  public:
    // The descriptor named by the variable's value: a decimal number above 2 of an open pipe or
    // socket; -1 (with why) for anything else, so that no other file is ever written to.
    static int descriptorFrom(const char* value, std::string* why);
    // Marks on the descriptor (not owned); at most one per interval while the program stays idle.
    explicit IdleMark(int fd, int64_t intervalNs = 20'000'000);
    IdleMark(const IdleMark&) = delete;
    IdleMark& operator=(const IdleMark&) = delete;
    ~IdleMark() override = default;

    // One idle pass of a loop: true when a mark was written (never while drawing is left). A
    // reader that has gone turns the marks off.
    bool pass();
    // One such pass while a picture is still drawn in pieces: true when a "shown" mark was
    // written, at most one per interval.
    bool passShown();
    bool active() const { return fd_ >= 0; }
    static int64_t monotonicNs();

    // What the mark tells after the time, for a driver that checks the program's state between
    // inputs (the undo levels, the selection): appended to the line after a space.
    void setDetail(std::function<std::string()> detail) { detail_ = std::move(detail); }

    // The loops' idle pass: a mark when one is due.
    void loopIdle() override { pass(); }
    void loopShownWithDrawingLeft() override { passShown(); }
    // The loops sleep at rest: the marks keep coming at their pace for a driver that waits for
    // one taken after its own moment, with or without input.
    int64_t millisUntilDue() const override;

  private:
    int fd_;
    int64_t intervalNs_;
    int64_t lastNs_ = 0;
    int64_t lastShownNs_ = 0;
    // Writes the line of that kind stamped now when nothing is queued after a round trip.
    bool write(const char* kind, int64_t& last, bool detail);
    std::function<std::string()> detail_;
};
