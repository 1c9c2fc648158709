#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/byte_stream.h"
#include "core/read_budget.h"
#include "geometry/input_profile2.h"
#include "tests/text/fonts/font_test_support.h"
#include "text/fonts/font.h"
#include "text/fonts/truetype_font_parser.h"

using font_test::codes;
using font_test::exists;
using font_test::fixture;
using font_test::readRecords;
using velloran::Font;

namespace {

// Every contour as FreeType loads it unscaled must equal the record's contour without its
// closing copy of the first point, which is the only layout difference: TrueType contours
// carry their on and control points as they are in the file, no implied points added. Every
// code FreeType maps is asked for, those past U+FFFF (the 32-bit map) too; the count of those
// compared is the answer.
void expectSameAsFreeType(const char* path, int& wide) {
    ASSERT_TRUE(exists(path)) << path
                              << " is missing: tools/deps.sh installs the package that holds it";
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, path, 0, &face), 0);

    DynArray<uint32_t> list;
    FT_UInt gid = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &gid); gid != 0;
         c = FT_Get_Next_Char(face, c, &gid)) {
        list.append(static_cast<uint32_t>(c));
        if (c > 0xFFFF) ++wide;
    }
    ASSERT_GT(list.count(), 1000);
    Font font = readRecords(path, &list);
    ASSERT_EQ(font.glyphRecords.count(), font.charList.count());
    EXPECT_EQ(font.unitsPerEm, face->units_per_EM);
    EXPECT_EQ(font.yMax, face->bbox.yMax);
    EXPECT_EQ(font.xMin, face->bbox.xMin);

    int compared = 0;
    for (int k = 0; k < font.glyphRecords.count(); ++k) {
        const GlyphRecord& record = font.glyphRecords[k];
        const FT_UInt g = FT_Get_Char_Index(face, record.code);
        ASSERT_EQ(FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE), 0);
        const FT_Outline& outline = face->glyph->outline;
        SCOPED_TRACE("code " + std::to_string(record.code));
        ASSERT_EQ(record.contours.count(), outline.n_contours);
        int first = 0;
        for (int c = 0; c < outline.n_contours; ++c) {
            const auto contour = record.contours[c];
            const int last = outline.contours[c];
            ASSERT_EQ(contour.count(), last - first + 2);
            EXPECT_EQ(contour[0].x, contour[contour.count() - 1].x);
            EXPECT_EQ(contour[0].y, contour[contour.count() - 1].y);
            for (int i = first; i <= last; ++i) {
                const GlyphPoint& p = contour[i - first];
                ASSERT_EQ(p.x, outline.points[i].x) << "point " << i;
                ASSERT_EQ(p.y, outline.points[i].y) << "point " << i;
                ASSERT_EQ(p.onCurve, static_cast<uint32_t>(outline.tags[i] & 1)) << "point " << i;
            }
            first = last + 1;
        }
        FT_Fixed advance = 0;
        ASSERT_EQ(FT_Get_Advance(face, g, FT_LOAD_NO_SCALE, &advance), 0);
        EXPECT_EQ(record.advance, advance);
        ++compared;
    }
    EXPECT_EQ(compared, list.count());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

int expectSameAsFreeType(const char* path) {
    int wide = 0;
    expectSameAsFreeType(path, wide);
    return wide;
}

}  // namespace

