#pragma once

// What a shell command prints, for the tests and benchmarks that ask tools (xdotool, ffprobe)
// about the program.

#include <cstdio>
#include <string>

namespace shell_output {

// The command's standard output, without its trailing newlines; empty when it could not run.
inline std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}  // namespace shell_output
