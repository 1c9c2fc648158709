#pragma once

// Which installed face stands in for a missing serif font depends on the machine's fonts
// (Nimbus Roman, Liberation Serif, DejaVu Serif, ...): tests check the rule, not one outcome.

#include <gtest/gtest.h>

#include <string>

#include "platform/system_fonts.h"
#include "text/installed_fonts.h"

namespace installed_serif {

// The entry is the face the system sets text asked for in `missing` in (or its serif face when
// it names no listed file), and that face is not one of the system's sans-serif or monospace
// faces.
inline ::testing::AssertionResult isTheSystemsSerifStandIn(const char* missing, int index) {
    const std::vector<InstalledFont>& list = installedFontList();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return ::testing::AssertionFailure() << "entry " << index << " of " << list.size();
    const InstalledFont& used = list[static_cast<size_t>(index)];
    const plat::SystemFontSource& source = plat::systemFontSource();
    auto fileFor = [&](const char* name) {
        plat::FontSubstitute file;
        return source.substituteFor(name, file) ? file.filePath : std::string();
    };
    auto listed = [&](const std::string& path) {
        for (const InstalledFont& e : list)
            if (e.filePath == path) return true;
        return false;
    };
    std::string expected = fileFor(missing);
    if (!listed(expected)) expected = fileFor("serif");
    if (used.filePath != expected)
        return ::testing::AssertionFailure() << used.fullName << " (" << used.filePath
                                             << ") is not the system's choice " << expected;
    if (used.fullName == missing)
        return ::testing::AssertionFailure() << "the missing font itself was chosen";
    for (const char* other : {"sans-serif", "monospace"})
        if (used.filePath == fileFor(other))
            return ::testing::AssertionFailure() << used.fullName << " is the " << other << " face";
    for (const char* word : {"Sans", "Mono"})
        if (used.fullName.find(word) != std::string::npos)
            return ::testing::AssertionFailure() << used.fullName << " is no serif";
    return ::testing::AssertionSuccess() << used.fullName;
}

}  // namespace installed_serif
