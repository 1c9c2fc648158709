#pragma once

#include "core/file_path.h"

// Small path and string helpers. The overloads taking a FilePath refuse a path that was cut to
// fit its buffer (FilePath::isTruncated) and report failure instead of acting on another path.

// Copies folder into out, then appends component; true.
bool joinPath(const char* folder, FilePath& out, const char* component);
bool joinPath(const FilePath& folder, FilePath& out, const char* component);

// True when path names an existing file or folder (a dangling link counts as existing).
bool fileExists(const char* path);
bool fileExists(const FilePath& path);

// Creates path/name, or path itself when name is null; only the last level. True when the
// folder was created, false when that failed or it existed already.
bool createSubFolder(const char* path, const char* name);
bool createSubFolder(const FilePath& path, const char* name);

// Moves path to newPath (fails when newPath exists); newPath is normalised first and keeps that
// form.
// 0 on success, -1 on failure.
int renameFile(const char* path, FilePath& newPath);
int renameFile(const FilePath& path, FilePath& newPath);

// True when path ends in exactly ".mov".
bool isMovFile(const char* path);

// Deletes a file or a whole folder tree: into the user's trash, or for good when permanent.
// Symbolic links inside the tree are removed as links; what they point at stays. True on
// success.
bool shellDelete(const char* path, bool permanent);
bool shellDelete(const FilePath& path, bool permanent);

// Makes name usable as a file name, in place: a leading '.', \ / : * ? " < > | and bytes outside
// 0x20-0x7F become '_'; the names of the built-in default members become
// "Pick_A_Different_Name". capacity is the size of the name's buffer; the replacement name is
// cut to it.
void makeSafeMaterialName(char* name, int capacity);

// Cuts name at its last '.', unless that '.' is its first character.
void stripFileExtension(char* name);

// strcpy that returns destination; a null source gives the empty string.
char* copyCString(char* destination, const char* source);
// 1 when a and b are equal byte for byte, else 0 (two nulls are equal).
int cstrEquals(const char* a, const char* b);
