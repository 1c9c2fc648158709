#pragma once

// The character codes a font maps, as FreeType lists them: the set our font readers are compared
// over. Codes past the Basic Multilingual Plane are left out, as the readers' code lists hold
// 16-bit codes.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

#include "core/dyn_array.h"

namespace freetype_codes {

inline std::vector<uint16_t> mappedCodes(FT_Face face) {
    std::vector<uint16_t> out;
    FT_UInt gid = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &gid); gid != 0;
         c = FT_Get_Next_Char(face, c, &gid)) {
        if (c <= 0xFFFF) out.push_back(static_cast<uint16_t>(c));
    }
    return out;
}

// Empty when FreeType cannot open the file.
inline std::vector<uint16_t> mappedCodes(const char* path) {
    std::vector<uint16_t> out;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return out;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) == 0) {
        out = mappedCodes(face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return out;
}

// The codes as a font's code list.
inline DynArray<uint32_t> codeList(const std::vector<uint16_t>& codes) {
    DynArray<uint32_t> list;
    list.reserve(static_cast<int>(codes.size()));
    for (uint16_t c : codes)
        list.append(c);
    return list;
}

}  // namespace freetype_codes
