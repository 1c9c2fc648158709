#pragma once

#include <string>

// One installed font face as text attributes and screen metrics need it.
struct InstalledFontFace {
    int kind = 0;  // FontFileType: 0 Type 1, 1 TrueType, 2 OpenType
    std::string fullName;
    std::string faceName;  // the name that selects the face for screen metrics
    std::string filePath;
    int weight = 400;
    bool italic = false;
};

// What text blocks and attributes need of the installed-font list and the text manager. The
// installed-font list fills these hooks when it starts; an empty hook (null) means the service
// is absent and the safe answer given with it is taken.
struct TextServices {
    // Entries in the installed-font list (absent: 0).
    int (*installedFontCount)() = nullptr;
    // The first entry whose full name equals the name, or 0 with found false when none does
    // (absent: 0, found false).
    int (*findInstalledFont)(const char* name, bool* found) = nullptr;
    // The entry at the index, or none (absent: none).
    const InstalledFontFace* (*installedFont)(int index) = nullptr;
    // Builds the installed-font list when it does not exist yet, without forcing a rescan and
    // without a menu (absent: nothing).
    void (*ensureFontList)() = nullptr;
    // The entry that stands in for a font that is not installed, with what the user is told
    // about it; message empty when nothing is to be said (absent: entry 0, nothing said).
    int (*substituteFont)(const char* name, std::string* message) = nullptr;
};

// The process-wide hooks; main thread only.
TextServices& textServices();

// The hooks' answers with their fallbacks.
int installedFontCount();
int installedFontIndex(const char* name, bool* found = nullptr);
const InstalledFontFace* installedFontAt(int index);
void ensureInstalledFontList();

// The entry a font name is used with: the font's own when installed, else its stand-in. The
// message about a stand-in is shown (alertMessage) once per name; substituted tells whether the
// entry stands in for the name.
int installedFontForUse(const char* name, bool* substituted = nullptr);
// Forgets which names were reported, so that each is reported again on its next use.
void forgetFontSubstitutionNotices();
