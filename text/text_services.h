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
};

// The process-wide hooks; main thread only.
TextServices& textServices();

// The hooks' answers with their fallbacks.
int installedFontCount();
int installedFontIndex(const char* name, bool* found = nullptr);
const InstalledFontFace* installedFontAt(int index);
void ensureInstalledFontList();
