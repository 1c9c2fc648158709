/*
 * Maps swatch names to files in the libraries folder and reads, writes, renames and deletes those
 * files. Paths are built by libraryFilePath, which returns an empty string when the libraries
 * folder is not there, and the other functions treat that as no file or as a failure. Different
 * swatch names can lead to the same file name, so the name list compares both. Library files are
 * written beside their target and moved over it at the end.
 */
#include "project/libraries/swatch_library_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "core/a_file_io.h"
#include "core/alert_message.h"
#include "core/folders.h"
#include "project/version_signature.h"

namespace swatch_library_files_detail {

// Limit in bytes for one file name, extension included.
constexpr size_t kMaxFileName = 255;

std::string swatchPath(const char* folder, const SwatchKind& kind, const std::string& name) {
    const std::string file = swatchFileName(name, kind.extension);
    return libraryFilePath(folder, kind.subFolder, file.c_str());
}

// Uses lstat, so a symbolic link is not followed and does not count as a regular file.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace swatch_library_files_detail

using namespace swatch_library_files_detail;

// Builds the path and creates the subfolder when one is given. Just that last level is created, so
// the folder above it must exist. A failure to create it is not reported here and shows when the
// file is opened.
std::string libraryFilePath(const char* folder, const char* subFolder, const char* fileName) {
    FilePath libraries;
    librariesFolder(libraries, kProductName, nullptr, true);
    std::error_code ec;
    if (!std::filesystem::is_directory(libraries.c_str(), ec)) return {};
    std::string path = libraries.c_str();
    path += "/";
    path += folder;
    if (subFolder != nullptr) {
        path += "/";
        path += subFolder;
        std::filesystem::create_directory(path, ec);
    }
    return path + "/" + fileName;
}

// Replaces slashes and control characters by underscores, and puts one in front of an empty name
// or a leading dot. So "a/b" becomes "a_b" and ".x" becomes "_.x". The result is not unique: a
// swatch really called "a_b" gets the same file.
std::string swatchFileName(const std::string& name, const char* extension) {
    std::string safe = name;
    for (char& c : safe) {
        if (c == '/' || (static_cast<unsigned char>(c) < 0x20)) c = '_';
    }
    if (safe.empty() || safe[0] == '.') safe.insert(safe.begin(), '_');
    const size_t room = kMaxFileName - std::strlen(extension);
    if (safe.size() > room) {
        // The byte at cut is the first one dropped. If it continues a character, cut moves back to
        // that character's start. With a 4-byte extension room is 251, and a three-byte character
        // at 250 to 252 is dropped whole by cutting at 250.
        size_t cut = room;
        // Never inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80)
            --cut;
        safe.resize(cut);
    }
    return safe + extension;
}

std::vector<std::string> readSwatchNameList(const char* folder, const SwatchKind& kind) {
    const std::string index = libraryFilePath(folder, kind.subFolder, kind.indexName);
    if (index.empty()) return {};
    return readSwatchNameListIn(index.substr(0, index.find_last_of('/')), kind);
}

// Takes the names in index order first, then adds swatch files that the index does not mention,
// sorted by file name. A missing index or folder just contributes nothing.
std::vector<std::string> readSwatchNameListIn(const std::string& directory,
                                              const SwatchKind& kind) {
    std::vector<std::string> names;
    std::unordered_set<std::string> listed;  // names, and the file names they are kept under
    auto add = [&](const std::string& name) {
        const std::string file = swatchFileName(name, kind.extension);
        // Also refuses a name whose file is already taken: after "a/b", the name "a_b" would stand
        // for the same file.
        if (listed.count(name) != 0 || listed.count(file) != 0) return;
        listed.insert(name);
        listed.insert(file);
        names.push_back(name);
    };
    std::ifstream in(directory + "/" + kind.indexName, std::ios::binary);
    if (in) {
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        size_t start = 0;
        while (start < text.size()) {
            // Accepts line ends of either kind. A "\r\n" pair gives an empty piece between its two
            // characters, which the length test skips.
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string::npos) end = text.size();
            if (end > start) add(text.substr(start, end - start));
            start = end + 1;
        }
    }
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec))
        files.push_back(it->path().filename().string());
    // Directories are listed in no fixed order, so sorting keeps the result the same from one call
    // to the next.
    std::sort(files.begin(), files.end());
    const size_t extension = std::strlen(kind.extension);
    for (const std::string& file : files) {
        if (file.empty() || file[0] == '.' || file == kind.indexName) continue;
        if (file.size() <= 4 || file.compare(file.size() - extension, extension, kind.extension))
            continue;
        // The file of an indexed name is not added again under its changed spelling, such as "a_b"
        // for "a/b".
        if (listed.count(file) != 0) continue;
        add(file.substr(0, file.size() - extension));
    }
    return names;
}

