#pragma once

// The start of every test that needs the program put together: the same start-up unit the tools
// and the application use, once per process.

#include <gtest/gtest.h>

#include <string>

#include "startup/program_startup.h"

namespace started_program {

// Starts the program; a failed start fails the calling test with the missing service's name.
inline void start() {
    const std::string& failure = startProgram();
    ASSERT_TRUE(failure.empty()) << failure;
}

// A first base for stand-ins that take a service's place, and for fixtures holding them as
// members: start-up fills every service slot, so the program must be up before the stand-in goes
// in, or the first test of a process runs against the program's own windows. A failed start is
// reported by start() in the fixture's SetUp.
struct StartedFirst {
    StartedFirst() { startProgram(); }
};

}  // namespace started_program
