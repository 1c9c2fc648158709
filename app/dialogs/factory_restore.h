#pragma once

#include <string>
#include <vector>

// Puts the user's copies of the program's library folders, workspace files and "Prefs" file back
// to the copies shipped in the support files. A replaced folder is never lost on the way: the
// shipped folder is first copied whole beside the user's one, the two are then swapped, and only
// then does the old folder go to the trash (under its own name). A copy that fails leaves the
// user's folder as it was. Entries are looked at without following links: regular files and
// folders are copied, links, hidden names (leading ".") and anything else are left out.

// What went wrong, one line per problem ("\r"-free), in the order met.
using RestoreProblems = std::vector<std::string>;

// The library folders, as their factory copies name them.
inline constexpr const char* kSwatchFolders[] = {"Velloran Swatches", "Velloran Environments",
                                                 "Velloran Maps"};
inline constexpr const char* kCustomEdgesFolder = "Custom Edges";
// The workspace files, each under the program's versioned item name.
inline constexpr const char* kWorkspaceItems[] = {"Button Workspaces", "System Workspaces",
                                                  "User Workspaces"};

// Copies the folder tree at source into destination, which must not exist yet (it is created).
// Problems are added for entries that cannot be read or copied and for folders nested past a
// sane depth; the rest is copied. True when nothing went wrong.
bool copyFactoryTree(const std::string& source, const std::string& destination,
                     RestoreProblems& problems);

// One library folder from source to destination. With replace the shipped copy takes the place
// of the user's folder (copy beside, swap, old one to the trash); without it the folder is copied
// only when the user has none yet. A failed copy changes nothing of the user's folder. A missing
// shipped folder is a problem only when it was asked for.
void restoreLibraryFolder(const std::string& source, const std::string& destination, bool replace,
                          RestoreProblems& problems);

// One file: with replace, or when the user has none, the shipped file is copied over it (a
// complete copy or nothing). A missing shipped file is a problem only when it was asked for.
void restoreFactoryFile(const std::string& source, const std::string& destination, bool replace,
                        RestoreProblems& problems);

// The whole restore in the program's folders: the libraries folder made when missing; the three
// swatch folders (replaced with swatches), "Custom Edges" (only ever created), the gradient
// preset folder (replaced with gradients); the three workspace files (replaced with workspaces)
// and "Prefs" (replaced with prefs); what is missing is created from the shipped copies in any
// case. The third flag is not read. The problems met, empty on success.
RestoreProblems restoreFactoryFiles(bool swatches, bool workspaces, bool unused, bool gradients,
                                    bool prefs);

// The notice that lists the problems of a restore (at most a few lines of them).
std::string restoreProblemsText(const RestoreProblems& problems);