// Writes one name per line and stops at the first failed write. Returns 0, or -1 after an alert.
int writeSwatchIndex(const char* folder, const SwatchKind& kind,
                     const std::vector<std::string>& names) {
    const std::string path = libraryFilePath(folder, kind.subFolder, kind.indexName);
    AFileIO io(nullptr, false);
    int result = path.empty() ? -1 : io.openWrite(path.c_str());
    for (size_t i = 0; result == 0 && i < names.size(); ++i) {
        const std::string line = names[i] + "\n";
        result = io.writeBytes(line.data(), static_cast<int>(line.size())) < 0 ? -1 : 0;
    }
    // Closed even after a failed write. A close error counts too, but does not replace an earlier
    // one.
    const int closed = path.empty() ? -1 : io.closeWrite();
    if (result == 0) result = closed;
    if (result != 0) {
        std::string text = "\rUnable to write the swatch index:\r";
        text += path.empty() ? kind.indexName : path;
        const std::string reason = io.failureReason();
        if (!reason.empty()) text += "\r\r" + reason;
        alertMessage(text.c_str());
        return -1;
    }
    return 0;
}

// A file that is already gone counts as deleted. Links and folders are left alone and give -1.
int deleteSwatchFile(const char* folder, const SwatchKind& kind, const std::string& name) {
    const std::string path = swatchPath(folder, kind, name);
    struct stat info {};
    if (path.empty() || ::lstat(path.c_str(), &info) != 0) return 0;
    if (!S_ISREG(info.st_mode)) return -1;
    // The file may vanish between the check and this call, which is a success as well.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : -1;
}

// Refuses to overwrite. It also returns -1 when both names lead to the same file, as with "a/b"
// and "a_b", because the target then exists.
int renameSwatchFile(const char* folder, const SwatchKind& kind, const std::string& oldName,
                     const std::string& newName) {
    const std::string from = swatchPath(folder, kind, oldName);
    const std::string to = swatchPath(folder, kind, newName);
    if (!isRegularFile(from) || to.empty()) return -1;
    std::error_code ec;
    // Looks at the link itself, so even a link that points nowhere blocks the new name.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return -1;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : -1;
}

bool swatchFileExists(const char* folder, const SwatchKind& kind, const std::string& name) {
    return isRegularFile(swatchPath(folder, kind, name));
}

// Writes through the given function into a partial file and renames it over the target once
// writing and closing have both succeeded. Until then an existing file at path stays as it was. On
// failure reason holds the text to show, except for an empty path, where it stays empty.
int saveLibraryFile(const std::string& path, CommandEnabler* root,
                    const std::function<int(CommandIO*)>& write, std::string& reason) {
    reason.clear();
    if (path.empty()) return -1;
    // The writer's own temporary file: a writer that gives up leaves no trace and no loss.
    const std::string partial = path + ".saving";
    AFileIO io(root, false);
    int result = io.openWrite(partial.c_str());
    if (result == 0) result = write(&io);
    const int closed = io.closeWrite();
    if (result == 0 && closed == 0 && std::rename(partial.c_str(), path.c_str()) == 0) return 0;
    reason = io.failureReason();
    // If writing and closing went well, the rename is what failed, and the system error explains
    // it.
    if (reason.empty() && result == 0 && closed == 0) reason = std::strerror(errno);
    std::error_code ec;
    // An error here is ignored, since the partial file may not exist when opening it failed.
    std::filesystem::remove(partial, ec);
    return -1;
}
