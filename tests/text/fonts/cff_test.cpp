/*
 * Checks the CFF glyph reader in two ways: against FreeType's outlines of installed fonts, and
 * against small CFF tables assembled byte by byte. For a real font, findCff locates the table and
 * Harness feeds it to the reader; the resulting glyph records and FreeType's glyphs are both
 * turned into cubic_oracle::Contours and compared exactly. For a built table, a CffLayout goes
 * through buildCff, which computes the offsets, and readGlyphs returns the contours to hold
 * against expected points. The later tests feed refused, truncated and altered tables through the
 * same path, where a false result or mere survival is what counts.
 */
#include "text/fonts/cff_font_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_stream.h"
#include "tests/text/fonts/cubic_outline_oracle.h"
#include "text/fonts/font.h"
#include "text/fonts/truetype_font_parser.h"

namespace cff_test {

using Bytes = std::vector<uint8_t>;

// The comparisons need these fonts installed: a missing file reads as empty and is reported as a
// failure, not skipped.
const char* const kUrwDir = "/usr/share/fonts/opentype/urw-base35/";
const char* const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// A file that cannot be opened gives an empty vector, which the caller has to check before
// indexing into it.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a big-endian number without a bounds check, so at + 3 must lie inside the bytes. Each byte
// is widened to unsigned before its shift; as a plain int, a high first byte would be shifted into
// the sign bit.
uint32_t be32(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}
uint32_t be16(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 8) | b[at + 1];
}

// The "CFF " table offset and glyph count of face `face` of an OpenType file or collection,
// walked here so that the CFF reader is tested on its own.
struct SfntFace {
    // Stays -1 when the face has no CFF table, which compareWithFreeType catches by asking for an
    // offset above 0.
    int32_t cffOffset = -1;
    int32_t numGlyphs = 0;
    int32_t unitsPerEm = 1000;
};

// Walks the table directory of one face. It trusts the offsets it reads, so it suits whole font
// files, not damaged ones. The face number matters only for a collection; a single font has its
// directory at 0.
SfntFace findCff(const Bytes& file, uint32_t face) {
    SfntFace out;
    size_t dir = 0;
    if (file.size() >= 16 && be32(file, 0) == 0x74746366)  // "ttcf"
        dir = be32(file, 12 + 4 * face);
    // The directory holds the table count at byte 4 and 16-byte records from byte 12, each with
    // its tag first and its offset at byte 8. Offsets count from the start of the file, in a
    // collection too, so dir is not added to them.
    const uint32_t tables = be16(file, dir + 4);
    for (uint32_t i = 0; i < tables; ++i) {
        const size_t rec = dir + 12 + 16 * i;
        const uint32_t tag = be32(file, rec);
        const uint32_t offset = be32(file, rec + 8);
        if (tag == 0x43464620) out.cffOffset = static_cast<int32_t>(offset);  // "CFF "
        // The tags are "maxp", with the glyph count at byte 4, and below it "head", with the units
        // per em at byte 18.
        if (tag == 0x6D617870) out.numGlyphs = static_cast<int32_t>(be16(file, offset + 4));
        if (tag == 0x68656164) out.unitsPerEm = static_cast<int32_t>(be16(file, offset + 18));
    }
    return out;
}

// A parser whose character map lists the given glyphs, feeding the CFF reader directly.
struct Harness {
    // Declared before the parser, which is built with a pointer to it; members are constructed in
    // the order of declaration.
    velloran::Font font;
    velloran::TrueTypeFontParser parser{&font};

    // The tests expect one glyph record per listed glyph, in list order, so record k belongs to
    // glyphs[k] and not to glyph number k.
    Harness(int32_t numGlyphs, const std::vector<uint32_t>& glyphs) {
        parser.numGlyphs = numGlyphs;
        for (uint32_t g : glyphs)
            parser.charMap.append(g);
    }
    // Has to be set before read, which hands it to the reader ahead of the table.
    int32_t unitsPerEm = 1000;

