#pragma once

namespace plat {

// The program's own version, set by the build; it feeds the version signature of project files.
struct ProgramVersion {
    int major;
    int minor;
};

constexpr ProgramVersion programVersion() {
    return {FF_VERSION_MAJOR, FF_VERSION_MINOR};
}

}  // namespace plat
