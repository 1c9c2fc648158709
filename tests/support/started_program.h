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

}  // namespace started_program