    bool read(const Bytes& data, int32_t offset) {
        // An empty vector's data() may be null, so a table of no bytes is passed as a valid
        // pointer with length 0.
        static const uint8_t kNothing = 0;
        ByteStream stream(data.empty() ? &kNothing : data.data(),
                          static_cast<int32_t>(data.size()));
        CffFontReader reader(&parser);
        reader.setUnitsPerEm(unitsPerEm);
        // Glyphs are read only after the table was accepted; a refusal leaves the font without
        // records from this call.
        if (!reader.readTable(stream, offset)) return false;
        return reader.readGlyphs(stream);
    }
};

// Compares every listed glyph with FreeType; answers the number compared.
int compareWithFreeType(const std::string& path, uint32_t face, int32_t step) {
    // The checks here are EXPECT, not ASSERT, because gtest's fatal assertions need a function
    // returning void. Where going on makes no sense the function returns 0, which also fails the
    // caller's minimum count.
    const Bytes file = readFile(path);
    EXPECT_FALSE(file.empty()) << path;
    if (file.empty()) return 0;
    const SfntFace sfnt = findCff(file, face);
    EXPECT_GT(sfnt.cffOffset, 0) << path;
    std::vector<uint32_t> glyphs;
    // Takes glyph 0 and every step-th after it: 65535 glyphs with step 13 give 5042, the last
    // being 65533.
    for (int32_t g = 0; g < sfnt.numGlyphs; g += step)
        glyphs.push_back(static_cast<uint32_t>(g));
    Harness h(sfnt.numGlyphs, glyphs);
    h.unitsPerEm = sfnt.unitsPerEm;
    EXPECT_TRUE(h.read(file, sfnt.cffOffset)) << path;
    EXPECT_EQ(h.font.glyphRecords.count(), static_cast<int>(glyphs.size()));

    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    // FreeType opens the file by path and picks the face itself, so the same face number must be
    // given here and to findCff.
    EXPECT_EQ(FT_New_Face(library, path.c_str(), face, &ftFace), 0);
    int compared = 0;
    int mismatches = 0;
    // Bounded by both counts: when the reader delivered fewer records than asked for, the count
    // check above has failed already and this loop must not index past the end.
    for (size_t k = 0; k < glyphs.size() && k < size_t(h.font.glyphRecords.count()); ++k) {
        cubic_oracle::Contours expected;
        // A glyph FreeType cannot load is a failure of its own and is not counted as compared.
        if (!cubic_oracle::fromFreeType(ftFace, glyphs[k], expected)) {
            ADD_FAILURE() << "FreeType cannot load glyph " << glyphs[k];
            continue;
        }
        const cubic_oracle::Contours ours =
            cubic_oracle::fromRecord(h.font.glyphRecords[static_cast<int>(k)]);
        ++compared;
        // The increment runs only for differing outlines, so all of them are counted but just the
        // first five are printed.
        if (ours != expected && ++mismatches <= 5) {
            ADD_FAILURE() << path << " glyph " << glyphs[k]
                          << "\n ours:     " << cubic_oracle::describe(ours)
                          << "\n FreeType: " << cubic_oracle::describe(expected);
        }
    }
    EXPECT_EQ(mismatches, 0) << path;
    // The face goes before the library, since FT_Done_FreeType also frees the faces still open and
    // would leave this pointer dangling.
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    return compared;
}

TEST(CffFontReader, EveryGlyphOfUrwFontsMatchesFreeType) {
    for (const char* name : {"NimbusSans-Regular.otf", "C059-Italic.otf"}) {
        SCOPED_TRACE(name);
        // The minimum count keeps the test from passing with little or nothing compared, as when
        // the glyph count is read as 0.
        EXPECT_GT(compareWithFreeType(std::string(kUrwDir) + name, 0, 1), 800);
    }
}

TEST(CffFontReader, CidKeyedCjkGlyphsMatchFreeType) {
    // Every 13th of the 65535 glyphs: all 18 Font DICTs and both subroutine kinds are met.
    EXPECT_GT(compareWithFreeType(kNotoCjk, 0, 13), 5000);
}