// DejaVu Sans maps mathematical letters and other characters past U+FFFF through its 32-bit
// map: those are compared too.
TEST(TrueTypeAgainstFreeType, DejaVuSans) {
    EXPECT_GT(expectSameAsFreeType("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 100);
}

TEST(TrueTypeAgainstFreeType, DejaVuSansBold) {
    EXPECT_GT(expectSameAsFreeType("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), 100);
}

// No TrueType-flavoured URW font is installed; the serif (or the mono face where the serif is
// missing) stands in as a third design.
TEST(TrueTypeAgainstFreeType, DejaVuSerifOrMono) {
    const char* serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    expectSameAsFreeType(exists(serif) ? serif
                                       : "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
}

TEST(TrueTypeAgainstFreeType, DejaVuSansOblique) {
    expectSameAsFreeType("/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf");
}

// A monospaced font stores one advance for the run of glyphs past numberOfHMetrics (DejaVu Sans
// Mono: 3,258 of its 3,338 glyphs), which every one of them must take.
TEST(TrueTypeAgainstFreeType, DejaVuSansMonoAdvancesPastTheLastMetric) {
    expectSameAsFreeType("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
}

// The sweep over more of Debian's TrueType fonts: other tools, other hinting leftovers, Greek,
// Cyrillic and symbol blocks.
TEST(TrueTypeAgainstFreeType, InstalledTrueTypeFonts) {
    for (const char* path : {"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSans-BoldItalic.ttf",
                             // A variable font: its default outlines, contours overlapping.
                             "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf",
                             // Thousands of glyphs in a file of several megabytes, read in runs
                             // of a megabyte that end inside it.
                             "/usr/share/fonts/truetype/noto/NotoSerifTangut-Regular.ttf"}) {
        SCOPED_TRACE(path);
        expectSameAsFreeType(path);
    }
}

// ---------------------------------------------------------------------------------------------
// Character maps

namespace {

struct Lookup {
    uint16_t code;
    int advance;  // font units; 0 when the font lacks the character
};

void expectAdvances(const char* file, std::initializer_list<uint16_t> list,
                    std::initializer_list<Lookup> cases) {
    DynArray<uint32_t> l = codes(list);
    Font font = readRecords(fixture(file), list.size() > 0 ? &l : nullptr);
    ASSERT_EQ(font.scaleGlyphs(), 0);
    for (const Lookup& c : cases) {
        EXPECT_FLOAT_EQ(font.advanceWidth(c.code), static_cast<float>(c.advance) / 1000.0f)
            << file << " code " << c.code;
    }
}

}  // namespace

// The fixture glyph advances: .notdef 500, A 600, M 833, Eacute 510, eacute 520, Egrave 530,
// curve 540, space 250.
TEST(TrueTypeCmap, UnicodeMapWinsOverTheMacintoshMap) {
    // The Macintosh map holds E grave at 0xE9; the Unicode map has e acute there, and that is
    // what the Unicode code 0xE9 must give.
    expectAdvances("unicode_mac.ttf", {}, {{0x41, 600}, {0xE9, 520}, {0xC9, 510}, {0xC8, 530}});
    expectAdvances("unicode_mac.ttf", {0x41, 0xC8, 0xE9, 0x263A},
                   {{0xE9, 520}, {0xC8, 530}, {0x263A, 540}, {0x263B, 0}});
}

TEST(TrueTypeCmap, MacintoshOnlyFontKeepsItsAccents) {
    // Unicode 0xE9 (e acute) is Mac OS Roman 0x8E; 0xC9 (E acute) is 0x83; 0xC8 (E grave) 0xE9.
    expectAdvances("mac_only.ttf", {}, {{0x41, 600}, {0xE9, 520}, {0xC9, 510}, {0xC8, 530}});
    expectAdvances("mac_only.ttf", {0x41, 0xC8, 0xC9, 0xE9},
                   {{0xE9, 520}, {0xC9, 510}, {0xC8, 530}, {0x42, 0}});
}

TEST(TrueTypeCmap, FormatsAndTheirOrder) {
    // Codes the map does not hold read glyph 0 (.notdef, 500).
    expectAdvances("cmap_format6.ttf", {}, {{0x41, 600}, {0x4D, 833}, {0x42, 500}, {0x20, 500}});
    // Format 2 maps one-byte codes below the glyph count (8) only.
    expectAdvances("cmap_format2.ttf", {}, {{0x41, 0}, {0x4D, 0}});
    // A first format 12 subtable maps nothing: the font has no glyphs at all.
    expectAdvances("cmap_format12_first.ttf", {}, {{0x41, 0}, {0x4D, 0}});
    // After a format 4 subtable it is passed over, so 0x41 stays A and not "curve".
    expectAdvances("cmap_format4_12.ttf", {0x41}, {{0x41, 600}, {0x4D, 833}});
}

TEST(TrueTypeCmap, CodesSharingAGlyphShareItsOutlineAndMetrics) {
    DynArray<uint32_t> list = codes({0x61, 0x263A});
    Font font = readRecords(fixture("unicode_mac.ttf"), &list);
    ASSERT_EQ(font.glyphRecords.count(), 3);  // M, 0x61, 0x263A
    const GlyphRecord& a = font.glyphRecords[1];
    const GlyphRecord& b = font.glyphRecords[2];
    EXPECT_EQ(b.code, 0x263Au);
    EXPECT_EQ(a.advance, 540);
    EXPECT_EQ(b.advance, 540);
    ASSERT_EQ(a.contours.count(), 1);
    ASSERT_EQ(b.contours.count(), 1);
    ASSERT_EQ(a.contours[0].count(), b.contours[0].count());
    for (int i = 0; i < a.contours[0].count(); ++i) {
        EXPECT_EQ(a.contours[0][i].x, b.contours[0][i].x);
        EXPECT_EQ(a.contours[0][i].y, b.contours[0][i].y);
    }
}

// ---------------------------------------------------------------------------------------------
// Glyph outlines

namespace {

const GlyphRecord& recordOf(const Font& font, uint16_t code) {
    for (const GlyphRecord& r : font.glyphRecords) {
        if (r.code == code) return r;
    }
    static const GlyphRecord none;
    return none;
}

std::vector<std::pair<int, int>> points(const GlyphRecord& r) {
    std::vector<std::pair<int, int>> out;
    for (const auto c : r.contours) {
        for (const GlyphPoint& p : c)
            out.emplace_back(p.x, p.y);
    }
    return out;
}

using Points = std::vector<std::pair<int, int>>;

}  // namespace

TEST(TrueTypeGlyphs, ContoursAreStoredClosed) {
    DynArray<uint32_t> list = codes({0x41});
    Font font = readRecords(fixture("mac_only.ttf"), &list);
    // A triangle of three on points: four stored points, the last equal to the first.
    EXPECT_EQ(points(recordOf(font, 0x41)), (Points{{0, 0}, {300, 600}, {600, 0}, {0, 0}}));
    EXPECT_EQ(recordOf(font, 0x41).contours[0][1].onCurve, 1u);
}

TEST(TrueTypeGlyphs, Composites) {
    DynArray<uint32_t> list = codes({0x41, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66});
    Font font = readRecords(fixture("composites.ttf"), &list);
    // "A" is the triangle (0,0) (300.5 -> 300,601) (601,0) of size 601.
    const Points a{{0, 0}, {300, 601}, {601, 0}, {0, 0}};
    EXPECT_EQ(points(recordOf(font, 0x41)), a);
    // Halved (F2Dot14 0x2000), rounded half away from zero, then moved by (10, -20).
    EXPECT_EQ(points(recordOf(font, 0x61)), (Points{{10, -20}, {160, 281}, {311, -20}, {10, -20}}));
    // Two components, the second moved by 700.
    const Points pair = points(recordOf(font, 0x62));
    ASSERT_EQ(pair.size(), 4u + 5u);
    EXPECT_EQ(pair[4], (std::pair<int, int>{712, 0}));
    // Point-matched: point 1 of the second A lands on point 2 of the first (file numbering).
    const Points matched = points(recordOf(font, 0x63));
    ASSERT_EQ(matched.size(), 8u);
    EXPECT_EQ(matched[5], matched[2]);
    EXPECT_EQ(matched[4], (std::pair<int, int>{301, -601}));
    // A composite of a composite is resolved in full.
    const Points nested = points(recordOf(font, 0x64));
    ASSERT_EQ(nested.size(), 8u);
    EXPECT_EQ(nested[0], (std::pair<int, int>{110, -20}));
    EXPECT_EQ(nested[4], (std::pair<int, int>{-5, 7}));
    // A glyph that contains itself keeps its other components and stops.
    EXPECT_EQ(points(recordOf(font, 0x65)), a);
    // A 2x2 transform: (x, y) -> (x*xx + y*xy, x*yx + y*yy) with xx=0, yx=1, xy=-1, yy=0.
    EXPECT_EQ(points(recordOf(font, 0x66)), (Points{{0, 0}, {-601, 300}, {0, 601}, {0, 0}}));
}

// ---------------------------------------------------------------------------------------------
// Collections

TEST(TrueTypeCollection, FaceChoiceByFullName) {
    struct Case {
        const char* name;
        int advance;  // of "A", 100 per face number; 0 when no face is chosen
    };
    const Case cases[] = {
        {"Fixture Sans", 100},
        {"Fixture Sans Medium", 200},  // not the first face, whose name starts the same way
        {"Fixture Serif", 300},        // only with " Medium" added
        {"Fixture Bold", 400},         // " Bold" found as " ExtraBold"
        {"Fixture Mono", 0},           // nothing matches: no glyphs
    };
    for (const Case& c : cases) {
        DynArray<uint32_t> list = codes({0x41});
        Font font(false, kFontTrueType, c.name, fixture("faces.ttc").c_str(), &list);
        EXPECT_FLOAT_EQ(font.advanceWidth(0x41), static_cast<float>(c.advance) / 1000.0f) << c.name;
    }
}

// The faces' own full names: every face of a collection, the one face of a single font; the
// collection-only list stays empty for a single font.
TEST(TrueTypeCollection, FaceNamesOfCollectionsAndSingleFonts) {
    using velloran::TrueTypeFontParser;
    const std::vector<std::string> collection = {"Fixture Sans", "Fixture Sans Medium",
                                                 "Fixture Serif Medium", "Fixture ExtraBold"};
    EXPECT_EQ(TrueTypeFontParser::faceNames(fixture("faces.ttc").c_str()), collection);
    EXPECT_EQ(TrueTypeFontParser::collectionFaceNames(fixture("faces.ttc").c_str()), collection);
    EXPECT_EQ(TrueTypeFontParser::faceNames(fixture("composites.ttf").c_str()),
              std::vector<std::string>{"Fixture Composites"});
    EXPECT_TRUE(TrueTypeFontParser::collectionFaceNames(fixture("composites.ttf").c_str()).empty());
    EXPECT_TRUE(TrueTypeFontParser::faceNames("/nonexistent/font.ttf").empty());
}

// ---------------------------------------------------------------------------------------------
// Damaged files

namespace {

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads the bytes as a font with a list, then scales; must neither crash nor hang.
int readDamaged(const std::vector<uint8_t>& bytes) {
    DynArray<uint32_t> list = codes({0x41, 0x4D, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66});
    Font font(true, kFontTrueType, "", "", &list);
    velloran::TrueTypeFontParser parser(&font);
    static const uint8_t kNothing = 0;
    ByteStream stream(bytes.empty() ? &kNothing : bytes.data(), static_cast<int32_t>(bytes.size()));
    parser.parseSfnt(stream);
    font.scaleGlyphs();
    int points = 0;
    for (int i = 0; i < font.slotCount(); ++i)
        points += font.slotOutline(i).shapes.count();
    return points;
}

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    if (at + 2 > b.size()) return;
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

size_t tableOffset(const std::vector<uint8_t>& b, const char* tag) {
    const int n = (b[4] << 8) | b[5];
    for (int i = 0; i < n; ++i) {
        const size_t r = 12 + static_cast<size_t>(i) * 16;
        if (std::equal(tag, tag + 4, b.begin() + static_cast<long>(r))) {
            return (size_t{b[r + 8]} << 24) | (size_t{b[r + 9]} << 16) | (size_t{b[r + 10]} << 8) |
                   b[r + 11];
        }
    }
    return 0;
}

}  // namespace

TEST(TrueTypeDamage, TruncatedAndPatchedFilesReadSafely) {
    const std::vector<uint8_t> good = fileBytes(fixture("composites.ttf"));
    ASSERT_GT(good.size(), 200u);
    EXPECT_GT(readDamaged(good), 0);
    // Every cut of the file.
    for (size_t n = 0; n < good.size(); n += 7)
        readDamaged(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));

    struct Patch {
        const char* what;
        const char* table;
        size_t at;
        uint16_t value;
    };
    const Patch patches[] = {
        {"huge table count", nullptr, 4, 0xFFFF},
        {"no glyphs", "maxp", 4, 0},
        {"more glyphs than loca holds", "maxp", 4, 0xFFFF},
        {"zero units per em", "head", 18, 0},
        {"short loca read as long", "head", 50, 1},
        {"huge metrics count", "hhea", 34, 0xFFFF},
        {"cmap subtable far away", "cmap", 6, 0x7FFF},
        {"huge cmap record count", "cmap", 2, 0xFFFF},
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> bytes = good;
        const size_t base = p.table != nullptr ? tableOffset(bytes, p.table) : 0;
        ASSERT_TRUE(p.table == nullptr || base > 0) << p.what;
        put16(bytes, base + p.at, p.value);
        SCOPED_TRACE(p.what);
        readDamaged(bytes);
    }
    // Every byte of the glyph data flipped in turn: flag repeats, end points out of order,
    // negative sizes and wild component numbers all come out of this.
    const size_t glyf = tableOffset(good, "glyf");
    ASSERT_GT(glyf, 0u);
    for (size_t i = glyf; i < good.size(); ++i) {
        std::vector<uint8_t> bytes = good;
        bytes[i] ^= 0xFF;
        readDamaged(bytes);
    }
}

TEST(TrueTypeDamage, EndPointsOutOfOrderGiveAnEmptyGlyph) {
    std::vector<uint8_t> bytes = fileBytes(fixture("mac_only.ttf"));
    // Glyph "M" is a rectangle: one contour; give "A" two contours whose ends fall.
    DynArray<uint32_t> list = codes({0x41});
    Font font(true, kFontTrueType, "", "", &list);
    velloran::TrueTypeFontParser parser(&font);
    const size_t glyf = tableOffset(bytes, "glyf");
    const size_t loca = tableOffset(bytes, "loca");
    // Glyph 1 ("A") in a short loca: doubled 16-bit offsets.
    const size_t a = glyf + 2 * static_cast<size_t>((bytes[loca + 2] << 8) | bytes[loca + 3]);
    put16(bytes, a, 2);       // two contours
    put16(bytes, a + 10, 2);  // ends 2, 1
    put16(bytes, a + 12, 1);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    parser.parseSfnt(stream);
    ASSERT_EQ(font.glyphRecords.count(), 2);
    EXPECT_EQ(font.glyphRecords[0].contours.count(), 0);
    EXPECT_EQ(font.glyphRecords[0].advance, 600);
}

// Most glyphs are kept in 16 bits a coordinate; one whose points reach past that keeps them
// whole, closed as any other.
TEST(TrueTypeGlyphs, PointsPastSixteenBitsAreKeptWhole) {
    std::vector<uint8_t> bytes = fileBytes(fixture("mac_only.ttf"));
    DynArray<uint32_t> list = codes({0x41, 0x4D});
    Font font(true, kFontTrueType, "", "", &list);
    velloran::TrueTypeFontParser parser(&font);
    const size_t glyf = tableOffset(bytes, "glyf");
    const size_t loca = tableOffset(bytes, "loca");
    // "A" is the triangle (0, 0) (300, 600) (600, 0), its x changes two words after its three
    // flags: each becomes 30000.
    const size_t a = glyf + 2 * static_cast<size_t>((bytes[loca + 2] << 8) | bytes[loca + 3]);
    put16(bytes, a + 17, 30000);
    put16(bytes, a + 19, 30000);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    parser.parseSfnt(stream);
    EXPECT_EQ(points(recordOf(font, 0x41)), (Points{{0, 0}, {30000, 600}, {60000, 0}, {0, 0}}));
    EXPECT_FALSE(recordOf(font, 0x41).damaged);
    EXPECT_EQ(recordOf(font, 0x4D).contours.count(), 1);
}

// A glyph is moved to its origin (its box's left edge less its left side bearing) as it is read:
// points that fit 16 bits in the file but not once moved are kept whole too.
TEST(TrueTypeGlyphs, PointsMovedPastSixteenBitsByTheirOriginAreKeptWhole) {
    std::vector<uint8_t> bytes = fileBytes(fixture("mac_only.ttf"));
    DynArray<uint32_t> list = codes({0x41, 0x4D});
    Font font(true, kFontTrueType, "", "", &list);
    velloran::TrueTypeFontParser parser(&font);
    // "A" (glyph 1, its box from x 0) given a left side bearing of 32767: every point moves right
    // by as much, and all but the first leave 16 bits.
    put16(bytes, tableOffset(bytes, "hmtx") + 4 + 2, 32767);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    parser.parseSfnt(stream);
    EXPECT_EQ(points(recordOf(font, 0x41)),
              (Points{{32767, 0}, {33067, 600}, {33367, 0}, {32767, 0}}));
    EXPECT_FALSE(recordOf(font, 0x41).damaged);
    EXPECT_EQ(recordOf(font, 0x4D).contours.count(), 1);
}

// A component whose offset carries its points past 16 bits keeps them whole as well, however its
// composite is built.
TEST(TrueTypeGlyphs, ComponentsMovedPastSixteenBitsAreKeptWhole) {
    std::vector<uint8_t> bytes = fileBytes(fixture("composites.ttf"));
    // "pair" places M by the words (700, 0): moved to (32000, 0) its points reach 32800.
    const size_t glyf = tableOffset(bytes, "glyf");
    const uint8_t offset[] = {0x02, 0xBC, 0x00, 0x00};
    const auto found = std::search(bytes.begin() + static_cast<long>(glyf), bytes.end(),
                                   std::begin(offset), std::end(offset));
    ASSERT_NE(found, bytes.end());
    put16(bytes, static_cast<size_t>(found - bytes.begin()), 32000);
    DynArray<uint32_t> list = codes({0x62, 0x64});
    Font font(true, kFontTrueType, "", "", &list);
    velloran::TrueTypeFontParser parser(&font);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    parser.parseSfnt(stream);
    EXPECT_EQ(points(recordOf(font, 0x62)), (Points{{0, 0},
                                                    {300, 601},
                                                    {601, 0},
                                                    {0, 0},
                                                    {32012, 0},
                                                    {32012, 700},
                                                    {32800, 700},
                                                    {32800, 0},
                                                    {32012, 0}}));
    EXPECT_FALSE(recordOf(font, 0x62).damaged);
    EXPECT_EQ(points(recordOf(font, 0x64)).size(), 8u);
}

// A base whose own points leave 16 bits is kept whole for the composites that place it, whether
// its glyph was packed in 16 bits (moved to its origin, its box's left edge less its bearing, it
// fits them) or not.
TEST(TrueTypeGlyphs, BasesPastSixteenBitsAreKeptWhole) {
    // M is the rectangle (12, 0) to (800, 700), its third point's x change the word 788: made
    // 32767, its right side lies at 32779.
    std::vector<uint8_t> wide = fileBytes(fixture("composites.ttf"));
    const uint8_t change[] = {0x03, 0x14};
    const auto found = std::search(wide.begin() + static_cast<long>(tableOffset(wide, "glyf")),
                                   wide.end(), std::begin(change), std::end(change));
    ASSERT_NE(found, wide.end());
    put16(wide, static_cast<size_t>(found - wide.begin()), 32767);
    std::vector<uint8_t> moved = wide;
    // One long metric, then a bearing a glyph: M, glyph 2, given 1000 is packed whole too.
    put16(moved, tableOffset(moved, "hmtx") + 4 + 2, 1000);
    const std::string path = ::testing::TempDir() + "/outlines_wide_base.ttf";
    for (const std::vector<uint8_t>* bytes : {&wide, &moved}) {
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes->data()),
                      static_cast<std::streamsize>(bytes->size()));
        }
        SCOPED_TRACE(bytes == &wide ? "packed in 16 bits" : "packed whole");
        DynArray<uint32_t> list = codes({0x4D, 0x62, 0x64});
        const Font font = readRecords(path, &list);
        // "pair": A, then M moved by 700.
        EXPECT_EQ(points(recordOf(font, 0x62)), (Points{{0, 0},
                                                        {300, 601},
                                                        {601, 0},
                                                        {0, 0},
                                                        {712, 0},
                                                        {712, 700},
                                                        {33479, 700},
                                                        {33479, 0},
                                                        {712, 0}}));
        EXPECT_FALSE(recordOf(font, 0x62).damaged);
    }
    std::remove(path.c_str());
}

TEST(TrueTypeDamage, AMissingFileReadsAsEmptyAndAMissingTableIsRefused) {
    DynArray<uint32_t> list = codes({0x41});
    Font missing(false, kFontTrueType, "", "/nonexistent/font.ttf", &list);
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.advanceWidth(0x41), 0.0f);
    // Without hmtx no advance can be given: the file is refused, nothing of it kept.
    std::vector<uint8_t> bytes = fileBytes(fixture("mac_only.ttf"));
    const int n = (bytes[4] << 8) | bytes[5];
    for (int i = 0; i < n; ++i) {
        const size_t r = 12 + static_cast<size_t>(i) * 16;
        if (std::equal(bytes.begin() + static_cast<long>(r),
                       bytes.begin() + static_cast<long>(r) + 4, "hmtx")) {
            bytes[r] = 'x';
        }
    }
    Font font(true, kFontTrueType, "", "", &list);
    velloran::TrueTypeFontParser parser(&font);
    ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    parser.parseSfnt(stream);
    EXPECT_EQ(font.status, 1);
    EXPECT_EQ(font.statusMessage,
              velloran::damagedFontMessage("") +
                  " At byte 12: expected a 'hmtx' table in the table directory.");
    EXPECT_EQ(font.glyphRecords.count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Reading from a file

// A font read from its file reads only the parts it looks at; its records must be those of the
// same font read from all of its bytes at once, for a few letters and for codes spread over the
// file, in a plain font, a collection and a font with PostScript outlines.
TEST(TrueTypeFile, ReadingOnlyWhatIsNeededGivesTheRecordsOfTheWholeFile) {
    struct Case {
        std::string path;
        FontFileType type;
        const char* name;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", kFontTrueType, ""},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", kFontTrueType, ""},
        {fixture("faces.ttc"), kFontTrueType, "Fixture Serif"},
        {"/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf", kFontOpenType, ""},
    };
    const DynArray<uint32_t> lists[] = {
        codes({0x46, 0x61, 0x63, 0x65, 0x74, 0x66, 0x6F, 0x72, 0x67, 0x20, 0x33, 0x44}),
        codes({0x41, 0x7E, 0xE9, 0x20AC, 0x2122, 0xFB01, 0x3A9, 0x416, 0x5D0}),
    };
    int compared = 0;
    for (const Case& c : cases) {
        if (!exists(c.path)) continue;
        const std::vector<uint8_t> bytes = fileBytes(c.path);
        for (const DynArray<uint32_t>& codesRead : lists) {
            SCOPED_TRACE(c.path + ", " + std::to_string(codesRead.count()) + " codes");
            DynArray<uint32_t> list = codesRead;
            const Font fromFile(true, c.type, c.name, c.path.c_str(), &list);
            Font whole(true, c.type, c.name, "", &list);
            velloran::TrueTypeFontParser parser(&whole);
            ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
            parser.parseSfnt(stream);
            EXPECT_EQ(fromFile.unitsPerEm, whole.unitsPerEm);
            EXPECT_EQ(fromFile.xMin, whole.xMin);
            EXPECT_EQ(fromFile.yMax, whole.yMax);
            ASSERT_EQ(fromFile.glyphRecords.count(), whole.glyphRecords.count());
            ASSERT_GT(whole.glyphRecords.count(), 0);
            for (int k = 0; k < whole.glyphRecords.count(); ++k) {
                const GlyphRecord& a = fromFile.glyphRecords[k];
                const GlyphRecord& b = whole.glyphRecords[k];
                EXPECT_EQ(a.code, b.code);
                EXPECT_EQ(a.advance, b.advance) << a.code;
                EXPECT_EQ(a.leftBearing, b.leftBearing) << a.code;
                ASSERT_EQ(a.contours.count(), b.contours.count()) << a.code;
                for (int i = 0; i < a.contours.count(); ++i) {
                    ASSERT_EQ(a.contours[i].count(), b.contours[i].count()) << a.code;
                    for (int p = 0; p < a.contours[i].count(); ++p) {
                        const GlyphPoint& pa = a.contours[i][p];
                        const GlyphPoint& pb = b.contours[i][p];
                        ASSERT_TRUE(pa.x == pb.x && pa.y == pb.y && pa.onCurve == pb.onCurve)
                            << a.code << " contour " << i << " point " << p;
                    }
                }
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 1);
}

namespace {

// The two fonts' outlines of the slot alike: every shape's closed flag, every curve's type and
// flags, every point's position and type.
bool sameSlotOutline(const Font& a, const Font& b, int slot) {
    const InputProfile2 x = a.slotOutline(slot);
    const InputProfile2 y = b.slotOutline(slot);
    if (x.shapes.count() != y.shapes.count()) return false;
    for (int s = 0; s < x.shapes.count(); ++s) {
        const CompositeCurve2& p = x.shapes[s];
        const CompositeCurve2& q = y.shapes[s];
        if (p.closed != q.closed || p.baseCurves.count() != q.baseCurves.count()) return false;
        for (int c = 0; c < p.baseCurves.count(); ++c) {
            const Curve2& u = p.baseCurves[c];
            const Curve2& v = q.baseCurves[c];
            if (u.type != v.type || u.flags != v.flags || u.points.count() != v.points.count())
                return false;
            for (int i = 0; i < u.points.count(); ++i) {
                const CurvePoint2& m = u.points[i];
                const CurvePoint2& n = v.points[i];
                if (m.x != n.x || m.y != n.y || m.pType != n.pType) return false;
            }
        }
    }
    return true;
}

}  // namespace

// A font read for its outlines puts the glyphs straight into its slots; read as records and then
// scaled, the same file must give the same font: every slot's outline, width and bearing, the
// broken glyphs left empty and counted, the codes sharing a glyph, and a font refused for its
// read budget holding nothing.
TEST(TrueTypeFile, FontsReadForTheirOutlinesMatchTheirRecordsScaled) {
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(exists(dejaVu)) << dejaVu
                                << " is missing: tools/deps.sh installs the package that holds it";
    std::vector<uint16_t> everyCode;
    for (uint32_t c = 32; c <= 0xFFFF; ++c)
        everyCode.push_back(static_cast<uint16_t>(c));
    // Glyph "A" of the Macintosh fixture given two contours whose ends fall: broken.
    std::vector<uint8_t> brokenA = fileBytes(fixture("mac_only.ttf"));
    const size_t glyf = tableOffset(brokenA, "glyf");
    const size_t loca = tableOffset(brokenA, "loca");
    const size_t a = glyf + 2 * static_cast<size_t>((brokenA[loca + 2] << 8) | brokenA[loca + 3]);
    put16(brokenA, a, 2);
    put16(brokenA, a + 10, 2);
    put16(brokenA, a + 12, 1);
    const std::string brokenPath = ::testing::TempDir() + "/outlines_broken_a.ttf";
    {
        std::ofstream out(brokenPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(brokenA.data()),
                  static_cast<std::streamsize>(brokenA.size()));
    }
    struct Case {
        const char* what;
        std::string path;
        std::vector<uint16_t> codes;
        int64_t points;  // the read budget's points; 0 for the default
        int damaged;     // broken glyphs expected; -1 for a font refused
    };
    const Case cases[] = {
        {"every code of DejaVu Sans", dejaVu, everyCode, 0, 0},
        {"two codes sharing a glyph", fixture("unicode_mac.ttf"), {0x61, 0x263A}, 0, 0},
        {"composites", fixture("composites.ttf"), everyCode, 0, 0},
        {"a broken glyph", brokenPath, {0x41, 0x61}, 0, 1},
        {"over the read budget", dejaVu, everyCode, 20'000, -1},
    };
    const ReadLimits defaults = defaultReadLimits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadLimits limits = defaults;
        if (c.points > 0) limits.points = c.points;
        setDefaultReadLimits(limits);
        DynArray<uint32_t> recordList;
        DynArray<uint32_t> slotList;
        for (const uint16_t code : c.codes) {
            recordList.append(code);
            slotList.append(code);
        }
        Font records = readRecords(c.path, &recordList);
        const int scaled = records.scaleGlyphs();
        const Font font(false, kFontTrueType, "", c.path.c_str(), &slotList);
        setDefaultReadLimits(defaults);
        EXPECT_EQ(scaled, c.damaged < 0 ? -1 : 0);
        EXPECT_EQ(font.status, records.status);
        EXPECT_EQ(font.statusMessage, records.statusMessage);
        EXPECT_EQ(font.damagedGlyphs, std::max(c.damaged, 0));
        EXPECT_EQ(records.damagedGlyphs, std::max(c.damaged, 0));
        EXPECT_EQ(font.mWidth, records.mWidth);
        EXPECT_EQ(font.bboxWidth, records.bboxWidth);
        EXPECT_TRUE(font.glyphRecords.isEmpty());
        ASSERT_EQ(font.slotCount(), records.slotCount());
        int drawn = 0;
        for (int slot = 0; slot < font.slotCount(); ++slot) {
            SCOPED_TRACE("code " + std::to_string(font.charList[slot]));
            ASSERT_EQ(font.advances[slot], records.advances[slot]);
            ASSERT_EQ(font.leftBearings[slot], records.leftBearings[slot]);
            ASSERT_TRUE(sameSlotOutline(font, records, slot));
            drawn += font.slotOutline(slot).shapes.count() > 0 ? 1 : 0;
        }
        if (c.damaged < 0) {
            EXPECT_EQ(drawn, 0);
            EXPECT_EQ(font.advanceWidth('A'), 0.0f);
        } else {
            EXPECT_GT(drawn, 0);
        }
    }
    std::remove(brokenPath.c_str());
}
