#pragma once

#include <span>
#include <string>
#include <vector>

// The libraries the program links or loads, with their licences as the copyright files of their
// Debian packages state them. It is compiled in, so that the About window can show it on a
// machine without those files; a test checks it against what the program really links.
struct LinkedLibrary {
    const char* name;
    // The Debian binary packages that install it, separated by blanks.
    const char* packages;
    const char* licence;
};

// The program's own licence.
inline constexpr char kProgramLicence[] = "GPL-3.0-or-later";

std::span<const LinkedLibrary> linkedLibraries();

// The entry that lists the Debian package, or null.
const LinkedLibrary* linkedLibraryOfPackage(const std::string& package);

// Two lines a library, "name: licence" and its packages, in table order, for the About window.
std::vector<std::string> licenceTableLines();
