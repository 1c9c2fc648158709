#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace plat {

namespace file_system_detail {

// Deeper trees are left alone rather than holding one descriptor per level
// without bound.
constexpr int kMaxTreeDepth = 256;

// Shipped library folders nest a few levels; anything deeper is taken for a fault.
constexpr int kMaxCopyDepth = 32;

bool copyTreeAt(const std::filesystem::path& source, const std::filesystem::path& destination,
                int depth, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::create_directory(destination, ec) || ec) {
        problems.push_back("Unable to create the folder '" + destination.string() + "'.");
        return false;
    }
    std::vector<std::string> names;
    fs::directory_iterator it(source, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) {
        problems.push_back("Unable to read the folder '" + source.string() + "'.");
        return false;
    }
    // The same order on every file system, so that what a failure left out is known.
    std::sort(names.begin(), names.end());
    bool whole = true;
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '.') continue;
        const fs::path from = source / name;
        const fs::path to = destination / name;
        const fs::file_status status = fs::symlink_status(from, ec);
        if (ec) {
            problems.push_back("Unable to read '" + from.string() + "'.");
            whole = false;
        } else if (fs::is_directory(status)) {
            if (depth + 1 >= kMaxCopyDepth) {
                problems.push_back("The folder '" + from.string() + "' is nested too deeply.");
                whole = false;
            } else if (!copyTreeAt(from, to, depth + 1, problems)) {
                whole = false;
            }
        } else if (fs::is_regular_file(status)) {
            if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec) {
                std::error_code ignored;
                fs::remove(to, ignored);
                problems.push_back("Unable to copy '" + from.string() + "'.");
                whole = false;
            }
        }
        // Links, devices, pipes and sockets are no part of a copied tree.
    }
    return whole;
}

// Names in an open folder, without "." and "..". The folder's descriptor stays
// the caller's.
bool listNames(int dirFd, std::vector<std::string>& names) {
    const int dupFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dupFd < 0) return false;
    DIR* dir = ::fdopendir(dupFd);
    if (!dir) {
        ::close(dupFd);
        return false;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return true;
}

// Deletes every entry of the open folder. Entries are looked at without
// following links, and sub-folders are opened with O_NOFOLLOW, so a link
// swapped in meanwhile is not entered.
bool removeContentsAt(int dirFd, int depth) {
    if (depth > kMaxTreeDepth) return false;
    std::vector<std::string> names;
    if (!listNames(dirFd, names)) return false;
    bool ok = true;
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub =
                ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                ok = false;
                continue;
            }
            const bool subOk = removeContentsAt(sub, depth + 1);
            ::close(sub);
            if (!subOk || ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    return ok;
}

// A trailing '/' would make the system resolve a final link; without it the link itself is
// what the path names.
std::string withoutTrailingSlashes(const char* path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

}  // namespace file_system_detail

bool pathExists(const char* path) {
    struct stat st {};
    return path && *path && ::lstat(path, &st) == 0;
}

bool isFolder(const char* path) {
    struct stat st {};
    return path && *path && ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const char* path) {
    return path && *path && ::mkdir(path, 0777) == 0;
}

bool makeFolders(const char* path) {
    if (!path || !*path) return false;
    struct stat st {};
    if (::stat(path, &st) == 0) return S_ISDIR(st.st_mode);
    std::string p = path;
    for (std::size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        const std::string part = p.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool movePath(const char* from, const char* to) {
    if (!from || !*from || !to || !*to) return false;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace flag: check first (not atomic, the best
    // they allow).
    if (pathExists(to)) return false;
    return ::rename(from, to) == 0;
}

bool removeFile(const char* path) {
    return path && *path && ::unlink(path) == 0;
}

bool removeEmptyFolder(const char* path) {
    return path && *path && ::rmdir(path) == 0;
}

bool removeFolderContents(const char* path) {
    if (!path || !*path) return false;
    // A link to a folder is not entered: its target is not ours to empty.
    const std::string p = file_system_detail::withoutTrailingSlashes(path);
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = file_system_detail::removeContentsAt(fd, 0);
    ::close(fd);
    return ok;
}

bool removeTree(const char* path) {
    if (!path || !*path) return false;
    const std::string p = file_system_detail::withoutTrailingSlashes(path);
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return ::unlink(p.c_str()) == 0;
    const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = file_system_detail::removeContentsAt(fd, 0);
    ::close(fd);
    return ::rmdir(p.c_str()) == 0 && ok;
}

bool copyFolderTree(const char* source, const char* destination,
                    std::vector<std::string>& problems) {
    if (!source || !*source || !destination || !*destination) {
        problems.push_back("No folder was named to copy.");
        return false;
    }
    return file_system_detail::copyTreeAt(source, destination, 0, problems);
}

bool folderEntry(const char* folder, int n, std::string& name, bool* folderOpened) {
    name.clear();
    DIR* dir = folder && *folder ? ::opendir(folder) : nullptr;
    if (folderOpened) *folderOpened = dir != nullptr;
    if (!dir) return false;
    bool found = false;
    int index = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (++index == n) {
            name = e->d_name;
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string currentFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    if (!::getcwd(buffer.data(), buffer.size())) return std::string();
    std::string s = buffer.data();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

}  // namespace plat
