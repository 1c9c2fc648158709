#pragma once

#include <cstdint>

namespace velloran {

// Windows code page 1252 (codes 128 to 255) to Mac OS Roman as it stood before the euro sign
// (0xDB is the currency sign); codes without a Mac OS Roman counterpart keep their value.
extern const uint8_t cp1252ToMacRoman[128];

// The Mac OS Roman code under which a Macintosh character map holds a Unicode character, going
// through code page 1252 for codes 128 and above; -1 when the character has no such code.
int macRomanCodeOf(uint32_t unicode);

}  // namespace velloran