// The sweep over Debian's CFF fonts: masks after counter masks (CJK), fractional coordinates
// (Libertine, Latin Modern), flex and many subroutine levels; a few hundred glyphs each.
TEST(CffFontReader, GlyphsOfInstalledCffFontsMatchFreeType) {
    // The face number picks a font within a collection, and the step thins out the large fonts
    // while still leaving more than 150 glyphs to compare.
    const struct {
        const char* path;
        uint32_t face;
        int32_t step;
    } fonts[] = {
        {"/usr/share/fonts/opentype/linux-libertine/LinLibertine_R.otf", 0, 7},
        {"/usr/share/fonts/opentype/linux-libertine/LinBiolinum_RB.otf", 0, 7},
        {"/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf", 0, 3},
        {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf", 0, 3},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0, 23},
        {"/usr/share/fonts/opentype/inter/Inter-Regular.otf", 0, 7},
        {"/usr/share/fonts/opentype/dancingscript/DancingScript-Bold.otf", 0, 1},
        {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", 0, 327},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2, 331},
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.path);
        EXPECT_GT(compareWithFreeType(f.path, f.face, f.step), 150);
    }
}

// ---- Hand-built CFF tables ------------------------------------------------------------------

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a CFF INDEX: a two-byte count, the offset size 4, one offset more than there are items,
// then the data. The one-byte item 'T' gives 0 1, 4, 0 0 0 1, 0 0 0 2, 'T', 12 bytes in all. An
// empty INDEX is just its two count bytes. Because offsets always take four bytes, the size
// depends only on the number and sizes of the items, which buildCff relies on.
Bytes indexOf(const std::vector<Bytes>& items) {
    if (items.empty()) return {0, 0};
    Bytes out = {static_cast<uint8_t>(items.size() >> 8), static_cast<uint8_t>(items.size()), 4};
    // Offsets count from the byte before the data, so the first item is at 1.
    uint32_t offset = 1;
    auto put = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
    };
    put(offset);
    // Writes the end of each item, which is also the start of the next.
    for (const Bytes& item : items)
        put(offset += static_cast<uint32_t>(item.size()));
    for (const Bytes& item : items)
        out.insert(out.end(), item.begin(), item.end());
    return out;
}

