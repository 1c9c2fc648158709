#include "core/folders.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/a_file.h"
#include "core/dyn_array.h"
#include "core/path_utils.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/shell.h"
#include "platform/user_folders.h"
#include "platform/version.h"

namespace folders_detail {

constexpr const char* kMakerName = "Velloran";
constexpr const char* kLibrariesName = "Libraries";
constexpr const char* kSupportFolderName = "Support Files - Do not edit";
constexpr const char* kProbeFileName = "_test file";
constexpr const char* kOnlineDocsBase = "https://www.velloran.com/online_docs/";
// Bytes moved per read and write when copying a file.
constexpr int32_t kCopyChunk = 1 << 20;

// The executable's folder, worked out once.
const std::string& executableFolder() {
    static const std::string folder = [] {
        // The program is always a plain executable, so its folder is simply the one
        // holding it.
        const std::string exe = plat::executablePath();
        const std::size_t slash = exe.rfind('/');
        return slash == std::string::npos ? std::string() : exe.substr(0, slash);
    }();
    return folder;
}

// Attempts at a free name for a folder set aside.
constexpr int kMaxSiblingTries = 1000;

// A free name beside path, hidden so that no library listing takes it for a folder of its own.
std::string freeSibling(const std::string& path, const char* tag) {
    const std::size_t slash = path.rfind('/');
    const std::string parent =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    for (int n = 1; n <= kMaxSiblingTries; ++n) {
        std::string candidate = parent + "/." + base + tag + std::to_string(n);
        if (!plat::pathExists(candidate.c_str())) return candidate;
    }
    return {};
}

void seed(const std::string& source, const std::string& destination, bool refresh,
          std::vector<std::string>& problems) {
    const bool present = plat::pathExists(destination.c_str());
    // An existing library folder is never touched without refresh.
    if (present && !refresh) return;
    if (!plat::isFolder(source.c_str())) {
        if (refresh) problems.push_back("The factory folder '" + source + "' is missing.");
        return;
    }
    // The shipped copy is made whole beside the user's folder before anything of it moves.
    const std::string staged = freeSibling(destination, ".restoring-");
    if (staged.empty() || !plat::copyFolderTree(source.c_str(), staged.c_str(), problems)) {
        if (!staged.empty()) plat::removeTree(staged.c_str());
        problems.push_back("'" + destination + "' was left as it was.");
        return;
    }
    if (!present) {
        if (!plat::movePath(staged.c_str(), destination.c_str())) {
            plat::removeTree(staged.c_str());
            problems.push_back("Unable to create '" + destination + "'.");
        }
        return;
    }
    const std::string aside = freeSibling(destination, ".replaced-");
    if (aside.empty() || !plat::movePath(destination.c_str(), aside.c_str())) {
        plat::removeTree(staged.c_str());
        problems.push_back("Unable to replace '" + destination + "'; it was left as it was.");
        return;
    }
    if (!plat::movePath(staged.c_str(), destination.c_str())) {
        // The user's folder goes back where it was.
        plat::movePath(aside.c_str(), destination.c_str());
        plat::removeTree(staged.c_str());
        problems.push_back("Unable to replace '" + destination + "'; it was left as it was.");
        return;
    }
    if (!plat::moveToTrashAs(aside.c_str(), destination.c_str()))
        problems.push_back("The replaced folder could not be moved to the Trash; it was kept as '" +
                           aside + "'.");
}

}  // namespace folders_detail

FilePath& appDataFolder(FilePath& out, const char* item) {
    out.assignNormalized(plat::configFolder().c_str());
    out.append(folders_detail::kMakerName);
    createSubFolder(out, nullptr);
    if (item) out.append(item);
    return out;
}

FilePath& librariesFolder(FilePath& out, const char* name, const char* sub, bool create) {
    out.assignNormalized(plat::documentsFolder().c_str());
    if (name) {
        out.append(folders_detail::kMakerName);
        if (create) createSubFolder(out, nullptr);
        DynString named;
        nameWithVersion(name, named, std::strcmp(name, folders_detail::kLibrariesName) != 0);
        out.append(named.c_str());
        if (create) createSubFolder(out, nullptr);
    }
    if (sub) out.append(sub);
    return out;
}

