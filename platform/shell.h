#pragma once

namespace plat {

// Asks the desktop to open a file or web address with its usual application (`xdg-open`, found
// on PATH). The target is handed over as one argument, never through a shell, so nothing in it
// is interpreted. Returns at once: 0 when xdg-open was started, -1 when it could not be
// (missing, not executable, empty target).
int openWithDesktop(const char* target);

// Moves a file or folder tree into the user's trash (trashFolder(), freedesktop layout: the
// entry under files/, its original path and deletion time in info/<name>.trashinfo). Links are
// moved as links. True on success; on failure the path stays where it was.
bool moveToTrash(const char* path);
// The same for an entry that stands in for another: it goes into the trash under the name of
// originalPath and is recorded as coming from there (a replaced folder that was first moved
// aside), so that the trash shows and restores it where the user had it.
bool moveToTrashAs(const char* path, const char* originalPath);

}  // namespace plat
