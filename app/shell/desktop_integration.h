#pragma once

#include <string>

// The desktop's knowledge of the program, written only when the user asks for it (the
// --install-desktop-entry option), never at start-up: a desktop entry that opens files with the
// program that wrote it (by its absolute path: a built program is seldom on PATH), the program's
// icon in the hicolor theme and the six document file types, all under the user's own data
// folder, followed by an update of the user's desktop and type databases.

struct DesktopInstallResult {
    // Empty on success; otherwise what went wrong, naming the file or the tool.
    std::string error;
    std::string desktopFile;  // the entry written (applications/facetforge.desktop)
    std::string mimeFile;     // the types written (mime/packages/facetforge.xml)
    std::string iconFolder;   // the theme the icon went into (icons/hicolor)
    bool ok() const { return error.empty(); }
};

// The user's data folder as the desktop reads it: $XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share. The program's own folder override does not apply: the desktop would not
// look there.
std::string desktopDataFolder();

// The texts written, for the files and their tests. The entry starts the program at that path.
std::string desktopEntryText(const std::string& programPath);
std::string mimeInfoText();

// The program path as an argument of the entry's Exec key: quoted when it holds a character the
// desktop would read otherwise, '%' doubled, and escaped as the key's string value requires.
std::string desktopExecArgument(const std::string& programPath);

// Writes the files for the running program (each under a temporary name first, so an older one
// stays whole until the new one is) and runs update-mime-database and update-desktop-database on
// the user's folders (found on PATH, run without a shell).
DesktopInstallResult installDesktopEntry();

// The --install-desktop-entry option: installs, says on standard output which files it wrote (or
// on standard error what failed) and gives the program's exit status, 0 or 1.
int runInstallDesktopEntry();
