#pragma once

#include <string>

namespace plat {

// The folder for temporary files: TMPDIR when it names a folder, else /tmp. No trailing '/'.
std::string temporaryFolder();

// Creates a new empty file, readable and writable by the user only, whose name is prefix followed
// by characters chosen so that no existing file is replaced (an exclusive create). folder empty:
// temporaryFolder(). True with the file's path in path; false (path empty) when none could be
// made.
bool createUniqueFile(const std::string& folder, const std::string& prefix, std::string& path);

}  // namespace plat
