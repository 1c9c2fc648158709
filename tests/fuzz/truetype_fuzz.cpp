// Feeds arbitrary bytes to the TrueType reader as a whole font file, with a character list and
// without one, then scales the records into outlines. A damaged font may give fewer or empty
// glyphs but must never read outside the file, loop or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "core/byte_stream.h"
#include "text/fonts/font.h"
#include "text/fonts/truetype_font_parser.h"

namespace truetype_fuzz {

void readFont(const uint8_t* data, size_t size, bool withList) {
    static const uint8_t kNothing = 0;
    DynArray<uint32_t> list;
    for (const int code : {0x20, 0x41, 0x61, 0xC9, 0xE9, 0x263A, 0xFFFF})
        list.append(static_cast<uint16_t>(code));
    velloran::Font font(true, kFontTrueType, "Fixture Sans", "", withList ? &list : nullptr);
    velloran::TrueTypeFontParser parser(&font);
    ByteStream stream(size > 0 ? data : &kNothing, static_cast<int32_t>(size));
    parser.parseSfnt(stream);
    font.scaleGlyphs();
    // Outlines are built when asked for.
    for (int slot = 0; slot < font.slotCount(); ++slot)
        (void)font.slotOutline(slot);
    for (const int code : {0x20, 0x41, 0xE9, 0x100})
        (void)font.advanceWidth(static_cast<uint16_t>(code));
}

}  // namespace truetype_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    truetype_fuzz::readFont(data, size, true);
    truetype_fuzz::readFont(data, size, false);
    return 0;
}
