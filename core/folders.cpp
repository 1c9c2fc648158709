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
// Support folders nested deeper than this are not seeded (guards against link
// loops).
constexpr int kMaxSeedDepth = 32;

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

void seed(const char* productName, const char* folderName, const FilePath* source,
          const FilePath* destination, bool refresh, int depth) {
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
    if (src.isTruncated() || dst.isTruncated() || depth > kMaxSeedDepth) return;

    if (refresh) {
        shellDelete(dst, false);
        plat::removeEmptyFolder(dst.c_str());
    }
    // An existing library folder is never touched without refresh.
    if (!createSubFolder(dst, nullptr) && !refresh) return;

    DynArray<FilePath> folders;
    for (int n = 1;; ++n) {
        const std::unique_ptr<FilePath> entry = folderEntryAt(src, n, nullptr);
        if (!entry) break;
        char name[FilePath::kMaxNameLength + 1];
        entry->fileName(name, sizeof name);
        if (name[0] == 0 || name[0] == '.') continue;
        AFile probe(*entry);
        if (probe.openRead(0) == 0) {
            probe.close();
            FilePath target;
            joinPath(dst, target, name);
            copyFile(*entry, target);
        } else if (plat::isFolder(entry->c_str())) {
            // A link to a folder is not a folder here, so a link loop is never walked.
            folders.append(*entry);
        }
    }
    for (const FilePath& folder : folders) {
        char name[FilePath::kMaxNameLength + 1];
        folder.fileName(name, sizeof name);
        FilePath target;
        joinPath(dst, target, name);
        seed(productName, folderName, &folder, &target, refresh, depth + 1);
    }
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

void setUpUserFolders(const char* productName, bool refreshSwatches, bool overwriteWorkspaces,
                      bool /*unusedFlag*/, bool refreshGradients, bool overwritePrefs) {
    if (!canWriteLibrariesFolder(productName)) {
        FilePath libraries;
        librariesFolder(libraries, productName, nullptr, true);
    }
    seedLibraryFolder(productName, "Velloran Swatches", nullptr, nullptr, refreshSwatches);
    seedLibraryFolder(productName, "Velloran Environments", nullptr, nullptr, refreshSwatches);
    seedLibraryFolder(productName, "Velloran Maps", nullptr, nullptr, refreshSwatches);
    seedLibraryFolder(productName, "Custom Edges", nullptr, nullptr, false);
    seedLibraryFolder(productName, "Velloran Gradients", nullptr, nullptr, refreshGradients);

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
        if (item.overwrite || !fileExists(user)) {
            FilePath shipped;
            supportFilesFolder(shipped, name.c_str());
            copyFile(shipped, user);
        }
    }
}

void seedLibraryFolder(const char* productName, const char* folderName, const FilePath* source,
                       const FilePath* destination, bool refresh) {
    folders_detail::seed(productName, folderName, source, destination, refresh, 0);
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
