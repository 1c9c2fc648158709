#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/scene_files.h"
#include "tests/support/test_files.h"

namespace ffdev_command {

// A fixture with its own folder that runs shell commands (ffdev, outside readers) and keeps what
// they print. The commands' user folders (FACETFORGE_HOME) lie in "home" inside that folder, so
// that no run reaches the real ones.
class WithCommands : public scene_files::WithSceneFiles<> {
  protected:
    // The command's exit status (-1 when it did not exit), its standard output and error.
    int run(const std::string& command, std::string& out, std::string& err) {
        const std::string o = path("out.txt");
        const std::string e = path("err.txt");
        const int status = std::system((command + " >'" + o + "' 2>'" + e + "'").c_str());
        out = readAll(o);
        err = readAll(e);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    ff_test::ScopedEnv home_{"FACETFORGE_HOME", path("home")};
};

}  // namespace ffdev_command
