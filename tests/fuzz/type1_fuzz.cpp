// Feeds arbitrary bytes to the Type 1 reader as a whole font file (ASCII or segmented binary),
// then scales the records into outlines. A damaged file may give an error text or fewer glyphs
// but must never read outside the bytes, loop or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "text/fonts/font.h"
#include "text/fonts/type1_font_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    velloran::Font font(true, kFontType1, "Fixture", "", nullptr);
    font.status = 0;  // the empty path reported that it cannot be opened
    velloran::Type1FontParser parser(&font);
    parser.parseBytes(data, static_cast<int32_t>(size));
    font.scaleGlyphs();
    // Outlines are built when asked for.
    for (int slot = 0; slot < font.slotCount(); ++slot)
        (void)font.slotOutline(slot);
    return 0;
}
