// Feeds arbitrary bytes to the CFF reader as a "CFF " table (the bytes stand at table offset 0),
// with a character map of the first glyphs, then scales the records into outlines. A damaged
// table may give fewer or empty glyphs but must never read outside the bytes, loop or allocate
// without bound.

#include <cstddef>
#include <cstdint>

#include "core/byte_stream.h"
#include "text/fonts/cff_font_reader.h"
#include "text/fonts/font.h"
#include "text/fonts/truetype_font_parser.h"

namespace cff_fuzz {

void readTable(const uint8_t* data, size_t size) {
    static const uint8_t kNothing = 0;
    DynArray<uint32_t> list;
    for (uint16_t code = 0; code < 48; ++code)
        list.append(code);
    velloran::Font font(true, kFontOpenType, "Fixture Sans", "", &list);
    velloran::TrueTypeFontParser parser(&font);
    // Glyph numbers past the count, and a count past the table's glyphs, are tried too.
    parser.numGlyphs = 40;
    for (int k = 0; k < font.charList.count(); ++k)
        parser.charMap.append(static_cast<uint32_t>(k));
    ByteStream stream(size > 0 ? data : &kNothing, static_cast<int32_t>(size));
    CffFontReader reader(&parser);
    if (reader.readTable(stream, 0)) reader.readGlyphs(stream);
    font.scaleGlyphs();
    // Outlines are built when asked for.
    for (int slot = 0; slot < font.slotCount(); ++slot)
        (void)font.slotOutline(slot);
}

}  // namespace cff_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    cff_fuzz::readTable(data, size);
    return 0;
}
