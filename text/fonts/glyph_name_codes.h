#pragma once

#include <cstdint>
#include <string_view>

namespace velloran {

// The Unicode character a PostScript glyph name stands for: a name of the standard glyph lists
// ("eacute", "Euro", "a20"), "uniXXXX" or "uXXXX" to "uXXXXXX" (upper-case hexadecimal). A name
// with a suffix after a dot ("a.sc", "one.oldstyle") is a variant of the character its first part
// stands for, and variant is set. 0 for a name that stands for none.
uint32_t unicodeOfGlyphName(std::string_view name, bool& variant);

}  // namespace velloran
