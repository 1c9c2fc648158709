#pragma once

#include <string>
#include <vector>

namespace plat {

// File-system operations on paths. Nothing here follows a symbolic link when it deletes: a link
// is removed as a link and what it points at stays.

// True when the path names an entry (a file, a folder, or a link, even a dangling one).
bool pathExists(const char* path);
// True when the path names a folder (a link to a folder is not one).
bool isFolder(const char* path);
// Creates one folder level; false when it failed or already existed.
bool makeFolder(const char* path);
// Creates the folder and any missing parents (mode 0700 for the ones made); true when the
// folder exists afterwards.
bool makeFolders(const char* path);
// Moves from to to; fails when to exists.
bool movePath(const char* from, const char* to);
// Deletes a file or link (not a folder).
bool removeFile(const char* path);
// Deletes an empty folder.
bool removeEmptyFolder(const char* path);
// Deletes everything inside a folder (not one named through a link); true when all of it went.
bool removeFolderContents(const char* path);
// Deletes a file, a link, or a folder with everything in it; true when all of it went.
bool removeTree(const char* path);
// The n-th entry (1-based, in the file system's order, "." and ".." included) of a folder.
// folderOpened tells whether the folder could be read at all.
bool folderEntry(const char* folder, int n, std::string& name, bool* folderOpened);
// Copies the folder tree at source into destination, which must not exist yet (it is made).
// Entries are looked at without following links, in name order: regular files and folders are
// copied; links, names beginning with "." and anything else are left out, so a link loop is never
// walked. Each entry that cannot be read or copied, and each folder nested past a sane depth, adds
// a line to problems and the rest goes on. True when nothing went wrong.
bool copyFolderTree(const char* source, const char* destination,
                    std::vector<std::string>& problems);
// The working folder, without a trailing '/'; empty when unknown.
std::string currentFolder();

}  // namespace plat
