/*
 * Resolves a glyph name by cutting off a dot suffix, then trying two hexadecimal spellings, then a
 * binary search of a constant table. A spelling that fails to parse or gives no valid character
 * falls through to the next step. No state is kept between calls.
 */
#include "text/fonts/glyph_name_codes.h"

#include <algorithm>
#include <iterator>

namespace velloran {

namespace {

struct NameCode {
    std::string_view name;
    uint32_t code;
};

// Must be sorted by name in ascending byte order, or listedCode's binary search misses entries.
constexpr NameCode kNames[] = {
#include "text/fonts/glyph_name_codes_table.inc"
};

// The value of count upper-case hexadecimal digits at the start of text, or -1.
int64_t hexValue(std::string_view text, size_t count) {
    if (text.size() < count) return -1;
    int64_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isCharacter(int64_t code) {
    // Also refuses hexValue's -1, so callers need no separate failure test.
    return code >= 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

uint32_t listedCode(std::string_view name) {
    const auto* end = std::end(kNames);
    const auto* at =
        std::lower_bound(std::begin(kNames), end, name,
                         [](const NameCode& e, std::string_view n) { return e.name < n; });
    return at != end && at->name == name ? at->code : 0;
}

}  // namespace

uint32_t unicodeOfGlyphName(std::string_view name, bool& variant) {
    variant = false;
    // A suffix after a dot that is not the first character makes a variant.
    const size_t dot = name.find('.', 1);
    const std::string_view base = dot == std::string_view::npos ? name : name.substr(0, dot);
    variant = dot != std::string_view::npos;
    if (base.size() == 7 && base.substr(0, 3) == "uni") {
        const int64_t code = hexValue(base.substr(3), 4);
        if (isCharacter(code)) return static_cast<uint32_t>(code);
    }
    // Four to six digits: "u1F600" gives 0x1F600. A failed "uniXXXX" also gets here, but its 'n'
    // is no digit.
    if (base.size() >= 5 && base.size() <= 7 && base[0] == 'u') {
        const int64_t code = hexValue(base.substr(1), base.size() - 1);
        if (isCharacter(code)) return static_cast<uint32_t>(code);
    }
    const uint32_t code = listedCode(base);
    // A suffix on an unknown base makes no variant.
    if (code == 0) variant = false;
    return code;
}

}  // namespace velloran
