/*
 * Runs each argument list of a table through plat::runProgram and compares the result with the
 * expected one: the program's own exit status, or -1 when a signal killed it, no such program
 * exists or no name was given.
 */
#include "platform/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RunProgramTest, ExitStatusesAndFailuresToStart) {
    const struct {
        std::vector<std::string> args;
        int expected;
    } cases[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"sh", "-c", "exit 7"}, 7},
        // Arguments reach the program as they are: no shell expands or splits them.
        {{"test", "$HOME; exit 3", "=", "$HOME; exit 3"}, 0},
        {{"sh", "-c", "kill -9 $$"}, -1},
        {{"facetforge-no-such-program"}, -1},
        {{}, -1},
        {{""}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::runProgram(c.args), c.expected)
            << (c.args.empty() ? std::string("(none)") : c.args.front());
}

}  // namespace
