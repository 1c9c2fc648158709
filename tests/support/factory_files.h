#pragma once

// The factory files the program is delivered with (support/ in the sources), seen by a test as
// a program sees them: a program folder whose "Support Files - Do not edit" is that folder.
// Needs FF_SUPPORT_DIR (tests/CMakeLists.txt gives it to the test programs that use this).

#include <filesystem>
#include <string>

namespace factory_files {

inline const std::string kSupportDir = FF_SUPPORT_DIR;
inline constexpr char kSupportFolderName[] = "Support Files - Do not edit";

// The factory material swatches, as committed.
inline std::string materialSwatchFolder() {
    return kSupportDir + "/Velloran Swatches/Material Swatches";
}

// Makes programDir a program folder holding the factory files; true when it could.
inline bool makeProgramFolder(const std::string& programDir) {
    std::error_code ec;
    std::filesystem::create_directories(programDir, ec);
    std::filesystem::create_directory_symlink(kSupportDir, programDir + "/" + kSupportFolderName,
                                              ec);
    return !ec;
}

}  // namespace factory_files
