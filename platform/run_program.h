#pragma once

#include <string>
#include <vector>

namespace plat {

// Runs a program found on PATH (args[0]) with the given arguments and waits for it to end. The
// arguments are handed over as they are, never through a shell, so nothing in them is
// interpreted. The program's exit status; -1 when it could not be started (missing, not
// executable, no arguments) or did not end normally (killed by a signal).
int runProgram(const std::vector<std::string>& args);

}  // namespace plat
