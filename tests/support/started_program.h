#pragma once

// The start of every test that needs the program put together: the same start-up unit the tools
// and the application use, once per process.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "startup/program_startup.h"
#include "text/installed_fonts.h"

namespace started_program {

// The user's folders of a test process (FACETFORGE_HOME): a new folder under /tmp, made before
// the first test and removed when the process ends, so that a test that set no home of its own
// never writes into the real one. A home given from outside is kept.
inline bool useProcessHome() {
    if (std::getenv("FACETFORGE_HOME") != nullptr) return true;
    char templ[] = "/tmp/ff_test_home_XXXXXX";
    if (mkdtemp(templ) == nullptr) return false;
    static std::string folder;
    static pid_t owner = 0;
    folder = templ;
    owner = getpid();
    setenv("FACETFORGE_HOME", folder.c_str(), 1);
    // A forked child that exits leaves the folder to the test process.
    std::atexit([] {
        if (getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return true;
}
inline const bool processHome = useProcessHome();

// Starts the program, and takes in the font listing its start left running on a thread of its
// own. fontconfig reads the environment on that thread, and the fixtures of a test process set and
// clear variables between tests; glibc's getenv does not survive a setenv on another thread.
inline const std::string& startProgramAndListing() {
    const std::string& failure = startProgram();
    installedFontList();
    return failure;
}

// Starts the program; a failed start fails the calling test with the missing service's name.
inline void start() {
    const std::string& failure = startProgramAndListing();
    ASSERT_TRUE(failure.empty()) << failure;
}

// A first base for stand-ins that take a service's place, and for fixtures holding them as
// members: start-up fills every service slot, so the program must be up before the stand-in goes
// in, or the first test of a process runs against the program's own windows. A failed start is
// reported by start() in the fixture's SetUp.
struct StartedFirst {
    StartedFirst() { startProgramAndListing(); }
};

}  // namespace started_program
