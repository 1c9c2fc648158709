#include "project/user_bevel_libraries.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/folders.h"
#include "core/gathered_notices.h"
#include "core/global_settings.h"
#include "geometry/input_profile2.h"
#include "objects/profile_i.h"
#include "project/version_signature.h"
#include "scene/scene_x.h"
#include "text/illustrator/ai_parser.h"

namespace user_bevel_libraries_detail {

constexpr char kUserEdgeStylesName[] = "UserEdgeStyles";
constexpr char kUserDrawnBevelsName[] = "UserDrawnBevelsStyles";
constexpr char kUserDrawnBevelsFile[] = "Velloran User-Drawn Bevels";

// folder/name as a string of any length; empty when the folder's own path was cut (it names some
// other folder), so that nothing is read from or written to the wrong place.
std::string inFolder(const FilePath& folder, const char* name) {
    if (folder.isTruncated() || folder.isEmpty()) return std::string();
    return std::string(folder.c_str()) + "/" + name;
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace user_bevel_libraries_detail

using namespace user_bevel_libraries_detail;

UserBevelLibraries::UserBevelLibraries()
    : userEdgeStyles_(std::make_unique<SceneX>(kUserEdgeStylesName)),
      userDrawnBevels_(std::make_unique<SceneX>(kUserDrawnBevelsName)) {}

UserBevelLibraries::~UserBevelLibraries() = default;

std::string UserBevelLibraries::userDrawnBevelsPath() {
    FilePath folder;
    appDataFolder(folder);
    return inFolder(folder, kUserDrawnBevelsFile);
}

bool UserBevelLibraries::rescanUserEdgeStyles() {
    userEdgeStyles_ = std::make_unique<SceneX>(kUserEdgeStylesName);
    FilePath libraries;
    librariesFolder(libraries, kProductName, nullptr, false);
    const std::string folder = inFolder(libraries, "Custom Edges");
    if (folder.empty()) return true;
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_directory(ec)) files.push_back(entry.path().string());
    }
    // The file system's order is arbitrary; the menus number the edges in name order.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        importEdgeStyle(file.c_str());
    return true;
}

void UserBevelLibraries::importEdgeStyle(const char* path) {
    if (path == nullptr) return;
    AIParser parser(userEdgeStyles_.get());
    parser.setInputFile(path);
    if (!parser.parse(true, nullptr, false, false)) return;
    for (const auto& record : parser.results()) {
        if (record && record->profile != nullptr && record->profile->outline() != nullptr)
            record->profile->outline()->normalizeCurves();
    }
}

ProfileI* UserBevelLibraries::findUserEdgeStyle(const char* fileName) const {
    if (fileName == nullptr) return nullptr;
    for (int i = 0; i < userEdgeStyles_->profileCount(); ++i) {
        auto* profile = dynamic_cast<ProfileI*>(userEdgeStyles_->profile(i));
        if (profile != nullptr && fileNameOf(profile->filename().c_str()) == fileName)
            return profile;
    }
    return nullptr;
}

int UserBevelLibraries::loadUserDrawnBevels() {
    userDrawnBevels_ = std::make_unique<SceneX>(kUserDrawnBevelsName);
    fileKnown_ = true;
    const std::string path = userDrawnBevelsPath();
    AFileIO io(nullptr, false);
    if (path.empty() || io.openRead(path.c_str()) != 0) return 0;
    // A damaged file tells its lines in one notice.
    GatheredNotices notices(path);
    const int depth = io.stackDepth();
    io.pushObject(userDrawnBevels_.get());
    int result = 0;
    while (io.stackDepth() > depth && io.hasMore()) {
        commandErrorText[0] = 0;
        result = io.processNext();
        if (commandErrorText[0] != 0) alertMessage(commandErrorText);
        if (result != 0) break;
    }
    // The end of the input is no failure.
    return result == -3 ? 0 : result;
}

int UserBevelLibraries::writeUserBevelSettings() {
    // Without bevels the file is still written, empty, so that a deleted last bevel stays
    // deleted; but libraries that never read nor wrote the file know of no bevel to delete, and
    // an empty write would wipe the user's bevels. The file takes new contents only once whole.
    if (userDrawnBevels_->profileCount() == 0 && !fileKnown_) return 0;
    const std::string path = userDrawnBevelsPath();
    const bool saveMode = gAsciiSaveMode;
    gAsciiSaveMode = true;
    AFileIO io(nullptr, false);
    int result = path.empty() ? -1 : io.openWrite(path.c_str());
    for (int i = 0; result == 0 && i < userDrawnBevels_->profileCount(); ++i)
        result = userDrawnBevels_->profile(i)->writeObject(&io);
    // Closing replaces the old file, and only when every write succeeded.
    if (io.closeWrite() != 0) result = -1;
    gAsciiSaveMode = saveMode;
    if (result == 0) {
        fileKnown_ = true;
        return 0;
    }
    const std::string text = std::string("\rUnable to open '") + kUserDrawnBevelsFile +
                             "' file for writing.\r\rSettings may not be saved properly.";
    alertMessage(text.c_str());
    return -1;
}

void UserBevelLibraries::loadOnce() {
    if (loaded_) return;
    loaded_ = true;
    rescanUserEdgeStyles();
    loadUserDrawnBevels();
}

UserBevelLibraries& userBevelLibraries() {
    static UserBevelLibraries libraries;
    return libraries;
}
