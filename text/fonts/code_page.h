#pragma once

#include <cstdint>
#include <vector>

namespace velloran {

// Windows code page 1252 (codes 128 to 255) to Mac OS Roman as it stood before the euro sign
// (0xDB is the currency sign); codes without a Mac OS Roman counterpart keep their value.
extern const uint8_t cp1252ToMacRoman[128];

// The Mac OS Roman code under which a Macintosh character map holds a Unicode character, going
// through code page 1252 for codes 128 and above; -1 when the character has no such code.
int macRomanCodeOf(uint32_t unicode);
// macRomanCodeOf of every code from 0 to last, at its index: made from the few characters that
// have a code rather than by a search for each of the thousands of codes.
std::vector<int16_t> macRomanCodesUpTo(uint32_t last);

}  // namespace velloran
