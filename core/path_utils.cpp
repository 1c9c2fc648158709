/*
 * Joins, tests, creates, renames and deletes paths, and edits names in place in C strings. Disk
 * work goes to the plat:: functions; the code here decides which arguments may reach them. Most
 * FilePath overloads check for a cut path and then forward to the const char* overload, which
 * holds the actual logic. joinPath is the exception: it returns true in every case, so its result
 * says nothing about whether the path was cut.
 */
#include "core/path_utils.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/shell.h"

bool joinPath(const char* folder, FilePath& out, const char* component) {
    out.assignNormalized(folder);
    out.append(component);
    return true;
}

bool joinPath(const FilePath& folder, FilePath& out, const char* component) {
    out = folder;  // keeps a cut folder marked as cut
    out.append(component);
    return true;
}

bool fileExists(const char* path) {
    return plat::pathExists(path);
}

bool fileExists(const FilePath& path) {
    return !path.isTruncated() && fileExists(path.c_str());
}

bool createSubFolder(const char* path, const char* name) {
    if (!path) return false;
    if (!name) return plat::makeFolder(path);
    const std::string full = std::string(path) + '/' + name;
    return plat::makeFolder(full.c_str());
}

bool createSubFolder(const FilePath& path, const char* name) {
    return !path.isTruncated() && createSubFolder(path.c_str(), name);
}

int renameFile(const char* path, FilePath& newPath) {
    // Both refusals come before newPath is touched; once past them, newPath stays normalised even
    // when the move fails.
    if (!path || newPath.isTruncated()) return -1;
    // Normalised before the move: here a '\\' is an ordinary name character, so moving first
    // would leave newPath naming some other file.
    newPath.assignNormalized(newPath.c_str());
    return plat::movePath(path, newPath.c_str()) ? 0 : -1;
}

int renameFile(const FilePath& path, FilePath& newPath) {
    if (path.isTruncated()) return -1;
    return renameFile(path.c_str(), newPath);
}

bool isMovFile(const char* path) {
    if (!path) return false;
    const std::size_t n = std::strlen(path);
    // The length test keeps path + n - 4 inside the string: "a.mov" has n = 5 and is compared from
    // offset 1.
    return n >= 4 && std::memcmp(path + n - 4, ".mov", 4) == 0;
}

bool shellDelete(const char* path, bool permanent) {
    if (!path || !*path || !plat::pathExists(path)) return false;
    return permanent ? plat::removeTree(path) : plat::moveToTrash(path);
}

bool shellDelete(const FilePath& path, bool permanent) {
    return !path.isTruncated() && shellDelete(path.c_str(), permanent);
}

void makeSafeMaterialName(char* name, int capacity) {
    if (!name || capacity < 1) return;
    for (int i = 0; i < capacity && name[i]; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // c is never 0 here, which matters because strchr would match the list's own terminator.
        // As an unsigned char, a byte such as 0xE9 compares as 233, not as a negative number.
        const bool bad = (i == 0 && c == '.') || std::strchr("\\/:*?\"<>|", c) != nullptr ||
                         c < 0x20 || c > 0x7F;
        if (bad) name[i] = '_';
    }
    static const char* const kReserved[] = {"defaultMtl", "defaultObjXStyle", "defaultProfileI"};
    for (const char* reserved : kReserved) {
        if (std::strcmp(name, reserved) == 0) {
            static const char kReplacement[] = "Pick_A_Different_Name";
            // The replacement has 21 characters; a capacity of 8 gives n = 7, so "Pick_A_" is
            // copied and the terminator goes to index 7, the last byte.
            const int n = std::min(capacity - 1, static_cast<int>(sizeof kReplacement) - 1);
            std::memcpy(name, kReplacement, static_cast<std::size_t>(n));
            name[n] = 0;
            return;
        }
    }
}

void stripFileExtension(char* name) {
    if (!name) return;
    char* dot = std::strrchr(name, '.');
    // "a.b.c" becomes "a.b", while ".mov" stays whole.
    if (dot && dot != name) *dot = 0;
}

char* copyCString(char* destination, const char* source) {
    if (!destination) return destination;
    if (!source) source = "";
    // memmove allows source and destination to overlap; the + 1 carries the terminator.
    std::memmove(destination, source, std::strlen(source) + 1);
    return destination;
}

int cstrEquals(const char* a, const char* b) {
    // With at least one null, the pointers are equal only when both are null.
    if (!a || !b) return a == b ? 1 : 0;
    return std::strcmp(a, b) == 0 ? 1 : 0;
}
