#pragma once

// The scratch file through which the fuzz targets feed their input to the file stream.

#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace fuzz_scratch {

// Creates an empty file after a mkstemp template ("/tmp/name_XXXXXX") and answers its path. A
// target makes one and writes every input over it.
inline std::string newScratchFile(const char* templ) {
    std::string path = templ;
    const int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
    return path;
}

}  // namespace fuzz_scratch
