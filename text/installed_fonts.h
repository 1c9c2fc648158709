#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/dyn_string.h"
#include "platform/system_fonts.h"

// One installed font face. The separator and missing-favourite entries of the font menu are
// zeroed entries (kind 0, weight 0).
struct InstalledFont {
    int kind = 0;          // FontFileType: 1 TrueType, 2 OpenType
    int id = 0;            // 1-based order of registration
    std::string filePath;  // '/' separators
    std::string faceName;  // the face name that selects the font for screen text
    int weight = 0;        // 400 unless the style words say otherwise
    bool italic = false;
    std::string fullName;     // as the system registers it, without its type marker
    std::string displayName;  // fullName without a trailing plain-style word
    int groupSize = 0;        // on a family's first entry: how many further entries belong to it
    int menuId = 0;           // command id in the font menu (position + 1)
    // A Type 1 font's metrics files found beside its outline file when it was listed: the font
    // metrics (.afm, else .pfm) and the font information (.inf); empty when there was none.
    std::array<std::string, 2> furtherFiles;
};

// The program-wide list of installed fonts, empty until first built. It is used on the main
// thread only; a listing started on its thread is waited for and taken in here.
std::vector<InstalledFont>& installedFontList();

// Lists and prepares the installed fonts on a thread of their own, so that a start goes on with
// other work meanwhile; the list's first use waits for them. Nothing when the list is already
// made or being made, or when no thread can be had (the list is then made when first built).
void startInstalledFontListing();

// Where the installed fonts are listed from: the system's (fontconfig) unless a test hands its
// own source; null goes back to the system's. The source must outlive its use.
void setInstalledFontSource(const plat::SystemFontSource* source);
const plat::SystemFontSource& installedFontSource();

// The first entry whose fullName equals name; 0 and found false when none does.
int findInstalledFont(const char* name, bool* found = nullptr);
// The same search, -1 when nothing matches.
int findInstalledFontByName(const DynString& name);

// A font looked up for use: the entry itself when installed, otherwise the entry that stands
// in for it, with a message saying so.
struct InstalledFontChoice {
    int index = 0;             // entry of the installed-font list (0 when the list is empty)
    bool found = false;        // the named font itself is installed
    bool substituted = false;  // another installed font stands in for it
    std::string message;       // empty when found; otherwise what the user is told
};

// Looks the name up; a missing font is replaced by the installed font the system would draw
// with for that name (for "Times New Roman" a Times-like serif), else by its default serif,
// else by the first entry.
InstalledFontChoice findInstalledFontOrFallback(const char* name);

// Font files the program was given by path, outside the installed ones: their faces follow the
// installed entries in the program-wide list, now and whenever it is built again. Only a regular
// file named as a font file (.ttf, .otf, .ttc, .pfa, .pfb, .t1) that reads as one and holds a
// face named faceName is taken (a path from a scene file is outside input); a Type 1 file's face
// is named by type1FaceName. All the file's faces are added; true when faceName is then listed.
bool addFontFile(const std::string& path, const std::string& faceName);
// The name a Type 1 font file gives its face (its /FullName), or the file's name when its clear
// text names none: the one name a scene saves the file's face under and finds it by again.
std::string type1FaceName(const std::string& path);
// Forgets the added files; the list keeps their entries until it is built again.
void forgetAddedFontFiles();

// Appends the installed TrueType and OpenType faces of the source (the system's by default) to
// the list; the list stays as it is when the source's file list cannot be read. A file that opens
// but whose structure is damaged is left out. The program-wide list gets the added files' faces
// after the system's.
void enumerateInstalledFonts();
void enumerateInstalledFonts(const plat::SystemFontSource& source,
                             std::vector<InstalledFont>& list);

// Display names, the byte-order sort and the family groups of a freshly enumerated list.
// busyStep, when given, is called at every 25th entry of the grouping pass.
void prepareInstalledFonts(std::vector<InstalledFont>& list, void (*busyStep)(void*) = nullptr,
                           void* busyContext = nullptr);

// fullName without a trailing "Plain", "Regular", "Standard" or "Roman" (only from a longer
// name; the space or hyphen before the word stays).
std::string removePlainWords(const std::string& fullName);
// The family part of a display name: trailing style words removed. keepHyphen is set for
// TrueType and OpenType entries; other names are first cut before their last hyphen.
std::string familyNameOf(const std::string& displayName, bool keepHyphen);
// The rest of the display name after the family name; "Plain" when nothing is left.
std::string styleNameOf(const std::string& displayName, const std::string& familyName);