DynString& nameWithVersion(const char* source, DynString& destination, bool withVersion) {
    destination = source ? source : "";
    if (withVersion) {
        destination.append(" ");
        destination.append(DynString(plat::programVersion().major).c_str());
    }
    return destination;
}

FilePath& programFolder(FilePath& out, const char* item, const char* subFolder) {
    const char* overrideDir = std::getenv("FACETFORGE_PROGRAM_DIR");
    const std::string folder =
        overrideDir && *overrideDir ? std::string(overrideDir) : folders_detail::executableFolder();
    out.assignNormalized(folder.c_str());
    if (folder.empty() || !item) return out;
    if (subFolder) out.append(subFolder);
    out.append(item);
    return out;
}

FilePath& supportFilesFolder(FilePath& out, const char* item) {
    return programFolder(out, item, folders_detail::kSupportFolderName);
}

DynString& versionedItemName(DynString& out, const char* productName, const char* item) {
    out = folders_detail::kMakerName;
    out.append(" ");
    out.append(productName ? productName : "");
    out.append(" ");
    out.append(DynString(plat::programVersion().major).c_str());
    out.append(" ");
    out.append(item ? item : "");
    return out;
}

DynString& onlineDocsUrl(const char* page, DynString& out) {
    out = folders_detail::kOnlineDocsBase;
    out.append(page ? page : "");
    out.append("/");
    out.append(DynString(plat::programVersion().major).c_str());
    out.append(".");
    out.append(DynString(plat::programVersion().minor).c_str());
    for (int i = 0; i < out.length(); ++i) {
        if (out[i] == ' ') out[i] = '_';
    }
    return out;
}

std::vector<std::string> setUpUserFolders(const char* productName, bool refreshSwatches,
                                          bool overwriteWorkspaces, bool /*unusedFlag*/,
                                          bool refreshGradients, bool overwritePrefs) {
    std::vector<std::string> problems;
    if (!canWriteLibrariesFolder(productName)) {
        FilePath libraries;
        librariesFolder(libraries, productName, nullptr, true);
    }
    for (const char* folder : kSwatchLibraryFolders)
        seedLibraryFolder(productName, folder, nullptr, nullptr, refreshSwatches, &problems);
    seedLibraryFolder(productName, kCustomEdgesFolder, nullptr, nullptr, false, &problems);
    seedLibraryFolder(productName, kGradientLibraryFolder, nullptr, nullptr, refreshGradients,
                      &problems);
    // Each kind of animation preset on its own: a user who saved presets of one kind before any
    // were shipped still receives the other's.
    for (const char* kind : kAnimationPresetKinds) {
        FilePath shipped;
        supportFilesFolder(shipped, kAnimatorPresetsFolder);
        shipped.append(kind);
        if (shipped.isTruncated() || !plat::isFolder(shipped.c_str())) continue;
        FilePath user;
        librariesFolder(user, folders_detail::kLibrariesName, kAnimatorPresetsFolder, true);
        createSubFolder(user, nullptr);
        user.append(kind);
        seedLibraryFolder(productName, kind, &shipped, &user, false, &problems);
    }

    struct Item {
        const char* name;
        bool overwrite;
    };
    const Item items[] = {{"Button Workspaces", overwriteWorkspaces},
                          {"System Workspaces", overwriteWorkspaces},
                          {"User Workspaces", overwriteWorkspaces},
                          {"Prefs", overwritePrefs}};
    for (const Item& item : items) {
        DynString name;
        versionedItemName(name, productName, item.name);
        FilePath user;
        appDataFolder(user, name.c_str());
        FilePath shipped;
        supportFilesFolder(shipped, name.c_str());
        if (user.isTruncated() || shipped.isTruncated()) {
            problems.push_back(std::string("The path of '") + name.c_str() + "' is too long.");
            continue;
        }
        seedFile(shipped.c_str(), user.c_str(), item.overwrite, problems);
    }
    return problems;
}