// A DICT integer in its fixed five-byte form, so that sizes do not depend on values.
Bytes i29(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    return {29, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}

// A charstring integer.
Bytes n(int v) {
    // Values from -107 to 107 take one byte, v + 139; others take 28 and two bytes, so v must fit
    // in 16 signed bits. The one-byte form means the same in a DICT, which is why the Top DICT
    // entries use it too.
    if (v >= -107 && v <= 107) return {static_cast<uint8_t>(v + 139)};
    return {28, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// Operators come after their operands. The two-byte ones, 12 and a second byte, are spelt out
// where they are used.
const Bytes kRmoveto = {21}, kRlineto = {5}, kEndchar = {14}, kCallsubr = {10}, kCallgsubr = {29},
            kHstemhm = {18}, kHintmask = {19};

// A filled fdSubrs makes buildCff write a CID-keyed font. Some tests fill this struct by position,
// so the order of its members matters.
struct CffLayout {
    Bytes topExtra;  // DICT entries in front of CharStrings and Private
    std::vector<Bytes> charstrings;
    std::vector<Bytes> globalSubrs;
    std::vector<Bytes> localSubrs;
    std::vector<std::vector<Bytes>> fdSubrs;  // CID-keyed: local subroutines per Font DICT
    Bytes fdSelect;                           // CID-keyed: the FDSelect bytes
};

// The Top DICT holds offsets of parts that come after it, so its size must be known before its
// values are. It is built twice: once with zeros to measure it, then with the real offsets, which
// i29 writes in the same five bytes.
Bytes buildCff(const CffLayout& layout) {
    const Bytes header = {1, 0, 4, 4};
    const Bytes names = indexOf({Bytes{'T'}});
    const bool cid = !layout.fdSubrs.empty();
    auto topDict = [&](int32_t charStrings, int32_t privateSize, int32_t privateOffset,
                       int32_t fdArray, int32_t fdSelect) {
        // The operator 12 30 marks the font as CID-keyed and has to be the first in the Top DICT,
        // ahead of topExtra as well.
        Bytes d = cid ? cat({n(0), n(0), n(0), {12, 30}}) : Bytes();
        d = cat({d,
                 layout.topExtra,
                 i29(charStrings),
                 {17},
                 i29(privateSize),
                 i29(privateOffset),
                 {18}});
        if (cid) d = cat({d, i29(fdArray), {12, 36}, i29(fdSelect), {12, 37}});
        return d;
    };
    // The subroutine offset counts from the start of the Private DICT. That DICT is five bytes of
    // number and one of operator, so 6 points right behind it, where the subroutine INDEX is
    // placed. Without subroutines it holds only a default width of 0.
    auto privateDict = [](bool subrs) { return subrs ? cat({i29(6), {19}}) : Bytes{139, 20}; };
    const Bytes strings = indexOf({});
    const Bytes globals = indexOf(layout.globalSubrs);
    const Bytes charstrings = indexOf(layout.charstrings);
    const Bytes topPrivate = privateDict(!layout.localSubrs.empty());
    const Bytes locals = layout.localSubrs.empty() ? Bytes() : indexOf(layout.localSubrs);
    const size_t topSize = indexOf({topDict(0, 0, 0, 0, 0)}).size();
    // For a plain font with nothing extra this is 4 + 12 + 28 + 2 + 2 = 48: header, names, the
    // 17-byte Top DICT in its INDEX, and two empty INDEXes.
    const int32_t charStringsAt = static_cast<int32_t>(header.size() + names.size() + topSize +
                                                       strings.size() + globals.size());
    const int32_t privateAt = charStringsAt + static_cast<int32_t>(charstrings.size());
    int32_t at = privateAt + static_cast<int32_t>(topPrivate.size() + locals.size());
    // Font DICTs, then each one's Private DICT and subroutines, then FDSelect.
    const int32_t fdArrayAt = at;
    std::vector<Bytes> fdPrivates;
    // Measured with zeros like the Top DICT, because the Private DICTs whose offsets it stores lie
    // behind it.
    const size_t fdArraySize =
        indexOf(std::vector<Bytes>(layout.fdSubrs.size(), cat({i29(0), i29(0), {18}}))).size();
    at += cid ? static_cast<int32_t>(fdArraySize) : 0;
    std::vector<Bytes> fontDicts;
    Bytes fdTail;
    for (const auto& subrs : layout.fdSubrs) {
        const Bytes priv = cat({privateDict(true), indexOf(subrs)});
        // The size given is 6, the Private DICT alone; its subroutines follow it but are not part
        // of it. The offset is taken before at moves past both.
        fontDicts.push_back(cat({i29(6), i29(at), {18}}));
        fdTail = cat({fdTail, priv});
        at += static_cast<int32_t>(priv.size());
    }
    const int32_t fdSelectAt = at;
    // The order of the parts must match the sums above; a part moved or added here needs its
    // offset changed as well.
    return cat({header, names,
                indexOf({topDict(charStringsAt, static_cast<int32_t>(topPrivate.size()), privateAt,
                                 fdArrayAt, fdSelectAt)}),
                strings, globals, charstrings, topPrivate, locals,
                cid ? indexOf(fontDicts) : Bytes(), fdTail, layout.fdSelect});
}

// Reads glyphs 0 to count - 1 and joins their contours into one list, so glyph borders are lost;
// tests that need them use Harness directly. After a failed read it still returns whatever records
// were made, and only ok tells the two apart.
cubic_oracle::Contours readGlyphs(const Bytes& table, int32_t count, bool* ok = nullptr) {
    std::vector<uint32_t> glyphs;
    for (int32_t g = 0; g < count; ++g)
        glyphs.push_back(static_cast<uint32_t>(g));
    Harness h(count, glyphs);
    const bool read = h.read(table, 0);
    if (ok) *ok = read;
    cubic_oracle::Contours all;
    for (const GlyphRecord& r : h.font.glyphRecords)
        for (const auto& c : cubic_oracle::fromRecord(r))
            all.push_back(c);
    return all;
}

using Pt = cubic_oracle::Pt;

TEST(CffFontReader, LinesAreSegmentsAndTheContourClosesBackToItsStart) {
    // A line from P to Q is expected as a cubic with its control points on its ends: P on, P off,
    // Q off, Q on. Neighbouring segments share their end point, so a contour of k segments has 3k
    // + 1 points: 10 for the triangle, 7 for a line there and back.
    const struct {
        const char* what;
        // A byte 255 starts a 16.16 fixed-point number: 255, 0, 1, 0xB3, 0x33 is 1 + 45875/65536,
        // about 1.7.
        Bytes code;
        cubic_oracle::Contours expected;
    } cases[] = {
        {"width, move, two lines: the closing line is added",
         cat({n(50), n(0), n(0), kRmoveto, n(100), n(0), kRlineto, n(0), n(100), kRlineto,
              kEndchar}),
         {{{0, 0, true},
           {0, 0, false},
           {100, 0, false},
           {100, 0, true},
           {100, 0, false},
           {100, 100, false},
           {100, 100, true},
           {100, 100, false},
           {0, 0, false},
           {0, 0, true}}}},
        {"a path ending on its start adds no closing segment",
         cat({n(0), n(0), kRmoveto, n(100), n(0), n(-100), n(0), kRlineto, kEndchar}),
         {{{0, 0, true},
           {0, 0, false},
           {100, 0, false},
           {100, 0, true},
           {100, 0, false},
           {0, 0, false},
           {0, 0, true}}}},
        {"the shortint 28 0xFF 0x38 is -200",
         cat({{28, 0xFF, 0x38},
              n(0),
              kRmoveto,
              n(10),
              n(0),
              kRlineto,
              n(-10),
              n(0),
              kRlineto,
              kEndchar}),
         {{{-200, 0, true},
           {-200, 0, false},
           {-190, 0, false},
           {-190, 0, true},
           {-190, 0, false},
           {-200, 0, false},
           {-200, 0, true}}}},
        {"mask bytes follow the stems, implied vertical ones included",
         // 2 + 2 + 5 hints need two mask bytes; 0x15 would be rmoveto if read as code.
         cat({n(1), n(2),     n(3),  n(4),  kHstemhm, n(5),  n(6),      n(7),         n(8),
              n(9), n(10),    n(11), n(12), n(13),    n(14), kHintmask, {0x15, 0x15}, n(0),
              n(0), kRmoveto, n(5),  n(0),  n(-5),    n(0),  kRlineto,  kEndchar}),
         {{{0, 0, true},
           {0, 0, false},
           {5, 0, false},
           {5, 0, true},
           {5, 0, false},
           {0, 0, false},
           {0, 0, true}}}},
        {"a counter mask first takes the implied vertical stems as well",
         cat({n(1),      n(2),         n(3),    n(4),  kHstemhm, n(5),  n(6),  n(7),
              n(8),      n(9),         n(10),   n(11), n(12),    n(13), n(14), {20, 0x15, 0x15},
              kHintmask, {0x15, 0x15}, n(0),    n(0),  kRmoveto, n(5),  n(0),  n(-5),
              n(0),      kRlineto,     kEndchar}),
         {{{0, 0, true},
           {0, 0, false},
           {5, 0, false},
           {5, 0, true},
           {5, 0, false},
           {0, 0, false},
           {0, 0, true}}}},
        {"fractional sums store as the nearest 1/1024 unit, then down; a sub-unit gap is no line",
         // 1.7 + 0.29999 = 1.99998 stores as 2; back by 2 leaves -0.00002 from the start.
         cat({n(0),
              n(0),
              kRmoveto,
              {255, 0, 1, 0xB3, 0x33},
              n(0),
              {255, 0, 0, 0x4C, 0xCC},
              n(0),
              n(-2),
              n(0),
              kRlineto,
              kEndchar}),
         {{{0, 0, true},
           {0, 0, false},
           {1, 0, false},
           {1, 0, true},
           {1, 0, false},
           {2, 0, false},
           {2, 0, true},
           {2, 0, false},
           {0, 0, false},
           {0, 0, true}}}},
        {"a lone move and a line of no length after a move leave no contour",
         cat({n(9), n(9), kRmoveto, n(0), n(0), kRmoveto, n(0), n(0), kRlineto, kEndchar}),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CffLayout layout;
        layout.charstrings = {c.code};
        bool ok = false;
        EXPECT_EQ(readGlyphs(buildCff(layout), 1, &ok), c.expected);
        // Needed beside the contours, because the last case expects none and a refused table would
        // give none either.
        EXPECT_TRUE(ok);
    }
}

TEST(CffFontReader, DictOperands) {
    // A real is packed as nibbles after 30, where A is the point, C is "E-" and F ends it: 25 C3
    // FF reads as 25E-3, or 0.025. Two-byte integers carry an offset of 108: 254, 255 is -(254 -
    // 251) * 256 - 255 - 108 = -1131.
    const struct {
        Bytes bytes;
        bool isReal;
        double value;
    } cases[] = {
        {{28, 0x01, 0x00}, false, 256},
        {{28, 0xFF, 0x38}, false, -200},
        {{29, 0xFF, 0xFF, 0xFF, 0xFF}, false, -1},
        {{30, 0x1A, 0x25, 0xFF}, true, 1.25},
        {{30, 0x25, 0xC3, 0xFF}, true, 0.025},
        {{139}, false, 0},
        {{247, 0}, false, 108},
        {{254, 255}, false, -1131},
    };
    for (const auto& c : cases) {
        CffFontReader::DictOperand op;
        // The return value is the number of bytes taken, which here has to be the whole operand.
        EXPECT_EQ(CffFontReader::readDictOperand(c.bytes.data(), int32_t(c.bytes.size()), op),
                  int32_t(c.bytes.size()));
        EXPECT_EQ(op.isReal, c.isReal);
        EXPECT_NEAR(op.asFloat(), c.value, 1e-6);
    }
    // Invalid bytes, an invalid nibble and numbers cut short take nothing.
    CffFontReader::DictOperand op;
    for (const Bytes& bad : {Bytes{22}, Bytes{255}, Bytes{30, 0x1D, 0xFF}, Bytes{28, 1},
                             Bytes{29, 0, 0}, Bytes{30, 0x11}, Bytes{250}})
        EXPECT_EQ(CffFontReader::readDictOperand(bad.data(), int32_t(bad.size()), op), 0);
}

TEST(CffFontReader, FontMatrixMapsSteps) {
    // Two lines from (10, 0), to (110, 0) and on to (110, 100), plus the closing line.
    const Bytes square =
        cat({n(10), n(0), kRmoveto, n(100), n(0), n(0), n(100), kRlineto, kEndchar});
    // FontMatrix [0.001 0 0 0.001 0 0] and [0.002 0 0 0.002 0 0] as reals.
    const Bytes zero = {139};
    // The nibbles of 0A 00 1F spell 0.001. That is also the matrix a font has when it names none,
    // so the first two cases must agree.
    const Bytes unit =
        cat({{30, 0x0A, 0x00, 0x1F}, zero, zero, {30, 0x0A, 0x00, 0x1F}, zero, zero, {12, 7}});
    const Bytes twice =
        cat({{30, 0x0A, 0x00, 0x2F}, zero, zero, {30, 0x0A, 0x00, 0x2F}, zero, zero, {12, 7}});
    // At the harness's 1000 units per em a matrix of 0.001 keeps the coordinates, and 0.002
    // doubles them.
    for (const auto& [extra, scale] :
         {std::pair{Bytes(), 1}, std::pair{unit, 1}, std::pair{twice, 2}}) {
        CffLayout layout;
        layout.topExtra = extra;
        layout.charstrings = {square};
        const cubic_oracle::Contours got = readGlyphs(buildCff(layout), 1);
        ASSERT_EQ(got.size(), 1u);
        // Three segments make ten points; the on-curve ones are at 0, 3, 6 and 9, so point 6 is
        // the end of the second line.
        ASSERT_EQ(got[0].size(), 10u);
        EXPECT_EQ(got[0][0], (Pt{10 * scale, 0, true}));
        EXPECT_EQ(got[0][6], (Pt{110 * scale, 100 * scale, true}));
    }
}

TEST(CffFontReader, CidGlyphUsesTheFontDictOfItsRange) {
    CffLayout layout;
    // Subroutine numbers are stored less a bias, 107 for a list this short, so -107 calls
    // subroutine 0. All three glyphs share this code; only the Font DICT chosen for each decides
    // which line it draws.
    const Bytes body = cat({n(0), n(0), kRmoveto, n(-107), kCallsubr, kEndchar});
    layout.charstrings = {body, body, body};
    layout.fdSubrs = {{cat({n(100), n(0), kRlineto})}, {cat({n(0), n(50), kRlineto})}};
    // Format 3: glyph 0 in Font DICT 0, glyphs 1 and 2 in Font DICT 1; sentinel 3.
    layout.fdSelect = {3, 0, 2, 0, 0, 0, 0, 1, 1, 0, 3};
    std::vector<uint32_t> glyphs = {0, 1, 2};
    Harness h(3, glyphs);
    ASSERT_TRUE(h.read(buildCff(layout), 0));
    ASSERT_EQ(h.font.glyphRecords.count(), 3);
    // Point 3 is the end of the first line: (100, 0) from the first Font DICT's subroutine, (0,
    // 50) from the second's.
    const Pt ends[] = {{100, 0, true}, {0, 50, true}, {0, 50, true}};
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(cubic_oracle::fromRecord(h.font.glyphRecords[g])[0][3], ends[g]) << g;
}

// Damaged tables: readTable refuses them, or glyphs come out short; never a crash or hang.
TEST(CffFontReader, DamagedTablesAreRefusedOrSurvived) {
    CffLayout good;
    good.charstrings = {cat({n(0), n(0), kRmoveto, n(10), n(10), kRlineto, kEndchar})};
    const Bytes base = buildCff(good);
    bool ok = false;
    readGlyphs(base, 1, &ok);
    // The undamaged table must read first, or the refusals below would prove nothing.
    ASSERT_TRUE(ok);

    // CharstringType is set through 12 6 in the Top DICT. The range starts run 5, then 1, where
    // they have to rise, and the last FDSelect announces nine ranges but holds none.
    const struct {
        const char* what;
        CffLayout layout;
    } refused[] = {
        {"CharstringType 1", {cat({n(1), {12, 6}}), good.charstrings, {}, {}, {}, {}}},
        {"FDSelect format 1",
         {{}, good.charstrings, {}, {}, {{cat({n(1), n(0), kRlineto})}}, {1, 0}}},
        {"FDSelect ranges out of order",
         {{},
          good.charstrings,
          {},
          {},
          {{cat({n(1), n(0), kRlineto})}},
          {3, 0, 2, 0, 5, 0, 0, 1, 0, 0, 9}}},
        {"FDSelect cut short", {{}, good.charstrings, {}, {}, {{Bytes{11}}}, {3, 0, 9}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        readGlyphs(buildCff(c.layout), 1, &ok);
        EXPECT_FALSE(ok);
    }

    // A table cut inside its Name INDEX; an INDEX running past the table.
    readGlyphs(Bytes(base.begin(), base.begin() + 12), 1, &ok);
    // The twelve bytes kept are the four of the header and eight of the INDEX, which ends after
    // the first byte of its last offset.
    EXPECT_FALSE(ok);
    Bytes pastEnd = base;
    // Header 4, count 2, offset size 1 and first offset 4 put the last offset at byte 11; one more
    // is its second byte.
    const size_t lastOffset = 4 + 2 + 1 + 4 + 1;  // inside the Name INDEX's last offset
    // The offset 2 becomes 0x007F0002, more than eight million, far beyond this small table.
    pastEnd[lastOffset] = 0x7F;
    readGlyphs(pastEnd, 1, &ok);
    EXPECT_FALSE(ok);

    // Subroutines calling themselves or fanning out, stack abuse, put / get / index out of
    // range: the glyph ends, the reading goes on.
    CffLayout abuse;
    // Subroutine 0 of each list calls itself, twice here and three times in the global one. A
    // limit on depth alone would not do: three calls a level make 59049 at ten levels.
    abuse.localSubrs = {cat({n(-107), kCallsubr, n(-107), kCallsubr})};
    abuse.globalSubrs = {cat({n(-107), kCallgsubr, n(-107), kCallgsubr, n(-107), kCallgsubr})};
    Bytes deep;
    // Sixty zeros, more than the 48 operands a Type 2 charstring may stack.
    for (int i = 0; i < 60; ++i)
        deep.push_back(139);
    // The fourth glyph stores at 40, fetches from -3 and 99, indexes the stack by -5 and 99 and
    // divides by 0; the fifth runs the four flex operators with too few operands.
    abuse.charstrings = {
        cat({n(0), n(0), kRmoveto, n(-107), kCallsubr, kEndchar}),
        cat({n(0), n(0), kRmoveto, n(-107), kCallgsubr, kEndchar}),
        cat({deep, kRmoveto, kEndchar}),
        cat({n(5),     n(40),    {12, 20}, n(-3),    {12, 21}, n(99),    {12, 21}, n(-5), {12, 29},
             n(99),    {12, 29}, {12, 18}, {12, 18}, {12, 18}, {12, 10}, {12, 12}, n(1),  n(0),
             {12, 12}, n(0),     kRmoveto, n(10),    n(0),     kRlineto, kEndchar}),
        cat({n(1), {12, 35}, n(1), {12, 34}, n(2), {12, 36}, n(3), {12, 37}, kEndchar}),
    };
    const auto t0 = std::chrono::steady_clock::now();
    readGlyphs(buildCff(abuse), 5, &ok);
    // Bad charstrings spoil only their own glyphs, so the read as a whole still succeeds.
    EXPECT_TRUE(ok);
    // Guards against the calls fanning out without end; a normal read is nowhere near this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));

    // Every prefix of a table, and every byte overwritten in turn.
    const Bytes cid =
        buildCff({{}, good.charstrings, {}, {}, {{Bytes{11}}}, {3, 0, 1, 0, 0, 0, 0, 1}});
    // Nothing is expected of the results, since some altered tables may still be readable; coming
    // back from each call is the test.
    for (const Bytes& table : {base, cid}) {
        for (size_t len = 0; len < table.size(); ++len)
            readGlyphs(Bytes(table.begin(), table.begin() + long(len)), 1);
        for (size_t i = 0; i < table.size(); ++i) {
            Bytes broken = table;
            // XOR with a value other than 0 changes the byte whatever it held, so no round repeats
            // the intact table.
            broken[i] = static_cast<uint8_t>(broken[i] ^ 0xA5);
            readGlyphs(broken, 1);
        }
    }
}

// A glyph the charstring INDEX does not hold is marked broken, so that its character reads as
// missing; the glyphs the INDEX holds are read as before.
TEST(CffFontReader, AGlyphPastTheCharstringIndexIsMarkedBroken) {
    CffLayout layout;
    layout.charstrings = {cat({n(0), n(0), kRmoveto, n(10), n(10), kRlineto, kEndchar})};
    // The font claims two glyphs while the INDEX holds one, so glyph 1 has no charstring.
    Harness h(2, {0, 1});
    ASSERT_TRUE(h.read(buildCff(layout), 0));
    // The missing glyph still gets a record, which keeps records and listed glyphs in step.
    ASSERT_EQ(h.font.glyphRecords.count(), 2);
    EXPECT_FALSE(h.font.glyphRecords[0].damaged);
    EXPECT_GT(h.font.glyphRecords[0].contours.count(), 0);
    EXPECT_TRUE(h.font.glyphRecords[1].damaged);
    EXPECT_EQ(h.font.glyphRecords[1].contours.count(), 0);
}

}  // namespace cff_test
