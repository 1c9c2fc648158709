/*
 * Helpers that let font tests find font files, list character codes and load a font's unscaled
 * records.
 */
#pragma once

#include <sys/stat.h>

#include <string>

#include "core/dyn_array.h"
#include "text/fonts/font.h"

namespace font_test {

inline std::string fixture(const char* name) {
    return std::string(FF_TEST_DATA_DIR) + "/fonts/" + name;
}

// True for a directory too; any stat failure, such as a denied search permission, reads as
// missing.
inline bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The font's glyph records as read, before scaling.
inline velloran::Font readRecords(const std::string& path, DynArray<uint32_t>* list,
                                  FontFileType type = kFontTrueType, const char* name = "") {
    return velloran::Font(true, type, name, path.c_str(), list);
}

// Takes 16-bit codes, widened to the 32-bit elements readRecords expects.
inline DynArray<uint32_t> codes(std::initializer_list<uint16_t> list) {
    DynArray<uint32_t> out;
    for (uint16_t c : list)
        out.append(c);
    return out;
}

}  // namespace font_test