void seedLibraryFolder(const char* productName, const char* folderName, const FilePath* source,
                       const FilePath* destination, bool refresh,
                       std::vector<std::string>* problems) {
    FilePath src;
    FilePath dst;
    if (source) {
        src = *source;
    } else {
        supportFilesFolder(src, folderName);
    }
    if (destination) {
        dst = *destination;
    } else {
        librariesFolder(dst, productName, folderName, true);
    }
    std::vector<std::string> mine;
    std::vector<std::string>& out = problems ? *problems : mine;
    if (src.isTruncated() || dst.isTruncated()) {
        out.push_back(std::string("The path of '") + (folderName ? folderName : "") +
                      "' is too long.");
        return;
    }
    folders_detail::seed(src.c_str(), dst.c_str(), refresh, out);
}

void seedFile(const char* source, const char* destination, bool overwrite,
              std::vector<std::string>& problems) {
    if (!overwrite && plat::pathExists(destination)) return;
    if (!fileExists(source)) {
        if (overwrite)
            problems.push_back(std::string("The factory file '") + source + "' is missing.");
        return;
    }
    // A complete copy or none: the user's file stays as it was when the copy fails.
    if (!copyFile(source, destination))
        problems.push_back(std::string("Unable to copy '") + source + "' to '" + destination +
                           "'.");
}

bool canWriteLibrariesFolder(const char* productName) {
    FilePath probePath;
    librariesFolder(probePath, productName, folders_detail::kProbeFileName, false);
    AFile probe(probePath);
    if (probe.create(0, 0, 0) != 0) return false;
    const bool ok = probe.close() == 0;
    plat::removeFile(probePath.c_str());
    return ok;
}

std::unique_ptr<FilePath> folderEntryAt(const char* folder, int n, bool* folderFound) {
    std::string name;
    if (!plat::folderEntry(folder, n, name, folderFound)) return nullptr;
    auto entry = std::make_unique<FilePath>();
    joinPath(folder, *entry, name.c_str());
    return entry;
}

std::unique_ptr<FilePath> folderEntryAt(const FilePath& folder, int n, bool* folderFound) {
    if (folder.isTruncated()) {
        if (folderFound) *folderFound = false;
        return nullptr;
    }
    std::string name;
    if (!plat::folderEntry(folder.c_str(), n, name, folderFound)) return nullptr;
    auto entry = std::make_unique<FilePath>();
    joinPath(folder, *entry, name.c_str());
    return entry;
}

void deleteFolderContents(const char* folder) {
    plat::removeFolderContents(folder);
}

void deleteFolderContents(const FilePath& folder) {
    if (!folder.isTruncated()) deleteFolderContents(folder.c_str());
}

int deleteFileOrFolder(const char* path) {
    if (plat::pathExists(path)) plat::removeTree(path);
    return 0;
}

int deleteFileOrFolder(const FilePath& path) {
    if (path.isTruncated()) return -1;
    return deleteFileOrFolder(path.c_str());
}

bool copyFile(const char* source, const char* destination) {
    if (!source || !destination) return false;
    if (cstrEquals(source, destination)) return true;
    AFile in(source);
    if (in.openRead(0) != 0) return false;
    AFile out(destination);
    if (out.create(0, 0, 0) != 0) return false;
    const uint32_t expected = in.size();
    uint32_t copied = 0;
    std::vector<char> buffer(static_cast<std::size_t>(folders_detail::kCopyChunk));
    for (;;) {
        const int32_t n = in.read(buffer.data(), folders_detail::kCopyChunk);
        if (n <= 0) break;
        if (out.write(buffer.data(), n) != n) {
            out.reset();  // drops the unfinished copy; the old destination stays
            return false;
        }
        copied += static_cast<uint32_t>(n);
    }
    if (copied != expected) {
        out.reset();
        return false;
    }
    return out.close() == 0;
}

bool copyFile(const FilePath& source, const FilePath& destination) {
    if (source.isTruncated() || destination.isTruncated()) return false;
    return copyFile(source.c_str(), destination.c_str());
}
