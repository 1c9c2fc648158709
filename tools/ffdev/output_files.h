#pragma once

// The commands' output files are written under a temporary name beside them and take their own
// name only once whole: a command that fails or is stopped leaves no cut file, and an older file
// of that name stays as it was until it is replaced.

#include <cctype>
#include <string>

#include "platform/whole_file.h"

namespace ffdev_output {

// The temporary name an output is written under, in the output's folder.
inline std::string partialPath(const std::string& path) {
    return plat::partialFilePath(path);
}

// Writes the output through write(temporary path) and moves it over path; false (the temporary
// file removed) when writing or the move failed, with the move's reason in why when given.
template <typename Write>
bool writeWhole(const std::string& path, Write write, std::string* why = nullptr) {
    return plat::writeFileWhole(
        path, [&write](const std::string& partial) { return static_cast<bool>(write(partial)); },
        why);
}

// Whether the name ends in ".png" (in any case): the pictures are written as PNG whatever the
// name says.
inline bool namesPngFile(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

}  // namespace ffdev_output
