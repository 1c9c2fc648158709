#pragma once

// The commands' output files are written under a temporary name beside them and take their own
// name only once whole: a command that fails or is stopped leaves no cut file, and an older file
// of that name stays as it was until it is replaced.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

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

// The system's reason why a file cannot be written at path (its folder missing or no folder,
// no permission, a read-only or full file system), found by creating the temporary file it would
// be written under; empty when nothing stands in the way. Writers that fail report only that
// they failed: this says why.
inline std::string systemWriteReason(const std::string& path) {
    const std::string probe = partialPath(path);
    errno = 0;
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (f == nullptr) return errno != 0 ? std::strerror(errno) : std::string();
    std::fclose(f);
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    const std::filesystem::path folder = std::filesystem::absolute(path, ec).parent_path();
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (!ec && space.available == 0) return std::strerror(ENOSPC);
    return std::string();
}

// The failure's own words and the system's reason, each once.
inline std::string withSystemReason(const std::string& path, const std::string& why) {
    const std::string reason = systemWriteReason(path);
    if (reason.empty() || why.find(reason) != std::string::npos) return why;
    // The file layer's guess for any failed create gives way to the system's own reason.
    return why.empty() || why == "no such file" ? reason : why + ": " + reason;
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
