#pragma once

// The benchmarks that drive the real program: one xdotool started once, reading its commands from
// a pipe, so that a command costs no process start (tens of milliseconds on a loaded machine,
// which would swamp what is measured).

#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/stopped_child.h"

namespace xdotool_pipe {

class Xdotool {
  public:
    Xdotool() {
        int in[2], out[2];
        if (pipe(in) != 0) return;
        if (pipe(out) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execlp("xdotool", "xdotool", "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        commands_ = fdopen(in[1], "w");
        answers_ = fdopen(out[0], "r");
    }
    ~Xdotool() {
        if (commands_ != nullptr) fclose(commands_);
        if (answers_ != nullptr) fclose(answers_);
        if (pid_ > 0) stopped_child::stop(pid_);
    }
    Xdotool(const Xdotool&) = delete;
    Xdotool& operator=(const Xdotool&) = delete;

    // Runs the command and returns once the X server has taken it: the screen-size query that
    // follows it is answered by the server after every request before it.
    bool run(const std::string& command) {
        if (commands_ == nullptr || answers_ == nullptr) return false;
        std::fprintf(commands_, "%s\ngetdisplaygeometry\n", command.c_str());
        std::fflush(commands_);
        char line[256];
        return std::fgets(line, sizeof line, answers_) != nullptr;
    }

  private:
    pid_t pid_ = -1;
    FILE* commands_ = nullptr;
    FILE* answers_ = nullptr;
};

}  // namespace xdotool_pipe
